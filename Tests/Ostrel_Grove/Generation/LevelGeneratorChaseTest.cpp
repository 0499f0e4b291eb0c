// The horde chase of a linear hallway as the generator sees it: the server's controller per hallway layer, the plan
// it holds, and the distances, safe zone and participation it reports for the cached pawn.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

namespace
{
class LevelGeneratorChaseTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Theme->LevelId = EOstrelLevelId::LevelBang;
		Theme->RoomSize = 800.0f;
		Theme->HallwayLengthMeters = 400.0f;
		Theme->HallwaySafeZoneTiles = 5;
		Theme->bHordeChase = true;
		Theme->EmergencyExitSpacing = 50.0f;
		Theme->EmergencyExitUnlockedChance = 1.0f;
		Prepare(*Generator, 12345);
	}

	AOstrelChaseController* Chase() const
	{
		const FLevelLayerInfo* Layer = Generator->FindLayerInfo(Theme);
		return Layer ? Layer->ChaseController.Get() : nullptr;
	}

	// A registered pawn a distance (cm) down the hallway from its start.
	APawn* PawnAlongHallway(double Along) const
	{
		APawn* Pawn = SpawnPawnAt(FVector(Chase()->Start.X, Chase()->Start.Y + Along, 100.0));
		Generator->RegisterPlayerPawn(Pawn);
		return Pawn;
	}
};

TEST_F(LevelGeneratorChaseTest, TheServerGivesAHallwayLayerOneChaseHoldingItsPlan)
{
	Generator->RebuildLayerBookkeeping();
	AOstrelChaseController* First = Chase();
	ASSERT_NE(First, nullptr);
	EXPECT_TRUE(First->IsChaseInitialized());
	EXPECT_EQ(First->LengthTiles, 50);
	EXPECT_DOUBLE_EQ(First->Start.Y, Generator->GetHallwayStartY());
	EXPECT_EQ(First->GetDoorStates(), Generator->GetEmergencyExits());
	EXPECT_TRUE(Generator->FindLayerInfo(Theme)->bInitialized);

	// A second set-up keeps the chase, and the generator's hallway plan is the chase's again.
	Generator->HallwayLengthTiles = 3;
	Generator->RebuildLayerBookkeeping();
	EXPECT_EQ(Chase(), First);
	EXPECT_EQ(Generator->HallwayLengthTiles, 50);
	// A chase starts once.
	First->InitializeChase(Generator, Theme, 7, FVector::ZeroVector, 1, 1, 0.0f, false, 0, {});
	EXPECT_EQ(First->LengthTiles, 50);
	EXPECT_NE(First->LayerIndex, 7);
}

TEST_F(LevelGeneratorChaseTest, AnAbandonedHallwayChaseHasNoDoors)
{
	Theme->bAbandonedHallway = true;
	Generator->RebuildLayerBookkeeping();
	ASSERT_NE(Chase(), nullptr);
	TMap<int32, bool> Doors;
	Doors.Add(5, true);
	AOstrelChaseController* Fresh = World->SpawnActor<AOstrelChaseController>();
	Fresh->InitializeChase(Generator, Theme, 0, FVector::ZeroVector, 10, 1, 0.0f, true, 4, Doors);
	EXPECT_FALSE(Fresh->bShortcut);
	EXPECT_TRUE(Fresh->GetDoorStates().IsEmpty());
}

