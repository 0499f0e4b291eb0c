/*
 * Checks FRotator, whose constructor takes pitch, yaw and roll in degrees. Tables of angles cover
 * wrapping, the forward direction and single-axis turns, and a parameterized test then checks that
 * the rotator, its inverse and its quaternion form agree on general rotations. Pitch of 90 and -90
 * has a test of its own, because the angles there are not unique and only orientations can be
 * compared. Equality, arithmetic and the text form come last.
 */
#include "Runtime/Core/Math/MathTestHelpers.h"

namespace
{
// One input angle in degrees with its expected result in both ranges. The two results differ only
// for angles that land in the lower half turn, such as 190, which is -170 or 190.
struct FAxisCase
{
	double Angle;
	double Normalized;
	double Clamped;
};

TEST(Rotator, AxisNormalizationRanges)
{
	// NormalizeAxis gives (-180, 180]; ClampAxis gives [0, 360).
	const FAxisCase Cases[] = {
		{190.0, -170.0, 190.0},
		{-180.0, 180.0, 180.0},
		{180.0, 180.0, 180.0},
		{-10.0, -10.0, 350.0},
		{360.0, 0.0, 0.0},
		{720.5, 0.5, 0.5},
		{-540.0, 180.0, 180.0},
		{-190.0, 170.0, 170.0},
		{0.0, 0.0, 0.0},
		// A tiny negative angle would round to 360 after adding a turn; it stays inside the range.
		{-1e-20, 0.0, 0.0},
	};
	for (const FAxisCase& Case : Cases)
	{
		EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(Case.Angle), Case.Normalized) << Case.Angle;
		EXPECT_DOUBLE_EQ(FRotator::ClampAxis(Case.Angle), Case.Clamped) << Case.Angle;
	}
	// 540 less one turn is 180, which stays positive because the upper end of the range is
	// included.
	EXPECT_EQ(FRotator(190, -190, 540).GetNormalized(), FRotator(-170, 170, 180));
	EXPECT_EQ(FRotator(-10, 370, -360).Clamp(), FRotator(350, 10, 0));
	EXPECT_EQ(FRotator(-10, 370, -360).GetDenormalized(), FRotator(350, 10, 0));
	FRotator InPlace(270, 0, -270);
	InPlace.Normalize();
	EXPECT_EQ(InPlace, FRotator(-90, 0, 90));
}

struct FDirectionCase
{
	FRotator Rotation;
	FVector Forward;
};

// Forward is (cos P cos Y, cos P sin Y, sin P). Roll turns about that direction and drops out,
// which the row with roll 73 checks, and the row with ten extra turns checks that whole turns do
// not matter.
TEST(Rotator, VectorIsTheForwardDirection)
{
	const double Half = 0.70710678118654752;
	const FDirectionCase Cases[] = {
		{FRotator(0, 0, 0), FVector(1, 0, 0)},
		{FRotator(0, 90, 0), FVector(0, 1, 0)},
		{FRotator(0, -90, 0), FVector(0, -1, 0)},
		{FRotator(0, 180, 0), FVector(-1, 0, 0)},
		{FRotator(90, 0, 0), FVector(0, 0, 1)},
		{FRotator(-90, 0, 0), FVector(0, 0, -1)},
		{FRotator(45, 0, 0), FVector(Half, 0, Half)},
		{FRotator(0, 45, 73), FVector(Half, Half, 0)},
		{FRotator(0, 3600 + 90, 0), FVector(0, 1, 0)},
	};
	for (const FDirectionCase& Case : Cases)
	{
		// The rotation is streamed so that a failure names the row it came from.
		EXPECT_TRUE(VectorsNear(Case.Rotation.Vector(), Case.Forward, 1e-12)) << Case.Rotation.ToString().ToUtf8();
	}
}

// A row is used in both directions: Input rotates to Output, and Output unrotates back to Input.
struct FRotateCase
{
	FRotator Rotation;
	FVector Input;
	FVector Output;
};

