/*
 * Places boxes, spheres and capsules in a test world and checks what line traces, sweeps and
 * overlap tests report about them. Expected points follow from a shape's centre and half extents,
 * so changing a spawn position or size means working them out again. Most tests query World,
 * change a component's collision, transform or lifetime, and query again to see that the collision
 * scene has kept up. They rely on a box from SpawnBox blocking the Visibility and Pawn channels
 * until a test says otherwise. Where a hit result is reused, its fields describe the latest query.
 */
#include "Runtime/Engine/World/CollisionTestFixture.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SphereComponent.h"
#include "PhysicsCore/CollisionProfiles.h"
#include "PhysicsCore/CollisionScene.h"

namespace
{
// Unit length, so multiplying it by a number gives a trace of that length.
const FVector Down(0.0, 0.0, -1.0);
}

// Adds nothing to its base; the separate name gives these tests their own googletest suite.
class WorldQueryTest : public FCollisionWorldTest
{
};

TEST_F(WorldQueryTest, DownwardTraceHitsTheBoxTopAndMissesWithItsActorIgnored)
{
	// A box whose top is at z = 10.
	UBoxComponent* Box = SpawnBox(FVector(0.0, 0.0, -40.0), FVector(100.0, 100.0, 50.0));
	const FVector Start(20.0, -30.0, 510.0);
	// The trace runs from z = 510 to z = -490 and meets the top at 10 after 500 units. Start is
	// off the box's centre, so an impact point at x = 20, y = -30 can only come from the ray
	// itself.
	const FVector End = Start + Down * 1000.0;

	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility));
	ExpectNear(Hit.ImpactPoint, FVector(20.0, -30.0, 10.0));
	ExpectNear(Hit.ImpactNormal, FVector(0.0, 0.0, 1.0), 1e-4);
	EXPECT_NEAR(Hit.Distance, 500.0, 0.01);
	EXPECT_FALSE(Hit.bStartPenetrating);
	EXPECT_EQ(Hit.GetComponent(), Box);
	EXPECT_EQ(Hit.GetActor(), Box->GetOwner());

	// The third argument is the actor to ignore. The box is the only thing this test puts in the
	// path, so ignoring its actor turns the same trace into a miss, and ignoring just the
	// component below does the same.
	FCollisionQueryParams Params(SCENE_QUERY_STAT(FloorTrace), false, Box->GetOwner());
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Params));
	FCollisionQueryParams ComponentIgnored;
	ComponentIgnored.AddIgnoredComponent(Box);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, ComponentIgnored));
}

TEST_F(WorldQueryTest, SceneQueryStatNamesTheTag)
{
	// The macro turns its argument into a name, so the word need not be declared anywhere.
	EXPECT_EQ(SCENE_QUERY_STAT(FindSupplySurface), FName(TEXT("FindSupplySurface")));
	const FCollisionQueryParams Params(SCENE_QUERY_STAT(LateJoinFloor));
	EXPECT_EQ(Params.TraceTag, FName(TEXT("LateJoinFloor")));
}

TEST_F(WorldQueryTest, CapsuleSweptTowardsAWallStopsItsRadiusShort)
{
	// The wall's near face is at 500 - 50 = 450, and it reaches from z = 0 to 300, which covers
	// the capsule's span from 4 to 196.
	SpawnBox(FVector(500.0, 0.0, 150.0), FVector(50.0, 400.0, 150.0));
	FHitResult Hit;
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0.0, 0.0, 100.0), FVector(1000.0, 0.0, 100.0), FQuat::Identity, ECC_Pawn,
		FCollisionShape::MakeCapsule(34.0f, 96.0f)));
	// Location is the centre of the swept shape when it touches, one radius before the wall at
	// 416. ImpactPoint is the contact on the wall itself.
	EXPECT_NEAR(Hit.Location.X, 450.0 - 34.0, 0.01);
	EXPECT_NEAR(Hit.ImpactPoint.X, 450.0, 0.01);
	ExpectNear(Hit.ImpactNormal, FVector(-1.0, 0.0, 0.0), 1e-4);
}

