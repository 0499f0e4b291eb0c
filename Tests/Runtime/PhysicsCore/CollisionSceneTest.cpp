/*
 * Takes bodies in a collision scene through being added, moved, reshaped and removed, singly or in
 * batches, and judges the outcome by tracing lines and sweeping spheres through the scene. The
 * handles returned by the add calls tie each test together: later calls take them, and they must
 * stop working once their body is gone. Proxy counts and Validate show whether the broad phase
 * kept up with the bodies. The last two tests use seeded random scenes, one comparing two equal
 * builds and one comparing scene queries with a loop over each body.
 */
#include "PhysicsCoreTestHelpers.h"

#include <cmath>
#include <limits>

using namespace PhysicsCoreTest;

namespace
{
// The segment runs from 1000 above Where to 1000 below it, so the first hit is the topmost surface
// in that column. The Z of Where shifts the segment too, and bodies that ignore Visibility don't
// show up.
bool TraceDown(const FCollisionScene& Scene, const FVector& Where, FHitResult& OutHit)
{
	return Scene.LineTraceSingleByChannel(OutHit, Where + FVector(0, 0, 1000), Where - FVector(0, 0, 1000), ECC_Visibility);
}

// Each description is broken in one way. One scene serves all the cases, so the zero counts at the
// end also show that no refusal left a body or a proxy behind.
TEST(CollisionScene, RefusesUnsoundBodies)
{
	FCollisionScene Scene;
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	struct FCase
	{
		const char* Name;
		FCollisionBodyDesc Desc;
	};
	FCollisionBodyDesc BadChannel = MakeDesc(FCollisionGeometry::MakeBox(FVector(10)), FTransform::Identity);
	BadChannel.Settings.ObjectType = ECC_MAX;
	// The two meshes have three vertices, so valid indices are 0 to 2 and the 3 in {0, 1, 3} is
	// out of range. {0, 1} fails because its length isn't a multiple of three.
	const FCase Cases[] = {
		{"negative box", MakeDesc(FCollisionGeometry::MakeBox(FVector(10, -1, 10)), FTransform::Identity)},
		{"NaN radius", MakeDesc(FCollisionGeometry::MakeSphere(NaN), FTransform::Identity)},
		{"NaN transform", MakeDesc(FCollisionGeometry::MakeBox(FVector(10)), FTransform(FVector(NaN, 0, 0)))},
		{"index out of range", MakeDesc(FCollisionGeometry::MakeTriangleMesh({FVector(0), FVector(1, 0, 0), FVector(0, 1, 0)}, {0, 1, 3}),
										FTransform::Identity)},
		{"partial triangle", MakeDesc(FCollisionGeometry::MakeTriangleMesh({FVector(0), FVector(1, 0, 0), FVector(0, 1, 0)}, {0, 1}),
									  FTransform::Identity)},
		{"NaN instance", MakeDesc(FCollisionGeometry::MakeInstancedBoxes(FVector(10), {FTransform(FVector(0, NaN, 0))}), FTransform::Identity)},
		{"object type outside the channels", BadChannel},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Scene.AddBody(Case.Desc).IsValid()) << Case.Name;
	}
	EXPECT_EQ(Scene.GetNumBodies(), 0);
	EXPECT_EQ(Scene.GetBroadPhase().GetProxyCount(), 0);
}

// A slot can be handed out again after a removal, so an index alone can't identify a body. The old
// handle has to fail both before and after the slot is refilled, or a late caller would move
// someone else's body.
TEST(CollisionScene, StaleHandlesAreRefusedEvenAfterTheSlotIsReused)
{
	FCollisionScene Scene;
	const FCollisionBodyHandle First = AddBox(Scene, FVector(0), FVector(50));
	ASSERT_TRUE(Scene.IsValidBody(First));
	ASSERT_TRUE(Scene.RemoveBody(First));
	EXPECT_FALSE(Scene.RemoveBody(First));
	EXPECT_FALSE(Scene.SetBodyTransform(First, FTransform(FVector(100, 0, 0))));
	EXPECT_EQ(Scene.GetBodyDesc(First), nullptr);

	const FCollisionBodyHandle Second = AddBox(Scene, FVector(500, 0, 0), FVector(50));
	// The two handles share an index, yet First is still refused below, so validity rests on more
	// than the index.
	EXPECT_EQ(Second.Index, First.Index) << "the slot is reused";
	EXPECT_FALSE(Scene.IsValidBody(First));
	EXPECT_FALSE(Scene.SetBodyTransform(First, FTransform(FVector(0))));
	FHitResult Hit;
	EXPECT_FALSE(TraceDown(Scene, FVector(0), Hit));
	EXPECT_TRUE(TraceDown(Scene, FVector(500, 0, 0), Hit));
	EXPECT_FALSE(Scene.IsValidBody(FCollisionBodyHandle()));
}

