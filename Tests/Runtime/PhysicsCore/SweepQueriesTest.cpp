/*
 * Checks moving spheres, capsules and boxes through FCollisionScene against hand-worked contacts.
 * A table sweeps one shape at a time through a fresh scene and compares where the shape stops,
 * where it touches and both normals; the tests after it cover initial overlaps, zero-length and
 * zero-size sweeps, and the order of hits among several bodies. The stopping place is the centre
 * of the shape, so it differs from the touched point by the shape's own size.
 */
#include "PhysicsCoreTestHelpers.h"

#include <functional>

using namespace PhysicsCoreTest;

namespace
{
// One row of the sweep table, filled by position like the rows of a plain array, so members must
// keep their order. Rows with a single contact point can stop at PenetrationDepth or earlier.
struct FSweepCase
{
	const char* Name;
	std::function<void(FCollisionScene&)> Build;
	FCollisionShape Shape;
	FQuat Rotation;
	FVector Start;
	FVector End;
	bool bHit;
	// Centre of the moving shape at contact, not the touched point. Time and Distance are measured
	// to here.
	FVector Location;
	FVector ImpactPoint;
	// Points from the contact towards the moving shape, while ImpactNormal is the normal of the
	// face that was hit. They part at edges and corners: a sphere of radius 10 passing 5 above an
	// edge gets the slanted (-0.866, 0, 0.5) here, but the side face's (-1, 0, 0) there. Where
	// several faces meet, the rows expect the one facing the motion.
	FVector Normal;
	FVector ImpactNormal;
	bool bStartPenetrating = false;
	double PenetrationDepth = 0.0;
	// Flat against flat (a face, or a capsule's side): any point of the touching patch is the contact, so only its
	// height along the normal is pinned, and that it lies within PatchMin..PatchMax.
	bool bPatchContact = false;
	// The corners of the touching patch; read only when bPatchContact is set.
	FVector PatchMin = FVector::ZeroVector;
	FVector PatchMax = FVector::ZeroVector;
};

// A cube with its faces at 50 on either side of the origin, shared by many rows.
void UnitBox(FCollisionScene& Scene)
{
	AddBox(Scene, FVector(0), FVector(50));
}

TEST(SweepQueries, SweepTableMatchesTheGeometry)
{
	const FVector Up(0, 0, 1);
	const FVector Back(-1, 0, 0);
	const FVector SlopeNormal = FVector(-0.25, 0, 1).GetSafeNormal();
	// The centre of a sphere of radius 10 rests 10 from the slope along its normal. Measured
	// straight up that is 10 / Normal.Z, about 10.31, so above the floor height 32.5 it stops near
	// 42.81.
	const double SlopeLift = 10.0 / SlopeNormal.Z;
	// Most contacts are right triangles. A sphere of radius 10 over a corner, 5 off on two axes,
	// stops sqrt(100 - 25 - 25) = 7.071 above it. Two spheres touch at a centre distance of 50 +
	// 10 = 60, so at Y = 30 the X offset is sqrt(3600 - 900) = 51.9615. The capsule 20 outside the
	// edge has its lower hemisphere centre sqrt(1156 - 400) = 27.4955 above the edge, and its own
	// centre another 62 higher. A box of half size 10 turned by 45 degrees leads with its half
	// diagonal, 14.1421.
	const FSweepCase Cases[] = {
		{"sphere into a face", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(-200, 0, 0), FVector(200, 0, 0), true,
		 FVector(-60, 0, 0), FVector(-50, 0, 0), Back, Back},
		{"sphere over an edge", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(-200, 0, 55), FVector(200, 0, 55), true,
		 FVector(-58.66025, 0, 55), FVector(-50, 0, 50), FVector(-0.866025, 0, 0.5), Back},
		{"sphere misses above", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(-200, 0, 61), FVector(200, 0, 61), false,
		 FVector(), FVector(), FVector(), FVector()},
		{"sphere onto a corner", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(55, 55, 200), FVector(55, 55, -200), true,
		 FVector(55, 55, 50 + 7.0710678), FVector(50, 50, 50), FVector(5, 5, 7.0710678) / 10.0, Up},
		{"sphere onto a tilted face", [](FCollisionScene& S) { AddBox(S, FVector(0), FVector(50), FRotator(30, 0, 0)); },
		 FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 0, 300), FVector(0, 0, 0), true, FVector(0, 0, 60.0 / 0.8660254),
		 FVector(5, 0, 60.0 / 0.8660254 - 8.660254), FVector(-0.5, 0, 0.8660254), FVector(-0.5, 0, 0.8660254)},
		{"sphere onto a sphere", [](FCollisionScene& S) { AddSphere(S, FVector(0), 50); }, FCollisionShape::MakeSphere(10), FQuat::Identity,
		 FVector(-200, 30, 0), FVector(200, 30, 0), true, FVector(-51.9615, 30, 0), FVector(-43.3013, 25, 0), FVector(-0.866025, 0.5, 0),
		 FVector(-0.866025, 0.5, 0)},
		{"sphere onto a standing capsule", [](FCollisionScene& S) { AddCapsule(S, FVector(0), 34, 96); }, FCollisionShape::MakeSphere(10),
		 FQuat::Identity, FVector(0, 0, 300), FVector(0, 0, 0), true, FVector(0, 0, 106), FVector(0, 0, 96), Up, Up},
		{"capsule down onto a box", UnitBox, FCollisionShape::MakeCapsule(34, 96), FQuat::Identity, FVector(0, 0, 300), FVector(0, 0, 0), true,
		 FVector(0, 0, 146), FVector(0, 0, 50), Up, Up},
		{"capsule hemisphere onto a box edge", UnitBox, FCollisionShape::MakeCapsule(34, 96), FQuat::Identity, FVector(-70, 0, 300),
		 FVector(-70, 0, 0), true, FVector(-70, 0, 112 + 27.4955), FVector(-50, 0, 50), FVector(-20, 0, 27.4955) / 34.0, Up},
		{"lying capsule onto a box", UnitBox, FCollisionShape::MakeCapsule(20, 80), FRotator(90, 0, 0).Quaternion(), FVector(0, 0, 300),
		 FVector(0, 0, 0), true, FVector(0, 0, 70), FVector(0, 0, 50), Up, Up, false, 0.0, true, FVector(-50, 0, 50), FVector(50, 0, 50)},
		{"box into a face", UnitBox, FCollisionShape::MakeBox(FVector(10)), FQuat::Identity, FVector(-200, 5, 5), FVector(200, 5, 5), true,
		 FVector(-60, 5, 5), FVector(-50, 5, 5), Back, Back, false, 0.0, true, FVector(-50, -5, -5), FVector(-50, 15, 15)},
		{"turned box leads with its edge", UnitBox, FCollisionShape::MakeBox(FVector(10)), FRotator(0, 45, 0).Quaternion(),
		 FVector(-200, 0, 0), FVector(200, 0, 0), true, FVector(-64.1421, 0, 0), FVector(-50, 0, 0), Back, Back, false, 0.0, true,
		 FVector(-50, 0, -10), FVector(-50, 0, 10)},
		{"capsule beside a standing capsule", [](FCollisionScene& S) { AddCapsule(S, FVector(0), 34, 96); }, FCollisionShape::MakeCapsule(34, 96),
		 FQuat::Identity, FVector(300, 0, 0), FVector(-300, 0, 0), true, FVector(68, 0, 0), FVector(34, 0, 0), FVector(1, 0, 0), FVector(1, 0, 0),
		 false, 0.0, true, FVector(34, 0, -62), FVector(34, 0, 62)},
		{"box down onto a sphere", [](FCollisionScene& S) { AddSphere(S, FVector(0), 50); }, FCollisionShape::MakeBox(FVector(10)),
		 FQuat::Identity, FVector(0, 0, 300), FVector(0, 0, 0), true, FVector(0, 0, 60), FVector(0, 0, 50), Up, Up},
		{"sphere onto sloped triangles", [](FCollisionScene& S) { S.AddBody(MakeDesc(MakeSlopedFloor(2, 100, 0.25), FTransform::Identity)); },
		 FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(130, 40, 300), FVector(130, 40, -300), true,
		 FVector(130, 40, 32.5 + SlopeLift), FVector(130, 40, 32.5 + SlopeLift) - SlopeNormal * 10.0, SlopeNormal, SlopeNormal},
		{"instanced boxes", [](FCollisionScene& S) {
			 // The first box stands at the origin and the second at Y = 300, where the sphere
			 // comes down, so the instance's own offset must be applied.
			 S.AddBody(MakeDesc(FCollisionGeometry::MakeInstancedBoxes(FVector(50), {FTransform(FVector(0)), FTransform(FVector(0, 300, 0))}),
								FTransform(FVector(0, 0, 0))));
		 },
		 FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 300, 300), FVector(0, 300, -300), true, FVector(0, 300, 60),
		 FVector(0, 300, 50), Up, Up},
		{"sphere starts half in the top face", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 0, 55), FVector(0, 0, -200),
		 true, FVector(0, 0, 55), FVector(0, 0, 50), Up, Up, true, 5.0},
		{"sphere centre starts inside", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 20, 45), FVector(300, 20, 45), true,
		 FVector(0, 20, 45), FVector(0, 20, 50), Up, Up, true, 15.0},
		{"resting sphere slides along the top", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 0, 60), FVector(40, 0, 60),
		 false, FVector(), FVector(), FVector(), FVector()},
		{"resting sphere pressed down touches at once", UnitBox, FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 0, 60),
		 FVector(0, 0, 0), true, FVector(0, 0, 60), FVector(0, 0, 50), Up, Up},
	};
	for (const FSweepCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FCollisionScene Scene;
		Case.Build(Scene);
		FHitResult Hit;
		const bool bHit = Scene.SweepSingleByChannel(Hit, Case.Start, Case.End, Case.Rotation, ECC_Visibility, Case.Shape);
		ASSERT_EQ(bHit, Case.bHit);
		if (!Case.bHit)
		{
			continue;
		}
		EXPECT_TRUE(Hit.bBlockingHit);
		ExpectNear(Hit.Location, Case.Location);
		// On a patch many points are equally right. The dot product with the normal fixes the
		// height of the contact and the box bounds its position; the box is flat along at least
		// one axis, so it needs the small expansion to accept rounding.
		if (Case.bPatchContact)
		{
			EXPECT_NEAR(Hit.ImpactPoint | Case.ImpactNormal, Case.ImpactPoint | Case.ImpactNormal, 0.01);
			EXPECT_TRUE(FBox(Case.PatchMin, Case.PatchMax).ExpandBy(0.01).IsInsideOrOn(Hit.ImpactPoint)) << Hit.ImpactPoint.ToString().ToUtf8();
		}
		else
		{
			ExpectNear(Hit.ImpactPoint, Case.ImpactPoint);
		}
		ExpectNear(Hit.Normal, Case.Normal, 1e-4);
		ExpectNear(Hit.ImpactNormal, Case.ImpactNormal, 1e-4);
		// Rows that start overlapped keep their start as Location and give the way out as depth: a
		// centre at 45 is 5 below the top, plus radius 10 makes 15. A sphere resting at 60 only
		// touches, so it does not count as penetrating: sliding along the top misses, while
		// pressing down hits at time 0.
		EXPECT_EQ(Hit.bStartPenetrating, Case.bStartPenetrating);
		EXPECT_NEAR(Hit.PenetrationDepth, Case.PenetrationDepth, 0.01);
		const double Length = (Case.End - Case.Start).Size();
		// In the first row the centre travels from -200 to -60, which is 140 of 400, so Time is
		// 0.35 although the touched point is 150 from the start.
		EXPECT_NEAR(Hit.Time, (Case.Location - Case.Start).Size() / Length, 1e-5);
		EXPECT_NEAR(Hit.Distance, (Case.Location - Case.Start).Size(), 0.01);
		// The tolerance above would accept a Time slightly below 0 or above 1; these two checks do
		// not.
		EXPECT_GE(Hit.Time, 0.0f);
		EXPECT_LE(Hit.Time, 1.0f);
	}
}

