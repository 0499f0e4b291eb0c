// The generator actor: defaults, its replicated state and its start-up on a dedicated server and a client.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SceneComponent.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace
{
using LevelGeneratorTest = FLevelGeneratorTest;

// Takes one generator actor from construction through seeding to start-up and checks the state it
// leaves behind. The shared fixture spawns the generator with a theme but does not begin play, so
// a test first arranges theme, role, net mode or command line and then calls StartPlay. The server
// tests add a temporary saved folder, where the anchor file carries the world seed. The start-up
// tests place pawns and shrink the render radius, then look at rooms and positions. Seed 12345 and
// its start cell appear for both the seeding and the client test, which ties the two sides to the
// same grid.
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
	// Layer 0 is a real layer, so an empty record needs -1 to stay distinct from an arrival there.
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

TEST_F(LevelGeneratorTest, ReplicatesExactlyTheTenWorldProperties)
{
	TArray<FLifetimeProperty> Props;
	// The list is asked for directly, so no connection or running world is needed to learn what
	// would be replicated.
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
		// RepIndex is a position in the class's ClassReps table, and the property's name can only
		// be had through it.
		const FProperty* Property = Class->ClassReps[Prop.RepIndex].Property;
		// Inherited AActor properties are in this list too, so they are held to the same
		// unconditional replication as the generator's own.
		EXPECT_EQ(Prop.Condition, COND_None) << Property->GetName().ToUtf8();
		Names.Add(Property->GetName());
	}
	for (const auto& Entry : Expected)
	{
		// Names was filled in the order of Props, so an index found here is also valid for Props
		// below. The assertion stops the test before a missing name could be used as an index.
		const int32 Index = Names.Find(FString(Entry.Name));
		ASSERT_NE(Index, INDEX_NONE) << FString(Entry.Name).ToUtf8();
		const FProperty* Property = Class->ClassReps[Props[Index].RepIndex].Property;
		// A property without a notify holds a default FName, whose text is not the empty string,
		// so an empty table entry is compared with that text instead.
		EXPECT_EQ(Property->RepNotifyFunc.ToString(), FString(Entry.Notify).IsEmpty() ? FName().ToString() : FString(Entry.Notify))
			<< FString(Entry.Name).ToUtf8();
	}
	TArray<FLifetimeProperty> ActorProps;
	// The qualified call bypasses the override and yields the base class's list alone. Finding the
	// ten names above would not reveal an eleventh; the difference between the two counts does.
	Generator->AActor::GetLifetimeReplicatedProps(ActorProps);
	EXPECT_EQ(Props.Num() - ActorProps.Num(), 10);
}

TEST_F(LevelGeneratorTest, StartCellFollowsTheSeed)
{
	// Seed 0 is a case of its own: it must be used as given, not taken to mean that no seed was
	// set. Start cells may have negative coordinates.
	const struct
	{
		int32 Seed;
		int32 X;
		int32 Y;
	} Cases[] = {{12345, -2, 16}, {0, -29, 12}};
	for (const auto& Case : Cases)
	{
		// The same generator is seeded twice, so the second pass also shows that start cell and
		// streaming centre both move away from the first seed's cell.
		Generator->SeedWorld(Case.Seed);
		EXPECT_EQ(Generator->GetActiveStartGridX(), Case.X) << Case.Seed;
		EXPECT_EQ(Generator->GetActiveStartGridY(), Case.Y) << Case.Seed;
		EXPECT_EQ(Generator->GetStreamingCentreGridX(), Case.X) << Case.Seed;
		EXPECT_EQ(Generator->GetStreamingCentreGridY(), Case.Y) << Case.Seed;
		EXPECT_EQ(Generator->GetGenerationSeed(), Case.Seed);
	}
}

TEST_F(LevelGeneratorTest, NightIsTheOuterFifthsOfTheDay)
{
	// The limits themselves belong to the day: 0.2 and 0.8 are not night, while 0.1 and 0.9 are.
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
	// The base set-up must come first, since it creates the World whose net mode is changed next.
	// The quotes around the folder keep a path with spaces together as one argument.
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		World->SetNetMode(NM_DedicatedServer);
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString(TEXT("-server -SavedDir=\"")) + Temp.Path() + TEXT("\""));
	}

	// The world is torn down while the command line still names the temporary folder, so a saved
	// path asked for during teardown still leads there.
	void TearDown() override
	{
		FLevelGeneratorTest::TearDown();
		CommandLine.reset();
	}

	// The path is worked out from the saved folder on each call, so it is right only after SetUp
	// has put -SavedDir in place.
	FString AnchorPath() const { return FOstrelServerStore::GetWorldAnchorPath(FPaths::ProjectSavedDir()); }

	// Declared before CommandLine and therefore destroyed after it, so the folder outlives the
	// command line that names it.
	PlatformTest::FScopedTempDir Temp;
	// Held by pointer because it can be built only once Temp has a path, and must be released at a
	// chosen point in TearDown.
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
};

