/*
 * Turns a body's shape, transform and settings into one world-space leaf that queries can test
 * directly. Each shape setter writes the kind, centre, extents and bounds together, while
 * SetFilter copies the query settings and keys separately. Boxes are sorted into axis-aligned and
 * oriented ones, so later tests can skip projecting onto the box axes when those are the world's.
 * ToCore and OpposingNormal then read whatever the last shape setter left behind.
 */
#include "PhysicsCore/Private/CollisionPrimitive.h"

#include "PhysicsCore/Private/TriangleMeshShape.h"

namespace PhysicsCore
{
namespace
{
// Rotation axes this close to a world axis are that axis: the yaw multiples of 90 degrees that rooms are built from
// leave only rounding dust in the other components.
constexpr double AxisSnap = 1e-12;

void RotationAxes(const FTransform& Transform, FVector (&OutAxes)[3])
{
	// Normalising keeps the three axes unit length, which the projections onto them rely on.
	const FQuat Rotation = Transform.GetRotation().GetNormalized();
	OutAxes[0] = Rotation.RotateVector(FVector(1, 0, 0));
	OutAxes[1] = Rotation.RotateVector(FVector(0, 1, 0));
	OutAxes[2] = Rotation.RotateVector(FVector(0, 0, 1));
}

// The world axis a rotated axis lies along, or INDEX_NONE when it lies along none.
int32 WorldAxisOf(const FVector& Axis)
{
	// A second component above the snap means the axis is tilted: (0, 1, 1e-16) gives 1, but (0.7,
	// 0.7, 0) gives INDEX_NONE. The sign is dropped, which a box allows because it is symmetric
	// about its centre.
	int32 Found = INDEX_NONE;
	for (int32 Component = 0; Component < 3; ++Component)
	{
		if (FMath::Abs(Axis[Component]) > AxisSnap)
		{
			if (Found != INDEX_NONE)
			{
				return INDEX_NONE;
			}
			Found = Component;
		}
	}
	return Found;
}
} // namespace

void FCollisionPrimitive::SetFilter(const FCollisionBodyDesc& Desc)
{
	bQueryEnabled = CollisionEnabledHasQuery(Desc.Settings.CollisionEnabled);
	bComplexOnly = Desc.Geometry.Shape == ECollisionBodyShape::TriangleMesh && !Desc.Geometry.bComplexAsSimple;
	ObjectType = Desc.Settings.ObjectType;
	BlockMask = Desc.Settings.Responses.GetChannelMask(ECR_Block);
	OverlapMask = Desc.Settings.Responses.GetChannelMask(ECR_Overlap);
	OwnerKey = Desc.OwnerKey;
	ComponentKey = Desc.ComponentKey;
	PhysMaterialKey = Desc.PhysMaterialKey;
}

void FCollisionPrimitive::SetBox(const FTransform& Transform, const FVector& LocalHalfExtent)
{
	Center = Transform.GetTranslation();
	// Mirroring scales are made positive, since a negative half extent would turn the bounds
	// inside out.
	const FVector Scale = Transform.GetScale3D().GetAbs();
	const FVector Scaled = LocalHalfExtent * Scale;
	FVector RotatedAxes[3];
	RotationAxes(Transform, RotatedAxes);
	Radius = 0.0;
	HalfSegment = 0.0;
	Mesh = nullptr;

	const int32 World0 = WorldAxisOf(RotatedAxes[0]);
	const int32 World1 = WorldAxisOf(RotatedAxes[1]);
	const int32 World2 = WorldAxisOf(RotatedAxes[2]);
	// The three world axes must also differ, so that each HalfExtent component below is written
	// exactly once.
	const bool bAxisAligned = World0 != INDEX_NONE && World1 != INDEX_NONE && World2 != INDEX_NONE && World0 != World1 &&
							  World1 != World2 && World0 != World2;
	if (bAxisAligned)
	{
		Kind = EKind::AxisBox;
		// The sizes are permuted instead of the axes. With a 90 degree yaw and scaled half extents
		// (10, 20, 30), local X lies along world Y, so HalfExtent becomes (20, 10, 30) and Axes
		// can be the world's.
		HalfExtent[World0] = Scaled.X;
		HalfExtent[World1] = Scaled.Y;
		HalfExtent[World2] = Scaled.Z;
		Axes[0] = FVector(1, 0, 0);
		Axes[1] = FVector(0, 1, 0);
		Axes[2] = FVector(0, 0, 1);
		Bounds = FBox(Center - HalfExtent, Center + HalfExtent);
		return;
	}
	Kind = EKind::OrientedBox;
	HalfExtent = Scaled;
	FVector WorldExtent = FVector::ZeroVector;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		Axes[Axis] = RotatedAxes[Axis];
		// Sums each box axis's reach along the world axes. A cube of half extent 10 yawed by 45
		// degrees reaches about 14.14 in X and Y and 10 in Z.
		WorldExtent += Axes[Axis].GetAbs() * Scaled[Axis];
	}
	Bounds = FBox(Center - WorldExtent, Center + WorldExtent);
}

