/*
 * Adds a replicated match state to the base game state and answers the match queries from it.
 */
#pragma once

#include "Engine/GameFramework/GameStateBase.h"

#include "GameState.generated.h"

// The game state of an AGameMode: it also carries the match state.
UCLASS()
class AGameState : public AGameStateBase
{
	GENERATED_BODY()

public:
	explicit AGameState(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	FName GetMatchState() const { return MatchState; }
	void SetMatchState(FName NewState);
	bool IsMatchInProgress() const;
	// Replaces the base answer, which only says whether play has begun.
	bool HasMatchStarted() const override;
	bool HasMatchEnded() const override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	UFUNCTION()
	virtual void OnRep_MatchState() {}

protected:
	// OnRep_MatchState runs on clients when a value arrives; SetMatchState does not call it.
	UPROPERTY(ReplicatedUsing = OnRep_MatchState)
	FName MatchState;
};