// The batch mixes five boxes, one unsound body and one instanced body. Handles must line up with
// the input: entry i belongs to description i, even where a body is refused.
TEST(CollisionScene, BodiesAddedAndRemovedTogetherWorkAsBodiesAddedAndRemovedAlone)
{
	FCollisionScene Scene;
	Scene.SetRecordStaticChanges(true);
	const FCollisionBodyHandle Before = AddBox(Scene, FVector(-500, 0, 0), FVector(50));
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	TArray<FCollisionBodyDesc> Descs;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Descs.Add(MakeDesc(FCollisionGeometry::MakeBox(FVector(40)), FTransform(FVector(Index * 200.0, 0, 0))));
	}
	Descs.Add(MakeDesc(FCollisionGeometry::MakeBox(FVector(10)), FTransform(FVector(NaN, 0, 0))));
	Descs.Add(MakeDesc(FCollisionGeometry::MakeInstancedBoxes(FVector(20), {FTransform(FVector(0, 300, 0)), FTransform(FVector(0, 600, 0))}),
		FTransform::Identity));

	const TArray<FCollisionBodyHandle> Handles = Scene.AddBodies(Descs);
	ASSERT_EQ(Handles.Num(), Descs.Num());
	EXPECT_FALSE(Handles[5].IsValid()) << "the unsound body is refused in its place";
	// The earlier box, five new boxes and the instanced body make 7. The broad phase holds a proxy
	// for each instance, hence 1 + 5 + 2 = 8 proxies.
	EXPECT_EQ(Scene.GetNumBodies(), 7);
	EXPECT_EQ(Scene.GetBroadPhase().GetProxyCount(), 8);
	EXPECT_TRUE(Scene.GetBroadPhase().Validate());
	FHitResult Hit;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		ASSERT_TRUE(Scene.IsValidBody(Handles[Index]));
		ASSERT_TRUE(TraceDown(Scene, FVector(Index * 200.0, 0, 0), Hit)) << Index;
		EXPECT_NEAR(Hit.ImpactPoint.Z, 40.0, 1e-6);
	}
	EXPECT_TRUE(TraceDown(Scene, FVector(0, 600, 0), Hit));

	TArray<FBox> Changed;
	// This take discards the records of the additions, so the next one holds the removals alone.
	Scene.TakeStaticChanges(Changed);
	// The refused body's empty handle and a handle given twice are skipped.
	TArray<FCollisionBodyHandle> Leaving = Handles;
	Leaving.Add(Handles[2]);
	// Leaving has 8 entries: 7 handles, one of them empty, plus the repeat of entry 2. That leaves
	// 6 real bodies to remove.
	EXPECT_EQ(Scene.RemoveBodies(Leaving), 6);
	EXPECT_EQ(Scene.RemoveBodies(Leaving), 0) << "stale handles remove nothing";
	EXPECT_FALSE(TraceDown(Scene, FVector(400, 0, 0), Hit));
	EXPECT_FALSE(TraceDown(Scene, FVector(0, 600, 0), Hit));
	EXPECT_TRUE(TraceDown(Scene, FVector(-500, 0, 0), Hit)) << "a body from before stays";
	EXPECT_TRUE(Scene.IsValidBody(Before));
	EXPECT_FALSE(Scene.IsValidBody(Handles[0]));
	EXPECT_EQ(Scene.GetNumBodies(), 1);
	EXPECT_EQ(Scene.GetBroadPhase().GetProxyCount(), 1);
	EXPECT_TRUE(Scene.GetBroadPhase().Validate());
	Scene.TakeStaticChanges(Changed);
	// The instanced body leaves one record for both its instances, so 5 + 1 = 6. Entry 4 is the
	// box at x = 800, which spans 760 to 840 with half size 40.
	ASSERT_EQ(Changed.Num(), 6) << "each removed static body is a change where it was";
	EXPECT_TRUE(Changed[4].Equals(FBox(FVector(760, -40, -40), FVector(840, 40, 40)), 1e-9));

	// The freed slots take new bodies whole: a sphere where a box was, found as a sphere.
	const FCollisionBodyHandle Reused = Scene.AddBody(MakeDesc(FCollisionGeometry::MakeSphere(30), FTransform(FVector(0, 0, 0))));
	ASSERT_TRUE(Scene.IsValidBody(Reused));
	EXPECT_EQ(Scene.GetBodyDesc(Reused)->Geometry.Shape, ECollisionBodyShape::Sphere);
	EXPECT_TRUE(Scene.GetBodyDesc(Reused)->Geometry.Instances.IsEmpty());
	ASSERT_TRUE(TraceDown(Scene, FVector(0), Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 30.0, 1e-6);
	EXPECT_TRUE(Scene.AddBodies({}).IsEmpty());
	EXPECT_EQ(Scene.RemoveBodies({}), 0);
}

