/*
 * Checks FTransform, which combines a scale, a rotation and a translation applied in that order.
 * Fixed points are traced by hand through the forward and inverse mappings, then a parameterized
 * test undoes several transforms both by the inverse methods and by a separate inverse transform.
 * The product tests fix the operand order: A * B applies A first, the opposite of quaternion
 * multiplication. Zero scale and the two signs of a quaternion get their own cases.
 */
#include "Runtime/Core/Math/MathTestHelpers.h"

namespace
{
TEST(Transform, IdentityAndAccessors)
{
	const FTransform Identity;
	EXPECT_TRUE(Identity.Equals(FTransform::Identity));
	// The default scale has to be one rather than zero, or a default transform would collapse
	// points onto its origin.
	EXPECT_EQ(Identity.GetScale3D(), FVector(1, 1, 1));
	EXPECT_EQ(Identity.GetLocation(), FVector::ZeroVector);
	EXPECT_EQ(Identity.TransformPosition(FVector(1, 2, 3)), FVector(1, 2, 3));

	FTransform T;
	T.SetLocation(FVector(1, 2, 3));
	T.SetRotation(FRotator(0, 90, 0).Quaternion());
	T.SetScale3D(FVector(2, 2, 2));
	EXPECT_EQ(T.GetTranslation(), FVector(1, 2, 3));
	EXPECT_TRUE(RotatorsNear(T.Rotator(), FRotator(0, 90, 0)));
	EXPECT_EQ(T.GetScale3D(), FVector(2, 2, 2));
	// The offset is added as it stands, without the yaw of 90 or the scale of 2 set above, so (1,
	// 2, 3) becomes (2, 2, 3).
	T.AddToTranslation(FVector(1, 0, 0));
	EXPECT_EQ(T.GetLocation(), FVector(2, 2, 3));
	T.SetIdentity();
	EXPECT_TRUE(T.Equals(FTransform::Identity));
	EXPECT_TRUE(FTransform(FVector(5, 0, 0)).GetRotation().IsIdentity());
}

TEST(Transform, ScalesThenRotatesThenTranslates)
{
	const FTransform T(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2, 2, 2));
	// (1, 0, 0) -> scaled (2, 0, 0) -> yawed (0, 2, 0) -> moved (10, 2, 0).
	EXPECT_TRUE(VectorsNear(T.TransformPosition(FVector(1, 0, 0)), FVector(10, 2, 0), 1e-12));
	// Vectors are directions, so the translation is left out; the NoScale forms below leave out
	// the factor of 2 instead.
	EXPECT_TRUE(VectorsNear(T.TransformVector(FVector(1, 0, 0)), FVector(0, 2, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(T.TransformPositionNoScale(FVector(1, 0, 0)), FVector(10, 1, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(T.TransformVectorNoScale(FVector(1, 0, 0)), FVector(0, 1, 0), 1e-12));
	// The steps are undone in reverse: less the translation (0, 2, 0), unrotated (2, 0, 0),
	// unscaled (1, 0, 0).
	EXPECT_TRUE(VectorsNear(T.InverseTransformPosition(FVector(10, 2, 0)), FVector(1, 0, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(T.InverseTransformVector(FVector(0, 2, 0)), FVector(1, 0, 0), 1e-12));
	// Non-uniform scale applies along the local axes before the rotation.
	const FTransform Stretched(FRotator(0, 90, 0), FVector::ZeroVector, FVector(3, 1, 1));
	// Scaling first gives (3, 1, 0), which yaw 90 turns to (-1, 3, 0). Rotating first would have
	// given (-3, 1, 0).
	EXPECT_TRUE(VectorsNear(Stretched.TransformPosition(FVector(1, 1, 0)), FVector(-1, 3, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(Stretched.InverseTransformPosition(FVector(-1, 3, 0)), FVector(1, 1, 0), 1e-12));
}

TEST(Transform, ZeroScaleInversesStayFinite)
{
	// A Y scale of 0 has no reciprocal, so 0 stands in for it. (3, 5, 7) less the translation is
	// (2, 4, 6), and Y then becomes 0: the original Y cannot be recovered, but the result stays
	// finite.
	const FTransform Flat(FQuat::Identity, FVector(1, 1, 1), FVector(1, 0, 1));
	const FVector Local = Flat.InverseTransformPosition(FVector(3, 5, 7));
	EXPECT_FALSE(Local.ContainsNaN());
	EXPECT_EQ(Local, FVector(2, 0, 6));
	EXPECT_EQ(FTransform::GetSafeScaleReciprocal(FVector(2, 0, -4)), FVector(0.5, 0, -0.25));
	EXPECT_FALSE(Flat.Inverse().ContainsNaN());
}

// Supplies the transform through GetParam and adds no state.
class TransformRoundTrip : public ::testing::TestWithParam<FTransform>
{
};

TEST_P(TransformRoundTrip, InverseUndoesTheTransform)
{
	const FTransform T = GetParam();
	const FVector Probes[] = {FVector(0, 0, 0), FVector(1, 0, 0), FVector(-3, 7, 2.5), FVector(100, -200, 50)};
	const FTransform Inverse = T.Inverse();
	for (const FVector& Probe : Probes)
	{
		const FVector World = T.TransformPosition(Probe);
		EXPECT_TRUE(VectorsNear(T.InverseTransformPosition(World), Probe, 1e-9));
		EXPECT_TRUE(VectorsNear(Inverse.TransformPosition(World), Probe, 1e-9));
		EXPECT_TRUE(VectorsNear(T.InverseTransformVector(T.TransformVector(Probe)), Probe, 1e-9));
	}
	// Both orders are checked because a translation left in the wrong space can cancel in one
	// product and remain in the other.
	EXPECT_TRUE((T * Inverse).Equals(FTransform::Identity, 1e-9));
	EXPECT_TRUE((Inverse * T).Equals(FTransform::Identity, 1e-9));
}

// The scales are uniform in these rows. With a rotation and a non-uniform scale, the true inverse
// rotates before it scales, which a scale, rotate, translate triple cannot express in general.
INSTANTIATE_TEST_SUITE_P(Transform, TransformRoundTrip,
	::testing::Values(FTransform(), FTransform(FVector(5, -6, 7)), FTransform(FRotator(0, 90, 0)),
		FTransform(FRotator(30, -45, 60), FVector(100, 200, -50)), FTransform(FRotator(-10, 170, 5), FVector(1, 2, 3), FVector(2.5, 2.5, 2.5)),
		FTransform(FRotator(0, 0, 0), FVector(0, 0, 10), FVector(0.5, 0.5, 0.5))));

TEST(Transform, ProductAppliesTheLeftOperandFirst)
{
	const FTransform Move(FVector(1, 0, 0));
	const FTransform Turn(FRotator(0, 90, 0));
	// Move then turn: (1, 0, 0) swings round to (0, 1, 0).
	EXPECT_TRUE(VectorsNear((Move * Turn).TransformPosition(FVector::ZeroVector), FVector(0, 1, 0), 1e-12));
	// Turn then move: the origin just moves.
	EXPECT_TRUE(VectorsNear((Turn * Move).TransformPosition(FVector::ZeroVector), FVector(1, 0, 0), 1e-12));

	// A child relative to its parent, then the parent in the world.
	const FTransform Child(FRotator(0, 45, 0), FVector(10, 0, 0), FVector(2, 2, 2));
	// Uniform scales keep the product exact. A non-uniform parent scale over a rotated child would
	// shear, and the combined transform has no place to store that.
	const FTransform Parent(FRotator(20, -30, 10), FVector(-5, 4, 3), FVector(3, 3, 3));
	const FTransform World = Child * Parent;
	const FVector Probe(1, 2, 3);
	EXPECT_TRUE(VectorsNear(World.TransformPosition(Probe), Parent.TransformPosition(Child.TransformPosition(Probe)), 1e-9));
	EXPECT_EQ(World.GetScale3D(), FVector(6, 6, 6));
	// And back: the child's transform relative to the parent.
	EXPECT_TRUE(World.GetRelativeTransform(Parent).Equals(Child, 1e-9));
	FTransform Accumulated = Child;
	// The left operand is still applied first, so this has to match Child * Parent.
	Accumulated *= Parent;
	EXPECT_TRUE(Accumulated.Equals(World, 1e-12));
}

TEST(Transform, EqualsComparesRotationsAsOrientations)
{
	const FQuat Q = FRotator(10, 20, 30).Quaternion();
	const FTransform A(Q, FVector(1, 2, 3));
	// The same rotation with the opposite sign in its four components, so a plain component
	// comparison would call the transforms different.
	const FTransform B(FQuat(-Q.X, -Q.Y, -Q.Z, -Q.W), FVector(1, 2, 3));
	EXPECT_TRUE(A.Equals(B));
	EXPECT_FALSE(A.Equals(FTransform(Q, FVector(1, 2, 3.01))));
	EXPECT_FALSE(A.Equals(FTransform(Q, FVector(1, 2, 3), FVector(1, 1, 2))));
	EXPECT_TRUE(A.EqualsNoScale(FTransform(Q, FVector(1, 2, 3), FVector(1, 1, 2))));
	// The text holds translation, then rotation as pitch, yaw, roll in degrees, then scale, which
	// puts the yaw of 90 in the middle of the second group.
	EXPECT_TRUE(TextIs(FTransform(FRotator(0, 90, 0), FVector(1, 2, 3)).ToString(),
		"1.000000,2.000000,3.000000|0.000000,90.000000,0.000000|1.000000,1.000000,1.000000"));
}
} // namespace
