#pragma once

#include "PhysicsCore/Private/CollisionPrimitive.h"

namespace PhysicsCore
{
// A line's contact with one primitive. Normal faces back along the line; a line that begins inside a solid shape
// reports bStartPenetrating at Time 0 with the reversed line direction as its normal.
struct FRayContact
{
	double Time = 0.0;
	FVector Normal = FVector::ZeroVector;
	// The triangle's source face for meshes, INDEX_NONE otherwise.
	int32 FaceIndex = INDEX_NONE;
	bool bStartPenetrating = false;
};

// Exact line test of Start + t * Delta, t in [0, MaxTime], against the primitive. A line that starts on a surface and
// leaves does not hit it.
bool RayCastPrimitive(const FCollisionPrimitive& Primitive, const FVector& Start, const FVector& Delta, double MaxTime, FRayContact& OutContact);
} // namespace PhysicsCore