TEST_F(LevelGeneratorServerTest, DedicatedServerAdoptsTheAnchorSeed)
{
	int32 Stored = 0;
	FString Error;
	// The folder starts empty, so this call creates the anchor with 424242, and start-up then
	// finds a stored world.
	ASSERT_TRUE(FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath(), 424242, Stored, Error)) << Error.ToUtf8();
	// Both captures begin after the anchor was prepared, so they hold what start-up itself logs
	// and requests.
	const FExitRequestCapture Exits;
	const FLogCapture Log;
	StartPlay();
	// The constructor had already picked a seed with rand(), so this equality shows that the
	// stored one replaced it.
	EXPECT_EQ(Generator->WorldSeed, 424242);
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
	// ReadWorldAnchor is used rather than LoadOrCreateWorldAnchor, which would create a missing
	// file and so hide a start-up that stored nothing.
	ASSERT_TRUE(FOstrelServerStore::ReadWorldAnchor(AnchorPath(), Stored, Error)) << Error.ToUtf8();
	EXPECT_EQ(Stored, Generator->WorldSeed);
	EXPECT_TRUE(Generator->bWorldSeedReady);
}

TEST_F(LevelGeneratorServerTest, CorruptAnchorRefusesTheWorldAndExitsWithOne)
{
	std::filesystem::create_directories(Temp.Native() / "ServerState");
	// The text breaks off where the seed's value should be and has no closing brace, so it cannot
	// be parsed as JSON.
	PlatformTest::WriteRawText(Temp.Native() / "ServerState" / "World.json", "{\"version\":1,\"seed\":");
	const FExitRequestCapture Exits;
	const FLogCapture Log;
	StartPlay();
	EXPECT_TRUE(Log.Contains(TEXT("Ostrel world storage: World anchor is invalid or uses an unsupported version. Refusing to generate a replacement world."),
		ELogVerbosity::Error));
	// An assertion, because the checks that follow read the last request and need one to exist.
	ASSERT_TRUE(Exits.WasRequested());
	// An unforced request lets the engine shut down in order, and the non-zero code tells whatever
	// launched the process that the start failed.
	EXPECT_FALSE(Exits.GetLastRequest().bForce);
	EXPECT_EQ(Exits.GetLastRequest().ReturnCode, 1);
	EXPECT_FALSE(Generator->bWorldSeedReady);
	EXPECT_FALSE(Generator->IsGeneratorInitialized());
	EXPECT_FALSE(Generator->IsActorTickEnabled());
	// The broken file is kept for the operator.
	EXPECT_EQ(PlatformTest::ReadRawText(Temp.Native() / "ServerState" / "World.json"), "{\"version\":1,\"seed\":");
}

TEST_F(LevelGeneratorTest, ListenServerNeverTouchesTheAnchor)
{
	const PlatformTest::FScopedTempDir Temp;
	const PlatformTest::FScopedCommandLine CommandLine(FString(TEXT("-SavedDir=\"")) + Temp.Path() + TEXT("\""));
	// A listen server holds authority as well and gets its seed ready, but without storing it in a
	// file.
	World->SetNetMode(NM_ListenServer);
	StartPlay();
	EXPECT_TRUE(Generator->bWorldSeedReady);
	EXPECT_FALSE(std::filesystem::exists(Temp.Native() / "ServerState" / "World.json"));
}

TEST_F(LevelGeneratorTest, WithoutThemeBeginPlayIsSkipped)
{
	// The fixture has already assigned a theme, so it is taken away again before play begins.
	Generator->CurrentTheme = nullptr;
	const FLogCapture Log;
	StartPlay();
	EXPECT_EQ(Log.Count(TEXT("No CurrentTheme set — BeginPlay SKIPPED. Set a theme in the Details panel or delete this actor from the level.")), 1);
	EXPECT_TRUE(Generator->LoadedRooms.IsEmpty());
	EXPECT_FALSE(Generator->IsActorTickEnabled());
	EXPECT_FALSE(Generator->bWorldSeedReady);
}

