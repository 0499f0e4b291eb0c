/*
 * Builds and measures query shapes held as a type tag plus a union of sizes. The makers pass their
 * sizes to the setters, which clamp each one to zero or more, and the measuring code switches on
 * the tag to pick the union member to read. Tag and sizes must therefore change together.
 */
#include "PhysicsCore/CollisionShape.h"

namespace
{
float NonNegative(double Value)
{
	// The comparison is false for NaN too, so NaN is stored as 0 just like a negative size.
	return Value > 0.0 ? static_cast<float>(Value) : 0.0f;
}
} // namespace

const FCollisionShape FCollisionShape::LineShape{};

FCollisionShape FCollisionShape::MakeBox(const FVector& BoxHalfExtent)
{
	FCollisionShape Shape;
	Shape.SetBox(FVector3f(BoxHalfExtent));
	return Shape;
}

FCollisionShape FCollisionShape::MakeSphere(float SphereRadius)
{
	FCollisionShape Shape;
	Shape.SetSphere(SphereRadius);
	return Shape;
}

FCollisionShape FCollisionShape::MakeCapsule(float CapsuleRadius, float CapsuleHalfHeight)
{
	FCollisionShape Shape;
	Shape.SetCapsule(CapsuleRadius, CapsuleHalfHeight);
	return Shape;
}

bool FCollisionShape::IsNearlyZero() const
{
	switch (ShapeType)
	{
	case ECollisionShape::Box:
		// All three extents must be tiny, so a flat box of (50, 50, 0) does not count.
		return Box.HalfExtentX <= MinBoxExtent() && Box.HalfExtentY <= MinBoxExtent() && Box.HalfExtentZ <= MinBoxExtent();
	case ECollisionShape::Sphere:
		return Sphere.Radius <= MinSphereRadius();
	case ECollisionShape::Capsule:
		return Capsule.Radius <= MinCapsuleRadius();
	case ECollisionShape::Line:
	default:
		return true;
	}
}

void FCollisionShape::SetBox(const FVector3f& HalfExtent)
{
	ShapeType = ECollisionShape::Box;
	Box.HalfExtentX = NonNegative(HalfExtent.X);
	Box.HalfExtentY = NonNegative(HalfExtent.Y);
	Box.HalfExtentZ = NonNegative(HalfExtent.Z);
}

void FCollisionShape::SetSphere(float Radius)
{
	ShapeType = ECollisionShape::Sphere;
	// Clears the whole union first, so no size from an earlier box or capsule lingers beside the
	// radius.
	Box = {0.0f, 0.0f, 0.0f};
	Sphere.Radius = NonNegative(Radius);
}

void FCollisionShape::SetCapsule(float Radius, float HalfHeight)
{
	ShapeType = ECollisionShape::Capsule;
	Box = {0.0f, 0.0f, 0.0f};
	Capsule.Radius = NonNegative(Radius);
	Capsule.HalfHeight = NonNegative(HalfHeight);
}

FVector FCollisionShape::GetExtent() const
{
	switch (ShapeType)
	{
	case ECollisionShape::Box:
		return GetBox();
	case ECollisionShape::Sphere:
		return FVector(Sphere.Radius);
	case ECollisionShape::Capsule:
		// SetCapsule lets the half height be less than the radius: radius 30 with half height 10
		// gives (30, 30, 30), the bounds of a sphere.
		return FVector(Capsule.Radius, Capsule.Radius, FMath::Max(Capsule.HalfHeight, Capsule.Radius));
	case ECollisionShape::Line:
	default:
		return FVector::ZeroVector;
	}
}

float FCollisionShape::GetCapsuleAxisHalfLength() const
{
	return IsCapsule() ? FMath::Max(Capsule.HalfHeight - Capsule.Radius, 0.0f) : 0.0f;
}
