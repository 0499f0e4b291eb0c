// The game mode's side of the persistence outbox: where the records live, how they are posted to the account
// database, and what a confirmed death does to the player.

#include "Ostrel_Grove/Framework/OstrelGameMode.h"

#include "Core/Guid.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Http/HttpModule.h"
#include "Http/IHttpResponse.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Persistence/OstrelServerOutbox.h"

// Posts outbox records to the account database and acts on the answers. The outbox is created on
// first use and calls back into the game mode through its sender, which posts one record over
// HTTP. A reply, or a post that could not start, ends in the same response handler, which retries
// after a delay, stops, or finishes a death by giving the player a new life. The commit, send,
// recovery and response methods refresh bPersistenceBlocked after calling the outbox, and new loot
// claims are refused while it is set.
FOstrelServerOutbox& AOstrelGameMode::GetServerOutbox()
{
	if (!ServerOutbox)
	{
		ServerOutbox = MakeShared<FOstrelServerOutbox>(FPaths::ProjectSavedDir());
		ServerOutbox->SetSavePath(LoginDatabaseSavePath);
		ServerOutbox->SetSender(
			[WeakThis = TWeakObjectPtr<AOstrelGameMode>(this)](const FOstrelOutboxPost& Post)
			{
				// The sender holds the game mode weakly; once it is gone, the post reports false
				// instead of touching a dead object.
				AOstrelGameMode* GameMode = WeakThis.Get();
				return GameMode && GameMode->PostServerOperation(Post);
			});
	}
	return *ServerOutbox;
}

bool AOstrelGameMode::PostServerOperation(const FOstrelOutboxPost& Post)
{
	// A post that cannot start completes at once as a failed connection, through the game mode, so that its retry is
	// timed like any other.
	const auto CompleteAsFailed = [this, &Post]()
	{
		// This runs the response handler before PostServerOperation has returned, so the outbox is
		// re-entered from inside its own sender. The true that follows means the post has been
		// dealt with, not that it was delivered.
		HandleServerOperationResponse(Post.OperationId, Post.bIsDeath, nullptr, false);
		return true;
	};
	if (!IsLoginDatabaseSecure())
	{
		// Each retry comes through here again, so the flag keeps the error to one log line per
		// game mode.
		if (!bReportedInsecureLoginDatabaseURL)
		{
			bReportedInsecureLoginDatabaseURL = true;
			UE_LOG(LogTemp, Error,
				TEXT("Persistence posts held: LoginDatabaseURL '%s' is not https, and the server key is never sent in clear"),
				*LoginDatabaseURL);
		}
		return CompleteAsFailed();
	}
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(BuildLoginDatabaseURL(Post.RelativePath));
	Request->SetVerb(TEXT("POST"));
	Request->SetTimeout(static_cast<float>(FOstrelServerOutbox::RequestTimeoutSeconds));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetHeader(TEXT("X-Server-Key"), LoginDatabaseServerKey);
	Request->SetContentAsString(Post.Body);
	// The reply arrives on the game thread's HTTP tick, and is handled only while this game mode still exists.
	Request->OnProcessRequestComplete().BindLambda(
		[WeakThis = TWeakObjectPtr<AOstrelGameMode>(this), OperationId = Post.OperationId, bIsDeath = Post.bIsDeath](
			FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			if (AOstrelGameMode* GameMode = WeakThis.Get())
			{
				GameMode->HandleServerOperationResponse(OperationId, bIsDeath, Response, bConnectedSuccessfully);
			}
		});
	return Request->ProcessRequest() || CompleteAsFailed();
}

bool AOstrelGameMode::IsPersistenceBlocked() const
{
	// Without an outbox only the game mode's own flag counts, which RecordPlayerDeath also sets
	// when a death cannot be committed.
	return bPersistenceBlocked || (ServerOutbox && ServerOutbox->IsPersistenceBlocked());
}

bool AOstrelGameMode::HasPendingRecordForAccount(const FString& AccountId) const
{
	return ServerOutbox && ServerOutbox->HasPendingOperationForAccount(AccountId);
}

FString AOstrelGameMode::MakeServerOperationPath(const FString& OperationId) const
{
	// Being const, this cannot create the outbox, so it builds a path under the saved directory
	// itself when there is none.
	return ServerOutbox ? ServerOutbox->MakeServerOperationPath(OperationId)
						: FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("ServerPersistence"), OperationId + TEXT(".json"));
}

bool AOstrelGameMode::CommitServerOperation(const FString& OperationId, const FString& Operation, const FString& AccountId,
	const FString& Body)
{
	const bool bCommitted = GetServerOutbox().CommitServerOperation(OperationId, Operation, AccountId, Body);
	// The old flag is part of the new value, so this assignment can raise the block but never
	// clear it.
	bPersistenceBlocked = IsPersistenceBlocked();
	return bCommitted;
}

