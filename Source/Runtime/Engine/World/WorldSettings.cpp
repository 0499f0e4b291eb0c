#include "Engine/World/WorldSettings.h"

#include "Engine/World/Level.h"
#include "Engine/World/World.h"

AWorldSettings::AWorldSettings(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
	bAlwaysRelevant = true;
}

float AWorldSettings::GetEffectiveTimeDilation() const
{
	return FMath::Clamp(TimeDilation, MinGlobalTimeDilation, MaxGlobalTimeDilation);
}

float AWorldSettings::SetTimeDilation(float NewTimeDilation)
{
	TimeDilation = FMath::Clamp(NewTimeDilation, MinGlobalTimeDilation, MaxGlobalTimeDilation);
	return TimeDilation;
}

void AWorldSettings::NotifyBeginPlay()
{
	UWorld* World = GetWorld();
	if (!World || World->HasBegunPlay())
	{
		return;
	}
	World->MarkBegunPlay();
	// A snapshot: actors that a BeginPlay spawns begin play as they spawn, the world having begun play by then.
	const TArray<AActor*> Actors = World->GetAllActors();
	for (AActor* Actor : Actors)
	{
		if (IsValid(Actor) && Actor->IsActorInitialized())
		{
			Actor->DispatchBeginPlay();
		}
	}
}
