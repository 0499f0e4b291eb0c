/*
 * Pins how boxes and box-plus-sphere bounds grow, measure, test for containment and carry through
 * transforms. Each test builds its own values, so no state passes between them. Whole-number
 * results compare exactly, while rotated corners are compared with a tolerance because sine and
 * cosine leave rounding residue.
 */
#include "Runtime/Core/Math/MathTestHelpers.h"

namespace
{
TEST(Box, EmptyUntilSomethingIsAdded)
{
	FBox Box;
	// Only IsValid tells an empty box from a real one that is a single point at the origin.
	EXPECT_FALSE(Box.IsValid);
	EXPECT_EQ(Box.Min, FVector::ZeroVector);
	EXPECT_EQ(Box.Max, FVector::ZeroVector);
	// The first point replaces the zero corners instead of stretching from the origin.
	Box += FVector(5, 6, 7);
	EXPECT_TRUE(Box.IsValid);
	EXPECT_EQ(Box.Min, FVector(5, 6, 7));
	EXPECT_EQ(Box.Max, FVector(5, 6, 7));
	// Each axis grows on its own: X lowers Min to -1, Y raises Max to 10, and Z stays flat at 7.
	Box += FVector(-1, 10, 7);
	EXPECT_EQ(Box.Min, FVector(-1, 6, 7));
	EXPECT_EQ(Box.Max, FVector(5, 10, 7));

	// Neither corner is one of the points. Min takes X from the second point and Y from the third,
	// so the corners have to be gathered per axis.
	const FVector Points[] = {FVector(1, 2, 3), FVector(-4, 5, 0), FVector(2, -1, 9)};
	const FBox FromPoints(Points, 3);
	EXPECT_EQ(FromPoints, FBox(FVector(-4, -1, 0), FVector(2, 5, 9)));
	EXPECT_FALSE(FBox(Points, 0).IsValid);
	EXPECT_EQ(FBox(TArray<FVector>{FVector(1, 1, 1), FVector(0, 0, 0)}), FBox(FVector(0, 0, 0), FVector(1, 1, 1)));

	// Adding an empty box changes nothing; adding to an empty box copies.
	FBox Union;
	Union += FBox();
	EXPECT_FALSE(Union.IsValid);
	Union += FBox(FVector(0, 0, 0), FVector(1, 1, 1));
	Union += FBox(FVector(-1, 0, 0), FVector(0, 2, 0));
	EXPECT_TRUE(Union.IsValid);
	EXPECT_EQ(Union, FBox(FVector(-1, 0, 0), FVector(1, 2, 1)));
}

TEST(Box, MeasuresAndMoves)
{
	const FBox Box(FVector(-2, 0, 4), FVector(4, 10, 6));
	EXPECT_EQ(Box.GetCenter(), FVector(1, 5, 5));
	// Extent is half the size: (4 - -2) / 2 = 3 on X.
	EXPECT_EQ(Box.GetExtent(), FVector(3, 5, 1));
	EXPECT_EQ(Box.GetSize(), FVector(6, 10, 2));
	EXPECT_DOUBLE_EQ(Box.GetVolume(), 120.0);
	// Expansion applies to both sides, so the size grows by twice the amount: 6 becomes 8 on X.
	EXPECT_EQ(Box.ExpandBy(1), FBox(FVector(-3, -1, 3), FVector(5, 11, 7)));
	EXPECT_EQ(Box.ExpandBy(FVector(1, 2, 3)), FBox(FVector(-3, -2, 1), FVector(5, 12, 9)));
	EXPECT_EQ(Box.ShiftBy(FVector(10, 0, -4)), FBox(FVector(8, 0, 0), FVector(14, 10, 2)));
	// MoveTo places the centre, not the Min corner, at the given point.
	EXPECT_EQ(Box.MoveTo(FVector(0, 0, 0)).GetCenter(), FVector(0, 0, 0));
	EXPECT_EQ(FBox::BuildAABB(FVector(1, 1, 1), FVector(2, 3, 4)), FBox(FVector(-1, -2, -3), FVector(3, 4, 5)));
	// Each axis clamps separately: X stops at 4, Y is already inside, Z stops at 4.
	EXPECT_EQ(Box.GetClosestPointTo(FVector(100, 5, -100)), FVector(4, 5, 4));
	EXPECT_DOUBLE_EQ(Box.ComputeSquaredDistanceToPoint(FVector(7, 5, 5)), 9.0);
	EXPECT_DOUBLE_EQ(Box.ComputeSquaredDistanceToPoint(FVector(0, 5, 5)), 0.0);
}

TEST(Box, InsideIsStrictAndIntersectionIncludesTouching)
{
	const FBox Box(FVector(0, 0, 0), FVector(10, 10, 10));
	EXPECT_TRUE(Box.IsInside(FVector(5, 5, 5)));
	// The point lies on the X = 10 face, which IsInside excludes and IsInsideOrOn includes.
	EXPECT_FALSE(Box.IsInside(FVector(10, 5, 5)));
	EXPECT_TRUE(Box.IsInsideOrOn(FVector(10, 5, 5)));
	EXPECT_FALSE(Box.IsInsideOrOn(FVector(10.001, 5, 5)));
	EXPECT_TRUE(Box.IsInsideXY(FVector(5, 5, 1000)));
	EXPECT_TRUE(Box.IsInside(FBox(FVector(1, 1, 1), FVector(9, 9, 9))));
	// The box form is strict too; sharing one face is enough to fail.
	EXPECT_FALSE(Box.IsInside(FBox(FVector(1, 1, 1), FVector(10, 9, 9))));

	EXPECT_TRUE(Box.Intersect(FBox(FVector(10, 0, 0), FVector(20, 10, 10))));
	EXPECT_FALSE(Box.Intersect(FBox(FVector(10.5, 0, 0), FVector(20, 10, 10))));
	EXPECT_FALSE(Box.Intersect(FBox(FVector(0, 0, 11), FVector(10, 10, 20))));
	EXPECT_TRUE(Box.IntersectXY(FBox(FVector(0, 0, 11), FVector(10, 10, 20))));
	// Larger Min and smaller Max per axis: X runs from max(0, 5) to min(10, 15). Disjoint boxes
	// give an invalid result, so check IsValid before reading its corners.
	EXPECT_EQ(Box.Overlap(FBox(FVector(5, -5, 2), FVector(15, 5, 3))), FBox(FVector(5, 0, 2), FVector(10, 5, 3)));
	EXPECT_FALSE(Box.Overlap(FBox(FVector(20, 20, 20), FVector(30, 30, 30))).IsValid);
}

TEST(Box, TransformByEnclosesTheTransformedBox)
{
	const FBox Box(FVector(-10, -2, -3), FVector(10, 2, 3));
	// A quarter yaw swaps the X and Y spans; then the translation moves it.
	const FBox Turned = Box.TransformBy(FTransform(FRotator(0, 90, 0), FVector(100, 0, 0)));
	EXPECT_TRUE(VectorsNear(Turned.Min, FVector(98, -10, -3), 1e-9));
	EXPECT_TRUE(VectorsNear(Turned.Max, FVector(102, 10, 3), 1e-9));
	EXPECT_TRUE(Turned.IsValid);
	// At 45 degrees the box grows to contain every rotated corner.
	const FBox Square(FVector(-1, -1, 0), FVector(1, 1, 0));
	const FBox Diagonal = Square.TransformBy(FTransform(FRotator(0, 45, 0), FVector::ZeroVector, FVector(2, 2, 2)));
	// Scaling doubles corner (1, 1) to (2, 2), and the turn puts corners on the axes at distance 2
	// * sqrt(2).
	EXPECT_NEAR(Diagonal.Max.X, 2.0 * std::sqrt(2.0), 1e-9);
	EXPECT_NEAR(Diagonal.Min.Y, -2.0 * std::sqrt(2.0), 1e-9);
	// Back into local space the enclosing box is looser again: each diagonal axis spans both local axes.
	const FBox Local = Diagonal.InverseTransformBy(FTransform(FRotator(0, 45, 0), FVector::ZeroVector, FVector(2, 2, 2)));
	// Undoing the scale leaves a half-size of sqrt(2), and the turn widens it to 2, twice what
	// Square began with. A round trip does not restore the box.
	EXPECT_TRUE(VectorsNear(Local.GetExtent(), FVector(2, 2, 0), 1e-9));
	// An empty box stays empty instead of becoming a point at (5, 5, 5).
	EXPECT_FALSE(FBox().TransformBy(FTransform(FVector(5, 5, 5))).IsValid);
	EXPECT_TRUE(TextIs(FBox(FVector(0, 0, 0), FVector(1, 2, 3)).ToString(),
		"IsValid=true, Min=(X=0.000 Y=0.000 Z=0.000), Max=(X=1.000 Y=2.000 Z=3.000)"));
}

TEST(BoxSphereBounds, FromBoxAndBack)
{
	const FBox Box(FVector(0, 0, 0), FVector(2, 4, 4));
	const FBoxSphereBounds Bounds(Box);
	EXPECT_EQ(Bounds.Origin, FVector(1, 2, 2));
	EXPECT_EQ(Bounds.BoxExtent, FVector(1, 2, 2));
	// The half-size (1, 2, 2) has length sqrt(1 + 4 + 4) = 3.
	EXPECT_DOUBLE_EQ(Bounds.SphereRadius, 3.0);
	EXPECT_EQ(Bounds.GetBox(), Box);
	EXPECT_EQ(Bounds.GetBoxExtrema(true), FVector(2, 4, 4));

	const FVector Points[] = {FVector(-1, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, -1, 0)};
	const FBoxSphereBounds AroundPoints(Points, 4);
	EXPECT_EQ(AroundPoints.Origin, FVector::ZeroVector);
	// The farthest point is 1 away, tighter than the box corner at sqrt(2).
	EXPECT_DOUBLE_EQ(AroundPoints.SphereRadius, 1.0);
	EXPECT_EQ(FBoxSphereBounds(Points, 0), FBoxSphereBounds());
}

TEST(BoxSphereBounds, TransformByScalesBoxAndSphere)
{
	const FBoxSphereBounds Bounds(FVector(1, 0, 0), FVector(1, 2, 3), 2.5);
	const FBoxSphereBounds Moved = Bounds.TransformBy(FTransform(FRotator(0, 90, 0), FVector(0, 0, 10), FVector(2, 2, 2)));
	// Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0, 2,
	// 0), then (0, 2, 10).
	EXPECT_TRUE(VectorsNear(Moved.Origin, FVector(0, 2, 10), 1e-9));
	EXPECT_TRUE(VectorsNear(Moved.BoxExtent, FVector(4, 2, 6), 1e-9));
	// The doubled sphere, 5, is smaller than the new box's corner distance of about 7.48, so it is
	// kept.
	EXPECT_DOUBLE_EQ(Moved.SphereRadius, 5.0);
	// Never larger than the sphere around the new box.
	const FBoxSphereBounds Loose(FVector(0, 0, 0), FVector(1, 1, 1), 100.0);
	EXPECT_DOUBLE_EQ(Loose.TransformBy(FTransform::Identity).SphereRadius, std::sqrt(3.0));

	const FBoxSphereBounds Left(FVector(-2, 0, 0), FVector(1, 1, 1), std::sqrt(3.0));
	const FBoxSphereBounds Right(FVector(2, 0, 0), FVector(1, 1, 1), std::sqrt(3.0));
	const FBoxSphereBounds Both = Left + Right;
	EXPECT_EQ(Both.Origin, FVector::ZeroVector);
	EXPECT_EQ(Both.BoxExtent, FVector(3, 1, 1));
	// The sphere around the joined box (sqrt 11) is tighter here than reaching out to both spheres (2 + sqrt 3).
	EXPECT_DOUBLE_EQ(Both.SphereRadius, std::sqrt(11.0));
}
} // namespace
