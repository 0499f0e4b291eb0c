#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

// An axis-aligned box. A default box is empty: all zero and not valid; adding a point makes it valid.
struct FBox
{
	FVector Min;
	FVector Max;
	// Kept as a byte flag under the engine's name, so code reads Box.IsValid as it does there.
	uint8 IsValid = 0;

	constexpr FBox() = default;
	explicit constexpr FBox(EForceInit) {}
	constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
	// The smallest box around the points; empty (not valid) for none.
	FBox(const FVector* Points, int32 Count);
	explicit FBox(const TArray<FVector>& Points) : FBox(Points.GetData(), Points.Num()) {}

	static FBox BuildAABB(const FVector& Origin, const FVector& Extent) { return FBox(Origin - Extent, Origin + Extent); }

	// Grows to include the point (or box); an empty box becomes exactly that point (or box).
	FBox& operator+=(const FVector& Point);
	FBox& operator+=(const FBox& Other);
	FBox operator+(const FVector& Point) const { return FBox(*this) += Point; }
	FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }
	// Compares the corners only, as the engine does.
	bool operator==(const FBox& Other) const { return Min == Other.Min && Max == Other.Max; }
	bool operator!=(const FBox& Other) const { return !(*this == Other); }
	bool Equals(const FBox& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance);
	}

	FVector GetCenter() const { return (Min + Max) * 0.5; }
	// Half the size.
	FVector GetExtent() const { return (Max - Min) * 0.5; }
	FVector GetSize() const { return Max - Min; }
	double GetVolume() const { return (Max.X - Min.X) * (Max.Y - Min.Y) * (Max.Z - Min.Z); }
	void GetCenterAndExtents(FVector& OutCenter, FVector& OutExtents) const
	{
		OutExtents = GetExtent();
		OutCenter = Min + OutExtents;
	}

	// Strictly inside: a point on a face is not inside.
	bool IsInside(const FVector& Point) const
	{
		return Point.X > Min.X && Point.X < Max.X && Point.Y > Min.Y && Point.Y < Max.Y && Point.Z > Min.Z && Point.Z < Max.Z;
	}
	bool IsInsideOrOn(const FVector& Point) const
	{
		return Point.X >= Min.X && Point.X <= Max.X && Point.Y >= Min.Y && Point.Y <= Max.Y && Point.Z >= Min.Z && Point.Z <= Max.Z;
	}
	bool IsInside(const FBox& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
	// Horizontal containment only.
	bool IsInsideXY(const FVector& Point) const { return Point.X > Min.X && Point.X < Max.X && Point.Y > Min.Y && Point.Y < Max.Y; }
	// True when the boxes overlap or touch.
	bool Intersect(const FBox& Other) const;
	bool IntersectXY(const FBox& Other) const;
	// The common part; an empty box when they do not intersect.
	FBox Overlap(const FBox& Other) const;
	// The point of the box nearest to Point (Point itself when inside).
	FVector GetClosestPointTo(const FVector& Point) const;
	double ComputeSquaredDistanceToPoint(const FVector& Point) const { return FVector::DistSquared(GetClosestPointTo(Point), Point); }

	FBox ExpandBy(double W) const { return FBox(Min - W, Max + W); }
	FBox ExpandBy(const FVector& V) const { return FBox(Min - V, Max + V); }
	FBox ExpandBy(const FVector& Negative, const FVector& Positive) const { return FBox(Min - Negative, Max + Positive); }
	FBox ShiftBy(const FVector& Offset) const { return FBox(Min + Offset, Max + Offset); }
	FBox MoveTo(const FVector& Destination) const { return ShiftBy(Destination - GetCenter()); }
	// The axis-aligned box around the transformed box; an empty box stays empty.
	FBox TransformBy(const FTransform& Transform) const;
	// Into the transform's local space.
	FBox InverseTransformBy(const FTransform& Transform) const;

	// "IsValid=%s, Min=(%s), Max=(%s)".
	FString ToString() const;
};
