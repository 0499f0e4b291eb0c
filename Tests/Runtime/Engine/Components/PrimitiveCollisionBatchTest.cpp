/*
 * Checks how collision bodies enter and leave the scene while an FPrimitiveCollisionBatch is open
 * on the world. Components spawned or unregistered inside a batch leave the scene's body count
 * unchanged until the outermost batch closes or a query needs an exact answer. The tests therefore
 * read two things: the body count, which does not disturb waiting work, and downward traces, which
 * do settle it. Batches are scoped objects, so the braces in each test decide when the close
 * happens, and checks placed before or after a closing brace mean different things.
 */
#include "Runtime/Engine/World/CollisionTestFixture.h"
#include "Runtime/Engine/World/CollisionTestTypes.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/PrimitiveCollisionBatch.h"
#include "Engine/Components/SphereComponent.h"
#include "PhysicsCore/CollisionScene.h"

class PrimitiveCollisionBatchTest : public FCollisionWorldTest
{
protected:
	// A downward trace onto the spot: whether it hits, and the component it hit.
	UPrimitiveComponent* TraceDown(const FVector& Spot)
	{
		FHitResult Hit;
		// The trace is itself a world query, so calling this inside an open batch settles whatever
		// is waiting. A body count taken afterwards differs from one taken before.
		const bool bHit = World->LineTraceSingleByChannel(Hit, Spot + FVector(0.0, 0.0, 500.0), Spot - FVector(0.0, 0.0, 500.0), ECC_WorldStatic);
		return bHit ? Hit.GetComponent() : nullptr;
	}

	// Reads the scene's count without settling an open batch, which is what lets the tests see
	// that bodies are still waiting.
	int32 NumBodies() const { return World->GetCollisionScene().GetNumBodies(); }
};

TEST_F(PrimitiveCollisionBatchTest, BodiesWaitForTheOutermostBatchAndThenAllEnter)
{
	// Counts are compared with this starting value, so bodies the world already holds do not
	// matter.
	const int32 Before = NumBodies();
	TArray<UBoxComponent*> Boxes;
	{
		FPrimitiveCollisionBatch Room(World);
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Boxes.Add(SpawnBox(FVector(Index * 300.0, 0.0, 0.0), FVector(100.0, 100.0, 20.0)));
		}
		{
			// Closing this inner scope must not let anything in: the count below is taken after it
			// has gone but while Room is still open.
			FPrimitiveCollisionBatch Inner(World);
			EXPECT_EQ(FPrimitiveCollisionBatch::FindOpen(World), &Room) << "an inner batch folds into the open one";
			Boxes.Add(SpawnBox(FVector(900.0, 0.0, 0.0), FVector(100.0, 100.0, 20.0)));
		}
		EXPECT_EQ(NumBodies(), Before) << "nothing enters before the outermost batch closes";
		for (const UBoxComponent* Box : Boxes)
		{
			EXPECT_TRUE(Box->GetCollisionBodies().IsEmpty());
		}
	}
	EXPECT_EQ(FPrimitiveCollisionBatch::FindOpen(World), nullptr);
	EXPECT_EQ(NumBodies(), Before + 4);
	// The fourth box stands at 900, so Index * 300 gives the place of every box, including the one
	// spawned in the inner batch.
	for (int32 Index = 0; Index < Boxes.Num(); ++Index)
	{
		EXPECT_EQ(Boxes[Index]->GetCollisionBodies().Num(), 1);
		EXPECT_EQ(TraceDown(FVector(Index * 300.0, 0.0, 0.0)), Boxes[Index]);
	}
	// They leave as bodies registered one by one do.
	Boxes[0]->UnregisterComponent();
	EXPECT_EQ(NumBodies(), Before + 3);
	EXPECT_EQ(TraceDown(FVector::ZeroVector), nullptr);
}

