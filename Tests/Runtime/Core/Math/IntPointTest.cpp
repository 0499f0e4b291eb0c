/*
 * Pins the integer point and vector types: arithmetic, text parsing and hashing as set keys.
 * Results are whole numbers and compare exactly, without a tolerance.
 */
#include "Runtime/Core/Math/MathTestHelpers.h"
#include "Core/Set.h"

namespace
{
TEST(IntPoint, ArithmeticAndComparison)
{
	const FIntPoint A(3, -4);
	EXPECT_EQ(A + FIntPoint(1, 1), FIntPoint(4, -3));
	EXPECT_EQ(A - FIntPoint(1, 1), FIntPoint(2, -5));
	EXPECT_EQ(A * 2, FIntPoint(6, -8));
	// Division truncates toward zero, as int division does.
	EXPECT_EQ(FIntPoint(7, -7) / 2, FIntPoint(3, -3));
	EXPECT_EQ(-A, FIntPoint(-3, 4));
	FIntPoint B = A;
	B += FIntPoint(10, 10);
	B -= FIntPoint(1, 2);
	EXPECT_EQ(B, FIntPoint(12, 4));
	EXPECT_NE(A, B);
	EXPECT_EQ(A[1], -4);
	EXPECT_EQ(A.GetMax(), 3);
	EXPECT_EQ(A.GetMin(), -4);
	// The length, sqrt(9 + 16), not a count of components.
	EXPECT_EQ(A.Size(), 5);
	EXPECT_EQ(A.SizeSquared(), 25);
	// The sum must be formed in int64; at about 9.22e18 it only just fits.
	EXPECT_EQ(FIntPoint(INT32_MAX, INT32_MAX).SizeSquared(), 2 * int64(INT32_MAX) * INT32_MAX);
	EXPECT_EQ(A.ComponentMax(FIntPoint(0, 0)), FIntPoint(3, 0));
	EXPECT_EQ(FIntPoint::ZeroValue, FIntPoint(0, 0));
	EXPECT_EQ(FIntPoint::NoneValue, FIntPoint(INDEX_NONE, INDEX_NONE));
}

TEST(IntPoint, TextAndHash)
{
	EXPECT_TRUE(TextIs(FIntPoint(3, -4).ToString(), "X=3 Y=-4"));
	FIntPoint Parsed;
	ASSERT_TRUE(Parsed.InitFromString(TEXT("X=1920 Y=1080")));
	EXPECT_EQ(Parsed, FIntPoint(1920, 1080));
	// A fraction, a missing Y, a value above INT32_MAX and an empty number.
	const TCHAR* const Refused[] = {TEXT("X=1.5 Y=2"), TEXT("X=1"), TEXT("X=3000000000 Y=1"), TEXT("X= Y=1")};
	for (const TCHAR* Text : Refused)
	{
		// Starting from non-zero values reveals a parser that resets or half-fills its target.
		FIntPoint Unchanged(7, 8);
		EXPECT_FALSE(Unchanged.InitFromString(Text)) << FString(Text).ToUtf8();
		EXPECT_EQ(Unchanged, FIntPoint(7, 8));
	}
	// Cells are set keys; mirrored coordinates must not collide.
	EXPECT_NE(GetTypeHash(FIntPoint(1, 2)), GetTypeHash(FIntPoint(2, 1)));
	TSet<FIntPoint> Cells;
	for (int32 X = -5; X <= 5; ++X)
	{
		for (int32 Y = -5; Y <= 5; ++Y)
		{
			Cells.Add(FIntPoint(X, Y));
		}
	}
	// Eleven values per axis give 11 * 11 distinct keys; a lower count would mean different cells
	// were merged.
	EXPECT_EQ(Cells.Num(), 121);
	EXPECT_TRUE(Cells.Contains(FIntPoint(-5, 5)));
	EXPECT_FALSE(Cells.Contains(FIntPoint(6, 0)));
}

TEST(IntVector, ArithmeticTextAndHash)
{
	const FIntVector A(1, -2, 3);
	EXPECT_EQ(A + FIntVector(1, 1, 1), FIntVector(2, -1, 4));
	EXPECT_EQ(A - FIntVector(1, 1, 1), FIntVector(0, -3, 2));
	EXPECT_EQ(A * 3, FIntVector(3, -6, 9));
	// -9 / 2 truncates to -4, where flooring would give -5.
	EXPECT_EQ(FIntVector(9, -9, 4) / 2, FIntVector(4, -4, 2));
	EXPECT_EQ(A.GetMax(), 3);
	EXPECT_EQ(A.GetMin(), -2);
	EXPECT_EQ(A[2], 3);
	EXPECT_TRUE(FIntVector::ZeroValue.IsZero());
	EXPECT_TRUE(TextIs(A.ToString(), "X=1 Y=-2 Z=3"));
	FIntVector Parsed;
	// ToString output must be readable by the parser, negative numbers included.
	ASSERT_TRUE(Parsed.InitFromString(A.ToString()));
	EXPECT_EQ(Parsed, A);
	EXPECT_FALSE(Parsed.InitFromString(TEXT("X=1 Y=2")));
	EXPECT_NE(GetTypeHash(FIntVector(1, 2, 3)), GetTypeHash(FIntVector(3, 2, 1)));
}
} // namespace