TEST_F(WorldQueryTest, CapsuleUnderARoofBlocksOnlyWhenTallerThanTheGap)
{
	// The roof's underside is 150 cm above the floor the capsule stands on.
	SpawnBox(FVector(0.0, 0.0, 175.0), FVector(300.0, 300.0, 25.0));
	struct FCase
	{
		float HalfHeight;
		bool bBlocked;
	};
	// Twice the half height is the capsule's top: 192 and 152 reach past the roof's underside at
	// 150, while 148 and 68 stay below it. The pair 74 and 76 brackets the gap closely. With 34
	// the half height equals the radius, so that capsule is a sphere.
	for (const FCase& Case : {FCase{96.0f, true}, FCase{34.0f, false}, FCase{74.0f, false}, FCase{76.0f, true}})
	{
		// A centre at the half height puts the capsule's bottom at z = 0. No floor is spawned
		// there, so only the roof can block.
		const FVector Centre(0.0, 0.0, Case.HalfHeight);
		EXPECT_EQ(World->OverlapBlockingTestByChannel(Centre, FQuat::Identity, ECC_Pawn, FCollisionShape::MakeCapsule(34.0f, Case.HalfHeight)),
			Case.bBlocked)
			<< "half height " << Case.HalfHeight;
	}
}

TEST_F(WorldQueryTest, CollisionEnabledDecidesWhetherQueriesSeeTheComponent)
{
	struct FCase
	{
		ECollisionEnabled::Type Enabled;
		bool bHit;
	};
	// One box goes through all four settings, so each pass also checks that a change reaches a
	// component already in the world.
	UBoxComponent* Box = SpawnBox(FVector::ZeroVector, FVector(50.0));
	for (const FCase& Case : {FCase{ECollisionEnabled::QueryOnly, true}, FCase{ECollisionEnabled::QueryAndPhysics, true},
			 FCase{ECollisionEnabled::NoCollision, false}, FCase{ECollisionEnabled::PhysicsOnly, false}})
	{
		Box->SetCollisionEnabled(Case.Enabled);
		FHitResult Hit;
		EXPECT_EQ(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, -200.0), ECC_Visibility), Case.bHit)
			<< static_cast<int32>(Case.Enabled);
		// The overlap test uses another query type and another channel than the trace, and must
		// still agree with it.
		EXPECT_EQ(World->OverlapAnyTestByChannel(FVector::ZeroVector, FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(10.0f)), Case.bHit);
	}
	// Setting the collision mode directly departs from the named profile, so the component now
	// reports the custom one.
	EXPECT_EQ(Box->GetCollisionProfileName(), FCollisionProfiles::CustomName());
}

TEST_F(WorldQueryTest, AComponentWithoutCollisionHasNoBodiesUntilCollisionReturns)
{
	UBoxComponent* Box = SpawnBox(FVector::ZeroVector, FVector(50.0));
	ASSERT_FALSE(Box->GetCollisionBodies().IsEmpty());
	// Switching collision off removes the bodies instead of only hiding them from queries, so
	// switching it on has to make them again. The trace further down checks that the new ones can
	// be hit.
	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	EXPECT_TRUE(Box->GetCollisionBodies().IsEmpty());
	Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	EXPECT_FALSE(Box->GetCollisionBodies().IsEmpty());
	FHitResult Hit;
	EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, -200.0), ECC_Visibility));
	// A profile without collision removes them too, and one registered without collision never makes any.
	Box->SetCollisionProfileName(FName(TEXT("NoCollision")));
	EXPECT_TRUE(Box->GetCollisionBodies().IsEmpty());
	UBoxComponent* Quiet = NewObject<UBoxComponent>(Box->GetOwner());
	// This must come before RegisterComponent, since the case is a component that has no collision
	// at the moment it is registered.
	Quiet->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Quiet->RegisterComponent();
	EXPECT_TRUE(Quiet->GetCollisionBodies().IsEmpty());
}

