/*
 * Surrounds the engine's ownership callbacks with log lines and adds work to the two ways a player
 * leaves. On the server, PawnLeavingGame saves through the game mode; on the client, the return to
 * the main menu stops the pawn and keeps the reason. In both, the added work must come before the
 * call to Super, which starts tearing down what it needs.
 */
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"

#include "Core/Logging.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

AOstrelPlayerController::AOstrelPlayerController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

// Reads the flags at the moment of the call, so the lines before and after a Super call show what
// it changed. The match flags are also 0 when there is no pawn or local player, so read them
// together with the pawn and localPlayer flags.
void AOstrelPlayerController::LogOwnership(const TCHAR* Event) const
{
	const ULocalPlayer* Local = GetLocalPlayer();
	const APawn* ControlledPawn = GetPawn();
	const bool bHasPawn = ControlledPawn != nullptr;
	// The engine routes input through the viewport; a controller never holds an input component of its own.
	const bool bHasInputComponent = false;
	UE_LOG(LogTemp, Log,
		TEXT("Controller ownership: event=%s netmode=%d local=%d player=%d localPlayer=%d localPlayerMatches=%d pawn=%d pawnMatches=%d viewMatches=%d input=%d cameraManager=%d"),
		Event, static_cast<int32>(GetNetMode()), IsLocalController() ? 1 : 0, Player ? 1 : 0, Local ? 1 : 0,
		Local && Local->PlayerController.Get() == this ? 1 : 0, bHasPawn ? 1 : 0,
		bHasPawn && ControlledPawn->GetController() == this ? 1 : 0, bHasPawn && GetViewTarget() == ControlledPawn ? 1 : 0,
		bHasInputComponent ? 1 : 0, PlayerCameraManager ? 1 : 0);
}

void AOstrelPlayerController::OnRep_Pawn()
{
	LogOwnership(TEXT("BeforePawnReplication"));
	Super::OnRep_Pawn();
	LogOwnership(TEXT("AfterPawnReplication"));
}

void AOstrelPlayerController::OnPossess(APawn* InPawn)
{
	Super::OnPossess(InPawn);
	LogOwnership(TEXT("Possessed"));
}

void AOstrelPlayerController::OnUnPossess()
{
	LogOwnership(TEXT("BeforeUnpossess"));
	Super::OnUnPossess();
	LogOwnership(TEXT("AfterUnpossess"));
}

void AOstrelPlayerController::SetPlayer(UPlayer* InPlayer)
{
	LogOwnership(TEXT("BeforeSetPlayer"));
	Super::SetPlayer(InPlayer);
	LogOwnership(TEXT("AfterSetPlayer"));
}

void AOstrelPlayerController::ServerExecRPC_Implementation(const FString& Msg)
{
}

void AOstrelPlayerController::AddCheats(bool bForce)
{
}

void AOstrelPlayerController::PawnLeavingGame()
{
	// The snapshot needs the pawn, which the engine's version destroys; the game mode's Logout takes its own later.
	UWorld* World = GetWorld();
	// GetAuthGameMode gives null on a client, so only the server takes the snapshot.
	AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	APawn* LeavingPawn = GetPawn();
	// A player without a life id was not fully admitted or has been revoked, and leaves without a
	// save. A pawn listed as dead is skipped as well.
	if (GameMode && LeavingPawn && GameMode->PlayerLifeIds.Contains(TWeakObjectPtr<APlayerController>(this)) &&
		!GameMode->DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(LeavingPawn)))
	{
		const AOstrelPlayerState* OstrelState = GetPlayerState<AOstrelPlayerState>();
		// Level0 is used only when there is no player state of this class; an existing one passes
		// on its level even if that is empty.
		GameMode->CommitPlayerProgressSnapshot(this, OstrelState ? OstrelState->GetLastKnownLevelId() : FString(TEXT("Level0")));
	}
	Super::PawnLeavingGame();
}

void AOstrelPlayerController::AbandonLocalArrival()
{
	AOstrelPlayer* OstrelPawn = GetPawn<AOstrelPlayer>();
	if (!OstrelPawn)
	{
		return;
	}
	OstrelPawn->bHasPendingArrivalCommit = false;
	AOstrelLevelGenerator* Generator = OstrelPawn->LevelGenerator.Get();
	// Only a client-side generator that is tracking this very pawn is told. One with authority, or
	// one following another pawn, is left alone.
	if (IsValid(Generator) && !Generator->HasAuthority() && Generator->CachedPlayerPawn.Get() == OstrelPawn)
	{
		Generator->AbandonClientArrival();
	}
	OstrelPawn->CancelMovementActions();
	if (UCharacterMovementComponent* Movement = OstrelPawn->GetCharacterMovement())
	{
		Movement->StopMovementImmediately();
		// With gravity at zero, a later change of movement mode would not by itself make the pawn
		// fall.
		Movement->GravityScale = 0.0f;
		Movement->DisableMovement();
	}
}

void AOstrelPlayerController::ClientReturnToMainMenuWithTextReason_Implementation(const FText& ReturnReason)
{
	AbandonLocalArrival();
	if (UOstrelGameInstance* GameInstance = GetGameInstance<UOstrelGameInstance>())
	{
		// Kept on the game instance because it survives the change of map to the main menu, while
		// this controller does not.
		GameInstance->LastConnectionFailure =
			ReturnReason.IsEmpty() ? FString(TEXT("The server ended the connection. Please try again.")) : ReturnReason.ToString();
	}
	Super::ClientReturnToMainMenuWithTextReason_Implementation(ReturnReason);
}
