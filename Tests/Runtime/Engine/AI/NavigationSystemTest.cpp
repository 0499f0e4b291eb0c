#include "EngineTestFixture.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/AIPerceptionComponent.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/NavMeshBoundsVolume.h"
#include "Engine/Movement/CharacterMovementComponent.h"

// A floor of 20 m by 20 m with a wall across the direct line from (-600, 0) to (600, 0), a separate pad beyond
// reach, and one bounds volume around all of it.
class NavigationSystemTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		StartPlay();
		Navigation = UNavigationSystemV1::GetCurrent(World);
		ASSERT_NE(Navigation, nullptr);
		// The whole volume, unless a test limits building to invokers.
		Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = false;
		AddBlock(FVector(0.0, 0.0, -20.0), FVector(1000.0, 1000.0, 20.0));
		AddBlock(FVector(0.0, -400.0, 150.0), FVector(50.0, 600.0, 150.0));
		AddBlock(FVector(3500.0, 0.0, -20.0), FVector(500.0, 500.0, 20.0));
		ANavMeshBoundsVolume* Volume = Spawn<ANavMeshBoundsVolume>();
		UBoxComponent* Shape = NewObject<UBoxComponent>(Volume);
		Shape->SetBoxExtent(FVector(4200.0, 1200.0, 400.0));
		Shape->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Shape->SetCollisionResponseToAllChannels(ECR_Ignore);
		Volume->SetRootComponent(Shape);
		Shape->SetWorldLocation(FVector(1500.0, 0.0, 0.0));
		Shape->RegisterComponent();
		Navigation->OnNavigationBoundsUpdated(Volume);
		Navigation->Build();
	}

	void AddBlock(const FVector& Center, const FVector& HalfExtent)
	{
		AActor* Owner = Spawn<AActor>();
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		Box->SetBoxExtent(HalfExtent);
		Box->SetCollisionProfileName(TEXT("BlockAll"));
		Owner->SetRootComponent(Box);
		Box->SetWorldLocation(Center);
		Box->RegisterComponent();
	}

	UNavigationSystemV1* Navigation = nullptr;
};

TEST_F(NavigationSystemTest, PathsLeadAroundWallsAndStayOnTheFloor)
{
	// The floor spans tiles on both sides of X = 0, so the path crosses from one tile into the next.
	ASSERT_GE(Navigation->GetTileStats().NumTiles, 2);
	TArray<FVector> Points;
	bool bPartial = true;
	ASSERT_TRUE(Navigation->FindPathSync(FVector(-600.0, 0.0, 0.0), FVector(600.0, 0.0, 0.0), Points, bPartial));
	EXPECT_FALSE(bPartial);
	// The wall spans Y -1000..200, so the path bends around its open end.
	EXPECT_GE(Points.Num(), 3);
	for (const FVector& Point : Points)
	{
		EXPECT_LT(FMath::Abs(Point.Z), 50.0) << Point.ToString().ToUtf8();
	}
	EXPECT_TRUE(Points.ContainsByPredicate([](const FVector& Point) { return Point.Y > 200.0; }));
}

TEST_F(NavigationSystemTest, ProjectionFindsOnlyWalkableFloor)
{
	struct FCase
	{
		FVector Point;
		FVector Extent;
		bool bExpected;
	};
	const FCase Cases[] = {
		{FVector(-600.0, 0.0, 96.0), FVector(100.0, 100.0, 150.0), true},
		// The pad is navigable on its own, though no path reaches it.
		{FVector(3500.0, 0.0, 96.0), FVector(100.0, 100.0, 150.0), true},
		// Between the floor and the pad there is nothing.
		{FVector(2200.0, 0.0, 0.0), FVector(100.0, 100.0, 100.0), false},
		// Far above the floor, beyond the extent.
		{FVector(-600.0, 0.0, 2000.0), FVector(100.0, 100.0, 100.0), false},
	};
	for (const FCase& Case : Cases)
	{
		FNavLocation Out;
		EXPECT_EQ(Navigation->ProjectPointToNavigation(Case.Point, Out, Case.Extent), Case.bExpected) << Case.Point.ToString().ToUtf8();
	}
	// A path toward the pad stops, partial, at the floor's edge.
	TArray<FVector> Points;
	bool bPartial = false;
	ASSERT_TRUE(Navigation->FindPathSync(FVector(-600.0, 0.0, 0.0), FVector(3500.0, 0.0, 0.0), Points, bPartial));
	EXPECT_TRUE(bPartial);
	EXPECT_LT(Points.Last().X, 1100.0);
}

