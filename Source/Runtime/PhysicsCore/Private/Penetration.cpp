/*
 * Finds the shortest push that separates two overlapping cores by trying candidate axes and
 * keeping the one with the least overlap. AxesOf supplies each core's face normals and edge
 * directions, and ComputeCorePenetration tests the faces, then the crossed edges. FallbackAxis is
 * used only when these yield no axis. The test order matters, since an earlier axis wins a tie.
 */
#include "PhysicsCore/Private/Penetration.h"

#include <limits>

namespace PhysicsCore
{
namespace
{
// Unit directions one core contributes; a triangle or box fills at most three of each, so the
// fixed arrays suffice.
struct FAxisSet
{
	FVector Faces[3];
	int32 NumFaces = 0;
	FVector Edges[3];
	int32 NumEdges = 0;
};

FAxisSet AxesOf(const FConvexCore& Core)
{
	FAxisSet Set;
	switch (Core.Kind)
	{
	case FConvexCore::EKind::Segment:
		Set.Edges[Set.NumEdges++] = Core.Axes[0];
		break;
	case FConvexCore::EKind::Box:
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			Set.Faces[Set.NumFaces++] = Core.Axes[Axis];
			Set.Edges[Set.NumEdges++] = Core.Axes[Axis];
		}
		break;
	case FConvexCore::EKind::Triangle:
	{
		const FVector E0 = Core.Vertices[1] - Core.Vertices[0];
		const FVector E1 = Core.Vertices[2] - Core.Vertices[1];
		const FVector E2 = Core.Vertices[0] - Core.Vertices[2];
		const FVector Normal = (E0 ^ E1).GetSafeNormal(1e-20);
		// A collapsed triangle has no usable normal, and a zero axis would report a false depth of
		// 0. Zero-length edges are left out for the same reason.
		if (!Normal.IsZero())
		{
			Set.Faces[Set.NumFaces++] = Normal;
		}
		for (const FVector& Edge : {E0, E1, E2})
		{
			const FVector Unit = Edge.GetSafeNormal(1e-20);
			if (!Unit.IsZero())
			{
				Set.Edges[Set.NumEdges++] = Unit;
			}
		}
		break;
	}
	case FConvexCore::EKind::Point:
	default:
		break;
	}
	return Set;
}

// A direction for cores with no faces and no crossing edges (coincident points, a point on a segment, collinear
// segments): away from B's centre, square to any segment.
FVector FallbackAxis(const FConvexCore& A, const FConvexCore& B)
{
	const FVector Along = A.Kind == FConvexCore::EKind::Segment ? A.Axes[0] : (B.Kind == FConvexCore::EKind::Segment ? B.Axes[0] : FVector::ZeroVector);
	FVector Between = A.Center - B.Center;
	// Removes the part along the segment, because sliding along it would not be the shortest way
	// out. For two points Along is zero and nothing is removed.
	Between -= Along * (Between | Along);
	const FVector Away = Between.GetSafeNormal(1e-20);
	if (!Away.IsZero())
	{
		return Away;
	}
	if (Along.IsZero())
	{
		return FVector::UpVector;
	}
	const FVector Perpendicular = (Along ^ FVector::UpVector).GetSafeNormal(1e-20);
	// A segment parallel to UpVector has a zero cross product with it, so ForwardVector takes
	// over.
	return Perpendicular.IsZero() ? FVector::ForwardVector : Perpendicular;
}
} // namespace

FCorePenetration ComputeCorePenetration(const FConvexCore& A, const FConvexCore& B)
{
	const FAxisSet AxesA = AxesOf(A);
	const FAxisSet AxesB = AxesOf(B);
	FCorePenetration Best;
	Best.Depth = std::numeric_limits<double>::max();
	bool bFound = false;

	auto TestAxis = [&](const FVector& Axis) {
		double MinA;
		double MaxA;
		double MinB;
		double MaxB;
		A.Project(Axis, MinA, MaxA);
		B.Project(Axis, MinB, MaxB);
		// How far A must move along +Axis to clear B, and below, along -Axis. With A at [0, 2] and
		// B at [1, 5] these are 5 and 1, so the depth is 1 and the normal is -Axis.
		const double PushPositive = MaxB - MinA;
		const double PushNegative = MaxA - MinB;
		const double Depth = FMath::Min(PushPositive, PushNegative);
		if (Depth < Best.Depth)
		{
			Best.Depth = Depth;
			Best.Normal = PushPositive <= PushNegative ? Axis : -Axis;
			bFound = true;
		}
	};

	// B's faces first: a shape pushed out of a box leaves through the box's nearest face on ties.
	for (int32 Index = 0; Index < AxesB.NumFaces; ++Index)
	{
		TestAxis(AxesB.Faces[Index]);
	}
	for (int32 Index = 0; Index < AxesA.NumFaces; ++Index)
	{
		TestAxis(AxesA.Faces[Index]);
	}
	for (int32 IndexA = 0; IndexA < AxesA.NumEdges; ++IndexA)
	{
		for (int32 IndexB = 0; IndexB < AxesB.NumEdges; ++IndexB)
		{
			const FVector Cross = AxesA.Edges[IndexA] ^ AxesB.Edges[IndexB];
			// Nearly parallel edges span no reliable axis; skipping them also keeps
			// GetUnsafeNormal from dividing by about zero.
			if (Cross.SizeSquared() > 1e-12)
			{
				TestAxis(Cross.GetUnsafeNormal());
			}
		}
	}
	if (!bFound)
	{
		TestAxis(FallbackAxis(A, B));
	}
	return Best;
}
} // namespace PhysicsCore
