/*
 * Checks line traces through FCollisionScene against answers worked out by hand. Each test fills
 * its own scene with a few bodies, shoots lines through it and compares the returned hits, so
 * bodies do not carry over from one test to the next. A table covers the shapes and their
 * transforms; the later tests cover which bodies a trace may see, how hits are ordered and which
 * results come back on request. The owner and component keys are shared between tests, but they
 * serve as addresses to compare, so their values play no part.
 */
#include "PhysicsCoreTestHelpers.h"

#include <functional>

using namespace PhysicsCoreTest;

namespace
{
// One row of the trace table. Rows are filled by position, so moving a member shifts the values in
// the rows. The members from bStartPenetrating on have defaults, which lets a plain row stop after
// Normal.
struct FTraceCase
{
	const char* Name;
	// Fills an empty scene. A std::function takes both the lambdas written in the rows and the
	// plain function AddRowOfInstances.
	std::function<void(FCollisionScene&)> Build;
	FVector Start;
	FVector End;
	bool bHit;
	// Compared for rows that expect a hit. A miss row passes zero vectors here and in Normal, and
	// the loop skips them.
	FVector ImpactPoint;
	FVector Normal;
	bool bStartPenetrating = false;
	// Index of the instance that was hit; rows whose body is not instanced expect INDEX_NONE.
	int32 Item = INDEX_NONE;
	// Index of the triangle that was hit; rows on boxes, spheres and capsules expect INDEX_NONE
	// although the trace asks for a face.
	int32 FaceIndex = INDEX_NONE;
};

// The body transform is applied on top of the instance transforms, so the centres land at X 1000,
// 1200 and 1400. With half extent 50 the boxes span 950..1050, 1150..1250 and 1350..1450, and a
// trace can start in the gap at 1100.
void AddRowOfInstances(FCollisionScene& Scene)
{
	const TArray<FTransform> Instances = {FTransform(FVector(0, 0, 0)), FTransform(FVector(200, 0, 0)), FTransform(FVector(400, 0, 0))};
	Scene.AddBody(MakeDesc(FCollisionGeometry::MakeInstancedBoxes(FVector(50), Instances), FTransform(FVector(1000, 0, 0))));
}

TEST(RayQueries, TraceTableMatchesTheGeometry)
{
	const FVector Up(0, 0, 1);
	// Both parts of the normal of a side face after a 45 degree yaw. The box corner then points
	// along -X at 50 * 1.414214 = 70.7107, and a line at Y = 10 meets the slanted face 10 further
	// in, at X = -60.7107.
	const double InvSqrt2 = 0.70710678;
	// The floor rises 0.25 per unit of X, so at X = 130 its height is 32.5 and at X = 180 it is
	// 45. The plane Z = 0.25 * X has the upward normal (-0.25, 0, 1) before normalising. A trace
	// from below expects the negated normal, so triangles are hit from both sides.
	const FVector SlopeNormal = FVector(-0.25, 0, 1).GetSafeNormal();
	// Round shapes follow from Pythagoras: a sphere of radius 50 crossed at Y = 30 is met at X =
	// -sqrt(2500 - 900) = -40. The capsule's half height 96 includes its radius 34, so the
	// hemisphere centres sit at 62; a line at Z = 80 is 18 above one and meets it at sqrt(1156 -
	// 324) = 28.8444. A start inside a shape reports the start itself as the impact, with a normal
	// pointing back along the trace rather than out of the surface. A start exactly on a face that
	// moves away from it is a miss.
	const FTraceCase Cases[] = {
		{"box top from above", [](FCollisionScene& S) { AddBox(S, FVector(0, 0, 0), FVector(50, 50, 10)); }, FVector(0, 0, 510), FVector(0, 0, -490),
		 true, FVector(0, 0, 10), Up},
		{"box side", [](FCollisionScene& S) { AddBox(S, FVector(0, 0, 0), FVector(50, 50, 10)); }, FVector(-200, 0, 0), FVector(200, 0, 0), true,
		 FVector(-50, 0, 0), FVector(-1, 0, 0)},
		{"box passed beside", [](FCollisionScene& S) { AddBox(S, FVector(0, 0, 0), FVector(50, 50, 10)); }, FVector(-200, 60, 0),
		 FVector(200, 60, 0), false, FVector(), FVector()},
		{"box too far away", [](FCollisionScene& S) { AddBox(S, FVector(0, 0, 0), FVector(50, 50, 10)); }, FVector(-200, 0, 0),
		 FVector(-60, 0, 0), false, FVector(), FVector()},
		{"yawed box enters through its side face", [](FCollisionScene& S) { AddBox(S, FVector(0), FVector(50), FRotator(0, 45, 0)); },
		 FVector(-200, 10, 0), FVector(200, 10, 0), true, FVector(-60.7107, 10, 0), FVector(-InvSqrt2, InvSqrt2, 0)},
		{"pitched box stands its long side up", [](FCollisionScene& S) { AddBox(S, FVector(0), FVector(100, 20, 30), FRotator(90, 0, 0)); },
		 FVector(0, 0, 500), FVector(0, 0, -500), true, FVector(0, 0, 100), Up},
		{"pitched box is thin along X", [](FCollisionScene& S) { AddBox(S, FVector(0), FVector(100, 20, 30), FRotator(90, 0, 0)); },
		 FVector(-200, 0, 50), FVector(200, 0, 50), true, FVector(-30, 0, 50), FVector(-1, 0, 0)},
		{"scaled box", [](FCollisionScene& S) { AddBox(S, FVector(0), FVector(50), FRotator::ZeroRotator, TEXT("BlockAll"), nullptr, nullptr, FVector(2, 1, 0.5)); },
		 FVector(90, 0, 300), FVector(90, 0, -300), true, FVector(90, 0, 25), Up},
		{"start inside a box", [](FCollisionScene& S) { AddBox(S, FVector(0), FVector(50)); }, FVector(0, 0, 0), FVector(0, 0, -500), true,
		 FVector(0, 0, 0), Up, true},
		{"start on a face and leave", [](FCollisionScene& S) { AddBox(S, FVector(0), FVector(50, 50, 10)); }, FVector(0, 0, 10),
		 FVector(0, 0, 500), false, FVector(), FVector()},
		{"sphere off centre", [](FCollisionScene& S) { AddSphere(S, FVector(0), 50); }, FVector(-200, 30, 0), FVector(200, 30, 0), true,
		 FVector(-40, 30, 0), FVector(-0.8, 0.6, 0)},
		{"sphere scales by its smallest axis", [](FCollisionScene& S) { AddSphere(S, FVector(0), 10, FVector(2, 3, 4)); }, FVector(0, 0, 100),
		 FVector(0, 0, -100), true, FVector(0, 0, 20), Up},
		{"start inside a sphere", [](FCollisionScene& S) { AddSphere(S, FVector(0), 50); }, FVector(10, 0, 0), FVector(300, 0, 0), true,
		 FVector(10, 0, 0), FVector(-1, 0, 0), true},
		{"capsule cylinder", [](FCollisionScene& S) { AddCapsule(S, FVector(0), 34, 96); }, FVector(-200, 0, 0), FVector(200, 0, 0), true,
		 FVector(-34, 0, 0), FVector(-1, 0, 0)},
		{"capsule hemisphere", [](FCollisionScene& S) { AddCapsule(S, FVector(0), 34, 96); }, FVector(-200, 0, 80), FVector(200, 0, 80), true,
		 FVector(-28.8444, 0, 80), FVector(-28.8444, 0, 18) / 34.0},
		{"capsule top", [](FCollisionScene& S) { AddCapsule(S, FVector(0), 34, 96); }, FVector(0, 0, 300), FVector(0, 0, -300), true,
		 FVector(0, 0, 96), Up},
		{"capsule lying along X", [](FCollisionScene& S) { AddCapsule(S, FVector(0), 34, 96, FRotator(90, 0, 0)); }, FVector(80, 0, 300),
		 FVector(80, 0, -300), true, FVector(80, 0, 28.8444), FVector(18, 0, 28.8444) / 34.0},
		{"first instance", AddRowOfInstances, FVector(800, 0, 0), FVector(1800, 0, 0), true, FVector(950, 0, 0), FVector(-1, 0, 0), false, 0},
		{"instance after a gap", AddRowOfInstances, FVector(1100, 0, 0), FVector(1800, 0, 0), true, FVector(1150, 0, 0), FVector(-1, 0, 0),
		 false, 1},
		{"last instance from above", AddRowOfInstances, FVector(1400, 0, 500), FVector(1400, 0, -500), true, FVector(1400, 0, 50), Up, false, 2},
		{"sloped floor from above", [](FCollisionScene& S) { S.AddBody(MakeDesc(MakeSlopedFloor(2, 100, 0.25), FTransform::Identity)); },
		 FVector(130, 40, 500), FVector(130, 40, -500), true, FVector(130, 40, 32.5), SlopeNormal, false, INDEX_NONE, 2},
		{"sloped floor from below", [](FCollisionScene& S) { S.AddBody(MakeDesc(MakeSlopedFloor(2, 100, 0.25), FTransform::Identity)); },
		 FVector(130, 40, -500), FVector(130, 40, 500), true, FVector(130, 40, 32.5), -SlopeNormal, false, INDEX_NONE, 2},
		{"sloped floor second triangle", [](FCollisionScene& S) { S.AddBody(MakeDesc(MakeSlopedFloor(2, 100, 0.25), FTransform::Identity)); },
		 FVector(180, 90, 500), FVector(180, 90, -500), true, FVector(180, 90, 45), SlopeNormal, false, INDEX_NONE, 3},
		{"sloped floor moved and turned", [](FCollisionScene& S) {
			 // Yaw 90 maps (x, y) to (-y, x), so the floor point (130, 40) goes to (-40, 130) and,
			 // after the move, to (960, 130, 20). It is the same spot as in the unturned rows,
			 // hence the same face 2.
			 S.AddBody(MakeDesc(MakeSlopedFloor(2, 100, 0.0), FTransform(FRotator(0, 90, 0), FVector(1000, 0, 20))));
		 },
		 FVector(960, 130, 500), FVector(960, 130, -500), true, FVector(960, 130, 20), Up, false, INDEX_NONE, 2},
	};
	for (const FTraceCase& Case : Cases)
	{
		// Adds the row's name to a failure message; without it a failure would show the shared
		// line below but not the row.
		SCOPED_TRACE(Case.Name);
		FCollisionScene Scene;
		Case.Build(Scene);
		FCollisionQueryParams Params(FName(TEXT("TraceTable")));
		// Needed for the sloped floor rows: face indices stay INDEX_NONE unless asked for.
		Params.bReturnFaceIndex = true;
		FHitResult Hit;
		const bool bHit = Scene.LineTraceSingleByChannel(Hit, Case.Start, Case.End, ECC_Visibility, Params);
		// A wrong hit or miss ends the whole test, so the rows after it do not run. The checks
		// below would make no sense on the wrong kind of result.
		ASSERT_EQ(bHit, Case.bHit);
		EXPECT_EQ(Hit.bBlockingHit, Case.bHit);
		// Tolerance zero: the trace ends must come back unchanged, on a miss as well as on a hit.
		ExpectNear(Hit.TraceStart, Case.Start, 0.0);
		ExpectNear(Hit.TraceEnd, Case.End, 0.0);
		if (!Case.bHit)
		{
			// A miss reports the full length of the line as travelled.
			EXPECT_EQ(Hit.Time, 1.0f);
			continue;
		}
		ExpectNear(Hit.ImpactPoint, Case.ImpactPoint);
		// A line has no thickness, so the place where it stops and the point it touches are the
		// same. Sweeps tell the two apart.
		ExpectNear(Hit.Location, Case.ImpactPoint);
		ExpectNear(Hit.ImpactNormal, Case.Normal, 1e-4);
		ExpectNear(Hit.Normal, Case.Normal, 1e-4);
		EXPECT_EQ(Hit.bStartPenetrating, Case.bStartPenetrating);
		EXPECT_EQ(Hit.Item, Case.Item);
		EXPECT_EQ(Hit.FaceIndex, Case.FaceIndex);
		const double Length = (Case.End - Case.Start).Size();
		EXPECT_NEAR(Hit.Distance, (Case.ImpactPoint - Case.Start).Size(), 0.01);
		EXPECT_NEAR(Hit.Time, (Case.ImpactPoint - Case.Start).Size() / Length, 1e-5);
	}
}

// The same line is traced four times with different ignore lists, so a change in the answer can
// come only from the list.
TEST(RayQueries, DownwardTraceFindsTheBoxTopUnlessItsOwnerIsIgnored)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0, 0, 0), FVector(100, 100, 10), FRotator::ZeroRotator, TEXT("BlockAll"), &OwnerA, &ComponentA);
	const FVector Start(0, 0, 510);
	// The line ends at Z = 10, exactly on the box top, so this also pins that a hit at the very
	// end of a trace counts.
	const FVector End = Start - FVector(0, 0, 500);

	FHitResult Hit;
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic));
	EXPECT_DOUBLE_EQ(Hit.ImpactPoint.Z, 10.0);
	EXPECT_EQ(Hit.ActorKey, &OwnerA);
	EXPECT_EQ(Hit.ComponentKey, &ComponentA);

	// The second argument asks for a trace against simple shapes, the third names an owner whose
	// bodies are left out.
	FCollisionQueryParams IgnoreOwner(FName(TEXT("LateJoinFloor")), false, &OwnerA);
	EXPECT_FALSE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic, IgnoreOwner));
	// Hit still holds the earlier success here, so a trace that misses has to overwrite it.
	EXPECT_FALSE(Hit.bBlockingHit);

	FCollisionQueryParams IgnoreComponent;
	IgnoreComponent.AddIgnoredComponent(&ComponentA);
	EXPECT_FALSE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic, IgnoreComponent));

	// The lists are filled but name another owner and component, so the box must still be found.
	FCollisionQueryParams IgnoreSomeoneElse(FName(TEXT("LateJoinFloor")), false, &OwnerB);
	IgnoreSomeoneElse.AddIgnoredComponent(&ComponentB);
	EXPECT_TRUE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic, IgnoreSomeoneElse));
}

