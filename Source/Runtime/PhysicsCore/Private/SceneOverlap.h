#pragma once

#include "PhysicsCore/AabbTree.h"
#include "PhysicsCore/Private/CollisionPrimitive.h"
#include "PhysicsCore/Private/ConvexCore.h"
#include "PhysicsCore/Private/QueryFilter.h"

#include <vector>

namespace PhysicsCore
{
// True when Shape shares volume with the primitive (any of a mesh's triangles) beyond the contact tolerance.
bool OverlapPrimitive(const FCollisionPrimitive& Primitive, const FConvexCore& Shape);

// Every accepted primitive that Shape overlaps, in no particular order; Visit(Primitive, Type) returns false to stop.
template <typename FVisit>
void OverlapScene(const FAabbTree& Tree, const std::vector<FCollisionPrimitive>& Primitives, const FConvexCore& Shape,
				  const FQueryFilter& Filter, FVisit&& Visit)
{
	const FCollisionPrimitive* PrimitiveData = Primitives.data();
	Tree.QueryBox(Shape.GetBounds(), [&](int32 PrimitiveIndex) {
		const FCollisionPrimitive& Primitive = PrimitiveData[PrimitiveIndex];
		const EQueryHit Type = Filter.Classify(Primitive);
		if (Type == EQueryHit::None || !OverlapPrimitive(Primitive, Shape))
		{
			return true;
		}
		return Visit(Primitive, Type);
	});
}
} // namespace PhysicsCore
