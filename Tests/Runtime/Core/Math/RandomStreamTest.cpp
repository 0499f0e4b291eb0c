#include "Runtime/Core/Math/MathTestHelpers.h"

namespace
{
TEST(RandomStream, SeedZeroGivesThePinnedFractions)
{
	FRandomStream Stream(0);
	EXPECT_NEAR(Stream.GetFraction(), 0.21132481f, 1e-7);
	EXPECT_NEAR(Stream.GetFraction(), 0.61497712f, 1e-7);
	EXPECT_NEAR(Stream.GetFraction(), 0.95723319f, 1e-7);
	// The default stream is seed 0 too.
	FRandomStream Default;
	EXPECT_EQ(Default.GetFraction(), FRandomStream(0).GetFraction());
}

TEST(RandomStream, StateAdvancesByTheLinearCongruentialStep)
{
	FRandomStream Stream(0);
	EXPECT_EQ(Stream.GetUnsignedInt(), 907633515u);
	EXPECT_EQ(Stream.GetUnsignedInt(), 2641306770u);
	EXPECT_EQ(Stream.GetUnsignedInt(), 4111285669u);
	EXPECT_EQ(Stream.GetCurrentSeed(), static_cast<int32>(4111285669u));
	EXPECT_EQ(Stream.GetInitialSeed(), 0);
	// The fraction is the top 23 bits of the new state.
	FRandomStream Again(0);
	EXPECT_EQ(Again.GetFraction(), static_cast<float>(907633515u >> 9) / 8388608.0f);
}

struct FRangeSequence
{
	int32 Seed;
	int32 Min;
	int32 Max;
	TArray<int32> Expected;
};

TEST(RandomStream, RandRangeSequencesAreBitExact)
{
	const FRangeSequence Cases[] = {
		{42, 0, 9, {1, 2, 5, 5, 7, 4, 9, 7, 2, 4}},
		{-7, 1, 6, {6, 5, 2, 5, 3, 3, 2, 6, 4, 4}},
		// A layer's start cell: X then Y, each -500 + trunc(fraction * 1001).
		{12345, -500, 500, {-24, 162}},
	};
	for (const FRangeSequence& Case : Cases)
	{
		FRandomStream Stream(Case.Seed);
		for (int32 Index = 0; Index < Case.Expected.Num(); ++Index)
		{
			EXPECT_EQ(Stream.RandRange(Case.Min, Case.Max), Case.Expected[Index]) << "seed " << Case.Seed << " draw " << Index;
		}
	}
}

TEST(RandomStream, ResetAndInitializeReplay)
{
	FRandomStream Stream(77);
	const float First = Stream.GetFraction();
	const float Second = Stream.GetFraction();
	Stream.Reset();
	EXPECT_EQ(Stream.GetFraction(), First);
	EXPECT_EQ(Stream.GetFraction(), Second);
	Stream.Initialize(77);
	EXPECT_EQ(Stream.GetCurrentSeed(), 77);
	EXPECT_EQ(Stream.FRand(), First);
	// Copies draw independently from the copied state.
	FRandomStream Copy = Stream;
	EXPECT_EQ(Copy.GetFraction(), Stream.GetFraction());
	// A const stream can still be drawn from.
	const FRandomStream Const(77);
	EXPECT_EQ(Const.GetFraction(), First);
}

TEST(RandomStream, EmptyRangesDoNotDraw)
{
	FRandomStream Stream(5);
	EXPECT_EQ(Stream.RandRange(10, 3), 10);
	EXPECT_EQ(Stream.RandHelper(0), 0);
	EXPECT_EQ(Stream.RandHelper(-4), 0);
	EXPECT_EQ(Stream.GetCurrentSeed(), 5);
	EXPECT_EQ(Stream.RandRange(4, 4), 4);
	EXPECT_NE(Stream.GetCurrentSeed(), 5);
}

TEST(RandomStream, LargestStateStaysInsideTheRange)
{
	// This seed steps to the state 0xFFFFFFFF, the largest fraction there is.
	FRandomStream Stream(1933857988);
	const float Top = Stream.GetFraction();
	EXPECT_EQ(Stream.GetCurrentSeed(), -1);
	EXPECT_EQ(Top, 1.0f - 1.0f / 8388608.0f);
	Stream.Reset();
	EXPECT_EQ(Stream.RandRange(0, 9), 9);
	Stream.Reset();
	EXPECT_EQ(Stream.RandRange(INT32_MIN, INT32_MAX), INT32_MAX - 511);
	Stream.Reset();
	EXPECT_LT(Stream.FRandRange(0.0, 1.0), 1.0);
}

TEST(RandomStream, FloatRanges)
{
	FRandomStream Stream(0);
	EXPECT_FLOAT_EQ(Stream.FRandRange(10.0f, 20.0f), 10.0f + 10.0f * 0.21132481f);
	Stream.Reset();
	EXPECT_DOUBLE_EQ(Stream.FRandRange(-1.0, 1.0), -1.0 + 2.0 * static_cast<double>(FRandomStream(0).GetFraction()));
	Stream.Reset();
	const double Mixed = Stream.FRandRange(0, 4.0);
	EXPECT_DOUBLE_EQ(Mixed, 4.0 * static_cast<double>(FRandomStream(0).GetFraction()));
}

TEST(RandomStream, UnitVectorsAreUnitAndDeterministic)
{
	FRandomStream A(2024);
	FRandomStream B(2024);
	for (int32 Index = 0; Index < 100; ++Index)
	{
		const FVector V = A.GetUnitVector();
		ASSERT_NEAR(V.Size(), 1.0, 1e-6);
		ASSERT_EQ(V, B.VRand());
	}
	// Each attempt takes three fractions as a point of [-1, 1)^3; points outside the unit sphere are skipped, and the
	// first one inside is scaled onto it. Seed 0's first two points lie outside, so the third one is used.
	FRandomStream Probe(0);
	float X, Y, Z, LengthSquared;
	int32 Attempts = 0;
	do
	{
		X = Probe.GetFraction() * 2.0f - 1.0f;
		Y = Probe.GetFraction() * 2.0f - 1.0f;
		Z = Probe.GetFraction() * 2.0f - 1.0f;
		LengthSquared = X * X + Y * Y + Z * Z;
		++Attempts;
	} while (LengthSquared > 1.0f || LengthSquared < KINDA_SMALL_NUMBER);
	EXPECT_EQ(Attempts, 3);
	const float Scale = 1.0f / std::sqrt(LengthSquared);
	FRandomStream Drawn(0);
	EXPECT_EQ(Drawn.GetUnitVector(), FVector(X * Scale, Y * Scale, Z * Scale));
	EXPECT_EQ(Drawn.GetCurrentSeed(), Probe.GetCurrentSeed());
	const FVector Pinned = FRandomStream(0).GetUnitVector();
	EXPECT_FLOAT_EQ(static_cast<float>(Pinned.X), 0.166435003f);
	EXPECT_FLOAT_EQ(static_cast<float>(Pinned.Y), -0.913706720f);
	EXPECT_FLOAT_EQ(static_cast<float>(Pinned.Z), -0.370728433f);
}

TEST(RandomStream, GenerateNewSeedUsesTheProcessSource)
{
	FMath::RandInit(11);
	const int32 Expected = FMath::Rand();
	FMath::RandInit(11);
	FRandomStream Stream(3);
	Stream.GenerateNewSeed();
	EXPECT_EQ(Stream.GetInitialSeed(), Expected);
	EXPECT_EQ(Stream.GetCurrentSeed(), Expected);
	EXPECT_TRUE(TextIs(FRandomStream(-2).ToString(), "FRandomStream(InitialSeed=-2, Seed=4294967294)"));
}
} // namespace
