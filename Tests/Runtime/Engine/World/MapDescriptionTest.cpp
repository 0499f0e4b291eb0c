// Maps described in content files: reading them, refusing what is not a map, and loading them into a world.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/EngineTestTypes.h"

#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/Package.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/World/MapDescription.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/World/WorldSettings.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
// The first actor sets most fields, while the second gives only a short class name and shows the
// defaults, such as a scale of one.
TEST(MapDescription, ReadsActorsAndWorldSettings)
{
	FMapDescription Map;
	FString Error;
	ASSERT_TRUE(FMapDescription::Parse(TEXT(R"({
		"Class": "/Script/Engine.World",
		"WorldSettings": {"KillZ": -500},
		"Actors": [
			{"Class": "/Script/Engine.PlayerStart", "Name": "Start", "Location": [1, 2, 3], "Rotation": [0, 90, 0],
			 "Properties": {"PlayerStartTag": "Hub"}},
			{"Class": "PlayerStart"}
		]})"),
		TEXT("test"), Map, Error))
		<< Error.ToUtf8();
	ASSERT_EQ(Map.Actors.Num(), 2);
	EXPECT_EQ(Map.Actors[0].ClassPath, TEXT("/Script/Engine.PlayerStart"));
	EXPECT_EQ(Map.Actors[0].Name, TEXT("Start"));
	EXPECT_EQ(Map.Actors[0].Location, FVector(1.0, 2.0, 3.0));
	EXPECT_EQ(Map.Actors[0].Rotation, FRotator(0.0, 90.0, 0.0));
	EXPECT_EQ(Map.Actors[1].Scale, FVector::OneVector);
	// Properties and world settings stay as JSON text at this stage; they are applied when the map
	// is spawned into a world.
	EXPECT_TRUE(Map.Actors[0].PropertiesJson.Contains(TEXT("Hub")));
	EXPECT_TRUE(Map.WorldSettingsJson.Contains(TEXT("KillZ")));
	// The package name is the object path without the part after the dot.
	EXPECT_EQ(FMapDescription::ToPackageName(TEXT("/Game/_Game/Maps/MainMenu.MainMenu")), TEXT("/Game/_Game/Maps/MainMenu"));
}

TEST(MapDescription, RefusesWhatIsNotAMap)
{
	// Each text fails at a different stage, from not being JSON at all to a location with two
	// numbers. The reason is matched as part of the message, so the rest of the wording may
	// change.
	struct FCase
	{
		const TCHAR* Text;
		const TCHAR* Reason;
	};
	const FCase Cases[] = {
		{TEXT("not json"), TEXT("not a JSON object")},
		{TEXT(R"({"Class": "/Script/Ostrel_Grove.OstrelLevelTheme"})"), TEXT("does not describe a map")},
		{TEXT(R"({"Class": "/Script/Engine.World", "Actors": {}})"), TEXT("must be an array")},
		{TEXT(R"({"Class": "/Script/Engine.World", "Actors": [{"Name": "NoClass"}]})"), TEXT("has no \"Class\"")},
		{TEXT(R"({"Class": "/Script/Engine.World", "Actors": [{"Class": "PlayerStart", "Location": [1, 2]}]})"),
			TEXT("three numbers")},
	};
	for (const FCase& Case : Cases)
	{
		// Fresh for each case, so an error left by an earlier one cannot satisfy the check.
		FMapDescription Map;
		FString Error;
		EXPECT_FALSE(FMapDescription::Parse(Case.Text, TEXT("test"), Map, Error)) << FString(Case.Text).ToUtf8();
		EXPECT_TRUE(Error.Contains(Case.Reason)) << Error.ToUtf8();
	}
	FMapDescription Map;
	FString Error;
	EXPECT_FALSE(FMapDescription::Load(TEXT("/Game/No/Such/Map"), Map, Error));
	EXPECT_TRUE(Error.Contains(TEXT("has no content file")));
	// A path outside /Game is refused as well; only the failure is checked here, not its message.
	EXPECT_FALSE(FMapDescription::Load(TEXT("/Elsewhere/Map"), Map, Error));
}