TEST_F(LevelGeneratorTest, SecondGeneratorStandsDownWhileTheFirstRuns)
{
	// Spawned before play begins, so that both generators start within the same BeginPlay of the
	// world.
	AOstrelLevelGenerator* Duplicate = SpawnGenerator(Theme);
	ASSERT_NE(Duplicate, nullptr);
	const FLogCapture Log;
	// The first to begin play takes the grid; the second finds it initialised and goes inert.
	StartPlay();
	// Each of the two generators reports the surplus when it begins play, which makes two
	// messages, but just one of them disables itself.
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
	USceneComponent* Root = NewObject<USceneComponent>(Pawn, TEXT("PawnRoot"));
	Pawn->SetRootComponent(Root);
	Root->RegisterComponent();
	// Possession comes before StartPlay, so the player is already there when start-up looks for
	// pawns to register.
	Controller->Possess(Pawn);
	StartPlay();
	ASSERT_EQ(Generator->PlayerThemeStates.Num(), 1);
	EXPECT_EQ(Generator->PlayerThemeStates[0].PlayerPawn.Get(), Pawn);
	EXPECT_EQ(Generator->CachedPlayerPawn.Get(), Pawn);
	const double Size = Generator->RoomSize;
	// The seed is random here, so the expected place is worked out from the start cell. With a
	// room size of 800, cell -2 has its centre at -2 * 800 + 400 = -1200.
	EXPECT_DOUBLE_EQ(Pawn->GetActorLocation().X, Generator->GetActiveStartGridX() * Size + Size / 2);
	EXPECT_DOUBLE_EQ(Pawn->GetActorLocation().Y, Generator->GetActiveStartGridY() * Size + Size / 2);
	// The way back from position to cell must round down: -1200 / 800 is -1.5, which belongs to
	// cell -2, whereas cutting off the fraction would give -1.
	const FOstrelStreamingCell Cell = Generator->GetPawnStreamingCell(Pawn);
	EXPECT_EQ(Cell.X, Generator->GetActiveStartGridX());
	EXPECT_EQ(Cell.Y, Generator->GetActiveStartGridY());
}

TEST_F(LevelGeneratorTest, ClientWaitsForTheReplicatedSeed)
{
	// Without authority the generator must not settle on a seed of its own, so start-up leaves it
	// waiting.
	Generator->SetRole(ROLE_SimulatedProxy);
	StartPlay();
	EXPECT_TRUE(Generator->IsLocalLevelDirty());
	EXPECT_FALSE(Generator->IsGeneratorInitialized());
	// The seed arrives: the client's grid now matches the server's, but its level waits for its own pawn's arrival.
	Generator->WorldSeed = 12345;
	// The values are written before the notify is called by hand, the order in which replication
	// delivers them.
	Generator->bWorldSeedReady = true;
	Generator->OnRep_WorldSeed();
	EXPECT_FALSE(Generator->IsGeneratorInitialized());
	EXPECT_TRUE(Generator->IsLocalLevelDirty());
	EXPECT_EQ(Generator->GetGenerationSeed(), 12345);
	// The same cell that seeding with 12345 gives on the authority, so the seed alone is enough to
	// line up both grids.
	EXPECT_EQ(Generator->GetActiveStartGridX(), -2);
	EXPECT_EQ(Generator->GetActiveStartGridY(), 16);
}
// The start-up build: rooms around the start cell and the players present at start-up.
class LevelGeneratorStartupTest : public FLevelGeneratorTest
{
protected:
	// Returns the controller even when the pawn is null, in which case nothing is possessed.
	APlayerController* SpawnPossessed(APawn* Pawn) const
	{
		APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
		if (Controller && Pawn)
		{
			Controller->Possess(Pawn);
		}
		return Controller;
	}

	// Squared distances compare without a square root, and the 64-bit products leave room for
	// large offsets. An offset of (3, 4) gives 25, right on the rim of a disc of radius 5.
	static int64 DistanceSquared(const FRoomData& Room, int32 X, int32 Y)
	{
		const int64 DX = Room.GridX - X;
		const int64 DY = Room.GridY - Y;
		return DX * DX + DY * DY;
	}
};

TEST_F(LevelGeneratorStartupTest, FirstRoomsFillTheStartDiscNearestFirst)
{
	// Set before StartPlay because the first build takes its extent from it; a small radius also
	// keeps the room count easy to check.
	Generator->RenderRadius = 3;
	StartPlay();
	const int32 X = Generator->GetActiveStartGridX();
	const int32 Y = Generator->GetActiveStartGridY();
	// Radius 3 + 2: the 81 cells with dx^2 + dy^2 <= 25.
	ASSERT_EQ(Generator->LoadedRooms.Num(), 81);
	// The built count equals the loaded count, so no room was built twice or built and then
	// dropped.
	EXPECT_EQ(Generator->GetRoomsBuiltCount(), 81);
	int64 Previous = 0;
	// The map's iteration order is taken as the build order, so the distance may stay level, as
	// for (1, 0) and (0, 1), but must not fall.
	for (const auto& Pair : Generator->LoadedRooms)
	{
		const FRoomData& Room = Pair.Value;
		const int64 Distance = DistanceSquared(Room, X, Y);
		EXPECT_LE(Distance, 25);
		EXPECT_GE(Distance, Previous) << Room.GridX << "," << Room.GridY;
		Previous = Distance;
		EXPECT_EQ(Pair.Key, AOstrelLevelGenerator::MakeRoomKey(Room.GridX, Room.GridY, 0));
	}
}

