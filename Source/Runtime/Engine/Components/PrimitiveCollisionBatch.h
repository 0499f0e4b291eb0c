#pragma once

#include "Core/Array.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "PhysicsCore/CollisionBody.h"

class UPrimitiveComponent;
class UWorld;

// Bodies that are built together, such as one streamed room's floor, walls and fittings. While a batch is open on
// a world, primitive components that register there (or rebuild their collision) hand their bodies to it; when the
// batch closes, they enter the world's collision scene together (one broad-phase subtree, which is cheaper than one
// insertion each) and then update their overlaps. Bodies that components give up meanwhile, as a room's do when it
// unloads, leave the scene together at the same moment, before the new ones enter. A query on the world, or on one of
// the waiting components, first settles everything waiting, so no query ever misses a body or finds a removed one.
// Batches opened while one is open on the same world fold into it.
class FPrimitiveCollisionBatch
{
public:
	explicit FPrimitiveCollisionBatch(UWorld* InWorld);
	~FPrimitiveCollisionBatch();
	FPrimitiveCollisionBatch(const FPrimitiveCollisionBatch&) = delete;
	FPrimitiveCollisionBatch& operator=(const FPrimitiveCollisionBatch&) = delete;

	// The batch open on World, or null.
	static FPrimitiveCollisionBatch* FindOpen(const UWorld* World);
	// Lets in what the batch open on World holds (nothing without one); the batch stays open.
	static void FlushOpen(const UWorld* World);

	void Defer(UPrimitiveComponent& Component);
	void DeferRemoval(const TArray<FCollisionBodyHandle>& Handles);
	void Flush();

private:
	UWorld* World = nullptr;
	bool bOwnsWorldSlot = false;
	bool bFlushing = false;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> Waiting;
	TArray<FCollisionBodyHandle> Leaving;
};
