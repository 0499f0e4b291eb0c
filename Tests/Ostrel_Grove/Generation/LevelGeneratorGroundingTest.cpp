// Where a pawn may stand: the lowest floor of a theme and the pose test of a stance on the generator's floors.

#include "Ostrel_Grove/Generation/LevelGeneratorPlacementFixture.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"

#include <cmath>
#include <limits>

namespace
{
using LevelGeneratorGroundingTest = FLevelGeneratorPlacementTest;

TEST_F(LevelGeneratorGroundingTest, EveryStanceFitsInAnOpenRoomOnItsFloor)
{
	for (uint8 Stance = 0; Stance <= 2; ++Stance)
	{
		EXPECT_TRUE(Generator->TraceCheckpointFloor(Player, RoomPoint(Stance), Stance)) << int32(Stance);
		EXPECT_TRUE(Generator->TraceCheckpointFloor(Player, RoomPoint(Stance, 0.0), Stance)) << "resting on the floor is no overlap";
	}
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, RoomPoint(0, -5.0), 0)) << "sunk into the floor";
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, RoomPoint(0, 96.0 + 500.0 + 10.0), 0)) << "too far above any floor";
}

TEST_F(LevelGeneratorGroundingTest, UnderALowRoofOnlyTheStancesThatFitAreAccepted)
{
	// Underside 90 above the floor: 68 cm of prone capsule fits, 130 of crouched does not.
	const FVector Prone = RoomPoint(2);
	AddForeignBox(FVector(Prone.X, Prone.Y, FloorZ + 90.0 + 20.0), FVector(300.0, 300.0, 20.0));
	EXPECT_TRUE(Generator->TraceCheckpointFloor(Player, Prone, 2));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, Prone, 1));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, RoomPoint(0), 0));
	// The same prone pose is tested in the stance the capsule is in.
	EXPECT_FALSE(Generator->IsCheckpointValidForPawn(Player, Prone)) << "the pawn stands";
	ASSERT_TRUE(Movement->ServerPlaceWithStance(2, Prone, FRotator::ZeroRotator));
	EXPECT_TRUE(Generator->IsCheckpointValidForPawn(Player, Prone));
}

TEST_F(LevelGeneratorGroundingTest, OnlyAWalkableFloorOfTheGeneratorCounts)
{
	// A platform of another actor far from every built room.
	const FVector Away(1.0e6, 1.0e6, FloorZ);
	AddForeignBox(Away - FVector(0.0, 0.0, 25.0), FVector(200.0, 200.0, 25.0));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, Away + FVector(0.0, 0.0, 98.0), 0));

	// A steep slab of the generator's own: hit, but too steep to stand on.
	UBoxComponent* Slope = NewObject<UBoxComponent>(Generator);
	Slope->SetupAttachment(Generator->GetRootComponent());
	Slope->SetBoxExtent(FVector(200.0, 200.0, 5.0));
	Slope->SetWorldLocation(Away + FVector(0.0, 3000.0, 0.0));
	Slope->SetWorldRotation(FRotator(60.0, 0.0, 0.0));
	Slope->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Slope->RegisterComponent();
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, Away + FVector(0.0, 3000.0, 150.0), 0));
	Slope->SetWorldRotation(FRotator::ZeroRotator);
	EXPECT_TRUE(Generator->TraceCheckpointFloor(Player, Away + FVector(0.0, 3000.0, 5.0 + 98.0), 0)) << "the same slab laid flat";
}

TEST_F(LevelGeneratorGroundingTest, BadPosesAndPawnsAreRefused)
{
	const FVector Point = RoomPoint(0);
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, Point, 3));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, FVector(Point.X, std::nan(""), Point.Z), 0));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(nullptr, Point, 0));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(SpawnPawnAt(Point), Point, 0)) << "not a character";
	EXPECT_FALSE(Generator->IsCheckpointValidForPawn(SpawnPawnAt(Point), Point));
	Player->GetCapsuleComponent()->SetWorldScale3D(FVector(1.0, 0.0, 1.0));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, Point, 0)) << "a capsule scaled to nothing";
}

TEST_F(LevelGeneratorGroundingTest, AScaledCapsuleIsTestedAtItsScaledSize)
{
	// At half scale a standing capsule is 96 tall, so it fits under a 100 cm roof that a full-size one hits.
	Player->GetCapsuleComponent()->SetWorldScale3D(FVector(0.5, 0.5, 2.0));
	const FVector Point = RoomPoint(0, 2.0 - 48.0);
	AddForeignBox(FVector(Point.X, Point.Y, FloorZ + 100.0 + 20.0), FVector(300.0, 300.0, 20.0));
	EXPECT_TRUE(Generator->TraceCheckpointFloor(Player, Point, 0));
	Player->GetCapsuleComponent()->SetWorldScale3D(FVector(1.0, 1.0, 1.0));
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, RoomPoint(0), 0));
}

