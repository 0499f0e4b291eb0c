// A hallway chase over the network: the dedicated server runs it and a joined client sees what it decided, without
// being able to change it.

#include "Ostrel_Grove/Generation/LevelGeneratorNetFixture.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SceneComponent.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

namespace
{
constexpr int32 ChaseLayer = 6;

class OstrelChaseReplicationTest : public FLevelGeneratorNetTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorNetTest::SetUp();
		Hallway = MakeTheme();
		Hallway->bLinearHallway = true;
		Hallway->bHordeChase = true;
		Hallway->HallwaySafeZoneTiles = 0;
		Hallway->HordeStartDelay = 0.0f;
		Hallway->HordeSpeed = 500.0f;
		Server = SpawnServerGenerator(Hallway);
		ASSERT_NE(Server, nullptr);
		Chase = ServerWorld->SpawnActor<AOstrelChaseController>();
		ASSERT_NE(Chase, nullptr);
		Chase->InitializeChase(Server, Hallway, ChaseLayer, FVector::ZeroVector, 10, 1, 0.0f, true, 6, Doors);
		ASSERT_TRUE(Chase->IsChaseInitialized());
		Runner = ServerWorld->SpawnActor<APawn>(APawn::StaticClass());
		ASSERT_NE(Runner, nullptr);
		USceneComponent* Root = NewObject<USceneComponent>(Runner, TEXT("RunnerRoot"));
		Runner->SetRootComponent(Root);
		Root->RegisterComponent();
		Runner->SetReplicates(true);
		Runner->SetActorLocation(FVector(320.0, 3000.0, 98.0));
		FPlayerThemeState State;
		State.PlayerPawn = Runner;
		State.CurrentTheme = Hallway;
		State.LayerIndex = ChaseLayer;
		Server->PlayerThemeStates.Add(State);
	}

	const TMap<int32, bool> Doors = {{2, true}, {5, false}, {8, true}};
	UOstrelLevelTheme* Hallway = nullptr;
	AOstrelLevelGenerator* Server = nullptr;
	AOstrelChaseController* Chase = nullptr;
	APawn* Runner = nullptr;
};

TEST_F(OstrelChaseReplicationTest, TheServerRunsTheChaseAndTheClientSeesItsState)
{
	// The server's ticks start and advance the wall; the client learns the run and the corridor's doors.
	AOstrelChaseController* Copy = nullptr;
	ASSERT_TRUE(RunUntil(
		[&] {
			Copy = ClientCopy<AOstrelChaseController>(Chase);
			return Copy && Copy->bStarted && Copy->Progress > 0.0f && Copy->LengthTiles == 10;
		},
		3.0));
	EXPECT_EQ(Copy->LayerIndex, ChaseLayer);
	EXPECT_TRUE(Copy->bSafeExpired);
	EXPECT_EQ(Copy->GetDoorStates(), Doors);
	EXPECT_TRUE(Copy->bShortcut);
	EXPECT_EQ(Copy->ShortcutGridY, 6);
	EXPECT_FALSE(Copy->IsChaseInitialized()) << "only the server holds the chase";
	EXPECT_LE(Copy->Progress, Chase->Progress) << "the client never runs ahead of the server";

	// The runner crosses the finish: the server records it and ends the run, and the client sees both.
	Runner->SetActorLocation(FVector(320.0, 10.0 * Hallway->RoomSize, 98.0));
	APawn* RunnerCopy = nullptr;
	ASSERT_TRUE(RunUntil(
		[&] {
			RunnerCopy = ClientCopy<APawn>(Runner);
			return Copy->bComplete && Copy->Finishers.Num() == 1 && RunnerCopy && Copy->Finishers[0].Get() == RunnerCopy;
		},
		3.0));
	ASSERT_TRUE(Chase->bComplete);
	const float Final = Chase->Progress;
	ASSERT_TRUE(RunUntil([&] { return Copy->Progress == Final; }, 3.0));

	// Nothing a client does changes the chase: it neither sets one up nor steps it, even for a runner it knows.
	AOstrelLevelGenerator* GeneratorCopy = ClientCopy<AOstrelLevelGenerator>(Server);
	ASSERT_NE(GeneratorCopy, nullptr);
	Copy->InitializeChase(GeneratorCopy, Hallway, 1, FVector::ZeroVector, 5, 1, 0.0f, false, 0, {});
	EXPECT_EQ(Copy->LengthTiles, 10);
	EXPECT_FALSE(Copy->IsChaseInitialized());
	FPlayerThemeState Known;
	Known.PlayerPawn = RunnerCopy;
	Known.CurrentTheme = Hallway;
	Known.LayerIndex = ChaseLayer;
	GeneratorCopy->PlayerThemeStates.Add(Known);
	RunnerCopy->SetActorLocation(FVector(320.0, 3000.0, 98.0));
	Copy->bComplete = false;
	Copy->Finishers.Empty();
	Copy->AdvanceChase(2.0f);
	EXPECT_EQ(Copy->Progress, Final);
	EXPECT_FALSE(Copy->bComplete);
}
} // namespace