// Ignored bodies must be dropped before the nearest hit is chosen. If the nearest were picked
// first and then rejected, the upper box with its top at 110 would turn the trace into a miss
// instead of letting it reach 10.
TEST(RayQueries, IgnoredOwnerLetsTheTraceReachTheNextBody)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0, 0, 100), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("BlockAll"), &OwnerA);
	AddBox(Scene, FVector(0, 0, 0), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("BlockAll"), &OwnerB);
	FCollisionQueryParams Params;
	Params.AddIgnoredActors(TArray<int*>{&OwnerA});
	FHitResult Hit;
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 500), FVector(0, 0, -500), ECC_Visibility, Params));
	EXPECT_EQ(Hit.ActorKey, &OwnerB);
	EXPECT_NEAR(Hit.ImpactPoint.Z, 10.0, 1e-9);
}

// Runs over four collision settings and asks in two ways, by channel and directly on the body.
// Both must give the same answer, so a trace aimed at one body does not get round its collision
// setting.
TEST(RayQueries, OnlyQueryCollisionIsTraced)
{
	struct FCase
	{
		ECollisionEnabled::Type Enabled;
		bool bHit;
	};
	const FCase Cases[] = {
		{ECollisionEnabled::QueryAndPhysics, true},
		{ECollisionEnabled::QueryOnly, true},
		{ECollisionEnabled::PhysicsOnly, false},
		{ECollisionEnabled::NoCollision, false},
	};
	for (const FCase& Case : Cases)
	{
		// A new scene for each setting, so that a body from an earlier case cannot answer for this
		// one.
		FCollisionScene Scene;
		FCollisionBodyDesc Desc = MakeDesc(FCollisionGeometry::MakeBox(FVector(50)), FTransform::Identity);
		Desc.Settings.CollisionEnabled = Case.Enabled;
		const FCollisionBodyHandle Body = Scene.AddBody(Desc);
		FHitResult Hit;
		EXPECT_EQ(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 300), FVector(0, 0, -300), ECC_Visibility), Case.bHit) << Case.Enabled;
		EXPECT_EQ(Scene.LineTraceComponent(Hit, Body, FVector(0, 0, 300), FVector(0, 0, -300)), Case.bHit) << Case.Enabled;
	}
}

