#pragma once

#include "PhysicsCore/CollisionKey.h"

class AActor;
class UPrimitiveComponent;

// Maps the keys that bodies are registered with back to the live components that registered them, so that hits and
// overlaps can name their actor and component. A key of a component that has since removed its bodies (or been
// destroyed) resolves to null rather than to freed memory.
//
// Keys are the AActor* and UPrimitiveComponent* addresses themselves, so that queries can ignore actors and components
// by passing their pointers straight to FCollisionQueryParams.
namespace CollisionOwnerRegistry
{
FCollisionKey KeyOf(const AActor* Actor);
FCollisionKey KeyOf(const UPrimitiveComponent* Component);
void Add(UPrimitiveComponent* Component);
void Remove(const UPrimitiveComponent* Component);
UPrimitiveComponent* FindComponent(FCollisionKey ComponentKey);
} // namespace CollisionOwnerRegistry
