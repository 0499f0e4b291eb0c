// Session leases: an admitted player keeps playing only while the account database keeps confirming the server
// session the player was admitted with. Nothing here logs; a revoked player is told why.

#include "Ostrel_Grove/Framework/OstrelGameMode.h"

#include "Core/Json/JsonSerializer.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Http/IHttpResponse.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

// Any earlier lease is dropped first, with its request, so an old reply cannot touch the new one.
// A malformed session revokes the player instead of leaving them without a lease, and a new lease
// counts as validated from this moment.
void AOstrelGameMode::BeginSessionLease(APlayerController* PC, const FString& ServerSession)
{
	CancelSessionLeaseRequest(TWeakObjectPtr<APlayerController>(PC));
	if (!PC || !FOstrelSessionLease::IsWellFormedServerSession(ServerSession))
	{
		RevokeSessionLease(PC);
		return;
	}
	FOstrelSessionLease Lease;
	Lease.ServerSession = ServerSession;
	Lease.RequestId = FGuid::NewGuid();
	Lease.LastValidatedAtSeconds = FPlatformTime::Seconds();
	SessionLeases.Add(TWeakObjectPtr<APlayerController>(PC), Lease);
}

void AOstrelGameMode::TickSessionLeases()
{
	// The walk uses a copy of the keys because revoking and cancelling both remove entries from
	// SessionLeases, which would break a direct iteration.
	TArray<TWeakObjectPtr<APlayerController>> Keys;
	SessionLeases.GetKeys(Keys);
	for (const TWeakObjectPtr<APlayerController>& Key : Keys)
	{
		// An earlier step of this walk may have removed the lease.
		const FOstrelSessionLease* Lease = SessionLeases.Find(Key);
		if (!Lease)
		{
			continue;
		}
		APlayerController* PC = Key.Get();
		// The controller is gone, but its weak key still finds the entry, so the lease and its
		// request can be cleaned up.
		if (!PC)
		{
			CancelSessionLeaseRequest(Key);
			continue;
		}
		switch (Lease->GetWatchdogAction(FPlatformTime::Seconds()))
		{
		case EOstrelLeaseAction::Revoke:
			RevokeSessionLease(PC);
			break;
		case EOstrelLeaseAction::Revalidate:
			RequestLeaseValidation(PC);
			break;
		case EOstrelLeaseAction::Keep:
			break;
		}
	}
}

// Asks the database to confirm the session, with at most one request in flight for each lease. A
// request that cannot be created or started is reported as an invalid reply, so it revokes the
// player just as a refusal does.
void AOstrelGameMode::RequestLeaseValidation(APlayerController* PC)
{
	const TWeakObjectPtr<APlayerController> Key(PC);
	FOstrelSessionLease* Lease = PC ? SessionLeases.Find(Key) : nullptr;
	const FOstrelAuthenticatedPlayerSession* Session = PC ? AuthenticatedSessions.Find(Key) : nullptr;
	if (!Lease || !Session || Lease->bValidationInFlight)
	{
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("authtoken"), Lease->ServerSession);
	Body->SetStringField(TEXT("account_id"), Session->AccountId);
	const FHttpRequestPtr Request = CreateLoginDatabaseRequest(GetLoginDatabaseValidatePath(), Body);

	// The id and the flag are set before the request starts, because HandleLeaseValidationResponse
	// ignores a reply unless the id matches and the lease is marked in flight. The failure path at
	// the end depends on this too.
	Lease->RequestId = FGuid::NewGuid();
	Lease->bValidationInFlight = true;
	Lease->PendingRequest = Request;
	// The lambda captures a copy of the id, since the Lease pointer may no longer be valid once
	// SessionLeases changes.
	const FGuid RequestId = Lease->RequestId;
	if (Request.IsValid())
	{
		Request->SetTimeout(static_cast<float>(FOstrelSessionLease::RequestTimeoutSeconds));
		Request->OnProcessRequestComplete().BindLambda(
			[WeakThis = TWeakObjectPtr<AOstrelGameMode>(this), Key, RequestId](
				FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
			{
				bool bValid = false;
				FString AccountId;
				// A lost connection, another status code or an oversized reply leaves bValid
				// false, so it ends in revocation and not in a retry. The size is checked before
				// any parsing.
				if (bConnectedSuccessfully && Response.IsValid() && Response->GetResponseCode() == 200
					&& Response->GetContent().Num() <= FOstrelSessionLease::MaxReplyBytes)
				{
					TSharedPtr<FJsonObject> Reply;
					if (FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Response->GetContentAsString()), Reply) && Reply.IsValid())
					{
						// The type check comes first, so a missing field or the text "true" does
						// not count as a confirmation.
						bValid = Reply->HasTypedField<EJson::Boolean>(TEXT("valid")) && Reply->GetBoolField(TEXT("valid"));
						Reply->TryGetStringField(TEXT("account_id"), AccountId);
					}
				}
				AOstrelGameMode* GameMode = WeakThis.Get();
				APlayerController* Controller = Key.Get();
				if (GameMode && Controller)
				{
					GameMode->HandleLeaseValidationResponse(Controller, RequestId, bValid, AccountId);
				}
			});
	}
	if (!Request.IsValid() || !Request->ProcessRequest())
	{
		HandleLeaseValidationResponse(PC, RequestId, false, FString());
	}
}