// A body stops a channel trace when its own response to the channel and the query's response to
// the body's object type both allow it. The three boxes have their tops at 210, 110 and 10, so the
// height of the hit tells which one answered.
TEST(RayQueries, ChannelResponsesOfBodyAndQueryBothCount)
{
	FCollisionScene Scene;
	// The Pawn profile ignores Visibility; InvisibleWall blocks everything else.
	AddBox(Scene, FVector(0, 0, 200), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("Pawn"), &OwnerA);
	AddBox(Scene, FVector(0, 0, 100), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("InvisibleWall"), &OwnerB);
	AddBox(Scene, FVector(0, 0, 0), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("BlockAllDynamic"));
	const FVector Start(0, 0, 500);
	const FVector End(0, 0, -500);
	FHitResult Hit;

	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 10.0, 1e-9) << "pawn and invisible wall both ignore visibility";

	// On this channel the pawn box blocks, so the trace stops at the topmost box.
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 210.0, 1e-9);

	// The query's own response: ignoring Pawn and WorldStatic objects leaves only the dynamic box.
	FCollisionResponseParams SkipPawnAndStatic;
	// These responses are looked up by the object type of the body, not by the traced channel. The
	// channel is the same as in the trace above, yet the boxes at 210 and 110 now drop out.
	SkipPawnAndStatic.CollisionResponse.SetResponse(ECC_Pawn, ECR_Ignore);
	SkipPawnAndStatic.CollisionResponse.SetResponse(ECC_WorldStatic, ECR_Ignore);
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic, FCollisionQueryParams::DefaultQueryParam, SkipPawnAndStatic));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 10.0, 1e-9);

	EXPECT_FALSE(Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_MAX)) << "not a channel";
}

