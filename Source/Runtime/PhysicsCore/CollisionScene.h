#pragma once

#include "Core/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Transform.h"
#include "PhysicsCore/AabbTree.h"
#include "PhysicsCore/CollisionBody.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/HitResult.h"
#include "PhysicsCore/OverlapResult.h"

#include <memory>
#include <vector>

namespace PhysicsCore
{
struct FCollisionPrimitive;
struct FTraceRequest;
class FQueryFilter;
class FTriangleMeshShape;
} // namespace PhysicsCore

// The collision world: bodies registered by their owners, a broad phase kept current as they are added, moved and
// removed, and the scene queries the engine's world offers. Queries follow the engine's rules: a trace on channel C
// is blocked by bodies whose collision includes queries and whose response to C (weakened by the query's own
// response to their object type) is Block; Overlap responses are found only by multi queries, and only up to and
// including the first block. Results are the same on every run for the same sequence of calls: equally near results
// are ordered by registration.
//
// Used from one thread (the game thread); queries are const and may not overlap with changes.
class FCollisionScene
{
public:
	FCollisionScene();
	~FCollisionScene();
	FCollisionScene(const FCollisionScene&) = delete;
	FCollisionScene& operator=(const FCollisionScene&) = delete;

	// Bodies. Invalid descriptions (non-finite transforms, bad sizes, bad triangle indices, an object type outside the
	// channels) are refused with a warning and an invalid handle; calls with stale handles return false.
	FCollisionBodyHandle AddBody(const FCollisionBodyDesc& Desc);
	// Bodies that come together, as a room's walls and floors do: each as AddBody would make it (a refused one gets
	// an invalid handle, in its place), their shapes entering the broad phase at once, which is cheaper.
	TArray<FCollisionBodyHandle> AddBodies(const TArray<FCollisionBodyDesc>& Descs);
	bool RemoveBody(FCollisionBodyHandle Handle);
	// Bodies that go together, as a room's do: each as RemoveBody would (stale handles are skipped), their shapes
	// leaving the broad phase at once. Gives how many were removed.
	int32 RemoveBodies(const TArray<FCollisionBodyHandle>& Handles);
	bool IsValidBody(FCollisionBodyHandle Handle) const;
	bool SetBodyTransform(FCollisionBodyHandle Handle, const FTransform& Transform);
	bool SetBodyGeometry(FCollisionBodyHandle Handle, const FCollisionGeometry& Geometry);
	bool SetBodySettings(FCollisionBodyHandle Handle, const FCollisionBodySettings& Settings);
	// Instanced boxes, by index; transforms are relative to the body. Removing an instance moves the later ones
	// down by one, as the engine's instanced components do. AddInstance gives the new index, INDEX_NONE on failure.
	int32 AddInstance(FCollisionBodyHandle Handle, const FTransform& RelativeTransform);
	bool RemoveInstance(FCollisionBodyHandle Handle, int32 InstanceIndex);
	bool SetInstanceTransform(FCollisionBodyHandle Handle, int32 InstanceIndex, const FTransform& RelativeTransform);
	// Null for a stale handle.
	const FCollisionBodyDesc* GetBodyDesc(FCollisionBodyHandle Handle) const;
	// World bounds of all the body's shapes; an empty box for a stale handle or a body without shapes.
	FBox GetBodyBounds(FCollisionBodyHandle Handle) const;
	int32 GetNumBodies() const { return NumBodies; }
	const FAabbTree& GetBroadPhase() const { return Tree; }

	// Where static geometry changed: the bounds, before and after, of every WorldStatic body added, removed, moved,
	// reshaped or given new settings since the last take, so that navigation rebuilds only what lies there. Nothing
	// is kept until someone asks for it.
	void SetRecordStaticChanges(bool bRecord);
	void TakeStaticChanges(TArray<FBox>& OutChanged);