TEST_F(WorldQueryTest, TheBodyInstanceReportsTheBodiesInTheWorld)
{
	UBoxComponent* Box = SpawnBox(FVector(10.0, 20.0, 30.0), FVector(50.0, 40.0, 5.0), FRotator(0.0, 90.0, 0.0));
	ASSERT_TRUE(Box->IsPhysicsStateCreated());
	const FBodyInstance* Body = Box->GetBodyInstance();
	ASSERT_NE(Body, nullptr);
	EXPECT_TRUE(Body->IsValidBodyInstance());
	const FBox Bounds = Body->GetBodyBounds();
	ASSERT_TRUE(Bounds.IsValid);
	// The yaw of 90 degrees swaps the half extents 50 and 40, so the box reaches 40 along X and 50
	// along Y around (10, 20, 30). That gives X from -30 to 50, Y from -30 to 70 and Z from 25 to
	// 35.
	ExpectNear(Bounds.Min, FVector(-30.0, -30.0, 25.0));
	ExpectNear(Bounds.Max, FVector(50.0, 70.0, 35.0));
	// The bounds follow the component.
	Box->SetWorldLocation(FVector(10.0, 20.0, 130.0));
	// The centre is now at z = 130 and the half height is 5, so the top is at 135.
	EXPECT_NEAR(Box->GetBodyInstance()->GetBodyBounds().Max.Z, 135.0, 0.01);

	// Without collision there is no body to report; an unregistered component has none either.
	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	EXPECT_FALSE(Box->IsPhysicsStateCreated());
	EXPECT_EQ(Box->GetBodyInstance(), nullptr);
	// The BodyInstance member lives as long as its component, so it can still be asked after
	// GetBodyInstance has gone null. It then answers with an invalid state and invalid bounds.
	EXPECT_FALSE(Box->BodyInstance.IsValidBodyInstance());
	EXPECT_FALSE(Box->BodyInstance.GetBodyBounds().IsValid);
	// Never registered, so it has no body although nobody switched its collision off.
	UBoxComponent* Loose = NewObject<UBoxComponent>(Box->GetOwner());
	EXPECT_FALSE(Loose->IsPhysicsStateCreated());
	EXPECT_FALSE(Loose->BodyInstance.GetBodyBounds().IsValid);
}

TEST_F(WorldQueryTest, ResponsesAndProfilesFilterTraces)
{
	UBoxComponent* Near = SpawnBox(FVector(0.0, 0.0, 100.0), FVector(50.0, 50.0, 10.0));
	UBoxComponent* Far = SpawnBox(FVector(0.0, 0.0, 0.0), FVector(50.0, 50.0, 10.0));
	const FVector Start(0.0, 0.0, 500.0);
	const FVector End(0.0, 0.0, -500.0);

	// Near lies between the start and Far. With an overlap response it no longer blocks, so the
	// single trace goes through it and reports Far.
	Near->SetCollisionProfileName(TEXT("OverlapAll"));
	EXPECT_EQ(Near->GetCollisionProfileName(), FName(TEXT("OverlapAll")));
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility));
	EXPECT_EQ(Hit.GetComponent(), Far);

	TArray<FHitResult> Hits;
	ASSERT_TRUE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_Visibility));
	// The multi trace returns the overlap it passed as well as the block that ended it, in order
	// along the ray. Its true result stands for the blocking hit, not for the array having
	// entries.
	ASSERT_EQ(Hits.Num(), 2);
	EXPECT_EQ(Hits[0].GetComponent(), Near);
	EXPECT_FALSE(Hits[0].bBlockingHit);
	EXPECT_EQ(Hits[1].GetComponent(), Far);
	EXPECT_TRUE(Hits[1].bBlockingHit);

	// An unknown profile changes nothing.
	Near->SetCollisionProfileName(TEXT("NoSuchProfile"));
	EXPECT_EQ(Near->GetCollisionProfileName(), FName(TEXT("OverlapAll")));

	// Only the Visibility response changes. That trace now meets nothing but the overlap with
	// Near, which does not count as a hit for the single version, while the Camera channel is
	// still blocked by Far.
	Far->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility));
	EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Camera));
	EXPECT_EQ(Hit.GetComponent(), Far);
}

