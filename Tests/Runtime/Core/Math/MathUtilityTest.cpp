/*
 * Pins the scalar helpers (rounding, clamping, angles, range mapping), the interpolation functions
 * and the random draws. Where many inputs follow one rule, a table of cases is looped over and the
 * case is streamed into the failure message. The random functions keep global state, so each test
 * that draws seeds first. Tests that need to know the draws in advance take them from std::rand,
 * then replay them through RandInit with the same seed.
 */
#include "Runtime/Core/Math/MathTestHelpers.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace
{
// One input with its four expected integers, checked once as double and once as float.
struct FRoundingCase
{
	double Value;
	int32 Floor;
	int32 Ceil;
	int32 Round;
	int32 Trunc;
};

TEST(MathUtility, RoundingFollowsTheEngineRules)
{
	// Round is floor(x + 0.5): halves go up, so -1.5 becomes -1 and 2.5 becomes 3.
	const FRoundingCase Cases[] = {
		{-1.5, -2, -1, -1, -1},
		{-0.5, -1, 0, 0, 0},
		{0.5, 0, 1, 1, 0},
		{1.5, 1, 2, 2, 1},
		{2.5, 2, 3, 3, 2},
		{-1.7, -2, -1, -2, -1},
		{1.7, 1, 2, 2, 1},
		{-2.0, -2, -2, -2, -2},
		{0.0, 0, 0, 0, 0},
	};
	for (const FRoundingCase& Case : Cases)
	{
		EXPECT_EQ(FMath::FloorToInt(Case.Value), Case.Floor) << Case.Value;
		EXPECT_EQ(FMath::CeilToInt(Case.Value), Case.Ceil) << Case.Value;
		EXPECT_EQ(FMath::RoundToInt(Case.Value), Case.Round) << Case.Value;
		EXPECT_EQ(FMath::TruncToInt(Case.Value), Case.Trunc) << Case.Value;
		// 1.7 is not exact in float, but it lies far enough from a rounding edge for the same
		// integers to hold.
		const float Single = static_cast<float>(Case.Value);
		EXPECT_EQ(FMath::FloorToInt(Single), Case.Floor) << Case.Value;
		EXPECT_EQ(FMath::CeilToInt(Single), Case.Ceil) << Case.Value;
		EXPECT_EQ(FMath::RoundToInt(Single), Case.Round) << Case.Value;
		EXPECT_EQ(FMath::TruncToInt(Single), Case.Trunc) << Case.Value;
	}
	EXPECT_EQ(FMath::FloorToFloat(-1.5f), -2.0f);
	// floor(-2.5 + 0.5) is -2, whereas std::round would go away from zero to -3.
	EXPECT_EQ(FMath::RoundToFloat(-2.5f), -2.0f);
	// Frac measures from the floor, -1.25 - -2 = 0.75. Fractional measures from the truncated
	// value, -1.25 - -1 = -0.25, and so keeps the sign.
	EXPECT_DOUBLE_EQ(FMath::Frac(-1.25), 0.75);
	EXPECT_DOUBLE_EQ(FMath::Fractional(-1.25), -0.25);
}

TEST(MathUtility, IntegerConversionOutOfRangeIsDefined)
{
	// What x86 gives for values an int32 cannot hold, instead of undefined behaviour.
	EXPECT_EQ(FMath::TruncToInt(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
	// Too large a positive value also gives INT32_MIN; it does not saturate at INT32_MAX.
	EXPECT_EQ(FMath::FloorToInt(1e20), INT32_MIN);
	EXPECT_EQ(FMath::RoundToInt(-1e20f), INT32_MIN);
	// The input exceeds INT32_MAX but its truncated value fits, so it must not be treated as out
	// of range.
	EXPECT_EQ(FMath::TruncToInt(2147483647.9), INT32_MAX);
	// Here INT32_MIN is the true answer, not the out-of-range result.
	EXPECT_EQ(FMath::FloorToInt(-2147483648.0), INT32_MIN);
}

TEST(MathUtility, ComparisonHelpers)
{
	EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
	EXPECT_EQ(FMath::Clamp(-5, 0, 3), 0);
	EXPECT_DOUBLE_EQ(FMath::Clamp(0.25, 0.0f, 1.0f), 0.25);
	// A NaN input comes out as the upper bound rather than staying NaN.
	EXPECT_EQ(FMath::Clamp(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 1.0f);
	EXPECT_DOUBLE_EQ(FMath::Max(2, 3.5), 3.5);
	// Mixed types compare in the common type whichever side is the narrower one.
	EXPECT_DOUBLE_EQ(FMath::Max(2.5, 1.0f), 2.5);
	EXPECT_DOUBLE_EQ(FMath::Min(-1.5, 3.0f), -1.5);
	EXPECT_DOUBLE_EQ(FMath::Max(1.0f, 2.25), 2.25);
	EXPECT_EQ(FMath::Min(int64(5), 3), int64(3));
	EXPECT_EQ(FMath::Min3(4, -1, 2), -1);
	EXPECT_EQ(FMath::Sign(-3.0), -1.0);
	EXPECT_EQ(FMath::Sign(0), 0);
	EXPECT_EQ(FMath::Abs(-7), 7);
	EXPECT_EQ(FMath::Square(-3), 9);
	// The default tolerance lies between 1e-9 and 1e-7. KINDA_SMALL_NUMBER, 1e-4, is wide enough
	// for the 5e-5 gaps below.
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.0 + 1e-9));
	EXPECT_FALSE(FMath::IsNearlyEqual(1.0, 1.0 + 1e-7));
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.00005, KINDA_SMALL_NUMBER));
	EXPECT_TRUE(FMath::IsNearlyZero(0.00005, KINDA_SMALL_NUMBER));
	EXPECT_FALSE(FMath::IsNearlyZero(0.001f));
	EXPECT_TRUE(FMath::IsFinite(1.0));
	EXPECT_FALSE(FMath::IsFinite(std::numeric_limits<double>::infinity()));
	EXPECT_TRUE(FMath::IsNaN(std::numeric_limits<float>::quiet_NaN()));
}

