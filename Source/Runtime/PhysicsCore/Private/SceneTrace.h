#pragma once

#include "PhysicsCore/AabbTree.h"
#include "PhysicsCore/Private/CollisionPrimitive.h"
#include "PhysicsCore/Private/HitGather.h"
#include "PhysicsCore/Private/QueryFilter.h"
#include "PhysicsCore/Private/TraceRequest.h"

#include <vector>

namespace PhysicsCore
{
// The line or swept shape against one primitive, for Time up to MaxTime.
bool TracePrimitive(const FCollisionPrimitive& Primitive, const FTraceRequest& Request, double MaxTime, FPrimitiveHit& OutHit);

// Walks the broad phase along the request nearest first, offering every accepted contact to the gather, which keeps
// cutting the walk short at its block.
void TraceScene(const FAabbTree& Tree, const std::vector<FCollisionPrimitive>& Primitives, const FTraceRequest& Request,
				const FQueryFilter& Filter, FHitGather& Gather);
} // namespace PhysicsCore
