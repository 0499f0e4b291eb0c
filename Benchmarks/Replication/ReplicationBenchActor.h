#pragma once

#include "Engine/GameFramework/Actor.h"

#include "ReplicationBenchActor.generated.h"

// A replicated actor with a movable scene root whose movement replicates, as the game's moving props are; its
// client copies take every move.
UCLASS()
class AReplicationBenchActor : public AActor
{
	GENERATED_BODY()

public:
	explicit AReplicationBenchActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
