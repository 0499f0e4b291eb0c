// The generator actor: defaults, its replicated state and its start-up on a dedicated server and a client.

#include "LevelGeneratorTestFixture.h"

#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Engine/Pawn.h"
#include "Engine/PlayerController.h"
#include "Engine/SceneComponent.h"
#include "Ostrel_Grove/OstrelServerStore.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace
{
using LevelGeneratorTest = FLevelGeneratorTest;

TEST_F(LevelGeneratorTest, ConstructorLeavesTheObservableDefaults)
{
	EXPECT_FLOAT_EQ(Generator->RoomSize, 800.0f);
	EXPECT_FLOAT_EQ(Generator->WallHeight, 350.0f);
	EXPECT_FLOAT_EQ(Generator->WallSpawnChance, 0.55f);
	EXPECT_FLOAT_EQ(Generator->RoomHoleChance, 0.1f);
	EXPECT_FLOAT_EQ(Generator->CorridorBlockingChance, 0.15f);
	EXPECT_FLOAT_EQ(Generator->TileOverlap, 2.0f);
	EXPECT_FLOAT_EQ(Generator->FloorZOffset, -1.0f);
	EXPECT_FLOAT_EQ(Generator->CeilingZOffset, 350.0f);
	EXPECT_EQ(Generator->RenderRadius, 18);
	EXPECT_EQ(Generator->DedicatedServerMaxRoomsPerFrame, 16);
	EXPECT_FLOAT_EQ(Generator->TimeOfDay, 0.35f);
	EXPECT_TRUE(Generator->GetIsReplicated());
	EXPECT_FALSE(Generator->IsReplicatingMovement());
	// One rand() value seeds both, so the cell stream matches the seed before start-up.
	EXPECT_EQ(Generator->GetGenerationSeed(), Generator->WorldSeed);
}

TEST_F(LevelGeneratorTest, RecordsDefaultToNoArrival)
{
	const FPlayerThemeState State;
	EXPECT_EQ(State.PlayerId, 0);
	// Layer 0 is a real layer, so the empty arrival is marked with -1 instead of zero.
	EXPECT_EQ(State.Arrival.Identity.Layer, -1);
	EXPECT_EQ(State.Arrival.Identity.Life, -1);
	EXPECT_EQ(State.Arrival.Identity.Revision, 0u);
	EXPECT_FALSE(State.Arrival.Identity.Instance.IsValid());
	const FRoomData Room;
	EXPECT_FLOAT_EQ(Room.LightBaseIntensity, 4000.0f);
	EXPECT_FLOAT_EQ(Room.RectLightBaseIntensity, 5000.0f);
	EXPECT_DOUBLE_EQ(Room.StreamingFadeStartTime, -1.0);
	EXPECT_EQ(Room.ExitTransitionIndex, -1);
	EXPECT_EQ(FThemeTransitionData().TransitionType, EOstrelTransitionType::Door);
}

// Looks up each expected property by name and compares its notify function, then counts what the
// generator adds to its base class. The lookup finds a property that is no longer registered, and
// the count finds one that was added without being listed here.
TEST_F(LevelGeneratorTest, ReplicatesExactlyTheTenWorldProperties)
{
	TArray<FLifetimeProperty> Props;
	Generator->GetLifetimeReplicatedProps(Props);
	const UClass* Class = AOstrelLevelGenerator::StaticClass();
	const struct
	{
		const TCHAR* Name;
		const TCHAR* Notify;
	} Expected[] = {
		{TEXT("WorldSeed"), TEXT("OnRep_WorldSeed")},
		{TEXT("ArrivalInstanceId"), TEXT("OnRep_WorldSeed")},
		{TEXT("bWorldSeedReady"), TEXT("OnRep_WorldSeed")},
		{TEXT("LevelSwitchCounter"), TEXT("")},
		{TEXT("CurrentTheme"), TEXT("OnRep_CurrentTheme")},
		{TEXT("PlayerThemeStates"), TEXT("OnRep_PlayerThemeStates")},
		{TEXT("LevelLayers"), TEXT("OnRep_LevelLayers")},
		{TEXT("TimeOfDay"), TEXT("")},
		{TEXT("bHordeStarted"), TEXT("")},
		{TEXT("bFinishLineReached"), TEXT("")},
	};
	TArray<FString> Names;
	for (const FLifetimeProperty& Prop : Props)
	{
		// RepIndex is a position in the class's ClassReps table, which leads back to the property
		// and its name.
		const FProperty* Property = Class->ClassReps[Prop.RepIndex].Property;
		// This covers the properties inherited from the actor as well, since Props holds both.
		EXPECT_EQ(Prop.Condition, COND_None) << Property->GetName().ToUtf8();
		Names.Add(Property->GetName());
	}
	for (const auto& Entry : Expected)
	{
		const int32 Index = Names.Find(FString(Entry.Name));
		// Must be an assertion that stops the test, because Index is used to read Props next.
		ASSERT_NE(Index, INDEX_NONE) << FString(Entry.Name).ToUtf8();
		const FProperty* Property = Class->ClassReps[Props[Index].RepIndex].Property;
		// An FName without a value prints as "None", so the expected text for a property without a
		// notify is taken from FName() and not from the table.
		EXPECT_EQ(Property->RepNotifyFunc.ToString(), FString(Entry.Notify).IsEmpty() ? FName().ToString() : FString(Entry.Notify))
			<< FString(Entry.Name).ToUtf8();
	}
	TArray<FLifetimeProperty> ActorProps;
	// The qualified call bypasses the generator's override and lists only what the base actor
	// registers. The difference between the two lists is the generator's own share.
	Generator->AActor::GetLifetimeReplicatedProps(ActorProps);
	EXPECT_EQ(Props.Num() - ActorProps.Num(), 10);
}

TEST_F(LevelGeneratorTest, StartCellFollowsTheSeed)
{
	const struct
	{
		int32 Seed;
		int32 X;
		int32 Y;
	} Cases[] = {{12345, -2, 16}, {0, -29, 12}};
	for (const auto& Case : Cases)
	{
		// The same generator is seeded again for each case, so the second one also shows that the
		// previous start cell is replaced. Seed 0 is an ordinary seed with a start cell of its
		// own.
		Generator->SeedWorld(Case.Seed);
		EXPECT_EQ(Generator->GetActiveStartGridX(), Case.X) << Case.Seed;
		EXPECT_EQ(Generator->GetActiveStartGridY(), Case.Y) << Case.Seed;
		EXPECT_EQ(Generator->GetCenterCell(), FIntPoint(Case.X, Case.Y));
		EXPECT_EQ(Generator->GetGenerationSeed(), Case.Seed);
	}
}

// Both limits belong to the day: 0.2 and 0.8 themselves are not night, so night is below 0.2 or
// above 0.8.
TEST_F(LevelGeneratorTest, NightIsTheOuterFifthsOfTheDay)
{
	const struct
	{
		float Time;
		bool bNight;
	} Cases[] = {{0.1f, true}, {0.9f, true}, {0.2f, false}, {0.8f, false}, {0.5f, false}};
	for (const auto& Case : Cases)
	{
		Generator->TimeOfDay = Case.Time;
		EXPECT_EQ(Generator->IsNight(), Case.bNight) << Case.Time;
	}
}

// A dedicated server whose saved folder is a temporary one.
class LevelGeneratorServerTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		// The net mode and the saved folder must be in place before StartPlay, which is where the
		// generator turns to the anchor for its seed.
		World->SetNetMode(NM_DedicatedServer);
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString(TEXT("-server -SavedDir=\"")) + Temp.Path() + TEXT("\""));
	}

	void TearDown() override
	{
		// The world is taken down while the command line still points to the temporary folder, so
		// nothing written on the way out can land in the real one.
		FLevelGeneratorTest::TearDown();
		CommandLine.reset();
	}

	FString AnchorPath() const { return FOstrelServerStore::GetWorldAnchorPath(FPaths::ProjectSavedDir()); }

	// Declared before the command line that names it, so the folder is destroyed after it.
	PlatformTest::FScopedTempDir Temp;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
};