// A capsule of radius 34 stops with its centre at 100 - 34 = 66, that is 266 along a path of 400.
// The wall is flat and taller than the capsule, so the sweep must not shift it sideways or up.
TEST(SweepQueries, StandingCapsuleStopsItsRadiusShortOfAWall)
{
	FCollisionScene Scene;
	// Wall face at x = 100, much taller and wider than the capsule.
	AddBox(Scene, FVector(110, 0, 100), FVector(10, 500, 300));
	FHitResult Hit;
	ASSERT_TRUE(Scene.SweepSingleByChannel(Hit, FVector(-200, 0, 98), FVector(200, 0, 98), FQuat::Identity, ECC_Pawn,
										   FCollisionShape::MakeCapsule(34, 96)));
	EXPECT_NEAR(Hit.Location.X, 100.0 - 34.0, 0.01);
	EXPECT_NEAR(Hit.Location.Y, 0.0, 1e-9);
	EXPECT_NEAR(Hit.Location.Z, 98.0, 1e-9);
	EXPECT_NEAR(Hit.ImpactPoint.X, 100.0, 0.01);
	EXPECT_NEAR(Hit.ImpactPoint.Y, 0.0, 0.01);
	// The straight side of the capsule reaches 96 - 34 = 62 above and below the centre, and it
	// touches the wall along that whole line. Any height from 36 to 160 is a valid contact.
	EXPECT_GE(Hit.ImpactPoint.Z, 98.0 - 62.0 - 0.01);
	EXPECT_LE(Hit.ImpactPoint.Z, 98.0 + 62.0 + 0.01);
	ExpectNear(Hit.Normal, FVector(-1, 0, 0), 1e-6);
	ExpectNear(Hit.ImpactNormal, FVector(-1, 0, 0), 1e-6);
	EXPECT_NEAR(Hit.Time, 266.0 / 400.0, 1e-5);
	EXPECT_FALSE(Hit.bStartPenetrating);
}

