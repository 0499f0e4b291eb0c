/*
 * Checks quaternion rotation against known turns of the engine axes: forward is +X, right is +Y
 * and up is +Z. Expected values come either from hand-worked vectors or from the quaternion an
 * FRotator gives for the same angles, so a change to the rotator conversion can fail these tests
 * too. Comparisons take a tolerance where trigonometry is involved and are exact where the result
 * is a fixed value such as the identity.
 */
#include "Runtime/Core/Math/MathTestHelpers.h"

namespace
{
TEST(Quat, IdentityAndAxisAngle)
{
	const FVector Probe(1, 2, 3);
	EXPECT_EQ(FQuat().RotateVector(Probe), Probe);
	EXPECT_EQ(FQuat::Identity, FQuat(0, 0, 0, 1));
	EXPECT_TRUE(FQuat::Identity.IsIdentity());
	// A quarter turn about up is yaw 90: forward becomes right.
	const FQuat Quarter(FVector(0, 0, 1), UE_DOUBLE_HALF_PI);
	EXPECT_TRUE(VectorsNear(Quarter.RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0), 1e-12));
	EXPECT_TRUE(Quarter.Equals(FRotator(0, 90, 0).Quaternion(), 1e-12));
	EXPECT_TRUE(RotatorsNear(Quarter.Rotator(), FRotator(0, 90, 0), 1e-9));
	// The components hold half the angle, here sin 45 and cos 45 degrees in Z and W, so reading
	// the angle back has to double it.
	EXPECT_NEAR(Quarter.GetAngle(), UE_DOUBLE_HALF_PI, 1e-12);
	EXPECT_TRUE(VectorsNear(Quarter.GetRotationAxis(), FVector(0, 0, 1), 1e-12));
	FVector Axis;
	double Angle = 0.0;
	FQuat(FVector(1, 0, 0), 0.5).ToAxisAndAngle(Axis, Angle);
	EXPECT_TRUE(VectorsNear(Axis, FVector(1, 0, 0), 1e-12));
	EXPECT_NEAR(Angle, 0.5, 1e-12);
	// No meaningful axis for no rotation.
	EXPECT_EQ(FQuat::Identity.GetRotationAxis(), FVector(1, 0, 0));
}

