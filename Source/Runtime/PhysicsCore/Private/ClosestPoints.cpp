/*
 * Finds the nearest points of two convex cores and the distance between them. ComputeClosestPoints
 * picks the method by kind: if either core is a point, or both are segments, the answer is direct,
 * and other pairs go to the iterative Gjk. That loop grows a simplex of differences between points
 * of the two cores, and SolveSimplex cuts it down to the part nearest the origin, whose distance
 * from the origin approaches the gap between the cores. The weights found there then rebuild the
 * point on each core.
 */
#include "PhysicsCore/Private/ClosestPoints.h"

namespace PhysicsCore
{
namespace
{
// Below this the cores are taken to touch.
constexpr double IntersectDistance = 1e-9;
// Bounds the loop; on reaching it, Gjk answers from the simplex it has by then.
constexpr int32 MaxGjkIterations = 64;

// Projects the point onto the segment and clamps to its ends. A zero-length segment gives Start,
// as the division would fail. From (0, 0, 0) to (10, 0, 0), the point (15, 2, 0) gives T = 150 /
// 100, clamped to 1, hence End.
FVector ClosestPointOnSegment(const FVector& Point, const FVector& Start, const FVector& End)
{
	const FVector Segment = End - Start;
	const double LengthSquared = Segment.SizeSquared();
	if (LengthSquared <= 0.0)
	{
		return Start;
	}
	const double T = FMath::Clamp(((Point - Start) | Segment) / LengthSquared, 0.0, 1.0);
	return Start + Segment * T;
}

// Clamps the offset along each axis on its own, which needs perpendicular axes of unit length.
// With a half extent of 5, an offset of 8 becomes 5 and one of 3 stays, so a point inside the box
// comes back as itself, up to rounding.
FVector ClosestPointOnBox(const FConvexCore& Box, const FVector& Point)
{
	const FVector Offset = Point - Box.Center;
	FVector Result = Box.Center;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const double Along = FMath::Clamp(Offset | Box.Axes[Axis], -Box.HalfExtent[Axis], Box.HalfExtent[Axis]);
		Result += Box.Axes[Axis] * Along;
	}
	return Result;
}

// Nearest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
void ClosestPointsSegmentSegment(const FVector& P1, const FVector& Q1, const FVector& P2, const FVector& Q2, FVector& OutC1, FVector& OutC2)
{
	const FVector D1 = Q1 - P1;
	const FVector D2 = Q2 - P2;
	const FVector R = P1 - P2;
	const double A = D1 | D1;
	const double E = D2 | D2;
	const double F = D2 | R;
	double S = 0.0;
	double T = 0.0;
	if (A <= 0.0 && E <= 0.0)
	{
		OutC1 = P1;
		OutC2 = P2;
		return;
	}
	if (A <= 0.0)
	{
		T = FMath::Clamp(F / E, 0.0, 1.0);
	}
	else
	{
		const double C = D1 | R;
		if (E <= 0.0)
		{
			S = FMath::Clamp(-C / A, 0.0, 1.0);
		}
		else
		{
			const double B = D1 | D2;
			const double Denom = A * E - B * B;
			// Denom is zero for parallel segments, where S may start anywhere; 0 is taken and T is
			// fitted to it.
			S = Denom > 0.0 ? FMath::Clamp((B * F - C * E) / Denom, 0.0, 1.0) : 0.0;
			T = (B * S + F) / E;
			// A T outside the segment is pinned to that end, and S must then be solved again. For
			// (0, 0, 0)-(10, 0, 0) against (4, 3, 0)-(4, 8, 0), S = 0.4 and T = -0.6; T becomes 0,
			// S = 40 / 100, and the points are (4, 0, 0) and (4, 3, 0).
			if (T < 0.0)
			{
				T = 0.0;
				S = FMath::Clamp(-C / A, 0.0, 1.0);
			}
			else if (T > 1.0)
			{
				T = 1.0;
				S = FMath::Clamp((B - C) / A, 0.0, 1.0);
			}
		}
	}
	OutC1 = P1 + D1 * S;
	OutC2 = P2 + D2 * T;
}

// A vertex of the difference of the cores, W = A - B, kept with the two points it came from so
// that weights found on W can be applied to A and B.
struct FSimplexVertex
{
	FVector W;
	FVector A;
	FVector B;
};

// Barycentric weights of the point of triangle (P0, P1, P2) nearest the origin (Ericson 5.1.5).
void NearestOnTriangle(const FVector& P0, const FVector& P1, const FVector& P2, double (&OutWeights)[3])
{
	const FVector AB = P1 - P0;
	const FVector AC = P2 - P0;
	const FVector AP = -P0;
	const double D1 = AB | AP;
	const double D2 = AC | AP;
	// Cleared up front because each region below sets only the weights of its own corners; Reduce
	// later drops the vertices left at 0.
	OutWeights[0] = OutWeights[1] = OutWeights[2] = 0.0;
	if (D1 <= 0.0 && D2 <= 0.0)
	{
		OutWeights[0] = 1.0;
		return;
	}
	const FVector BP = -P1;
	const double D3 = AB | BP;
	const double D4 = AC | BP;
	if (D3 >= 0.0 && D4 <= D3)
	{
		OutWeights[1] = 1.0;
		return;
	}
	const double VC = D1 * D4 - D3 * D2;
	if (VC <= 0.0 && D1 >= 0.0 && D3 <= 0.0)
	{
		// With P0 = (-1, 1, 0), P1 = (3, 1, 0) and P2 = (0, 5, 0), D1 = 4 and D3 = -12, so V = 4 /
		// 16 = 0.25 and the nearest point is (0, 1, 0).
		const double V = D1 / (D1 - D3);
		OutWeights[0] = 1.0 - V;
		OutWeights[1] = V;
		return;
	}
	const FVector CP = -P2;
	const double D5 = AB | CP;
	const double D6 = AC | CP;
	if (D6 >= 0.0 && D5 <= D6)
	{
		OutWeights[2] = 1.0;
		return;
	}
	const double VB = D5 * D2 - D1 * D6;
	if (VB <= 0.0 && D2 >= 0.0 && D6 <= 0.0)
	{
		const double W = D2 / (D2 - D6);
		OutWeights[0] = 1.0 - W;
		OutWeights[2] = W;
		return;
	}
	const double VA = D3 * D6 - D5 * D4;
	if (VA <= 0.0 && (D4 - D3) >= 0.0 && (D5 - D6) >= 0.0)
	{
		const double W = (D4 - D3) / ((D4 - D3) + (D5 - D6));
		OutWeights[1] = 1.0 - W;
		OutWeights[2] = W;
		return;
	}
	const double Sum = VA + VB + VC;
	if (!(Sum > 0.0))
	{
		// Degenerate (collinear) triangle: the best of its edges.
		OutWeights[0] = 1.0;
		return;
	}
	const double Denom = 1.0 / Sum;
	OutWeights[1] = VB * Denom;
	OutWeights[2] = VC * Denom;
	OutWeights[0] = 1.0 - OutWeights[1] - OutWeights[2];
}

FVector Combine(const FSimplexVertex* Simplex, const double* Weights, int32 Count, FVector FSimplexVertex::*Member)
{
	FVector Result = FVector::ZeroVector;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Result += Simplex[Index].*Member * Weights[Index];
	}
	return Result;
}