TEST_F(NavigationSystemTest, InvokerOnlyGenerationBuildsNothingWithoutInvokersAndDropsARemovedVolume)
{
	Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = true;
	Navigation->Build();
	EXPECT_EQ(Navigation->GetTileStats().NumTiles, 0);

	ACharacter* Invoker = Spawn<ACharacter>(FVector(-600.0, 0.0, 96.0));
	Navigation->RegisterNavigationInvoker(*Invoker, 2000.0f, 3000.0f);
	Navigation->Build();
	EXPECT_GT(Navigation->GetTileStats().NumTiles, 0);
	FNavLocation Out;
	EXPECT_TRUE(Navigation->ProjectPointToNavigation(FVector(-600.0, 0.0, 0.0), Out, FVector(100.0)));
	// The pad lies beyond the invoker's generation radius.
	EXPECT_FALSE(Navigation->ProjectPointToNavigation(FVector(3500.0, 0.0, 0.0), Out, FVector(100.0)));

	Navigation->UnregisterNavigationInvoker(*Invoker);
	EXPECT_EQ(Navigation->GetNumInvokers(), 0);
	Navigation->Build();
	EXPECT_EQ(Navigation->GetTileStats().NumTiles, 0);
}

TEST_F(NavigationSystemTest, InvokersFarApartClaimOnlyTheTilesAroundThem)
{
	Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = true;
	ACharacter* West = Spawn<ACharacter>(FVector(-600.0, 0.0, 96.0));
	ACharacter* OnThePad = Spawn<ACharacter>(FVector(3500.0, 0.0, 96.0));
	Navigation->RegisterNavigationInvoker(*West, 200.0f, 1000.0f);
	Navigation->RegisterNavigationInvoker(*OnThePad, 200.0f, 1000.0f);
	Navigation->Build();
	// One column of two tiles (either side of Y = 0) each.
	EXPECT_EQ(Navigation->GetTileStats().NumTiles, 4);
	FNavLocation Out;
	EXPECT_TRUE(Navigation->ProjectPointToNavigation(FVector(-600.0, 0.0, 0.0), Out, FVector(100.0)));
	EXPECT_TRUE(Navigation->ProjectPointToNavigation(FVector(3500.0, 0.0, 0.0), Out, FVector(100.0)));
	// The floor between them is claimed by neither.
	EXPECT_FALSE(Navigation->ProjectPointToNavigation(FVector(700.0, 500.0, 0.0), Out, FVector(100.0)));
	// Walking one invoker next to the other leaves the pad's tiles beyond every removal radius.
	OnThePad->SetActorLocation(FVector(-400.0, 0.0, 96.0));
	Navigation->Build();
	EXPECT_EQ(Navigation->GetTileStats().NumTiles, 2);
	EXPECT_FALSE(Navigation->ProjectPointToNavigation(FVector(3500.0, 0.0, 0.0), Out, FVector(100.0)));
}

