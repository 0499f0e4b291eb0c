/*
 * Passes construction on to the base class without further setup.
 */
#include "Engine/NavMeshBoundsVolume.h"

ANavMeshBoundsVolume::ANavMeshBoundsVolume(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
