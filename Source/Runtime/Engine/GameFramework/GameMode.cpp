/*
 * Runs a match as a state machine on top of the base game mode. After construction the state
 * changes only in SetMatchState, which stores it, runs the matching handler and then copies it to
 * the game state. StartPlay, an arriving player and Tick each ask ReadyToStartMatch, so the match
 * starts at whichever first finds it ready. PostLogin and Logout keep the player count that this
 * test reads.
 */
#include "Engine/GameFramework/GameMode.h"

#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameState.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"

namespace MatchState
{
const FName EnteringMap(TEXT("EnteringMap"));
const FName WaitingToStart(TEXT("WaitingToStart"));
const FName InProgress(TEXT("InProgress"));
const FName WaitingPostMatch(TEXT("WaitingPostMatch"));
const FName LeavingMap(TEXT("LeavingMap"));
const FName Aborted(TEXT("Aborted"));
} // namespace MatchState

AGameMode::AGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// The match state is passed on only to an AGameState or a subclass of it. With another class
	// the match still runs, but the game state is not told its state.
	GameStateClass = AGameState::StaticClass();
	MatchStateValue = MatchState::EnteringMap;
}

void AGameMode::InitGameState()
{
	Super::InitGameState();
	if (AGameState* FullGameState = Cast<AGameState>(GameState))
	{
		FullGameState->SetMatchState(MatchStateValue);
	}
}

void AGameMode::SetMatchState(FName NewState)
{
	// Setting the current state again does nothing, so its handler does not run twice in a row.
	if (MatchStateValue == NewState)
	{
		return;
	}
	// Stored before the handler runs, because handlers read it: HandleMatchHasStarted restarts
	// players through PlayerCanRestart, which needs the state to be InProgress.
	MatchStateValue = NewState;
	OnMatchStateSet();
	if (AGameState* FullGameState = Cast<AGameState>(GameState))
	{
		FullGameState->SetMatchState(NewState);
	}
}

void AGameMode::OnMatchStateSet()
{
	if (MatchStateValue == MatchState::WaitingToStart)
	{
		HandleMatchIsWaitingToStart();
	}
	else if (MatchStateValue == MatchState::InProgress)
	{
		HandleMatchHasStarted();
	}
	else if (MatchStateValue == MatchState::WaitingPostMatch)
	{
		HandleMatchHasEnded();
	}
	else if (MatchStateValue == MatchState::LeavingMap)
	{
		HandleLeavingMap();
	}
	else if (MatchStateValue == MatchState::Aborted)
	{
		HandleMatchAborted();
	}
}

void AGameMode::StartPlay()
{
	if (MatchStateValue == MatchState::EnteringMap)
	{
		SetMatchState(MatchState::WaitingToStart);
	}
	// With one player counted and no delayed start, a single call goes from EnteringMap through
	// WaitingToStart to InProgress. With none it stops at WaitingToStart.
	if (MatchStateValue == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		StartMatch();
	}
}

void AGameMode::HandleMatchIsWaitingToStart()
{
	if (GameSession)
	{
		GameSession->HandleMatchIsWaitingToStart();
	}
	// Play begins now unless the match is about to start, which begins it itself.
	if (!ReadyToStartMatch())
	{
		if (AWorldSettings* WorldSettings = GetWorldSettings())
		{
			WorldSettings->NotifyBeginPlay();
		}
	}
}

bool AGameMode::ReadyToStartMatch() const
{
	if (bDelayedStart || MatchStateValue != MatchState::WaitingToStart)
	{
		return false;
	}
	// Spectators do not count: two spectators and no players or bots give 0 > 0, so the match
	// keeps waiting.
	return NumPlayers + NumBots > 0;
}

void AGameMode::StartMatch()
{
	// Also true once a match has ended or was aborted, so this cannot start a finished match
	// again.
	if (HasMatchStarted())
	{
		return;
	}
	SetMatchState(MatchState::InProgress);
}

