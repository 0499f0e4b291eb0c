/*
 * Builds a bounding volume hierarchy over a mesh's world-space triangles and casts rays through
 * it. Build transforms the vertices, drops triangles without area, lets BuildNode split an index
 * order recursively, then stores the triangles in that order. RayCast walks the nodes with an
 * explicit stack, prunes them with SlabOverlaps and tests leaf triangles with RayTriangle.
 * Triangle indices taken or returned by the methods refer to the sorted order; SourceFace leads
 * back to the input.
 */
#include "PhysicsCore/Private/TriangleMeshShape.h"

#include <algorithm>
#include <utility>

namespace PhysicsCore
{
namespace
{
// Median splits halve the triangles at every level, so the fixed traversal stacks (64) are never outgrown.
constexpr int32 MaxLeafTriangles = 4;
// Slack on the barycentric weights U and V, so it is relative to the triangle and not a distance.
constexpr double EdgeTolerance = 1e-10;

// Clips the time range [0, MaxTime] by the box's planes, axis by axis, and reports whether any of
// it is left. With the box from 2 to 4 on X, Start.X 0 and Delta.X 10, the range inside is 0.2 to
// 0.4, so a MaxTime of 0.1 fails.
bool SlabOverlaps(const FBox& Box, const FVector& Start, const FVector& Delta, double MaxTime)
{
	double Enter = 0.0;
	double Exit = MaxTime;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// No motion on this axis means no crossing times and a division by zero below, so the
		// start itself must lie between the planes.
		if (Delta[Axis] == 0.0)
		{
			if (Start[Axis] < Box.Min[Axis] || Start[Axis] > Box.Max[Axis])
			{
				return false;
			}
			continue;
		}
		const double Inv = 1.0 / Delta[Axis];
		double T0 = (Box.Min[Axis] - Start[Axis]) * Inv;
		double T1 = (Box.Max[Axis] - Start[Axis]) * Inv;
		if (T0 > T1)
		{
			std::swap(T0, T1);
		}
		Enter = FMath::Max(Enter, T0);
		Exit = FMath::Min(Exit, T1);
		if (Enter > Exit)
		{
			return false;
		}
	}
	return true;
}
} // namespace

void FTriangleMeshShape::Build(const TArray<FVector>& LocalVertices, const TArray<int32>& Indices, const FTransform& Transform)
{
	Vertices.Reset();
	Triangles.Reset();
	Nodes.Reset();
	Bounds = FBox();
	Vertices.Reserve(LocalVertices.Num());
	for (const FVector& Vertex : LocalVertices)
	{
		Vertices.Add(Transform.TransformPosition(Vertex));
	}
	const int32 NumFaces = Indices.Num() / 3;
	for (int32 Face = 0; Face < NumFaces; ++Face)
	{
		FTriangle Triangle{{Indices[Face * 3], Indices[Face * 3 + 1], Indices[Face * 3 + 2]}, Face};
		const FVector& A = Vertices[Triangle.V[0]];
		// The cross product's length is twice the area, so it is zero for repeated or collinear
		// vertices.
		const FVector Normal = (Vertices[Triangle.V[2]] - A) ^ (Vertices[Triangle.V[1]] - A);
		if (Normal.SizeSquared() > 0.0)
		{
			Triangles.Add(Triangle);
		}
	}
	// Nodes stays empty here, which RayCast and QueryBox check before they read the root.
	if (Triangles.IsEmpty())
	{
		return;
	}
	TArray<FBox> TriangleBounds;
	TArray<FVector> Centroids;
	TriangleBounds.Reserve(Triangles.Num());
	Centroids.Reserve(Triangles.Num());
	for (const FTriangle& Triangle : Triangles)
	{
		FBox Box(Vertices[Triangle.V[0]], Vertices[Triangle.V[0]]);
		Box += Vertices[Triangle.V[1]];
		Box += Vertices[Triangle.V[2]];
		TriangleBounds.Add(Box);
		Centroids.Add(Box.GetCenter());
	}
	TArray<int32> Order;
	Order.SetNum(Triangles.Num());
	for (int32 Index = 0; Index < Order.Num(); ++Index)
	{
		Order[Index] = Index;
	}
	Nodes.Reserve(2 * Triangles.Num() / MaxLeafTriangles + 1);
	BuildNode(0, Triangles.Num(), Order, TriangleBounds, Centroids);
	// Leaves name ranges of the tree order, so the triangles are stored in it.
	TArray<FTriangle> Sorted;
	Sorted.Reserve(Order.Num());
	for (const int32 Source : Order)
	{
		Sorted.Add(Triangles[Source]);
	}
	Triangles = std::move(Sorted);
	Bounds = Nodes[0].Bounds;
}

