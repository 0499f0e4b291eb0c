/*
 * Announces itself to its world as the game state, collects the player states and replicates the
 * game mode class and the begun-play flag. Player states can arrive before or after it:
 * PostInitializeComponents sweeps up those already in the world, and AddPlayerState ignores
 * duplicates and inactive ones.
 */
#include "Engine/GameFramework/GameStateBase.h"

#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"

AGameStateBase::AGameStateBase(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
	bAlwaysRelevant = true;
}

void AGameStateBase::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	World->SetGameState(this);
	// Player states made before the game state (on clients, by replication) join it now.
	for (AActor* Actor : World->GetAllActors())
	{
		if (APlayerState* PlayerState = Cast<APlayerState>(Actor); PlayerState && IsValid(PlayerState))
		{
			AddPlayerState(PlayerState);
		}
	}
}

void AGameStateBase::AddPlayerState(APlayerState* PlayerState)
{
	if (PlayerState && !PlayerState->IsInactive() && !PlayerArray.Contains(PlayerState))
	{
		PlayerArray.Add(PlayerState);
	}
}

void AGameStateBase::RemovePlayerState(APlayerState* PlayerState)
{
	PlayerArray.Remove(PlayerState);
}

void AGameStateBase::HandleBeginPlay()
{
	// Set before the world settings are notified, so code that runs from NotifyBeginPlay already
	// sees HasBegunPlay return true.
	bReplicatedHasBegunPlay = true;
	if (AWorldSettings* WorldSettings = GetWorldSettings())
	{
		WorldSettings->NotifyBeginPlay();
	}
}

double AGameStateBase::GetServerWorldTimeSeconds() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetTimeSeconds() : 0.0;
}

int32 AGameStateBase::TakeNextPlayerId()
{
	return NextPlayerId++;
}

void AGameStateBase::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// PlayerArray is not in this list: each machine builds its own from the player states it has.
	DOREPLIFETIME(AGameStateBase, GameModeClass);
	DOREPLIFETIME(AGameStateBase, bReplicatedHasBegunPlay);
}
