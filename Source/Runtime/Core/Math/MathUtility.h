#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathFwd.h"

#include <cmath>
#include <type_traits>

// Engine constants. The UE_ forms are the current names; the short forms stay for code written against the older ones.
inline constexpr float UE_PI = 3.1415926535897932f;
inline constexpr float UE_INV_PI = 0.31830988618f;
inline constexpr float UE_HALF_PI = 1.57079632679f;
inline constexpr float UE_TWO_PI = 6.28318530717f;
inline constexpr float UE_SMALL_NUMBER = 1.e-8f;
inline constexpr float UE_KINDA_SMALL_NUMBER = 1.e-4f;
inline constexpr float UE_BIG_NUMBER = 3.4e+38f;
inline constexpr float UE_EULERS_NUMBER = 2.71828182845904523536f;
inline constexpr float UE_MAX_FLT = 3.402823466e+38f;
inline constexpr float UE_DELTA = 0.00001f;
inline constexpr double UE_DOUBLE_PI = 3.141592653589793238462643383279502884;
inline constexpr double UE_DOUBLE_INV_PI = 0.31830988618379067154;
inline constexpr double UE_DOUBLE_HALF_PI = 1.57079632679489661923;
inline constexpr double UE_DOUBLE_TWO_PI = 6.28318530717958647692;
inline constexpr double UE_DOUBLE_SMALL_NUMBER = 1.e-8;
inline constexpr double UE_DOUBLE_KINDA_SMALL_NUMBER = 1.e-4;
inline constexpr double UE_DOUBLE_BIG_NUMBER = 3.4e+38;
inline constexpr double UE_DOUBLE_DELTA = 0.00001;
inline constexpr float UE_THRESH_POINT_ON_PLANE = 0.10f;
inline constexpr float UE_THRESH_VECTOR_NORMALIZED = 0.01f;
inline constexpr float UE_THRESH_QUAT_NORMALIZED = 0.01f;

inline constexpr float PI = UE_PI;
inline constexpr float INV_PI = UE_INV_PI;
inline constexpr float HALF_PI = UE_HALF_PI;
inline constexpr float TWO_PI = UE_TWO_PI;
inline constexpr float SMALL_NUMBER = UE_SMALL_NUMBER;
inline constexpr float KINDA_SMALL_NUMBER = UE_KINDA_SMALL_NUMBER;
inline constexpr float BIG_NUMBER = UE_BIG_NUMBER;
inline constexpr float EULERS_NUMBER = UE_EULERS_NUMBER;
inline constexpr float MAX_FLT = UE_MAX_FLT;
inline constexpr float DELTA = UE_DELTA;
inline constexpr double DOUBLE_PI = UE_DOUBLE_PI;
inline constexpr double DOUBLE_SMALL_NUMBER = UE_DOUBLE_SMALL_NUMBER;
inline constexpr double DOUBLE_KINDA_SMALL_NUMBER = UE_DOUBLE_KINDA_SMALL_NUMBER;
inline constexpr float THRESH_VECTOR_NORMALIZED = UE_THRESH_VECTOR_NORMALIZED;
inline constexpr float THRESH_QUAT_NORMALIZED = UE_THRESH_QUAT_NORMALIZED;

namespace UE::Math::Private
{
template <typename A, typename B>
concept MixedArithmetic = std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !std::is_same_v<A, B>;

// float when every argument fits in float, otherwise double.
template <typename... Types>
using TFloatOf = std::conditional_t<std::is_same_v<std::common_type_t<Types..., float>, float>, float, double>;

// Out-of-range and NaN inputs give INT32_MIN, as the x86 conversion does, instead of undefined behaviour.
constexpr int32 SaturatingTruncToInt32(double Value)
{
	return (Value > -2147483649.0 && Value < 2147483648.0) ? static_cast<int32>(Value) : INT32_MIN;
}
} // namespace UE::Math::Private

// The engine's math library: engine rounding and interpolation rules, and the process random source.
struct FMath
{
	// Comparison and sign