// Keeps only the vertices with weight, in order.
void Reduce(FSimplexVertex* Simplex, double* Weights, int32& Count)
{
	// Compacts in place: Kept never passes Index, so no vertex is overwritten before it is read.
	// Weights {0.3, 0, 0.7} move vertex 2 into slot 1 and leave a count of 2.
	int32 Kept = 0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (Weights[Index] > 0.0)
		{
			Simplex[Kept] = Simplex[Index];
			Weights[Kept] = Weights[Index];
			++Kept;
		}
	}
	if (Kept == 0)
	{
		Kept = 1;
		Weights[0] = 1.0;
	}
	Count = Kept;
}

// Replaces the simplex by its smallest sub-simplex holding the point nearest the origin; false when the origin lies
// inside a tetrahedron.
bool SolveSimplex(FSimplexVertex* Simplex, double* Weights, int32& Count)
{
	switch (Count)
	{
	case 1:
		Weights[0] = 1.0;
		return true;
	case 2:
	{
		const FVector Edge = Simplex[1].W - Simplex[0].W;
		const double LengthSquared = Edge.SizeSquared();
		const double T = LengthSquared > 0.0 ? FMath::Clamp(-(Simplex[0].W | Edge) / LengthSquared, 0.0, 1.0) : 0.0;
		Weights[0] = 1.0 - T;
		Weights[1] = T;
		Reduce(Simplex, Weights, Count);
		return true;
	}
	case 3:
	{
		double Tri[3];
		NearestOnTriangle(Simplex[0].W, Simplex[1].W, Simplex[2].W, Tri);
		Weights[0] = Tri[0];
		Weights[1] = Tri[1];
		Weights[2] = Tri[2];
		Reduce(Simplex, Weights, Count);
		return true;
	}
	case 4:
	default:
	{
		// Each face whose outside holds the origin is a candidate; none means the origin is enclosed.
		static constexpr int32 Faces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
		double BestDistance = -1.0;
		double BestWeights[4] = {0, 0, 0, 0};
		for (const auto& Face : Faces)
		{
			const FVector& P0 = Simplex[Face[0]].W;
			const FVector& P1 = Simplex[Face[1]].W;
			const FVector& P2 = Simplex[Face[2]].W;
			const FVector& Opposite = Simplex[Face[3]].W;
			const FVector Normal = (P1 - P0) ^ (P2 - P0);
			// Both values are measured along the same normal, so the winding of the face cancels
			// out in their product. A negative product puts the origin and the fourth vertex on
			// opposite sides.
			const double SideOrigin = -(P0 | Normal);
			const double SideOpposite = (Opposite - P0) | Normal;
			// In a nearly flat tetrahedron the sign of SideOpposite is rounding noise, so such a
			// face is tried regardless, which also rules out reporting the origin as enclosed.
			const bool bDegenerate = FMath::Abs(SideOpposite) <= 1e-14 * Normal.Size() * (Opposite - P0).Size();
			if (!bDegenerate && SideOrigin * SideOpposite >= 0.0)
			{
				continue;
			}
			double Tri[3];
			NearestOnTriangle(P0, P1, P2, Tri);
			const FVector Nearest = P0 * Tri[0] + P1 * Tri[1] + P2 * Tri[2];
			const double Distance = Nearest.SizeSquared();
			if (BestDistance < 0.0 || Distance < BestDistance)
			{
				BestDistance = Distance;
				for (double& Weight : BestWeights)
				{
					Weight = 0.0;
				}
				BestWeights[Face[0]] = Tri[0];
				BestWeights[Face[1]] = Tri[1];
				BestWeights[Face[2]] = Tri[2];
			}
		}
		if (BestDistance < 0.0)
		{
			return false;
		}
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Weights[Index] = BestWeights[Index];
		}
		Count = 4;
		// The weights come from a single face, so at most three vertices remain and Gjk has room
		// in its array of four for the next one.
		Reduce(Simplex, Weights, Count);
		return true;
	}
	}
}

