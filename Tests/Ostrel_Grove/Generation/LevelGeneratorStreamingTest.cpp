// Room streaming: what each frame builds and unloads around the registered pawns, the order of the queue, the
// render radius from the player's setting, and the layer bracket around work on another layer.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Logging.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"

namespace
{
class LevelGeneratorStreamingTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Generator->RenderRadius = Radius;
		StartPlay();
		ASSERT_TRUE(Generator->IsGeneratorInitialized());
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
	}

	FVector CellCentre(int32 X, int32 Y) const
	{
		return Generator->GetCellWorldLocation(X, Y) + FVector(Generator->RoomSize / 2.0, Generator->RoomSize / 2.0, 90.0);
	}

	APawn* RegisterPawnAt(int32 X, int32 Y) const
	{
		APawn* Pawn = SpawnPawnAt(CellCentre(X, Y));
		Generator->RegisterPlayerPawn(Pawn);
		return Pawn;
	}

	// Frames of a tenth of a second, each with a streaming pass.
	void RunFrames(int32 Count) const
	{
		for (int32 Frame = 0; Frame < Count; ++Frame)
		{
			Generator->Tick(0.1f);
		}
	}

	static constexpr int32 Radius = 3;
	int32 SX = 0;
	int32 SY = 0;
};

TEST_F(LevelGeneratorStreamingTest, EachFrameBuildsAtMostMaxRoomsAndAtLeastOneWithinTheBudget)
{
	FScopedOstrelSettings Settings;
	RegisterPawnAt(SX + 40, SY);
	// The first frame plans the pass; the rooms come on the frames after it.
	RunFrames(1);
	ASSERT_FALSE(Generator->GetGenerationQueue().IsEmpty());
	const struct
	{
		float BudgetMilliseconds;
		int32 MaxRooms;
		int32 Expected;
	} Cases[] = {{1000.0f, 4, 4}, {1000.0f, 2, 2}, {0.0f, 4, 1}};
	for (const auto& Case : Cases)
	{
		Settings.Settings->GenerationBudgetMilliseconds = Case.BudgetMilliseconds;
		Generator->MaxRoomsPerFrame = Case.MaxRooms;
		const int32 Before = Generator->GetRoomsBuiltCount();
		EXPECT_EQ(Generator->ProcessRoomGenerationQueue(), Case.Expected) << Case.BudgetMilliseconds << " " << Case.MaxRooms;
		EXPECT_EQ(Generator->GetRoomsBuiltCount() - Before, Case.Expected);
	}
	// The nearest rooms come first: the pawn's own cell is the first one built.
	EXPECT_TRUE(Generator->IsRoomLoaded(SX + 40, SY));
}

TEST_F(LevelGeneratorStreamingTest, RoomsSurviveOneCellBeyondTheRadiusAndGoAtTwo)
{
	// The start-up build reaches the radius plus two; with a pawn on the start cell the outer ring goes.
	ASSERT_TRUE(Generator->IsRoomLoaded(SX + Radius + 2, SY));
	RegisterPawnAt(SX, SY);
	RunFrames(20);
	EXPECT_TRUE(Generator->IsRoomLoaded(SX + Radius + 1, SY));
	EXPECT_TRUE(Generator->IsRoomLoaded(SX, SY - Radius - 1));
	EXPECT_FALSE(Generator->IsRoomLoaded(SX + Radius + 2, SY));
	EXPECT_FALSE(Generator->IsRoomLoaded(SX - Radius - 2, SY));
	EXPECT_TRUE(Generator->GetUnloadQueue().IsEmpty());
	// Moving the pawn one cell keeps what is now R + 1 behind it and unloads what fell to R + 2.
	Generator->AllPlayerPawns[0]->SetActorLocation(CellCentre(SX + 1, SY));
	RunFrames(20);
	EXPECT_TRUE(Generator->IsRoomLoaded(SX - Radius, SY));
	EXPECT_FALSE(Generator->IsRoomLoaded(SX - Radius - 1, SY));
	EXPECT_TRUE(Generator->IsRoomLoaded(SX + Radius + 1, SY));
}