// The tops lie at 310, 210, 110 and 10. The blocking box at 110 ends the list, so the overlapping
// box below it must not appear although the line runs on to -500.
TEST(RayQueries, MultiTraceReturnsTouchesUpToTheBlockThenTheBlock)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0, 0, 300), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("OverlapAll"));
	AddBox(Scene, FVector(0, 0, 200), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("Trigger"));
	AddBox(Scene, FVector(0, 0, 100), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("BlockAll"));
	AddBox(Scene, FVector(0, 0, 0), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("OverlapAll"));
	const FVector Start(0, 0, 500);
	const FVector End(0, 0, -500);

	TArray<FHitResult> Hits;
	ASSERT_TRUE(Scene.LineTraceMultiByChannel(Hits, Start, End, ECC_WorldDynamic));
	ASSERT_EQ(Hits.Num(), 3);
	EXPECT_NEAR(Hits[0].ImpactPoint.Z, 310.0, 1e-9);
	EXPECT_FALSE(Hits[0].bBlockingHit);
	EXPECT_NEAR(Hits[1].ImpactPoint.Z, 210.0, 1e-9);
	EXPECT_FALSE(Hits[1].bBlockingHit);
	EXPECT_NEAR(Hits[2].ImpactPoint.Z, 110.0, 1e-9);
	EXPECT_TRUE(Hits[2].bBlockingHit);
	EXPECT_EQ(FHitResult::GetNumBlockingHits(Hits), 1);
	// The result points into the array, so it is valid only while Hits stays unchanged.
	EXPECT_EQ(FHitResult::GetFirstBlockingHit(Hits), &Hits[2]);

	// The trigger ignores visibility; without a block the call answers false but still lists the touches.
	ASSERT_FALSE(Scene.LineTraceMultiByChannel(Hits, FVector(0, 0, 500), FVector(0, 0, 150), ECC_Visibility));
	// This line ends at 150, above the blocking box. The array held three hits before the call, so
	// a count of one also shows that a query replaces old results rather than adding to them.
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_NEAR(Hits[0].ImpactPoint.Z, 310.0, 1e-9);

	// With touches ignored the two overlapping boxes vanish from the list, and the block moves
	// from index 2 to index 0.
	FCollisionQueryParams NoTouches;
	NoTouches.bIgnoreTouches = true;
	ASSERT_TRUE(Scene.LineTraceMultiByChannel(Hits, Start, End, ECC_WorldDynamic, NoTouches));
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_TRUE(Hits[0].bBlockingHit);

	FHitResult Single;
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Single, Start, End, ECC_WorldDynamic));
	EXPECT_NEAR(Single.ImpactPoint.Z, 110.0, 1e-9) << "single traces pass through overlaps";
}