FClosestPoints Gjk(const FConvexCore& A, const FConvexCore& B)
{
	FClosestPoints Result;
	FVector V = A.Center - B.Center;
	if (V.SizeSquared() <= IntersectDistance * IntersectDistance)
	{
		// Both centres lie inside their cores, so the cores share that point.
		Result.bIntersecting = true;
		return Result;
	}
	FSimplexVertex Simplex[4];
	double Weights[4] = {1.0, 0.0, 0.0, 0.0};
	int32 Count = 0;
	double PreviousSquared = V.SizeSquared();
	for (int32 Iteration = 0; Iteration < MaxGjkIterations; ++Iteration)
	{
		FSimplexVertex Vertex;
		// V points from B towards A, so these are the points of each core that reach farthest
		// towards the other.
		Vertex.A = A.Support(-V);
		Vertex.B = B.Support(V);
		Vertex.W = Vertex.A - Vertex.B;
		const double VV = V.SizeSquared();
		// The new vertex lies hardly nearer the origin along V than V itself, so V is final. Count
		// > 0 is needed because V starts as the difference of the centres, with no vertices yet to
		// build a result from.
		if (Count > 0 && VV - (V | Vertex.W) <= 1e-12 * VV)
		{
			break;
		}
		bool bDuplicate = false;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			bDuplicate |= Simplex[Index].W == Vertex.W;
		}
		if (bDuplicate)
		{
			break;
		}
		Simplex[Count++] = Vertex;
		if (!SolveSimplex(Simplex, Weights, Count))
		{
			// Points and distance keep their defaults on this exit, so only the flag carries
			// meaning.
			Result.bIntersecting = true;
			return Result;
		}
		V = Combine(Simplex, Weights, Count, &FSimplexVertex::W);
		const double NewSquared = V.SizeSquared();
		if (NewSquared <= IntersectDistance * IntersectDistance)
		{
			Result.bIntersecting = true;
			return Result;
		}
		// Count > 1 spares a simplex of one vertex, which can lie farther out than the centre
		// difference that V started from.
		if (NewSquared >= PreviousSquared && Count > 1)
		{
			// No more progress: rounding has the last word.
			break;
		}
		PreviousSquared = NewSquared;
	}
	Result.PointA = Combine(Simplex, Weights, Count, &FSimplexVertex::A);
	Result.PointB = Combine(Simplex, Weights, Count, &FSimplexVertex::B);
	Result.Distance = (Result.PointA - Result.PointB).Size();
	Result.bIntersecting = Result.Distance <= IntersectDistance;
	return Result;
}