TEST_F(LevelGeneratorStreamingTest, TheCentreFollowsThePawnAndThePassPlansAroundIt)
{
	Generator->UpdateInterval = 0.1f;
	RegisterPawnAt(SX + 40, SY - 3);
	RunFrames(1);
	EXPECT_EQ(Generator->GetStreamingCentreGridX(), SX + 40);
	EXPECT_EQ(Generator->GetStreamingCentreGridY(), SY - 3);
	EXPECT_EQ(Generator->GetPlannedCentreGridX(), SX + 40);
	EXPECT_EQ(Generator->GetPlannedCentreGridY(), SY - 3);
	// Between passes the centre moves with the pawn and the plan stays where the last pass made it.
	Generator->UpdateInterval = 100.0f;
	Generator->AllPlayerPawns[0]->SetActorLocation(CellCentre(SX + 41, SY - 3));
	RunFrames(1);
	EXPECT_EQ(Generator->GetStreamingCentreGridX(), SX + 41);
	EXPECT_EQ(Generator->GetPlannedCentreGridX(), SX + 40);
}

TEST_F(LevelGeneratorStreamingTest, TwoPawnsInOneCellQueueEachCellOnce)
{
	RegisterPawnAt(SX + 50, SY + 50);
	RegisterPawnAt(SX + 50, SY + 50);
	Generator->UpdateRoomStreaming();
	const TArray<FOstrelStreamingCell>& Queue = Generator->GetGenerationQueue();
	TSet<int64> Keys;
	for (const FOstrelStreamingCell& Cell : Queue)
	{
		Keys.Add(AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, Cell.Layer));
	}
	EXPECT_EQ(Keys.Num(), Queue.Num());
	// The cells of a disc of radius 3: 29.
	EXPECT_EQ(Queue.Num(), 29);
	EXPECT_EQ(Queue.Last(), (FOstrelStreamingCell{SX + 50, SY + 50, 0}));
}

// A pass carries the last pass's plan over; after each kind of change it must queue what a pass from scratch would.
TEST_F(LevelGeneratorStreamingTest, APassAfterPawnsChangeQueuesWhatAPassFromScratchWould)
{
	Generator->UpdateInterval = 0.1f;
	// One room a frame, so that every step still finds cells queued.
	Generator->MaxRoomsPerFrame = 1;
	APawn* Walker = RegisterPawnAt(SX + 40, SY);
	APawn* Other = RegisterPawnAt(SX + 42, SY + 1);
	UOstrelLevelTheme* Small = MakeTheme(EOstrelLevelId::Level0);
	Small->RoomSize = Generator->RoomSize / 2.0f;
	const auto StateOf = [this](APawn* Pawn) -> FPlayerThemeState&
	{
		if (FPlayerThemeState* State = Generator->GetPlayerThemeState(Pawn))
		{
			return *State;
		}
		FPlayerThemeState& State = Generator->PlayerThemeStates.AddDefaulted_GetRef();
		State.PlayerPawn = Pawn;
		return State;
	};
	RunFrames(3);
	const struct
	{
		const char* Name;
		TFunction<void()> Change;
	} Steps[] = {
		{"a pawn moves one cell", [&] { Walker->SetActorLocation(CellCentre(SX + 39, SY)); }},
		{"a pawn moves one cell more", [&] { Walker->SetActorLocation(CellCentre(SX + 39, SY + 1)); }},
		{"a pawn changes layer", [&] { StateOf(Other).LayerIndex = 1; }},
		{"a pawn comes back to the layer", [&] { StateOf(Other).LayerIndex = 0; }},
		{"a pawn changes theme", [&] { StateOf(Walker).CurrentTheme = Small; }},
		{"a pawn leaves its theme", [&] { StateOf(Walker).CurrentTheme = nullptr; }},
		{"two pawns come to share a cell", [&] { Other->SetActorLocation(Walker->GetActorLocation()); }},
		{"one of two pawns sharing a cell leaves", [&] { Generator->AllPlayerPawns.Remove(Other); }},
		{"the other pawn comes back", [&] { Generator->RegisterPlayerPawn(Other); }},
	};
	for (const auto& Step : Steps)
	{
		Step.Change();
		RunFrames(1);
		const TArray<FOstrelStreamingCell> Carried = Generator->GetGenerationQueue();
		Generator->ForgetStreamingPlan();
		Generator->UpdateRoomStreaming();
		EXPECT_FALSE(Carried.IsEmpty()) << Step.Name;
		EXPECT_EQ(Carried.Num(), Generator->GetGenerationQueue().Num()) << Step.Name;
		EXPECT_TRUE(Carried == Generator->GetGenerationQueue()) << Step.Name;
		RunFrames(1);
	}
}

