/*
 * Provides 3D vector arithmetic, lengths, normalization and tolerant comparison, templated on the
 * floating-point type. The compound assignments and named functions such as CrossProduct and Dist
 * are thin layers over the binary operators and size functions, so a change to one of those
 * reaches its wrappers. The safe normals test the squared length first and take a square root only
 * when they have to scale. Orientation and text members are only declared here; Vector.cpp defines
 * them and instantiates them for float and double.
 */
#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector2D.h"
#include "Core/String.h"
#include "Core/TypeHash.h"

namespace UE::Math
{
// A 3D vector: FVector (double, the engine's world precision) and FVector3f (float). The engine's axes: X forward,
// Y right, Z up.
template <typename T>
struct TVector
{
	static_assert(std::is_floating_point_v<T>, "TVector holds float or double components");
	using FReal = T;

	// The zero defaults make TVector() the zero vector, which the safe-normal and clamping
	// functions return as their fallback.
	T X = 0;
	T Y = 0;
	T Z = 0;

	static const TVector ZeroVector;
	static const TVector OneVector;
	static const TVector UpVector;
	static const TVector DownVector;
	static const TVector ForwardVector;
	static const TVector BackwardVector;
	static const TVector RightVector;
	static const TVector LeftVector;
	static const TVector XAxisVector;
	static const TVector YAxisVector;
	static const TVector ZAxisVector;

	constexpr TVector() = default;
	constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
	explicit constexpr TVector(T InF) : X(InF), Y(InF), Z(InF) {}
	explicit constexpr TVector(EForceInit) {}
	constexpr TVector(const TVector2<T>& V, T InZ) : X(V.X), Y(V.Y), Z(InZ) {}
	// Converts between the float and double forms. Being explicit, it keeps the rounding visible
	// at the call: 16777217.0 becomes 16777216 as a float.
	template <typename U>
		requires(!std::is_same_v<T, U>)
	explicit constexpr TVector(const TVector<U>& Other)
		: X(static_cast<T>(Other.X)), Y(static_cast<T>(Other.Y)), Z(static_cast<T>(Other.Z))
	{
	}

	constexpr TVector operator+(const TVector& V) const { return TVector(X + V.X, Y + V.Y, Z + V.Z); }
	constexpr TVector operator-(const TVector& V) const { return TVector(X - V.X, Y - V.Y, Z - V.Z); }
	// Multiplies per component and is not a dot product: (1, 2, 3) * (4, 5, 6) is (4, 10, 18),
	// while | gives 32.
	constexpr TVector operator*(const TVector& V) const { return TVector(X * V.X, Y * V.Y, Z * V.Z); }
	constexpr TVector operator/(const TVector& V) const { return TVector(X / V.X, Y / V.Y, Z / V.Z); }
	constexpr TVector operator-() const { return TVector(-X, -Y, -Z); }
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector operator*(U Scale) const
	{
		return TVector(static_cast<T>(X * Scale), static_cast<T>(Y * Scale), static_cast<T>(Z * Scale));
	}
	// Multiplies by the reciprocal, as the engine does, so V / S and V * (1 / S) agree bit for bit.
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector operator/(U Scale) const
	{
		// Converting Scale before dividing keeps an integer divisor out of integer division:
		// dividing by 4 multiplies by 0.25. A zero Scale makes the reciprocal infinite.
		const T RScale = T(1) / static_cast<T>(Scale);
		return TVector(X * RScale, Y * RScale, Z * RScale);
	}
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector operator+(U Bias) const
	{
		return TVector(static_cast<T>(X + Bias), static_cast<T>(Y + Bias), static_cast<T>(Z + Bias));
	}
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector operator-(U Bias) const
	{
		return TVector(static_cast<T>(X - Bias), static_cast<T>(Y - Bias), static_cast<T>(Z - Bias));
	}
	// Dot product.
	constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	// Cross product.
	constexpr TVector operator^(const TVector& V) const
	{
		// (1, 0, 0) ^ (0, 1, 0) gives Z = 1 * 1 - 0 * 0 = 1, so the result is (0, 0, 1); swapping
		// the operands flips the sign.
		return TVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
	}

	// The binary operator finishes a temporary before the assignment writes any component, so V
	// may be this same vector. The other compound assignments work the same way.
	constexpr TVector& operator+=(const TVector& V) { return *this = *this + V; }
	constexpr TVector& operator-=(const TVector& V) { return *this = *this - V; }
	constexpr TVector& operator*=(const TVector& V) { return *this = *this * V; }
	constexpr TVector& operator/=(const TVector& V) { return *this = *this / V; }
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector& operator*=(U Scale)
	{
		return *this = *this * Scale;
	}
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr TVector& operator/=(U Scale)
	{
		return *this = *this / Scale;
	}

