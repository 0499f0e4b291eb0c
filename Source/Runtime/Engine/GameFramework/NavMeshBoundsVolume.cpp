#include "Engine/GameFramework/NavMeshBoundsVolume.h"

ANavMeshBoundsVolume::ANavMeshBoundsVolume(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