TEST_F(NavigationSystemTest, AnAIControllerWalksItsPawnAlongThePathToTheGoal)
{
	ACharacter* Walker = Spawn<ACharacter>(FVector(-600.0, 0.0, 96.0));
	AAIController* Controller = Spawn<AAIController>();
	Controller->Possess(Walker);
	Walker->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	ASSERT_EQ(Controller->MoveToLocation(FVector(600.0, 0.0, 0.0), 50.0f), EPathFollowingRequestResult::RequestSuccessful);
	EXPECT_EQ(Controller->GetMoveStatus(), EPathFollowingStatus::Moving);
	const FAIRequestID First = Controller->GetPathFollowingComponent()->GetCurrentRequestId();
	for (int32 Frame = 0; Frame < 600 && Controller->GetMoveStatus() == EPathFollowingStatus::Moving; ++Frame)
	{
		World->Tick(LEVELTICK_All, 1.0f / 60.0f);
	}
	EXPECT_EQ(Controller->GetMoveStatus(), EPathFollowingStatus::Idle);
	EXPECT_LT(FVector::Dist2D(Walker->GetActorLocation(), FVector(600.0, 0.0, 0.0)), 150.0);

	// At the goal a new request is answered as already there; an unreachable one fails.
	EXPECT_EQ(Controller->MoveToLocation(Walker->GetActorLocation(), 50.0f), EPathFollowingRequestResult::AlreadyAtGoal);
	EXPECT_EQ(Controller->MoveToLocation(FVector(3500.0, 0.0, 0.0), 50.0f, true, true, false, true, false), EPathFollowingRequestResult::Failed);
	EXPECT_EQ(Controller->MoveToLocation(FVector(-600.0, 0.0, 0.0), 50.0f), EPathFollowingRequestResult::RequestSuccessful);
	EXPECT_FALSE(Controller->GetPathFollowingComponent()->GetCurrentRequestId() == First);
	Controller->StopMovement();
	EXPECT_EQ(Controller->GetMoveStatus(), EPathFollowingStatus::Idle);
}

class AIPerceptionTest : public NavigationSystemTest
{
protected:
	// A perceiving pawn west of the wall's open end facing +X, with sight 1000 (lost at 1500, 60° half angle).
	void SetUp() override
	{
		NavigationSystemTest::SetUp();
		Watcher = Spawn<ACharacter>(FVector(-300.0, 600.0, 96.0));
		Perception = NewObject<UAIPerceptionComponent>(Watcher);
		Sight = NewObject<UAISenseConfig_Sight>(Perception);
		Sight->SightRadius = 1000.0f;
		Sight->LoseSightRadius = 1500.0f;
		Sight->PeripheralVisionAngleDegrees = 60.0f;
		Sight->DetectionByAffiliation.bDetectNeutrals = true;
		Hearing = NewObject<UAISenseConfig_Hearing>(Perception);
		Hearing->HearingRange = 800.0f;
		Hearing->DetectionByAffiliation.bDetectNeutrals = true;
		Perception->ConfigureSense(*Sight);
		Perception->ConfigureSense(*Hearing);
		Perception->RegisterComponent();
		Target = Spawn<ACharacter>(FVector(300.0, 600.0, 96.0));
		AAIController* Controller = Spawn<AAIController>();
		Controller->Possess(Target);
	}

	bool Sees()
	{
		TArray<AActor*> Seen;
		Perception->RequestStimuliListenerUpdate();
		Perception->GetCurrentlyPerceivedActors(UAISense_Sight::StaticClass(), Seen);
		return Seen.Contains(Target);
	}

	ACharacter* Watcher = nullptr;
	ACharacter* Target = nullptr;
	UAIPerceptionComponent* Perception = nullptr;
	UAISenseConfig_Sight* Sight = nullptr;
	UAISenseConfig_Hearing* Hearing = nullptr;
};

TEST_F(AIPerceptionTest, SightNeedsRangeViewConeAndAClearLineAndHoldsUntilTheLoseRadius)
{
	EXPECT_TRUE(Sees());
	// Still seen beyond the sight radius while within the lose-sight radius; a fresh look would not see it there.
	Target->SetActorLocation(FVector(1000.0, 600.0, 96.0));
	EXPECT_TRUE(Sees());
	Target->SetActorLocation(FVector(1300.0, 600.0, 96.0));
	EXPECT_FALSE(Sees());
	Target->SetActorLocation(FVector(1000.0, 600.0, 96.0));
	EXPECT_FALSE(Sees());
	// Behind the perceiver, and behind the wall though in range and inside the cone.
	Target->SetActorLocation(FVector(-900.0, 600.0, 96.0));
	EXPECT_FALSE(Sees());
	Target->SetActorLocation(FVector(200.0, -200.0, 96.0));
	EXPECT_FALSE(Sees());
	Target->SetActorLocation(FVector(300.0, 600.0, 96.0));
	EXPECT_TRUE(Sees());
	// A sense that detects no neutrals sees nothing (there are no teams).
	Sight->DetectionByAffiliation.bDetectNeutrals = false;
	EXPECT_FALSE(Sees());
}