TEST_F(LevelGeneratorGroundingTest, TheLowestFloorOfAThemeReachesItsDeepestPoolOrTerrain)
{
	EXPECT_EQ(Generator->GetThemeFloorZ(nullptr), std::numeric_limits<double>::lowest());
	const double Base = Generator->GetActorLocation().Z + Generator->FloorZOffset;
	struct FCase
	{
		const char* Name;
		void (*Setup)(UOstrelLevelTheme&);
		double Expected;
	};
	const FCase Cases[] = {
		{"plain level", [](UOstrelLevelTheme& T) { T.LevelZOffset = 2000.0f; }, 2000.0},
		{"deep pools", [](UOstrelLevelTheme& T) { T.bSpawnPoolroomsDecorations = true; T.bSpawnDeepPools = true; T.DeepPoolDepth = 300.0f; },
			-300.0},
		{"negative pool depth", [](UOstrelLevelTheme& T) { T.bSpawnPoolroomsDecorations = true; T.bSpawnDeepPools = true; T.DeepPoolDepth = -50.0f; },
			0.0},
		{"flooded courts clamp at 40",
			[](UOstrelLevelTheme& T)
			{
				T.bSpawnPoolroomsDecorations = true;
				T.bSpawnDeepPools = false;
				T.bFloodPoolroomsCourts = true;
				T.ShallowWaterFloorDepth = 90.0f;
			},
			-40.0},
		{"pools without the pool dressing", [](UOstrelLevelTheme& T) { T.bSpawnPoolroomsDecorations = false; T.DeepPoolDepth = 300.0f; }, 0.0},
		{"procedural terrain",
			[](UOstrelLevelTheme& T)
			{
				T.bOutdoorLevel = true;
				T.bProceduralTerrain = true;
				T.TerrainBaseHeight = 100.0f;
				T.TerrainNoiseAmplitude = -1500.0f;
			},
			-1400.0},
		{"terrain always above its base",
			[](UOstrelLevelTheme& T)
			{
				T.bOutdoorLevel = true;
				T.bProceduralTerrain = true;
				T.TerrainBaseHeight = 2000.0f;
				T.TerrainNoiseAmplitude = 1500.0f;
			},
			0.0},
	};
	for (const FCase& Case : Cases)
	{
		UOstrelLevelTheme* CaseTheme = MakeTheme(EOstrelLevelId::Level0);
		Case.Setup(*CaseTheme);
		EXPECT_DOUBLE_EQ(Generator->GetThemeFloorZ(CaseTheme), Base + Case.Expected) << Case.Name;
	}
}
} // namespace

