/*
 * Moves actors through a small collision world and checks where they stop, what the hit reports
 * and which overlap events fire. Each test builds its scene with the fixture's spawn helpers, then
 * drives it through the owning actor rather than the component. Overlap tests bind the counting
 * actor with Watch before the pawn comes near, because its counters see only events raised after
 * binding. Expected positions follow from shape sizes: a mover stops where its half-depth meets
 * the obstacle's near face.
 */
#include "Runtime/Engine/World/CollisionTestFixture.h"
#include "Runtime/Engine/World/CollisionTestTypes.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SphereComponent.h"

class CollisionMoveTest : public FCollisionWorldTest
{
protected:
	UCapsuleComponent* SpawnPawnCapsule(const FVector& Location, AActor** OutActor = nullptr)
	{
		// The capsule is registered first and then sized and given its profile, so both setters
		// act on a live component.
		UCapsuleComponent* Capsule = SpawnWithRoot<UCapsuleComponent>(FTransform(Location), OutActor);
		Capsule->SetCapsuleSize(34.0f, 96.0f);
		Capsule->SetCollisionProfileName(TEXT("Pawn"));
		return Capsule;
	}
};

// The wall's near face is at 500 - 50 = 450, and the capsule's radius is 34, so its centre can get
// no further than 450 - 34 = 416. The capsule spans z 4 to 196, within the wall's 0 to 300, so its
// round side meets the flat face.
TEST_F(CollisionMoveTest, SweptMoveStopsAtTheWallAndReportsIt)
{
	UBoxComponent* Wall = SpawnBox(FVector(500.0, 0.0, 150.0), FVector(50.0, 400.0, 150.0));
	AActor* Pawn = nullptr;
	SpawnPawnCapsule(FVector(0.0, 0.0, 100.0), &Pawn);

	FHitResult Hit;
	// A blocked sweep still returns true here, because the actor moved part of the way; the block
	// itself shows only in Hit.
	EXPECT_TRUE(Pawn->SetActorLocation(FVector(1000.0, 0.0, 100.0), true, &Hit));
	EXPECT_TRUE(Hit.bBlockingHit);
	EXPECT_EQ(Hit.GetComponent(), Wall);
	EXPECT_EQ(Hit.GetActor(), Wall->GetOwner());
	EXPECT_NEAR(Pawn->GetActorLocation().X, 416.0, 0.2);
	// The strict bound requires the mover to rest slightly short of contact, which leaves the next
	// move starting clear of the wall.
	EXPECT_LT(Pawn->GetActorLocation().X, 416.0);
	EXPECT_NEAR(Hit.ImpactPoint.X, 450.0, 0.01);
	ExpectNear(Hit.ImpactNormal, FVector(-1.0, 0.0, 0.0), 1e-4);

	// Away from the wall nothing is in the way.
	EXPECT_TRUE(Pawn->SetActorLocation(FVector(0.0, 0.0, 100.0), true, &Hit));
	// Hit still held the wall from the first move, so this also shows that an unobstructed sweep
	// resets it.
	EXPECT_FALSE(Hit.bBlockingHit);
	ExpectNear(Pawn->GetActorLocation(), FVector(0.0, 0.0, 100.0));

	// Without a sweep (or as a teleport) the move goes through.
	Pawn->SetActorLocation(FVector(1000.0, 0.0, 100.0), false, &Hit, ETeleportType::TeleportPhysics);
	EXPECT_FALSE(Hit.bBlockingHit);
	ExpectNear(Pawn->GetActorLocation(), FVector(1000.0, 0.0, 100.0));
}