int32 FTriangleMeshShape::BuildNode(int32 First, int32 Count, TArray<int32>& Order, const TArray<FBox>& TriangleBounds,
									 const TArray<FVector>& Centroids)
{
	// The node is added before its children, which puts the first child at NodeIndex + 1, where
	// the walks look for it. It is addressed by index afterwards because the recursion can move
	// the array.
	const int32 NodeIndex = Nodes.AddDefaulted();
	FBox NodeBounds = TriangleBounds[Order[First]];
	FBox CentroidBounds(Centroids[Order[First]], Centroids[Order[First]]);
	for (int32 Index = First + 1; Index < First + Count; ++Index)
	{
		NodeBounds += TriangleBounds[Order[Index]];
		CentroidBounds += Centroids[Order[Index]];
	}
	Nodes[NodeIndex].Bounds = NodeBounds;
	if (Count <= MaxLeafTriangles)
	{
		Nodes[NodeIndex].First = First;
		Nodes[NodeIndex].Count = Count;
		return NodeIndex;
	}
	// Median split along the widest spread of centroids.
	const FVector Spread = CentroidBounds.GetSize();
	const int32 Axis = Spread.X >= Spread.Y && Spread.X >= Spread.Z ? 0 : (Spread.Y >= Spread.Z ? 1 : 2);
	// Splitting by count keeps both halves non-empty even when all centroids coincide; 9 triangles
	// become 4 and 5.
	const int32 Half = Count / 2;
	auto Begin = Order.begin() + First;
	std::nth_element(Begin, Begin + Half, Begin + Count, [&Centroids, Axis](int32 A, int32 B) {
		// Ties fall back to the index, so which triangles land in each half is fully determined.
		return Centroids[A][Axis] < Centroids[B][Axis] || (Centroids[A][Axis] == Centroids[B][Axis] && A < B);
	});
	BuildNode(First, Half, Order, TriangleBounds, Centroids);
	const int32 Second = BuildNode(First + Half, Count - Half, Order, TriangleBounds, Centroids);
	Nodes[NodeIndex].SecondChild = Second;
	return NodeIndex;
}

void FTriangleMeshShape::GetTriangle(int32 Triangle, FVector& OutA, FVector& OutB, FVector& OutC) const
{
	const FTriangle& Tri = Triangles[Triangle];
	OutA = Vertices[Tri.V[0]];
	OutB = Vertices[Tri.V[1]];
	OutC = Vertices[Tri.V[2]];
}

FVector FTriangleMeshShape::GetFaceNormal(int32 Triangle) const
{
	FVector A;
	FVector B;
	FVector C;
	GetTriangle(Triangle, A, B, C);
	return ((C - A) ^ (B - A)).GetSafeNormal(0.0);
}

bool FTriangleMeshShape::RayTriangle(int32 Triangle, const FVector& Start, const FVector& Delta, double MaxTime, double& OutTime) const
{
	// Moeller-Trumbore, both faces; a hair of tolerance on the edges keeps rays through shared edges from slipping
	// between neighbours.
	FVector A;
	FVector B;
	FVector C;
	GetTriangle(Triangle, A, B, C);
	const FVector Edge1 = B - A;
	const FVector Edge2 = C - A;
	const FVector P = Delta ^ Edge2;
	const double Det = Edge1 | P;
	// Det nears zero as the ray turns parallel to the triangle's plane. Scaling by the three
	// lengths keeps the test independent of mesh size and ray length, and a zero Delta also misses
	// here.
	if (FMath::Abs(Det) <= 1e-14 * Edge1.Size() * Edge2.Size() * Delta.Size())
	{
		return false;
	}
	const double InvDet = 1.0 / Det;
	const FVector S = Start - A;
	const double U = (S | P) * InvDet;
	if (U < -EdgeTolerance || U > 1.0 + EdgeTolerance)
	{
		return false;
	}
	const FVector Q = S ^ Edge1;
	const double V = (Delta | Q) * InvDet;
	if (V < -EdgeTolerance || U + V > 1.0 + EdgeTolerance)
	{
		return false;
	}
	const double T = (Edge2 | Q) * InvDet;
	if (T < 0.0 || T > MaxTime)
	{
		return false;
	}
	OutTime = T;
	return true;
}

bool FTriangleMeshShape::RayCast(const FVector& Start, const FVector& Delta, double MaxTime, double& OutTime, int32& OutTriangle) const
{
	if (Nodes.IsEmpty())
	{
		return false;
	}
	bool bHit = false;
	double Best = MaxTime;
	int32 Stack[64];
	int32 Depth = 0;
	Stack[Depth++] = 0;
	while (Depth > 0)
	{
		const int32 NodeIndex = Stack[--Depth];
		const FNode& Node = Nodes[NodeIndex];
		// Best shrinks with each hit, so nodes entered later than the nearest hit are skipped.
		if (!SlabOverlaps(Node.Bounds, Start, Delta, Best))
		{
			continue;
		}
		if (Node.Count > 0)
		{
			for (int32 Index = Node.First; Index < Node.First + Node.Count; ++Index)
			{
				double Time;
				// Equal times keep the first triangle in tree order, which is fixed by the mesh alone.
				if (RayTriangle(Index, Start, Delta, Best, Time) && (!bHit || Time < Best))
				{
					Best = Time;
					OutTriangle = Index;
					bHit = true;
				}
			}
			continue;
		}
		// The first child is pushed last and popped first, so leaves are reached in tree order.
		Stack[Depth++] = Node.SecondChild;
		Stack[Depth++] = NodeIndex + 1;
	}
	// When the walk hits nothing, this is MaxTime and OutTriangle is left unwritten.
	OutTime = Best;
	return bHit;
}
} // namespace PhysicsCore