void AGameMode::HandleMatchHasStarted()
{
	if (GameSession)
	{
		GameSession->HandleMatchHasStarted();
	}
	// Players that logged in while the match waited start now.
	UWorld* World = GetWorld();
	// Collected first and restarted afterwards, so that nothing RestartPlayer does can disturb the
	// controller iterator.
	TArray<APlayerController*> Waiting;
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		if (APlayerController* PC = It->Get(); PC && !PC->GetPawn() && PlayerCanRestart(PC))
		{
			Waiting.Add(PC);
		}
	}
	for (APlayerController* PC : Waiting)
	{
		RestartPlayer(PC);
	}
	if (GameState)
	{
		GameState->HandleBeginPlay();
	}
	else if (AWorldSettings* WorldSettings = GetWorldSettings())
	{
		WorldSettings->NotifyBeginPlay();
	}
	if (AWorldSettings* WorldSettings = GetWorldSettings())
	{
		WorldSettings->NotifyMatchStarted();
	}
}

void AGameMode::EndMatch()
{
	if (IsMatchInProgress())
	{
		SetMatchState(MatchState::WaitingPostMatch);
	}
}

void AGameMode::AbortMatch()
{
	// Has no condition on the current state, so a match can be aborted before it starts.
	SetMatchState(MatchState::Aborted);
}

bool AGameMode::HasMatchStarted() const
{
	return MatchStateValue != MatchState::EnteringMap && MatchStateValue != MatchState::WaitingToStart;
}

bool AGameMode::HasMatchEnded() const
{
	// An aborted match is not counted as ended here, although HasMatchStarted is true for it.
	return MatchStateValue == MatchState::WaitingPostMatch || MatchStateValue == MatchState::LeavingMap;
}

void AGameMode::PostLogin(APlayerController* NewPlayer)
{
	if (NewPlayer)
	{
		const APlayerState* PlayerState = NewPlayer->GetPlayerState();
		if (PlayerState && PlayerState->IsOnlyASpectator())
		{
			++NumSpectators;
		}
		else
		{
			++NumPlayers;
		}
	}
	// Comes after the counting, because the base class goes on to HandleStartingNewPlayer. There
	// the first player must already make NumPlayers 1 for the match to start.
	Super::PostLogin(NewPlayer);
}

void AGameMode::Logout(AController* Exiting)
{
	if (const APlayerController* PC = Cast<APlayerController>(Exiting))
	{
		const APlayerState* PlayerState = PC->GetPlayerState();
		if (PlayerState && PlayerState->IsOnlyASpectator())
		{
			NumSpectators = FMath::Max(NumSpectators - 1, 0);
		}
		else
		{
			NumPlayers = FMath::Max(NumPlayers - 1, 0);
		}
	}
	Super::Logout(Exiting);
}

void AGameMode::HandleStartingNewPlayer_Implementation(APlayerController* NewPlayer)
{
	if (bStartPlayersAsSpectators || !NewPlayer)
	{
		return;
	}
	if (IsMatchInProgress())
	{
		if (PlayerCanRestart(NewPlayer))
		{
			RestartPlayer(NewPlayer);
		}
	}
	else if (MatchStateValue == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		// The first player in starts the match, which starts every waiting player.
		StartMatch();
	}
}

bool AGameMode::PlayerCanRestart(APlayerController* Player)
{
	// Adds the match to the base test, so nobody gets a pawn through it while the match waits or
	// after it is over.
	return IsMatchInProgress() && Super::PlayerCanRestart(Player);
}

void AGameMode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Asked every tick, so clearing bDelayedStart takes effect without a new login. Because of the
	// else, a match started in this tick is tested for its end from the next tick on.
	if (MatchStateValue == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		StartMatch();
	}
	else if (IsMatchInProgress() && ReadyToEndMatch())
	{
		EndMatch();
	}
}
