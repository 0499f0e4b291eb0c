#pragma once

#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Info.h"

#include "WorldSettings.generated.h"

class AGameModeBase;
class APlayerState;

// The settings of one world, the first actor of its persistent level: the map's game mode, time dilation, the kill
// height, and who paused the game.
UCLASS(Config = Game, NotPlaceable)
class AWorldSettings : public AInfo
{
	GENERATED_BODY()

public:
	explicit AWorldSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The game mode this map asks for; the game instance's choice when none.
	UPROPERTY(EditAnywhere)
	TSubclassOf<AGameModeBase> DefaultGameMode;

	// Actors that fall below this height are destroyed by the game (the world does not enforce it).
	UPROPERTY(EditAnywhere)
	float KillZ = -1048575.0f;

	UPROPERTY(EditAnywhere)
	float TimeDilation = 1.0f;
	UPROPERTY(Config)
	float MinGlobalTimeDilation = 0.0001f;
	UPROPERTY(Config)
	float MaxGlobalTimeDilation = 20.0f;

	UPROPERTY(EditAnywhere)
	bool bEnableWorldBoundsChecks = true;

	// TimeDilation within the configured bounds.
	float GetEffectiveTimeDilation() const;
	float SetTimeDilation(float NewTimeDilation);

	// The game is paused while a pauser is set.
	APlayerState* GetPauserPlayerState() const { return PauserPlayerState; }
	void SetPauserPlayerState(APlayerState* NewPauserPlayerState) { PauserPlayerState = NewPauserPlayerState; }

	// Begins play of every actor of the world (the game mode or game state calls it when the match begins).
	virtual void NotifyBeginPlay();
	virtual void NotifyMatchStarted() {}

private:
	UPROPERTY(Transient, Replicated)
	TObjectPtr<APlayerState> PauserPlayerState;
};