TEST_F(WorldQueryTest, ObjectTypeQueriesFindOnlyTheListedTypes)
{
	UBoxComponent* Static = SpawnBox(FVector(0.0, 0.0, 0.0), FVector(50.0));
	Static->SetCollisionObjectType(ECC_WorldStatic);
	UBoxComponent* Dynamic = SpawnBox(FVector(0.0, 0.0, 300.0), FVector(50.0));
	Dynamic->SetCollisionObjectType(ECC_PhysicsBody);

	FHitResult Hit;
	// The ray comes from above and reaches Dynamic first, at z = 350, but a trace by object type
	// passes over types that were not asked for.
	ASSERT_TRUE(World->LineTraceSingleByObjectType(Hit, FVector(0.0, 0.0, 1000.0), FVector(0.0, 0.0, -1000.0), ECC_WorldStatic));
	EXPECT_EQ(Hit.GetComponent(), Static);

	TArray<FOverlapResult> Overlaps;
	// The query box reaches from z = 30 to 270 and so cuts into both boxes, whose facing sides are
	// at 50 and 250. The object type alone decides that one of them is returned.
	ASSERT_TRUE(World->OverlapMultiByObjectType(Overlaps, FVector(0.0, 0.0, 150.0), FQuat::Identity,
		FCollisionObjectQueryParams(ECC_PhysicsBody), FCollisionShape::MakeBox(FVector(10.0, 10.0, 120.0))));
	ASSERT_EQ(Overlaps.Num(), 1);
	EXPECT_EQ(Overlaps[0].GetComponent(), Dynamic);
	EXPECT_EQ(Overlaps[0].GetActor(), Dynamic->GetOwner());

	ASSERT_TRUE(World->OverlapMultiByChannel(Overlaps, FVector(0.0, 0.0, 150.0), FQuat::Identity, ECC_Pawn,
		FCollisionShape::MakeBox(FVector(10.0, 10.0, 120.0))));
	// The array still held one result from the query before, so a count of two also shows that
	// each query starts its output afresh.
	EXPECT_EQ(Overlaps.Num(), 2);
}

TEST_F(WorldQueryTest, BodiesFollowMovesOfTheActorAndOfParents)
{
	AActor* Owner = nullptr;
	USceneComponent* Root = SpawnWithRoot<USceneComponent>(FTransform(FVector::ZeroVector), &Owner);
	UBoxComponent* Child = NewObject<UBoxComponent>(Owner);
	// Offset, attachment and extent are all set before registration, so the body is first made in
	// its final place and size.
	Child->SetRelativeLocation_Direct(FVector(0.0, 0.0, 100.0));
	Child->SetupAttachment(Root);
	Child->InitBoxExtent(FVector(20.0));
	Child->RegisterComponent();

	FHitResult Hit;
	// Hit is captured by reference, so each call overwrites what the checks after it read.
	const auto TraceDownAt = [&](double X) {
		return World->LineTraceSingleByChannel(Hit, FVector(X, 0.0, 1000.0), FVector(X, 0.0, -1000.0), ECC_Visibility);
	};
	ASSERT_TRUE(TraceDownAt(0.0));
	// The child's centre is at 100 and its half height is 20.
	EXPECT_NEAR(Hit.ImpactPoint.Z, 120.0, 0.01);

	// Only the actor moves, yet the child's body must follow through the attachment: the old
	// column is empty and the new one hits.
	Owner->SetActorLocation(FVector(500.0, 0.0, 0.0));
	EXPECT_FALSE(TraceDownAt(0.0));
	ASSERT_TRUE(TraceDownAt(500.0));
	EXPECT_EQ(Hit.GetComponent(), Child);

	Child->SetRelativeScale3D(FVector(1.0, 1.0, 2.0));
	ASSERT_TRUE(TraceDownAt(500.0));
	// Doubling the Z scale makes the half height 40 while the centre stays at 100.
	EXPECT_NEAR(Hit.ImpactPoint.Z, 140.0, 0.01);

	const int32 BodiesBefore = World->GetCollisionScene().GetNumBodies();
	Owner->Destroy();
	EXPECT_FALSE(TraceDownAt(500.0));
	// The root is a plain scene component without a body, so destroying the actor takes away
	// exactly the child's one.
	EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), BodiesBefore - 1);
}

