// A hallway chase as the server runs it: the wall's start and speed, the safe-zone grace, who the wall catches, who
// finishes and where the finishers and the side doors send them, and a new group reusing the corridor.

#include "Engine/Assets/Material.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include <limits>

namespace
{
constexpr int32 ChaseLayer = 40;
// Serves for pawns that share the hallway's theme and coordinates but not its layer, so that only
// the layer check can keep them out of the chase.
constexpr int32 OtherLayer = 90;
constexpr double StartY = 1000.0;
// At this size 15 % of a tile is 60, so the 120 applies and the finish line lies at 1000 + 20 *
// 400 - 120 = 8880.
constexpr double RoomSize = 400.0;
constexpr int32 LengthTiles = 20;
// The finish line: the hallway's end less the larger of 15 % of a tile and 120.
constexpr double FinishY = StartY + LengthTiles * RoomSize - 120.0;
// The generator stands at the origin, so the start line lies in grid row 3 (2.5 rounded up).
constexpr int32 StartGridY = 3;

// A hallway of 20 tiles of 400, one tile wide, starting at Y 1000 on layer 40, with its own runners. The generator is
// seeded and ready, so the finish and side doors really send their runners to the destination levels.
class OstrelChaseRunTest : public FOstrelPlayerTest
{
public:
	// The base set-up must come first, since the generator and world used here belong to it. The
	// chase is spawned but not initialized: tests first adjust the hallway and then call
	// Initialize, which settles things such as whether the grace has already expired.
	void SetUp() override
	{
		FOstrelPlayerTest::SetUp();
		Lobby = MakeLevel(TEXT("ChaseLobby"), 20000.0f);
		Exit = MakeLevel(TEXT("ChaseExit"), 40000.0f);
		Shortcut = MakeLevel(TEXT("ChaseShortcut"), 60000.0f);
		Generator->CurrentTheme = Lobby;
		Generator->ApplyTheme();
		Generator->SeedWorld(12345);
		Generator->bWorldSeedReady = true;

		Hallway = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Hallway->bLinearHallway = true;
		Hallway->bHordeChase = true;
		Hallway->RoomSize = static_cast<float>(RoomSize);
		Hallway->HallwayInteriorWidthUnits = 0.0f;
		Hallway->HallwaySafeZoneTiles = 0;
		// With neither a safe zone nor a delay, the wall moves on the first tick that has a
		// runner, so progress is simply time multiplied by speed.
		Hallway->HordeStartDelay = 0.0f;
		Hallway->HordeSpeed = 500.0f;
		Hallway->HordeSpeedPerExtraPlayer = 50.0f;
		// The three doors lead to three different levels, so the level a runner ends up in tells
		// which door it took.
		Hallway->FinishDoorDestination = Lobby;
		Hallway->EmergencyExitDestination = Exit;
		Hallway->ShortcutDoorDestination = Shortcut;
		Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
		ASSERT_NE(Chase, nullptr);
	}

	// Each destination gets its own height offset and real meshes, because the generator actually
	// sends runners there.
	UOstrelLevelTheme* MakeLevel(const TCHAR* Name, float LevelZOffset) const
	{
		UOstrelLevelTheme* Level = NewObject<UOstrelLevelTheme>(GetTransientPackage(), FName(Name));
		Level->LevelId = EOstrelLevelId::Level0;
		Level->LevelZOffset = LevelZOffset;
		const FSoftObjectPath Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
		Level->FloorMesh = TSoftObjectPtr<UStaticMesh>(Cube);
		Level->WallMesh = TSoftObjectPtr<UStaticMesh>(Cube);
		Level->CeilingMesh = TSoftObjectPtr<UStaticMesh>(Cube);
		return Level;
	}

	// Works on whatever Chase points to. A controller accepts only one setup, so a test that wants
	// another run spawns a new controller into Chase first. The assertion inside ends only this
	// helper, not the calling test.
	void Initialize(const TMap<int32, bool>& Doors = {}, bool bShortcut = false, int32 ShortcutRow = 0, int32 Width = 1)
	{
		Chase->InitializeChase(Generator, Hallway, ChaseLayer, FVector(0.0, StartY, 0.0), LengthTiles, Width, 0.0f, bShortcut, ShortcutRow, Doors);
		ASSERT_TRUE(Chase->IsChaseInitialized());
	}

	// A controlled survivor with a life at (X, Y) on a layer of the hallway.
	AOstrelPlayer* AddRunner(double Y, int32 Layer = ChaseLayer, double X = 0.5 * RoomSize)
	{
		AOstrelPlayer* Runner = SpawnPlayer(FVector(X, Y, 98.0));
		APlayerController* RunnerController = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
		RunnerController->Possess(Runner);
		// Lives are keyed by controller, so the controller must exist before the life can be
		// entered. The default X of 200 is the middle of a one-tile corridor, out of reach of both
		// side walls.
		GameMode->PlayerLifeIds.Add(RunnerController, 1);
		Enter(Runner, Layer);
		return Runner;
	}