TEST_F(LevelGeneratorServerTest, DedicatedServerAdoptsTheAnchorSeed)
{
	int32 Stored = 0;
	FString Error;
	// The temporary folder holds no anchor yet, so this call creates one with 424242, a seed the
	// generator must then take over from the file.
	ASSERT_TRUE(FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath(), 424242, Stored, Error)) << Error.ToUtf8();
	const FExitRequestCapture Exits;
	// Log and exit captures have to exist before StartPlay, since what they look for happens
	// inside it.
	const FLogCapture Log;
	StartPlay();
	EXPECT_EQ(Generator->WorldSeed, 424242);
	// The seed behind the cell stream must change along with the replicated one, or the rooms
	// would not match the stored world.
	EXPECT_EQ(Generator->GetGenerationSeed(), 424242);
	EXPECT_TRUE(Generator->bWorldSeedReady);
	EXPECT_TRUE(Generator->IsGeneratorInitialized());
	EXPECT_TRUE(Log.Contains(TEXT("OstrelGenerator: WorldSeed = 424242")));
	EXPECT_FALSE(Exits.WasRequested());
}

TEST_F(LevelGeneratorServerTest, DedicatedServerStoresItsFirstSeed)
{
	StartPlay();
	int32 Stored = 0;
	FString Error;
	// ReadWorldAnchor is used here instead of LoadOrCreateWorldAnchor, which would create an
	// absent file itself and hide that the server had not written it.
	ASSERT_TRUE(FOstrelServerStore::ReadWorldAnchor(AnchorPath(), Stored, Error)) << Error.ToUtf8();
	EXPECT_EQ(Stored, Generator->WorldSeed);
	EXPECT_TRUE(Generator->bWorldSeedReady);
}

