#pragma once

#include "Core/Math/Quat.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/Private/ConvexCore.h"

namespace PhysicsCore
{
// The query shape (box axes and capsule axis turned by Rotation) placed at Position.
FConvexCore MakeQueryCore(const FCollisionShape& Shape, const FVector& Position, const FQuat& Rotation);

// A line or a shape moving from Start to End.
struct FTraceRequest
{
	FVector Start = FVector::ZeroVector;
	FVector End = FVector::ZeroVector;
	FVector Delta = FVector::ZeroVector;
	bool bLine = true;
	FConvexCore Shape;
	// Half size of the shape's bounds: how far the broad phase grows each box for this query.
	FVector Extent = FVector::ZeroVector;

	static FTraceRequest MakeLine(const FVector& Start, const FVector& End);
	// A shape too small to matter is traced as a line, as the engine does.
	static FTraceRequest MakeSweep(const FVector& Start, const FVector& End, const FQuat& Rotation, const FCollisionShape& CollisionShape);
};
} // namespace PhysicsCore
