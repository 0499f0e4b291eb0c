/*
 * Computes clip intersections and carries position and scale from a parent geometry down to its
 * children.
 */
#include "Slate/Layout/Geometry.h"

#include <algorithm>

FSlateRect FSlateRect::IntersectionWith(const FSlateRect& Other) const
{
	FSlateRect Result(std::max(Left, Other.Left), std::max(Top, Other.Top), std::min(Right, Other.Right),
		std::min(Bottom, Other.Bottom));
	// Disjoint spans 0..10 and 20..30 give left 20 and right 10; collapsing to 20..20 avoids a
	// negative size.
	if (Result.IsEmpty())
	{
		return FSlateRect(Result.Left, Result.Top, Result.Left, Result.Top);
	}
	return Result;
}

FGeometry FGeometry::MakeRoot(const FVector2D& InLocalSize, float InScale)
{
	FGeometry Root;
	Root.Size = InLocalSize;
	Root.Scale = InScale;
	return Root;
}

FGeometry FGeometry::MakeChild(const FVector2D& ChildOffset, const FVector2D& ChildSize, float ChildScale) const
{
	FGeometry Child;
	Child.Size = ChildSize;
	// The offset is scaled by the parent only: parent at 100 with scale 2 and offset 10 gives 120.
	Child.AbsolutePosition = LocalToAbsolute(ChildOffset);
	// Scales multiply down the tree.
	Child.Scale = Scale * ChildScale;
	return Child;
}

FSlateRect FGeometry::GetLayoutBoundingRect() const
{
	const FVector2D AbsoluteSize = GetAbsoluteSize();
	return FSlateRect(static_cast<float>(AbsolutePosition.X), static_cast<float>(AbsolutePosition.Y),
		static_cast<float>(AbsolutePosition.X + AbsoluteSize.X), static_cast<float>(AbsolutePosition.Y + AbsoluteSize.Y));
}
