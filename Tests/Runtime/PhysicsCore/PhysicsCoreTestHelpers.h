/*
 * Builds bodies for the collision tests and adds them to a scene with short calls. MakeDesc turns
 * geometry, a transform and a profile name into a description; the box, sphere and capsule helpers
 * pass one to AddBody and return the handle unchecked, so a refused body comes back as an invalid
 * handle. A grid mesh builder and a vector comparison complete the set.
 */
#pragma once

#include "Core/Math/Math.h"
#include "PhysicsCore/CollisionProfiles.h"
#include "PhysicsCore/CollisionScene.h"

#include <gtest/gtest.h>

namespace PhysicsCoreTest
{
// Stand-ins for actors and components: only their addresses matter.
inline int OwnerA = 0;
// An inline variable is one object across all the test files, so each key has a single, distinct
// address.
inline int OwnerB = 0;
inline int ComponentA = 0;
inline int ComponentB = 0;

inline FCollisionBodyDesc MakeDesc(const FCollisionGeometry& Geometry, const FTransform& Transform, const TCHAR* Profile = TEXT("BlockAll"),
								   FCollisionKey Owner = nullptr, FCollisionKey Component = nullptr)
{
	FCollisionBodyDesc Desc;
	Desc.Geometry = Geometry;
	Desc.Transform = Transform;
	// An unknown profile marks the test as failed but the description is still returned.
	// ASSERT_TRUE can't be used here, as it needs a function that returns void.
	EXPECT_TRUE(FCollisionBodySettings::FromProfile(FName(Profile), Desc.Settings)) << "unknown profile";
	Desc.OwnerKey = Owner;
	Desc.ComponentKey = Component;
	return Desc;
}

inline FCollisionBodyHandle AddBox(FCollisionScene& Scene, const FVector& Center, const FVector& HalfExtent,
								   const FRotator& Rotation = FRotator::ZeroRotator, const TCHAR* Profile = TEXT("BlockAll"),
								   FCollisionKey Owner = nullptr, FCollisionKey Component = nullptr, const FVector& Scale = FVector::OneVector)
{
	return Scene.AddBody(MakeDesc(FCollisionGeometry::MakeBox(HalfExtent), FTransform(Rotation, Center, Scale), Profile, Owner, Component));
}

// Scale comes before Profile here, the other way round from AddBox.
inline FCollisionBodyHandle AddSphere(FCollisionScene& Scene, const FVector& Center, double Radius, const FVector& Scale = FVector::OneVector,
									  const TCHAR* Profile = TEXT("BlockAll"))
{
	return Scene.AddBody(MakeDesc(FCollisionGeometry::MakeSphere(Radius), FTransform(FRotator::ZeroRotator, Center, Scale), Profile));
}

inline FCollisionBodyHandle AddCapsule(FCollisionScene& Scene, const FVector& Center, double Radius, double HalfHeight,
									   const FRotator& Rotation = FRotator::ZeroRotator, const TCHAR* Profile = TEXT("BlockAll"))
{
	return Scene.AddBody(MakeDesc(FCollisionGeometry::MakeCapsule(Radius, HalfHeight), FTransform(Rotation, Center), Profile));
}

// A square grid floor of Quads x Quads cells, Spacing apart, with height Slope * x, triangulated as the terrain chunks
// are: for each quad with corners a, b = a + 1, c = a + N, d = c + 1, the triangles (a, c, b) and (b, c, d).
inline FCollisionGeometry MakeSlopedFloor(int32 Quads, double Spacing, double Slope)
{
	const int32 N = Quads + 1;
	TArray<FVector> Vertices;
	for (int32 Row = 0; Row < N; ++Row)
	{
		for (int32 Column = 0; Column < N; ++Column)
		{
			Vertices.Add(FVector(Column * Spacing, Row * Spacing, Column * Spacing * Slope));
		}
	}
	TArray<int32> Indices;
	for (int32 Row = 0; Row + 1 < N; ++Row)
	{
		for (int32 Column = 0; Column + 1 < N; ++Column)
		{
			// Vertices were added row by row, which makes N * Row + Column the right index. With
			// Quads = 1, N is 2 and the cell gives the triangles (0, 2, 1) and (1, 2, 3).
			const int32 A = N * Row + Column;
			const int32 B = A + 1;
			const int32 C = A + N;
			const int32 D = C + 1;
			Indices.Append({A, C, B, B, C, D});
		}
	}
	return FCollisionGeometry::MakeTriangleMesh(Vertices, Indices);
}

// The tolerance applies to each axis separately, not to the distance between the points.
inline void ExpectNear(const FVector& Actual, const FVector& Expected, double Tolerance = 0.01)
{
	EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << "X of " << Actual.ToString().ToUtf8();
	EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << "Y of " << Actual.ToString().ToUtf8();
	EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << "Z of " << Actual.ToString().ToUtf8();
}
} // namespace PhysicsCoreTest
