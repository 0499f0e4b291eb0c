/*
 * Provides an integer triple with per-component arithmetic, exact comparison, indexing and text
 * conversion. Binary operators return new vectors and the compound ones assign their result back.
 * Equality and the hash both use all three fields, so a new field would have to join both.
 */
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "Core/TypeHash.h"

// Three integers: 3D grid cells.
struct FIntVector
{
	int32 X = 0;
	int32 Y = 0;
	int32 Z = 0;

	static const FIntVector ZeroValue;
	// All three components are INDEX_NONE; a vector with just one such component does not compare
	// equal to it.
	static const FIntVector NoneValue;

	constexpr FIntVector() = default;
	constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
	// Fills all axes with one value; explicit, so an integer is not converted by accident.
	explicit constexpr FIntVector(int32 InValue) : X(InValue), Y(InValue), Z(InValue) {}

	constexpr FIntVector operator+(const FIntVector& Other) const { return FIntVector(X + Other.X, Y + Other.Y, Z + Other.Z); }
	constexpr FIntVector operator-(const FIntVector& Other) const { return FIntVector(X - Other.X, Y - Other.Y, Z - Other.Z); }
	// Each product must fit in int32, as nothing is widened.
	constexpr FIntVector operator*(int32 Scale) const { return FIntVector(X * Scale, Y * Scale, Z * Scale); }
	// Integer division, truncating toward zero.
	constexpr FIntVector operator/(int32 Divisor) const { return FIntVector(X / Divisor, Y / Divisor, Z / Divisor); }
	constexpr FIntVector operator-() const { return FIntVector(-X, -Y, -Z); }
	constexpr FIntVector& operator+=(const FIntVector& Other) { return *this = *this + Other; }
	constexpr FIntVector& operator-=(const FIntVector& Other) { return *this = *this - Other; }
	constexpr FIntVector& operator*=(int32 Scale) { return *this = *this * Scale; }
	// Divisor must not be zero; (-5, 5, 9) divided by 2 becomes (-2, 2, 4).
	constexpr FIntVector& operator/=(int32 Divisor) { return *this = *this / Divisor; }
	constexpr bool operator==(const FIntVector& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
	constexpr bool operator!=(const FIntVector& Other) const { return !(*this == Other); }
	int32& operator[](int32 Index)
	{
		check(Index >= 0 && Index < 3);
		// Any index other than 0 or 1 would land on Z, hence the check above.
		return Index == 0 ? X : (Index == 1 ? Y : Z);
	}
	int32 operator[](int32 Index) const
	{
		check(Index >= 0 && Index < 3);
		return Index == 0 ? X : (Index == 1 ? Y : Z);
	}

	// The larger of X and Y is compared with Z: for (2, 7, 5), Y wins twice and gives 7.
	constexpr int32 GetMax() const { return X > Y ? (X > Z ? X : Z) : (Y > Z ? Y : Z); }
	constexpr int32 GetMin() const { return X < Y ? (X < Z ? X : Z) : (Y < Z ? Y : Z); }
	constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }

	// "X=%d Y=%d Z=%d".
	FString ToString() const { return FString::Printf(TEXT("X=%d Y=%d Z=%d"), X, Y, Z); }
	// Reads the ToString form; false (leaving the vector unchanged) when a component is missing or not an integer.
	bool InitFromString(const FString& InSourceString);
};

inline constexpr FIntVector FIntVector::ZeroValue(0, 0, 0);
inline constexpr FIntVector FIntVector::NoneValue(INDEX_NONE, INDEX_NONE, INDEX_NONE);

inline uint32 GetTypeHash(const FIntVector& Vector)
{
	// Nested so that the hash of X and Y is combined first and Z is then mixed in.
	return HashCombine(HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y)), GetTypeHash(Vector.Z));
}
