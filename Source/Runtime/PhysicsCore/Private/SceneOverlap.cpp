/*
 * Tests one primitive against a convex shape: first by bounds, then by exact core overlap, with a
 * mesh tested triangle by triangle near the shape.
 */
#include "PhysicsCore/Private/SceneOverlap.h"

#include "PhysicsCore/Private/ShapeCast.h"
#include "PhysicsCore/Private/TriangleMeshShape.h"

namespace PhysicsCore
{
bool OverlapPrimitive(const FCollisionPrimitive& Primitive, const FConvexCore& Shape)
{
	if (!Primitive.Bounds.Intersect(Shape.GetBounds()))
	{
		return false;
	}
	if (Primitive.Kind != FCollisionPrimitive::EKind::TriangleMesh)
	{
		return OverlapCores(Shape, Primitive.ToCore(), nullptr);
	}
	const FTriangleMeshShape& Mesh = *Primitive.Mesh;
	bool bOverlaps = false;
	Mesh.QueryBox(Shape.GetBounds(), [&](int32 Triangle) {
		FVector A;
		FVector B;
		FVector C;
		Mesh.GetTriangle(Triangle, A, B, C);
		bOverlaps = OverlapCores(Shape, FConvexCore::MakeTriangle(A, B, C), nullptr);
		// Returning false ends the walk, so the first overlapping triangle settles the answer.
		return !bOverlaps;
	});
	return bOverlaps;
}
} // namespace PhysicsCore