TEST_F(LevelGeneratorStreamingTest, MovesLeftByAPassAreTakenOnTheNextFramesWithoutWaitingForTheInterval)
{
	// Wide discs, walkers far apart: all stepping at once is more than one pass re-counts.
	Generator->RenderRadius = 18;
	TArray<APawn*> Walkers;
	for (int32 Index = 0; Index < 6; ++Index)
	{
		Walkers.Add(RegisterPawnAt(SX + 60 * Index, SY));
	}
	RunFrames(2);
	for (APawn* Walker : Walkers)
	{
		Walker->SetActorLocation(Walker->GetActorLocation() + FVector(Generator->RoomSize, 0.0, 0.0));
	}
	RunFrames(1);
	const auto QueueOfAFreshPlan = [this] {
		const TArray<FOstrelStreamingCell> Carried = Generator->GetGenerationQueue();
		Generator->ForgetStreamingPlan();
		Generator->UpdateRoomStreaming();
		return Carried == Generator->GetGenerationQueue();
	};
	ASSERT_FALSE(QueueOfAFreshPlan()) << "one pass took every move";
	Generator->ForgetStreamingPlan();
	Generator->UpdateRoomStreaming();
	// The same crowd step again; no regular pass comes any more, only the frames that finish the last one.
	for (APawn* Walker : Walkers)
	{
		Walker->SetActorLocation(Walker->GetActorLocation() + FVector(0.0, Generator->RoomSize, 0.0));
	}
	RunFrames(1);
	Generator->UpdateInterval = 1000.0f;
	RunFrames(6);
	EXPECT_TRUE(QueueOfAFreshPlan());
}

TEST_F(LevelGeneratorStreamingTest, AViewTurnOfMoreThanThirtyDegreesReordersTheQueue)
{
	APawn* Pawn = RegisterPawnAt(SX + 50, SY);
	Pawn->SetActorRotation(FRotator(0.0, 0.0, 0.0));
	Generator->MaxRoomsPerFrame = 1;
	// The first frame plans around the pawn: its own cell first, then the neighbour it looks at.
	RunFrames(1);
	const TArray<FOstrelStreamingCell>& Queue = Generator->GetGenerationQueue();
	ASSERT_GE(Queue.Num(), 2);
	EXPECT_EQ(Queue.Last(), (FOstrelStreamingCell{SX + 50, SY, 0}));
	EXPECT_EQ(Queue.Last(1), (FOstrelStreamingCell{SX + 51, SY, 0}));
	EXPECT_FALSE(Generator->ShouldReorderStreamingQueue());
	Pawn->SetActorRotation(FRotator(0.0, 25.0, 0.0));
	EXPECT_FALSE(Generator->ShouldReorderStreamingQueue());
	Pawn->SetActorRotation(FRotator(0.0, 90.0, 0.0));
	EXPECT_TRUE(Generator->ShouldReorderStreamingQueue());
	// The next frame builds the own cell; its pass re-sorts with the same centre, and the north cell is next.
	RunFrames(1);
	EXPECT_TRUE(Generator->IsRoomLoaded(SX + 50, SY));
	EXPECT_FALSE(Generator->IsRoomLoaded(SX + 51, SY));
	EXPECT_FALSE(Generator->ShouldReorderStreamingQueue());
	ASSERT_FALSE(Queue.IsEmpty());
	EXPECT_EQ(Queue.Last(), (FOstrelStreamingCell{SX + 50, SY + 1, 0}));
}

