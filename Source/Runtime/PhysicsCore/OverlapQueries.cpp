/*
 * Answers what a placed shape, or an already registered body, overlaps in the scene. The public
 * channel and object type queries check their input, build a filter and hand over to one of two
 * runners: one gathers the matches into an array, the other asks to stop at the first that counts.
 * The two component queries look up a body record by handle and go over its primitives themselves.
 * Array results pass through one sort, so their order does not hang on how the tree is walked.
 */
#include "PhysicsCore/CollisionScene.h"
#include "PhysicsCore/Private/CollisionBodyRecord.h"
#include "PhysicsCore/Private/CollisionPrimitive.h"
#include "PhysicsCore/Private/QueryFilter.h"
#include "PhysicsCore/Private/SceneOverlap.h"
#include "PhysicsCore/Private/TraceRequest.h"

using namespace PhysicsCore;

namespace
{
struct FFoundOverlap
{
	const FCollisionPrimitive* Primitive;
	bool bBlocking;
};

// Registration order, then instance: the order overlap results are given in.
void SortAndConvert(TArray<FFoundOverlap>& Found, TArray<FOverlapResult>& OutOverlaps)
{
	// Order decides and Item only breaks ties: (Order 2, Item 0), (1, 5), (1, 3) come out as (1,
	// 3), (1, 5), (2, 0).
	Found.Sort([](const FFoundOverlap& A, const FFoundOverlap& B) {
		return A.Primitive->Order != B.Primitive->Order ? A.Primitive->Order < B.Primitive->Order : A.Primitive->Item < B.Primitive->Item;
	});
	OutOverlaps.Reset();
	OutOverlaps.Reserve(Found.Num());
	for (const FFoundOverlap& Overlap : Found)
	{
		FOverlapResult& Result = OutOverlaps.AddDefaulted_GetRef();
		Result.ActorKey = Overlap.Primitive->OwnerKey;
		Result.ComponentKey = Overlap.Primitive->ComponentKey;
		Result.ItemIndex = Overlap.Primitive->Item;
		Result.bBlockingHit = Overlap.bBlocking;
	}
}

// Finds how a primitive responds to an object type by testing that type's bit in its two masks.
// Block is tested first, so it wins if both bits are set; neither bit means ignore. ObjectType
// must be below 32 for the shift to be defined.
ECollisionResponse ResponseTo(const FCollisionPrimitive& Primitive, uint8 ObjectType)
{
	const uint32 Bit = 1u << ObjectType;
	return (Primitive.BlockMask & Bit) ? ECR_Block : ((Primitive.OverlapMask & Bit) ? ECR_Overlap : ECR_Ignore);
}
} // namespace

bool FCollisionScene::RunOverlapMulti(TArray<FOverlapResult>& OutOverlaps, const FVector& Position, const FQuat& Rotation,
									  const FCollisionShape& CollisionShape, const FQueryFilter& Filter) const
{
	TArray<FFoundOverlap> Found;
	bool bAnyBlocking = false;
	OverlapScene(Tree, Primitives, MakeQueryCore(CollisionShape, Position, Rotation), Filter,
				 [&](const FCollisionPrimitive& Primitive, EQueryHit Type) {
					 const bool bBlocking = Type == EQueryHit::Block;
					 Found.Add({&Primitive, bBlocking});
					 bAnyBlocking |= bBlocking;
					 return true;
				 });
	SortAndConvert(Found, OutOverlaps);
	// True only for a blocking overlap: with touching ones alone the array is filled, yet the
	// result is false.
	return bAnyBlocking;
}

bool FCollisionScene::RunOverlapAny(const FVector& Position, const FQuat& Rotation, const FCollisionShape& CollisionShape,
									const FQueryFilter& Filter, bool bBlocksOnly) const
{
	bool bFound = false;
	OverlapScene(Tree, Primitives, MakeQueryCore(CollisionShape, Position, Rotation), Filter, [&](const FCollisionPrimitive&, EQueryHit Type) {
		// This assigns rather than ORs, so it counts on the walk ending when the callback returns
		// false; a further call could turn a found match back to false. With bBlocksOnly set, a
		// touching overlap leaves bFound false and the search goes on.
		bFound = !bBlocksOnly || Type == EQueryHit::Block;
		return !bFound;
	});
	return bFound;
}

bool FCollisionScene::OverlapBlockingTestByChannel(const FVector& Position, const FQuat& Rotation, ECollisionChannel TraceChannel,
												   const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
												   const FCollisionResponseParams& ResponseParams) const
{
	if (!IsValidCollisionChannel(TraceChannel))
	{
		return false;
	}
	return RunOverlapAny(Position, Rotation, CollisionShape, FQueryFilter::ForChannel(TraceChannel, Params, ResponseParams, false, false), true);
}