namespace
{
// Fresh arrivals around the start room's centre; candidate (I, J) lies I x 0.15 and J x 0.15 rooms off it.
class FreshArrivalTest : public FLevelGeneratorPlacementTest
{
protected:
	FVector Target() const { return RoomPoint(0, -96.0 - 2.0 + 91.0); }
	FVector Candidate(int32 I, int32 J, double StepX = -1.0) const
	{
		const double R = Theme->RoomSize;
		const double X = StepX < 0.0 ? 0.15 * R : StepX;
		return FVector(Target().X + I * X, Target().Y + J * 0.15 * R, FloorZ + 96.0 + 2.0);
	}
	// A small foreign block high over a candidate (above any standing capsule): its trace meets that block first.
	void Block(const FVector& Point) const { AddForeignBox(FVector(Point.X, Point.Y, FloorZ + 300.0), FVector(3.0, 3.0, 3.0)); }
	bool Find(FVector& Out, double MinDistance = 0.0) const
	{
		return Generator->FindFreshArrivalLocation(Theme, Player, 0, Target(), MinDistance, Out);
	}
};

TEST_F(FreshArrivalTest, CandidatesAreTriedAtTheirOffsetsInOrder)
{
	// The order: I over 0, -1, 1, -2, 2, and for each I, J over the same.
	const int32 Steps[] = {0, -1, 1, -2, 2};
	TArray<FIntPoint> Order;
	for (const int32 I : Steps)
	{
		for (const int32 J : Steps)
		{
			Order.Add(FIntPoint(I, J));
		}
	}
	for (const int32 Blocked : {0, 1, 2, 4, 5, 6, 12})
	{
		SCOPED_TRACE(Blocked);
		TearDown();
		SetUp();
		for (int32 Index = 0; Index < Blocked; ++Index)
		{
			Block(Candidate(Order[Index].X, Order[Index].Y));
		}
		FVector Found;
		ASSERT_TRUE(Find(Found));
		const FVector Expected = Candidate(Order[Blocked].X, Order[Blocked].Y);
		EXPECT_NEAR(Found.X, Expected.X, 1e-6);
		EXPECT_NEAR(Found.Y, Expected.Y, 1e-6);
		EXPECT_NEAR(Found.Z, FloorZ + 96.0 + 2.0, 1e-3) << "standing, 2 cm over the floor";
	}
}

TEST_F(FreshArrivalTest, AProneSurvivorArrivesStanding)
{
	ASSERT_TRUE(Movement->ServerPlaceWithStance(2, RoomPoint(2) + FVector(0.0, 250.0, 0.0), FRotator::ZeroRotator));
	FVector Found;
	ASSERT_TRUE(Find(Found));
	EXPECT_NEAR(Found.Z, FloorZ + 96.0 + 2.0, 1e-3);
}

TEST_F(FreshArrivalTest, WaterDeeperThan60SkipsEveryCandidate)
{
	Theme->bSpawnWater = true;
	// The floor's top is the layer floor; the surface stands WaterHeight over the layer's base, one above it.
	Theme->WaterHeight = 59.0f;
	FVector Found;
	EXPECT_TRUE(Find(Found)) << "exactly 60 deep";
	Theme->WaterHeight = 59.5f;
	EXPECT_FALSE(Find(Found));
}

TEST_F(FreshArrivalTest, AnotherPlayerOfTheLayerKeepsCandidatesAway)
{
	// High over the target, so only its distance counts, not its capsule.
	AOstrelPlayer* Other = SpawnPlayer(FVector(Target().X, Target().Y, FloorZ + 3000.0));
	Generator->WritePlayerThemeState(Other, Theme, Other->GetActorLocation());
	FVector Found;
	ASSERT_TRUE(Find(Found, 100.0));
	EXPECT_NEAR(Found.Y, Candidate(0, -1).Y, 1e-6) << "the first candidate 150 away";
	EXPECT_TRUE(Find(Found, 160.0));
	EXPECT_NEAR(Found.X, Candidate(0, -2).X, 1e-6);
	EXPECT_NEAR(Found.Y, Candidate(0, -2).Y, 1e-6) << "the first candidate at least 160 away";
	// One of another layer does not count.
	Generator->GetPlayerThemeState(Other)->LayerIndex = 5;
	ASSERT_TRUE(Find(Found, 100.0));
	EXPECT_NEAR(Found.Y, Target().Y, 1e-6);
}

TEST_F(FreshArrivalTest, OnlyATaggedFloorOfTheGeneratorIsGround)
{
	// An untagged slab of the generator's own over the whole room: no candidate stands on a walkable floor.
	UBoxComponent* Slab = NewObject<UBoxComponent>(Generator);
	Slab->SetupAttachment(Generator->GetRootComponent());
	Slab->SetBoxExtent(FVector(Theme->RoomSize, Theme->RoomSize, 5.0));
	Slab->SetWorldLocation(FVector(Target().X, Target().Y, FloorZ + 20.0));
	Slab->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Slab->RegisterComponent();
	FVector Found;
	EXPECT_FALSE(Find(Found));
	Slab->ComponentTags.Add(FName(TEXT("PoolWalkwayWalkable")));
	ASSERT_TRUE(Find(Found));
	EXPECT_NEAR(Found.Z, FloorZ + 25.0 + 96.0 + 2.0, 1e-3) << "a pool walkway is ground";
}

TEST_F(FreshArrivalTest, AHallwayNarrowsTheSideStep)
{
	Theme->bLinearHallway = true;
	Theme->HallwayInteriorWidthUnits = 200.0f;
	// The whole middle column is blocked: the next is a quarter of the hallway's width to the side, not 0.15 rooms.
	for (const int32 J : {0, -1, 1, -2, 2})
	{
		Block(Candidate(0, J));
	}
	FVector Found;
	ASSERT_TRUE(Find(Found));
	EXPECT_NEAR(Found.X, Target().X - 25.0, 1e-6);
	EXPECT_NEAR(Found.Y, Target().Y, 1e-6);
}

TEST_F(FreshArrivalTest, GroundingFindsTheFloorOrAPoolDeckAndIgnoresFurniture)
{
	const FVector Point(Target().X, Target().Y, 7000.0);
	const double HalfHeight = 96.0;
	EXPECT_NEAR(Generator->ResolveGroundedPawnLocation(Player, Point, FloorZ).Z, FloorZ + HalfHeight + 1.0, 1e-3);
	EXPECT_NEAR(Generator->ResolveGroundedPawnLocation(nullptr, Point, FloorZ).Z, FloorZ + 90.0 + 1.0, 1e-3) << "no capsule: 90";
	// A raised piece of the generator: a table top keeps the floor height, a gallery deck is stood on.
	UBoxComponent* Raised = NewObject<UBoxComponent>(Generator);
	Raised->SetupAttachment(Generator->GetRootComponent());
	Raised->SetBoxExtent(FVector(100.0, 100.0, 40.0));
	Raised->SetWorldLocation(FVector(Point.X, Point.Y, FloorZ + 40.0));
	Raised->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Raised->RegisterComponent();
	EXPECT_NEAR(Generator->ResolveGroundedPawnLocation(Player, Point, FloorZ).Z, FloorZ + HalfHeight + 1.0, 1e-3);
	Raised->ComponentTags.Add(FName(TEXT("PoolGalleryWalkable")));
	EXPECT_NEAR(Generator->ResolveGroundedPawnLocation(Player, Point, FloorZ).Z, FloorZ + 80.0 + HalfHeight + 1.0, 1e-3);
}

// Checkpoint recovery on a connected maze level.
class CheckpointRecoveryTest : public FLevelGeneratorPlacementTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorPlacementTest::SetUp();
		Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
		Theme->bConnectedMazeTopology = true;
		Theme->bVariableCeilingHeight = false;
		Theme->bSpawnWater = false;
	}
};

