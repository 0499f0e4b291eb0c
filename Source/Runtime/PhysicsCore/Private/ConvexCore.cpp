/*
 * Builds the convex cores and answers the geometric questions that distance, cast and penetration
 * code asks of them. The Make functions fill only the fields their kind uses, and Support, Project
 * and GetBounds switch on that kind to read them back. Support and Project describe the bare core,
 * so callers add Radius themselves; GetBounds already includes it.
 */
#include "PhysicsCore/Private/ConvexCore.h"

namespace PhysicsCore
{
FConvexCore FConvexCore::MakePoint(const FVector& Point, double InRadius)
{
	FConvexCore Core;
	Core.Kind = EKind::Point;
	Core.Center = Point;
	Core.Radius = InRadius;
	return Core;
}

FConvexCore FConvexCore::MakeSegment(const FVector& InCenter, const FVector& UnitDirection, double HalfLength, double InRadius)
{
	// A segment without length becomes a point, so code that switches on Kind never sees a segment
	// core made here with a zero or negative half length.
	if (HalfLength <= 0.0)
	{
		return MakePoint(InCenter, InRadius);
	}
	FConvexCore Core;
	Core.Kind = EKind::Segment;
	Core.Center = InCenter;
	Core.Axes[0] = UnitDirection;
	Core.HalfExtent = FVector(HalfLength, 0.0, 0.0);
	Core.Radius = InRadius;
	return Core;
}

FConvexCore FConvexCore::MakeBox(const FVector& InCenter, const FVector (&UnitAxes)[3], const FVector& InHalfExtent)
{
	FConvexCore Core;
	Core.Kind = EKind::Box;
	Core.Center = InCenter;
	Core.Axes[0] = UnitAxes[0];
	Core.Axes[1] = UnitAxes[1];
	Core.Axes[2] = UnitAxes[2];
	// Radius keeps its default of 0, so the box surface is the core itself.
	Core.HalfExtent = InHalfExtent;
	return Core;
}

FConvexCore FConvexCore::MakeTriangle(const FVector& A, const FVector& B, const FVector& C)
{
	FConvexCore Core;
	Core.Kind = EKind::Triangle;
	Core.Vertices[0] = A;
	Core.Vertices[1] = B;
	Core.Vertices[2] = C;
	Core.Center = (A + B + C) * (1.0 / 3.0);
	return Core;
}

FVector FConvexCore::Support(const FVector& Direction) const
{
	switch (Kind)
	{
	case EKind::Segment:
		// A direction square to the segment ties, and the tie goes to the end; any point of the
		// segment would be equally far.
		return (Direction | Axes[0]) >= 0.0 ? SegmentEnd() : SegmentStart();
	case EKind::Box:
	{
		FVector Result = Center;
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// Each axis picks its farther side independently, which together gives the farthest
			// corner.
			const double Sign = (Direction | Axes[Axis]) >= 0.0 ? 1.0 : -1.0;
			Result += Axes[Axis] * (Sign * HalfExtent[Axis]);
		}
		return Result;
	}
	case EKind::Triangle:
	{
		const double D0 = Direction | Vertices[0];
		const double D1 = Direction | Vertices[1];
		const double D2 = Direction | Vertices[2];
		// Equal dots go to the lower vertex index, which keeps the result deterministic.
		if (D0 >= D1 && D0 >= D2)
		{
			return Vertices[0];
		}
		return D1 >= D2 ? Vertices[1] : Vertices[2];
	}
	case EKind::Point:
	default:
		return Center;
	}
}

void FConvexCore::Project(const FVector& Axis, double& OutMin, double& OutMax) const
{
	switch (Kind)
	{
	case EKind::Segment:
	{
		const double Mid = Center | Axis;
		const double Reach = FMath::Abs(Axes[0] | Axis) * HalfExtent.X;
		OutMin = Mid - Reach;
		OutMax = Mid + Reach;
		return;
	}
	case EKind::Box:
	{
		const double Mid = Center | Axis;
		// A box is symmetric about its centre, so its reach is the sum of the projected half
		// sizes. Half extents (1, 2, 3) with world axes, projected on (0.6, 0.8, 0), give 0.6 +
		// 1.6 = 2.2 either side of Mid.
		const double Reach = FMath::Abs(Axes[0] | Axis) * HalfExtent.X + FMath::Abs(Axes[1] | Axis) * HalfExtent.Y +
							 FMath::Abs(Axes[2] | Axis) * HalfExtent.Z;
		OutMin = Mid - Reach;
		OutMax = Mid + Reach;
		return;
	}
	case EKind::Triangle:
	{
		const double D0 = Vertices[0] | Axis;
		const double D1 = Vertices[1] | Axis;
		const double D2 = Vertices[2] | Axis;
		OutMin = FMath::Min3(D0, D1, D2);
		OutMax = FMath::Max3(D0, D1, D2);
		return;
	}
	case EKind::Point:
	default:
		OutMin = OutMax = Center | Axis;
		return;
	}
}

FBox FConvexCore::GetBounds() const
{
	FVector Min;
	FVector Max;
	const FVector Unit[3] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		Project(Unit[Axis], Min[Axis], Max[Axis]);
	}
	// The radius widens every side equally: a segment along X with half length 5 and radius 2
	// spans 7 each way in X and 2 in Y and Z.
	return FBox(Min - Radius, Max + Radius);
}

void FConvexCore::Translate(const FVector& Delta)
{
	// Positions move, while Axes and HalfExtent are directions and sizes and stay as they are.
	Center += Delta;
	for (FVector& Vertex : Vertices)
	{
		Vertex += Delta;
	}
}
} // namespace PhysicsCore
