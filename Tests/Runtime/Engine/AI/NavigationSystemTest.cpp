#include "EngineTestFixture.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/AIPerceptionComponent.h"
#include "Engine/AI/NavTileBuilder.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/NavMeshBoundsVolume.h"
#include "Engine/Movement/CharacterMovementComponent.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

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
		Bounds = Volume;
	}

	UBoxComponent* AddBlock(const FVector& Center, const FVector& HalfExtent)
	{
		AActor* Owner = Spawn<AActor>();
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		Box->SetBoxExtent(HalfExtent);
		Box->SetCollisionProfileName(TEXT("BlockAll"));
		Owner->SetRootComponent(Box);
		Box->SetWorldLocation(Center);
		Box->RegisterComponent();
		return Box;
	}

	// Whether the mesh lies right under Point (Detour's nearest point may be off to the side).
	bool OnMeshAt(const FVector& Point) const
	{
		FNavLocation Out;
		return Navigation->ProjectPointToNavigation(Point, Out, FVector(20.0, 20.0, 60.0)) && FVector::Dist2D(Out.Location, Point) < 1.0;
	}

	// Where the mesh puts points of a 100 cm grid over the floor west of the pad (far from every point: none).
	TArray<FVector> Sample() const
	{
		TArray<FVector> Found;
		for (double X = -1150.0; X <= 1150.0; X += 100.0)
		{
			for (double Y = -1150.0; Y <= 1150.0; Y += 100.0)
			{
				FNavLocation Out;
				Found.Add(Navigation->ProjectPointToNavigation(FVector(X, Y, 50.0), Out, FVector(40.0, 40.0, 100.0)) ? Out.Location
																													 : FVector(1e9));
			}
		}
		return Found;
	}

	static int32 CountDifferences(const TArray<FVector>& A, const TArray<FVector>& B)
	{
		int32 Differences = 0;
		for (int32 Index = 0; Index < A.Num(); ++Index)
		{
			Differences += A[Index].Equals(B[Index], 0.01) ? 0 : 1;
		}
		return Differences;
	}

	// Ticks as the server does until the worker's tiles are all in (bounded by wall time: the worker is real).
	void TickUntilBuilt()
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		do
		{
			Navigation->Tick(1.0f / 30.0f);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		} while (Navigation->IsNavigationBuildInProgress() && std::chrono::steady_clock::now() < Deadline);
	}

	UNavigationSystemV1* Navigation = nullptr;
	ANavMeshBoundsVolume* Bounds = nullptr;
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

TEST_F(NavigationSystemTest, TilesStayAsAnInvokerWalksAndOnlyNewOrChangedTilesAreBuilt)
{
	Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = true;
	// Generation reaches tiles -2..0 in X and -2..1 in Y (16 m tiles), of which -1 and 0 lie in the volume; removal
	// reaches one more on each side.
	ACharacter* Invoker = Spawn<ACharacter>(FVector(-600.0, 0.0, 96.0));
	Navigation->RegisterNavigationInvoker(*Invoker, 2000.0f, 3600.0f);
	Navigation->Build();
	const FNavigationTileStats Start = Navigation->GetTileStats();
	EXPECT_EQ(Start.NumTiles, 4) << "the floor lies in four of the claimed tiles";

	struct FStep
	{
		const char* What;
		FVector Location;
		int64 NewBuilds;
	};
	const FStep Steps[] = {
		{"a walk that claims no new tile", FVector(-700.0, 300.0, 96.0), 0},
		// -2..1 in X: one new column, two tiles of it within the volume; column -2 stays within the removal radius.
		{"a walk into a new column", FVector(-300.0, 300.0, 96.0), 2},
		{"a walk back over kept tiles", FVector(-700.0, 300.0, 96.0), 0},
	};
	int64 Built = Start.NumTilesBuilt;
	for (const FStep& Step : Steps)
	{
		Invoker->SetActorLocation(Step.Location);
		Navigation->Build();
		const FNavigationTileStats Now = Navigation->GetTileStats();
		EXPECT_EQ(Now.NumTilesBuilt - Built, Step.NewBuilds) << Step.What;
		EXPECT_EQ(Now.NumTilesRemoved, Start.NumTilesRemoved) << Step.What;
		Built = Now.NumTilesBuilt;
	}

	// A thin wall well inside tile (-1, 0) rebuilds that tile alone, and the mesh leaves it out; gone, it comes back.
	const FVector AtWall(-500.0, 730.0, 0.0);
	ASSERT_TRUE(OnMeshAt(AtWall));
	UBoxComponent* Wall = AddBlock(FVector(-500.0, 730.0, 150.0), FVector(250.0, 30.0, 150.0));
	Navigation->Build();
	EXPECT_EQ(Navigation->GetTileStats().NumTilesBuilt - Built, 1);
	EXPECT_FALSE(OnMeshAt(AtWall));
	Wall->DestroyComponent();
	Navigation->Build();
	EXPECT_EQ(Navigation->GetTileStats().NumTilesBuilt - Built, 2);
	EXPECT_TRUE(OnMeshAt(AtWall));

	// Far off, every old tile is beyond the removal radius and goes.
	Invoker->SetActorLocation(FVector(5000.0, 0.0, 96.0));
	Navigation->Build();
	FNavLocation Out;
	EXPECT_FALSE(Navigation->ProjectPointToNavigation(FVector(-600.0, 0.0, 0.0), Out, FVector(100.0)));
	EXPECT_GT(Navigation->GetTileStats().NumTilesRemoved, Start.NumTilesRemoved);
}

