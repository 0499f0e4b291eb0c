/*
 * Probes a fixed scene with line traces and shape sweeps and compares each hit with geometry
 * worked out by hand. SetUp spaces the components 1000 apart along X, so a probe meets one target
 * at most. The table test covers surfaces, while the others change query parameters or a
 * component's collision setting and repeat similar probes. Expected values depend on the sizes in
 * SetUp, so changing one there means reworking the table.
 */
#include "Runtime/Engine/World/CollisionTestFixture.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SphereComponent.h"

// One scene of assorted components, probed by a table of traces and sweeps whose answers are worked out by hand.
class CollisionTraceTableTest : public FCollisionWorldTest
{
protected:
	void SetUp() override
	{
		FCollisionWorldTest::SetUp();
		// Top at z = 10.
		Floor = SpawnBox(FVector(0.0, 0.0, 0.0), FVector(200.0, 200.0, 10.0));
		Ball = SpawnWithRoot<USphereComponent>(FTransform(FVector(1000.0, 0.0, 100.0)));
		Ball->SetSphereRadius(50.0f);
		Pillar = SpawnWithRoot<UCapsuleComponent>(FTransform(FVector(2000.0, 0.0, 100.0)));
		// The half-height of 100 includes the caps: the pillar spans z 0 to 200, and its straight
		// side runs from 30 to 170. A line at z 120 therefore meets the side, and one from above
		// meets the cap at 200.
		Pillar->SetCapsuleSize(30.0f, 100.0f);
		// Yawed by 45 degrees, the box points an edge at the incoming line. That edge lies half a
		// diagonal from the centre, at 3000 - 50 * sqrt(2), about 2929.3.
		Turned = SpawnBox(FVector(3000.0, 0.0, 0.0), FVector(50.0, 50.0, 50.0), FRotator(0.0, 45.0, 0.0));
		Ghost = SpawnBox(FVector(4000.0, 0.0, 0.0), FVector(50.0));
		Ghost->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	}

	UBoxComponent* Floor = nullptr;
	USphereComponent* Ball = nullptr;
	UCapsuleComponent* Pillar = nullptr;
	UBoxComponent* Turned = nullptr;
	UBoxComponent* Ghost = nullptr;
};