// Three boxes fill the same space, so distance cannot decide between them and the order of AddBox
// calls does. That keeps results repeatable. The overlapping box is added first but must not win a
// single trace, which takes blocks only.
TEST(RayQueries, EquallyNearHitsGoToTheEarlierBody)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0, 0, 0), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("OverlapAll"), &OwnerB);
	AddBox(Scene, FVector(0, 0, 0), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("BlockAll"), &OwnerA);
	AddBox(Scene, FVector(0, 0, 0), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("BlockAll"), &OwnerB);
	FHitResult Hit;
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 100), FVector(0, 0, -100), ECC_Visibility));
	EXPECT_EQ(Hit.ActorKey, &OwnerA);

	TArray<FHitResult> Hits;
	ASSERT_TRUE(Scene.LineTraceMultiByChannel(Hits, FVector(0, 0, 100), FVector(0, 0, -100), ECC_Visibility));
	// The second blocking box lies at the same distance too, but a list holds one block at most,
	// so it is left out.
	ASSERT_EQ(Hits.Num(), 2) << "the touch at the block's distance is kept, the block comes last";
	EXPECT_FALSE(Hits[0].bBlockingHit);
	EXPECT_EQ(Hits[1].ActorKey, &OwnerA);
}

// An object query selects bodies by their type and leaves their channel responses aside. Collision
// must still be enabled: the topmost box has the NoCollision profile and appears in none of the
// results.
TEST(RayQueries, ObjectTypeQueriesLookAtObjectTypesOnly)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0, 0, 200), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("NoCollision"));
	AddBox(Scene, FVector(0, 0, 100), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("Pawn"), &OwnerA);
	AddBox(Scene, FVector(0, 0, 0), FVector(50, 50, 10), FRotator::ZeroRotator, TEXT("Trigger"), &OwnerB);
	const FVector Start(0, 0, 500);
	const FVector End(0, 0, -500);
	FHitResult Hit;

	ASSERT_TRUE(Scene.LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams(ECC_WorldDynamic)));
	EXPECT_EQ(Hit.ActorKey, &OwnerB) << "the trigger is found although it ignores every trace channel but overlaps";
	EXPECT_TRUE(Hit.bBlockingHit);

	TArray<FHitResult> Hits;
	// Pawn and trigger both count as dynamic. The pawn box is nearer but does not end the query,
	// so the trigger behind it is listed as well, and touches in such a list are not marked as
	// blocking.
	ASSERT_TRUE(Scene.LineTraceMultiByObjectType(Hits, Start, End, FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllDynamicObjects)));
	ASSERT_EQ(Hits.Num(), 2);
	EXPECT_EQ(Hits[0].ActorKey, &OwnerA);
	EXPECT_EQ(Hits[1].ActorKey, &OwnerB);
	EXPECT_FALSE(Hits[0].bBlockingHit);

	EXPECT_FALSE(Scene.LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams(ECC_WorldStatic)));
	// Default parameters name no object type, so nothing can match.
	EXPECT_FALSE(Scene.LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams()));
}

