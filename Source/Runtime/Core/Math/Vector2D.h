/*
 * Provides 2D vector arithmetic, lengths, rotation and hashing, templated on the floating-point
 * type. The compound assignments and named products forward to the binary operators, and Normalize
 * forwards to GetSafeNormal. Text conversion is defined in Vector2D.cpp, while the conversion from
 * TVector lives in Vector.h, which its callers must include.
 */
#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/String.h"
#include "Core/TypeHash.h"

namespace UE::Math
{
// A 2D vector: FVector2D (double) and FVector2f (float).
template <typename T>
struct TVector2
{
	static_assert(std::is_floating_point_v<T>, "TVector2 holds float or double components");
	using FReal = T;

	T X = 0;
	T Y = 0;

	static const TVector2 ZeroVector;
	// Both components are 1, so its length is about 1.414; Unit45Deg is the constant of length 1.
	static const TVector2 UnitVector;
	static const TVector2 Unit45Deg;

	constexpr TVector2() = default;
	constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
	explicit constexpr TVector2(T InF) : X(InF), Y(InF) {}
	explicit constexpr TVector2(EForceInit) {}
	template <typename U>
		requires(!std::is_same_v<T, U>)
	explicit constexpr TVector2(const TVector2<U>& Other) : X(static_cast<T>(Other.X)), Y(static_cast<T>(Other.Y))
	{
	}
	// Drops Z; defined with TVector.
	explicit TVector2(const TVector<T>& V);

	constexpr TVector2 operator+(const TVector2& V) const { return TVector2(X + V.X, Y + V.Y); }
	constexpr TVector2 operator-(const TVector2& V) const { return TVector2(X - V.X, Y - V.Y); }
	constexpr TVector2 operator*(const TVector2& V) const { return TVector2(X * V.X, Y * V.Y); }
	constexpr TVector2 operator/(const TVector2& V) const { return TVector2(X / V.X, Y / V.Y); }
	constexpr TVector2 operator-() const { return TVector2(-X, -Y); }
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector2 operator*(U Scale) const
	{
		// The product is formed in the common type of T and U and narrowed last, so a double scale
		// keeps its precision until the result is stored as float.
		return TVector2(static_cast<T>(X * Scale), static_cast<T>(Y * Scale));
	}
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector2 operator/(U Scale) const
	{
		// An integer Scale is converted before the division, so dividing by 2 multiplies by 0.5
		// rather than by 1 / 2 = 0.
		const T RScale = T(1) / static_cast<T>(Scale);
		return TVector2(X * RScale, Y * RScale);
	}
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector2 operator+(U Bias) const
	{
		return TVector2(static_cast<T>(X + Bias), static_cast<T>(Y + Bias));
	}
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector2 operator-(U Bias) const
	{
		return TVector2(static_cast<T>(X - Bias), static_cast<T>(Y - Bias));
	}
	// Dot product.
	constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
	// Z of the 3D cross product: positive when V is counter-clockwise from this one.
	constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }

	constexpr TVector2& operator+=(const TVector2& V) { return *this = *this + V; }
	constexpr TVector2& operator-=(const TVector2& V) { return *this = *this - V; }
	constexpr TVector2& operator*=(const TVector2& V) { return *this = *this * V; }
	constexpr TVector2& operator/=(const TVector2& V) { return *this = *this / V; }
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector2& operator*=(U Scale)
	{
		return *this = *this * Scale;
	}
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector2& operator/=(U Scale)
	{
		return *this = *this / Scale;
	}