TEST_F(LevelGeneratorServerTest, CorruptAnchorRefusesTheWorldAndExitsWithOne)
{
	// Nothing has created this folder yet, as the server has not started.
	std::filesystem::create_directories(Temp.Native() / "ServerState");
	// The text breaks off after the seed's key, so the file exists but cannot be parsed. That must
	// not be treated like a first start, where a new anchor is written.
	PlatformTest::WriteRawText(Temp.Native() / "ServerState" / "World.json", "{\"version\":1,\"seed\":");
	const FExitRequestCapture Exits;
	const FLogCapture Log;
	StartPlay();
	EXPECT_TRUE(Log.Contains(TEXT("Ostrel world storage: World anchor is invalid or uses an unsupported version. Refusing to generate a replacement world."),
		ELogVerbosity::Error));
	// Stops the test when no exit was requested, as there would be no last request to look at.
	ASSERT_TRUE(Exits.WasRequested());
	// An exit that is not forced lets the engine shut down in its normal order, and the code of 1
	// tells whoever started the process that it failed.
	EXPECT_FALSE(Exits.GetLastRequest().bForce);
	EXPECT_EQ(Exits.GetLastRequest().ReturnCode, 1);
	// A refused world stays shut: the seed is not announced to clients, no grid is set up and the
	// actor does not tick.
	EXPECT_FALSE(Generator->bWorldSeedReady);
	EXPECT_FALSE(Generator->IsGeneratorInitialized());
	EXPECT_FALSE(Generator->IsActorTickEnabled());
	// The broken file is kept for the operator.
	EXPECT_EQ(PlatformTest::ReadRawText(Temp.Native() / "ServerState" / "World.json"), "{\"version\":1,\"seed\":");
}

TEST_F(LevelGeneratorTest, ListenServerNeverTouchesTheAnchor)
{
	// The saved folder is redirected here too, so an anchor written by mistake would appear in
	// this folder and be found below.
	const PlatformTest::FScopedTempDir Temp;
	const PlatformTest::FScopedCommandLine CommandLine(FString(TEXT("-SavedDir=\"")) + Temp.Path() + TEXT("\""));
	World->SetNetMode(NM_ListenServer);
	StartPlay();
	EXPECT_TRUE(Generator->bWorldSeedReady);
	EXPECT_FALSE(std::filesystem::exists(Temp.Native() / "ServerState" / "World.json"));
}

TEST_F(LevelGeneratorTest, WithoutThemeBeginPlayIsSkipped)
{
	// Cleared before StartPlay, because the theme is checked as play begins. Start-up then ends
	// before a seed is announced, and ticking is turned off.
	Generator->CurrentTheme = nullptr;
	const FLogCapture Log;
	StartPlay();
	EXPECT_EQ(Log.Count(TEXT("No CurrentTheme set")), 1);
	EXPECT_FALSE(Generator->IsActorTickEnabled());
	EXPECT_FALSE(Generator->bWorldSeedReady);
}