TEST(MathUtility, ElementaryFunctionsAndAngles)
{
	EXPECT_DOUBLE_EQ(FMath::DegreesToRadians(180.0), UE_DOUBLE_PI);
	EXPECT_FLOAT_EQ(FMath::RadiansToDegrees(UE_HALF_PI), 90.0f);
	EXPECT_DOUBLE_EQ(FMath::Atan2(1.0, 0.0), UE_DOUBLE_HALF_PI);
	EXPECT_DOUBLE_EQ(FMath::Sqrt(16), 4.0);
	EXPECT_DOUBLE_EQ(FMath::InvSqrt(4.0), 0.5);
	EXPECT_DOUBLE_EQ(FMath::Pow(2.0, 10), 1024.0);
	EXPECT_DOUBLE_EQ(FMath::Loge(FMath::Exp(2.0)), 2.0);
	// Inputs a rounding step outside [-1, 1] give the end angle, not NaN.
	EXPECT_DOUBLE_EQ(FMath::Acos(1.0000001), 0.0);
	EXPECT_DOUBLE_EQ(FMath::Asin(-1.0000001), -UE_DOUBLE_HALF_PI);
	EXPECT_DOUBLE_EQ(FMath::Fmod(7.5, 2.0), 1.5);
	// The remainder keeps the sign of the dividend: -7.5 - (-3 * 2) = -1.5.
	EXPECT_DOUBLE_EQ(FMath::Fmod(-7.5, 2.0), -1.5);
	// std::fmod returns NaN for a zero divisor; this one must return 0.
	EXPECT_EQ(FMath::Fmod(3.0f, 0.0f), 0.0f);
}

// Delta is the signed turn in degrees that leads from A1 to A2, give or take full turns.
struct FAngleCase
{
	double A1;
	double A2;
	double Delta;
};

TEST(MathUtility, AngleDeltasTakeTheShortestTurn)
{
	// 350 - 10 = 340 unwinds to -20. An exact half turn stays at +180, and full turns drop out:
	// 765 leaves 45, and -630 - 90 = -720 leaves 0.
	const FAngleCase Cases[] = {
		{10.0, 350.0, -20.0},
		{350.0, 10.0, 20.0},
		{0.0, 180.0, 180.0},
		{-170.0, 170.0, -20.0},
		{0.0, 720.0 + 45.0, 45.0},
		{90.0, -630.0, 0.0},
	};
	for (const FAngleCase& Case : Cases)
	{
		EXPECT_NEAR(FMath::FindDeltaAngleDegrees(Case.A1, Case.A2), Case.Delta, 1e-12) << Case.A1 << " -> " << Case.A2;
	}
	// Both ends of the range can occur: 540 and -540 are the same direction, but each keeps its
	// sign.
	EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(540.0), 180.0);
	EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(-540.0), -180.0);
	EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(-190.0), 170.0);
	// Two full turns have to go, since removing one leaves pi + 0.5, still past pi.
	EXPECT_NEAR(FMath::UnwindRadians(3.0 * UE_DOUBLE_PI + 0.5), -UE_DOUBLE_PI + 0.5, 1e-12);
	// Huge angles finish (a subtract-360 loop would never end) and land in range.
	const double Huge = FMath::UnwindDegrees(1e300);
	EXPECT_GE(Huge, -180.0);
	EXPECT_LE(Huge, 180.0);
}

