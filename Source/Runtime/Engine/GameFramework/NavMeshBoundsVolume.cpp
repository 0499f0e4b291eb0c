/*
 * Tells the world's navigation system that this volume's bounds changed, both when play begins and
 * when it ends; a world without such a system is skipped. The closing notice goes out before the
 * base class's EndPlay runs.
 */
#include "Engine/GameFramework/NavMeshBoundsVolume.h"

#include "Engine/AI/NavigationSystem.h"
#include "Engine/World/World.h"

ANavMeshBoundsVolume::ANavMeshBoundsVolume(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

void ANavMeshBoundsVolume::BeginPlay()
{
	Super::BeginPlay();
	if (UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld()))
	{
		Navigation->OnNavigationBoundsUpdated(this);
	}
}

void ANavMeshBoundsVolume::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld()))
	{
		Navigation->OnNavigationBoundsUpdated(this);
	}
	Super::EndPlay(EndPlayReason);
}