TEST_F(LevelGeneratorStartupTest, HallwayBuildsOnlyItsStripAndFacesDownIt)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	Theme->HallwayWidthTiles = 3;
	Theme->bHordeChase = false;
	Generator->RenderRadius = 4;
	APawn* Pawn = SpawnPawnAt(FVector::ZeroVector);
	SpawnPossessed(Pawn);
	StartPlay();
	ASSERT_TRUE(Generator->IsLinearHallway());
	const int32 X = Generator->GetActiveStartGridX();
	const int32 Y = Generator->GetActiveStartGridY();
	int32 Expected = 0;
	// A width of 3 tiles gives offsets -1 to 1. The length runs from the start cell towards
	// positive Y, as far as radius 4 + 2 = 6.
	for (int32 DX = -1; DX <= 1; ++DX)
	{
		for (int32 DY = 0; DY <= 6; ++DY)
		{
			// The two far corners drop out, since 1 + 36 = 37 is beyond 36. That leaves 7 + 6 + 6
			// = 19 rooms.
			Expected += DX * DX + DY * DY <= 36 ? 1 : 0;
			if (DX * DX + DY * DY <= 36)
			{
				EXPECT_TRUE(Generator->IsRoomLoaded(X + DX, Y + DY)) << DX << "," << DY;
			}
		}
	}
	// The loop proved that the strip's rooms are present; the equal count proves that there are
	// none outside it.
	EXPECT_EQ(Generator->LoadedRooms.Num(), Expected);
	// Yaw 90 looks along positive Y, the way the strip runs. The controller must agree, because a
	// player's view follows its control rotation.
	EXPECT_DOUBLE_EQ(Pawn->GetActorRotation().Yaw, 90.0);
	EXPECT_DOUBLE_EQ(Pawn->GetController()->GetControlRotation().Yaw, 90.0);
	// The hallway's layer exists from the start.
	ASSERT_NE(Generator->FindLayerInfo(Theme), nullptr);
}

TEST_F(LevelGeneratorStartupTest, FirstCharacterLandsOnTheStartFloor)
{
	Generator->RenderRadius = 3;
	ACharacter* Character = Cast<ACharacter>(World->SpawnActor(ACharacter::StaticClass()));
	ASSERT_NE(Character, nullptr);
	SpawnPossessed(Character);
	// A starting speed makes the later zero check meaningful: placement has to cancel the motion
	// the character came with.
	Character->GetCharacterMovement()->Velocity = FVector(300.0, 0.0, 0.0);
	StartPlay();
	const double Size = Generator->RoomSize;
	// A character's location is the centre of its capsule, so its feet are found by subtracting
	// the capsule's half height.
	const FVector Location = Character->GetActorLocation();
	EXPECT_DOUBLE_EQ(Location.X, Generator->GetActiveStartGridX() * Size + Size / 2);
	EXPECT_DOUBLE_EQ(Location.Y, Generator->GetActiveStartGridY() * Size + Size / 2);
	// The floor's top is the layer floor (FloorZOffset -1). Placed 1 cm above it, the walking character then keeps
	// its usual small floor distance: it stands on the floor instead of 90 cm above it or inside it.
	const double Gap = Location.Z - Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() - Generator->GetLayerFloorZ(0);
	EXPECT_GE(Gap, 1.0 - 1e-3);
	EXPECT_LE(Gap, 2.4 + 1e-3);
	EXPECT_EQ(Character->GetCharacterMovement()->Velocity, FVector::ZeroVector);
	EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Walking);
}

TEST_F(LevelGeneratorStartupTest, LevelCardIsForLocalPlayersOnly)
{
	Generator->RenderRadius = 3;
	SpawnPossessed(SpawnPawnAt(FVector::ZeroVector));
	StartPlay();
	EXPECT_EQ(Generator->GetLastShownTransitionTheme(), Theme);
	// A null theme must leave the last shown theme as it was rather than clear it.
	Generator->ShowLevelTransitionPopup(nullptr);
	EXPECT_EQ(Generator->GetLastShownTransitionTheme(), Theme);
}

TEST_F(LevelGeneratorStartupTest, StartUpClearsWhatAnEarlierRunLeftBelowTheRoot)
{
	Generator->RenderRadius = 3;
	// The generator is the outer and its root the parent, so the component looks like one of its
	// own pieces from before play.
	USceneComponent* Leftover = NewObject<USceneComponent>(Generator, TEXT("EditorLeftover"));
	Leftover->SetupAttachment(Generator->GetRootComponent());
	Leftover->RegisterComponent();
	StartPlay();
	EXPECT_TRUE(Leftover->IsBeingDestroyed());
	EXPECT_FALSE(Generator->GetRootComponent()->CanEverAffectNavigation());
}
} // namespace