void FCollisionPrimitive::SetSphere(const FTransform& Transform, double LocalRadius)
{
	Kind = EKind::Sphere;
	Center = Transform.GetTranslation();
	Radius = LocalRadius * Transform.GetScale3D().GetAbsMin();
	HalfExtent = FVector(Radius);
	HalfSegment = 0.0;
	Mesh = nullptr;
	Bounds = FBox(Center - Radius, Center + Radius);
}

void FCollisionPrimitive::SetCapsule(const FTransform& Transform, double LocalRadius, double LocalHalfHeight)
{
	Kind = EKind::Capsule;
	Center = Transform.GetTranslation();
	const FVector Scale = Transform.GetScale3D().GetAbs();
	Radius = LocalRadius * FMath::Min(Scale.X, Scale.Y);
	const double ScaledHalfHeight = LocalHalfHeight * Scale.Z;
	// The half height includes the round cap: 90 with radius 30 leaves a half segment of 60. A
	// radius larger than the half height clamps to 0, and ToCore then yields a point core, a
	// sphere.
	HalfSegment = FMath::Max(ScaledHalfHeight - Radius, 0.0);
	RotationAxes(Transform, Axes);
	Mesh = nullptr;
	const FVector Reach = Axes[2].GetAbs() * HalfSegment + Radius;
	// For a capsule this is the extent of the world bounds, not a size along Axes.
	HalfExtent = Reach;
	Bounds = FBox(Center - Reach, Center + Reach);
}

void FCollisionPrimitive::SetMesh(const FTriangleMeshShape* InMesh)
{
	Kind = EKind::TriangleMesh;
	// The pointer is kept without ownership, so the mesh must outlive this primitive.
	Mesh = InMesh;
	Bounds = InMesh->GetBounds();
	Center = Bounds.GetCenter();
	HalfExtent = Bounds.GetExtent();
	Radius = 0.0;
	HalfSegment = 0.0;
}

FConvexCore FCollisionPrimitive::ToCore() const
{
	switch (Kind)
	{
	case EKind::Sphere:
		return FConvexCore::MakePoint(Center, Radius);
	case EKind::Capsule:
		return FConvexCore::MakeSegment(Center, Axes[2], HalfSegment, Radius);
	case EKind::AxisBox:
	case EKind::OrientedBox:
	default:
		return FConvexCore::MakeBox(Center, Axes, HalfExtent);
	}
}

FVector FCollisionPrimitive::OpposingNormal(const FVector& ImpactPoint, const FVector& Direction, const FVector& Fallback) const
{
	if (Kind != EKind::AxisBox && Kind != EKind::OrientedBox)
	{
		return Fallback;
	}
	const FVector Offset = ImpactPoint - Center;
	// Distance to a face plane within which the point counts as lying on that face; an edge
	// matches two faces and a corner three.
	constexpr double OnFace = 1e-3;
	FVector Best = FVector::ZeroVector;
	double BestDot = 0.0;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const double Along = Offset | Axes[Axis];
		for (const double Sign : {1.0, -1.0})
		{
			if (FMath::Abs(Along - Sign * HalfExtent[Axis]) > OnFace)
			{
				continue;
			}
			const FVector FaceNormal = Axes[Axis] * Sign;
			const double Dot = FaceNormal | Direction;
			// The most negative dot wins. On an edge shared by the -X and +Z faces, Direction
			// (0.8, 0, -0.6) gives -0.8 and -0.6, so -X is returned. A zero Best marks that no
			// face has matched yet.
			if (Best.IsZero() || Dot < BestDot)
			{
				Best = FaceNormal;
				BestDot = Dot;
			}
		}
	}
	return Best.IsZero() ? Fallback : Best;
}
} // namespace PhysicsCore