// Tracing after each of the 20 moves exposes a stale bound at the step where it arises. The path
// ends at (740, -220, 60), and half size 50 makes the final bounds 10 to 110 in Z.
TEST(CollisionScene, MovedBodiesAreFoundWhereTheyAre)
{
	FCollisionScene Scene;
	const FCollisionBodyHandle Body = AddBox(Scene, FVector(0), FVector(50));
	FHitResult Hit;
	for (int32 Step = 1; Step <= 20; ++Step)
	{
		const FVector Where(Step * 37.0, Step * -11.0, Step * 3.0);
		ASSERT_TRUE(Scene.SetBodyTransform(Body, FTransform(Where)));
		ASSERT_TRUE(TraceDown(Scene, Where, Hit)) << Step;
		EXPECT_NEAR(Hit.ImpactPoint.Z, Where.Z + 50.0, 1e-9);
	}
	EXPECT_FALSE(TraceDown(Scene, FVector(0), Hit)) << "nothing is left behind at the start";
	EXPECT_TRUE(Scene.GetBroadPhase().Validate());
	EXPECT_TRUE(Scene.GetBodyBounds(Body).Equals(FBox(FVector(740 - 50, -220 - 50, 10), FVector(740 + 50, -220 + 50, 110)), 1e-9));
}

TEST(CollisionScene, SettingsAndGeometryChangesTakeEffect)
{
	FCollisionScene Scene;
	const FCollisionBodyHandle Body = AddBox(Scene, FVector(0), FVector(50));
	FHitResult Hit;
	FCollisionBodySettings Off;
	ASSERT_TRUE(FCollisionBodySettings::FromProfile(FName(TEXT("NoCollision")), Off));
	ASSERT_TRUE(Scene.SetBodySettings(Body, Off));
	EXPECT_FALSE(TraceDown(Scene, FVector(0), Hit));
	FCollisionBodySettings Walls;
	ASSERT_TRUE(FCollisionBodySettings::FromProfile(FName(TEXT("InvisibleWall")), Walls));
	ASSERT_TRUE(Scene.SetBodySettings(Body, Walls));
	EXPECT_FALSE(TraceDown(Scene, FVector(0), Hit)) << "invisible walls ignore visibility";
	// TraceDown is tied to Visibility, so the Pawn channel needs its own call. The two results
	// together show that the wall is present but selective.
	EXPECT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 500), FVector(0, 0, -500), ECC_Pawn));

	ASSERT_TRUE(Scene.SetBodyGeometry(Body, FCollisionGeometry::MakeSphere(80)));
	ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 500), FVector(0, 0, -500), ECC_Pawn));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 80.0, 1e-9);
	EXPECT_FALSE(Scene.SetBodyGeometry(Body, FCollisionGeometry::MakeSphere(-1)));
	EXPECT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 500), FVector(0, 0, -500), ECC_Pawn)) << "refused geometry keeps the old";
}

