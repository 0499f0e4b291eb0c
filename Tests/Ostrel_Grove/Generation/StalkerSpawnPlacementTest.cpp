// Where a new stalker appears: behind the player's view or hidden from it, never nearer than six cells, and moved off
// anything its body would stand in.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Engine/Components/BoxComponent.h"

#include <cstdlib>

namespace
{
class StalkerSpawnPlacementTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Prepare(*Generator, 12345);
		Size = Generator->RoomSize;
		Pawn = SpawnPawnAt(FVector(10.5 * Size, 20.5 * Size, 90.0));
		ASSERT_NE(Pawn, nullptr);
		Generator->CachedPlayerPawn = Pawn;
	}

	// A blocking box owned by Owner (its own actor when none).
	void AddBlock(const FVector& Centre, const FVector& HalfExtent, AActor* Owner = nullptr)
	{
		if (!Owner)
		{
			Owner = World->SpawnActor<AActor>(AActor::StaticClass(), Centre, FRotator::ZeroRotator);
		}
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		Box->SetBoxExtent(HalfExtent);
		if (!Owner->GetRootComponent())
		{
			Owner->SetRootComponent(Box);
		}
		Box->SetWorldLocation(Centre);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
	}

	double Size = 0.0;
	APawn* Pawn = nullptr;
};

TEST_F(StalkerSpawnPlacementTest, AnOpenFloorGivesOnlySpawnsBehindTheViewAtLeastSixCellsAway)
{
	std::srand(7);
	for (const double Yaw : {0.0, 45.0, 200.0})
	{
		Pawn->SetActorRotation(FRotator(0.0, Yaw, 0.0));
		const FVector Forward = Pawn->GetActorForwardVector().GetSafeNormal2D();
		const int32 Reach = FMath::Max(Generator->RenderRadius - 2, 8);
		for (int32 Spawn = 0; Spawn < 1000; ++Spawn)
		{
			const FVector Spot = Generator->PickStalkerSpawnLocation();
			const FVector Away = Spot - Pawn->GetActorLocation();
			ASSERT_LT(FVector::DotProduct(Away.GetSafeNormal2D(), Forward), -0.5) << "yaw " << Yaw << ", spawn " << Spawn;
			// Six cells and more along the direction, each axis rounded to its cell.
			ASSERT_GE(Away.Size2D(), (6.0 - 0.75) * Size) << "yaw " << Yaw << ", spawn " << Spawn;
			ASSERT_LE(Away.Size2D(), (Reach + 0.75) * Size) << "yaw " << Yaw << ", spawn " << Spawn;
		}
	}
}

// With nothing in the way no cell counts as hidden, and the generator's own rooms never hide one; a wall ahead of
// the player hides the cells beyond it, near the view as they are.
TEST_F(StalkerSpawnPlacementTest, AWallMakesAnOccludedCellAcceptableButTheGeneratorsRoomsDoNot)
{
	const FVector At = Pawn->GetActorLocation();
	const struct
	{
		const char* Name;
		bool bWall;
		bool bGeneratorOwned;
		bool bExpectHidden;
	} Cases[] = {
		{"open floor", false, false, false},
		{"the generator's wall", true, true, false},
		{"a wall ahead", true, false, true},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		if (Case.bWall)
		{
			// Three cells ahead, six cells wide and taller than the eye.
			AddBlock(At + FVector(3.0 * Size, 0.0, 0.0), FVector(20.0, 3.0 * Size, 500.0), Case.bGeneratorOwned ? Generator : nullptr);
		}
		const AOstrelLevelGenerator::FStalkerSpawnView View = Generator->MakeStalkerSpawnView(*Pawn);
		int32 Hidden = 0;
		for (int32 Seed = 0; Seed < 50; ++Seed)
		{
			const FRandomStream Stream(Seed);
			FVector Spot;
			if (Generator->FindStalkerSpawnOutOfSight(View, Stream, Spot))
			{
				++Hidden;
				EXPECT_GT(Spot.X, At.X + 3.0 * Size) << "only cells beyond the wall are hidden";
				EXPECT_GE(FVector::Dist2D(Spot, At), (6.0 - 0.75) * Size);
			}
		}
		EXPECT_EQ(Hidden > 0, Case.bExpectHidden) << Hidden;
		if (Case.bGeneratorOwned)
		{
			TArray<UBoxComponent*> Boxes;
			Generator->GetComponents(Boxes);
			for (UBoxComponent* Box : Boxes)
			{
				Box->DestroyComponent();
			}
		}
	}
}

TEST_F(StalkerSpawnPlacementTest, ABlockedPointMovesToTheFirstFreeNeighbour)
{
	const FVector Spot(0.0, 0.0, 100.0);
	const FVector Tall(0.0, 0.0, 200.0);
	const FVector Diagonal = FVector(200.0 * FMath::Cos(UE_DOUBLE_PI / 4.0), 200.0 * FMath::Cos(UE_DOUBLE_PI / 4.0), 0.0);
	const struct
	{
		const char* Name;
		FVector BlockCentre;
		FVector BlockHalfExtent;
		bool bGeneratorOwned;
		FVector Expected;
	} Cases[] = {
		{"free", FVector(5000.0, 0.0, 0.0), FVector(50.0, 50.0, 50.0), false, Spot},
		{"a pillar on it", Spot + Tall, FVector(50.0, 50.0, 300.0), false, Spot + FVector(200.0, 0.0, 0.0)},
		{"a crate along +X too", Spot + Tall + FVector(100.0, 0.0, 0.0), FVector(160.0, 50.0, 300.0), false, Spot + Diagonal},
		{"the generator's own pillar", Spot + Tall, FVector(50.0, 50.0, 300.0), true, Spot},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* Owner = Case.bGeneratorOwned ? static_cast<AActor*>(Generator) : World->SpawnActor<AActor>(AActor::StaticClass());
		AddBlock(Case.BlockCentre, Case.BlockHalfExtent, Owner);
		const FVector Cleared = Generator->ClearStalkerSpawnPoint(Spot);
		EXPECT_NEAR(Cleared.X, Case.Expected.X, 0.01);
		EXPECT_NEAR(Cleared.Y, Case.Expected.Y, 0.01);
		EXPECT_DOUBLE_EQ(Cleared.Z, Spot.Z);
		if (Case.bGeneratorOwned)
		{
			continue;
		}
		Owner->Destroy();
	}
}
} // namespace