TEST_F(NavigationSystemTest, ClaimedTilesFollowTheVolumeAsItShrinksAndGrows)
{
	Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = true;
	ACharacter* OnThePad = Spawn<ACharacter>(FVector(3500.0, 0.0, 96.0));
	Navigation->RegisterNavigationInvoker(*OnThePad, 2000.0f, 3000.0f);
	Navigation->Build();
	ASSERT_TRUE(OnMeshAt(FVector(3500.0, 0.0, 0.0)));
	ASSERT_TRUE(OnMeshAt(FVector(800.0, 0.0, 0.0)));
	UBoxComponent* Shape = Cast<UBoxComponent>(Bounds->GetRootComponent());
	const auto Reach = [&](double MaxX) {
		Shape->SetBoxExtent(FVector((MaxX + 2700.0) / 2.0, 1200.0, 400.0));
		Shape->SetWorldLocation(FVector((MaxX - 2700.0) / 2.0, 0.0, 0.0));
		Navigation->OnNavigationBoundsUpdated(Bounds);
		Navigation->Build();
	};
	// Cut back short of the pad: its tiles go, the floor's stay.
	Reach(1200.0);
	EXPECT_FALSE(OnMeshAt(FVector(3500.0, 0.0, 0.0)));
	EXPECT_TRUE(OnMeshAt(FVector(800.0, 0.0, 0.0)));
	// Grown back over it, the invoker's claim there is built again.
	Reach(5700.0);
	EXPECT_TRUE(OnMeshAt(FVector(3500.0, 0.0, 0.0)));
}

TEST_F(NavigationSystemTest, AMeshKeptUpTileByTileAnswersAsAFullRebuildDoes)
{
	Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = true;
	Navigation->Build();
	ACharacter* Invoker = Spawn<ACharacter>(FVector(-600.0, 0.0, 96.0));
	Navigation->RegisterNavigationInvoker(*Invoker, 1800.0f, 4000.0f);
	// Tick hands the tiles to the worker: nothing is swapped in within the same tick.
	Navigation->Tick(1.0f / 30.0f);
	EXPECT_EQ(Navigation->GetTileStats().NumTiles, 0);
	EXPECT_TRUE(Navigation->IsNavigationBuildInProgress());
	// Geometry that changes while its tiles are on the worker: those builds are out of date and done again.
	const FVector AtCrate(300.0, -300.0, 0.0);
	UBoxComponent* Crate = AddBlock(FVector(300.0, -300.0, 60.0), FVector(200.0, 20.0, 60.0));
	TickUntilBuilt();
	ASSERT_FALSE(Navigation->IsNavigationBuildInProgress());
	EXPECT_FALSE(OnMeshAt(AtCrate));
	EXPECT_TRUE(OnMeshAt(AtCrate + FVector(0.0, 200.0, 0.0)));
	// More changes across tile edges, and a walk, all kept up by ticks.
	UBoxComponent* Bar = AddBlock(FVector(0.0, 400.0, 150.0), FVector(600.0, 40.0, 150.0));
	Crate->SetWorldLocation(FVector(-100.0, -700.0, 60.0));
	Invoker->SetActorLocation(FVector(300.0, 0.0, 96.0));
	TickUntilBuilt();
	Bar->DestroyComponent();
	TickUntilBuilt();
	ASSERT_FALSE(Navigation->IsNavigationBuildInProgress());
	const TArray<FVector> Kept = Sample();

	// Every tile built afresh from the world as it is now.
	Navigation->MarkDirty();
	Navigation->Build();
	EXPECT_EQ(CountDifferences(Kept, Sample()), 0);
	// And the whole volume built at once covers the same ground where the invoker claims it.
	Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = false;
	Navigation->Build();
	EXPECT_EQ(CountDifferences(Kept, Sample()), 0);
	FNavLocation Out;
	EXPECT_TRUE(Navigation->ProjectPointToNavigation(FVector(3500.0, 0.0, 96.0), Out, FVector(100.0, 100.0, 150.0)));
}