TEST(MathUtility, MappedRangesClampOrExtrapolate)
{
	// Each FVector2D is a range, X its start and Y its end. 15 is halfway through 10 to 20, so it
	// maps to 50.
	const FVector2D In(10.0, 20.0);
	const FVector2D Out(0.0, 100.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, 15.0), 50.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, 25.0), 100.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, 0.0), 0.0);
	// 25 is one and a half times the way through the input, so it extrapolates to 150.
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(In, Out, 25.0), 150.0);
	// Reversed output range maps downward.
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, FVector2D(1.0, 0.0), 12.5), 0.75);
	// A degenerate input range is a step at its end instead of a division by zero.
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(5.0, 5.0), Out, 4.0), 0.0);
	// Reaching the end counts as past the step: 4 gives the output's start, 5 its end.
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(5.0, 5.0), Out, 5.0), 100.0);
	EXPECT_DOUBLE_EQ(FMath::Lerp(2.0, 4.0, 0.25), 2.5);
}

// Name states the rule under test and is printed on failure, as the numbers alone would not say
// which one broke.
struct FInterpCase
{
	const char* Name;
	float Current;
	float Target;
	float DeltaTime;
	float Speed;
	float Expected;
};

TEST(MathUtility, InterpToEasesBySpeedTimesDeltaTime)
{
	// The step is the distance times DeltaTime * Speed, with that product held to 0..1: 10 * (0.1
	// * 2) = 2, while 1 * 5 is cut to 1 and lands on the target.
	const FInterpCase Cases[] = {
		{"a fifth of the way at 0.1 s and speed 2", 0.0f, 10.0f, 0.1f, 2.0f, 2.0f},
		{"speed 0 jumps to the target", 0.0f, 10.0f, 0.1f, 0.0f, 10.0f},
		{"negative speed jumps to the target", 3.0f, -4.0f, 0.1f, -1.0f, -4.0f},
		{"alpha is clamped at 1, never overshooting", 0.0f, 10.0f, 1.0f, 5.0f, 10.0f},
		{"within sqrt(SMALL_NUMBER) snaps", 1.0f, 1.00005f, 0.01f, 1.0f, 1.00005f},
		{"negative delta time does not move backwards", 0.0f, 10.0f, -1.0f, 1.0f, 0.0f},
	};
	for (const FInterpCase& Case : Cases)
	{
		EXPECT_FLOAT_EQ(FMath::FInterpTo(Case.Current, Case.Target, Case.DeltaTime, Case.Speed), Case.Expected) << Case.Name;
	}
	// A double position eased with float frame time and speed computes in double.
	const double Eased = FMath::FInterpTo(100000000.0, 100000010.0, 0.1f, 2.0f);
	// Neighbouring floats near 1e8 are 8 apart, so a float computation could not produce this
	// value.
	EXPECT_DOUBLE_EQ(Eased, 100000002.0);
	// The constant form moves Speed * DeltaTime = 2 however far the target is, and stops there: 9
	// goes to 10, not 11.
	EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(0.0f, 10.0f, 0.5f, 4.0f), 2.0f);
	EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(9.0f, 10.0f, 0.5f, 4.0f), 10.0f);
}