TEST(Rotator, RotateVectorFollowsTheEngineAxes)
{
	const FRotateCase Cases[] = {
		// Yaw turns forward toward the right (+Y).
		{FRotator(0, 90, 0), FVector(1, 0, 0), FVector(0, 1, 0)},
		{FRotator(0, 90, 0), FVector(0, 1, 0), FVector(-1, 0, 0)},
		// Pitch lifts forward toward up, and up toward backward.
		{FRotator(90, 0, 0), FVector(1, 0, 0), FVector(0, 0, 1)},
		{FRotator(90, 0, 0), FVector(0, 0, 1), FVector(-1, 0, 0)},
		// Roll tips up toward the right, and the right side down.
		{FRotator(0, 0, 90), FVector(0, 0, 1), FVector(0, 1, 0)},
		{FRotator(0, 0, 90), FVector(0, 1, 0), FVector(0, 0, -1)},
		{FRotator(0, 0, 0), FVector(1, 2, 3), FVector(1, 2, 3)},
	};
	for (const FRotateCase& Case : Cases)
	{
		EXPECT_TRUE(VectorsNear(Case.Rotation.RotateVector(Case.Input), Case.Output, 1e-12)) << Case.Rotation.ToString().ToUtf8();
		EXPECT_TRUE(VectorsNear(Case.Rotation.UnrotateVector(Case.Output), Case.Input, 1e-12)) << Case.Rotation.ToString().ToUtf8();
	}
}

// Holds no state; it only gives the test below its rotation through GetParam.
class RotatorRoundTrip : public ::testing::TestWithParam<FRotator>
{
};

TEST_P(RotatorRoundTrip, RotateUnrotateQuaternionAndBackAgree)
{
	const FRotator Rotation = GetParam();
	const FVector Probes[] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1), FVector(3, -7, 11.5)};
	const FQuat Quat = Rotation.Quaternion();
	EXPECT_NEAR(Quat.Size(), 1.0, 1e-12);
	for (const FVector& Probe : Probes)
	{
		const FVector Rotated = Rotation.RotateVector(Probe);
		// A rotation keeps lengths, so a stray scale would show here even if the unrotate step
		// cancelled it.
		EXPECT_NEAR(Rotated.Size(), Probe.Size(), 1e-9);
		EXPECT_TRUE(VectorsNear(Rotation.UnrotateVector(Rotated), Probe, 1e-9));
		// The matrix form and the quaternion form are the same rotation.
		EXPECT_TRUE(VectorsNear(Quat.RotateVector(Probe), Rotated, 1e-9));
		// The inverse is a rotator in its own right. Negating the three angles would not do in
		// general, because the order of the turns has to be reversed as well.
		EXPECT_TRUE(VectorsNear(Rotation.GetInverse().RotateVector(Rotated), Probe, 1e-9));
	}
	EXPECT_TRUE(VectorsNear(Quat.GetForwardVector(), Rotation.Vector(), 1e-12));
	// Back to a rotator: the same angles away from straight up or down.
	EXPECT_TRUE(RotatorsNear(Quat.Rotator(), Rotation, 1e-9));
	EXPECT_TRUE(RotatorsNear(FRotator(FQuat(Rotation)), Rotation, 1e-9));
}

// The pitches stay strictly between -90 and 90, with 89 the steepest, because the test compares
// angles after a round trip. A row at exactly 90 could read back with another yaw and roll and
// fail; such rows belong in the test below.
INSTANTIATE_TEST_SUITE_P(Rotator, RotatorRoundTrip,
	::testing::Values(FRotator(0, 0, 0), FRotator(10, 20, 30), FRotator(-45, 135, -60), FRotator(89, -179, 179),
		FRotator(-30.5, -90, 12.25), FRotator(0, 180, 0), FRotator(60, 0, -170)));

