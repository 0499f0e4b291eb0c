/*
 * Collects contacts while a query runs and turns the survivors into results. Add keeps the first
 * block and, for multi queries, the touches; the block's time becomes the clip time.
 * GetOrderedHits applies that limit at the end, because a block may arrive after touches that lie
 * beyond it.
 */
#include "PhysicsCore/Private/HitGather.h"

namespace PhysicsCore
{
void FHitGather::Add(const FPrimitiveHit& Hit)
{
	if (Hit.Type == EQueryHit::Block)
	{
		if (!bHasBlock || IsBefore(Hit, Block))
		{
			Block = Hit;
			bHasBlock = true;
		}
		return;
	}
	if (bMulti && Hit.Type == EQueryHit::Touch)
	{
		Touches.Add(Hit);
	}
}

void FHitGather::GetOrderedHits(TArray<FPrimitiveHit>& OutHits) const
{
	OutHits.Reset();
	const double Limit = GetClipTime();
	for (const FPrimitiveHit& Touch : Touches)
	{
		// With a block at 0.4, a touch at 0.4 stays and one at 0.6 is dropped.
		if (Touch.Time <= Limit)
		{
			OutHits.Add(Touch);
		}
	}
	OutHits.Sort(IsBefore);
	if (bHasBlock)
	{
		// Appended after sorting, so the block stays last even when touches share its time.
		OutHits.Add(Block);
	}
}

FHitResult MakeHitResult(const FPrimitiveHit& Hit, const FTraceRequest& Request, const FCollisionQueryParams& Params)
{
	FHitResult Result(Request.Start, Request.End);
	const FCollisionPrimitive& Primitive = *Hit.Primitive;
	Result.Time = static_cast<float>(Hit.Time);
	// Time is a fraction of Delta: 0.25 along a Delta of length 200 gives 50.
	Result.Distance = static_cast<float>(Hit.Time * Request.Delta.Size());
	Result.Location = Request.Start + Request.Delta * Hit.Time;
	Result.ImpactPoint = Request.bLine ? Result.Location : Hit.ImpactPoint;
	Result.Normal = Hit.Normal;
	Result.ImpactNormal = Hit.ImpactNormal;
	Result.PenetrationDepth = static_cast<float>(Hit.PenetrationDepth);
	Result.bBlockingHit = Hit.Type == EQueryHit::Block;
	Result.bStartPenetrating = Hit.bStartPenetrating;
	Result.FaceIndex = Params.bReturnFaceIndex ? Hit.FaceIndex : INDEX_NONE;
	Result.Item = Primitive.Item;
	Result.ActorKey = Primitive.OwnerKey;
	Result.ComponentKey = Primitive.ComponentKey;
	Result.PhysMaterialKey = Params.bReturnPhysicalMaterial ? Primitive.PhysMaterialKey : nullptr;
	return Result;
}
} // namespace PhysicsCore
