#pragma once

#include "Core/Array.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/HitResult.h"
#include "PhysicsCore/Private/CollisionPrimitive.h"
#include "PhysicsCore/Private/QueryFilter.h"
#include "PhysicsCore/Private/TraceRequest.h"

namespace PhysicsCore
{
// One primitive's contact with a trace or sweep, before it becomes an FHitResult.
struct FPrimitiveHit
{
	double Time = 0.0;
	EQueryHit Type = EQueryHit::None;
	const FCollisionPrimitive* Primitive = nullptr;
	FVector Normal = FVector::ZeroVector;
	FVector ImpactNormal = FVector::ZeroVector;
	FVector ImpactPoint = FVector::ZeroVector;
	double PenetrationDepth = 0.0;
	int32 FaceIndex = INDEX_NONE;
	bool bStartPenetrating = false;
};

// Nearer first; equally near hits go by the bodies' registration order, then by instance, so results never depend
// on how the broad phase happens to be shaped.
inline bool IsBefore(const FPrimitiveHit& A, const FPrimitiveHit& B)
{
	if (A.Time != B.Time)
	{
		return A.Time < B.Time;
	}
	if (A.Primitive->Order != B.Primitive->Order)
	{
		return A.Primitive->Order < B.Primitive->Order;
	}
	return A.Primitive->Item < B.Primitive->Item;
}

// Keeps the first block and, for multi queries, every touch; touches beyond the block are dropped at the end.
class FHitGather
{
public:
	explicit FHitGather(bool bInMulti) : bMulti(bInMulti) {}

	// Nothing beyond this can still matter.
	double GetClipTime() const { return bHasBlock ? Block.Time : 1.0; }
	void Add(const FPrimitiveHit& Hit);
	bool HasBlock() const { return bHasBlock; }
	const FPrimitiveHit& GetBlock() const { return Block; }
	// Touches up to and including the block's time, nearest first, then the block.
	void GetOrderedHits(TArray<FPrimitiveHit>& OutHits) const;

private:
	bool bMulti;
	bool bHasBlock = false;
	FPrimitiveHit Block;
	TArray<FPrimitiveHit> Touches;
};

FHitResult MakeHitResult(const FPrimitiveHit& Hit, const FTraceRequest& Request, const FCollisionQueryParams& Params);
} // namespace PhysicsCore
