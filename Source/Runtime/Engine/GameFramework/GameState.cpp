/*
 * Holds the name of the match state and answers each query by comparing it with the MatchState
 * names, so a client reaches the server's answer once the value has replicated.
 */
#include "Engine/GameFramework/GameState.h"

#include "Engine/GameFramework/GameMode.h"

AGameState::AGameState(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	MatchState = MatchState::EnteringMap;
}

void AGameState::SetMatchState(FName NewState)
{
	MatchState = NewState;
}

bool AGameState::IsMatchInProgress() const
{
	return MatchState == MatchState::InProgress;
}

bool AGameState::HasMatchStarted() const
{
	// Tested by exclusion: WaitingPostMatch and LeavingMap still count as started, so a match can
	// be both started and ended.
	return MatchState != MatchState::EnteringMap && MatchState != MatchState::WaitingToStart;
}

bool AGameState::HasMatchEnded() const
{
	return MatchState == MatchState::WaitingPostMatch || MatchState == MatchState::LeavingMap;
}

void AGameState::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AGameState, MatchState);
}