// Hit.Item carries the instance index, and an index is a position in a list, not a lasting id.
// Code that stores one must correct it after RemoveInstance.
TEST(CollisionScene, InstancesAreAddedMovedAndRemovedByIndex)
{
	FCollisionScene Scene;
	const FCollisionBodyHandle Body = Scene.AddBody(
		MakeDesc(FCollisionGeometry::MakeInstancedBoxes(FVector(10), {FTransform(FVector(0)), FTransform(FVector(100, 0, 0))}),
				 FTransform(FVector(0, 0, 50))));
	EXPECT_EQ(Scene.AddInstance(Body, FTransform(FVector(200, 0, 0))), 2);
	FHitResult Hit;
	ASSERT_TRUE(TraceDown(Scene, FVector(200, 0, 0), Hit));
	EXPECT_EQ(Hit.Item, 2);
	EXPECT_NEAR(Hit.ImpactPoint.Z, 60.0, 1e-9) << "instances sit relative to the body";

	// Before this, indices 0, 1 and 2 sit at x = 0, 100 and 200. Afterwards x = 100 is index 0 and
	// x = 200 is index 1.
	ASSERT_TRUE(Scene.RemoveInstance(Body, 0));
	ASSERT_TRUE(TraceDown(Scene, FVector(200, 0, 0), Hit));
	EXPECT_EQ(Hit.Item, 1) << "later instances move down by one";
	EXPECT_FALSE(TraceDown(Scene, FVector(0), Hit));

	// Index 0 is now the box at x = 100. A Z scale of 3 stretches its half size from 10 to 30, so
	// its top is at 50 + 30 = 80.
	ASSERT_TRUE(Scene.SetInstanceTransform(Body, 0, FTransform(FRotator::ZeroRotator, FVector(100, 0, 0), FVector(1, 1, 3))));
	ASSERT_TRUE(TraceDown(Scene, FVector(100, 0, 0), Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 80.0, 1e-9);
	EXPECT_FALSE(Scene.SetInstanceTransform(Body, 5, FTransform::Identity));
	EXPECT_FALSE(Scene.RemoveInstance(Body, -1));

	ASSERT_TRUE(Scene.SetBodyTransform(Body, FTransform(FVector(0, 1000, 0))));
	ASSERT_TRUE(TraceDown(Scene, FVector(200, 1000, 0), Hit));
	EXPECT_EQ(Hit.Item, 1);
	const FCollisionBodyHandle Plain = AddBox(Scene, FVector(0), FVector(10));
	EXPECT_EQ(Scene.AddInstance(Plain, FTransform::Identity), INDEX_NONE) << "not an instanced body";
}

// Recording is off in a new scene. Once on, it collects world-space boxes until a take hands them
// over, in the order the changes happened, and the checks below read them by position.
TEST(CollisionScene, StaticChangesAreRecordedWhereTheyHappenOnlyWhenAskedFor)
{
	FCollisionScene Scene;
	TArray<FBox> Changed;
	const FCollisionBodyHandle Unwatched = AddBox(Scene, FVector(0), FVector(50));
	Scene.TakeStaticChanges(Changed);
	EXPECT_TRUE(Changed.IsEmpty()) << "nothing is kept before someone asks";

	Scene.SetRecordStaticChanges(true);
	const FBox AtStart(FVector(-50), FVector(50));
	const FBox Moved(FVector(450, -50, -50), FVector(550, 50, 50));
	ASSERT_TRUE(Scene.SetBodyTransform(Unwatched, FTransform(FVector(500, 0, 0))));
	Scene.TakeStaticChanges(Changed);
	ASSERT_EQ(Changed.Num(), 2) << "a move is a change where it was and where it is";
	EXPECT_TRUE(Changed[0].Equals(AtStart, 1e-9));
	EXPECT_TRUE(Changed[1].Equals(Moved, 1e-9));

	// Bodies that are not static geometry (a pawn walking) change nothing the navigation reads.
	const FCollisionBodyHandle Walker = AddCapsule(Scene, FVector(0, 300, 0), 34, 96, FRotator::ZeroRotator, TEXT("Pawn"));
	ASSERT_TRUE(Scene.SetBodyTransform(Walker, FTransform(FVector(0, 400, 0))));
	Scene.TakeStaticChanges(Changed);
	EXPECT_TRUE(Changed.IsEmpty());

	const FCollisionBodyHandle Added = AddBox(Scene, FVector(0, 1000, 0), FVector(10));
	ASSERT_TRUE(Scene.SetBodyGeometry(Added, FCollisionGeometry::MakeBox(FVector(20))));
	ASSERT_TRUE(Scene.RemoveBody(Unwatched));
	Scene.TakeStaticChanges(Changed);
	// Entry 0 is the new box, 1 and 2 are its bounds before and after the reshape, and 3 is the
	// removed box at the place it had moved to.
	ASSERT_EQ(Changed.Num(), 4) << "added, reshaped (before and after), removed";
	EXPECT_TRUE(Changed[0].Equals(FBox(FVector(-10, 990, -10), FVector(10, 1010, 10)), 1e-9));
	EXPECT_TRUE(Changed[2].Equals(FBox(FVector(-20, 980, -20), FVector(20, 1020, 20)), 1e-9));
	EXPECT_TRUE(Changed[3].Equals(Moved, 1e-9));
	Scene.TakeStaticChanges(Changed);
	EXPECT_TRUE(Changed.IsEmpty()) << "a take empties the record";

	// This leaves records waiting; without them the empty result below would prove nothing.
	ASSERT_TRUE(Scene.SetBodyTransform(Added, FTransform(FVector(0, 2000, 0))));
	Scene.SetRecordStaticChanges(false);
	Scene.TakeStaticChanges(Changed);
	EXPECT_TRUE(Changed.IsEmpty()) << "switching off drops what was waiting";
}

// The floor spans 0 to 400 in X and Y (8 quads of 50). Scaled by 2 it reaches 800, so the trace at
// (700, 700) can hit only the rebuilt mesh. Both traces land on grid vertices, where several
// triangles meet, and must not slip between them.
TEST(CollisionScene, MovedTriangleMeshIsRebuiltInPlace)
{
	FCollisionScene Scene;
	const FCollisionBodyHandle Floor = Scene.AddBody(MakeDesc(MakeSlopedFloor(8, 50, 0.0), FTransform::Identity));
	FHitResult Hit;
	ASSERT_TRUE(TraceDown(Scene, FVector(200, 200, 0), Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 1e-9);
	ASSERT_TRUE(Scene.SetBodyTransform(Floor, FTransform(FRotator::ZeroRotator, FVector(0, 0, 30), FVector(2, 2, 1))));
	ASSERT_TRUE(TraceDown(Scene, FVector(700, 700, 0), Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 30.0, 1e-9);
}

// Points are compared without tolerance, since equal calls must give equal results. C++ leaves the
// evaluation order of function arguments open, so the random layout may vary between compilers;
// both scenes come from one lambda, so the test needs no particular layout.
TEST(CollisionScene, SameCallsGiveTheSameResults)
{
	auto Build = [](FCollisionScene& Scene) {
		FRandomStream Stream(1234);
		for (int32 Index = 0; Index < 400; ++Index)
		{
			const FVector Centre(Stream.FRandRange(-2000.0, 2000.0), Stream.FRandRange(-2000.0, 2000.0), Stream.FRandRange(0.0, 300.0));
			const FVector Extent(Stream.FRandRange(5.0, 200.0), Stream.FRandRange(5.0, 200.0), Stream.FRandRange(5.0, 50.0));
			// Every third box overlaps instead of blocking, so a multi trace can pass through it
			// and return several hits to check for order.
			AddBox(Scene, Centre, Extent, FRotator(0, Stream.FRandRange(0.0, 90.0), 0), Index % 3 == 0 ? TEXT("OverlapAll") : TEXT("BlockAll"));
		}
	};
	FCollisionScene SceneA;
	FCollisionScene SceneB;
	Build(SceneA);
	Build(SceneB);
	FRandomStream Rays(99);
	for (int32 Ray = 0; Ray < 200; ++Ray)
	{
		const FVector Start(Rays.FRandRange(-2500.0, 2500.0), Rays.FRandRange(-2500.0, 2500.0), Rays.FRandRange(-100.0, 400.0));
		const FVector End = Start + Rays.GetUnitVector() * 3000.0;
		TArray<FHitResult> HitsA;
		TArray<FHitResult> HitsB;
		EXPECT_EQ(SceneA.LineTraceMultiByChannel(HitsA, Start, End, ECC_Visibility), SceneB.LineTraceMultiByChannel(HitsB, Start, End, ECC_Visibility));
		ASSERT_EQ(HitsA.Num(), HitsB.Num());
		for (int32 Index = 0; Index < HitsA.Num(); ++Index)
		{
			EXPECT_EQ(HitsA[Index].ImpactPoint, HitsB[Index].ImpactPoint);
			EXPECT_EQ(HitsA[Index].bBlockingHit, HitsB[Index].bBlockingHit);
			if (Index > 0)
			{
				EXPECT_LE(HitsA[Index - 1].Time, HitsA[Index].Time) << "nearest first";
			}
		}
	}
}

// The broad phase must never hide the nearest body: every trace through a changing crowd of boxes, spheres and
// capsules is checked against tracing each body on its own.
TEST(CollisionScene, BroadPhaseAgreesWithTracingEveryBody)
{
	FCollisionScene Scene;
	FRandomStream Stream(777);
	TArray<FCollisionBodyHandle> Bodies;
	// These bodies all take the default BlockAll profile. That makes the per-body traces, which
	// take no channel, comparable with the Visibility queries.
	auto AddRandom = [&]() {
		const FVector Centre(Stream.FRandRange(-3000.0, 3000.0), Stream.FRandRange(-3000.0, 3000.0), Stream.FRandRange(-500.0, 500.0));
		const FRotator Rotation(Stream.FRandRange(-90.0, 90.0), Stream.FRandRange(-180.0, 180.0), Stream.FRandRange(-90.0, 90.0));
		switch (Stream.RandRange(0, 2))
		{
		case 0:
			return AddBox(Scene, Centre, FVector(Stream.FRandRange(5.0, 150.0), Stream.FRandRange(5.0, 150.0), Stream.FRandRange(5.0, 150.0)), Rotation);
		case 1:
			return AddSphere(Scene, Centre, Stream.FRandRange(5.0, 100.0));
		default:
			return AddCapsule(Scene, Centre, Stream.FRandRange(5.0, 60.0), Stream.FRandRange(60.0, 150.0), Rotation);
		}
	};
	for (int32 Index = 0; Index < 1500; ++Index)
	{
		Bodies.Add(AddRandom());
	}
	for (int32 Round = 0; Round < 4; ++Round)
	{
		for (int32 Index = 0; Index < 300; ++Index)
		{
			const int32 Pick = Stream.RandRange(0, Bodies.Num() - 1);
			if (Index % 3 == 0)
			{
				// The handle leaves the list together with its body, so the list holds live
				// handles alone and the result of GetBodyDesc below can be used without a null
				// check.
				Scene.RemoveBody(Bodies[Pick]);
				Bodies.RemoveAt(Pick);
				Bodies.Add(AddRandom());
			}
			else
			{
				const FVector Offset(Stream.FRandRange(-200.0, 200.0), Stream.FRandRange(-200.0, 200.0), Stream.FRandRange(-50.0, 50.0));
				FTransform Moved = Scene.GetBodyDesc(Bodies[Pick])->Transform;
				Moved.AddToTranslation(Offset);
				Scene.SetBodyTransform(Bodies[Pick], Moved);
			}
		}
		ASSERT_TRUE(Scene.GetBroadPhase().Validate());
		for (int32 Ray = 0; Ray < 150; ++Ray)
		{
			const FVector Start(Stream.FRandRange(-3500.0, 3500.0), Stream.FRandRange(-3500.0, 3500.0), Stream.FRandRange(-600.0, 600.0));
			const FVector End = Start + Stream.GetUnitVector() * Stream.FRandRange(500.0, 5000.0);
			// Hit times run from 0 to 1, so 2.0 stands for no hit. Times 0.7 and 0.3 leave 0.3, a
			// hit; with no hits the value stays 2.0 and the test Nearest <= 1.0 expects a miss.
			double Nearest = 2.0;
			for (const FCollisionBodyHandle& Body : Bodies)
			{
				FHitResult Own;
				if (Scene.LineTraceComponent(Own, Body, Start, End))
				{
					Nearest = FMath::Min(Nearest, static_cast<double>(Own.Time));
				}
			}
			FHitResult Hit;
			const bool bHit = Scene.LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility);
			ASSERT_EQ(bHit, Nearest <= 1.0) << "round " << Round << " ray " << Ray;
			if (bHit)
			{
				EXPECT_FLOAT_EQ(Hit.Time, static_cast<float>(Nearest));
			}

			// A swept sphere can touch bodies that its centre line misses, so the broad phase has
			// to allow for the radius when it rules bodies out. The line trace above can't show an
			// error there.
			const FCollisionShape Sphere = FCollisionShape::MakeSphere(25);
			double NearestSweep = 2.0;
			for (const FCollisionBodyHandle& Body : Bodies)
			{
				FHitResult Own;
				if (Scene.SweepComponent(Own, Body, Start, End, FQuat::Identity, Sphere))
				{
					NearestSweep = FMath::Min(NearestSweep, static_cast<double>(Own.Time));
				}
			}
			const bool bSwept = Scene.SweepSingleByChannel(Hit, Start, End, FQuat::Identity, ECC_Visibility, Sphere);
			ASSERT_EQ(bSwept, NearestSweep <= 1.0) << "sweep, round " << Round << " ray " << Ray;
			if (bSwept)
			{
				EXPECT_NEAR(Hit.Time, NearestSweep, 1e-6);
			}
		}
	}
}
} // namespace
