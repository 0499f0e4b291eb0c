#pragma once

#include "Core/Math/Box.h"
#include "Core/Math/Transform.h"
#include "PhysicsCore/CollisionBody.h"
#include "PhysicsCore/Private/ConvexCore.h"

namespace PhysicsCore
{
class FTriangleMeshShape;

// One leaf of the broad phase in world space: a body's single shape, or one instance of an instanced body. The
// body's filter data is copied in so a query decides on a leaf without looking anything else up.
struct FCollisionPrimitive
{
	enum class EKind : uint8
	{
		// A box whose axes are the world's: its bounds are the box itself.
		AxisBox,
		OrientedBox,
		Sphere,
		Capsule,
		TriangleMesh,
	};

	EKind Kind = EKind::AxisBox;
	bool bQueryEnabled = false;
	// Triangles that answer complex line traces only.
	bool bComplexOnly = false;
	uint8 ObjectType = ECC_WorldStatic;
	// Channels the body blocks, and channels it overlaps.
	uint32 BlockMask = 0;
	uint32 OverlapMask = 0;
	int32 BodyIndex = INDEX_NONE;
	int32 Item = INDEX_NONE;
	// Registration order of the body: ties between equally near results go to the earlier body.
	uint64 Order = 0;

	FVector Center = FVector::ZeroVector;
	FVector HalfExtent = FVector::ZeroVector;
	// Box axes; a capsule's axis is Axes[2].
	FVector Axes[3] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
	double Radius = 0.0;
	double HalfSegment = 0.0;
	const FTriangleMeshShape* Mesh = nullptr;
	FBox Bounds;

	FCollisionKey OwnerKey = nullptr;
	FCollisionKey ComponentKey = nullptr;
	FCollisionKey PhysMaterialKey = nullptr;
	int32 ProxyId = INDEX_NONE;

	// The body's filter settings and keys, copied in.
	void SetFilter(const FCollisionBodyDesc& Desc);
	// World geometry of a box, sphere or capsule under Transform (scaled the way the body's shape says).
	void SetBox(const FTransform& Transform, const FVector& LocalHalfExtent);
	void SetSphere(const FTransform& Transform, double LocalRadius);
	void SetCapsule(const FTransform& Transform, double LocalRadius, double LocalHalfHeight);
	void SetMesh(const FTriangleMeshShape* InMesh);

	// The convex core of a box, sphere or capsule.
	FConvexCore ToCore() const;
	// For boxes: the face normal at ImpactPoint that most opposes Direction, as the engine reports for edges and
	// corners; for other shapes Fallback.
	FVector OpposingNormal(const FVector& ImpactPoint, const FVector& Direction, const FVector& Fallback) const;
};
} // namespace PhysicsCore