void AOstrelGameMode::SendServerOperation(const FString& OperationId)
{
	GetServerOutbox().SendServerOperation(OperationId);
	bPersistenceBlocked = IsPersistenceBlocked();
}

void AOstrelGameMode::HandleServerOperationResponse(const FString& OperationId, bool bIsDeath, FHttpResponsePtr Response,
	bool bConnectedSuccessfully)
{
	// Without a usable reply the outbox is given status 0 and an empty body.
	const bool bHasResponse = bConnectedSuccessfully && Response.IsValid();
	const FOstrelOutboxCompletion Completion = GetServerOutbox().HandleServerOperationResponse(OperationId, bIsDeath, bHasResponse,
		bHasResponse ? Response->GetResponseCode() : 0, bHasResponse ? Response->GetContentAsString() : FString());
	bPersistenceBlocked = IsPersistenceBlocked();

	switch (Completion.Result)
	{
	case EOstrelOutboxResult::Retrying:
		UE_LOG(LogTemp, Warning, TEXT("Persistence operation %s not confirmed (%s); retrying in %.1f s"), *OperationId,
			bHasResponse ? *FString::Printf(TEXT("HTTP %d"), Response->GetResponseCode()) : TEXT("no response"),
			FOstrelServerOutbox::RetryDelaySeconds);
		// Until the retry succeeds, a death keeps its entry in PendingDeathOperations and its pawn
		// stays dead.
		if (UWorld* World = GetWorld())
		{
			FTimerHandle RetryHandle;
			World->GetTimerManager().SetTimer(
				RetryHandle,
				[WeakThis = TWeakObjectPtr<AOstrelGameMode>(this), OperationId]()
				{
					if (AOstrelGameMode* GameMode = WeakThis.Get())
					{
						GameMode->SendServerOperation(OperationId);
					}
				},
				static_cast<float>(FOstrelServerOutbox::RetryDelaySeconds), false);
		}
		return;
	case EOstrelOutboxResult::RemovalFailed:
		// No retry is timed here, and a death gets no new life.
		return;
	case EOstrelOutboxResult::Accepted:
	case EOstrelOutboxResult::Conflict:
		UE_LOG(LogTemp, Log, TEXT("Persistence operation %s confirmed (HTTP %d)"), *OperationId, Response->GetResponseCode());
		break;
	}
	if (!bIsDeath)
	{
		return;
	}
	TWeakObjectPtr<APawn> WeakPawn;
	PendingDeathOperations.RemoveAndCopyValue(OperationId, WeakPawn);
	APawn* Pawn = WeakPawn.Get();
	APlayerController* PC = Pawn ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
	// An operation without a pending entry, or a pawn that is gone or has no player controller,
	// leaves nobody to revive.
	if (!PC)
	{
		return;
	}
	if (Completion.Result == EOstrelOutboxResult::Conflict)
	{
		EndPlayerConnection(PC, TEXT("Your progress was reset. Reconnect to begin a new life."));
		return;
	}
	// With a NewLifeId of 7, the player now holds life 7 at save revision 0. This must come before
	// StartNewLifeArrival, which removes both entries again if no arrival can be prepared.
	PlayerLifeIds.Add(PC, Completion.NewLifeId);
	PlayerSaveRevisions.Add(PC, 0);
	DeadPlayerPawns.Remove(Pawn);
	StartNewLifeArrival(Pawn);
}

void AOstrelGameMode::RecoverServerPersistence()
{
	GetServerOutbox().RecoverServerPersistence();
	bPersistenceBlocked = IsPersistenceBlocked();
}

bool AOstrelGameMode::CommitLootClaimWithSave(APlayerController* PC, const FString& ClaimDirectory, const FString& ClaimKey)
{
	if (!HasAuthority() || IsPersistenceBlocked() || !PC || !PC->GetPawn() || DeadPlayerPawns.Contains(PC->GetPawn()))
	{
		return false;
	}
	// Stays the level when there is no AOstrelPlayerState or its last known level is empty.
	FString LevelId = TEXT("Level0");
	if (const AOstrelPlayerState* PlayerState = PC->GetPlayerState<AOstrelPlayerState>())
	{
		if (!PlayerState->GetLastKnownLevelId().IsEmpty())
		{
			LevelId = PlayerState->GetLastKnownLevelId();
		}
	}
	FString AccountId;
	FString Body;
	if (!BuildPlayerSaveBody(PC, LevelId, AccountId, Body))
	{
		return false;
	}
	// Claim and save body go to the outbox in one call, after the body has been built, so a failed
	// build commits no claim.
	const bool bCommitted = GetServerOutbox().CommitLootClaimSave(ClaimDirectory, ClaimKey, AccountId, Body);
	bPersistenceBlocked = IsPersistenceBlocked();
	return bCommitted;
}