TEST_F(CollisionMoveTest, SweptOffsetIgnoresTheMoversOwnComponents)
{
	AActor* Pawn = nullptr;
	UCapsuleComponent* Capsule = SpawnPawnCapsule(FVector(0.0, 0.0, 100.0), &Pawn);
	UBoxComponent* Carried = NewObject<UBoxComponent>(Pawn);
	Carried->SetupAttachment(Capsule);
	// Written directly because the box is not registered yet; registration then picks up the
	// finished attachment and offset.
	Carried->SetRelativeLocation_Direct(FVector(60.0, 0.0, 0.0));
	Carried->RegisterComponent();
	FHitResult Hit;
	Pawn->AddActorWorldOffset(FVector(200.0, 0.0, 0.0), true, &Hit);
	EXPECT_FALSE(Hit.bBlockingHit);
	// The full 200 is covered although the carried box sits ahead of the capsule in the direction
	// of travel. The box keeps its offset, ending at 200 + 60 = 260.
	ExpectNear(Pawn->GetActorLocation(), FVector(200.0, 0.0, 100.0));
	ExpectNear(Carried->GetComponentLocation(), FVector(260.0, 0.0, 100.0));
}

// Sphere radius 100 plus capsule radius 34 puts the overlap limit at a centre distance of 134. So
// 80 and 60 are inside and 500 is outside, and only crossing the limit may raise an event.
TEST_F(CollisionMoveTest, OverlapEventsBeginAndEndOnceEach)
{
	ACollisionTestOverlapActor* Pickup = nullptr;
	USphereComponent* Sphere = SpawnWithRoot<USphereComponent, ACollisionTestOverlapActor>(FTransform(FVector::ZeroVector), &Pickup);
	Sphere->SetSphereRadius(100.0f);
	Sphere->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	// Ignoring everything first and then opening the pawn channel leaves pawns as the one kind of
	// object this sphere overlaps.
	Sphere->SetCollisionResponseToAllChannels(ECR_Ignore);
	Sphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
	Sphere->SetGenerateOverlapEvents(true);
	Pickup->Watch(Sphere);

	AActor* Pawn = nullptr;
	UCapsuleComponent* Capsule = SpawnPawnCapsule(FVector(500.0, 0.0, 0.0), &Pawn);
	Capsule->SetGenerateOverlapEvents(true);
	EXPECT_EQ(Pickup->ComponentBegins, 0);

	Pawn->SetActorLocation(FVector(80.0, 0.0, 0.0), true);
	EXPECT_EQ(Pickup->ComponentBegins, 1);
	// Fatal, since the next line indexes the array.
	ASSERT_EQ(Pickup->BeginOthers.Num(), 1);
	EXPECT_EQ(Pickup->BeginOthers[0], Pawn);
	EXPECT_EQ(Pickup->ActorBegins, 1);
	EXPECT_TRUE(Sphere->IsOverlappingActor(Pawn));
	EXPECT_TRUE(Capsule->IsOverlappingComponent(Sphere));

	Pawn->SetActorLocation(FVector(60.0, 0.0, 0.0), true);
	EXPECT_EQ(Pickup->ComponentBegins, 1) << "still inside: no second begin";

	Pawn->SetActorLocation(FVector(500.0, 0.0, 0.0), true);
	EXPECT_EQ(Pickup->ComponentEnds, 1);
	EXPECT_EQ(Pickup->ActorEnds, 1);
	EXPECT_FALSE(Sphere->IsOverlappingActor(Pawn));

	// Unregistering while overlapping ends the overlap too.
	Pawn->SetActorLocation(FVector(0.0, 0.0, 0.0));
	EXPECT_EQ(Pickup->ComponentBegins, 2);
	// The pawn has not moved away, so the end event can come only from the capsule leaving the
	// collision world.
	Capsule->UnregisterComponent();
	EXPECT_EQ(Pickup->ComponentEnds, 2);
	EXPECT_EQ(Pickup->ActorEnds, 2);
}