TEST_F(WorldQueryTest, HitNamesNothingOnceItsComponentIsGone)
{
	UBoxComponent* Box = SpawnBox(FVector::ZeroVector, FVector(50.0));
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, -200.0), ECC_Visibility));
	ASSERT_EQ(Hit.GetComponent(), Box);
	Box->GetOwner()->Destroy();
	// The test runs no garbage collection in between, so the hit has to stop naming the component
	// as soon as its actor is destroyed.
	EXPECT_EQ(Hit.GetComponent(), nullptr);
	EXPECT_EQ(Hit.GetActor(), nullptr);
}

// A hit names its component while the component has collision, through its collision being turned off and on, and
// for a component registered without collision that gets it later.
TEST_F(WorldQueryTest, HitNamesItsComponentWhileTheComponentHasCollision)
{
	UBoxComponent* Box = SpawnBox(FVector::ZeroVector, FVector(50.0));
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, -200.0), ECC_Visibility));
	ASSERT_EQ(Hit.GetComponent(), Box);
	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	// The component is still alive here; the hit goes blank because the collision is off. Turning
	// it on again makes the same old hit result name it once more, without a new trace.
	EXPECT_EQ(Hit.GetComponent(), nullptr);
	Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	EXPECT_EQ(Hit.GetComponent(), Box);

	// Late will take up the same space, so Box is switched off to leave Late as the only thing the
	// next trace can meet.
	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	UBoxComponent* Late = NewObject<UBoxComponent>(Box->GetOwner());
	Late->SetBoxExtent(FVector(50.0), false);
	Late->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Late->SetupAttachment(Box->GetOwner()->GetRootComponent());
	Late->RegisterComponent();
	Late->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	FHitResult LateHit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(LateHit, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, -200.0), ECC_Visibility));
	EXPECT_EQ(LateHit.GetComponent(), Late);
	// Unregistering ends the link too, although the component object itself has not been
	// destroyed.
	Late->UnregisterComponent();
	EXPECT_EQ(LateHit.GetComponent(), nullptr);
}

TEST_F(WorldQueryTest, LineTraceComponentLooksAtOneComponentOnly)
{
	UBoxComponent* Front = SpawnBox(FVector(100.0, 0.0, 0.0), FVector(10.0));
	UBoxComponent* Back = SpawnBox(FVector(300.0, 0.0, 0.0), FVector(10.0));
	// Ignoring every channel does not hide Back from a trace aimed at it alone, because no channel
	// is involved. Front stands in the way at x = 90 to 110 and is passed over as well, so the hit
	// is at 300 - 10 = 290.
	Back->SetCollisionResponseToAllChannels(ECR_Ignore);
	FHitResult Hit;
	ASSERT_TRUE(Back->LineTraceComponent(Hit, FVector::ZeroVector, FVector(1000.0, 0.0, 0.0), FCollisionQueryParams()));
	EXPECT_NEAR(Hit.ImpactPoint.X, 290.0, 0.01);
	EXPECT_EQ(Hit.GetComponent(), Back);
	Front->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	// Without collision there is no body to test, so even a direct trace finds nothing.
	EXPECT_FALSE(Front->LineTraceComponent(Hit, FVector::ZeroVector, FVector(1000.0, 0.0, 0.0), FCollisionQueryParams()));
}

