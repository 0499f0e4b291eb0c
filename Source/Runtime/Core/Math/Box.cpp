/*
 * Implements the growing, testing, clipping and transforming of axis-aligned boxes. IsValid
 * separates an empty box from a real one at the origin, so growing and transforming look at it
 * before using the corners. Both transforms share BoxAroundAxes, which builds the result from a
 * moved centre and three moved half-size axes.
 */
#include "Core/Math/Box.h"

#include "Core/Math/Transform.h"

namespace
{
// The box around a box given by centre and half-size axes: each half-size axis adds its absolute span.
FBox BoxAroundAxes(const FVector& Center, const FVector& AxisX, const FVector& AxisY, const FVector& AxisZ)
{
	// Some corner has the sign that makes each axis add up, so this equals bounding all eight
	// corners. Half-sizes of 1 turned 45 degrees about Z give 0.707 + 0.707 = 1.414 in X and Y.
	const FVector Extent = AxisX.GetAbs() + AxisY.GetAbs() + AxisZ.GetAbs();
	return FBox(Center - Extent, Center + Extent);
}
} // namespace

FBox::FBox(const FVector* Points, int32 Count)
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		*this += Points[Index];
	}
}

FBox& FBox::operator+=(const FVector& Point)
{
	// Without this test the zero corners of an empty box would pull the origin in: adding (5,5,5)
	// would give 0 to 5 instead of a single point.
	if (IsValid)
	{
		Min = FVector::Min(Min, Point);
		Max = FVector::Max(Max, Point);
	}
	else
	{
		Min = Max = Point;
		IsValid = 1;
	}
	return *this;
}

FBox& FBox::operator+=(const FBox& Other)
{
	if (IsValid && Other.IsValid)
	{
		Min = FVector::Min(Min, Other.Min);
		Max = FVector::Max(Max, Other.Max);
	}
	else if (Other.IsValid)
	{
		*this = Other;
	}
	return *this;
}

bool FBox::Intersect(const FBox& Other) const
{
	// Boxes are apart if a gap exists on at least one axis. The comparisons are strict, so boxes
	// that share just a face, such as 0 to 1 and 1 to 2, do intersect.
	return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y || Min.Z > Other.Max.Z ||
			 Other.Min.Z > Max.Z);
}

bool FBox::IntersectXY(const FBox& Other) const
{
	return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
}

FBox FBox::Overlap(const FBox& Other) const
{
	if (!Intersect(Other))
	{
		return FBox();
	}
	// Spans 0 to 4 and 3 to 6 give 3 to 4; boxes that only touch give a valid box of zero
	// thickness.
	return FBox(FVector::Max(Min, Other.Min), FVector::Min(Max, Other.Max));
}

FVector FBox::GetClosestPointTo(const FVector& Point) const
{
	return FVector(FMath::Clamp(Point.X, Min.X, Max.X), FMath::Clamp(Point.Y, Min.Y, Max.Y), FMath::Clamp(Point.Z, Min.Z, Max.Z));
}

FBox FBox::TransformBy(const FTransform& Transform) const
{
	if (!IsValid)
	{
		// BoxAroundAxes marks its result valid, so an empty box has to leave before reaching it.
		return FBox();
	}
	const FVector Extent = GetExtent();
	// The centre is a position and takes the translation; the half axes are directions and must
	// not.
	return BoxAroundAxes(Transform.TransformPosition(GetCenter()), Transform.TransformVector(FVector(Extent.X, 0.0, 0.0)),
		Transform.TransformVector(FVector(0.0, Extent.Y, 0.0)), Transform.TransformVector(FVector(0.0, 0.0, Extent.Z)));
}

FBox FBox::InverseTransformBy(const FTransform& Transform) const
{
	if (!IsValid)
	{
		return FBox();
	}
	const FVector Extent = GetExtent();
	// This encloses the moved box and does not undo TransformBy exactly: a half-size of 1 turned
	// 45 degrees and back grows to 1.414, then 2.
	return BoxAroundAxes(Transform.InverseTransformPosition(GetCenter()), Transform.InverseTransformVector(FVector(Extent.X, 0.0, 0.0)),
		Transform.InverseTransformVector(FVector(0.0, Extent.Y, 0.0)), Transform.InverseTransformVector(FVector(0.0, 0.0, Extent.Z)));
}

FString FBox::ToString() const
{
	return FString::Printf(TEXT("IsValid=%s, Min=(%s), Max=(%s)"), IsValid ? TEXT("true") : TEXT("false"), *Min.ToString(),
		*Max.ToString());
}
