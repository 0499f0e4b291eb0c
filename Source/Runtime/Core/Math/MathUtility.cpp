/*
 * Computes the FMath operations kept out of line: angle wrapping, range mapping, stepping toward a
 * target and random draws. Range mapping is layered, with GetRangePct turning a value into a
 * fraction and GetRangeValue turning a fraction back into a value. Two random sources keep
 * separate state: FRand, the ranges and the vector draws rest on Rand() and the C library, while
 * SRand advances GSRandSeed. Seeding one leaves the other untouched.
 */
#include "Core/Math/MathUtility.h"

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"

#include <bit>
#include <cstdlib>

namespace
{
template <typename T>
T FmodChecked(T X, T Y)
{
	if (FMath::Abs(Y) <= static_cast<T>(UE_SMALL_NUMBER))
	{
		return T(0);
	}
	return std::fmod(X, Y);
}

// One fmod instead of the engine's add/subtract loop: the same result for everyday angles, and no endless loop for
// huge ones.
template <typename T>
T Unwind(T Angle, T HalfTurn)
{
	// fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270
	// becomes -90 and -190 becomes 170, while 180 and -180 both stay.
	T Result = std::fmod(Angle, HalfTurn * T(2));
	if (Result > HalfTurn)
	{
		Result -= HalfTurn * T(2);
	}
	else if (Result < -HalfTurn)
	{
		Result += HalfTurn * T(2);
	}
	return Result;
}

uint32 GSRandSeed = 0;
} // namespace

float FMath::Fmod(float X, float Y)
{
	return FmodChecked(X, Y);
}

double FMath::Fmod(double X, double Y)
{
	return FmodChecked(X, Y);
}

float FMath::UnwindDegrees(float Degrees)
{
	return Unwind(Degrees, 180.0f);
}

double FMath::UnwindDegrees(double Degrees)
{
	return Unwind(Degrees, 180.0);
}

float FMath::UnwindRadians(float Radians)
{
	return Unwind(Radians, UE_PI);
}

double FMath::UnwindRadians(double Radians)
{
	return Unwind(Radians, UE_DOUBLE_PI);
}

double FMath::GetRangePct(double MinValue, double MaxValue, double Value)
{
	// Negative for a reversed range, which still works: from 10 to 0, the value 2 gives -8 / -10 =
	// 0.8.
	const double Divisor = MaxValue - MinValue;
	if (IsNearlyZero(Divisor))
	{
		return Value >= MaxValue ? 1.0 : 0.0;
	}
	return (Value - MinValue) / Divisor;
}

double FMath::GetRangePct(const FVector2D& Range, double Value)
{
	return GetRangePct(Range.X, Range.Y, Value);
}

double FMath::GetRangeValue(const FVector2D& Range, double Pct)
{
	return Lerp(Range.X, Range.Y, Pct);
}

double FMath::GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value)
{
	// Clamping the fraction, not the output, also suits a reversed output range: 15 in 0..10
	// mapped to 100..0 gives 1.5, clamped to 1, so 0. The unclamped form gives -50.
	return GetRangeValue(OutputRange, Clamp(GetRangePct(InputRange, Value), 0.0, 1.0));
}

double FMath::GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value)
{
	return GetRangeValue(OutputRange, GetRangePct(InputRange, Value));
}

FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed)
{
	if (InterpSpeed <= 0.0)
	{
		return Target;
	}
	const FVector Dist = Target - Current;
	if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER)
	{
		return Target;
	}
	// A step of 0.1 at speed 5 covers half the remaining distance; the clamp stops a long frame
	// from overshooting.
	return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.0, 1.0);
}

FVector FMath::VInterpConstantTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed)
{
	const FVector Delta = Target - Current;
	const double DeltaSize = Delta.Size();
	const double MaxStep = InterpSpeed * DeltaTime;
	// Together with the next test this leaves DeltaSize above a positive MaxStep, so the division
	// below never divides by zero.
	if (DeltaSize <= MaxStep)
	{
		return Target;
	}
	// A zero speed holds the position here, whereas VInterpTo jumps to the target.
	if (MaxStep <= 0.0)
	{
		return Current;
	}
	return Current + Delta / DeltaSize * MaxStep;
}

FVector2D FMath::Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, double DeltaTime, double InterpSpeed)
{
	if (InterpSpeed <= 0.0)
	{
		return Target;
	}
	const FVector2D Dist = Target - Current;
	if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER)
	{
		return Target;
	}
	return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.0, 1.0);
}

FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed)
{
	// Tested before the speed, so a frame of zero length changes nothing even when the speed is
	// zero.
	if (DeltaTime == 0.0 || Current == Target)
	{
		return Current;
	}
	if (InterpSpeed <= 0.0)
	{
		return Target;
	}
	// Normalizing the difference picks the short way round: yaw 170 to -170 turns by 20, not by
	// -340.
	const FRotator Delta = (Target - Current).GetNormalized();
	if (Delta.IsNearlyZero())
	{
		return Target;
	}
	return (Current + Delta * Clamp(DeltaTime * InterpSpeed, 0.0, 1.0)).GetNormalized();
}

