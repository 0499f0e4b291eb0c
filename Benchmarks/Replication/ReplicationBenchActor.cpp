/*
 * Builds an actor that replicates itself and its movement, with a plain scene component as root.
 */
#include "ReplicationBenchActor.h"

#include "Engine/Components/SceneComponent.h"

AReplicationBenchActor::AReplicationBenchActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
	bReplicateMovement = true;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
}