// Two traces differ in nothing but the tag. Their results are compared exactly, with no tolerance,
// because the same calculation must run for both.
TEST(RayQueries, TraceTagNamesTheQueryButNeverFilters)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50));
	FHitResult Tagged;
	FHitResult Untagged;
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Tagged, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Visibility,
											   FCollisionQueryParams(FName(TEXT("VoidLayerFloor")))));
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Untagged, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Visibility));
	EXPECT_EQ(Tagged.ImpactPoint, Untagged.ImpactPoint);
	EXPECT_EQ(Tagged.Time, Untagged.Time);
}

// A component trace tests one body by its handle. The second box has its top at 110, above the
// first one's 50, so a result of 50 shows that other bodies on the line are not considered.
TEST(RayQueries, ComponentTraceIgnoresChannelsButNeedsQueryCollision)
{
	FCollisionScene Scene;
	const FCollisionBodyHandle Overlapper = AddBox(Scene, FVector(0), FVector(50), FRotator::ZeroRotator, TEXT("OverlapAll"));
	const FCollisionBodyHandle Other = AddBox(Scene, FVector(0, 0, 100), FVector(50, 50, 10));
	FHitResult Hit;
	ASSERT_TRUE(Scene.LineTraceComponent(Hit, Overlapper, FVector(0, 0, 500), FVector(0, 0, -500)));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 50.0, 1e-9) << "the box above belongs to another body";
	EXPECT_TRUE(Hit.bBlockingHit);
	// The line passes at X = 300 while the box reaches only to 50: a valid handle still has to be
	// hit by the line.
	EXPECT_FALSE(Scene.LineTraceComponent(Hit, Other, FVector(300, 0, 500), FVector(300, 0, -500)));
	// The handle is kept on purpose after its body is gone. The other box still lies on the line,
	// so a miss shows that an old handle does not end up at a body that remains.
	Scene.RemoveBody(Overlapper);
	EXPECT_FALSE(Scene.LineTraceComponent(Hit, Overlapper, FVector(0, 0, 500), FVector(0, 0, -500))) << "stale handle";
}