void AOstrelGameMode::HandleLeaseValidationResponse(APlayerController* PC, const FGuid& RequestId, bool bValid, const FString& AccountId)
{
	const TWeakObjectPtr<APlayerController> Key(PC);
	FOstrelSessionLease* Lease = PC ? SessionLeases.Find(Key) : nullptr;
	const FOstrelAuthenticatedPlayerSession* Session = PC ? AuthenticatedSessions.Find(Key) : nullptr;
	// A reply to an older request can neither confirm nor revoke the current lease.
	if (!Lease || !Session || Lease->RequestId != RequestId || !Lease->bValidationInFlight)
	{
		return;
	}
	const double Now = FPlatformTime::Seconds();
	const FString ReplyAccount = AccountId.TrimStartAndEnd();
	// A positive answer is not enough: it must name the account this player was admitted with,
	// ignoring case, and the lease must still pass IsValidatedAt when the reply is handled. A
	// confirmation that comes too late revokes.
	if (bValid && !ReplyAccount.IsEmpty() && ReplyAccount.Equals(Session->AccountId, ESearchCase::IgnoreCase)
		&& Lease->IsValidatedAt(Now))
	{
		Lease->bValidationInFlight = false;
		Lease->PendingRequest.Reset();
		Lease->LastValidatedAtSeconds = Now;
		return;
	}
	// Released first, so that the cancel step inside RevokeSessionLease does not try to cancel the
	// request whose reply is being handled.
	Lease->PendingRequest.Reset();
	RevokeSessionLease(PC);
}

// The records go before the kick on purpose. Without a life id and revision, BuildPlayerSaveBody
// refuses the player, so the pawn's removal cannot write one more snapshot for a session that is
// no longer confirmed.
void AOstrelGameMode::RevokeSessionLease(APlayerController* PC)
{
	if (!PC)
	{
		return;
	}
	// Forget the player's lease, its pending request, the authenticated session and the player's records.
	const TWeakObjectPtr<APlayerController> Key(PC);
	CancelSessionLeaseRequest(Key);
	AuthenticatedSessions.Remove(Key);
	PlayersAwaitingLogin.Remove(Key);
	PlayerLifeIds.Remove(Key);
	PlayerSaveRevisions.Remove(Key);
	// Clear the profile the player state replicates.
	if (AOstrelPlayerState* PlayerState = Cast<AOstrelPlayerState>(PC->GetPlayerState()))
	{
		// Resets only the account id, display name and validated flag; the profile id, save slot
		// and last level stay, unlike in ClearAuthenticatedProfile.
		PlayerState->SetAuthenticatedProfile(FString(), FString(), false);
	}
	// The player is frozen at once, before the kick takes the pawn away.
	if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(PC->GetPawn()))
	{
		if (UCharacterMovementComponent* Movement = Player->GetCharacterMovement())
		{
			Movement->StopMovementImmediately();
			Movement->DisableMovement();
		}
		Player->CancelMovementActions();
	}
	// Back to the main menu with the reason, and off the server.
	if (GetPlayerConnection(PC))
	{
		const FText Reason = FText::FromString(TEXT("Your online session expired or could not be verified. Please sign in again."));
		// The reason is sent before the kick, while there is still a connection to carry it.
		PC->ClientReturnToMainMenuWithTextReason(Reason);
		if (GameSession)
		{
			GameSession->KickPlayer(PC, Reason);
		}
	}
}

// Removes a lease and stops its request without revoking the player. A key with no lease is
// ignored, so callers need not check first.
void AOstrelGameMode::CancelSessionLeaseRequest(const TWeakObjectPtr<APlayerController>& WeakPC)
{
	FOstrelSessionLease* Lease = SessionLeases.Find(WeakPC);
	if (!Lease)
	{
		return;
	}
	// Copied before the removal, which destroys the lease and its own reference to the request.
	const FHttpRequestPtr Pending = Lease->PendingRequest;
	SessionLeases.Remove(WeakPC);
	if (Pending.IsValid())
	{
		// Unbound first, so that the cancellation cannot run the completion.
		Pending->OnProcessRequestComplete().Unbind();
		Pending->CancelRequest();
	}
}