using MapSpawnTest = FEngineWorldTest;

TEST_F(MapSpawnTest, SpawnsTheActorsWithTheirPropertiesAndSkipsUnknownClasses)
{
	FMapDescription Map;
	FString Error;
	ASSERT_TRUE(FMapDescription::Parse(TEXT(R"({
		"Class": "/Script/Engine.World",
		"WorldSettings": {"DefaultGameMode": "/Script/EngineTests.EngineTestGameMode", "KillZ": -500},
		"Actors": [
			{"Class": "/Script/Engine.PlayerStart", "Name": "Start", "Location": [10, 0, 92], "Properties": {"PlayerStartTag": "Hub"}},
			{"Class": "/Script/Nowhere.Nothing"}
		]})"),
		TEXT("test"), Map, Error));
	// Must exist before SpawnInto, or the message about the unknown class would go uncaught.
	FLogCapture Log;
	// The return value counts the actors actually spawned: one of the two entries, as the other's
	// class does not exist. The failure does not stop the rest of the map.
	EXPECT_EQ(Map.SpawnInto(World), 1);
	EXPECT_TRUE(Log.Contains(TEXT("/Script/Nowhere.Nothing was not found")));
	// The settings object was created with the world, so this shows the map's JSON being written
	// onto an existing object.
	EXPECT_EQ(World->GetWorldSettings()->DefaultGameMode.Get(), AEngineTestGameMode::StaticClass());
	EXPECT_FLOAT_EQ(World->GetWorldSettings()->KillZ, -500.0f);
	TActorIterator<APlayerStart> Start(World);
	ASSERT_TRUE(Start);
	EXPECT_EQ(Start->GetName(), TEXT("Start"));
	EXPECT_EQ(Start->PlayerStartTag, FName(TEXT("Hub")));
	EXPECT_EQ(Start->GetActorLocation(), FVector(10.0, 0.0, 92.0));
}

// An engine of its own with maps from a private content folder.
class EngineMapTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The fixture's address makes the folder name distinct from that of any other fixture
		// alive in this process.
		ContentDir = std::filesystem::temp_directory_path() / ("engine-maps-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
		std::filesystem::create_directories(ContentDir / "Maps");
		WriteMap(TEXT("Arena"), TEXT(R"({"Class": "/Script/Engine.World",
			"WorldSettings": {"DefaultGameMode": "/Script/EngineTests.EngineTestGameMode"},
			"Actors": [{"Class": "/Script/Engine.PlayerStart", "Location": [0, 0, 100]}]})"));
		WriteMap(TEXT("Lobby"), TEXT(R"({"Class": "/Script/Engine.World"})"));
		FAssetLoader::SetContentDirOverride(FString(ContentDir.string().c_str()));

		// GEngine is global, so the previous engine is kept here and put back in TearDown for the
		// tests that follow.
		PreviousEngine = GEngine;
		Engine = NewObject<UGameEngine>(GetTransientPackage(), UGameEngine::StaticClass());
		// Rooted because the garbage collector would otherwise be free to take an engine held only
		// by this fixture's plain pointer.
		Engine->AddToRoot();
		GEngine = Engine;
		GameInstance = NewObject<UGameInstance>(Engine);
		Engine->GameInstance = GameInstance;
		// Sets up the world context that the tests fetch through GetWorldContext, so it has to
		// come before any Browse.
		GameInstance->InitializeStandalone();
		FString Error;
		// The local player is made before any map is browsed to, so a loaded map has a player to
		// give a controller to. A fatal failure here skips the test body, but TearDown still runs.
		ASSERT_NE(GameInstance->CreateInitialPlayer(Error), nullptr) << Error.ToUtf8();
	}

	void TearDown() override
	{
		// Shut down while GEngine still points at this engine, so code that looks it up during the
		// exit finds the right one.
		Engine->PreExit();
		GEngine = PreviousEngine;
		// Unrooting has to precede the collection; a rooted engine would survive it and carry its
		// worlds into the next test.
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		CollectGarbage();
		FAssetLoader::SetContentDirOverride(FString());
		std::error_code Ignored;
		// The overload taking an error code does not throw, so a folder that cannot be deleted
		// does not fail the test.
		std::filesystem::remove_all(ContentDir, Ignored);
	}

	// Arena becomes Maps/Arena.json, which the content override makes reachable as
	// /Game/Maps/Arena. The assertion returns only from this helper, not from its caller.
	void WriteMap(const TCHAR* Name, const TCHAR* Json)
	{
		const std::filesystem::path File = ContentDir / "Maps" / (FString(Name).ToUtf8() + ".json");
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Json, *FString(File.string().c_str())));
	}

	std::filesystem::path ContentDir;
	UEngine* PreviousEngine = nullptr;
	UGameEngine* Engine = nullptr;
	UGameInstance* GameInstance = nullptr;
};