TEST_F(WorldQueryTest, ShapeSizesAndScalesReachTheirBodies)
{
	USphereComponent* Sphere = SpawnWithRoot<USphereComponent>(FTransform(FRotator::ZeroRotator, FVector::ZeroVector, FVector(2.0, 3.0, 4.0)));
	Sphere->SetSphereRadius(10.0f);
	// A sphere cannot stretch, so a scale of (2, 3, 4) counts as its smallest part: 10 * 2 = 20.
	// The trace along X then meets the surface at -20.
	EXPECT_FLOAT_EQ(Sphere->GetScaledSphereRadius(), 20.0f);
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-100.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0), ECC_Visibility));
	EXPECT_NEAR(Hit.ImpactPoint.X, -20.0, 0.01);

	UCapsuleComponent* Capsule = SpawnWithRoot<UCapsuleComponent>(FTransform(FRotator::ZeroRotator, FVector(500.0, 0.0, 0.0), FVector(1.0, 1.0, 2.0)));
	Capsule->SetCapsuleSize(34.0f, 96.0f);
	// The Z scale of 2 applies to the half height, 96 * 2 = 192. Size is set after spawning, so
	// the trace also checks that the body was updated.
	EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleHalfHeight(), 192.0f);
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(500.0, 0.0, 1000.0), FVector(500.0, 0.0, -1000.0), ECC_Visibility));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 192.0, 0.01);

	UBoxComponent* Box = SpawnBox(FVector(1000.0, 0.0, 0.0), FVector(10.0, 20.0, 30.0));
	Box->SetWorldScale3D(FVector(3.0, 1.0, 1.0));
	EXPECT_EQ(Box->GetScaledBoxExtent(), FVector(30.0, 20.0, 30.0));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(900.0, 0.0, 0.0), FVector(1100.0, 0.0, 0.0), ECC_Visibility));
	// The scaled half extent along X is 10 * 3 = 30, which puts the near side at 1000 - 30.
	EXPECT_NEAR(Hit.ImpactPoint.X, 970.0, 0.01);
}

TEST_F(WorldQueryTest, TraceStartingInsideABoxStartsPenetrating)
{
	SpawnBox(FVector::ZeroVector, FVector(50.0));
	FHitResult Hit;
	// Starting inside counts as a blocking hit at time zero, so callers need bStartPenetrating to
	// tell it from a surface met on the way.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(0.0, 0.0, -500.0), ECC_Visibility));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_FLOAT_EQ(Hit.Time, 0.0f);
}

TEST_F(WorldQueryTest, EncroachingBlockingGeometryTestsTheRootShapeAtTheSpot)
{
	SpawnBox(FVector(0.0, 0.0, -50.0), FVector(500.0, 500.0, 50.0));
	AActor* Pawn = nullptr;
	UCapsuleComponent* Capsule = SpawnWithRoot<UCapsuleComponent>(FTransform(FVector(0.0, 0.0, 1000.0)), &Pawn);
	Capsule->SetCapsuleSize(34.0f, 96.0f);
	Capsule->SetCollisionProfileName(TEXT("Pawn"));
	// The pawn stays at z = 1000 and only the given spot is tested. The floor's top is at z = 0,
	// so with a half height of 96 a centre at 50 reaches down to -46 and blocks, while 97 leaves a
	// gap of 1.
	EXPECT_TRUE(World->EncroachingBlockingGeometry(Pawn, FVector(0.0, 0.0, 50.0), FRotator::ZeroRotator));
	EXPECT_FALSE(World->EncroachingBlockingGeometry(Pawn, FVector(0.0, 0.0, 97.0), FRotator::ZeroRotator));
	// The floor ends at x = 500, so there is nothing to run into here at any height.
	EXPECT_FALSE(World->EncroachingBlockingGeometry(Pawn, FVector(2000.0, 0.0, 0.0), FRotator::ZeroRotator));
	// Its own body never blocks it.
	EXPECT_FALSE(World->EncroachingBlockingGeometry(Pawn, FVector(0.0, 0.0, 1000.0), FRotator::ZeroRotator));
}
