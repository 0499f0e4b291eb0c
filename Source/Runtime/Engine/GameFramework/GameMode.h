#pragma once

#include "Engine/GameFramework/GameModeBase.h"

#include "GameMode.generated.h"

// The states of a match, in order.
namespace MatchState
{
extern const FName EnteringMap;
extern const FName WaitingToStart;
extern const FName InProgress;
extern const FName WaitingPostMatch;
extern const FName LeavingMap;
extern const FName Aborted;
} // namespace MatchState

// A game mode with a match: play (every actor's BeginPlay) begins while the match waits to start; the match starts
// once a player is in (unless bDelayedStart), which restarts every waiting player; players that join during the
// match are started at once.
UCLASS(Config = Game)
class AGameMode : public AGameModeBase
{
	GENERATED_BODY()

public:
	explicit AGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Waits for StartMatch to be called instead of starting when players are in.
	UPROPERTY(EditAnywhere)
	bool bDelayedStart = false;

	UPROPERTY(Transient)
	int32 NumPlayers = 0;
	UPROPERTY(Transient)
	int32 NumSpectators = 0;
	UPROPERTY(Transient)
	int32 NumBots = 0;

	FName GetMatchState() const { return MatchStateValue; }
	bool IsMatchInProgress() const { return MatchStateValue == MatchState::InProgress; }
	virtual void StartMatch();
	virtual void EndMatch();
	virtual void AbortMatch();
	virtual bool ReadyToStartMatch() const;
	virtual bool ReadyToEndMatch() const { return false; }

	void InitGameState() override;
	void StartPlay() override;
	bool HasMatchStarted() const override;
	bool HasMatchEnded() const override;
	void PostLogin(APlayerController* NewPlayer) override;
	void Logout(AController* Exiting) override;
	void HandleStartingNewPlayer_Implementation(APlayerController* NewPlayer) override;
	bool PlayerCanRestart(APlayerController* Player) override;
	void Tick(float DeltaSeconds) override;

protected:
	void SetMatchState(FName NewState);
	virtual void OnMatchStateSet();
	virtual void HandleMatchIsWaitingToStart();
	virtual void HandleMatchHasStarted();
	virtual void HandleMatchHasEnded() {}
	virtual void HandleLeavingMap() {}
	virtual void HandleMatchAborted() {}

private:
	FName MatchStateValue;
};
