#pragma once

#include "Core/Math/Vector.h"

namespace ECollisionShape
{
enum Type : uint8
{
	Line,
	Box,
	Sphere,
	Capsule,
};
} // namespace ECollisionShape

// The shape a sweep or overlap query carries: a line (no extent), a box by half extent, a sphere, or a capsule along
// its local Z whose half height includes the hemispheres. Negative sizes are taken as zero.
struct FCollisionShape
{
	ECollisionShape::Type ShapeType = ECollisionShape::Line;
	union
	{
		struct
		{
			float HalfExtentX;
			float HalfExtentY;
			float HalfExtentZ;
		} Box;
		struct
		{
			float Radius;
		} Sphere;
		struct
		{
			float Radius;
			float HalfHeight;
		} Capsule;
	};

	FCollisionShape() : Box{0.0f, 0.0f, 0.0f} {}

	static FCollisionShape MakeBox(const FVector& BoxHalfExtent);
	static FCollisionShape MakeBox(const FVector3f& BoxHalfExtent) { return MakeBox(FVector(BoxHalfExtent)); }
	static FCollisionShape MakeSphere(float SphereRadius);
	static FCollisionShape MakeCapsule(float CapsuleRadius, float CapsuleHalfHeight);
	// Radius from the X extent, half height from Z, as a capsule's bounds give them.
	static FCollisionShape MakeCapsule(const FVector& Extent) { return MakeCapsule(static_cast<float>(Extent.X), static_cast<float>(Extent.Z)); }

	bool IsLine() const { return ShapeType == ECollisionShape::Line; }
	bool IsBox() const { return ShapeType == ECollisionShape::Box; }
	bool IsSphere() const { return ShapeType == ECollisionShape::Sphere; }
	bool IsCapsule() const { return ShapeType == ECollisionShape::Capsule; }
	// A shape this small is traced as a line.
	bool IsNearlyZero() const;

	void SetBox(const FVector3f& HalfExtent);
	void SetSphere(float Radius);
	void SetCapsule(float Radius, float HalfHeight);

	// Half size of the shape's local bounds: the box extent, (R, R, R) for a sphere, (R, R, HalfHeight) for a capsule.
	FVector GetExtent() const;
	FVector GetBox() const { return IsBox() ? FVector(Box.HalfExtentX, Box.HalfExtentY, Box.HalfExtentZ) : FVector::ZeroVector; }
	float GetSphereRadius() const { return IsSphere() ? Sphere.Radius : 0.0f; }
	float GetCapsuleRadius() const { return IsCapsule() ? Capsule.Radius : 0.0f; }
	float GetCapsuleHalfHeight() const { return IsCapsule() ? Capsule.HalfHeight : 0.0f; }
	// Half length of the capsule's inner segment (half height less the radius, never negative).
	float GetCapsuleAxisHalfLength() const;

	static constexpr float MinBoxExtent() { return UE_KINDA_SMALL_NUMBER; }
	static constexpr float MinSphereRadius() { return UE_KINDA_SMALL_NUMBER; }
	static constexpr float MinCapsuleRadius() { return UE_KINDA_SMALL_NUMBER; }
	static constexpr float MinCapsuleAxisHalfHeight() { return UE_KINDA_SMALL_NUMBER; }

	static const FCollisionShape LineShape;
};
