#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Assets/StaticMesh.h"

// Placing room pieces by their mesh bounds rather than their pivots, so any mesh lands where it is wanted.
namespace OstrelPiecePlacement
{
// The mesh's local size, each axis at least 1.
inline FVector MeshSize(const UStaticMesh& Mesh)
{
	const FVector Extent = Mesh.GetBounds().BoxExtent;
	return FVector(FMath::Max(2.0 * Extent.X, 1.0), FMath::Max(2.0 * Extent.Y, 1.0), FMath::Max(2.0 * Extent.Z, 1.0));
}

// Where a mesh goes so that its bounds centre lands on Point in X and Y (after rotation and scale) and its bounds
// bottom at BottomZ.
inline FVector PlaceByBounds(const UStaticMesh& Mesh, const FVector& Point, double BottomZ, const FRotator& Rotation, const FVector& Scale)
{
	const FBoxSphereBounds Bounds = Mesh.GetBounds();
	const FVector Offset = Rotation.RotateVector(Bounds.Origin * Scale);
	return FVector(Point.X - Offset.X, Point.Y - Offset.Y, BottomZ - (Bounds.Origin.Z - Bounds.BoxExtent.Z) * Scale.Z);
}

// Where a mesh goes so that its scaled, rotated bounds centre lands on Centre.
inline FVector CentreByBounds(const UStaticMesh& Mesh, const FVector& Centre, const FRotator& Rotation, const FVector& Scale)
{
	return Centre - Rotation.RotateVector(Mesh.GetBounds().Origin * Scale);
}

// The scale that gives the mesh a wanted size in world units.
inline FVector ScaleToSize(const UStaticMesh& Mesh, const FVector& Size)
{
	const FVector Local = MeshSize(Mesh);
	return FVector(Size.X / Local.X, Size.Y / Local.Y, Size.Z / Local.Z);
}
} // namespace OstrelPiecePlacement