	// Gives the pawn a theme state on a layer of the hallway (a survivor that joined already has one).
	void Enter(APawn* Runner, int32 Layer) const
	{
		// An existing entry is reused so that a pawn does not count twice. The pointer to a new
		// entry points into the array and is good only until the array next grows, so it is filled
		// at once.
		FPlayerThemeState* State = Generator->GetPlayerThemeState(Runner);
		if (!State)
		{
			State = &Generator->PlayerThemeStates.AddDefaulted_GetRef();
			State->PlayerPawn = Runner;
		}
		// Only the bookkeeping changes; the pawn stays where it stands, so the position and the
		// layer can be set independently.
		State->CurrentTheme = Hallway;
		State->LayerIndex = Layer;
	}

	void Place(APawn* Runner, double X, double Y) const { Runner->SetActorLocation(FVector(X, Y, 98.0)); }
	void PlaceY(APawn* Runner, double Y) const { Place(Runner, Runner->GetActorLocation().X, Y); }

	bool IsDead(APawn* Runner) const { return GameMode->DeadPlayerPawns.Contains(Runner); }
	bool IsFinisher(APawn* Runner) const { return Chase->Finishers.Contains(Runner); }
	// Returns null for a pawn without a state, which equals none of the levels the tests compare
	// it with.
	const UOstrelLevelTheme* LevelOf(const APawn* Runner) const
	{
		const FPlayerThemeState* State = Generator->FindPlayerThemeState(Runner);
		return State ? State->CurrentTheme.Get() : nullptr;
	}
	// Puts a finisher back on the hallway's layer, as if its transfer had not taken place.
	void StayOnLayer(APawn* Runner) const
	{
		// The pawn must already have a state. Its finisher record and its position are left as
		// they are.
		FPlayerThemeState* State = Generator->GetPlayerThemeState(Runner);
		State->CurrentTheme = Hallway;
		State->LayerIndex = ChaseLayer;
	}
	// The centre Y of a hallway grid row.
	static double RowY(int32 GridY) { return StartY + (GridY - StartGridY + 0.5) * RoomSize; }