TEST_F(LevelGeneratorStreamingTest, WorkOnAnotherLayerIsBracketed)
{
	UOstrelLevelTheme* Pools = MakeTheme(EOstrelLevelId::Poolrooms);
	Pools->LevelZOffset = -5000.0f;
	Pools->RoomSize = 1200.0f;
	APawn* Pawn = RegisterPawnAt(SX, SY);
	Generator->UpdatePlayerThemeState(Pawn, Pools, CellCentre(SX, SY));
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(Pawn);
	ASSERT_NE(State, nullptr);
	const int32 PoolLayer = State->LayerIndex;
	ASSERT_NE(PoolLayer, Generator->GetActiveLayerIndex());
	Generator->UpdateRoomStreaming();
	ASSERT_TRUE(Generator->GetGenerationQueue().ContainsByPredicate([PoolLayer](const FOstrelStreamingCell& Cell) { return Cell.Layer == PoolLayer; }));

	const FLogCapture Log;
	Generator->MaxRoomsPerFrame = 64;
	FScopedOstrelSettings Settings;
	Settings.Settings->GenerationBudgetMilliseconds = 10000.0f;
	Generator->ProcessRoomGenerationQueue();
	// The queue's own layer was made active for each room and the start theme's context came back.
	EXPECT_EQ(Generator->GetActiveLayerIndex(), 0);
	EXPECT_EQ(Generator->GetCurrentTheme(), Theme);
	EXPECT_FLOAT_EQ(Generator->RoomSize, Theme->RoomSize);
	EXPECT_EQ(Log.Count(TEXT("RestoreActiveLayer: Stack is empty!")), 0);
	int32 PoolRooms = 0;
	for (const auto& Pair : Generator->LoadedRooms)
	{
		if (Pair.Value.LayerIndex == PoolLayer)
		{
			++PoolRooms;
			// Built with the layer's own size and height.
			EXPECT_NEAR(Pair.Value.CollisionBoxes[0]->GetComponentLocation().Z, Pools->LevelZOffset + Generator->FloorZOffset - 10.0, 1e-3);
		}
	}
	EXPECT_GT(PoolRooms, 0);
	// An unbalanced restore says so and changes nothing.
	Generator->RestoreActiveLayer();
	EXPECT_TRUE(Log.Contains(TEXT("RestoreActiveLayer: Stack is empty! Mismatched Set/Restore calls."), ELogVerbosity::Error));
	EXPECT_EQ(Generator->GetActiveLayerIndex(), 0);
}

TEST_F(LevelGeneratorStreamingTest, ALayerSwitchRecachesTheThemeWithoutReapplyingIt)
{
	UOstrelLevelTheme* Pools = MakeTheme(EOstrelLevelId::Poolrooms);
	Pools->bSpawnPoolroomsDecorations = true;
	Pools->RoomSize = 1400.0f;
	const int32 PoolLayer = Generator->GetOrCreateLayerForTheme(Pools)->LayerIndex;
	Generator->bHordeStarted = true;
	UExponentialHeightFogComponent* Fog = Generator->AtmosphericFogComponent;
	Generator->SetActiveLayer(PoolLayer);
	// Room construction reads the other layer's values...
	EXPECT_EQ(Generator->GetCurrentTheme(), Pools);
	EXPECT_FLOAT_EQ(Generator->RoomSize, 1400.0f);
	EXPECT_TRUE(Generator->ThemeCache.Pool.bPoolDecorationsActive);
	// ...while the level as a whole stays as it is: no water plane, the same fog, the run's state.
	EXPECT_EQ(Generator->WaterPlaneComponent, nullptr);
	EXPECT_EQ(Generator->AtmosphericFogComponent, Fog);
	EXPECT_TRUE(Generator->bHordeStarted);
	Generator->RestoreActiveLayer();
	EXPECT_EQ(Generator->GetCurrentTheme(), Theme);
	EXPECT_FLOAT_EQ(Generator->RoomSize, Theme->RoomSize);
	EXPECT_FALSE(Generator->ThemeCache.Pool.bPoolDecorationsActive);
	EXPECT_TRUE(Generator->bHordeStarted);
}