	// Line traces.
	bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
								  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
								  const FCollisionResponseParams& ResponseParams = FCollisionResponseParams::DefaultResponseParam) const;
	// True when a block was found; OutHits holds the touches before it, nearest first, and the block last.
	bool LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
								 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
								 const FCollisionResponseParams& ResponseParams = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
									 const FCollisionObjectQueryParams& ObjectQueryParams,
									 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	// Every body of the listed types along the line, nearest first (all touches); true when there is any.
	bool LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
									const FCollisionObjectQueryParams& ObjectQueryParams,
									const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	// One body alone, whatever its responses, as long as its collision includes queries.
	bool LineTraceComponent(FHitResult& OutHit, FCollisionBodyHandle Handle, const FVector& Start, const FVector& End,
							const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	// Sweeps of a sphere, capsule or box (turned by Rotation). A shape too small to matter is traced as a line.
	bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
							  ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
							  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
							  const FCollisionResponseParams& ResponseParams = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
							 ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
							 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
							 const FCollisionResponseParams& ResponseParams = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
								 const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
								 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool SweepMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
								const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
								const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool SweepComponent(FHitResult& OutHit, FCollisionBodyHandle Handle, const FVector& Start, const FVector& End, const FQuat& Rotation,
						const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	// Overlaps of a shape placed at Position. Touching is not overlapping: shapes must share volume.
	bool OverlapBlockingTestByChannel(const FVector& Position, const FQuat& Rotation, ECollisionChannel TraceChannel,
									  const FCollisionShape& CollisionShape,
									  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
									  const FCollisionResponseParams& ResponseParams = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapAnyTestByChannel(const FVector& Position, const FQuat& Rotation, ECollisionChannel TraceChannel,
								 const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
								 const FCollisionResponseParams& ResponseParams = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapAnyTestByObjectType(const FVector& Position, const FQuat& Rotation, const FCollisionObjectQueryParams& ObjectQueryParams,
									const FCollisionShape& CollisionShape,
									const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	// Blocking and touching overlaps in registration order; true when any blocks.
	bool OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Position, const FQuat& Rotation,
							   ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
							   const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
							   const FCollisionResponseParams& ResponseParams = FCollisionResponseParams::DefaultResponseParam) const;
	// Bodies of the listed types in registration order (all touches); true when there is any.
	bool OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Position, const FQuat& Rotation,
								  const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
								  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	// Whether one body overlaps the shape, whatever its responses, as long as its collision includes queries.
	bool OverlapComponent(FCollisionBodyHandle Handle, const FVector& Position, const FQuat& Rotation, const FCollisionShape& CollisionShape) const;
	// The bodies a body's own shapes overlap where both sides' collision includes queries and neither ignores the
	// other (the weaker of the two responses decides Block or Overlap): what overlap events are made from. Triangle
	// meshes cannot ask (their overlaps are found from the other side). In registration order.
	bool ComponentOverlapMulti(TArray<FOverlapResult>& OutOverlaps, FCollisionBodyHandle Handle,
							   const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

private:
	struct FBodyRecord;

	FBodyRecord* FindRecord(FCollisionBodyHandle Handle);
	const FBodyRecord* FindRecord(FCollisionBodyHandle Handle) const;
	static FString ValidateDesc(const FCollisionBodyDesc& Desc);
	// With Deferred, the new primitives are listed there for the caller to put into the broad phase.
	void BuildPrimitives(FBodyRecord& Record, int32 BodyIndex, TArray<int32>* Deferred = nullptr);
	FCollisionBodyHandle AddRecord(const FCollisionBodyDesc& Desc, TArray<int32>* Deferred);
	// With Proxies, the primitives' broad-phase proxies are listed there for the caller to destroy.
	void DestroyPrimitives(FBodyRecord& Record, TArray<int32>* Proxies = nullptr);
	void ReleaseRecord(FBodyRecord& Record, int32 BodyIndex);
	void PlacePrimitive(const FBodyRecord& Record, int32 PrimitiveIndex, int32 Item);
	int32 AllocatePrimitive();
	void RefreshBodyBounds(FBodyRecord& Record);
	void NoteStaticChange(const FBodyRecord& Record);

	bool RunTraceSingle(FHitResult& OutHit, const PhysicsCore::FTraceRequest& Request, const PhysicsCore::FQueryFilter& Filter) const;
	bool RunTraceMulti(TArray<FHitResult>& OutHits, const PhysicsCore::FTraceRequest& Request, const PhysicsCore::FQueryFilter& Filter) const;
	bool RunComponentTrace(FHitResult& OutHit, FCollisionBodyHandle Handle, const PhysicsCore::FTraceRequest& Request,
						   const FCollisionQueryParams& Params) const;
	bool RunOverlapMulti(TArray<FOverlapResult>& OutOverlaps, const FVector& Position, const FQuat& Rotation,
						 const FCollisionShape& CollisionShape, const PhysicsCore::FQueryFilter& Filter) const;
	bool RunOverlapAny(const FVector& Position, const FQuat& Rotation, const FCollisionShape& CollisionShape,
					   const PhysicsCore::FQueryFilter& Filter, bool bBlocksOnly) const;

	std::vector<FBodyRecord> Bodies;
	TArray<int32> FreeBodies;
	std::vector<PhysicsCore::FCollisionPrimitive> Primitives;
	TArray<int32> FreePrimitives;
	FAabbTree Tree;
	int32 NumBodies = 0;
	uint64 NextOrder = 1;
	bool bRecordStaticChanges = false;
	TArray<FBox> StaticChanges;
};