TEST_F(PrimitiveCollisionBatchTest, QueriesWhileTheBatchIsOpenSeeTheWaitingBodies)
{
	// This batch stays open to the end of the test, so every check below runs before any close.
	FPrimitiveCollisionBatch Room(World);
	UBoxComponent* Floor = SpawnBox(FVector::ZeroVector, FVector(200.0, 200.0, 20.0));
	EXPECT_EQ(TraceDown(FVector(50.0, 50.0, 0.0)), Floor) << "a world query lets the waiting bodies in";
	// Spawned after the trace settled the first box, so it waits anew and the next query has to
	// settle the batch a second time.
	UBoxComponent* Step = SpawnBox(FVector(1000.0, 0.0, 0.0), FVector(50.0, 50.0, 20.0));
	FHitResult Hit;
	EXPECT_TRUE(Step->LineTraceComponent(Hit, FVector(1000.0, 0.0, 100.0), FVector(1000.0, 0.0, -100.0), FCollisionQueryParams()))
		<< "so does a query on a waiting component";
	EXPECT_EQ(Floor->GetCollisionBodies().Num(), 1);
	EXPECT_EQ(Step->GetCollisionBodies().Num(), 1);
}

TEST_F(PrimitiveCollisionBatchTest, ComponentsChangedWhileWaitingEnterAsTheyAreAtTheClose)
{
	const int32 Before = NumBodies();
	UBoxComponent* Gone = nullptr;
	UBoxComponent* Moved = nullptr;
	UBoxComponent* Grown = nullptr;
	{
		FPrimitiveCollisionBatch Room(World);
		Gone = SpawnBox(FVector::ZeroVector, FVector(100.0, 100.0, 20.0));
		Moved = SpawnBox(FVector(500.0, 0.0, 0.0), FVector(100.0, 100.0, 20.0));
		Grown = SpawnBox(FVector(-500.0, 0.0, 0.0), FVector(10.0, 10.0, 20.0));
		// Unregistered before its body ever entered, so it adds nothing: of three boxes only two
		// are counted after the close.
		Gone->UnregisterComponent();
		Moved->SetWorldLocation(FVector(500.0, 800.0, 0.0));
		// A rebuild while waiting asks again; the body enters once.
		Grown->SetBoxExtent(FVector(150.0, 150.0, 20.0));
	}
	EXPECT_EQ(NumBodies(), Before + 2);
	EXPECT_TRUE(Gone->GetCollisionBodies().IsEmpty());
	EXPECT_EQ(TraceDown(FVector::ZeroVector), nullptr);
	// The spot where Moved was spawned must be empty, since its body enters at the later location
	// only.
	EXPECT_EQ(TraceDown(FVector(500.0, 0.0, 0.0)), nullptr);
	EXPECT_EQ(TraceDown(FVector(500.0, 800.0, 0.0)), Moved);
	EXPECT_EQ(Grown->GetCollisionBodies().Num(), 1);
	// This spot is 100 from the box's centre at (-500, 0) along both axes: outside the first
	// extent of 10, inside the new one of 150.
	EXPECT_EQ(TraceDown(FVector(-400.0, 100.0, 0.0)), Grown);
}

TEST_F(PrimitiveCollisionBatchTest, OverlapsBeginOnceTheBodiesAreIn)
{
	AActor* Pawn = nullptr;
	// Registered before the batch opens, so the capsule's body is already in the scene when the
	// sphere enters.
	UCapsuleComponent* Capsule = SpawnWithRoot<UCapsuleComponent>(FTransform(FVector::ZeroVector), &Pawn);
	Capsule->SetCapsuleSize(34.0f, 96.0f);
	Capsule->SetCollisionProfileName(TEXT("Pawn"));
	Capsule->SetGenerateOverlapEvents(true);
	ACollisionTestOverlapActor* Pickup = nullptr;
	{
		FPrimitiveCollisionBatch Room(World);
		USphereComponent* Sphere = SpawnWithRoot<USphereComponent, ACollisionTestOverlapActor>(FTransform(FVector::ZeroVector), &Pickup);
		Pickup->Watch(Sphere);
		Sphere->SetSphereRadius(100.0f);
		Sphere->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Sphere->SetCollisionResponseToAllChannels(ECR_Ignore);
		Sphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
		Sphere->SetGenerateOverlapEvents(true);
		EXPECT_EQ(Pickup->ComponentBegins, 0);
	}
	// One begin event only, although the sphere's radius, responses and overlap flag were all
	// changed while it waited.
	EXPECT_EQ(Pickup->ComponentBegins, 1);
	EXPECT_TRUE(Capsule->IsOverlappingActor(Pickup));
}