FRotator FMath::RInterpConstantTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed)
{
	if (DeltaTime == 0.0 || Current == Target)
	{
		return Current;
	}
	if (InterpSpeed <= 0.0)
	{
		return Target;
	}
	const double Step = InterpSpeed * DeltaTime;
	const FRotator Delta = (Target - Current).GetNormalized();
	// Each axis is limited on its own, so the one with the smallest difference arrives first.
	const FRotator Result(Current.Pitch + Clamp(Delta.Pitch, -Step, Step), Current.Yaw + Clamp(Delta.Yaw, -Step, Step),
		Current.Roll + Clamp(Delta.Roll, -Step, Step));
	return Result.GetNormalized();
}

void FMath::RandInit(int32 Seed)
{
	std::srand(static_cast<unsigned>(Seed));
}

int32 FMath::Rand()
{
	// The mask bounds the result at 32767 even where RAND_MAX is larger.
	return std::rand() & 0x7FFF;
}

float FMath::FRand()
{
	const int32 Value = Rand();
	return Value == 0x7FFF ? std::nextafter(1.0f, 0.0f) : static_cast<float>(Value) / 32767.0f;
}

int32 FMath::RandHelper(int32 A)
{
	// Above 2^24 the conversion to float can round A up, so Min keeps the result below A.
	return A > 0 ? Min(TruncToInt(FRand() * static_cast<float>(A)), A - 1) : 0;
}

int32 FMath::RandRange(int32 MinValue, int32 MaxValue)
{
	// Widened so that the full int32 range does not overflow; for every smaller range this is RandHelper exactly.
	const int64 Range = static_cast<int64>(MaxValue) - static_cast<int64>(MinValue) + 1;
	if (Range <= 0)
	{
		return MinValue;
	}
	// For 1..6 the range is 6, so a fraction of 0.5 gives offset 3 and the result 4.
	const int64 Offset = Min(static_cast<int64>(FRand() * static_cast<float>(Range)), Range - 1);
	return static_cast<int32>(MinValue + Offset);
}

float FMath::FRandRange(float MinValue, float MaxValue)
{
	return MinValue + (MaxValue - MinValue) * FRand();
}

double FMath::FRandRange(double MinValue, double MaxValue)
{
	// Still a single 15-bit draw, so at most 32768 different results come out however wide the
	// range is.
	return MinValue + (MaxValue - MinValue) * static_cast<double>(FRand());
}

bool FMath::RandBool()
{
	return RandRange(0, 1) == 1;
}

FVector FMath::VRand()
{
	float X, Y, Z;
	// Each attempt takes three draws and rejected points are retried, so the number of Rand()
	// calls varies.
	UE::Math::Private::DrawUnitVector([] { return FRand(); }, X, Y, Z);
	return FVector(X, Y, Z);
}

FVector FMath::VRandCone(const FVector& Dir, float ConeHalfAngleRad)
{
	const FVector Axis = Dir.GetSafeNormal();
	if (ConeHalfAngleRad <= 0.0f || Axis.IsZero())
	{
		return Axis;
	}
	// Uniform over the cap: the cosine of the angle from the axis is uniform between cos(half angle) and 1.
	const double CosTheta = 1.0 - static_cast<double>(FRand()) * (1.0 - std::cos(static_cast<double>(ConeHalfAngleRad)));
	// Rounding could push the difference slightly below zero, which would make the root NaN.
	const double SinTheta = std::sqrt(FMath::Max(0.0, 1.0 - CosTheta * CosTheta));
	const double Phi = 2.0 * UE_DOUBLE_PI * static_cast<double>(FRand());
	// The helper must not be nearly parallel to Axis, or their cross product would shrink toward
	// zero.
	const FVector Helper = std::abs(Axis.Z) < 0.9 ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
	const FVector U = FVector::CrossProduct(Axis, Helper).GetSafeNormal();
	const FVector V = FVector::CrossProduct(Axis, U);
	return (Axis * CosTheta + U * (SinTheta * std::cos(Phi)) + V * (SinTheta * std::sin(Phi))).GetSafeNormal();
}

void FMath::SRandInit(int32 Seed)
{
	GSRandSeed = static_cast<uint32>(Seed);
}

int32 FMath::GetRandSeed()
{
	// Returns the current state, which SRand advances; passing it to SRandInit later resumes the
	// sequence from there.
	return static_cast<int32>(GSRandSeed);
}

float FMath::SRand()
{
	// Relies on unsigned arithmetic wrapping modulo 2^32.
	GSRandSeed = GSRandSeed * 196314165u + 907633515u;
	// The low 23 bits fill the mantissa of a float in [1, 2), and subtracting 1 gives [0, 1): bits
	// 0x400000 make 1.5, so 0.5.
	return std::bit_cast<float>(0x3F800000u | (GSRandSeed & 0x007FFFFFu)) - 1.0f;
}
