#pragma once

#include "Core/CoreTypes.h"
#include "PhysicsCore/CollisionKey.h"

class AActor;
class UPrimitiveComponent;

// One body that an overlap query found. bBlockingHit tells a blocking overlap from a touching one. GetActor and
// GetComponent are defined by the Engine module, which knows what the keys stand for.
struct FOverlapResult
{
	FCollisionKey ActorKey = nullptr;
	FCollisionKey ComponentKey = nullptr;
	// The instance index for instanced boxes, INDEX_NONE otherwise.
	int32 ItemIndex = INDEX_NONE;
	bool bBlockingHit = false;

	AActor* GetActor() const;
	UPrimitiveComponent* GetComponent() const;
};