TEST_F(EngineMapTest, LoadMapMakesTheWorldItsGameModeAndTheLocalPlayersController)
{
	// Held by reference: the context stays the same while the world inside it is replaced, so
	// Context.World() has to be asked again after each travel.
	FWorldContext& Context = *GameInstance->GetWorldContext();
	FString Error;
	ASSERT_EQ(Engine->Browse(Context, FURL(TEXT("/Game/Maps/Arena?Name=Ann")), Error), EBrowseReturnVal::Success)
		<< Error.ToUtf8();
	UWorld* World = Context.World();
	ASSERT_NE(World, nullptr);
	EXPECT_EQ(World->GetMapName(), TEXT("Arena"));
	EXPECT_TRUE(World->HasBegunPlay());
	EXPECT_EQ(World->GetGameInstance(), GameInstance);
	ASSERT_NE(World->GetAuthGameMode(), nullptr);
	EXPECT_EQ(World->GetAuthGameMode()->GetClass(), AEngineTestGameMode::StaticClass());
	APlayerController* Controller = GameInstance->GetFirstLocalPlayerController(World);
	ASSERT_NE(Controller, nullptr);
	ASSERT_NE(Controller->GetPawn(), nullptr);
	// The pawn stands at the map's only PlayerStart, which shows that the map's actors were
	// spawned before the player was.
	EXPECT_EQ(Controller->GetPawn()->GetActorLocation(), FVector(0.0, 0.0, 100.0));

	// The engine ticks the game's own world.
	Engine->Tick(0.5f, false);
	// An exact 0.5 also shows that loading the map added no game time of its own.
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 0.5);

	// A travel replaces the world at the next tick; the old one is gone.
	const TWeakObjectPtr<UWorld> OldWorld(World);
	// Only records the request; the world changes inside the next Tick.
	GameInstance->SetTravelURL(TEXT("/Game/Maps/Lobby"), TRAVEL_Absolute);
	Engine->Tick(0.1f, false);
	// Passing true counts an object as valid even when it is merely marked as garbage, so a false
	// result means the old world has actually been collected.
	EXPECT_FALSE(OldWorld.IsValid(true));
	ASSERT_NE(Context.World(), nullptr);
	EXPECT_EQ(Context.World()->GetMapName(), TEXT("Lobby"));
	// Lobby names no game mode and holds no actors, yet the local player still gets a controller
	// there.
	EXPECT_NE(GameInstance->GetFirstLocalPlayerController(Context.World()), nullptr);
}

