#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "PhysicsCore/CollisionChannel.h"
#include "PhysicsCore/CollisionKey.h"
#include "PhysicsCore/CollisionResponse.h"

// Settings shared by every query. TraceTag names the query for debugging and statistics only; it never changes what
// a query finds, as in the engine.
struct FCollisionQueryParams
{
	FName TraceTag;
	FName OwnerTag;
	// Trace against complex collision (triangle meshes give their face index) rather than simple shapes.
	bool bTraceComplex = false;
	// Sweeps and overlaps report shapes that already overlap at the start (start penetrating); off, such shapes are
	// passed over.
	bool bFindInitialOverlaps = true;
	bool bReturnFaceIndex = false;
	bool bReturnPhysicalMaterial = false;
	// Leave out blocking or overlapping (touching) bodies entirely.
	bool bIgnoreBlocks = false;
	bool bIgnoreTouches = false;

	FCollisionQueryParams() = default;
	explicit FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, FCollisionKey InIgnoreActor = nullptr);

	// Bodies owned by this actor (or registered by this component) are invisible to the query. Null is ignored.
	void AddIgnoredActor(FCollisionKey ActorKey);
	void AddIgnoredComponent(FCollisionKey ComponentKey);
	template <typename T>
	void AddIgnoredActors(const TArray<T*>& Actors)
	{
		for (T* Actor : Actors)
		{
			AddIgnoredActor(Actor);
		}
	}
	template <typename T>
	void AddIgnoredComponents(const TArray<T*>& Components)
	{
		for (T* Component : Components)
		{
			AddIgnoredComponent(Component);
		}
	}
	void ClearIgnoredActors() { IgnoredActors.Reset(); }
	void ClearIgnoredComponents() { IgnoredComponents.Reset(); }
	const TArray<FCollisionKey>& GetIgnoredActors() const { return IgnoredActors; }
	const TArray<FCollisionKey>& GetIgnoredComponents() const { return IgnoredComponents; }
	// True when a body of this actor and component must be left out.
	bool IsIgnored(FCollisionKey ActorKey, FCollisionKey ComponentKey) const;

	FString ToString() const;

	static const FCollisionQueryParams DefaultQueryParam;

private:
	TArray<FCollisionKey> IgnoredActors;
	TArray<FCollisionKey> IgnoredComponents;
};

// The object types an object-type query looks for, one bit per channel (ECC_TO_BITFIELD).
struct FCollisionObjectQueryParams
{
	enum InitType
	{
		AllObjects,
		AllStaticObjects,
		AllDynamicObjects,
	};

	int32 ObjectTypesToQuery = 0;

	FCollisionObjectQueryParams() = default;
	FCollisionObjectQueryParams(ECollisionChannel QueryChannel) { AddObjectTypesToQuery(QueryChannel); }
	explicit FCollisionObjectQueryParams(int32 InObjectTypesToQuery) : ObjectTypesToQuery(InObjectTypesToQuery) {}
	FCollisionObjectQueryParams(InitType QueryType);

	// Visibility and Camera are trace channels, never object types, and are refused.
	void AddObjectTypesToQuery(ECollisionChannel QueryChannel);
	void RemoveObjectTypesToQuery(ECollisionChannel QueryChannel);
	int32 GetQueryBitfield() const { return ObjectTypesToQuery; }
	bool IsValid() const { return ObjectTypesToQuery != 0; }
	bool IsQueried(ECollisionChannel ObjectType) const { return (static_cast<uint32>(ObjectTypesToQuery) & ECC_TO_BITFIELD(ObjectType)) != 0; }
	static bool IsValidObjectQuery(ECollisionChannel QueryChannel);

	static const FCollisionObjectQueryParams DefaultObjectQueryParam;
};

// The querying shape's own response to each object type; a body is found only as strongly as both sides allow.
struct FCollisionResponseParams
{
	FCollisionResponseContainer CollisionResponse;

	FCollisionResponseParams(ECollisionResponse DefaultResponse = ECR_Block) : CollisionResponse(DefaultResponse) {}
	FCollisionResponseParams(const FCollisionResponseContainer& ResponseContainer) : CollisionResponse(ResponseContainer) {}

	static const FCollisionResponseParams DefaultResponseParam;
};
