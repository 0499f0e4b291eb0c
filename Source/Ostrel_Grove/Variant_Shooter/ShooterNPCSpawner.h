#pragma once

#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/TimerHandle.h"

#include "ShooterNPCSpawner.generated.h"

class AShooterNPC;
class UArrowComponent;
class UCapsuleComponent;

// Brings enemies into the level one at a time: the first after a delay, each next one a while after the previous
// one died, SpawnCount in all.
UCLASS()
class AShooterNPCSpawner : public AActor
{
	GENERATED_BODY()

public:
	explicit AShooterNPCSpawner(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION()
	void OnNPCDied();

	UCapsuleComponent* GetSpawnCapsule() const { return SpawnCapsule; }
	UArrowComponent* GetSpawnDirection() const { return SpawnDirection; }

	UPROPERTY(EditAnywhere, Category = "Spawner")
	TSubclassOf<AShooterNPC> NPCClass;
	UPROPERTY(EditAnywhere, Category = "Spawner")
	float InitialSpawnDelay = 5.0f;
	UPROPERTY(EditAnywhere, Category = "Spawner")
	int32 SpawnCount = 1;
	UPROPERTY(EditAnywhere, Category = "Spawner")
	float RespawnDelay = 5.0f;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	void SpawnNPC();

	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UCapsuleComponent> SpawnCapsule;
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UArrowComponent> SpawnDirection;

	FTimerHandle SpawnTimer;
};