TEST(Quat, MultiplicationAppliesTheRightOperandFirst)
{
	const FQuat Yaw = FRotator(0, 90, 0).Quaternion();
	const FQuat Pitch = FRotator(90, 0, 0).Quaternion();
	const FVector Probe(1, 0, 0);
	EXPECT_TRUE(VectorsNear((Yaw * Pitch).RotateVector(Probe), Yaw.RotateVector(Pitch.RotateVector(Probe)), 1e-12));
	// Pitch lifts forward to up, and yaw about up then leaves it there. In the other order below,
	// yaw gives +Y, which is the axis pitch turns about, so it stays +Y.
	EXPECT_TRUE(VectorsNear((Yaw * Pitch).RotateVector(Probe), FVector(0, 0, 1), 1e-12));
	EXPECT_TRUE(VectorsNear((Pitch * Yaw).RotateVector(Probe), FVector(0, 1, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(Yaw * Probe, FVector(0, 1, 0), 1e-12));
	// A rotator is roll, then pitch, then yaw.
	const FRotator Combined(30, 60, 45);
	// FRotator takes pitch, yaw, roll, so the factors from right to left are roll 45, pitch 30 and
	// yaw 60.
	const FQuat Composed = FRotator(0, 60, 0).Quaternion() * FRotator(30, 0, 0).Quaternion() * FRotator(0, 0, 45).Quaternion();
	EXPECT_TRUE(Composed.Equals(Combined.Quaternion(), 1e-12));
}

TEST(Quat, InverseUndoesTheRotation)
{
	const FQuat Q = FRotator(20, -75, 33).Quaternion();
	const FVector Probe(4, -5, 6);
	EXPECT_TRUE(VectorsNear(Q.Inverse().RotateVector(Q.RotateVector(Probe)), Probe, 1e-12));
	EXPECT_TRUE(VectorsNear(Q.UnrotateVector(Q.RotateVector(Probe)), Probe, 1e-12));
	EXPECT_TRUE((Q * Q.Inverse()).IsIdentity(1e-12));
}

TEST(Quat, EqualityTreatsTheNegatedQuaternionAsTheSameRotation)
{
	const FQuat Q = FRotator(10, 20, 30).Quaternion();
	// Negating the four components cancels out when a vector is rotated, so Q and -Q turn it
	// alike. Equals has to accept the pair, while operator== compares components and tells them
	// apart.
	const FQuat Negated(-Q.X, -Q.Y, -Q.Z, -Q.W);
	EXPECT_TRUE(Q.Equals(Negated));
	EXPECT_FALSE(Q == Negated);
	EXPECT_TRUE(VectorsNear(Negated.RotateVector(FVector(1, 2, 3)), Q.RotateVector(FVector(1, 2, 3)), 1e-12));
	EXPECT_FALSE(Q.Equals(FRotator(10, 20, 31).Quaternion()));
	EXPECT_NEAR(Q.AngularDistance(Negated), 0.0, 1e-6);
	EXPECT_NEAR(FQuat::Identity.AngularDistance(FRotator(0, 90, 0).Quaternion()), UE_DOUBLE_HALF_PI, 1e-9);
}

TEST(Quat, NormalizeAndAxes)
{
	// The length is sqrt(8), so both components become about 0.7071, the sine and cosine of 45
	// degrees, which is yaw 90.
	FQuat Scaled(0, 0, 2, 2);
	Scaled.Normalize();
	EXPECT_NEAR(Scaled.Size(), 1.0, 1e-15);
	EXPECT_TRUE(Scaled.IsNormalized());
	EXPECT_TRUE(Scaled.Equals(FRotator(0, 90, 0).Quaternion(), 1e-12));
	// Too short to have a direction: the identity.
	EXPECT_EQ(FQuat(0, 0, 0, 0).GetNormalized(), FQuat::Identity);
	EXPECT_FALSE(FQuat(ForceInit).IsNormalized());

	const FQuat Q = FRotator(0, 90, 0).Quaternion();
	EXPECT_TRUE(VectorsNear(Q.GetForwardVector(), FVector(0, 1, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(Q.GetRightVector(), FVector(-1, 0, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(Q.GetUpVector(), FVector(0, 0, 1), 1e-12));
	// The Euler vector is ordered roll, pitch, yaw, so (5, 10, 15) reads back as pitch 10, yaw 15,
	// roll 5.
	EXPECT_TRUE(RotatorsNear(FQuat::MakeFromEuler(FVector(5, 10, 15)).Rotator(), FRotator(10, 15, 5), 1e-9));
}

TEST(Quat, SlerpTakesTheShorterArc)
{
	const FQuat From = FQuat::Identity;
	const FQuat To = FRotator(0, 90, 0).Quaternion();
	EXPECT_TRUE(RotatorsNear(FQuat::Slerp(From, To, 0.5).Rotator(), FRotator(0, 45, 0), 1e-9));
	EXPECT_TRUE(FQuat::Slerp(From, To, 0.0).Equals(From, 1e-12));
	EXPECT_TRUE(FQuat::Slerp(From, To, 1.0).Equals(To, 1e-12));
	// The same target written as -Q still goes the short way.
	const FQuat NegatedTo(-To.X, -To.Y, -To.Z, -To.W);
	// The dot product with the identity is about -0.707 here. Without flipping one sign the
	// halfway point would be yaw -135 instead of 45.
	EXPECT_TRUE(RotatorsNear(FQuat::Slerp(From, NegatedTo, 0.5).Rotator(), FRotator(0, 45, 0), 1e-9));
	// From yaw 170 to yaw -170 passes through 180, not through 0.
	const FQuat Across = FQuat::Slerp(FRotator(0, 170, 0).Quaternion(), FRotator(0, -170, 0).Quaternion(), 0.5);
	EXPECT_TRUE(RotatorsNear(Across.Rotator(), FRotator(0, 180, 0), 1e-9));
	// Nearly equal inputs blend without dividing by a tiny sine.
	const FQuat Close = FQuat::Slerp(From, FRotator(0, 0.001, 0).Quaternion(), 0.5);
	EXPECT_FALSE(Close.ContainsNaN());
	// An unnormalized linear midpoint would be about 9.5e-12 too short, more than this tolerance,
	// so the blend has to come out at unit length.
	EXPECT_NEAR(Close.Size(), 1.0, 1e-12);
}

TEST(Quat, TextForm)
{
	EXPECT_TRUE(TextIs(FQuat::Identity.ToString(), "X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000"));
}
} // namespace
