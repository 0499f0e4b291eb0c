#pragma once

#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"

namespace PhysicsCore
{
// A convex shape as a core and a radius around it: a sphere is a point with a radius, a capsule a segment with one,
// boxes and triangles have none. Distances and casts work on the cores and add the radii afterwards.
struct FConvexCore
{
	enum class EKind : uint8
	{
		Point,
		Segment,
		Box,
		Triangle,
	};

	EKind Kind = EKind::Point;
	// Point, segment middle, box centre.
	FVector Center = FVector::ZeroVector;
	// Box axes (unit); a segment's direction is Axes[0].
	FVector Axes[3] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
	// Box half sizes along Axes; a segment's half length is HalfExtent.X.
	FVector HalfExtent = FVector::ZeroVector;
	FVector Vertices[3];
	double Radius = 0.0;

	static FConvexCore MakePoint(const FVector& Point, double Radius);
	static FConvexCore MakeSegment(const FVector& Center, const FVector& UnitDirection, double HalfLength, double Radius);
	static FConvexCore MakeBox(const FVector& Center, const FVector (&UnitAxes)[3], const FVector& HalfExtent);
	static FConvexCore MakeTriangle(const FVector& A, const FVector& B, const FVector& C);

	// The core's farthest point along Direction (radius not included).
	FVector Support(const FVector& Direction) const;
	// The core's extent along Axis (unit): [OutMin, OutMax], radius not included.
	void Project(const FVector& Axis, double& OutMin, double& OutMax) const;
	// Bounds including the radius.
	FBox GetBounds() const;
	void Translate(const FVector& Delta);
	// Segment ends (a point gives itself twice).
	FVector SegmentStart() const { return Center - Axes[0] * HalfExtent.X; }
	FVector SegmentEnd() const { return Center + Axes[0] * HalfExtent.X; }
};
} // namespace PhysicsCore