	template <typename T>
	static constexpr T Min(const T A, const T B)
	{
		return A <= B ? A : B;
	}
	template <typename T>
	static constexpr T Max(const T A, const T B)
	{
		return A >= B ? A : B;
	}
	template <typename A, typename B>
		requires UE::Math::Private::MixedArithmetic<A, B>
	static constexpr std::common_type_t<A, B> Min(const A X, const B Y)
	{
		// Compared here: naming the common type as the template argument would pick this overload again.
		const std::common_type_t<A, B> CX = X;
		const std::common_type_t<A, B> CY = Y;
		return CX <= CY ? CX : CY;
	}
	template <typename A, typename B>
		requires UE::Math::Private::MixedArithmetic<A, B>
	static constexpr std::common_type_t<A, B> Max(const A X, const B Y)
	{
		const std::common_type_t<A, B> CX = X;
		const std::common_type_t<A, B> CY = Y;
		return CX >= CY ? CX : CY;
	}
	template <typename T>
	static constexpr T Min3(const T A, const T B, const T C)
	{
		return Min(Min(A, B), C);
	}
	template <typename T>
	static constexpr T Max3(const T A, const T B, const T C)
	{
		return Max(Max(A, B), C);
	}

	// NaN compares false both ways, so a NaN input comes back as Max.
	template <typename T>
	static constexpr T Clamp(const T X, const T MinValue, const T MaxValue)
	{
		return X < MinValue ? MinValue : (X < MaxValue ? X : MaxValue);
	}
	template <typename T, typename U, typename V>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && std::is_arithmetic_v<V> &&
				 !(std::is_same_v<T, U> && std::is_same_v<T, V>))
	static constexpr std::common_type_t<T, U, V> Clamp(const T X, const U MinValue, const V MaxValue)
	{
		using R = std::common_type_t<T, U, V>;
		return Clamp<R>(static_cast<R>(X), static_cast<R>(MinValue), static_cast<R>(MaxValue));
	}

	template <typename T>
	static constexpr T Abs(const T A)
	{
		return A < T(0) ? -A : A;
	}
	template <typename T>
	static constexpr T Sign(const T A)
	{
		return A > T(0) ? T(1) : (A < T(0) ? T(-1) : T(0));
	}
	template <typename T>
	static constexpr T Square(const T A)
	{
		return A * A;
	}
	template <typename T>
	static constexpr T Cube(const T A)
	{
		return A * A * A;
	}

	static bool IsFinite(float A) { return std::isfinite(A); }
	static bool IsFinite(double A) { return std::isfinite(A); }
	static bool IsNaN(float A) { return std::isnan(A); }
	static bool IsNaN(double A) { return std::isnan(A); }

	static constexpr bool IsNearlyEqual(float A, float B, float Tolerance = UE_SMALL_NUMBER) { return Abs(A - B) <= Tolerance; }
	static constexpr bool IsNearlyEqual(double A, double B, double Tolerance = UE_DOUBLE_SMALL_NUMBER)
	{
		return Abs(A - B) <= Tolerance;
	}
	// Mixed float/double arguments (a double against KINDA_SMALL_NUMBER) compare in the wider type.
	template <typename T, typename U>
		requires UE::Math::Private::MixedArithmetic<T, U>
	static constexpr bool IsNearlyEqual(T A, U B)
	{
		using R = UE::Math::Private::TFloatOf<T, U>;
		return IsNearlyEqual(static_cast<R>(A), static_cast<R>(B));
	}
	template <typename T, typename U, typename V>
		requires(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && std::is_arithmetic_v<V> &&
				 !(std::is_same_v<T, U> && std::is_same_v<T, V>))
	static constexpr bool IsNearlyEqual(T A, U B, V Tolerance)
	{
		using R = UE::Math::Private::TFloatOf<T, U, V>;
		return Abs(static_cast<R>(A) - static_cast<R>(B)) <= static_cast<R>(Tolerance);
	}
	static constexpr bool IsNearlyZero(float Value, float Tolerance = UE_SMALL_NUMBER) { return Abs(Value) <= Tolerance; }
	static constexpr bool IsNearlyZero(double Value, double Tolerance = UE_DOUBLE_SMALL_NUMBER) { return Abs(Value) <= Tolerance; }
	template <typename T, typename U>
		requires UE::Math::Private::MixedArithmetic<T, U>
	static constexpr bool IsNearlyZero(T Value, U Tolerance)
	{
		using R = UE::Math::Private::TFloatOf<T, U>;
		return Abs(static_cast<R>(Value)) <= static_cast<R>(Tolerance);
	}
	template <typename T>
		requires std::is_integral_v<T>
	static constexpr bool IsPowerOfTwo(T Value)
	{
		return Value > 0 && (Value & (Value - 1)) == 0;
	}

	// Rounding. RoundToInt rounds halves up (floor(x + 0.5)), so -1.5 becomes -1, as in the engine.

	static int32 TruncToInt(float F) { return UE::Math::Private::SaturatingTruncToInt32(F); }
	static int32 TruncToInt(double F) { return UE::Math::Private::SaturatingTruncToInt32(F); }
	static int32 FloorToInt(float F) { return TruncToInt(std::floor(F)); }
	static int32 FloorToInt(double F) { return TruncToInt(std::floor(F)); }
	static int32 CeilToInt(float F) { return TruncToInt(std::ceil(F)); }
	static int32 CeilToInt(double F) { return TruncToInt(std::ceil(F)); }
	static int32 RoundToInt(float F) { return FloorToInt(F + 0.5f); }
	static int32 RoundToInt(double F) { return FloorToInt(F + 0.5); }
	static float TruncToFloat(float F) { return std::trunc(F); }
	static double TruncToDouble(double F) { return std::trunc(F); }
	static float FloorToFloat(float F) { return std::floor(F); }
	static double FloorToDouble(double F) { return std::floor(F); }
	static double FloorToFloat(double F) { return std::floor(F); }
	static float CeilToFloat(float F) { return std::ceil(F); }
	static double CeilToDouble(double F) { return std::ceil(F); }
	static double CeilToFloat(double F) { return std::ceil(F); }
	static float RoundToFloat(float F) { return std::floor(F + 0.5f); }
	static double RoundToDouble(double F) { return std::floor(F + 0.5); }
	static double RoundToFloat(double F) { return std::floor(F + 0.5); }
	// Fraction toward the next lower integer: always in [0, 1).
	static float Frac(float F) { return F - std::floor(F); }
	static double Frac(double F) { return F - std::floor(F); }
	// Fraction with the sign of the input.
	static float Fractional(float F) { return F - std::trunc(F); }
	static double Fractional(double F) { return F - std::trunc(F); }

	// Elementary functions

	static float Sqrt(float A) { return std::sqrt(A); }
	static double Sqrt(double A) { return std::sqrt(A); }
	static float InvSqrt(float A) { return 1.0f / std::sqrt(A); }
	static double InvSqrt(double A) { return 1.0 / std::sqrt(A); }
	static float Sin(float A) { return std::sin(A); }
	static double Sin(double A) { return std::sin(A); }
	static float Cos(float A) { return std::cos(A); }
	static double Cos(double A) { return std::cos(A); }
	static float Tan(float A) { return std::tan(A); }
	static double Tan(double A) { return std::tan(A); }
	static void SinCos(float* OutSin, float* OutCos, float A)
	{
		*OutSin = std::sin(A);
		*OutCos = std::cos(A);
	}
	static void SinCos(double* OutSin, double* OutCos, double A)
	{
		*OutSin = std::sin(A);
		*OutCos = std::cos(A);
	}
	// Inputs a rounding step outside [-1, 1] are clamped rather than giving NaN.
	static float Asin(float A) { return std::asin(Clamp(A, -1.0f, 1.0f)); }
	static double Asin(double A) { return std::asin(Clamp(A, -1.0, 1.0)); }
	static float Acos(float A) { return std::acos(Clamp(A, -1.0f, 1.0f)); }
	static double Acos(double A) { return std::acos(Clamp(A, -1.0, 1.0)); }
	static float Atan(float A) { return std::atan(A); }
	static double Atan(double A) { return std::atan(A); }
	static float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static double Atan2(double Y, double X) { return std::atan2(Y, X); }
	static float Pow(float A, float B) { return std::pow(A, B); }
	static double Pow(double A, double B) { return std::pow(A, B); }
	static float Exp(float A) { return std::exp(A); }
	static double Exp(double A) { return std::exp(A); }
	static float Exp2(float A) { return std::exp2(A); }
	static double Exp2(double A) { return std::exp2(A); }
	static float Loge(float A) { return std::log(A); }
	static double Loge(double A) { return std::log(A); }
	static float LogX(float Base, float A) { return std::log(A) / std::log(Base); }
	static double LogX(double Base, double A) { return std::log(A) / std::log(Base); }
	static float Log2(float A) { return std::log2(A); }
	static double Log2(double A) { return std::log2(A); }
	// C fmod, except that a divisor within SMALL_NUMBER of zero gives 0 instead of NaN.
	static float Fmod(float X, float Y);
	static double Fmod(double X, double Y);

	// Integers go to the double forms, so FMath::Sqrt(2) is not ambiguous.
	template <typename T>
		requires std::is_integral_v<T>
	static double Sqrt(T A)
	{
		return Sqrt(static_cast<double>(A));
	}
	template <typename T, typename U>
		requires UE::Math::Private::MixedArithmetic<T, U>
	static auto Pow(T A, U B)
	{
		using R = UE::Math::Private::TFloatOf<T, U>;
		return Pow(static_cast<R>(A), static_cast<R>(B));
	}
	template <typename T, typename U>
		requires UE::Math::Private::MixedArithmetic<T, U>
	static auto Atan2(T Y, U X)
	{
		using R = UE::Math::Private::TFloatOf<T, U>;
		return Atan2(static_cast<R>(Y), static_cast<R>(X));
	}

	// Angles

	static constexpr float DegreesToRadians(float Degrees) { return Degrees * (UE_PI / 180.0f); }
	static constexpr double DegreesToRadians(double Degrees) { return Degrees * (UE_DOUBLE_PI / 180.0); }
	static constexpr float RadiansToDegrees(float Radians) { return Radians * (180.0f / UE_PI); }
	static constexpr double RadiansToDegrees(double Radians) { return Radians * (180.0 / UE_DOUBLE_PI); }
	// Into [-180, 180]; works for any finite angle without looping.
	static float UnwindDegrees(float Degrees);
	static double UnwindDegrees(double Degrees);
	static float UnwindRadians(float Radians);
	static double UnwindRadians(double Radians);
	// Signed shortest turn from A1 to A2, in [-180, 180].
	static float FindDeltaAngleDegrees(float A1, float A2) { return UnwindDegrees(A2 - A1); }
	static double FindDeltaAngleDegrees(double A1, double A2) { return UnwindDegrees(A2 - A1); }
	static float FindDeltaAngleRadians(float A1, float A2) { return UnwindRadians(A2 - A1); }
	static double FindDeltaAngleRadians(double A1, double A2) { return UnwindRadians(A2 - A1); }

	// Ranges and blending

	template <typename T, typename U>
	static constexpr T Lerp(const T& A, const T& B, const U& Alpha)
	{
		return static_cast<T>(A + Alpha * (B - A));
	}
	// Mixed float/double ends blend in the wider type.
	template <typename T1, typename T2, typename U>
		requires UE::Math::Private::MixedArithmetic<T1, T2> && std::is_arithmetic_v<U>
	static constexpr auto Lerp(const T1 A, const T2 B, const U Alpha)
	{
		using R = UE::Math::Private::TFloatOf<T1, T2>;
		return Lerp(static_cast<R>(A), static_cast<R>(B), Alpha);
	}
	// Where Value lies between Min and Max as a fraction; a degenerate range counts as a step at Max.
	static double GetRangePct(double MinValue, double MaxValue, double Value);
	static double GetRangePct(const FVector2D& Range, double Value);
	static double GetRangeValue(const FVector2D& Range, double Pct);
	static double GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value);
	static double GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value);

	// Frame-rate aware easing toward a target: each call covers DeltaTime * Speed of the remaining distance
	// (all of it once that reaches 1); a Speed of zero or less, or a remaining distance whose square is below
	// SMALL_NUMBER, gives the target itself. Mixed float/double arguments compute in double.
	template <typename T1, typename T2, typename T3, typename T4>
		requires(std::is_arithmetic_v<T1> && std::is_arithmetic_v<T2> && std::is_arithmetic_v<T3> && std::is_arithmetic_v<T4>)
	static auto FInterpTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed)
	{
		using R = UE::Math::Private::TFloatOf<T1, T2, T3, T4>;
		if (InterpSpeed <= 0)
		{
			return static_cast<R>(Target);
		}
		const R Dist = static_cast<R>(Target) - static_cast<R>(Current);
		if (Square(Dist) < static_cast<R>(UE_SMALL_NUMBER))
		{
			return static_cast<R>(Target);
		}
		const R Alpha = Clamp<R>(static_cast<R>(DeltaTime) * static_cast<R>(InterpSpeed), R(0), R(1));
		return static_cast<R>(static_cast<R>(Current) + Dist * Alpha);
	}
	template <typename T1, typename T2, typename T3, typename T4>
		requires(std::is_arithmetic_v<T1> && std::is_arithmetic_v<T2> && std::is_arithmetic_v<T3> && std::is_arithmetic_v<T4>)
	static auto InterpTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed)
	{
		return FInterpTo(Current, Target, DeltaTime, InterpSpeed);
	}
	// Moves at InterpSpeed units per second, never past the target.
	template <typename T1, typename T2, typename T3, typename T4>
		requires(std::is_arithmetic_v<T1> && std::is_arithmetic_v<T2> && std::is_arithmetic_v<T3> && std::is_arithmetic_v<T4>)
	static auto FInterpConstantTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed)
	{
		using R = UE::Math::Private::TFloatOf<T1, T2, T3, T4>;
		const R Dist = static_cast<R>(Target) - static_cast<R>(Current);
		if (Square(Dist) < static_cast<R>(UE_SMALL_NUMBER))
		{
			return static_cast<R>(Target);
		}
		const R Step = static_cast<R>(InterpSpeed) * static_cast<R>(DeltaTime);
		return static_cast<R>(static_cast<R>(Current) + Clamp<R>(Dist, -Step, Step));
	}
	// As FInterpTo per component, snapping once the squared distance is below KINDA_SMALL_NUMBER.
	static FVector VInterpTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed);
	static FVector VInterpConstantTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed);
	static FVector2D Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, double DeltaTime, double InterpSpeed);
	// Turns along the shortest way round; the result is normalized.
	static FRotator RInterpTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed);
	static FRotator RInterpConstantTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed);

	// The process random source: the C library's rand() reduced to 15 bits, the same generator game code that
	// calls rand() directly draws from. Start-up seeds it once from the clock; tests seed it with RandInit.
	// Machines with the same C library give the same sequence for the same seed.
	static void RandInit(int32 Seed);
	// 0 .. 32767.
	static int32 Rand();
	// Rand() / 32767, except that 32767 gives the largest float below 1, so FRand() is always in [0, 1) and
	// TruncToInt(FRand() * N) is always a valid index below N.
	static float FRand();
	// 0 .. A - 1 (0 when A <= 0).
	static int32 RandHelper(int32 A);
	// Min .. Max inclusive, Min + trunc(FRand() * (Max - Min + 1)); Min when the range is empty.
	static int32 RandRange(int32 MinValue, int32 MaxValue);
	static float RandRange(float MinValue, float MaxValue) { return FRandRange(MinValue, MaxValue); }
	static double RandRange(double MinValue, double MaxValue) { return FRandRange(MinValue, MaxValue); }
	// Min + (Max - Min) * FRand(); rounding can make it reach Max itself.
	static float FRandRange(float MinValue, float MaxValue);
	static double FRandRange(double MinValue, double MaxValue);
	template <typename T, typename U>
		requires UE::Math::Private::MixedArithmetic<T, U>
	static auto FRandRange(T MinValue, U MaxValue)
	{
		using R = UE::Math::Private::TFloatOf<T, U>;
		return FRandRange(static_cast<R>(MinValue), static_cast<R>(MaxValue));
	}
	static bool RandBool();
	// Uniform unit vector, by rejection sampling inside the unit sphere.
	static FVector VRand();
	// Uniform unit vector within ConeHalfAngleRad of Dir (Dir itself, normalised, for a zero angle).
	static FVector VRandCone(const FVector& Dir, float ConeHalfAngleRad);

	// A separate seeded fraction generator, independent of Rand(): same step as FRandomStream, low 23 bits.
	static void SRandInit(int32 Seed);
	static int32 GetRandSeed();
	static float SRand();
};

namespace UE::Math::Private
{
// The engine's unit vector draw, shared by FMath and FRandomStream: points of the cube [-1, 1)^3 are drawn until one
// lies inside the unit sphere (and not at its centre), then scaled onto it. All in float, as the engine computes it.
template <typename FractionSource>
void DrawUnitVector(FractionSource&& NextFraction, float& OutX, float& OutY, float& OutZ)
{
	float LengthSquared;
	do
	{
		OutX = NextFraction() * 2.0f - 1.0f;
		OutY = NextFraction() * 2.0f - 1.0f;
		OutZ = NextFraction() * 2.0f - 1.0f;
		LengthSquared = OutX * OutX + OutY * OutY + OutZ * OutZ;
	} while (LengthSquared > 1.0f || LengthSquared < UE_KINDA_SMALL_NUMBER);
	const float Scale = 1.0f / std::sqrt(LengthSquared);
	OutX *= Scale;
	OutY *= Scale;
	OutZ *= Scale;
}
} // namespace UE::Math::Private