TEST_F(LevelGeneratorTest, SecondGeneratorStandsDownWhileTheFirstRuns)
{
	AOstrelLevelGenerator* Duplicate = SpawnGenerator(Theme);
	ASSERT_NE(Duplicate, nullptr);
	const FLogCapture Log;
	// The first to begin play takes the grid; the second finds it initialised and goes inert.
	StartPlay();
	// Each generator counts the ones in the level when its own play begins, so the warning appears
	// twice, while only the second one disables itself.
	EXPECT_EQ(Log.Count(TEXT("OstrelGenerator: 2 generators found in level! Only 1 is supported. Delete extras from the level.")), 2);
	EXPECT_EQ(Log.Count(TEXT("Disabling this duplicate.")), 1);
	EXPECT_TRUE(Generator->IsGeneratorInitialized());
	EXPECT_FALSE(Duplicate->IsGeneratorInitialized());
	EXPECT_FALSE(Duplicate->IsActorTickEnabled());
	EXPECT_FALSE(Duplicate->bWorldSeedReady);
}

TEST_F(LevelGeneratorTest, FirstPlayerIsRegisteredAndPlacedInTheStartCell)
{
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	APawn* Pawn = Cast<APawn>(World->SpawnActor(APawn::StaticClass()));
	ASSERT_TRUE(Controller && Pawn);
	// A bare pawn has no root component, and without one the generator could not move it to the
	// start cell.
	USceneComponent* Root = NewObject<USceneComponent>(Pawn, TEXT("PawnRoot"));
	Pawn->SetRootComponent(Root);
	Root->RegisterComponent();
	// The pawn must be possessed before StartPlay, so that the generator finds a player with a
	// pawn during start-up.
	Controller->Possess(Pawn);
	StartPlay();
	ASSERT_EQ(Generator->PlayerThemeStates.Num(), 1);
	EXPECT_EQ(Generator->PlayerThemeStates[0].PlayerPawn.Get(), Pawn);
	EXPECT_EQ(Generator->CachedPlayerPawn.Get(), Pawn);
	const double Size = Generator->RoomSize;
	// The player is put in the middle of the cell. With rooms of 800, for example, cell -2 has its
	// centre at -2 * 800 + 400 = -1200.
	EXPECT_DOUBLE_EQ(Pawn->GetActorLocation().X, Generator->GetActiveStartGridX() * Size + Size / 2);
	EXPECT_DOUBLE_EQ(Pawn->GetActorLocation().Y, Generator->GetActiveStartGridY() * Size + Size / 2);
	// Turning the position back into a cell must give the start cell again, also for negative
	// coordinates.
	const FOstrelStreamingCell Cell = Generator->GetPawnStreamingCell(Pawn);
	EXPECT_EQ(Cell.X, Generator->GetActiveStartGridX());
	EXPECT_EQ(Cell.Y, Generator->GetActiveStartGridY());
}

TEST_F(LevelGeneratorTest, ClientWaitsForTheReplicatedSeed)
{
	// Without authority the generator acts as a client: it may not choose a seed itself, so
	// start-up only marks the level dirty and waits.
	Generator->SetRole(ROLE_SimulatedProxy);
	StartPlay();
	EXPECT_TRUE(Generator->IsLocalLevelDirty());
	EXPECT_FALSE(Generator->IsGeneratorInitialized());
	// The seed arrives: the client's grid now matches the server's.
	Generator->WorldSeed = 12345;
	Generator->bWorldSeedReady = true;
	// No network runs in this test, so the notify is called by hand. Both properties are set
	// first, just as replication applies the received values before it calls the notifies.
	Generator->OnRep_WorldSeed();
	EXPECT_TRUE(Generator->IsGeneratorInitialized());
	EXPECT_EQ(Generator->GetGenerationSeed(), 12345);
	// The start cell is the one the server derives from seed 12345, so both sides build around the
	// same place.
	EXPECT_EQ(Generator->GetActiveStartGridX(), -2);
	EXPECT_EQ(Generator->GetActiveStartGridY(), 16);
}
} // namespace