bool FCollisionScene::OverlapAnyTestByChannel(const FVector& Position, const FQuat& Rotation, ECollisionChannel TraceChannel,
											  const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
											  const FCollisionResponseParams& ResponseParams) const
{
	if (!IsValidCollisionChannel(TraceChannel))
	{
		return false;
	}
	return RunOverlapAny(Position, Rotation, CollisionShape, FQueryFilter::ForChannel(TraceChannel, Params, ResponseParams, true, false), false);
}

bool FCollisionScene::OverlapAnyTestByObjectType(const FVector& Position, const FQuat& Rotation,
												 const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
												 const FCollisionQueryParams& Params) const
{
	if (!ObjectQueryParams.IsValid())
	{
		return false;
	}
	return RunOverlapAny(Position, Rotation, CollisionShape, FQueryFilter::ForObjects(ObjectQueryParams, Params, true, false), false);
}

bool FCollisionScene::OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Position, const FQuat& Rotation,
											ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
											const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
	// Emptied before the channel check, so a refused channel leaves no results from an earlier
	// call.
	OutOverlaps.Reset();
	if (!IsValidCollisionChannel(TraceChannel))
	{
		return false;
	}
	return RunOverlapMulti(OutOverlaps, Position, Rotation, CollisionShape, FQueryFilter::ForChannel(TraceChannel, Params, ResponseParams, true, false));
}

bool FCollisionScene::OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Position, const FQuat& Rotation,
											   const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
											   const FCollisionQueryParams& Params) const
{
	OutOverlaps.Reset();
	if (!ObjectQueryParams.IsValid())
	{
		return false;
	}
	// The blocking flag is dropped here: an object type query succeeds when it found anything,
	// blocking or not.
	RunOverlapMulti(OutOverlaps, Position, Rotation, CollisionShape, FQueryFilter::ForObjects(ObjectQueryParams, Params, true, false));
	return !OutOverlaps.IsEmpty();
}

// Tests the shape against one body's primitives directly, so neither responses nor ignore lists
// play a part. A handle without a record gives false, and the first overlapping primitive ends the
// loop.
bool FCollisionScene::OverlapComponent(FCollisionBodyHandle Handle, const FVector& Position, const FQuat& Rotation,
									   const FCollisionShape& CollisionShape) const
{
	const FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr)
	{
		return false;
	}
	const FConvexCore Shape = MakeQueryCore(CollisionShape, Position, Rotation);
	for (const int32 PrimitiveIndex : Record->PrimitiveIndices)
	{
		const FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
		if (Primitive.bQueryEnabled && !Primitive.bComplexOnly && OverlapPrimitive(Primitive, Shape))
		{
			return true;
		}
	}
	return false;
}

bool FCollisionScene::ComponentOverlapMulti(TArray<FOverlapResult>& OutOverlaps, FCollisionBodyHandle Handle,
											const FCollisionQueryParams& Params) const
{
	OutOverlaps.Reset();
	const FBodyRecord* Record = FindRecord(Handle);
	// The null test must come first, as the other half reads the record. Triangle mesh bodies are
	// turned away with an empty array.
	if (Record == nullptr || Record->Desc.Geometry.Shape == ECollisionBodyShape::TriangleMesh)
	{
		return false;
	}
	TArray<FFoundOverlap> Found;
	bool bAnyBlocking = false;
	for (const int32 PrimitiveIndex : Record->PrimitiveIndices)
	{
		const FCollisionPrimitive& Self = Primitives[static_cast<size_t>(PrimitiveIndex)];
		if (!Self.bQueryEnabled)
		{
			continue;
		}
		const FConvexCore Shape = Self.ToCore();
		Tree.QueryBox(Self.Bounds, [&](int32 OtherIndex) {
			const FCollisionPrimitive& Other = Primitives[static_cast<size_t>(OtherIndex)];
			if (Other.BodyIndex == Self.BodyIndex || !Other.bQueryEnabled || Other.bComplexOnly)
			{
				return true;
			}
			const ECollisionResponse ToOther = ResponseTo(Self, Other.ObjectType);
			const ECollisionResponse FromOther = ResponseTo(Other, Self.ObjectType);
			// The weaker response wins, which relies on the enum rising from ignore through
			// overlap to block. If Self blocks Other but Other only overlaps Self, the pair is an
			// overlap.
			const ECollisionResponse Response = ToOther < FromOther ? ToOther : FromOther;
			// The cheaper rejections run before the geometry test. The Found check is needed
			// because a body with several primitives can meet the same Other once for each of
			// them, and it must be listed once.
			if (Response == ECR_Ignore || Params.IsIgnored(Other.OwnerKey, Other.ComponentKey) ||
				Found.ContainsByPredicate([&Other](const FFoundOverlap& Existing) { return Existing.Primitive == &Other; }) ||
				!OverlapPrimitive(Other, Shape))
			{
				return true;
			}
			Found.Add({&Other, Response == ECR_Block});
			bAnyBlocking |= Response == ECR_Block;
			return true;
		});
	}
	SortAndConvert(Found, OutOverlaps);
	return bAnyBlocking;
}