TEST_F(LevelGeneratorChaseTest, DistancesOfTheCachedPawn)
{
	// Outside a hallway chase.
	Generator->RegisterPlayerPawn(SpawnPawnAt(FVector(0.0, 0.0, 100.0)));
	EXPECT_FLOAT_EQ(Generator->GetPlayerDistanceMeters(), 0.0f);
	EXPECT_FLOAT_EQ(Generator->GetHordeDistanceBehind(), 99999.0f);
	EXPECT_FLOAT_EQ(Generator->GetHallwayLengthMeters(), 0.0f);
	Generator->UnregisterPlayerPawn(Generator->CachedPlayerPawn.Get());
	Generator->CachedPlayerPawn = nullptr;

	Generator->RebuildLayerBookkeeping();
	ASSERT_NE(Chase(), nullptr);
	PawnAlongHallway(1234.0);
	Chase()->Progress = 200.0f;
	EXPECT_NEAR(Generator->GetPlayerDistanceMeters(), 12.34f, 1e-3f);
	EXPECT_NEAR(Generator->GetHordeDistanceBehind(), 10.34f, 1e-3f);
	EXPECT_FLOAT_EQ(Generator->GetHallwayLengthMeters(), 400.0f);
	// Behind the start the distance is 0; without a horde chase the horde is far away.
	Generator->CachedPlayerPawn->SetActorLocation(Chase()->Start - FVector(0.0, 500.0, -100.0));
	EXPECT_FLOAT_EQ(Generator->GetPlayerDistanceMeters(), 0.0f);
	Theme->bHordeChase = false;
	EXPECT_FLOAT_EQ(Generator->GetHordeDistanceBehind(), 99999.0f);
}

TEST_F(LevelGeneratorChaseTest, TheSafeZoneEndsAtItsTilesOrWhenItsGraceIsOver)
{
	Generator->RebuildLayerBookkeeping();
	ASSERT_NE(Chase(), nullptr);
	const FVector Start = Chase()->Start;
	APawn* Pawn = PawnAlongHallway(5 * 800.0 - 1.0);
	EXPECT_TRUE(Generator->IsPawnInHallwaySafeZone(Pawn));
	EXPECT_TRUE(Generator->IsLocationInActiveLayerSafeZone(Start));
	EXPECT_FALSE(Generator->IsLocationInActiveLayerSafeZone(Start + FVector(0.0, 5 * 800.0, 0.0)));
	Chase()->bSafeExpired = true;
	EXPECT_FALSE(Generator->IsPawnInHallwaySafeZone(Pawn));
	EXPECT_FALSE(Generator->IsLocationInActiveLayerSafeZone(Start));
}

TEST_F(LevelGeneratorChaseTest, OnlyRunnersOfARunningHordeChaseParticipate)
{
	Generator->RebuildLayerBookkeeping();
	AOstrelChaseController* Running = Chase();
	ASSERT_NE(Running, nullptr);
	APawn* Pawn = PawnAlongHallway(100.0);
	EXPECT_FALSE(Generator->IsCachedPawnChaseParticipant()); // not started
	Running->bStarted = true;
	EXPECT_TRUE(Generator->IsCachedPawnChaseParticipant());
	Running->Finishers.Add(Pawn);
	EXPECT_FALSE(Generator->IsCachedPawnChaseParticipant());
	Running->Finishers.Empty();
	Running->bComplete = true;
	EXPECT_FALSE(Generator->IsCachedPawnChaseParticipant());
	Running->bComplete = false;
	Theme->bHordeChase = false;
	EXPECT_FALSE(Generator->IsCachedPawnChaseParticipant());
	// A pawn of another layer never runs in this chase.
	Theme->bHordeChase = true;
	Generator->GetPlayerThemeState(Pawn)->LayerIndex = Running->LayerIndex + 1;
	EXPECT_FALSE(Running->IsActiveChaseParticipant(Pawn));
}

TEST_F(LevelGeneratorChaseTest, NoStalkerComesWhileTheHallwayStartIsSafe)
{
	Theme->EntitySpawnGracePeriod = 0.0f;
	Generator->ApplyTheme();
	Generator->RebuildLayerBookkeeping();
	ASSERT_NE(Chase(), nullptr);
	ASSERT_TRUE(Generator->IsLocationInActiveLayerSafeZone(
		Generator->GetCellWorldLocation(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY())));
	Generator->StalkerClass = AOstrelStalker::StaticClass();
	Generator->NumStalkersToSpawn = 1;
	Generator->StalkerSpawnDelay = 1.0f;
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Generator->UpdateStalkerSchedule(0.5f);
	}
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 0);
	EXPECT_FLOAT_EQ(Generator->LevelElapsedTime, 5.0f) << "the level's time runs on";

	// Once the safe zone's grace is over the cadence runs from where it was held: a full first delay.
	Chase()->bSafeExpired = true;
	Generator->UpdateStalkerSchedule(0.5f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 0);
	Generator->UpdateStalkerSchedule(0.5f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 1);
}
} // namespace
