#pragma once

#include "Core/Array.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "PhysicsCore/CollisionChannel.h"
#include "PhysicsCore/CollisionEnabled.h"
#include "PhysicsCore/CollisionKey.h"
#include "PhysicsCore/CollisionResponse.h"

namespace ECollisionBodyShape
{
enum Type : uint8
{
	Box,
	Sphere,
	Capsule,
	// Triangles in the body's space, used as simple collision too ("complex as simple") unless told otherwise.
	TriangleMesh,
	// One box shape repeated at many transforms relative to the body; hits name the instance in Item.
	InstancedBoxes,
};
} // namespace ECollisionBodyShape

// A body's shape in its own space, before the body transform (rotation, non-uniform scale, translation) applies.
// Boxes scale per axis; a sphere's radius scales by the smallest axis scale; a capsule (axis Z, half height including
// the hemispheres) scales its radius by the smaller of the X and Y scales and its half height by the Z scale.
struct FCollisionGeometry
{
	ECollisionBodyShape::Type Shape = ECollisionBodyShape::Box;
	FVector BoxHalfExtent = FVector::ZeroVector;
	double SphereRadius = 0.0;
	double CapsuleRadius = 0.0;
	double CapsuleHalfHeight = 0.0;
	TArray<FVector> Vertices;
	// Three per triangle, into Vertices.
	TArray<int32> Indices;
	// Off, the triangles answer complex line traces only.
	bool bComplexAsSimple = true;
	// Instance transforms relative to the body; each instance is a box of BoxHalfExtent.
	TArray<FTransform> Instances;

	static FCollisionGeometry MakeBox(const FVector& HalfExtent);
	static FCollisionGeometry MakeSphere(double Radius);
	static FCollisionGeometry MakeCapsule(double Radius, double HalfHeight);
	static FCollisionGeometry MakeTriangleMesh(TArray<FVector> InVertices, TArray<int32> InIndices);
	static FCollisionGeometry MakeInstancedBoxes(const FVector& HalfExtent, TArray<FTransform> InInstances);

	// Why the geometry cannot be used (negative or non-finite sizes, indices outside the vertices, a partial
	// triangle...); empty when it is sound.
	FString Validate() const;
};

// How a body takes part in queries: the engine's per-component collision settings.
struct FCollisionBodySettings
{
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FCollisionResponseContainer Responses;
	bool bGenerateOverlapEvents = false;

	// The profile's settings; false (leaving Out untouched) for an unknown profile name.
	static bool FromProfile(FName ProfileName, FCollisionBodySettings& Out);
};

// Everything the scene needs to register one body.
struct FCollisionBodyDesc
{
	FCollisionGeometry Geometry;
	FTransform Transform;
	FCollisionBodySettings Settings;
	// The actor that owns the body and the component that registered it (see CollisionKey.h).
	FCollisionKey OwnerKey = nullptr;
	FCollisionKey ComponentKey = nullptr;
	// Handed back in hits when a query asks for physical materials.
	FCollisionKey PhysMaterialKey = nullptr;
};

// Names one registered body. A handle outlives its body safely: once the body is removed, every call with the handle
// is refused, even after the slot is reused.
struct FCollisionBodyHandle
{
	int32 Index = INDEX_NONE;
	uint32 Serial = 0;

	bool IsValid() const { return Index != INDEX_NONE; }
	bool operator==(const FCollisionBodyHandle& Other) const { return Index == Other.Index && Serial == Other.Serial; }
	bool operator!=(const FCollisionBodyHandle& Other) const { return !(*this == Other); }
};