FClosestPoints FromPoints(const FVector& PointA, const FVector& PointB)
{
	FClosestPoints Result;
	Result.PointA = PointA;
	Result.PointB = PointB;
	Result.Distance = (PointA - PointB).Size();
	Result.bIntersecting = Result.Distance <= IntersectDistance;
	return Result;
}
} // namespace

FVector ClosestPointOnTriangle(const FVector& Point, const FVector& A, const FVector& B, const FVector& C)
{
	double Weights[3];
	// Shifted so that Point becomes the origin. The weights hold for the unshifted corners as
	// well, since moving a triangle does not change them.
	NearestOnTriangle(A - Point, B - Point, C - Point, Weights);
	return A * Weights[0] + B * Weights[1] + C * Weights[2];
}

FVector ClosestPointOnCore(const FConvexCore& Core, const FVector& Point)
{
	switch (Core.Kind)
	{
	case FConvexCore::EKind::Segment:
		return ClosestPointOnSegment(Point, Core.SegmentStart(), Core.SegmentEnd());
	case FConvexCore::EKind::Box:
		return ClosestPointOnBox(Core, Point);
	case FConvexCore::EKind::Triangle:
		return ClosestPointOnTriangle(Point, Core.Vertices[0], Core.Vertices[1], Core.Vertices[2]);
	case FConvexCore::EKind::Point:
	default:
		return Core.Center;
	}
}

FClosestPoints ComputeClosestPoints(const FConvexCore& A, const FConvexCore& B)
{
	using EKind = FConvexCore::EKind;
	if (A.Kind == EKind::Point)
	{
		return FromPoints(A.Center, ClosestPointOnCore(B, A.Center));
	}
	if (B.Kind == EKind::Point)
	{
		// The lookup swaps the cores but the results keep their places, so PointA still lies on A.
		return FromPoints(ClosestPointOnCore(A, B.Center), B.Center);
	}
	if (A.Kind == EKind::Segment && B.Kind == EKind::Segment)
	{
		FVector OnA;
		FVector OnB;
		ClosestPointsSegmentSegment(A.SegmentStart(), A.SegmentEnd(), B.SegmentStart(), B.SegmentEnd(), OnA, OnB);
		return FromPoints(OnA, OnB);
	}
	return Gjk(A, B);
}
} // namespace PhysicsCore
