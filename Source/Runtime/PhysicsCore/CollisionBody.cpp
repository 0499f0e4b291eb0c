/*
 * Builds body shapes, checks that their numbers are usable, and fills a body's query settings from
 * a named profile. The Make functions store what they are given without checking it, so a bad size
 * or index shows up only once Validate is called. Validate returns the first problem it meets as
 * text and looks just at the fields the current Shape uses.
 */
#include "PhysicsCore/CollisionBody.h"

#include "PhysicsCore/CollisionProfiles.h"

#include <cmath>
#include <utility>

namespace
{
// NaN and both infinities are turned away by std::isfinite. Zero passes, so a flat box or a sphere
// of radius 0 counts as valid.
bool IsFiniteNonNegative(double Value)
{
	return std::isfinite(Value) && Value >= 0.0;
}

bool IsFiniteNonNegative(const FVector& Value)
{
	return IsFiniteNonNegative(Value.X) && IsFiniteNonNegative(Value.Y) && IsFiniteNonNegative(Value.Z);
}
} // namespace

FCollisionGeometry FCollisionGeometry::MakeBox(const FVector& HalfExtent)
{
	FCollisionGeometry Geometry;
	Geometry.Shape = ECollisionBodyShape::Box;
	Geometry.BoxHalfExtent = HalfExtent;
	return Geometry;
}

FCollisionGeometry FCollisionGeometry::MakeSphere(double Radius)
{
	FCollisionGeometry Geometry;
	Geometry.Shape = ECollisionBodyShape::Sphere;
	Geometry.SphereRadius = Radius;
	return Geometry;
}

FCollisionGeometry FCollisionGeometry::MakeCapsule(double Radius, double HalfHeight)
{
	FCollisionGeometry Geometry;
	Geometry.Shape = ECollisionBodyShape::Capsule;
	Geometry.CapsuleRadius = Radius;
	Geometry.CapsuleHalfHeight = HalfHeight;
	return Geometry;
}

// Both arrays are taken by value and then moved in, so a caller that hands over temporaries avoids
// copying the elements.
FCollisionGeometry FCollisionGeometry::MakeTriangleMesh(TArray<FVector> InVertices, TArray<int32> InIndices)
{
	FCollisionGeometry Geometry;
	Geometry.Shape = ECollisionBodyShape::TriangleMesh;
	Geometry.Vertices = std::move(InVertices);
	Geometry.Indices = std::move(InIndices);
	return Geometry;
}

FCollisionGeometry FCollisionGeometry::MakeInstancedBoxes(const FVector& HalfExtent, TArray<FTransform> InInstances)
{
	FCollisionGeometry Geometry;
	Geometry.Shape = ECollisionBodyShape::InstancedBoxes;
	Geometry.BoxHalfExtent = HalfExtent;
	Geometry.Instances = std::move(InInstances);
	return Geometry;
}

FString FCollisionGeometry::Validate() const
{
	switch (Shape)
	{
	case ECollisionBodyShape::Box:
		return IsFiniteNonNegative(BoxHalfExtent) ? FString() : FString(TEXT("box half extent must be finite and not negative"));
	case ECollisionBodyShape::Sphere:
		return IsFiniteNonNegative(SphereRadius) ? FString() : FString(TEXT("sphere radius must be finite and not negative"));
	case ECollisionBodyShape::Capsule:
		return IsFiniteNonNegative(CapsuleRadius) && IsFiniteNonNegative(CapsuleHalfHeight)
				   ? FString()
				   : FString(TEXT("capsule radius and half height must be finite and not negative"));
	case ECollisionBodyShape::TriangleMesh:
		// Seven indices leave 7 % 3 = 1 and are refused. An empty list leaves 0, so a mesh without
		// triangles is valid.
		if (Indices.Num() % 3 != 0)
		{
			return FString(TEXT("triangle indices must come in threes"));
		}
		for (const int32 Index : Indices)
		{
			if (!Vertices.IsValidIndex(Index))
			{
				return FString::Printf(TEXT("triangle index %d is outside the %d vertices"), Index, Vertices.Num());
			}
		}
		// Covers unreferenced vertices too, so one bad vertex fails the mesh even if no triangle
		// uses it.
		for (const FVector& Vertex : Vertices)
		{
			if (Vertex.ContainsNaN())
			{
				return FString(TEXT("triangle vertices must be finite"));
			}
		}
		return FString();
	case ECollisionBodyShape::InstancedBoxes:
		if (!IsFiniteNonNegative(BoxHalfExtent))
		{
			return FString(TEXT("box half extent must be finite and not negative"));
		}
		for (const FTransform& Instance : Instances)
		{
			if (Instance.ContainsNaN())
			{
				return FString(TEXT("instance transforms must be finite"));
			}
		}
		return FString();
	default:
		return FString(TEXT("unknown shape"));
	}
}

bool FCollisionBodySettings::FromProfile(FName ProfileName, FCollisionBodySettings& Out)
{
	const FCollisionProfile* Profile = FCollisionProfiles::Find(ProfileName);
	if (Profile == nullptr)
	{
		return false;
	}
	// Reached only after a successful lookup. bGenerateOverlapEvents is not copied, so it keeps
	// the value the caller had in Out.
	Out.CollisionEnabled = Profile->CollisionEnabled;
	Out.ObjectType = Profile->ObjectType;
	Out.Responses = Profile->ResponseToChannels;
	return true;
}
