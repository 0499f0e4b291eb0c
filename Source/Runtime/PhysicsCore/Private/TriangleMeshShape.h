#pragma once

#include "Core/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Transform.h"

namespace PhysicsCore
{
// A body's triangles in world space with their own bounding volume hierarchy, so a trace against a terrain chunk of
// thousands of triangles tests only the few along its way. Triangles have two sides: a query hits either face.
// The front face is the one the engine's winding makes visible, with normal (V2 - V0) x (V1 - V0).
class FTriangleMeshShape
{
public:
	// Degenerate triangles (no area) are left out; face indices keep counting them, as the source mesh does.
	void Build(const TArray<FVector>& LocalVertices, const TArray<int32>& Indices, const FTransform& Transform);

	const FBox& GetBounds() const { return Bounds; }
	int32 GetNumTriangles() const { return Triangles.Num(); }
	bool IsEmpty() const { return Triangles.IsEmpty(); }

	// Nearest triangle crossed by Start + t * Delta for t in [0, MaxTime]; the triangle is returned by its index here.
	bool RayCast(const FVector& Start, const FVector& Delta, double MaxTime, double& OutTime, int32& OutTriangle) const;
	// Visits every triangle whose bounds touch Box; Visit(TriangleIndex) returns false to stop.
	template <typename FVisit>
	void QueryBox(const FBox& Box, FVisit&& Visit) const;

	void GetTriangle(int32 Triangle, FVector& OutA, FVector& OutB, FVector& OutC) const;
	// Unit front-face normal.
	FVector GetFaceNormal(int32 Triangle) const;
	// The triangle's position in the source index list (index / 3).
	int32 GetSourceFace(int32 Triangle) const { return Triangles[Triangle].SourceFace; }

private:
	struct FTriangle
	{
		int32 V[3];
		int32 SourceFace;
	};
	// Depth-first layout: an inner node's first child follows it, the second is at SecondChild. A leaf holds Count
	// triangles from First.
	struct FNode
	{
		FBox Bounds;
		int32 First = 0;
		int32 Count = 0;
		int32 SecondChild = 0;
	};

	int32 BuildNode(int32 First, int32 Count, TArray<int32>& Order, const TArray<FBox>& TriangleBounds, const TArray<FVector>& Centroids);
	bool RayTriangle(int32 Triangle, const FVector& Start, const FVector& Delta, double MaxTime, double& OutTime) const;

	TArray<FVector> Vertices;
	TArray<FTriangle> Triangles;
	TArray<FNode> Nodes;
	FBox Bounds;
};

template <typename FVisit>
void FTriangleMeshShape::QueryBox(const FBox& Box, FVisit&& Visit) const
{
	if (Nodes.IsEmpty())
	{
		return;
	}
	int32 Stack[64];
	int32 Depth = 0;
	Stack[Depth++] = 0;
	const FNode* NodeData = Nodes.GetData();
	while (Depth > 0)
	{
		const FNode& Node = NodeData[Stack[--Depth]];
		if (!Node.Bounds.Intersect(Box))
		{
			continue;
		}
		if (Node.Count > 0)
		{
			for (int32 Index = Node.First; Index < Node.First + Node.Count; ++Index)
			{
				if (!Visit(Index))
				{
					return;
				}
			}
			continue;
		}
		const int32 Self = static_cast<int32>(&Node - NodeData);
		Stack[Depth++] = Node.SecondChild;
		Stack[Depth++] = Self + 1;
	}
}
} // namespace PhysicsCore