TEST_F(LevelGeneratorStreamingTest, WithoutAnyPawnTheFrameDoesNothing)
{
	const int32 Rooms = Generator->LoadedRooms.Num();
	RunFrames(5);
	EXPECT_EQ(Generator->LoadedRooms.Num(), Rooms);
	EXPECT_TRUE(Generator->GetGenerationQueue().IsEmpty());
}

TEST_F(LevelGeneratorStreamingTest, TheServerCountsTheLevelsTimeForTheStalkerGraceUntilTheLevelIsCleared)
{
	RunFrames(3);
	EXPECT_FLOAT_EQ(Generator->LevelElapsedTime, 0.0f) << "no level runs without a player";
	RegisterPawnAt(SX, SY);
	RunFrames(5);
	EXPECT_NEAR(Generator->LevelElapsedTime, 0.5f, 1e-5f);
	Generator->ClearLevel();
	EXPECT_FLOAT_EQ(Generator->LevelElapsedTime, 0.0f);
}

TEST(LevelGeneratorRenderRadius, SettingIsCappedRaisedAndCappedAgain)
{
	const struct
	{
		int32 Setting;
		int32 MaxRadius;
		bool bOutdoor;
		int32 Expected;
	} Cases[] = {{20, 18, true, 12}, {2, 18, false, 3}, {2, 18, true, 6}, {9, 5, false, 5}, {9, 4, true, 4}, {7, 18, false, 7}, {12, 18, false, 12}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(AOstrelLevelGenerator::ComputeRenderRadius(Case.Setting, Case.MaxRadius, Case.bOutdoor), Case.Expected)
			<< Case.Setting << " " << Case.MaxRadius << " " << Case.bOutdoor;
	}
}

class LevelGeneratorRenderRadiusTest : public FLevelGeneratorTest
{
};

TEST_F(LevelGeneratorRenderRadiusTest, TheSettingTakesEffectOnTheNextFrame)
{
	FScopedOstrelSettings Settings;
	Settings.Settings->RoomRenderRadius = 4;
	Generator->RenderRadius = 18;
	StartPlay();
	EXPECT_EQ(Generator->GetMaxRenderRadius(), 18);
	EXPECT_EQ(Generator->RenderRadius, 4);
	// Shrinking lists what lies beyond; growing queues what is missing, before the frame's budget works them off.
	Settings.Settings->RoomRenderRadius = 3;
	Generator->RefreshRenderRadiusFromSettings();
	EXPECT_EQ(Generator->RenderRadius, 3);
	EXPECT_FALSE(Generator->GetUnloadQueue().IsEmpty());
	Settings.Settings->RoomRenderRadius = 9;
	Generator->RefreshRenderRadiusFromSettings();
	EXPECT_EQ(Generator->RenderRadius, 9);
	EXPECT_FALSE(Generator->GetGenerationQueue().IsEmpty());
	// An outdoor theme never streams fewer than 6 cells.
	Theme->LevelArchetype = EOstrelLevelArchetype::OutdoorTerrain;
	Settings.Settings->RoomRenderRadius = 2;
	Generator->RefreshRenderRadiusFromSettings();
	EXPECT_EQ(Generator->RenderRadius, 6);
}

TEST_F(LevelGeneratorRenderRadiusTest, BeforeStartUpOnlyTheRadiusIsStored)
{
	FScopedOstrelSettings Settings;
	Settings.Settings->RoomRenderRadius = 7;
	Generator->RefreshRenderRadiusFromSettings();
	EXPECT_EQ(Generator->RenderRadius, 7);
	EXPECT_TRUE(Generator->GetGenerationQueue().IsEmpty());
	EXPECT_TRUE(Generator->GetUnloadQueue().IsEmpty());
}
} // namespace
