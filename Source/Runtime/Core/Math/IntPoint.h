/*
 * Provides an integer pair whose operators work per component and return new points. The compound
 * forms assign the result of the binary ones, so a rule such as truncating division is written
 * once. The hash is built from the same two fields that equality compares, so equal points hash
 * alike.
 */
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "Core/TypeHash.h"

// A pair of integers: grid cells, screen resolutions.
struct FIntPoint
{
	int32 X = 0;
	int32 Y = 0;

	static const FIntPoint ZeroValue;
	// An ordinary value to the operators; nothing here treats it specially.
	static const FIntPoint NoneValue;

	constexpr FIntPoint() = default;
	constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
	// Explicit, so that a lone integer does not silently become a point.
	explicit constexpr FIntPoint(int32 InXY) : X(InXY), Y(InXY) {}

	constexpr FIntPoint operator+(const FIntPoint& Other) const { return FIntPoint(X + Other.X, Y + Other.Y); }
	constexpr FIntPoint operator-(const FIntPoint& Other) const { return FIntPoint(X - Other.X, Y - Other.Y); }
	// Computed in plain int32, so both products must fit; only SizeSquared widens.
	constexpr FIntPoint operator*(int32 Scale) const { return FIntPoint(X * Scale, Y * Scale); }
	// Integer division, truncating toward zero.
	constexpr FIntPoint operator/(int32 Divisor) const { return FIntPoint(X / Divisor, Y / Divisor); }
	constexpr FIntPoint operator-() const { return FIntPoint(-X, -Y); }
	constexpr FIntPoint& operator+=(const FIntPoint& Other) { return *this = *this + Other; }
	constexpr FIntPoint& operator-=(const FIntPoint& Other) { return *this = *this - Other; }
	constexpr FIntPoint& operator*=(int32 Scale) { return *this = *this * Scale; }
	// Divisor must not be zero. (-7, 7) divided by 2 becomes (-3, 3).
	constexpr FIntPoint& operator/=(int32 Divisor) { return *this = *this / Divisor; }
	constexpr bool operator==(const FIntPoint& Other) const { return X == Other.X && Y == Other.Y; }
	constexpr bool operator!=(const FIntPoint& Other) const { return !(*this == Other); }
	// Returns a reference, so Point[1] = 4 writes Y.
	int32& operator[](int32 Index)
	{
		check(Index >= 0 && Index < 2);
		return Index == 0 ? X : Y;
	}
	int32 operator[](int32 Index) const
	{
		check(Index >= 0 && Index < 2);
		return Index == 0 ? X : Y;
	}

	constexpr int32 GetMax() const { return X > Y ? X : Y; }
	constexpr int32 GetMin() const { return X < Y ? X : Y; }
	// Takes each axis separately, so the result can be neither input: (1, 5) and (3, 2) give (1,
	// 2).
	constexpr FIntPoint ComponentMin(const FIntPoint& Other) const
	{
		return FIntPoint(X < Other.X ? X : Other.X, Y < Other.Y ? Y : Other.Y);
	}
	constexpr FIntPoint ComponentMax(const FIntPoint& Other) const
	{
		return FIntPoint(X > Other.X ? X : Other.X, Y > Other.Y ? Y : Other.Y);
	}
	// Squared length as int64, so large coordinates do not overflow.
	constexpr int64 SizeSquared() const { return int64(X) * X + int64(Y) * Y; }
	int32 Size() const;

	// "X=%d Y=%d".
	FString ToString() const { return FString::Printf(TEXT("X=%d Y=%d"), X, Y); }
	// Reads the ToString form; false (leaving the point unchanged) when X= or Y= is missing or not an integer.
	bool InitFromString(const FString& InSourceString);
};

// Defined after the struct because a constexpr object needs its complete type.
inline constexpr FIntPoint FIntPoint::ZeroValue(0, 0);
inline constexpr FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);

inline uint32 GetTypeHash(const FIntPoint& Point)
{
	return HashCombine(GetTypeHash(Point.X), GetTypeHash(Point.Y));
}
