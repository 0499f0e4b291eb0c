#pragma once

#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Info.h"

#include "GameStateBase.generated.h"

class AGameModeBase;
class APlayerState;

// What every machine knows of the game: its game mode class, the players' states and whether play has begun.
UCLASS(Config = Game, NotBlueprintable)
class AGameStateBase : public AInfo
{
	GENERATED_BODY()

public:
	explicit AGameStateBase(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(Transient, Replicated)
	TSubclassOf<AGameModeBase> GameModeClass;
	UPROPERTY(Transient)
	TObjectPtr<AGameModeBase> AuthorityGameMode;
	// Every player's state, in the order they joined.
	UPROPERTY(Transient)
	TArray<TObjectPtr<APlayerState>> PlayerArray;

	virtual void AddPlayerState(APlayerState* PlayerState);
	virtual void RemovePlayerState(APlayerState* PlayerState);

	// Begins play of the world (the game mode calls it).
	virtual void HandleBeginPlay();
	bool HasBegunPlay() const { return bReplicatedHasBegunPlay; }
	virtual bool HasMatchStarted() const { return HasBegunPlay(); }
	virtual bool HasMatchEnded() const { return false; }
	double GetServerWorldTimeSeconds() const;
	// The id of the next player state made on the server (1, 2, ...).
	int32 TakeNextPlayerId();

	void PostInitializeComponents() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	UFUNCTION()
	virtual void OnRep_ReplicatedHasBegunPlay() {}

protected:
	UPROPERTY(Transient, ReplicatedUsing = OnRep_ReplicatedHasBegunPlay)
	bool bReplicatedHasBegunPlay = false;

private:
	int32 NextPlayerId = 1;
};