TEST(RayQueries, ComplexOnlyTrianglesNeedAComplexTrace)
{
	FCollisionScene Scene;
	FCollisionGeometry Floor = MakeSlopedFloor(2, 100, 0.0);
	// Keeps the triangles out of simple traces. Since the floor has no simple shape to offer, the
	// first trace finds nothing, and the same line with the complex flag set hits.
	Floor.bComplexAsSimple = false;
	Scene.AddBody(MakeDesc(Floor, FTransform::Identity));
	FHitResult Hit;
	EXPECT_FALSE(Scene.LineTraceSingleByChannel(Hit, FVector(50, 50, 100), FVector(50, 50, -100), ECC_Visibility));
	FCollisionQueryParams Complex(FName(TEXT("Complex")), true);
	EXPECT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(50, 50, 100), FVector(50, 50, -100), ECC_Visibility, Complex));
	EXPECT_EQ(Hit.FaceIndex, INDEX_NONE) << "face indices only on request";
}

TEST(RayQueries, PhysicalMaterialOnlyOnRequest)
{
	// Only the address serves as a key; the number stored here is not used.
	static int Material = 0;
	FCollisionScene Scene;
	FCollisionBodyDesc Desc = MakeDesc(FCollisionGeometry::MakeBox(FVector(50)), FTransform::Identity);
	Desc.PhysMaterialKey = &Material;
	Scene.AddBody(Desc);
	FHitResult Hit;
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Visibility));
	// The hit is found either way; the key stays null until the parameters ask for it.
	EXPECT_EQ(Hit.PhysMaterialKey, nullptr);
	FCollisionQueryParams Params;
	Params.bReturnPhysicalMaterial = true;
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Visibility, Params));
	EXPECT_EQ(Hit.PhysMaterialKey, &Material);
}

// Both lines lie inside the box, where a longer trace would report a penetrating start. A miss
// therefore shows that the length is judged first, and that 1e-5 counts as no length at all. A
// sweep of zero length behaves differently and does report what it starts in.
TEST(RayQueries, DegenerateLinesFindNothing)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50));
	FHitResult Hit;
	EXPECT_FALSE(Scene.LineTraceSingleByChannel(Hit, FVector(0), FVector(0), ECC_Visibility));
	TArray<FHitResult> Hits;
	EXPECT_FALSE(Scene.LineTraceMultiByChannel(Hits, FVector(0), FVector(0, 0, 1e-5), ECC_Visibility));
	EXPECT_TRUE(Hits.IsEmpty());
}
} // namespace
