/*
 * Provides four-component arithmetic in double precision, in which the operators, Size and Equals
 * treat W like the other components. Size3, SizeSquared3, IsNearlyZero3 and ToVector leave W out.
 * ToVector does not divide by W either, so a homogeneous point whose W is not 1 has to be divided
 * first.
 */
#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

// A four-component vector (double), for homogeneous points and packed shader parameters.
struct FVector4
{
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;
	double W = 0.0;

	// W is 0 here but defaults to 1 in the X, Y, Z constructor, so FVector4() and FVector4(0, 0,
	// 0) are not equal.
	constexpr FVector4() = default;
	constexpr FVector4(double InX, double InY, double InZ, double InW = 1.0) : X(InX), Y(InY), Z(InZ), W(InW) {}
	explicit constexpr FVector4(EForceInit) {}
	// A point (W = 1) by default.
	constexpr FVector4(const FVector& V, double InW = 1.0) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}

	constexpr FVector4 operator+(const FVector4& V) const { return FVector4(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
	// Subtracting two points with W = 1 leaves W = 0, a direction in homogeneous terms; adding
	// them gives W = 2.
	constexpr FVector4 operator-(const FVector4& V) const { return FVector4(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
	constexpr FVector4 operator*(const FVector4& V) const { return FVector4(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
	constexpr FVector4 operator*(double Scale) const { return FVector4(X * Scale, Y * Scale, Z * Scale, W * Scale); }
	constexpr FVector4 operator/(double Scale) const
	{
		// One division serves all four components, and a zero Scale makes the reciprocal infinite.
		const double RScale = 1.0 / Scale;
		return FVector4(X * RScale, Y * RScale, Z * RScale, W * RScale);
	}
	constexpr FVector4 operator-() const { return FVector4(-X, -Y, -Z, -W); }
	constexpr FVector4& operator+=(const FVector4& V) { return *this = *this + V; }
	constexpr FVector4& operator-=(const FVector4& V) { return *this = *this - V; }
	constexpr FVector4& operator*=(double Scale) { return *this = *this * Scale; }
	constexpr bool operator==(const FVector4& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
	constexpr bool operator!=(const FVector4& V) const { return !(*this == V); }
	double& operator[](int32 Index)
	{
		check(Index >= 0 && Index < 4);
		return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W));
	}
	double operator[](int32 Index) const
	{
		check(Index >= 0 && Index < 4);
		return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W));
	}

	// The XYZ part.
	constexpr FVector ToVector() const { return FVector(X, Y, Z); }
	// Includes W, so the origin as a point, (0, 0, 0, 1), has Size 1 but Size3 0.
	double Size() const { return std::sqrt(SizeSquared()); }
	constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	double Size3() const { return std::sqrt(SizeSquared3()); }
	constexpr double SizeSquared3() const { return X * X + Y * Y + Z * Z; }
	bool Equals(const FVector4& V, double Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance &&
			   FMath::Abs(W - V.W) <= Tolerance;
	}
	// Ignores W, so (0, 0, 0, 1) counts as nearly zero here.
	bool IsNearlyZero3(double Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
	}
	// Infinity in any component, W included, also returns true.
	bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || !std::isfinite(W); }

	// "X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f".
	FString ToString() const { return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f"), X, Y, Z, W); }
};

constexpr FVector4 operator*(double Scale, const FVector4& V)
{
	return V * Scale;
}