TEST(Rotator, StraightUpKeepsTheOrientation)
{
	// At pitch +-90 yaw and roll turn about the same axis; the rotator read back may split them differently but must
	// describe the same orientation.
	const FRotator Cases[] = {FRotator(90, 30, 10), FRotator(-90, -45, 20), FRotator(90, 0, 0)};
	// At pitch 90 only yaw minus roll counts, so (90, 30, 10) is the same orientation as (90, 20,
	// 0). At -90 it is yaw plus roll. Comparing where the three axes go accepts either split.
	for (const FRotator& Rotation : Cases)
	{
		const FRotator Back = Rotation.Quaternion().Rotator();
		EXPECT_DOUBLE_EQ(Back.Pitch, Rotation.Pitch);
		for (const FVector& Probe : {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)})
		{
			EXPECT_TRUE(VectorsNear(Back.RotateVector(Probe), Rotation.RotateVector(Probe), 1e-6)) << Rotation.ToString().ToUtf8();
		}
	}
}

TEST(Rotator, EqualityComparesOrientationsAndOperatorsAreExact)
{
	// The two yaws are a whole turn apart, so Equals has to wrap the difference, while operator==
	// compares the stored angles as they are.
	EXPECT_TRUE(FRotator(0, 350, 0).Equals(FRotator(0, -10, 0)));
	EXPECT_TRUE(FRotator(0, 180, 0).Equals(FRotator(0, -180, 0)));
	EXPECT_FALSE(FRotator(0, 350, 0) == FRotator(0, -10, 0));
	EXPECT_FALSE(FRotator(0, 10, 0).Equals(FRotator(0, 10.001, 0)));
	EXPECT_TRUE(FRotator(0, 10, 0).Equals(FRotator(0, 10.001, 0), 0.01));
	EXPECT_TRUE(FRotator(360, -720, 0.00001).IsNearlyZero());
	// IsZero wraps whole turns too, but then allows no tolerance, so a roll of 0.00001 fails it
	// and still passes IsNearlyZero.
	EXPECT_TRUE(FRotator(360, -720, 0).IsZero());
	EXPECT_FALSE(FRotator(0, 0, 0.00001).IsZero());
	EXPECT_EQ(FRotator(1, 2, 3) + FRotator(10, 20, 30), FRotator(11, 22, 33));
	EXPECT_EQ(FRotator(11, 22, 33) - FRotator(10, 20, 30), FRotator(1, 2, 3));
	EXPECT_EQ(FRotator(1, 2, 3) * 2, FRotator(2, 4, 6));
	EXPECT_EQ(0.5 * FRotator(2, 4, 6), FRotator(1, 2, 3));
	FRotator Added(0, 0, 0);
	Added.Add(1, 2, 3);
	EXPECT_EQ(Added, FRotator(1, 2, 3));
	EXPECT_EQ(FRotator::ZeroRotator, FRotator(0, 0, 0));
	// The Euler vector holds roll in X, pitch in Y and yaw in Z, unlike the constructor's pitch,
	// yaw, roll.
	EXPECT_EQ(FRotator(10, 20, 30).Euler(), FVector(30, 10, 20));
	EXPECT_EQ(FRotator::MakeFromEuler(FVector(30, 10, 20)), FRotator(10, 20, 30));
	// -0.0 equals 0.0, so the hashes have to match or equal rotators could be missed as map keys.
	EXPECT_EQ(GetTypeHash(FRotator(0, -0.0, 0)), GetTypeHash(FRotator(0, 0, 0)));
}

TEST(Rotator, TextForm)
{
	EXPECT_TRUE(TextIs(FRotator(10, -20.5, 0).ToString(), "P=10.000000 Y=-20.500000 R=0.000000"));
	FRotator Parsed;
	ASSERT_TRUE(Parsed.InitFromString(TEXT("P=10.000000 Y=-20.500000 R=0.250000")));
	EXPECT_EQ(Parsed, FRotator(10, -20.5, 0.25));
	// The roll is missing, so parsing fails and the two angles that were readable must not be
	// stored.
	FRotator Unchanged(1, 2, 3);
	EXPECT_FALSE(Unchanged.InitFromString(TEXT("P=1 Y=2")));
	EXPECT_EQ(Unchanged, FRotator(1, 2, 3));
}
} // namespace
