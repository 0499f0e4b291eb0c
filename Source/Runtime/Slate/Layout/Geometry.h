#pragma once

#include "Core/Math/Vector2D.h"
#include "Slate/Layout/Margin.h"

// An axis-aligned rectangle in window pixels.
struct FSlateRect
{
	float Left = 0.0f;
	float Top = 0.0f;
	float Right = 0.0f;
	float Bottom = 0.0f;

	constexpr FSlateRect() = default;
	constexpr FSlateRect(float InLeft, float InTop, float InRight, float InBottom)
		: Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom)
	{
	}

	FVector2D GetTopLeft() const { return FVector2D(Left, Top); }
	FVector2D GetSize() const { return FVector2D(Right - Left, Bottom - Top); }
	bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
	bool ContainsPoint(const FVector2D& Point) const
	{
		return Point.X >= Left && Point.X < Right && Point.Y >= Top && Point.Y < Bottom;
	}
	bool Intersects(const FSlateRect& Other) const
	{
		return Other.Left < Right && Other.Right > Left && Other.Top < Bottom && Other.Bottom > Top;
	}
	FSlateRect IntersectionWith(const FSlateRect& Other) const;
	bool operator==(const FSlateRect& Other) const = default;
};

// Where a widget was placed: its size in its own units, and where its top-left corner lands in the window with the
// scale that its ancestors applied. A child's geometry is made from its parent's.
struct FGeometry
{
	FGeometry() = default;
	static FGeometry MakeRoot(const FVector2D& InLocalSize, float InScale = 1.0f);

	// A child placed at Offset (in this geometry's units) with its own size and an extra scale of its own.
	FGeometry MakeChild(const FVector2D& ChildOffset, const FVector2D& ChildSize, float ChildScale = 1.0f) const;

	const FVector2D& GetLocalSize() const { return Size; }
	const FVector2D& GetAbsolutePosition() const { return AbsolutePosition; }
	FVector2D GetAbsoluteSize() const { return Size * Scale; }
	float GetAccumulatedLayoutScale() const { return Scale; }
	FSlateRect GetLayoutBoundingRect() const;
	FVector2D AbsoluteToLocal(const FVector2D& AbsoluteCoordinate) const { return (AbsoluteCoordinate - AbsolutePosition) / Scale; }
	FVector2D LocalToAbsolute(const FVector2D& LocalCoordinate) const { return AbsolutePosition + LocalCoordinate * Scale; }
	bool IsUnderLocation(const FVector2D& AbsoluteCoordinate) const { return GetLayoutBoundingRect().ContainsPoint(AbsoluteCoordinate); }

	FVector2D Size = FVector2D::ZeroVector;
	FVector2D AbsolutePosition = FVector2D::ZeroVector;
	float Scale = 1.0f;
};
