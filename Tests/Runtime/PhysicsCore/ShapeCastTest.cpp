/*
 * Checks casts and overlaps of convex cores: points and segments with a radius, and boxes. Sphere
 * and capsule casts are compared with a slow search that shares no stepping logic with them; box
 * casts have no such reference and are judged by the state of the boxes at and just after the hit.
 * The random cases draw from one stream with a fixed seed, so adding or removing a draw changes
 * the cases that follow it.
 */
#include "Core/Math/Math.h"
#include "PhysicsCore/Private/ClosestPoints.h"
#include "PhysicsCore/Private/ShapeCast.h"

#include <gtest/gtest.h>

using namespace PhysicsCore;

namespace
{
// A box with any orientation, half extents from 5 to 80 and a centre within 50 of the origin on
// each axis. The draws advance the caller's stream.
FConvexCore RandomBox(const FRandomStream& Stream)
{
	const FQuat Rotation = FRotator(Stream.FRandRange(-180.0, 180.0), Stream.FRandRange(-180.0, 180.0), Stream.FRandRange(-180.0, 180.0)).Quaternion();
	const FVector Axes[3] = {Rotation.GetAxisX(), Rotation.GetAxisY(), Rotation.GetAxisZ()};
	const FVector Extent(Stream.FRandRange(5.0, 80.0), Stream.FRandRange(5.0, 80.0), Stream.FRandRange(5.0, 80.0));
	return FConvexCore::MakeBox(FVector(Stream.FRandRange(-50.0, 50.0), Stream.FRandRange(-50.0, 50.0), Stream.FRandRange(-50.0, 50.0)), Axes, Extent);
}

// Distance from a segment to a box without GJK: the point-to-box distance is convex along the segment, so a
// ternary search finds its minimum.
double SegmentBoxDistance(const FVector& P, const FVector& Q, const FConvexCore& Box)
{
	auto At = [&](double T) {
		const FVector Point = P + (Q - P) * T;
		return (ClosestPointOnCore(Box, Point) - Point).Size();
	};
	double Lo = 0.0;
	double Hi = 1.0;
	// Each step keeps two thirds of the range. After 200 steps that is about 1e-35 of the segment,
	// below what a double can resolve.
	for (int32 Step = 0; Step < 200; ++Step)
	{
		const double M1 = Lo + (Hi - Lo) / 3.0;
		const double M2 = Hi - (Hi - Lo) / 3.0;
		// For a convex function the minimum cannot lie beyond the worse of the two points, so that
		// end is cut off. On a tie it lies between them, and either end may go.
		if (At(M1) < At(M2))
		{
			Hi = M2;
		}
		else
		{
			Lo = M1;
		}
	}
	return At((Lo + Hi) * 0.5);
}

// First time the moving capsule (or sphere, HalfLength 0) comes within Radius of the box, by fine stepping and
// bisection; 2 when it never does.
double ReferenceContactTime(const FVector& Centre, const FVector& Axis, double HalfLength, double Radius, const FVector& Delta, const FConvexCore& Box)
{
	// Zero when the surfaces touch and negative once they overlap.
	auto Gap = [&](double T) {
		const FVector C = Centre + Delta * T;
		return SegmentBoxDistance(C - Axis * HalfLength, C + Axis * HalfLength, Box) - Radius;
	};
	// Needs a positive gap at time 0, which the caller ensures by skipping cases that start in
	// contact. The first sample at or below zero and the one before it then bracket the entry, and
	// bisection narrows that bracket.
	constexpr int32 Steps = 400;
	double Previous = 0.0;
	for (int32 Step = 1; Step <= Steps; ++Step)
	{
		const double T = static_cast<double>(Step) / Steps;
		if (Gap(T) <= 0.0)
		{
			double Lo = Previous;
			double Hi = T;
			// Hi stays on the touching side and Lo on the free side, so the returned Hi is the
			// first time found in contact.
			for (int32 Bisect = 0; Bisect < 60; ++Bisect)
			{
				const double Mid = (Lo + Hi) * 0.5;
				(Gap(Mid) <= 0.0 ? Hi : Lo) = Mid;
			}
			return Hi;
		}
		Previous = T;
	}
	// Lies beyond the end of the motion, so the caller's test against 1.0 reads it as a miss.
	return 2.0;
}

TEST(ShapeCast, SphereAndCapsuleCastsAgreeWithAReferenceSearch)
{
	FRandomStream Stream(2024);
	int32 Hits = 0;
	for (int32 Case = 0; Case < 300; ++Case)
	{
		const FConvexCore Box = RandomBox(Stream);
		const FVector Start = Stream.GetUnitVector() * Stream.FRandRange(200.0, 400.0);
		const FVector Target = FVector(Stream.FRandRange(-80.0, 80.0), Stream.FRandRange(-80.0, 80.0), Stream.FRandRange(-80.0, 80.0));
		// Goes half as far again as the target, so a shape that is not stopped passes it at time
		// 2/3 and has room to miss as well as hit.
		const FVector Delta = (Target - Start) * 1.5;
		const double Radius = Stream.FRandRange(2.0, 40.0);
		const bool bCapsule = Case % 2 == 1;
		// A sphere is treated as a capsule of half length 0, so the axis has no effect on the
		// reference search.
		const FVector Axis = bCapsule ? Stream.GetUnitVector() : FVector(0, 0, 1);
		const double HalfLength = bCapsule ? Stream.FRandRange(5.0, 60.0) : 0.0;
		const FConvexCore Shape = bCapsule ? FConvexCore::MakeSegment(Start, Axis, HalfLength, Radius) : FConvexCore::MakePoint(Start, Radius);
		if (SegmentBoxDistance(Start - Axis * HalfLength, Start + Axis * HalfLength, Box) <= Radius)
		{
			continue;
		}
		const double Expected = ReferenceContactTime(Start, Axis, HalfLength, Radius, Delta, Box);
		FCoreContact Contact;
		const bool bHit = CastCores(Shape, Delta, Box, 1.0, Contact);
		ASSERT_EQ(bHit, Expected <= 1.0) << "case " << Case;
		if (!bHit)
		{
			continue;
		}
		++Hits;
		// Positions agree to well within 0.01 cm.
		EXPECT_NEAR(Contact.Time * Delta.Size(), Expected * Delta.Size(), 0.005) << "case " << Case;
		EXPECT_FALSE(Contact.bStartPenetrating);
		EXPECT_NEAR(Contact.Normal.Size(), 1.0, 1e-9);
		EXPECT_LT(Contact.Normal | Delta, 0.0) << "the normal faces the motion";
		// The impact point lies on the box surface.
		EXPECT_NEAR((ClosestPointOnCore(Box, Contact.ImpactPoint) - Contact.ImpactPoint).Size(), 0.0, 1e-6);
	}
	// Skipped and missed cases check little, so this keeps the test from passing on a run with
	// hardly any contacts.
	EXPECT_GT(Hits, 100);
}

TEST(ShapeCast, BoxCastsNeverEndInsideAndStopAtContact)
{
	FRandomStream Stream(31);
	int32 Hits = 0;
	for (int32 Case = 0; Case < 200; ++Case)
	{
		const FConvexCore Target = RandomBox(Stream);
		FConvexCore Moving = RandomBox(Stream);
		// Far enough to start apart: the target reaches at most about 87 + 139 = 226 from the
		// origin and the moving box 139 from its centre, 365 together.
		const FVector Start = Stream.GetUnitVector() * 400.0;
		Moving.Translate(Start - Moving.Center);
		const FVector Delta = (Target.Center - Start) * 1.2;
		FCoreContact Contact;
		if (ComputeClosestPoints(Moving, Target).bIntersecting || !CastCores(Moving, Delta, Target, 1.0, Contact))
		{
			continue;
		}
		++Hits;
		FConvexCore AtHit = Moving;
		AtHit.Translate(Delta * Contact.Time);
		const FClosestPoints Closest = ComputeClosestPoints(AtHit, Target);
		// Rounding may leave the boxes just inside each other, so intersection is accepted up to
		// ContactTolerance.
		EXPECT_FALSE(Closest.bIntersecting && Closest.Distance > ContactTolerance) << "case " << Case;
		EXPECT_LE(Closest.Distance, 10.0 * ContactTolerance) << "case " << Case;
		FConvexCore Further = Moving;
		// One more hundredth of the motion is roughly 4 to 6 cm, enough to turn a contact into a
		// clear overlap. A cast that stopped too early would fail here or at the distance check.
		Further.Translate(Delta * (Contact.Time + 0.01));
		EXPECT_TRUE(OverlapCores(Further, Target, nullptr)) << "moving on goes into the box, case " << Case;
	}
	EXPECT_GT(Hits, 100);
}

// The depth is the way to the nearest face plus the radius. The point at Y = 35 is 5 from the face
// at 40, and radius 2 makes 7. For the segment, the way out along Z is 30 + 5 = 35, against 45
// along Y.
TEST(ShapeCast, PenetrationPushesOutThroughTheNearestFace)
{
	const FVector Axes[3] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
	const FConvexCore Box = FConvexCore::MakeBox(FVector(0), Axes, FVector(50, 40, 30));
	FCoreContact Contact;
	ASSERT_TRUE(OverlapCores(FConvexCore::MakePoint(FVector(10, 35, 0), 2), Box, &Contact));
	EXPECT_EQ(Contact.Normal, FVector(0, 1, 0));
	EXPECT_NEAR(Contact.PenetrationDepth, 7.0, 1e-9);
	ASSERT_TRUE(OverlapCores(FConvexCore::MakeSegment(FVector(0, 0, 0), FVector(1, 0, 0), 100, 5), Box, &Contact));
	// Up and down are equally short, so the sign of the normal is left open.
	EXPECT_EQ(Contact.Normal.GetAbs(), FVector(0, 0, 1)) << "the thinnest way out";
	EXPECT_NEAR(Contact.PenetrationDepth, 35.0, 1e-9);
	EXPECT_FALSE(OverlapCores(FConvexCore::MakePoint(FVector(0, 0, 30 + 2), 2), Box, nullptr)) << "touching";
}
} // namespace
