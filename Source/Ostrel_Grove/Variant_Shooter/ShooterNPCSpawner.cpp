/*
 * Spawns enemies one after another through a loop of timer and delegate. BeginPlay starts the
 * timer, SpawnNPC creates an enemy and binds OnNPCDied to its death, and OnNPCDied either starts
 * the timer again or ends the loop. SpawnCount holds the deaths still to come and is counted down
 * in place.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterNPCSpawner.h"

#include "Engine/Components/ArrowComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterNPC.h"

AShooterNPCSpawner::AShooterNPCSpawner(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = false;
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));

	SpawnCapsule = CreateDefaultSubobject<UCapsuleComponent>(TEXT("Spawn Capsule"));
	SpawnCapsule->SetupAttachment(RootComponent);
	// The capsule's half height is also 90, so its bottom sits at the actor's origin and the
	// spawner can be placed directly on the floor.
	SpawnCapsule->SetRelativeLocation(FVector(0.0, 0.0, 90.0));
	SpawnCapsule->InitCapsuleSize(35.0f, 90.0f);
	SpawnCapsule->SetCollisionProfileName(FName(TEXT("NoCollision")));

	SpawnDirection = CreateDefaultSubobject<UArrowComponent>(TEXT("Spawn Direction"));
	SpawnDirection->SetupAttachment(RootComponent);
}

void AShooterNPCSpawner::BeginPlay()
{
	Super::BeginPlay();
	if (SpawnCount > 0)
	{
		GetWorldTimerManager().SetTimer(SpawnTimer, this, &AShooterNPCSpawner::SpawnNPC, InitialSpawnDelay, false);
	}
}

void AShooterNPCSpawner::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	GetWorldTimerManager().ClearTimer(SpawnTimer);
}

void AShooterNPCSpawner::SpawnNPC()
{
	if (!NPCClass)
	{
		return;
	}
	FActorSpawnParameters SpawnParameters;
	// Nudges the enemy out of an obstacle where possible, but spawns it even when no free spot is
	// found.
	SpawnParameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn;
	if (AShooterNPC* NPC = GetWorld()->SpawnActor<AShooterNPC>(NPCClass, SpawnCapsule->GetComponentTransform(), SpawnParameters))
	{
		// AddDynamic binds by function name, so OnNPCDied must stay a UFUNCTION.
		NPC->OnPawnDeath.AddDynamic(this, &AShooterNPCSpawner::OnNPCDied);
	}
}

void AShooterNPCSpawner::OnNPCDied()
{
	// The count drops on death, not on spawn. Starting from 3, the deaths leave 2, 1 and 0; the
	// first two bring a successor and the third ends the loop.
	--SpawnCount;
	if (SpawnCount <= 0)
	{
		return;
	}
	GetWorldTimerManager().SetTimer(SpawnTimer, this, &AShooterNPCSpawner::SpawnNPC, RespawnDelay, false);
}