// The sphere starts inside the first box and would normally report it at once. With the flag off
// that box is left out, even though the sphere still has to move through it, and the sweep goes on
// to the second box: face at 250, minus radius 10, gives 240.
TEST(SweepQueries, InitialOverlapsCanBeLeftOut)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50));
	AddBox(Scene, FVector(300, 0, 0), FVector(50));
	FCollisionQueryParams Params;
	Params.bFindInitialOverlaps = false;
	FHitResult Hit;
	ASSERT_TRUE(Scene.SweepSingleByChannel(Hit, FVector(0, 0, 45), FVector(400, 0, 45), FQuat::Identity, ECC_Visibility,
										   FCollisionShape::MakeSphere(10), Params));
	EXPECT_FALSE(Hit.bStartPenetrating);
	EXPECT_NEAR(Hit.Location.X, 240.0, 0.01);
}

// Without motion a sweep becomes an overlap test at its start. At Z = 55 the sphere reaches 5 into
// the box; at 65 its lowest point is 5 above the top, so there is nothing to report.
TEST(SweepQueries, ZeroLengthSweepReportsOnlyWhatItStartsIn)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50));
	FHitResult Hit;
	EXPECT_TRUE(Scene.SweepSingleByChannel(Hit, FVector(0, 0, 55), FVector(0, 0, 55), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_FALSE(
		Scene.SweepSingleByChannel(Hit, FVector(0, 0, 65), FVector(0, 0, 65), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
}

// A sphere of radius 0 has no size to keep it off the surface, so it stops on the box top itself
// and Location equals ImpactPoint exactly.
TEST(SweepQueries, TinyShapesSweepAsLines)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50));
	FHitResult Hit;
	ASSERT_TRUE(Scene.SweepSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(0)));
	EXPECT_NEAR(Hit.Location.Z, 50.0, 1e-9);
	ExpectNear(Hit.ImpactPoint, Hit.Location, 0.0);
}