	// Exact comparison; use Equals for a tolerance.
	constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
	// A vector with a NaN component is unequal even to itself, so this returns true for it.
	constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }
	T& operator[](int32 Index)
	{
		check(Index >= 0 && Index < 2);
		return Index == 0 ? X : Y;
	}
	T operator[](int32 Index) const
	{
		check(Index >= 0 && Index < 2);
		return Index == 0 ? X : Y;
	}

	static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
	// The order of the arguments sets the sign: (1, 0) with (0, 1) gives 1, and the reverse gives
	// -1.
	static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }
	static T Distance(const TVector2& A, const TVector2& B) { return (B - A).Size(); }
	static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return (B - A).SizeSquared(); }
	// Works per component, so the result may be neither input: (1, 5) and (3, 4) give (3, 5).
	static constexpr TVector2 Max(const TVector2& A, const TVector2& B) { return TVector2(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y)); }
	static constexpr TVector2 Min(const TVector2& A, const TVector2& B) { return TVector2(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y)); }

	void Set(T InX, T InY)
	{
		X = InX;
		Y = InY;
	}
	T Size() const { return std::sqrt(X * X + Y * Y); }
	T Length() const { return Size(); }
	constexpr T SizeSquared() const { return X * X + Y * Y; }
	constexpr T SquaredLength() const { return SizeSquared(); }
	constexpr T GetMax() const { return FMath::Max(X, Y); }
	constexpr T GetMin() const { return FMath::Min(X, Y); }
	constexpr T GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
	constexpr TVector2 GetAbs() const { return TVector2(FMath::Abs(X), FMath::Abs(Y)); }
	constexpr TVector2 ComponentMin(const TVector2& V) const { return Min(*this, V); }
	constexpr TVector2 ComponentMax(const TVector2& V) const { return Max(*this, V); }

	// Zero when the squared length is at or below Tolerance.
	TVector2 GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER)) const
	{
		const T SquareSum = SizeSquared();
		// A NaN length fails this test and gives zero, as a squared length equal to Tolerance
		// does. The zero vector therefore never reaches the division, even with a Tolerance of 0.
		if (SquareSum > Tolerance)
		{
			const T Scale = T(1) / std::sqrt(SquareSum);
			return TVector2(X * Scale, Y * Scale);
		}
		return TVector2();
	}
	// Normalizes in place; too short a vector becomes zero.
	void Normalize(T Tolerance = T(UE_SMALL_NUMBER)) { *this = GetSafeNormal(Tolerance); }
	// Turned counter-clockwise by AngleDeg degrees.
	TVector2 GetRotated(T AngleDeg) const
	{
		const T Radians = FMath::DegreesToRadians(AngleDeg);
		const T S = std::sin(Radians);
		const T C = std::cos(Radians);
		// Both results use the old X and Y. Turning (1, 0) by 90 gives C near 0 and S = 1, so the
		// result is (0, 1) up to rounding.
		return TVector2(C * X - S * Y, S * X + C * Y);
	}
	bool Equals(const TVector2& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
	{
		// Tests each axis and not the distance: with Tolerance 1, (0, 0) equals (1, 1) although
		// they are about 1.414 apart.
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
	}
	bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance;
	}
	constexpr bool IsZero() const { return X == 0 && Y == 0; }
	// Returns true for infinite components as well as NaN.
	bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y); }

	// "X=%3.3f Y=%3.3f".
	FString ToString() const;
	// Reads the ToString form; false (leaving the vector unchanged) when X= or Y= is missing.
	bool InitFromString(const FString& InSourceString);
};

template <typename T>
const TVector2<T> TVector2<T>::ZeroVector(0, 0);
template <typename T>
const TVector2<T> TVector2<T>::UnitVector(1, 1);
// Each component is the square root of one half, so the squares add up to 1 up to rounding.
template <typename T>
const TVector2<T> TVector2<T>::Unit45Deg(T(0.70710678118654752440), T(0.70710678118654752440));

// Lets the scale stand on the left, as in 2 * V; T comes from the vector alone, so the scale may
// be an integer or another precision.
template <typename T, typename U>
	requires std::is_arithmetic_v<U>
constexpr TVector2<T> operator*(U Scale, const TVector2<T>& V)
{
	return V * Scale;
}

// Must stay in step with operator==: adding +0 turns -0 into +0 and leaves other values alone. The
// order of components matters to the nesting, X first.
template <typename T>
uint32 GetTypeHash(const TVector2<T>& V)
{
	// +0 and -0 compare equal, so they must hash alike.
	return HashCombine(::GetTypeHash(V.X + T(0)), ::GetTypeHash(V.Y + T(0)));
}

} // namespace UE::Math