	// Exact comparison; use Equals for a tolerance.
	constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const TVector& V) const { return !(*this == V); }
	T& operator[](int32 Index)
	{
		check(Index >= 0 && Index < 3);
		// Anything other than 0 or 1 selects Z, so it is the check that rejects an index such as
		// 3.
		return Index == 0 ? X : (Index == 1 ? Y : Z);
	}
	T operator[](int32 Index) const
	{
		check(Index >= 0 && Index < 3);
		return Index == 0 ? X : (Index == 1 ? Y : Z);
	}

	// The operators | and ^ bind more loosely than + and the comparisons, so A | B > 0 groups as A
	// | (B > 0). The named functions need no extra parentheses.
	static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }
	static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }
	static T Dist(const TVector& A, const TVector& B) { return (B - A).Size(); }
	static T Distance(const TVector& A, const TVector& B) { return Dist(A, B); }
	// Avoids the square root, so compare it with a squared limit: closer than 5 means DistSquared
	// below 25.
	static constexpr T DistSquared(const TVector& A, const TVector& B) { return (B - A).SizeSquared(); }
	// Distances in the horizontal (XY) plane.
	static T Dist2D(const TVector& A, const TVector& B) { return (B - A).Size2D(); }
	static T DistXY(const TVector& A, const TVector& B) { return Dist2D(A, B); }
	static constexpr T DistSquared2D(const TVector& A, const TVector& B) { return (B - A).SizeSquared2D(); }
	static constexpr T DistSquaredXY(const TVector& A, const TVector& B) { return DistSquared2D(A, B); }
	static constexpr TVector Max(const TVector& A, const TVector& B)
	{
		return TVector(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y), FMath::Max(A.Z, B.Z));
	}
	static constexpr TVector Min(const TVector& A, const TVector& B)
	{
		return TVector(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y), FMath::Min(A.Z, B.Z));
	}

	void Set(T InX, T InY, T InZ)
	{
		X = InX;
		Y = InY;
		Z = InZ;
	}
	T Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
	T Length() const { return Size(); }
	constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
	constexpr T SquaredLength() const { return SizeSquared(); }
	T Size2D() const { return std::sqrt(X * X + Y * Y); }
	constexpr T SizeSquared2D() const { return X * X + Y * Y; }
	constexpr T GetMax() const { return FMath::Max3(X, Y, Z); }
	constexpr T GetMin() const { return FMath::Min3(X, Y, Z); }
	// Ignores the sign: (-5, 2, 3) gives 5 here, while GetMax gives 3.
	constexpr T GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr T GetAbsMin() const { return FMath::Min3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr TVector GetAbs() const { return TVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr TVector ComponentMin(const TVector& V) const { return Min(*this, V); }
	constexpr TVector ComponentMax(const TVector& V) const { return Max(*this, V); }

	// Unit vector in the same direction; zero when the squared length is below Tolerance. An exactly unit-length
	// vector comes back unchanged.
	TVector GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER)) const
	{
		const T SquareSum = SizeSquared();
		if (SquareSum == T(1))
		{
			return *this;
		}
		// Tolerance is compared with the squared length: at 0.01, a vector of length 0.05 has
		// 0.0025 and becomes zero. Keep it above zero, because with a Tolerance of 0 the zero
		// vector passes this test and reaches the division.
		if (SquareSum < Tolerance)
		{
			return TVector();
		}
		return *this * (T(1) / std::sqrt(SquareSum));
	}
	// Unit vector of the horizontal part (Z = 0); zero when that part is too short.
	TVector GetSafeNormal2D(T Tolerance = T(UE_SMALL_NUMBER)) const
	{
		const T SquareSum = SizeSquared2D();
		if (SquareSum == T(1))
		{
			// Z has to be dropped even though no scaling is needed: (1, 0, 5) must give (1, 0, 0),
			// so returning *this would be wrong here.
			return TVector(X, Y, 0);
		}
		if (SquareSum < Tolerance)
		{
			return TVector();
		}
		const T Scale = T(1) / std::sqrt(SquareSum);
		return TVector(X * Scale, Y * Scale, 0);
	}
	// No length check: for vectors known not to be zero.
	TVector GetUnsafeNormal() const { return *this * (T(1) / std::sqrt(SizeSquared())); }
	// Normalizes in place when the squared length exceeds Tolerance; otherwise leaves the vector and returns false.
	bool Normalize(T Tolerance = T(UE_SMALL_NUMBER))
	{
		const T SquareSum = SizeSquared();
		// The strict comparison also turns away a zero vector when Tolerance is 0, and a NaN
		// length, since both make it false.
		if (SquareSum > Tolerance)
		{
			*this = *this * (T(1) / std::sqrt(SquareSum));
			return true;
		}
		return false;
	}
	// Measures the squared length, where an error counts about double: a length of 1.01 gives
	// 1.0201 and so differs by 0.0201.
	bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < T(UE_THRESH_VECTOR_NORMALIZED); }
	// Shortened to MaxSize when longer; zero when MaxSize is below KINDA_SMALL_NUMBER.
	TVector GetClampedToMaxSize(T MaxSize) const
	{
		if (MaxSize < T(UE_KINDA_SMALL_NUMBER))
		{
			return TVector();
		}
		const T SquareSum = SizeSquared();
		if (SquareSum > MaxSize * MaxSize)
		{
			// For (3, 4, 0) and MaxSize 2.5, 25 exceeds 6.25 and the factor is 2.5 * 0.2 = 0.5,
			// giving (1.5, 2, 0).
			return *this * (MaxSize * (T(1) / std::sqrt(SquareSum)));
		}
		return *this;
	}
	// Length clamped into [MinSize, MaxSize]; a zero vector stays zero.
	TVector GetClampedToSize(T MinSize, T MaxSize) const
	{
		const T VectorSize = Size();
		// A vector this short has no usable direction to stretch to MinSize, and dividing by its
		// length below could blow up.
		if (VectorSize <= T(UE_SMALL_NUMBER))
		{
			return TVector();
		}
		return *this * (FMath::Clamp(VectorSize, MinSize, MaxSize) / VectorSize);
	}

	bool Equals(const TVector& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
	}
	bool AllComponentsEqual(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
	{
		// All three pairs are needed because closeness does not carry over: with Tolerance 1, (0,
		// 1, 2) passes for X-Y and Y-Z but fails for X-Z.
		return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
	}
	bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
	}
	constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
	// Infinite components count too, since isfinite rejects both infinity and NaN.
	bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z); }

	// The rotation that points X along this direction: yaw and pitch in degrees, roll 0.
	FRotator Rotation() const;
	FRotator ToOrientationRotator() const;
	FQuat ToOrientationQuat() const;

	// "X=%3.3f Y=%3.3f Z=%3.3f".
	FString ToString() const;
	// Reads the ToString form; false (leaving the vector unchanged) when X=, Y= or Z= is missing.
	bool InitFromString(const FString& InSourceString);
};

