/*
 * Keeps one open batch per world in a static map, where components find it to queue themselves and
 * the bodies they give up. Flush removes the leaving bodies, collects body descriptions from the
 * waiting components, adds them all to the scene in one call and hands each component its own run
 * of handles. A batch that finds the world's slot taken never claims it, and the slot's owner
 * flushes in its destructor until both queues are empty.
 */
#include "Engine/Components/PrimitiveCollisionBatch.h"

#include "Core/Map.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionScene.h"

namespace
{
// The open batch of each world (game thread only).
TMap<const UWorld*, FPrimitiveCollisionBatch*>& GetOpenBatches()
{
	static TMap<const UWorld*, FPrimitiveCollisionBatch*> Batches;
	return Batches;
}
} // namespace

FPrimitiveCollisionBatch::FPrimitiveCollisionBatch(UWorld* InWorld) : World(InWorld)
{
	if (World && !FindOpen(World))
	{
		GetOpenBatches().Add(World, this);
		bOwnsWorldSlot = true;
	}
}

FPrimitiveCollisionBatch::~FPrimitiveCollisionBatch()
{
	if (!bOwnsWorldSlot)
	{
		return;
	}
	// Overlap events at the close may register or give up further bodies; those settle before the batch goes too.
	while (!Waiting.IsEmpty() || !Leaving.IsEmpty())
	{
		Flush();
	}
	GetOpenBatches().Remove(World);
}

FPrimitiveCollisionBatch* FPrimitiveCollisionBatch::FindOpen(const UWorld* World)
{
	FPrimitiveCollisionBatch* const* Found = World ? GetOpenBatches().Find(World) : nullptr;
	return Found ? *Found : nullptr;
}

void FPrimitiveCollisionBatch::FlushOpen(const UWorld* World)
{
	if (FPrimitiveCollisionBatch* Batch = FindOpen(World))
	{
		Batch->Flush();
	}
}

void FPrimitiveCollisionBatch::Defer(UPrimitiveComponent& Component)
{
	Waiting.Add(&Component);
}

void FPrimitiveCollisionBatch::DeferRemoval(const TArray<FCollisionBodyHandle>& Handles)
{
	Leaving.Append(Handles);
}

void FPrimitiveCollisionBatch::Flush()
{
	if (bFlushing || (Waiting.IsEmpty() && Leaving.IsEmpty()))
	{
		return;
	}
	bFlushing = true;
	if (!Leaving.IsEmpty())
	{
		World->GetCollisionScene().RemoveBodies(Leaving);
		Leaving.Reset();
	}
	// Taken out first, so that a component deferred while this flush runs lands in the emptied
	// queue and waits for the next one.
	const TArray<TWeakObjectPtr<UPrimitiveComponent>> Taken = std::move(Waiting);
	Waiting.Reset();
	// Each component's descriptions, in order; one that was unregistered or rebuilt meanwhile is skipped (a rebuild
	// asked again and is further on).
	TArray<UPrimitiveComponent*> Components;
	TArray<int32> FirstBody;
	TArray<FCollisionBodyDesc> Descs;
	TArray<TArray<FTransform>> Offsets;
	for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Taken)
	{
		UPrimitiveComponent* Component = Weak.Get();
		if (!Component || !Component->bCollisionDeferred)
		{
			continue;
		}
		// A component queued twice is built once: its second entry finds the flag down and is
		// skipped.
		Component->bCollisionDeferred = false;
		const int32 First = Descs.Num();
		TArray<FTransform>& ComponentOffsets = Offsets.AddDefaulted_GetRef();
		if (!Component->PrepareCollisionBodies(*World, Descs, ComponentOffsets))
		{
			Offsets.Pop();
			continue;
		}
		Components.Add(Component);
		FirstBody.Add(First);
	}
	const TArray<FCollisionBodyHandle> Handles = Descs.IsEmpty() ? TArray<FCollisionBodyHandle>() : World->GetCollisionScene().AddBodies(Descs);
	for (int32 Index = 0; Index < Components.Num(); ++Index)
	{
		// With components of 2 and 3 parts, FirstBody is 0 and 2: the first takes handles 0 to 1,
		// the second 2 to 4.
		Components[Index]->AdoptCollisionBodies(Handles.GetData() + FirstBody[Index], Offsets[Index]);
	}
	// Lowered before the overlaps, because UpdateOverlaps flushes the open batch again for bodies
	// its events have queued.
	bFlushing = false;
	for (UPrimitiveComponent* Component : Components)
	{
		Component->UpdateOverlaps();
	}
}
