/*
 * Keeps one table from component address to weak component pointer and answers hit and overlap
 * results from it. Add and Remove maintain the entries, while the getters of FHitResult and
 * FOverlapResult look their keys up at each call, so one result can name a component at first and
 * give null later.
 */
#include "Engine/World/CollisionOwnerRegistry.h"

#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "PhysicsCore/HitResult.h"
#include "PhysicsCore/OverlapResult.h"

#include <absl/container/flat_hash_map.h>

namespace
{
// Every live primitive component is here, so the table is flat to keep a lookup to a cache line or two.
absl::flat_hash_map<FCollisionKey, TWeakObjectPtr<UPrimitiveComponent>>& Components()
{
	// Function-local, so the table is built on first use, whichever caller comes first.
	static absl::flat_hash_map<FCollisionKey, TWeakObjectPtr<UPrimitiveComponent>> Map;
	return Map;
}

AActor* OwnerOf(FCollisionKey ComponentKey, FCollisionKey ActorKey)
{
	UPrimitiveComponent* Component = CollisionOwnerRegistry::FindComponent(ComponentKey);
	AActor* Owner = Component ? Component->GetOwner() : nullptr;
	// ActorKey is only compared, never turned back into a pointer. A component whose owner is no
	// longer the recorded actor gives null.
	return Owner && CollisionOwnerRegistry::KeyOf(Owner) == ActorKey ? Owner : nullptr;
}
} // namespace

FCollisionKey CollisionOwnerRegistry::KeyOf(const AActor* Actor)
{
	return Actor;
}

FCollisionKey CollisionOwnerRegistry::KeyOf(const UPrimitiveComponent* Component)
{
	return Component;
}

void CollisionOwnerRegistry::Add(UPrimitiveComponent* Component)
{
	if (Component)
	{
		Components()[KeyOf(Component)] = Component;
	}
}

void CollisionOwnerRegistry::Remove(const UPrimitiveComponent* Component)
{
	Components().erase(KeyOf(Component));
}

UPrimitiveComponent* CollisionOwnerRegistry::FindComponent(FCollisionKey ComponentKey)
{
	const auto Found = Components().find(ComponentKey);
	// Null either when the key has no entry or when the entry's weak pointer no longer resolves.
	return Found != Components().end() ? Found->second.Get() : nullptr;
}

AActor* FHitResult::GetActor() const
{
	return OwnerOf(ComponentKey, ActorKey);
}

UPrimitiveComponent* FHitResult::GetComponent() const
{
	return CollisionOwnerRegistry::FindComponent(ComponentKey);
}

AActor* FOverlapResult::GetActor() const
{
	return OwnerOf(ComponentKey, ActorKey);
}

UPrimitiveComponent* FOverlapResult::GetComponent() const
{
	return CollisionOwnerRegistry::FindComponent(ComponentKey);
}
