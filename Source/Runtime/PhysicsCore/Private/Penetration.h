#pragma once

#include "PhysicsCore/Private/ConvexCore.h"

namespace PhysicsCore
{
// The shortest way to push core A out of core B when the cores share volume: Normal (unit, the direction A moves)
// and Depth (how far; radii not included). Found by separating axes: the face normals of both cores and the cross
// products of their edges, which for boxes, triangles, segments and points are all the Minkowski faces there are.
struct FCorePenetration
{
	FVector Normal = FVector::UpVector;
	double Depth = 0.0;
};

FCorePenetration ComputeCorePenetration(const FConvexCore& A, const FConvexCore& B);
} // namespace PhysicsCore