TEST_F(CollisionMoveTest, ADeferredSpawnOverlapsOnlyOnceItIsFinished)
{
	AActor* Pawn = nullptr;
	SpawnPawnCapsule(FVector(40.0, 0.0, 0.0), &Pawn)->SetGenerateOverlapEvents(true);

	// Deferred spawning leaves the actor unfinished until FinishSpawning, so its root can be built
	// by hand in between.
	ACollisionTestOverlapActor* Pickup = World->SpawnActorDeferred<ACollisionTestOverlapActor>(
		ACollisionTestOverlapActor::StaticClass(), FTransform(FVector::ZeroVector));
	ASSERT_NE(Pickup, nullptr);
	USphereComponent* Sphere = NewObject<USphereComponent>(Pickup);
	Sphere->InitSphereRadius(100.0f);
	Sphere->SetCollisionResponseToAllChannels(ECR_Ignore);
	Sphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
	Pickup->SetRootComponent(Sphere);
	Pickup->Watch(Sphere);
	Sphere->RegisterComponent();
	// At x = 10 the sphere is 30 from the pawn at 40, well within 134. The geometry overlaps
	// already, and only the unfinished spawn holds the event back.
	Pickup->SetActorLocation(FVector(10.0, 0.0, 0.0));
	EXPECT_EQ(Pickup->ComponentBegins, 0) << "the spawner is still setting the actor up";
	EXPECT_FALSE(Sphere->IsOverlappingActor(Pawn));

	// The transform matches where the actor was just moved, so finishing changes no position and
	// the begin comes from the overlap that was already there.
	Pickup->FinishSpawning(FTransform(FVector(10.0, 0.0, 0.0)), true);
	EXPECT_EQ(Pickup->ComponentBegins, 1);
	EXPECT_TRUE(Sphere->IsOverlappingActor(Pawn));
}

TEST_F(CollisionMoveTest, NoOverlapEventsWithoutBothSidesAskingOrWithBlockingResponses)
{
	ACollisionTestOverlapActor* Trigger = nullptr;
	UBoxComponent* Box = SpawnWithRoot<UBoxComponent, ACollisionTestOverlapActor>(FTransform(FVector::ZeroVector), &Trigger);
	Box->SetBoxExtent(FVector(100.0));
	Box->SetCollisionProfileName(TEXT("OverlapAll"));
	Box->SetGenerateOverlapEvents(true);
	Trigger->Watch(Box);

	AActor* Pawn = nullptr;
	UCapsuleComponent* Capsule = SpawnPawnCapsule(FVector(1000.0, 0.0, 0.0), &Pawn);
	Capsule->SetGenerateOverlapEvents(false);
	// The capsule now stands in the middle of the box, yet one side not asking for events is
	// enough to suppress them.
	Pawn->SetActorLocation(FVector::ZeroVector);
	EXPECT_EQ(Trigger->ComponentBegins, 0);
	// Turning the flag on looks for overlaps at once; no further move is needed for the begin.
	Capsule->SetGenerateOverlapEvents(true);
	EXPECT_EQ(Trigger->ComponentBegins, 1);

	// A blocking pair collides; it does not overlap.
	Box->SetCollisionProfileName(TEXT("BlockAll"));
	EXPECT_EQ(Trigger->ComponentEnds, 1);
	EXPECT_FALSE(Box->IsOverlappingActor(Pawn));
}

TEST_F(CollisionMoveTest, SweptMoveCarriesTheTurnedShape)
{
	SpawnBox(FVector(500.0, 0.0, 0.0), FVector(50.0, 400.0, 100.0));
	AActor* Mover = nullptr;
	// Long along its own X, turned to lie along the world's Y: 10 cm deep in the direction of travel.
	UBoxComponent* Plank = SpawnWithRoot<UBoxComponent>(FTransform(FRotator(0.0, 90.0, 0.0), FVector::ZeroVector), &Mover);
	Plank->SetBoxExtent(FVector(100.0, 10.0, 10.0));
	FHitResult Hit;
	Mover->SetActorLocation(FVector(1000.0, 0.0, 0.0), true, &Hit);
	ASSERT_TRUE(Hit.bBlockingHit);
	// The wall's near face is at 450 and the turned plank is 10 deep along X, so it stops at 440.
	// Swept without its rotation it would reach 100 ahead and stop at 350.
	EXPECT_NEAR(Mover->GetActorLocation().X, 440.0, 0.2);
}
