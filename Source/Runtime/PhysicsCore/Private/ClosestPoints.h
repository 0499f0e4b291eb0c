#pragma once

#include "PhysicsCore/Private/ConvexCore.h"

namespace PhysicsCore
{
// The nearest points of two cores (radii not included). Cores that touch or share volume are reported as
// intersecting; their points are then not meaningful.
struct FClosestPoints
{
	double Distance = 0.0;
	FVector PointA = FVector::ZeroVector;
	FVector PointB = FVector::ZeroVector;
	bool bIntersecting = false;
};

// Closed forms where a side is a point or both are segments; GJK on the Minkowski difference otherwise.
FClosestPoints ComputeClosestPoints(const FConvexCore& A, const FConvexCore& B);

// The point of the core nearest to Point.
FVector ClosestPointOnCore(const FConvexCore& Core, const FVector& Point);
FVector ClosestPointOnTriangle(const FVector& Point, const FVector& A, const FVector& B, const FVector& C);
} // namespace PhysicsCore