	UOstrelLevelTheme* Hallway = nullptr;
	UOstrelLevelTheme* Lobby = nullptr;
	UOstrelLevelTheme* Exit = nullptr;
	UOstrelLevelTheme* Shortcut = nullptr;
	AOstrelChaseController* Chase = nullptr;
};

TEST_F(OstrelChaseRunTest, OnlyTheTimeBeyondTheStartDelayMovesTheWall)
{
	struct FCase
	{
		float Delay;
		float Tick;
		int32 TicksToStart;
		float ProgressAtStart;
	};
	// Three ticks of 0.75 make 2.25 seconds, so 0.25 lie beyond the delay and move the wall 125.
	// Four ticks of 0.5 hit the delay exactly: the chase starts but the wall has not moved.
	// Without a delay the whole first tick counts, giving 50.
	const FCase Cases[] = {
		{2.0f, 0.75f, 3, 500.0f * 0.25f},
		{2.0f, 0.5f, 4, 0.0f},
		{0.0f, 0.1f, 1, 500.0f * 0.1f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "delay " << Case.Delay << " in ticks of " << Case.Tick);
		Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
		Hallway->HordeStartDelay = Case.Delay;
		Initialize();
		// The runner of the first case stays on the layer and serves the later controllers too;
		// another one per case would raise the speed above 500.
		if (Generator->PlayerThemeStates.IsEmpty())
		{
			AddRunner(5000.0);
		}
		// Covers the ticks before the starting one, so it runs zero times when the first tick
		// already starts the wall.
		for (int32 Tick = 1; Tick < Case.TicksToStart; ++Tick)
		{
			Chase->AdvanceChase(Case.Tick);
			EXPECT_FALSE(Chase->bStarted);
			EXPECT_EQ(Chase->Progress, 0.0f);
		}
		Chase->AdvanceChase(Case.Tick);
		EXPECT_TRUE(Chase->bStarted);
		EXPECT_NEAR(Chase->Progress, Case.ProgressAtStart, 1e-3);
		Chase->AdvanceChase(1.0f);
		EXPECT_NEAR(Chase->Progress, Case.ProgressAtStart + 500.0f, 1e-3) << "a full second at the speed of one runner";
	}
}

TEST_F(OstrelChaseRunTest, TheWallSpeedsUpForEachActiveRunnerOfItsOwnLayer)
{
	struct FCase
	{
		const char* Name;
		int32 Active;
		int32 Finished;
		int32 Elsewhere;
		float Speed;
	};
	// The speed is 500 plus 50 for each runner after the first, so three make 500 + 2 * 50 = 600.
	// In the third case five pawns are on the layer, but the two finishers add nothing.
	const FCase Cases[] = {
		{"one runner", 1, 0, 0, 500.0f},
		{"three runners", 3, 0, 0, 600.0f},
		{"finishers do not count", 3, 2, 0, 600.0f},
		{"another layer's players do not count", 1, 0, 3, 500.0f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Runners of the previous case are on the same layer and would otherwise count towards
		// this one's speed.
		Generator->PlayerThemeStates.Empty();
		Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
		Initialize();
		for (int32 Index = 0; Index < Case.Active; ++Index)
		{
			AddRunner(5000.0 + Index);
		}
		for (int32 Index = 0; Index < Case.Finished; ++Index)
		{
			// At 8800 they are still short of the line at 8880, so they are finishers only because
			// they are recorded here.
			Chase->Finishers.Add(AddRunner(8800.0));
		}
		TArray<APawn*> Others;
		for (int32 Index = 0; Index < Case.Elsewhere; ++Index)
		{
			Others.Add(AddRunner(StartY, OtherLayer));
		}
		Chase->AdvanceChase(0.5f);
		Chase->AdvanceChase(1.0f);
		// Both ticks count in full, 1.5 seconds in all: 750 for one runner and 900 for three. The
		// wall thus gets to Y 1900 at most, well behind the runners at 5000.
		EXPECT_NEAR(Chase->Progress, 1.5f * Case.Speed, 1e-3);
		for (APawn* Other : Others)
		{
			EXPECT_FALSE(IsDead(Other)) << "the wall has passed its start line but not this layer";
			EXPECT_FALSE(Chase->IsActiveChaseParticipant(Other));
		}
	}
}

TEST_F(OstrelChaseRunTest, TheGraceEndsWhenEveryRunnerLeavesTheSafeZoneOrAfterThirtySeconds)
{
	// Must be set before Initialize, which expires the grace at once for a hallway without a safe
	// zone.
	Hallway->HallwaySafeZoneTiles = 3;
	Initialize();
	ASSERT_FALSE(Chase->bSafeExpired);
	const double ZoneEnd = StartY + 3 * RoomSize;
	AOstrelPlayer* Lingering = AddRunner(ZoneEnd - 1.0);
	AOstrelPlayer* Ahead = AddRunner(ZoneEnd + 500.0);
	// One runner at 2199 is enough to keep the grace going, even though the other is already well
	// past the end at 2200.
	Chase->AdvanceChase(29.0f);
	EXPECT_FALSE(Chase->bSafeExpired) << "one runner still lingers in the zone";
	EXPECT_TRUE(Chase->IsInSafeZone(Lingering->GetActorLocation()));
	EXPECT_FALSE(Chase->bStarted);
	EXPECT_EQ(Chase->Progress, 0.0f);
	// Brings the total to exactly thirty seconds, so the limit itself ends the grace while the
	// first runner still stands in the zone.
	Chase->AdvanceChase(1.0f);
	EXPECT_TRUE(Chase->bSafeExpired) << "thirty seconds of grace at most";
	EXPECT_FALSE(Chase->IsInSafeZone(Lingering->GetActorLocation()));
	EXPECT_FALSE(IsDead(Ahead));

	// A fresh hallway: the grace ends on the tick the last runner steps out.
	Generator->PlayerThemeStates.Empty();
	Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
	// A long delay keeps the wall still, so the time counted after the grace can be read on its
	// own.
	Hallway->HordeStartDelay = 5.0f;
	Initialize();
	AOstrelPlayer* Runner = AddRunner(StartY + 10.0);
	Chase->AdvanceChase(1.0f);
	EXPECT_FALSE(Chase->bSafeExpired);
	// The end of the zone is exclusive, so standing exactly on 2200 counts as having left.
	PlaceY(Runner, ZoneEnd);
	Chase->AdvanceChase(0.1f);
	EXPECT_TRUE(Chase->bSafeExpired);
	EXPECT_NEAR(Chase->StartDelayElapsed, 0.1f, 1e-6) << "the start delay counts from the tick the grace ends";
}

TEST_F(OstrelChaseRunTest, WithoutASafeZoneTheDelayWaitsForTheFirstRunner)
{
	Hallway->HordeStartDelay = 1.0f;
	Initialize();
	EXPECT_TRUE(Chase->bSafeExpired) << "no grace without a safe zone";
	// Five times the delay passes here without effect; had it been counted, the wall would start
	// as soon as a runner appeared.
	Chase->AdvanceChase(5.0f);
	EXPECT_EQ(Chase->StartDelayElapsed, 0.0f) << "nobody runs yet";
	AddRunner(5000.0, OtherLayer);
	Chase->AdvanceChase(5.0f);
	EXPECT_EQ(Chase->StartDelayElapsed, 0.0f) << "a player of another layer is no runner";
	AddRunner(5000.0);
	// Reaching the delay exactly is enough to start.
	Chase->AdvanceChase(1.0f);
	EXPECT_TRUE(Chase->bStarted);
}

TEST_F(OstrelChaseRunTest, TheWallCatchesRunnersWithinAMetreOfItOnItsLayerOnly)
{
	Initialize();
	// Two runners move the wall 550 in a second: it then reaches 100 beyond that.
	AOstrelPlayer* Caught = AddRunner(StartY + 550.0 + 100.0);
	// The wall stops at Y 1550 and its reach ends at 1650, inclusive: the runner at 1650 is caught
	// and the one at 1651 is not.
	AOstrelPlayer* Spared = AddRunner(StartY + 550.0 + 101.0);
	// Stands at Y 1000, far behind the wall, so only its layer saves it.
	AOstrelPlayer* Elsewhere = AddRunner(StartY, OtherLayer);
	Chase->AdvanceChase(1.0f);
	ASSERT_NEAR(Chase->Progress, 550.0f, 1e-3);
	EXPECT_TRUE(IsDead(Caught));
	EXPECT_FALSE(IsDead(Spared));
	EXPECT_FALSE(IsDead(Elsewhere));
	EXPECT_EQ(Caught->GetCharacterMovement()->MovementMode, MOVE_None) << "the death handling has taken the runner";

	// Without a horde the wall never starts and nobody is caught, but the finish still works.
	Hallway->bHordeChase = false;
	// The first controller has already started its wall, so a new one is needed to show a chase
	// that never does.
	Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
	Initialize();
	PlaceY(Spared, StartY);
	// At 500 a second a wall would now be at Y 6000, long past the runner waiting at the start
	// line.
	Chase->AdvanceChase(10.0f);
	EXPECT_FALSE(Chase->bStarted);
	EXPECT_FALSE(IsDead(Spared));
	PlaceY(Spared, FinishY);
	Chase->AdvanceChase(0.1f);
	EXPECT_TRUE(IsFinisher(Spared));
}

TEST_F(OstrelChaseRunTest, AFinisherLandsOnTheLastTileOnceStopsAndIsNeverCaught)
{
	Initialize();
	AOstrelPlayer* Finisher = AddRunner(FinishY);
	// Keeps the run from completing, so the finisher is examined while the chase is still on.
	AOstrelPlayer* Behind = AddRunner(FinishY - 1.0);
	// Given a running speed so that the zero velocity checked below must come from finishing.
	Finisher->GetCharacterMovement()->Velocity = FVector(0.0, 600.0, 0.0);
	Chase->AdvanceChase(0.1f);
	ASSERT_EQ(Chase->Finishers.Num(), 1);
	EXPECT_TRUE(IsFinisher(Finisher));
	EXPECT_FALSE(IsFinisher(Behind)) << "one unit short of the line";
	const double HalfHeight = Finisher->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	// This is X 200 and Y 1000 + 19.5 * 400 = 8800, the centre of the last tile, with the capsule
	// one unit above the floor. That spot is 80 short of the finish line, so from now on the
	// record in Finishers, not the position, marks the pawn as done.
	EXPECT_EQ(Finisher->GetActorLocation(), FVector(0.5 * RoomSize, StartY + (LengthTiles - 0.5) * RoomSize, HalfHeight + 1.0));
	EXPECT_DOUBLE_EQ(Finisher->GetActorRotation().Yaw, 90.0);
	EXPECT_EQ(Finisher->GetCharacterMovement()->Velocity, FVector::ZeroVector) << "no running speed carries over";
	EXPECT_FALSE(Chase->bComplete) << "another runner is still running";
	EXPECT_FALSE(Chase->IsActiveChaseParticipant(Finisher));
	EXPECT_TRUE(Chase->IsActiveChaseParticipant(Behind));

	// Put back before the line and overtaken by the wall, the finisher is neither recorded again nor caught.
	PlaceY(Finisher, FinishY + 50.0);
	// At 8930 the pawn is past the line again, so the refusal comes from the existing record.
	EXPECT_FALSE(Chase->FinishRunner(Finisher)) << "a pawn finishes once per run";
	// Progress is measured from the start line, so this puts the wall at Y 9880, beyond the
	// corridor's end at 9000 and past both pawns wherever they stand.
	Chase->Progress = static_cast<float>(FinishY);
	PlaceY(Finisher, StartY);
	PlaceY(Behind, StartY + 5000.0);
	Chase->AdvanceChase(0.01f);
	EXPECT_FALSE(IsDead(Finisher));
	EXPECT_TRUE(IsDead(Behind));
	EXPECT_EQ(Chase->Finishers.Num(), 1);

	EXPECT_FALSE(Chase->FinishRunner(nullptr));
	EXPECT_FALSE(Chase->FinishRunner(Behind)) << "the dead do not finish";
}

TEST_F(OstrelChaseRunTest, TheLastFinisherCompletesTheRunAndFinishersAreSentOnUntilTheyLeave)
{
	Initialize({{6, true}, {9, false}});
	AOstrelPlayer* First = AddRunner(FinishY + 10.0);
	// At Y 5000 this runner is far from both the wall and the finish, and holds the run open for
	// the first step.
	AOstrelPlayer* Last = AddRunner(StartY + 4000.0);
	Chase->AdvanceChase(0.1f);
	ASSERT_TRUE(IsFinisher(First));
	EXPECT_FALSE(Chase->bComplete);
	EXPECT_EQ(LevelOf(First), Hallway) << "a finisher waits for the others";

	PlaceY(Last, FinishY);
	// One tick records the last finisher, completes the run and sends both on; there is no extra
	// second to wait before the first transfer.
	Chase->AdvanceChase(0.1f);
	EXPECT_TRUE(Chase->bComplete);
	EXPECT_EQ(LevelOf(First), Lobby) << "sent through the finish door at once";
	EXPECT_EQ(LevelOf(Last), Lobby);
	EXPECT_FALSE(Chase->IsActiveChaseParticipant(Last)) << "the run is over";

	// A finisher whose transfer did not take place is sent again every second.
	StayOnLayer(First);
	// The wait adds up over ticks: half a second is too short, and the second half makes it full.
	Chase->AdvanceChase(0.5f);
	EXPECT_EQ(LevelOf(First), Hallway);
	Chase->AdvanceChase(0.5f);
	EXPECT_EQ(LevelOf(First), Lobby);
	EXPECT_TRUE(Chase->bComplete);

	// A new survivor in the empty hallway starts a fresh run on the same corridor.
	const float WallAtEnd = Chase->Progress;
	// The wall must have moved, or the zero progress checked after the reset would prove nothing.
	ASSERT_GT(WallAtEnd, 0.0f);
	AOstrelPlayer* Newcomer = AddRunner(StartY + 50.0);
	// Without a delay the tick that resets the run would also start the wall, and the cleared
	// state could not be seen.
	Hallway->HordeStartDelay = 2.0f;
	Chase->AdvanceChase(0.5f);
	EXPECT_FALSE(Chase->bComplete);
	EXPECT_FALSE(Chase->bStarted) << "a new start delay";
	EXPECT_EQ(Chase->Progress, 0.0f);
	EXPECT_TRUE(Chase->Finishers.IsEmpty());
	EXPECT_NEAR(Chase->StartDelayElapsed, 0.5f, 1e-6) << "the fresh run counts from this tick";
	// The reset clears the run (progress, finishers and flags) but keeps the corridor (length,
	// start line and doors), since InitializeChase cannot be called a second time to restore it.
	EXPECT_EQ(Chase->LengthTiles, LengthTiles);
	EXPECT_EQ(Chase->Start, FVector(0.0, StartY, 0.0));
	EXPECT_EQ(Chase->GetDoorStates(), (TMap<int32, bool>{{6, true}, {9, false}}));
	EXPECT_FALSE(IsDead(Newcomer));
}

TEST_F(OstrelChaseRunTest, AFinisherStillOnTheLayerHoldsTheRunComplete)
{
	// Leaves a completed run with nowhere to send its finishers, so they stay on the hallway's
	// layer.
	Hallway->FinishDoorDestination = nullptr;
	Initialize();
	AOstrelPlayer* Finisher = AddRunner(FinishY);
	Chase->AdvanceChase(0.1f);
	ASSERT_TRUE(Chase->bComplete);
	EXPECT_EQ(LevelOf(Finisher), Hallway) << "without a finish door the finishers stay at the end";
	AddRunner(StartY);
	// Two seconds cover more than one resend interval, and a fresh run would have started the wall
	// on the newcomer by then.
	Chase->AdvanceChase(2.0f);
	EXPECT_TRUE(Chase->bComplete) << "no fresh run while a finisher is still here";
	EXPECT_EQ(Chase->Finishers.Num(), 1);
}

TEST_F(OstrelChaseRunTest, WhenEveryRunnerIsCaughtTheWallStopsWhereItIs)
{
	Initialize();
	AOstrelPlayer* First = AddRunner(StartY + 10.0);
	AOstrelPlayer* Second = AddRunner(StartY + 20.0);
	// The wall moves 550 to Y 1550, well past the runners at 1010 and 1020, and catches both in
	// the same tick.
	Chase->AdvanceChase(1.0f);
	ASSERT_TRUE(IsDead(First) && IsDead(Second));
	const float Stopped = Chase->Progress;
	// No active runner is left, so time no longer moves the wall. Nobody has finished either, so
	// the run is not complete.
	Chase->AdvanceChase(3.0f);
	EXPECT_EQ(Chase->Progress, Stopped);
	EXPECT_FALSE(Chase->bComplete);
	EXPECT_TRUE(Chase->bStarted) << "the run is not reset either";
}

TEST_F(OstrelChaseRunTest, OpenSideDoorsLetOneRunnerThroughPerTick)
{
	// Without a horde no runner is caught while waiting for a turn at a door; the doors work all
	// the same.
	Hallway->bHordeChase = false;
	// Rows 5 and 7 are open exits, row 9 is locked, and the shortcut door stands in row 12.
	Initialize({{5, true}, {7, true}, {9, false}}, true, 12);
	// One tile wide: the side walls stand at X 0 and 400.
	AOstrelPlayer* AtLeftDoor = AddRunner(RowY(5) + 159.0, ChaseLayer, 99.0);
	AOstrelPlayer* AtRightDoor = AddRunner(RowY(7), ChaseLayer, RoomSize - 99.0);
	// Close enough in both directions, so only the lock stops this runner.
	AOstrelPlayer* AtLockedDoor = AddRunner(RowY(9), ChaseLayer, 10.0);
	// In the middle of an open row but exactly 100 from the wall, which is just out of reach.
	AOstrelPlayer* MidCorridor = AddRunner(RowY(5), ChaseLayer, 100.0);
	// Close to the wall but exactly 160 before the centre of row 7 at 2800, again just out of
	// reach.
	AOstrelPlayer* BetweenRows = AddRunner(RowY(7) - 160.0, ChaseLayer, 10.0);

	Chase->AdvanceChase(0.1f);
	EXPECT_EQ(LevelOf(AtLeftDoor), Exit);
	EXPECT_EQ(LevelOf(AtRightDoor), Hallway) << "only one runner passes per tick";
	Chase->AdvanceChase(0.1f);
	EXPECT_EQ(LevelOf(AtRightDoor), Exit);
	// With both door users gone, this tick is free for another runner, so those who stay are
	// refused and not merely waiting their turn.
	Chase->AdvanceChase(0.1f);
	for (const APawn* Stays : {AtLockedDoor, MidCorridor, BetweenRows})
	{
		EXPECT_EQ(LevelOf(Stays), Hallway) << TCHAR_TO_UTF8(*Stays->GetName());
	}

	// The shortcut door leads to its own level; an emergency exit without one leads through the finish door.
	Place(MidCorridor, RoomSize - 1.0, RowY(12));
	// The runner now stands at X 399 and Y 4800, by the right wall in row 12.
	Chase->AdvanceChase(0.1f);
	EXPECT_EQ(LevelOf(MidCorridor), Shortcut);
	// Changed long after Initialize and still obeyed, so the destination is read when a runner
	// passes, not fixed at setup.
	Hallway->EmergencyExitDestination = nullptr;
	Place(BetweenRows, 1.0, RowY(5));
	Chase->AdvanceChase(0.1f);
	EXPECT_EQ(LevelOf(BetweenRows), Lobby);
}

TEST_F(OstrelChaseRunTest, SideDoorsStandAtTheHallwaysSideWalls)
{
	Hallway->bHordeChase = false;
	struct FCase
	{
		float Interior;
		int32 Width;
		double Left;
		double Right;
	};
	// A narrow interior stands around the start tile's centre; without one the walls follow the tiles.
	const FCase Cases[] = {
		{200.0f, 3, 100.0, 300.0},
		{0.0f, 1, 0.0, 400.0},
		{0.0f, 2, 0.0, 800.0},
		{0.0f, 3, -400.0, 800.0},
		{400.0f, 4, -400.0, 1200.0},
	};
	// An interior of 200 gives walls at 100 and 300 whatever the tile width. Otherwise extra tiles
	// go on the right first and then alternate: two tiles span 0 to 800, three -400 to 800, four
	// -400 to 1200. The last case shows that an interior as wide as a tile does not count as
	// narrow.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "interior " << Case.Interior << ", " << Case.Width << " tiles");
		// Runners of the previous case stand in the same row and could take this tick's single
		// passage.
		Generator->PlayerThemeStates.Empty();
		Hallway->HallwayInteriorWidthUnits = Case.Interior;
		Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
		Initialize({{5, true}}, false, 0, Case.Width);
		AOstrelPlayer* ShortOfLeft = AddRunner(RowY(5), ChaseLayer, Case.Left + 100.0);
		AOstrelPlayer* ShortOfRight = AddRunner(RowY(5), ChaseLayer, Case.Right - 100.0);
		Chase->AdvanceChase(0.1f);
		EXPECT_EQ(LevelOf(ShortOfLeft), Hallway);
		EXPECT_EQ(LevelOf(ShortOfRight), Hallway);
		// The runners at 99 are added one after the other, because a tick lets only one through
		// and each side needs its own proof.
		AOstrelPlayer* AtLeft = AddRunner(RowY(5), ChaseLayer, Case.Left + 99.0);
		Chase->AdvanceChase(0.1f);
		EXPECT_EQ(LevelOf(AtLeft), Exit);
		AOstrelPlayer* AtRight = AddRunner(RowY(5), ChaseLayer, Case.Right - 99.0);
		Chase->AdvanceChase(0.1f);
		EXPECT_EQ(LevelOf(AtRight), Exit);
	}
}

TEST_F(OstrelChaseRunTest, AnAbandonedHallwayOpensNoDoorWhateverItWasGiven)
{
	Hallway->bHordeChase = false;
	Hallway->bAbandonedHallway = true;
	Initialize({{5, true}}, true, 7);
	AOstrelPlayer* AtDoor = AddRunner(RowY(5), ChaseLayer, 1.0);
	AOstrelPlayer* AtShortcut = AddRunner(RowY(7), ChaseLayer, 1.0);
	Chase->AdvanceChase(0.1f);
	// A second tick is needed because only one runner could pass in the first, which would leave
	// the other door unproven.
	Chase->AdvanceChase(0.1f);
	EXPECT_EQ(LevelOf(AtDoor), Hallway);
	EXPECT_EQ(LevelOf(AtShortcut), Hallway);
}

TEST_F(OstrelChaseRunTest, FrameTimesThatAreNoTimeAreIgnored)
{
	Initialize();
	AddRunner(5000.0);
	// NaN compares false with everything, so a plain test for zero or less would let it through,
	// and infinity is positive. With no start delay here, a single accepted value would start the
	// wall.
	for (const float Bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
	{
		Chase->AdvanceChase(Bad);
	}
	EXPECT_FALSE(Chase->bStarted);
	EXPECT_EQ(Chase->Progress, 0.0f);
}

TEST_F(OstrelChaseRunTest, AHordeHallwayEnteredByTravelRunsItsChaseOnTheWorldsTicks)
{
	UOstrelLevelTheme* Horde = MakeLevel(TEXT("ChaseHordeHallway"), -20000.0f);
	Horde->LevelId = EOstrelLevelId::LevelBang;
	Horde->bLinearHallway = true;
	Horde->bHordeChase = true;
	Horde->HallwaySafeZoneTiles = 0;
	Horde->HordeStartDelay = 1.0f;
	Horde->HordeSpeed = 300.0f;
	// Nothing here spawns a chase: travelling into a horde hallway must itself give the new layer
	// a controller that is already set up.
	Generator->NoclipToLevel(Horde, Pawn);
	ASSERT_EQ(LevelOf(Pawn), Horde);
	AOstrelChaseController* Running = Generator->GetChaseControllerForPawn(Pawn);
	ASSERT_NE(Running, nullptr) << "the hallway's layer has its chase";
	ASSERT_TRUE(Running->IsChaseInitialized());
	EXPECT_FALSE(Running->bStarted);

	for (int32 Frame = 0; Frame < 90; ++Frame)
	{
		Tick(1.0f / 60.0f);
	}
	EXPECT_TRUE(Running->bStarted) << "a second and a half of play is past the start delay";
	// Ninety frames make 1.5 seconds, one of which is the delay, leaving 0.5 * 300 = 150. The
	// tolerance of 5 is one frame of movement, as rounding may shift the start by a frame.
	EXPECT_NEAR(Running->Progress, 0.5f * 300.0f, 300.0f / 60.0f);
	EXPECT_TRUE(Pawn->IsChaseSprintForced());
	EXPECT_TRUE(Running->Wall->IsVisible()) << "this machine's player runs it";
}

// The wall and its sound as the local player sees and hears them.
class OstrelChasePresentationTest : public OstrelChaseRunTest
{
public:
	void SetUp() override
	{
		OstrelChaseRunTest::SetUp();
		// The hallway of the base fixture has no wall mesh, and the presentation needs one to draw
		// the horde.
		Hallway->WallMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
		Hallway->WallHeight = 300.0f;
		Sound = NewObject<USoundWave>(GetTransientPackage());
		Sound->Duration = 2.0f;
		Sound->bLooping = true;
		Hallway->HordeSound = Sound;
		Material = NewObject<UMaterial>(GetTransientPackage());
		// The moving wall takes the hallway's ceiling material, which the test checks on the
		// component.
		Hallway->CeilingMaterial = Material;
	}

	USoundWave* Sound = nullptr;
	UMaterial* Material = nullptr;
};

TEST_F(OstrelChasePresentationTest, TheWallShowsOnlyToALocalRunnerOfARunningChase)
{
	Initialize();
	Enter(Pawn, ChaseLayer);
	Place(Pawn, 200.0, StartY + 3000.0);
	// A tick of no length does not advance the chase but still updates the presentation, so the
	// hidden state before the start can be checked.
	Chase->Tick(0.0f);
	EXPECT_FALSE(Chase->Wall->IsVisible()) << "the horde has not started";
	EXPECT_FALSE(Chase->Audio->IsPlaying());

	// A tick runs the server's step and draws the started wall, placed across the corridor at its progress.
	Chase->Tick(1.0f);
	ASSERT_TRUE(Chase->bStarted);
	ASSERT_NEAR(Chase->Progress, 500.0f, 1e-3);
	EXPECT_TRUE(Chase->Wall->IsVisible());
	EXPECT_EQ(Chase->GetActorLocation(), FVector(0.5 * RoomSize, StartY + 500.0, 0.0));
	EXPECT_NE(Chase->Wall->GetStaticMesh(), nullptr);
	const FVector MeshSize = Chase->Wall->GetStaticMesh()->GetBoundingBox().GetSize();
	// The scale is the wanted size over the mesh's own: as wide as the corridor, 100 thick and 900
	// high, three times the wall height of 300.
	EXPECT_EQ(Chase->Wall->GetComponentScale(), FVector(RoomSize / MeshSize.X, 100.0 / MeshSize.Y, 900.0 / MeshSize.Z));
	EXPECT_EQ(Chase->Wall->GetMaterial(0), Material);
	EXPECT_EQ(Chase->Audio->Sound, Sound);
	EXPECT_TRUE(Chase->Audio->IsPlaying());

	// 100 m ahead of the wall the player is halfway out of its loudest reach.
	Place(Pawn, 200.0, StartY + Chase->Progress + 10000.0);
	// Called directly instead of through Tick, so the wall does not move and the distance stays
	// exact. At 10000 of the 20000 reach the fraction is 0.5; volume falls with its square, to 1.5
	// - 1.45 * 0.25 = 1.1375, and pitch falls linearly, to about 1.05.
	Chase->UpdateHordePresentation();
	EXPECT_NEAR(Chase->Audio->VolumeMultiplier, 1.5f - 1.45f * 0.25f, 1e-5);
	EXPECT_NEAR(Chase->Audio->PitchMultiplier, 1.3f - 0.49999994f * 0.5f, 1e-5);
	struct FCase
	{
		double Ahead;
		float Volume;
		float Pitch;
	};
	// The distance is clamped at both ends: a player behind the wall hears the same as one right
	// at it, and beyond 20000 the sound stays at its quietest and lowest instead of dropping
	// further.
	for (const FCase& Case : {FCase{0.0, 1.5f, 1.3f}, FCase{-500.0, 1.5f, 1.3f}, FCase{20000.0, 0.05f, 0.80000006f}, FCase{90000.0, 0.05f, 0.80000006f}})
	{
		Place(Pawn, 200.0, StartY + Chase->Progress + Case.Ahead);
		Chase->UpdateHordePresentation();
		EXPECT_NEAR(Chase->Audio->VolumeMultiplier, Case.Volume, 1e-5) << Case.Ahead;
		EXPECT_NEAR(Chase->Audio->PitchMultiplier, Case.Pitch, 1e-5) << Case.Ahead;
	}

	// The local player leaving the layer, or the run ending, hides the wall and silences it.
	Generator->GetPlayerThemeState(Pawn)->LayerIndex = OtherLayer;
	Chase->UpdateHordePresentation();
	EXPECT_FALSE(Chase->Wall->IsVisible());
	EXPECT_FALSE(Chase->Audio->IsPlaying());
	// Coming back makes the sound play again, so the silence checked next can only come from the
	// run being complete.
	Generator->GetPlayerThemeState(Pawn)->LayerIndex = ChaseLayer;
	Chase->UpdateHordePresentation();
	EXPECT_TRUE(Chase->Audio->IsPlaying());
	Chase->bComplete = true;
	Chase->UpdateHordePresentation();
	EXPECT_FALSE(Chase->Wall->IsVisible());
	EXPECT_FALSE(Chase->Audio->IsPlaying());
}

TEST_F(OstrelChasePresentationTest, AnotherPlayersRunShowsNoWallHere)
{
	Initialize({}, false, 0, 2);
	// A runner no controller of this machine drives.
	Enter(SpawnPlayer(FVector(200.0, StartY + 3000.0, 98.0)), ChaseLayer);
	// The uncontrolled pawn still counts as a runner, so the chase starts, but showing the wall
	// also needs a local player on the layer.
	Chase->Tick(1.0f);
	ASSERT_TRUE(Chase->bStarted);
	EXPECT_FALSE(Chase->Wall->IsVisible());

	// With the local player on the layer, an even-width hallway's wall is centred a whole tile in.
	Enter(Pawn, ChaseLayer);
	Place(Pawn, 200.0, StartY + 3000.0);
	Chase->UpdateHordePresentation();
	EXPECT_TRUE(Chase->Wall->IsVisible());
	// Two tiles span X 0 to 800, so the centre is 400, a tile's edge; a one-tile corridor has it
	// at 200.
	EXPECT_EQ(Chase->GetActorLocation(), FVector(RoomSize, StartY + Chase->Progress, 0.0));
}
} // namespace