TEST_F(CheckpointRecoveryTest, AFittingSavedCentreIsKeptAndAPronePoseUnderALowRoofToo)
{
	const FVector Prone = RoomPoint(2, 0.0);
	AddForeignBox(FVector(Prone.X, Prone.Y, FloorZ + 90.0 + 20.0), FVector(60.0, 60.0, 20.0));
	FVector Found;
	ASSERT_TRUE(Generator->FindCheckpointRecoveryLocation(Theme, Player, Prone, Found, 2));
	EXPECT_EQ(Found, Prone) << "unchanged";
	EXPECT_FALSE(Generator->TraceCheckpointFloor(Player, RoomPoint(0, 0.0), 0)) << "standing would not fit";
}

TEST_F(CheckpointRecoveryTest, ABlockedCentreMovesToTheNearestFreePointOfItsCellOnItsFloor)
{
	const FVector Saved = RoomPoint(0, 0.0);
	// A pillar over the saved centre.
	AddForeignBox(FVector(Saved.X, Saved.Y, FloorZ + 150.0), FVector(50.0, 50.0, 150.0));
	FVector Found;
	ASSERT_TRUE(Generator->FindCheckpointRecoveryLocation(Theme, Player, Saved, Found, 0));
	const double R = Theme->RoomSize;
	// The grid's middle point is the blocked centre itself; the nearest others lie 0.2 rooms off it.
	EXPECT_NEAR(FVector2D(Found.X - Saved.X, Found.Y - Saved.Y).Size(), 0.2 * R, 1e-3);
	EXPECT_NEAR(Found.Z, FloorZ + 96.0 + 2.0, 1e-3);
	// Levels of other kinds are not searched.
	Theme->bVariableCeilingHeight = true;
	EXPECT_FALSE(Generator->FindCheckpointRecoveryLocation(Theme, Player, Saved, Found, 0));
}

TEST_F(CheckpointRecoveryTest, AFloorAtAnotherHeightOrASavedPointOutOfReachIsNotAccepted)
{
	const FVector Saved = RoomPoint(0, 0.0);
	AddForeignBox(FVector(Saved.X, Saved.Y, FloorZ + 150.0), FVector(50.0, 50.0, 150.0));
	// A table top of the generator's own under the whole cell: it is not the cell's floor.
	UBoxComponent* Table = NewObject<UBoxComponent>(Generator);
	Table->SetupAttachment(Generator->GetRootComponent());
	Table->SetBoxExtent(FVector(Theme->RoomSize, Theme->RoomSize, 0.5));
	Table->SetWorldLocation(FVector(Saved.X, Saved.Y, FloorZ + 0.5 + 0.6));
	Table->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Table->RegisterComponent();
	FVector Found;
	EXPECT_FALSE(Generator->FindCheckpointRecoveryLocation(Theme, Player, Saved, Found, 0));
	Table->DestroyComponent();
	EXPECT_FALSE(Generator->FindCheckpointRecoveryLocation(Theme, Player, Saved - FVector(0.0, 0.0, 2001.0 + 98.0), Found, 0));
	EXPECT_FALSE(Generator->FindCheckpointRecoveryLocation(Theme, Player, FVector(Saved.X, NAN, Saved.Z), Found, 0));
}
} // namespace