TEST_F(EngineMapTest, AMissingMapLeavesTheCurrentWorld)
{
	FWorldContext& Context = *GameInstance->GetWorldContext();
	// Taken before the failing calls, so the comparisons hold whatever world the context starts
	// with.
	UWorld* Before = Context.World();
	FString Error;
	EXPECT_EQ(Engine->Browse(Context, FURL(TEXT("/Game/Maps/Nowhere")), Error), EBrowseReturnVal::Failure);
	EXPECT_TRUE(Error.Contains(TEXT("has no content file")));
	EXPECT_EQ(Context.World(), Before);
	// A server address that cannot be connected to keeps the current world too.
	EXPECT_EQ(Engine->Browse(Context, FURL(TEXT("no.such.host:7777/Game/Maps/Arena")), Error),
		EBrowseReturnVal::Failure);
	EXPECT_TRUE(Error.Contains(TEXT("not an address to connect to")));
	EXPECT_EQ(Context.World(), Before);
}

TEST_F(EngineMapTest, BrowsingToAServerAddressJoinsItOverUdp)
{
	// The server: a world of its own with the test game mode, listening on a free loopback port.
	UWorld* ServerWorld = UWorld::CreateWorld(EWorldType::Game, false);
	AGameModeBase* GameMode = UGameInstance::SpawnGameMode(AEngineTestGameMode::StaticClass(), ServerWorld);
	ASSERT_NE(GameMode, nullptr);
	// Assigned before the actors are initialised and play begins, so both steps run with the game
	// mode in place.
	ServerWorld->AuthorityGameMode = GameMode;
	ServerWorld->InitializeActorsForPlay(FURL());
	ServerWorld->BeginPlay();
	FURL ListenURL;
	// Port 0 lets the system pick a free port, which avoids clashes with other processes; the real
	// number is read back from the driver below.
	ListenURL.Port = 0;
	FString Error;
	ASSERT_TRUE(Engine->ListenForClients(ServerWorld, ListenURL, Error)) << Error.ToUtf8();
	UNetDriver* ServerDriver = ServerWorld->GetNetDriver();
	ASSERT_NE(ServerDriver, nullptr);
	const int32 Port = ServerDriver->GetLocalPort();
	ASSERT_NE(Port, 0);

	FWorldContext& Context = *GameInstance->GetWorldContext();
	// The host and port in the URL turn this Browse into a join instead of a local map load.
	ASSERT_EQ(Engine->Browse(Context, FURL(*FString::Printf(TEXT("127.0.0.1:%d?UniqueId=ann"), Port)), Error), EBrowseReturnVal::Success)
		<< Error.ToUtf8();
	// Browse reports success once the client world and its connection exist; the login is still
	// under way, which is why the loop below waits for the controller.
	UWorld* ClientWorld = Context.World();
	ASSERT_NE(ClientWorld, nullptr);
	EXPECT_TRUE(ClientWorld->IsNetMode(NM_Client));
	UNetDriver* ClientDriver = ClientWorld->GetNetDriver();
	ASSERT_NE(ClientDriver, nullptr);
	// Real sockets run on the real clock: both worlds tick until the login is through, for at most three seconds.
	for (int32 Frame = 0; Frame < 300 && !ClientDriver->ServerConnection->PlayerController; ++Frame)
	{
		// Both ends live in this one thread, so neither advances unless it is ticked here. The
		// step of 0.01 matches the 10 ms sleep, keeping game time close to the socket's clock; 300
		// rounds make the three seconds.
		ServerWorld->Tick(LEVELTICK_All, 0.01f);
		ClientWorld->Tick(LEVELTICK_All, 0.01f);
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	// Tells a login from a timeout, since the loop ends quietly in either case.
	ASSERT_NE(ClientDriver->ServerConnection->PlayerController, nullptr);
	EXPECT_EQ(GameInstance->GetFirstLocalPlayerController(ClientWorld), ClientDriver->ServerConnection->PlayerController)
		<< "the local player plays through the server's controller";
	EXPECT_EQ(Context.LastURL.Port, Port);
	ASSERT_EQ(ServerDriver->ClientConnections.Num(), 1);
	EXPECT_NE(ServerDriver->ClientConnections[0]->PlayerController, nullptr);
	// This world was created by the test and not through the engine's context, so the test
	// destroys it itself.
	ServerWorld->DestroyWorld(false);
}
} // namespace
