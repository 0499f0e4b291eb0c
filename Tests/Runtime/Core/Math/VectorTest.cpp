/*
 * Checks FVector and its float, two- and four-component relatives: text form, arithmetic, lengths,
 * normals, comparison, conversion to rotations and hashing. Inputs are mostly small numbers or
 * Pythagorean triples, so many results are exact and can be compared with ==, leaving tolerances
 * for divisions and trigonometry. The edge cases are vectors too short to normalize, text that
 * does not parse in full, non-finite components and negative zero.
 */
#include "Core/Map.h"
#include "Runtime/Core/Math/MathTestHelpers.h"

#include <limits>

namespace
{
// A vector and the exact text it should print.
struct FVectorTextCase
{
	FVector Value;
	const char* Expected;
};

// Values are rounded, not cut: 2/3 prints 0.667. 0.0625 lies exactly halfway and goes to the even
// digit, 0.062. -0.0004 rounds to zero but keeps its minus sign.
TEST(Vector, ToStringUsesThreeDecimals)
{
	const FVectorTextCase Cases[] = {
		{FVector(0, 0, 0), "X=0.000 Y=0.000 Z=0.000"},
		{FVector(1.5, -2.25, 0.125), "X=1.500 Y=-2.250 Z=0.125"},
		{FVector(1234.5, -0.0004, 100000.0), "X=1234.500 Y=-0.000 Z=100000.000"},
		{FVector(2.0 / 3.0, 0.0625, -1.0), "X=0.667 Y=0.062 Z=-1.000"},
	};
	for (const FVectorTextCase& Case : Cases)
	{
		EXPECT_TRUE(TextIs(Case.Value.ToString(), Case.Expected));
	}
	EXPECT_TRUE(TextIs(FVector2D(3.0, -0.5).ToString(), "X=3.000 Y=-0.500"));
	EXPECT_TRUE(TextIs(FVector4(1, 2, 3, 4).ToString(), "X=1.000 Y=2.000 Z=3.000 W=4.000"));
	EXPECT_TRUE(TextIs(FVector3f(0.5f, 1.0f, -2.0f).ToString(), "X=0.500 Y=1.000 Z=-2.000"));
}

TEST(Vector, InitFromStringReadsTheTextFormAndRefusesIncompleteInput)
{
	FVector Parsed;
	// The round trip is exact only because these values fit in three decimals; finer digits would
	// be lost in the text.
	ASSERT_TRUE(Parsed.InitFromString(FVector(1.5, -2.25, 300).ToString()));
	EXPECT_EQ(Parsed, FVector(1.5, -2.25, 300));
	ASSERT_TRUE(Parsed.InitFromString(TEXT("x=1 y=+2 z=-3e2")));
	EXPECT_EQ(Parsed, FVector(1, 2, -300));

	// Refused for a missing Z, a word in place of a number, no text, a key that merely ends in Y,
	// and a value that is not a number. The XY case fails a parser that just searches for "Y=".
	const TCHAR* const Refused[] = {TEXT("X=1 Y=2"), TEXT("X=1 Y=two Z=3"), TEXT(""), TEXT("X=1 XY=2 Z=3"), TEXT("X=1 Y=nan Z=3")};
	for (const TCHAR* Text : Refused)
	{
		FVector Unchanged(7, 8, 9);
		EXPECT_FALSE(Unchanged.InitFromString(Text)) << FString(Text).ToUtf8();
		// Being left at (7, 8, 9) shows that components are not stored one by one while parsing:
		// "X=1 Y=2" must not leave X at 1.
		EXPECT_EQ(Unchanged, FVector(7, 8, 9)) << FString(Text).ToUtf8();
	}
	FVector2D Flat;
	ASSERT_TRUE(Flat.InitFromString(TEXT("X=4.000 Y=-1.500")));
	EXPECT_EQ(Flat, FVector2D(4, -1.5));
}

TEST(Vector, ArithmeticAndProducts)
{
	const FVector A(1, 2, 3);
	const FVector B(4, -5, 6);
	EXPECT_EQ(A + B, FVector(5, -3, 9));
	EXPECT_EQ(A - B, FVector(-3, 7, -3));
	// Vector times vector multiplies by component; the dot product is the | operator, here 4 - 10
	// + 18 = 12.
	EXPECT_EQ(A * B, FVector(4, -10, 18));
	EXPECT_EQ(A * 2, FVector(2, 4, 6));
	EXPECT_EQ(0.5f * A, FVector(0.5, 1, 1.5));
	EXPECT_EQ(FVector(2, 4, 8) / 2.0, FVector(1, 2, 4));
	EXPECT_EQ(-A, FVector(-1, -2, -3));
	EXPECT_DOUBLE_EQ(A | B, 12.0);
	EXPECT_DOUBLE_EQ(FVector::DotProduct(A, B), 12.0);
	// Forward x right = up in the engine's axes.
	EXPECT_EQ(FVector::ForwardVector ^ FVector::RightVector, FVector::UpVector);
	// By component: 2*6 - 3*(-5) = 27, 3*4 - 1*6 = 6 and 1*(-5) - 2*4 = -13.
	EXPECT_EQ(FVector::CrossProduct(A, B), FVector(27, 6, -13));
	FVector C = A;
	C += B;
	C *= 2.0;
	C -= FVector(1, 1, 1);
	// The steps run (5, -3, 9), then (10, -6, 18), then (9, -7, 17), and index 2 is Z.
	EXPECT_EQ(C, FVector(9, -7, 17));
	EXPECT_DOUBLE_EQ(C[2], 17.0);
}

TEST(Vector, SizesAndDistances)
{
	// 9 + 16 + 144 = 169, so the length is 13; without Z it is 25 and 5. The distance checks below
	// use points that differ by the same (3, 4, 12).
	const FVector V(3, 4, 12);
	EXPECT_DOUBLE_EQ(V.Size(), 13.0);
	EXPECT_DOUBLE_EQ(V.SizeSquared(), 169.0);
	EXPECT_DOUBLE_EQ(V.Size2D(), 5.0);
	EXPECT_DOUBLE_EQ(V.SizeSquared2D(), 25.0);
	EXPECT_DOUBLE_EQ(FVector::Dist(FVector(1, 1, 1), FVector(4, 5, 13)), 13.0);
	EXPECT_DOUBLE_EQ(FVector::DistSquared(FVector(1, 1, 1), FVector(4, 5, 13)), 169.0);
	// The heights differ by 200 and must not count.
	EXPECT_DOUBLE_EQ(FVector::Dist2D(FVector(1, 1, 100), FVector(4, 5, -100)), 5.0);
	EXPECT_DOUBLE_EQ(FVector(-7, 2, 5).GetMax(), 5.0);
	EXPECT_DOUBLE_EQ(FVector(-7, 2, 5).GetMin(), -7.0);
	// GetMax and GetMin respect the sign, while here -7 wins over 5 by magnitude.
	EXPECT_DOUBLE_EQ(FVector(-7, 2, 5).GetAbsMax(), 7.0);
	EXPECT_EQ(FVector(-7, 2, -5).GetAbs(), FVector(7, 2, 5));
	EXPECT_EQ(FVector(1, 5, 3).ComponentMax(FVector(4, 2, 3)), FVector(4, 5, 3));
	EXPECT_EQ(FVector(1, 5, 3).ComponentMin(FVector(4, 2, 3)), FVector(1, 2, 3));
}

// The tolerance is held against the squared length, not the length: 0.01 squared is 1e-4, below
// the 1e-3 passed here, although 0.01 itself is above it. Vectors under the limit give zero rather
// than a division by almost nothing.
TEST(Vector, NormalsHandleShortVectors)
{
	EXPECT_TRUE(VectorsNear(FVector(0, 3, 4).GetSafeNormal(), FVector(0, 0.6, 0.8)));
	EXPECT_EQ(FVector(1e-5, 0, 0).GetSafeNormal(), FVector::ZeroVector);
	EXPECT_EQ(FVector::ZeroVector.GetSafeNormal(), FVector::ZeroVector);
	// A larger tolerance treats short vectors as zero.
	EXPECT_EQ(FVector(0.01, 0, 0).GetSafeNormal(1e-3), FVector::ZeroVector);
	// The horizontal normal ignores Z entirely.
	EXPECT_TRUE(VectorsNear(FVector(3, 4, 100).GetSafeNormal2D(), FVector(0.6, 0.8, 0)));
	EXPECT_EQ(FVector(1, 0, 5).GetSafeNormal2D(), FVector(1, 0, 0));
	// A vertical vector has no horizontal direction, so the result is zero even though the vector
	// is long.
	EXPECT_EQ(FVector(0, 0, 5).GetSafeNormal2D(), FVector::ZeroVector);

	FVector Long(10, 0, 0);
	EXPECT_TRUE(Long.Normalize());
	EXPECT_EQ(Long, FVector(1, 0, 0));
	FVector Tiny(1e-6, 0, 0);
	// Unlike GetSafeNormal, a failed Normalize reports false and leaves the vector as it was
	// instead of zeroing it.
	EXPECT_FALSE(Tiny.Normalize());
	EXPECT_EQ(Tiny, FVector(1e-6, 0, 0));
	// The check has some slack: 0.999 squared is 0.998, close enough to 1, and 0.9 squared is
	// 0.81, which is not.
	EXPECT_TRUE(FVector(0, 0.999, 0).IsNormalized());
	EXPECT_FALSE(FVector(0, 0.9, 0).IsNormalized());

	// The length 50 is cut to 10 by a factor of 0.2. Shorter vectors pass through unchanged.
	EXPECT_TRUE(VectorsNear(FVector(30, 40, 0).GetClampedToMaxSize(10), FVector(6, 8, 0)));
	EXPECT_EQ(FVector(3, 4, 0).GetClampedToMaxSize(10), FVector(3, 4, 0));
	EXPECT_EQ(FVector(3, 4, 0).GetClampedToMaxSize(0), FVector::ZeroVector);
	// The length 5 is below the minimum of 10, so the vector is doubled.
	EXPECT_TRUE(VectorsNear(FVector(3, 4, 0).GetClampedToSize(10, 20), FVector(6, 8, 0)));
}

TEST(Vector, ComparisonsAndChecks)
{
	EXPECT_TRUE(FVector(1, 2, 3).Equals(FVector(1.00005, 2, 3)));
	EXPECT_FALSE(FVector(1, 2, 3).Equals(FVector(1.001, 2, 3)));
	EXPECT_TRUE(FVector(1, 2, 3).Equals(FVector(1.001, 2, 3), 0.01));
	EXPECT_TRUE(FVector(0.00001, -0.00002, 0).IsNearlyZero());
	EXPECT_FALSE(FVector(0.00001, 0, 0).IsZero());
	EXPECT_TRUE(FVector::ZeroVector.IsZero());
	EXPECT_TRUE(FVector(2, 2, 2).AllComponentsEqual());
	EXPECT_FALSE(FVector(1, 2, 3) == FVector(1, 2, 3.0000001));
	EXPECT_TRUE(FVector(1, std::numeric_limits<double>::quiet_NaN(), 0).ContainsNaN());
	// Infinity counts as well, so ContainsNaN really answers whether a component is not finite.
	EXPECT_TRUE(FVector(std::numeric_limits<double>::infinity(), 0, 0).ContainsNaN());
	EXPECT_FALSE(FVector(1, 2, 3).ContainsNaN());
}

TEST(Vector, RotationPointsForwardAlongTheVector)
{
	EXPECT_TRUE(RotatorsNear(FVector(0, 1, 0).Rotation(), FRotator(0, 90, 0)));
	EXPECT_TRUE(RotatorsNear(FVector(1, 0, 1).Rotation(), FRotator(45, 0, 0)));
	// Both components are negative, so the yaw has to take their signs into account; the ratio
	// alone would give 45.
	EXPECT_TRUE(RotatorsNear(FVector(-1, -1, 0).ToOrientationRotator(), FRotator(0, -135, 0)));
	EXPECT_TRUE(RotatorsNear(FVector(0, 0, -5).Rotation(), FRotator(-90, 0, 0)));
	const FVector Direction(3, -4, 2);
	// A direction fixes pitch and yaw only, and the rotator's forward is a unit vector, so the
	// input is normalized before comparing.
	EXPECT_TRUE(VectorsNear(Direction.Rotation().Vector(), Direction.GetSafeNormal(), 1e-12));
	EXPECT_TRUE(VectorsNear(Direction.ToOrientationQuat().GetForwardVector(), Direction.GetSafeNormal(), 1e-12));
}

TEST(Vector, HashesAgreeWithEquality)
{
	EXPECT_EQ(GetTypeHash(FVector(0.0, -0.0, 1.0)), GetTypeHash(FVector(-0.0, 0.0, 1.0)));
	EXPECT_NE(GetTypeHash(FVector(1, 2, 3)), GetTypeHash(FVector(3, 2, 1)));
	// Equality and hashing have to agree for lookups to work: the key stored with -0.0 must be
	// found with 0.
	TMap<FVector, int32> Cells;
	Cells.Add(FVector(100, 200, 0), 1);
	Cells.Add(FVector(-0.0, 0, 0), 2);
	ASSERT_NE(Cells.Find(FVector(0, 0, 0)), nullptr);
	EXPECT_EQ(*Cells.Find(FVector(0, 0, 0)), 2);
	EXPECT_EQ(*Cells.Find(FVector(100, 200, 0)), 1);
}

TEST(Vector, FloatAndTwoDimensionalForms)
{
	const FVector3f Single(FVector(1.5, 2.5, 3.5));
	EXPECT_EQ(Single, FVector3f(1.5f, 2.5f, 3.5f));
	// These values are exact in float, so widening back to double loses nothing and == can be
	// used.
	EXPECT_EQ(FVector(Single), FVector(1.5, 2.5, 3.5));
	EXPECT_EQ(FVector(FVector2D(1, 2), 3), FVector(1, 2, 3));
	EXPECT_EQ(FVector2D(FVector(1, 2, 3)), FVector2D(1, 2));

	const FVector2D A(3, 4);
	EXPECT_DOUBLE_EQ(A.Size(), 5.0);
	EXPECT_DOUBLE_EQ(A | FVector2D(1, 1), 7.0);
	// Positive when the second vector is counter-clockwise from the first.
	EXPECT_DOUBLE_EQ(FVector2D(1, 0) ^ FVector2D(0, 1), 1.0);
	EXPECT_TRUE(A.GetSafeNormal().Equals(FVector2D(0.6, 0.8), 1e-12));
	EXPECT_EQ(FVector2D(1e-5, 0).GetSafeNormal(), FVector2D::ZeroVector);
	// The angle is in degrees, and a positive one turns X toward Y.
	EXPECT_TRUE(FVector2D(1, 0).GetRotated(90).Equals(FVector2D(0, 1), 1e-12));
	EXPECT_DOUBLE_EQ(FVector2D::Distance(FVector2D(1, 1), FVector2D(4, 5)), 5.0);
	EXPECT_EQ(A * 2 - FVector2D(1, 1), FVector2D(5, 7));
	EXPECT_EQ(GetTypeHash(FVector2D(0.0, 1.0)), GetTypeHash(FVector2D(-0.0, 1.0)));

	const FVector4 Point(FVector(1, 2, 3));
	// W defaults to 1 when built from an FVector. Size3 below leaves W out, but the arithmetic
	// operators include it.
	EXPECT_DOUBLE_EQ(Point.W, 1.0);
	EXPECT_EQ(Point.ToVector(), FVector(1, 2, 3));
	EXPECT_DOUBLE_EQ(FVector4(1, 2, 2, 4).Size3(), 3.0);
	EXPECT_EQ(FVector4(1, 2, 3, 4) * 2.0 + FVector4(1, 1, 1, 1), FVector4(3, 5, 7, 9));
}
} // namespace
