/*
 * Answers line traces against the collision scene by channel, by object type or against a single
 * body. The public traces clear their output, reject unusable input, then build a line request and
 * pass it to RunTraceSingle, RunTraceMulti or RunComponentTrace. Those runners gather primitive
 * hits and turn them into hit results only once the search is over. The scene-wide runners go
 * through the tree, while the component runner visits the body's own primitives.
 */
#include "PhysicsCore/CollisionScene.h"
#include "PhysicsCore/Private/CollisionBodyRecord.h"
#include "PhysicsCore/Private/HitGather.h"
#include "PhysicsCore/Private/QueryFilter.h"
#include "PhysicsCore/Private/SceneTrace.h"
#include "PhysicsCore/Private/TraceRequest.h"

using namespace PhysicsCore;

namespace
{
// Lines shorter than this find nothing, as in the engine.
bool IsTraceableLine(const FVector& Start, const FVector& End)
{
	return (End - Start).Size() > UE_KINDA_SMALL_NUMBER;
}
} // namespace

bool FCollisionScene::RunTraceSingle(FHitResult& OutHit, const FTraceRequest& Request, const FQueryFilter& Filter) const
{
	// On a miss the caller is left with this fresh result, which carries only the ends of the
	// trace.
	OutHit = FHitResult(Request.Start, Request.End);
	FHitGather Gather(false);
	TraceScene(Tree, Primitives, Request, Filter, Gather);
	if (!Gather.HasBlock())
	{
		return false;
	}
	OutHit = MakeHitResult(Gather.GetBlock(), Request, Filter.GetParams());
	return true;
}

bool FCollisionScene::RunTraceMulti(TArray<FHitResult>& OutHits, const FTraceRequest& Request, const FQueryFilter& Filter) const
{
	OutHits.Reset();
	FHitGather Gather(true);
	TraceScene(Tree, Primitives, Request, Filter, Gather);
	TArray<FPrimitiveHit> Hits;
	Gather.GetOrderedHits(Hits);
	OutHits.Reserve(Hits.Num());
	for (const FPrimitiveHit& Hit : Hits)
	{
		OutHits.Add(MakeHitResult(Hit, Request, Filter.GetParams()));
	}
	// Reports blocks only: a trace that met nothing but touches returns false although OutHits is
	// filled.
	return Gather.HasBlock();
}

bool FCollisionScene::RunComponentTrace(FHitResult& OutHit, FCollisionBodyHandle Handle, const FTraceRequest& Request,
										const FCollisionQueryParams& Params) const
{
	OutHit = FHitResult(Request.Start, Request.End);
	// A handle without a record counts as a miss, not an error.
	const FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr)
	{
		return false;
	}
	// Lines pass bComplexAllowed as true and sweeps pass it as false.
	const FQueryFilter Filter = FQueryFilter::ForComponent(Params, Request.bLine);
	const bool bKeepInitialOverlaps = Request.bLine || Params.bFindInitialOverlaps;
	FHitGather Gather(false);
	// The body's primitives come in list order, not by distance, so the gather has to find the
	// nearest. Its clip time bounds each later test.
	for (const int32 PrimitiveIndex : Record->PrimitiveIndices)
	{
		const FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
		FPrimitiveHit Hit;
		if (Filter.Classify(Primitive) == EQueryHit::Block && TracePrimitive(Primitive, Request, Gather.GetClipTime(), Hit) &&
			(bKeepInitialOverlaps || !Hit.bStartPenetrating))
		{
			Hit.Type = EQueryHit::Block;
			Hit.Primitive = &Primitive;
			Gather.Add(Hit);
		}
	}
	if (!Gather.HasBlock())
	{
		return false;
	}
	OutHit = MakeHitResult(Gather.GetBlock(), Request, Params);
	return true;
}

bool FCollisionScene::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
											   const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
	OutHit = FHitResult(Start, End);
	// The channel is checked before a filter is built because Classify shifts a bit by it, and a
	// shift past the width of the mask is undefined.
	if (!IsValidCollisionChannel(TraceChannel) || !IsTraceableLine(Start, End))
	{
		return false;
	}
	return RunTraceSingle(OutHit, FTraceRequest::MakeLine(Start, End), FQueryFilter::ForChannel(TraceChannel, Params, ResponseParams, false, true));
}

bool FCollisionScene::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
											  ECollisionChannel TraceChannel, const FCollisionQueryParams& Params,
											  const FCollisionResponseParams& ResponseParams) const
{
	// Cleared before the checks, so an early return never leaves hits from a previous call.
	OutHits.Reset();
	if (!IsValidCollisionChannel(TraceChannel) || !IsTraceableLine(Start, End))
	{
		return false;
	}
	return RunTraceMulti(OutHits, FTraceRequest::MakeLine(Start, End), FQueryFilter::ForChannel(TraceChannel, Params, ResponseParams, true, true));
}

bool FCollisionScene::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
												  const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	OutHit = FHitResult(Start, End);
	if (!ObjectQueryParams.IsValid() || !IsTraceableLine(Start, End))
	{
		return false;
	}
	// The last two arguments are bMulti and bComplexAllowed; a single query sees the listed object
	// types as blocks.
	return RunTraceSingle(OutHit, FTraceRequest::MakeLine(Start, End), FQueryFilter::ForObjects(ObjectQueryParams, Params, false, true));
}

bool FCollisionScene::LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
												 const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	OutHits.Reset();
	if (!ObjectQueryParams.IsValid() || !IsTraceableLine(Start, End))
	{
		return false;
	}
	RunTraceMulti(OutHits, FTraceRequest::MakeLine(Start, End), FQueryFilter::ForObjects(ObjectQueryParams, Params, true, true));
	// In a multi query the listed object types are touches, never blocks, so the result of
	// RunTraceMulti would be no guide. Success here means that at least one hit was found.
	return !OutHits.IsEmpty();
}

bool FCollisionScene::LineTraceComponent(FHitResult& OutHit, FCollisionBodyHandle Handle, const FVector& Start, const FVector& End,
										 const FCollisionQueryParams& Params) const
{
	OutHit = FHitResult(Start, End);
	// The length is checked before the handle is looked up, so a line that is too short misses for
	// every body.
	if (!IsTraceableLine(Start, End))
	{
		return false;
	}
	return RunComponentTrace(OutHit, Handle, FTraceRequest::MakeLine(Start, End), Params);
}