// The constexpr constructor and constant arguments let these constants be initialized before any
// dynamic initializer runs, so other globals can use them while they are being set up.
template <typename T>
const TVector<T> TVector<T>::ZeroVector(0, 0, 0);
template <typename T>
const TVector<T> TVector<T>::OneVector(1, 1, 1);
template <typename T>
const TVector<T> TVector<T>::UpVector(0, 0, 1);
template <typename T>
const TVector<T> TVector<T>::DownVector(0, 0, -1);
template <typename T>
const TVector<T> TVector<T>::ForwardVector(1, 0, 0);
template <typename T>
const TVector<T> TVector<T>::BackwardVector(-1, 0, 0);
template <typename T>
const TVector<T> TVector<T>::RightVector(0, 1, 0);
template <typename T>
const TVector<T> TVector<T>::LeftVector(0, -1, 0);
template <typename T>
const TVector<T> TVector<T>::XAxisVector(1, 0, 0);
template <typename T>
const TVector<T> TVector<T>::YAxisVector(0, 1, 0);
template <typename T>
const TVector<T> TVector<T>::ZAxisVector(0, 0, 1);

template <typename T, typename U>
	requires std::is_arithmetic_v<U>
constexpr TVector<T> operator*(U Scale, const TVector<T>& V)
{
	return V * Scale;
}

// Defined here because Vector2D.h is included by this header and cannot see the members of
// TVector; code that uses this conversion has to include Vector.h.
template <typename T>
inline TVector2<T>::TVector2(const TVector<T>& V) : X(V.X), Y(V.Y)
{
}

// Agrees with operator==, not with Equals: two vectors within tolerance can hash differently. The
// :: is needed because this template hides the global overloads for plain numbers inside the
// namespace.
template <typename T>
uint32 GetTypeHash(const TVector<T>& V)
{
	// +0 and -0 compare equal, so they must hash alike.
	return HashCombine(HashCombine(::GetTypeHash(V.X + T(0)), ::GetTypeHash(V.Y + T(0))), ::GetTypeHash(V.Z + T(0)));
}

} // namespace UE::Math