TEST(MathUtility, VectorAndRotatorInterpolation)
{
	// 0.1 * 3 = 0.3 of the way on each axis.
	EXPECT_TRUE(VectorsNear(FMath::VInterpTo(FVector(0, 0, 0), FVector(10, 20, 0), 0.1, 3.0), FVector(3, 6, 0)));
	EXPECT_TRUE(VectorsNear(FMath::VInterpTo(FVector(0, 0, 0), FVector(10, 0, 0), 0.1, 0.0), FVector(10, 0, 0)));
	// The vector form snaps once the squared distance is below KINDA_SMALL_NUMBER (1e-4), i.e. within 0.01.
	EXPECT_EQ(FMath::VInterpTo(FVector(0, 0, 0), FVector(0.009, 0, 0), 0.01, 1.0), FVector(0.009, 0, 0));
	EXPECT_TRUE(VectorsNear(FMath::VInterpConstantTo(FVector(0, 0, 0), FVector(10, 0, 0), 0.5, 4.0), FVector(2, 0, 0)));
	// The target is 1 away and the step would be 2, so the result is the target itself.
	EXPECT_EQ(FMath::VInterpConstantTo(FVector(0, 0, 0), FVector(1, 0, 0), 0.5, 4.0), FVector(1, 0, 0));
	EXPECT_TRUE(FMath::Vector2DInterpTo(FVector2D(0, 0), FVector2D(10, 0), 0.1, 5.0).Equals(FVector2D(5, 0), 1e-12));

	// From yaw 170 to -170 the short way is +20 through 180, not -340.
	const FRotator Turned = FMath::RInterpTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.1, 5.0);
	// 0.1 * 5 covers half of the +20 turn, taking yaw from 170 to 180.
	EXPECT_TRUE(RotatorsNear(Turned, FRotator(0, 180, 0)));
	// No elapsed time means no movement, whereas a speed of 0 in the next check jumps to the
	// target.
	EXPECT_EQ(FMath::RInterpTo(FRotator(0, 10, 0), FRotator(0, 20, 0), 0.0, 5.0), FRotator(0, 10, 0));
	EXPECT_EQ(FMath::RInterpTo(FRotator(0, 10, 0), FRotator(0, 20, 0), 0.1, 0.0), FRotator(0, 20, 0));
	// Yaw and roll each move 30 * 0.5 = 15 toward their own target.
	const FRotator Constant = FMath::RInterpConstantTo(FRotator(0, 0, 0), FRotator(0, 90, -90), 0.5, 30.0);
	EXPECT_TRUE(RotatorsNear(Constant, FRotator(0, 15, -15)));
}

TEST(MathUtility, RandDrawsFifteenBitsOfTheCLibraryGenerator)
{
	constexpr int32 Seed = 20261022;
	// All expected values are drawn before RandInit. Both sides use the C library's one generator,
	// so interleaving them would make each consume the other's draws.
	std::srand(Seed);
	int32 Expected[64];
	for (int32& Value : Expected)
	{
		// RAND_MAX is larger than 0x7FFF on some platforms; the mask keeps the same 15 bits
		// everywhere.
		Value = std::rand() & 0x7FFF;
	}
	FMath::RandInit(Seed);
	for (int32 Index = 0; Index < 64; ++Index)
	{
		EXPECT_EQ(FMath::Rand(), Expected[Index]) << Index;
	}
	// The same seed replays the same fractions.
	FMath::RandInit(Seed);
	for (int32 Index = 0; Index < 64; ++Index)
	{
		EXPECT_FLOAT_EQ(FMath::FRand(), Expected[Index] / 32767.0f) << Index;
	}
}

TEST(MathUtility, FRandStaysBelowOneEvenForTheTopValue)
{
	constexpr int32 Seed = 7;
	std::srand(Seed);
	int32 DrawsBeforeTop = 0;
	// Counts the draws that come before the first 0x7FFF for this seed, so that a replay can stop
	// just short of it.
	while ((std::rand() & 0x7FFF) != 0x7FFF)
	{
		++DrawsBeforeTop;
		// Bounds the search, so a generator that never yields the top value fails the test instead
		// of hanging it.
		ASSERT_LT(DrawsBeforeTop, 10000000);
	}
	FMath::RandInit(Seed);
	for (int32 Index = 0; Index < DrawsBeforeTop; ++Index)
	{
		FMath::Rand();
	}
	// This draw is 0x7FFF, and 32767 / 32767 would be exactly 1. The result has to be the largest
	// float below 1.
	const float Top = FMath::FRand();
	EXPECT_LT(Top, 1.0f);
	EXPECT_EQ(Top, std::nextafter(1.0f, 0.0f));
	// FRand has used up the top draw, so the sequence is rewound and skipped forward again for
	// RandRange.
	FMath::RandInit(Seed);
	for (int32 Index = 0; Index < DrawsBeforeTop; ++Index)
	{
		FMath::Rand();
	}
	// The index drawn with the top value is still inside the range.
	EXPECT_EQ(FMath::RandRange(0, 9), 9);
}

TEST(MathUtility, RandRangeCoversEveryValueAndNoMore)
{
	FMath::RandInit(99);
	std::set<int32> Seen;
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		const int32 Value = FMath::RandRange(-3, 3);
		ASSERT_GE(Value, -3);
		ASSERT_LE(Value, 3);
		Seen.insert(Value);
		// Min + (Max - Min) * FRand() can round up to Max itself in float.
		const float Fraction = FMath::FRandRange(2.0f, 4.0f);
		ASSERT_GE(Fraction, 2.0f);
		ASSERT_LE(Fraction, 4.0f);
	}
	// Both ends are inclusive, so -3 to 3 holds seven values and all of them must have turned up.
	EXPECT_EQ(Seen.size(), 7u);
	EXPECT_EQ(FMath::RandRange(5, 5), 5);
	EXPECT_EQ(FMath::RandHelper(0), 0);

	// An empty range gives Min without consuming a draw.
	FMath::RandInit(5);
	// First is what seed 5 yields first. If the reversed range below used a draw, the following
	// Rand would return the second value instead.
	const int32 First = FMath::Rand();
	FMath::RandInit(5);
	EXPECT_EQ(FMath::RandRange(8, 3), 8);
	EXPECT_EQ(FMath::Rand(), First);

	// The whole int32 range works without overflow.
	for (int32 Index = 0; Index < 100; ++Index)
	{
		(void)FMath::RandRange(INT32_MIN, INT32_MAX);
	}
}

