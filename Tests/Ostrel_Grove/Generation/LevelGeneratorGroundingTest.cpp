// Where a pawn may stand: the lowest floor of a theme and the pose test of a stance on the generator's floors.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>
#include <limits>

namespace
{
// A Level 0 generator with its start room built and a survivor standing by.
class LevelGeneratorGroundingTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Prepare(*Generator, 12345);
		StartX = Generator->GetActiveStartGridX();
		StartY = Generator->GetActiveStartGridY();
		Generator->GenerateRoom(StartX, StartY);
		FloorZ = Generator->GetLayerFloorZ(Generator->GetActiveLayerIndex());
		Player = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(0.0, 0.0, 50000.0), FRotator::ZeroRotator);
		ASSERT_NE(Player, nullptr);
		Movement = Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement());
		ASSERT_NE(Movement, nullptr);
	}

	// The start room's centre with the capsule centre a stance's half height (plus Gap) over the floor.
	FVector RoomPoint(uint8 Stance, double Gap = 2.0) const
	{
		const FVector Corner = Generator->GetCellWorldLocation(StartX, StartY);
		return FVector(Corner.X + 0.5 * Generator->RoomSize, Corner.Y + 0.5 * Generator->RoomSize,
			FloorZ + UOstrelCharacterMovement::GetStanceCapsuleHalfHeight(Stance) + Gap);
	}

	// A blocking box of its own actor (not the generator's), centred at Centre.
	UBoxComponent* AddForeignBox(const FVector& Centre, const FVector& Extent) const
	{
		AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), Centre, FRotator::ZeroRotator);
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		Box->SetBoxExtent(Extent);
		Owner->SetRootComponent(Box);
		Box->SetWorldLocation(Centre);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
		return Box;
	}

	int32 StartX = 0;
	int32 StartY = 0;
	double FloorZ = 0.0;
	AOstrelPlayer* Player = nullptr;
	UOstrelCharacterMovement* Movement = nullptr;
};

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