TEST_F(CollisionTraceTableTest, TracesAndSweepsFindTheExpectedSurface)
{
	const double R2 = FMath::Sqrt(2.0);
	struct FCase
	{
		const char* Name;
		FVector Start;
		FVector End;
		FCollisionShape Shape;
		int32 Target; // 0 floor, 1 ball, 2 pillar, 3 turned, -1 nothing
		// Where the swept shape's centre stops, which differs from ImpactPoint on the surface. A
		// sphere of radius 20 over the floor's top at 10 stops at z 30 and touches at 10; for a
		// line the two are equal.
		FVector Location;
		FVector ImpactPoint;
		FVector ImpactNormal;
		// Face on face: any point of the contact patch may be reported, so only its height is pinned.
		bool bContactPatch = false;
	};
	const FCase Cases[] = {
		{"line onto floor", FVector(50, 50, 500), FVector(50, 50, -500), FCollisionShape(),0, FVector(50, 50, 10), FVector(50, 50, 10),
			FVector(0, 0, 1)},
		{"sphere onto floor", FVector(50, 50, 500), FVector(50, 50, -500), FCollisionShape::MakeSphere(20.0f),0, FVector(50, 50, 30),
			FVector(50, 50, 10), FVector(0, 0, 1)},
		{"box onto floor", FVector(0, 0, 500), FVector(0, 0, -500), FCollisionShape::MakeBox(FVector(10, 10, 15)),0, FVector(0, 0, 25),
			FVector(0, 0, 10), FVector(0, 0, 1), true},
		{"line into ball", FVector(800, 0, 100), FVector(1200, 0, 100), FCollisionShape(),1, FVector(950, 0, 100), FVector(950, 0, 100),
			FVector(-1, 0, 0)},
		{"sphere into ball", FVector(800, 0, 100), FVector(1200, 0, 100), FCollisionShape::MakeSphere(10.0f),1, FVector(940, 0, 100),
			FVector(950, 0, 100), FVector(-1, 0, 0)},
		{"line into pillar side", FVector(1800, 0, 120), FVector(2200, 0, 120), FCollisionShape(),2, FVector(1970, 0, 120),
			FVector(1970, 0, 120), FVector(-1, 0, 0)},
		{"line onto pillar cap", FVector(2000, 0, 500), FVector(2000, 0, 150), FCollisionShape(),2, FVector(2000, 0, 200),
			FVector(2000, 0, 200), FVector(0, 0, 1)},
		{"line onto turned box edge", FVector(2800, 0, 0), FVector(3200, 0, 0), FCollisionShape(),3, FVector(3000 - 50 * R2, 0, 0),
			FVector(3000 - 50 * R2, 0, 0), FVector(-1, 0, 0)},
		{"line past everything", FVector(500, 0, 500), FVector(500, 0, 20), FCollisionShape(),-1, FVector(), FVector(), FVector()},
		{"line through no-collision box", FVector(3800, 0, 0), FVector(4200, 0, 0), FCollisionShape(),-1, FVector(), FVector(), FVector()},
	};
	// The order must match the Target numbers in the table.
	UPrimitiveComponent* Targets[] = {Floor, Ball, Pillar, Turned};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FHitResult Hit;
		// A default-constructed shape counts as a line, so the rows without a shape take the trace
		// path and the rest are swept unrotated.
		const bool bHit = Case.Shape.IsLine()
			? World->LineTraceSingleByChannel(Hit, Case.Start, Case.End, ECC_Visibility)
			: World->SweepSingleByChannel(Hit, Case.Start, Case.End, FQuat::Identity, ECC_Visibility, Case.Shape);
		// Fatal, so a wrong hit or miss ends the whole table at that row and later rows are not
		// run.
		ASSERT_EQ(bHit, Case.Target >= 0);
		if (!bHit)
		{
			continue;
		}
		EXPECT_EQ(Hit.GetComponent(), Targets[Case.Target]);
		EXPECT_FALSE(Hit.bStartPenetrating);
		ExpectNear(Hit.Location, Case.Location);
		if (Case.bContactPatch)
		{
			EXPECT_NEAR(Hit.ImpactPoint.Z, Case.ImpactPoint.Z, 0.01);
			// The swept box is 10 wide to each side of the origin, so any contact point must lie
			// within that footprint.
			EXPECT_LE(FMath::Abs(Hit.ImpactPoint.X), 10.0 + 0.01);
			EXPECT_LE(FMath::Abs(Hit.ImpactPoint.Y), 10.0 + 0.01);
		}
		else
		{
			ExpectNear(Hit.ImpactPoint, Case.ImpactPoint);
		}
		// On the turned box the line strikes the edge where two faces meet, so no single normal is
		// pinned for it.
		if (Case.Target != 3)
		{
			ExpectNear(Hit.ImpactNormal, Case.ImpactNormal, 1e-4);
		}
	}
}

TEST_F(CollisionTraceTableTest, TraceTagDoesNotFilterButIgnoredComponentsDo)
{
	FHitResult Hit;
	// The tag only names the query; the ball is still found with it set.
	FCollisionQueryParams Tagged(SCENE_QUERY_STAT(TaggedProbe));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(800, 0, 100), FVector(1200, 0, 100), ECC_Visibility, Tagged));
	EXPECT_EQ(Hit.GetComponent(), Ball);
	Tagged.AddIgnoredComponent(Ball);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(800, 0, 100), FVector(1200, 0, 100), ECC_Visibility, Tagged));

	// Ignoring an actor must cover its components. Both lines below hit the floor and the pillar
	// in the table test and now have nothing else to meet.
	TArray<AActor*> Ignored = {Floor->GetOwner(), Pillar->GetOwner()};
	FCollisionQueryParams Several;
	Several.AddIgnoredActors(Ignored);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(50, 50, 500), FVector(50, 50, -500), ECC_Visibility, Several));
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(2000, 0, 500), FVector(2000, 0, 150), ECC_Visibility, Several));
}

TEST_F(CollisionTraceTableTest, QueryOnlyComponentsAnswerQueriesAndSweepsButNoCollisionOnesDoNot)
{
	Ghost->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	FHitResult Hit;
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(3800, 0, 0), FVector(4200, 0, 0), FQuat::Identity, ECC_Pawn,
		FCollisionShape::MakeSphere(10.0f)));
	EXPECT_EQ(Hit.GetComponent(), Ghost);
	// The box's near face is at 4000 - 50 = 3950, and the sphere's radius of 10 stops its centre
	// at 3940.
	EXPECT_NEAR(Hit.Location.X, 3940.0, 0.01);
	// The same sweep is repeated with only this setting changed, so the miss can be put down to
	// it.
	Ghost->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	EXPECT_FALSE(World->SweepSingleByChannel(Hit, FVector(3800, 0, 0), FVector(4200, 0, 0), FQuat::Identity, ECC_Pawn,
		FCollisionShape::MakeSphere(10.0f)));
}