// A terrain-like sheet of 170 cm triangles, far east of the fixture's floor, spanning several tiles each way, so that
// many of its triangles cross tile edges.
TEST_F(NavigationSystemTest, ATileGathersEveryTriangleOfAMeshThatReachesItAndNoOther)
{
	using FTriangle = std::array<std::array<float, 3>, 3>;
	constexpr int32 Quads = 28;
	constexpr double Step = 170.0;
	TArray<FVector> Vertices;
	TArray<int32> Indices;
	for (int32 Y = 0; Y <= Quads; ++Y)
	{
		for (int32 X = 0; X <= Quads; ++X)
		{
			Vertices.Add(FVector(X * Step, Y * Step, 10.0 * ((X * 7 + Y * 3) % 5)));
		}
	}
	for (int32 Y = 0; Y < Quads; ++Y)
	{
		for (int32 X = 0; X < Quads; ++X)
		{
			const int32 Corner = Y * (Quads + 1) + X;
			Indices.Append({Corner, Corner + 1, Corner + Quads + 2, Corner, Corner + Quads + 2, Corner + Quads + 1});
		}
	}
	const auto Sorted = [](std::vector<FTriangle> Triangles) {
		for (FTriangle& Triangle : Triangles)
		{
			std::sort(Triangle.begin(), Triangle.end());
		}
		std::sort(Triangles.begin(), Triangles.end());
		return Triangles;
	};
	// A plain move, a stretch that also mirrors the sheet, and a turn (which a tile must not test in the mesh's own space).
	const struct
	{
		const char* Name;
		FTransform Transform;
	} Cases[] = {
		{"moved", FTransform(FQuat::Identity, FVector(20010.0, 30.0, 0.0))},
		{"stretched and mirrored", FTransform(FQuat::Identity, FVector(40000.0, 60.0, 5.0), FVector(-1.5, 0.75, 2.0))},
		{"turned", FTransform(FRotator(0.0, 30.0, 0.0), FVector(60000.0, -400.0, 0.0))},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* Owner = Spawn<AActor>();
		UProceduralMeshComponent* Sheet = NewObject<UProceduralMeshComponent>(Owner);
		Sheet->SetCollisionProfileName(TEXT("BlockAll"));
		Sheet->CreateMeshSection_LinearColor(0, Vertices, Indices, {}, {}, {}, {}, true);
		Owner->SetRootComponent(Sheet);
		Sheet->SetWorldTransform(Case.Transform);
		Sheet->RegisterComponent();
		TArray<FVector> Placed;
		FBox SheetBounds(ForceInit);
		for (const FVector& Vertex : Vertices)
		{
			Placed.Add(Sheet->GetComponentTransform().TransformPosition(Vertex));
			SheetBounds += Placed.Last();
		}
		int32 FirstX, LastX, FirstY, LastY;
		NavTile::TileRangeOf(SheetBounds.Min.X, SheetBounds.Max.X, FirstX, LastX);
		NavTile::TileRangeOf(SheetBounds.Min.Y, SheetBounds.Max.Y, FirstY, LastY);
		int32 SharedTriangles = 0;
		std::vector<int32> Reached(static_cast<size_t>(Indices.Num() / 3), 0);
		for (int32 TileX = FirstX - 1; TileX <= LastX + 1; ++TileX)
		{
			for (int32 TileY = FirstY - 1; TileY <= LastY + 1; ++TileY)
			{
				const FBox Column = NavTile::TileColumn(TileX, TileY, -500.0, 500.0);
				const FBox Reach = Column.ExpandBy(FVector(NavTile::BorderReach(), NavTile::BorderReach(), 0.0));
				NavTile::FInput Gathered;
				NavTile::GatherGeometry(*World, Column, Gathered);
				std::vector<FTriangle> Got;
				for (size_t Index = 0; Index + 2 < Gathered.Triangles.size(); Index += 3)
				{
					FTriangle& Triangle = Got.emplace_back();
					for (size_t Corner = 0; Corner < 3; ++Corner)
					{
						const float* Vertex = &Gathered.Vertices[static_cast<size_t>(Gathered.Triangles[Index + Corner]) * 3];
						Triangle[Corner] = {Vertex[0], Vertex[1], Vertex[2]};
					}
				}
				std::vector<FTriangle> Expected;
				for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
				{
					FBox Bounds(Placed[Indices[Index]], Placed[Indices[Index]]);
					Bounds += Placed[Indices[Index + 1]];
					Bounds += Placed[Indices[Index + 2]];
					if (!Bounds.Intersect(Reach))
					{
						continue;
					}
					FTriangle& Triangle = Expected.emplace_back();
					for (int32 Corner = 0; Corner < 3; ++Corner)
					{
						const FVector& Vertex = Placed[Indices[Index + Corner]];
						Triangle[static_cast<size_t>(Corner)] = {static_cast<float>(Vertex.X), static_cast<float>(Vertex.Z), static_cast<float>(Vertex.Y)};
					}
					SharedTriangles += ++Reached[static_cast<size_t>(Index / 3)] == 2 ? 1 : 0;
				}
				// A tile the sheet only grazes with a triangle's bounds, not the triangle, finds no part of it at all.
				const FVector CentreOnSheet = Sheet->GetComponentTransform().InverseTransformPosition(Column.GetCenter());
				const bool bOnSheet = CentreOnSheet.X > 0.0 && CentreOnSheet.X < Quads * Step && CentreOnSheet.Y > 0.0 && CentreOnSheet.Y < Quads * Step;
				if (bOnSheet || !Got.empty())
				{
					EXPECT_EQ(Sorted(Got), Sorted(Expected)) << "tile " << TileX << ", " << TileY;
				}
			}
		}
		// Triangles across an edge reach the tiles on both sides of it.
		EXPECT_GT(SharedTriangles, 0);
		Owner->Destroy();
	}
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
