/*
 * Sweeps a shape through the scene, against a trace channel, a set of object types or one body.
 * The first four methods clear their output, reject an invalid channel or object set, and hand
 * shapes of almost no size to the matching line trace. Otherwise FTraceRequest::MakeSweep
 * describes the motion, FQueryFilter says what may be hit, and RunTraceSingle or RunTraceMulti
 * does the work. SweepComponent needs no such filter, since its handle already names the target.
 */
#include "PhysicsCore/CollisionScene.h"
#include "PhysicsCore/Private/QueryFilter.h"
#include "PhysicsCore/Private/TraceRequest.h"

using namespace PhysicsCore;

// A sweep that does not move still reports what the shape starts inside, as the engine's zero-length sweeps do.

bool FCollisionScene::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
										   ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
										   const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
	// Set before the early returns, so a rejected channel leaves a result with this query's Start
	// and End and nothing from the caller's last query.
	OutHit = FHitResult(Start, End);
	if (!IsValidCollisionChannel(TraceChannel))
	{
		return false;
	}
	// Rotation is dropped on this path, as a point looks the same from every side.
	if (CollisionShape.IsNearlyZero())
	{
		return LineTraceSingleByChannel(OutHit, Start, End, TraceChannel, Params, ResponseParams);
	}
	const FTraceRequest Request = FTraceRequest::MakeSweep(Start, End, Rotation, CollisionShape);
	return RunTraceSingle(OutHit, Request, FQueryFilter::ForChannel(TraceChannel, Params, ResponseParams, false, false));
}

bool FCollisionScene::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
										  ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
										  const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
	OutHits.Reset();
	if (!IsValidCollisionChannel(TraceChannel))
	{
		return false;
	}
	if (CollisionShape.IsNearlyZero())
	{
		return LineTraceMultiByChannel(OutHits, Start, End, TraceChannel, Params, ResponseParams);
	}
	const FTraceRequest Request = FTraceRequest::MakeSweep(Start, End, Rotation, CollisionShape);
	// The first flag is true in the multi sweeps and false in the single ones. The return value is
	// that of RunTraceMulti, so it need not match whether OutHits holds anything.
	return RunTraceMulti(OutHits, Request, FQueryFilter::ForChannel(TraceChannel, Params, ResponseParams, true, false));
}

bool FCollisionScene::SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
											  const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
											  const FCollisionQueryParams& Params) const
{
	OutHit = FHitResult(Start, End);
	if (!ObjectQueryParams.IsValid())
	{
		return false;
	}
	if (CollisionShape.IsNearlyZero())
	{
		return LineTraceSingleByObjectType(OutHit, Start, End, ObjectQueryParams, Params);
	}
	const FTraceRequest Request = FTraceRequest::MakeSweep(Start, End, Rotation, CollisionShape);
	return RunTraceSingle(OutHit, Request, FQueryFilter::ForObjects(ObjectQueryParams, Params, false, false));
}

bool FCollisionScene::SweepMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
											 const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
											 const FCollisionQueryParams& Params) const
{
	OutHits.Reset();
	if (!ObjectQueryParams.IsValid())
	{
		return false;
	}
	if (CollisionShape.IsNearlyZero())
	{
		return LineTraceMultiByObjectType(OutHits, Start, End, ObjectQueryParams, Params);
	}
	const FTraceRequest Request = FTraceRequest::MakeSweep(Start, End, Rotation, CollisionShape);
	RunTraceMulti(OutHits, Request, FQueryFilter::ForObjects(ObjectQueryParams, Params, true, false));
	// Unlike the channel sweep, this ignores what RunTraceMulti returns: one entry of any kind in
	// OutHits makes the result true.
	return !OutHits.IsEmpty();
}

bool FCollisionScene::SweepComponent(FHitResult& OutHit, FCollisionBodyHandle Handle, const FVector& Start, const FVector& End,
									 const FQuat& Rotation, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	// Neither OutHit nor Handle is touched or checked here; both go straight to the trace that is
	// chosen.
	if (CollisionShape.IsNearlyZero())
	{
		return LineTraceComponent(OutHit, Handle, Start, End, Params);
	}
	return RunComponentTrace(OutHit, Handle, FTraceRequest::MakeSweep(Start, End, Rotation, CollisionShape), Params);
}