// The near faces lie at 90, 290 and 490, and a sphere of radius 20 reaches them at 70, 270 and
// 470. The blocking box in the middle ends the channel sweep, so the third box is not listed.
TEST(SweepQueries, MultiSweepListsTouchesBeforeTheBlock)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(100, 0, 0), FVector(10, 100, 100), FRotator::ZeroRotator, TEXT("OverlapAllDynamic"), &OwnerB);
	AddBox(Scene, FVector(300, 0, 0), FVector(10, 100, 100), FRotator::ZeroRotator, TEXT("BlockAll"), &OwnerA);
	AddBox(Scene, FVector(500, 0, 0), FVector(10, 100, 100), FRotator::ZeroRotator, TEXT("OverlapAllDynamic"));
	TArray<FHitResult> Hits;
	ASSERT_TRUE(Scene.SweepMultiByChannel(Hits, FVector(0), FVector(600, 0, 0), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(20)));
	ASSERT_EQ(Hits.Num(), 2);
	EXPECT_EQ(Hits[0].ActorKey, &OwnerB);
	EXPECT_FALSE(Hits[0].bBlockingHit);
	EXPECT_NEAR(Hits[0].Location.X, 70.0, 0.01);
	EXPECT_EQ(Hits[1].ActorKey, &OwnerA);
	EXPECT_TRUE(Hits[1].bBlockingHit);
	EXPECT_NEAR(Hits[1].Location.X, 270.0, 0.01);

	// The same path by object type: the middle box is not of the type asked for, so it is neither
	// listed nor in the way, and the third box is reached.
	ASSERT_TRUE(Scene.SweepMultiByObjectType(Hits, FVector(0), FVector(600, 0, 0), FQuat::Identity,
											 FCollisionObjectQueryParams(ECC_WorldDynamic), FCollisionShape::MakeSphere(20)));
	EXPECT_EQ(Hits.Num(), 2) << "both dynamic overlappers, none stops an object query";
}

// The boxes are added from far to near, so the nearest one is the last added and a sweep that kept
// the first hit it came across would fail. That box, index 49, is centred at X = 20 with its face
// at 15, and radius 30 stops the capsule at -15.
TEST(SweepQueries, SweepFindsTheNearestOfManyBoxes)
{
	FCollisionScene Scene;
	for (int32 Index = 0; Index < 50; ++Index)
	{
		AddBox(Scene, FVector(1000.0 - Index * 20.0, 0, 0), FVector(5, 50, 50));
	}
	FHitResult Hit;
	ASSERT_TRUE(Scene.SweepSingleByChannel(Hit, FVector(-200, 0, 0), FVector(2000, 0, 0), FQuat::Identity, ECC_Visibility,
										   FCollisionShape::MakeCapsule(30, 60)));
	EXPECT_NEAR(Hit.Location.X, 1000.0 - 49 * 20.0 - 5.0 - 30.0, 0.01);
}
} // namespace