TEST(MathUtility, RandomUnitVectorsAndBools)
{
	FMath::RandInit(3);
	// The seed is fixed, so a given C library repeats the same 200 draws and these flags do not
	// vary between runs.
	bool bSawTrue = false;
	bool bSawFalse = false;
	for (int32 Index = 0; Index < 200; ++Index)
	{
		const FVector V = FMath::VRand();
		ASSERT_NEAR(V.Size(), 1.0, 1e-6);
		(FMath::RandBool() ? bSawTrue : bSawFalse) = true;
	}
	EXPECT_TRUE(bSawTrue);
	EXPECT_TRUE(bSawFalse);
}

TEST(MathUtility, RandomConeVectorsStayWithinTheirHalfAngleAndFillIt)
{
	FMath::RandInit(11);
	// The first two axes are not unit length, so VRandCone has to normalise its input. Angles are
	// in degrees here and converted to radians for the call.
	struct FCase
	{
		FVector Axis;
		float HalfAngleDegrees;
	};
	const FCase Cases[] = {{FVector(3.0, 0.0, 0.0), 10.0f}, {FVector(0.0, 0.0, -2.0), 45.0f}, {FVector(1.0, 1.0, 1.0), 90.0f}};
	for (const FCase& Case : Cases)
	{
		// V | Axis is a dot product and equals the cosine of the angle between them only when both
		// have unit length.
		const FVector Axis = Case.Axis.GetSafeNormal();
		// Cosine falls as the angle grows, so the cone's edge is the smallest cosine allowed:
		// about 0.707 for 45 degrees.
		const double MinCosine = std::cos(FMath::DegreesToRadians(static_cast<double>(Case.HalfAngleDegrees)));
		double WidestCosine = 1.0;
		for (int32 Index = 0; Index < 500; ++Index)
		{
			const FVector V = FMath::VRandCone(Case.Axis, FMath::DegreesToRadians(Case.HalfAngleDegrees));
			ASSERT_NEAR(V.Size(), 1.0, 1e-6);
			ASSERT_GE(V | Axis, MinCosine - 1e-9) << Case.HalfAngleDegrees;
			// Keeps the draw farthest from the axis. For 45 degrees it must get below 0.707 +
			// 0.293 * 0.1, about 0.736.
			WidestCosine = FMath::Min(WidestCosine, V | Axis);
		}
		// The draws reach out to near the cone's edge, not only its middle.
		EXPECT_LT(WidestCosine, MinCosine + (1.0 - MinCosine) * 0.1) << Case.HalfAngleDegrees;
	}
	// A zero angle leaves only the normalised axis. A zero axis has no direction, and the result
	// is zero rather than NaN.
	EXPECT_TRUE(FMath::VRandCone(FVector(0.0, 5.0, 0.0), 0.0f).Equals(FVector(0.0, 1.0, 0.0)));
	EXPECT_TRUE(FMath::VRandCone(FVector::ZeroVector, 0.5f).IsZero());
}

TEST(MathUtility, SRandIsItsOwnSeededSequence)
{
	FMath::SRandInit(0);
	// First step 0 -> 907633515; fraction from the low 23 bits.
	EXPECT_FLOAT_EQ(FMath::SRand(), 0.198346496f);
	// GetRandSeed returns the state after the step. Its low 23 bits are 1663851, and 1663851 /
	// 8388608 gives the fraction above.
	EXPECT_EQ(static_cast<uint32>(FMath::GetRandSeed()), 907633515u);
	FMath::SRandInit(1234);
	const float A = FMath::SRand();
	const float B = FMath::SRand();
	// Reseeding must replay both values bit for bit, so they are compared exactly.
	FMath::SRandInit(1234);
	EXPECT_EQ(FMath::SRand(), A);
	EXPECT_EQ(FMath::SRand(), B);
	EXPECT_GE(A, 0.0f);
	EXPECT_LT(A, 1.0f);
}
} // namespace