TEST_F(PrimitiveCollisionBatchTest, BodiesGivenUpByOverlapEventsAtTheCloseLeaveBeforeTheBatchGoes)
{
	AActor* Pawn = nullptr;
	UCapsuleComponent* Capsule = SpawnWithRoot<UCapsuleComponent>(FTransform(FVector(0.0, 0.0, 200.0)), &Pawn);
	Capsule->SetCapsuleSize(34.0f, 96.0f);
	Capsule->SetCollisionProfileName(TEXT("Pawn"));
	Capsule->SetGenerateOverlapEvents(true);
	// Taken after the capsule is registered, so only the crate and the sphere can change the
	// count.
	const int32 Before = NumBodies();
	UBoxComponent* Crate = nullptr;
	{
		FPrimitiveCollisionBatch Room(World);
		Crate = SpawnBox(FVector(600.0, 0.0, 0.0), FVector(50.0, 50.0, 50.0));
		ACollisionTestOverlapActor* Pickup = nullptr;
		USphereComponent* Sphere = SpawnWithRoot<USphereComponent, ACollisionTestOverlapActor>(FTransform(FVector(0.0, 0.0, 200.0)), &Pickup);
		Pickup->Watch(Sphere);
		// When the overlap begins, the pickup unregisters the crate. That happens during the close
		// itself, while the crate's body belongs to the same batch.
		Pickup->UnregisterOnBegin = Crate;
		Sphere->SetSphereRadius(100.0f);
		Sphere->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Sphere->SetCollisionResponseToAllChannels(ECR_Ignore);
		Sphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
		Sphere->SetGenerateOverlapEvents(true);
	}
	EXPECT_TRUE(Crate->GetCollisionBodies().IsEmpty());
	EXPECT_EQ(NumBodies(), Before + 1) << "the sphere stays; the crate's body went with the event";
	EXPECT_EQ(TraceDown(FVector(600.0, 0.0, 0.0)), nullptr);
}

TEST_F(PrimitiveCollisionBatchTest, BodiesGivenUpWhileTheBatchIsOpenLeaveTogetherAndNoQueryFindsThem)
{
	TArray<UBoxComponent*> Room;
	{
		FPrimitiveCollisionBatch Built(World);
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Room.Add(SpawnBox(FVector(Index * 300.0, 0.0, 0.0), FVector(100.0, 100.0, 20.0)));
		}
	}
	// Includes the four boxes, which entered when the first batch closed.
	const int32 Built = NumBodies();
	UBoxComponent* Replacement = nullptr;
	{
		FPrimitiveCollisionBatch Unload(World);
		Room[0]->UnregisterComponent();
		Room[1]->UnregisterComponent();
		// A rebuild gives its old body up and waits with the new one.
		Room[2]->SetBoxExtent(FVector(140.0, 140.0, 20.0));
		EXPECT_EQ(NumBodies(), Built) << "the bodies wait for the batch to close";
		// The component gives up its own list at once, even though the scene still counts the
		// body.
		EXPECT_TRUE(Room[0]->GetCollisionBodies().IsEmpty());
		EXPECT_EQ(TraceDown(FVector::ZeroVector), nullptr) << "a query settles the waiting removals first";
		// Boxes 0 and 1 are out; box 2 swapped its old body for a new one, which leaves the count
		// as it was.
		EXPECT_EQ(NumBodies(), Built - 2);
		Room[3]->UnregisterComponent();
		Replacement = SpawnBox(FVector(900.0, 0.0, 0.0), FVector(100.0, 100.0, 20.0));
	}
	EXPECT_EQ(NumBodies(), Built - 2) << "one left, one came, one was rebuilt";
	EXPECT_EQ(TraceDown(FVector(300.0, 0.0, 0.0)), nullptr);
	// Box 2 is centred at 600, so 730 lies within its new extent (up to 740) but beyond the old
	// one (up to 700).
	EXPECT_EQ(TraceDown(FVector(730.0, 0.0, 0.0)), Room[2]);
	// Box 3 stood at this same place, so the trace must find the new box and not the one given up
	// in the same batch.
	EXPECT_EQ(TraceDown(FVector(900.0, 0.0, 0.0)), Replacement);
	EXPECT_TRUE(World->GetCollisionScene().GetBroadPhase().Validate());
}
