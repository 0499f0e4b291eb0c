// The engine's side of connections across map changes: a listening server listens again after a map change, and a
// client whose server goes away travels back to the menu map with the reason.
#include "Runtime/Engine/EngineTestTypes.h"

#include "Core/FileHelper.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/GameMapsSettings.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace
{
// An engine of its own with two maps (both with the test game mode) from a private content folder; Lobby is the menu.
class EngineNetTravelTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ContentDir = std::filesystem::temp_directory_path() / ("engine-net-travel-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
		std::filesystem::create_directories(ContentDir / "Maps");
		for (const TCHAR* Name : {TEXT("Arena"), TEXT("Lobby")})
		{
			// With the override below, /Game/Maps/Arena is looked up as Maps/Arena.json in this
			// folder.
			const std::filesystem::path File = ContentDir / "Maps" / (FString(Name).ToUtf8() + ".json");
			ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(R"({"Class": "/Script/Engine.World",
				"WorldSettings": {"DefaultGameMode": "/Script/EngineTests.EngineTestGameMode"}})"),
				*FString(File.string().c_str())));
		}
		FAssetLoader::SetContentDirOverride(FString(ContentDir.string().c_str()));
		// The default map lives on the class default object, which the whole process shares, so
		// the old value is kept for TearDown.
		PreviousDefaultMap = GetDefault<UGameMapsSettings>()->GameDefaultMap;
		GetMutableDefault<UGameMapsSettings>()->GameDefaultMap = TEXT("/Game/Maps/Lobby");

		// GEngine is global too: the test engine takes its place before the game instance starts,
		// and TearDown puts the earlier one back.
		PreviousEngine = GEngine;
		Engine = NewObject<UGameEngine>(GetTransientPackage(), UGameEngine::StaticClass());
		Engine->AddToRoot();
		GEngine = Engine;
		GameInstance = NewObject<UGameInstance>(Engine);
		Engine->GameInstance = GameInstance;
		GameInstance->InitializeStandalone();
		FString Error;
		ASSERT_NE(GameInstance->CreateInitialPlayer(Error), nullptr) << Error.ToUtf8();
	}

	void TearDown() override
	{
		// The other world goes first, while the test engine is still in GEngine. The engine exits
		// next, and only then loses its root, so that the collection below can reclaim it.
		if (OtherWorld)
		{
			OtherWorld->DestroyWorld(false);
		}
		Engine->PreExit();
		GEngine = PreviousEngine;
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		CollectGarbage();
		GetMutableDefault<UGameMapsSettings>()->GameDefaultMap = PreviousDefaultMap;
		FAssetLoader::SetContentDirOverride(FString());
		// With an error code remove_all does not throw, so a file still in use cannot fail the
		// teardown.
		std::error_code Ignored;
		std::filesystem::remove_all(ContentDir, Ignored);
	}

	// A world outside the engine with the test game mode, optionally listening on a free loopback port.
	UWorld* MakeOtherWorld()
	{
		OtherWorld = UWorld::CreateWorld(EWorldType::Game, false);
		// The game mode is spawned and set before the actors are initialized and play begins, as
		// this world is built by hand and not through the engine's Browse.
		OtherWorld->AuthorityGameMode = UGameInstance::SpawnGameMode(AEngineTestGameMode::StaticClass(), OtherWorld);
		OtherWorld->InitializeActorsForPlay(FURL());
		OtherWorld->BeginPlay();
		return OtherWorld;
	}

	// Real sockets on the real clock: the engine and the other world tick until Done, for at most three seconds.
	bool TickUntil(const std::function<bool()>& Done)
	{
		// 300 frames with a sleep of 10 ms each make the three seconds. Done is asked before each
		// frame and once more after the loop, so what the last frame brought still counts.
		for (int32 Frame = 0; Frame < 300 && !Done(); ++Frame)
		{
			Engine->Tick(0.01f, false);
			if (OtherWorld)
			{
				// The engine does not tick a world made outside it, so its side of the connection
				// moves only here.
				OtherWorld->Tick(LEVELTICK_All, 0.01f);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return Done();
	}

	// Looked up at each call: travel replaces the context's world, so a world pointer taken before
	// a map change must not be used after it.
	FWorldContext& Context() { return *GameInstance->GetWorldContext(); }

	std::filesystem::path ContentDir;
	FString PreviousDefaultMap;
	UEngine* PreviousEngine = nullptr;
	UGameEngine* Engine = nullptr;
	UGameInstance* GameInstance = nullptr;
	// Whatever world is put here is ticked by TickUntil and destroyed by TearDown.
	UWorld* OtherWorld = nullptr;
};

TEST_F(EngineNetTravelTest, ListeningServerListensAgainOnTheSamePortAfterAMapChange)
{
	FString Error;
	ASSERT_EQ(Engine->Browse(Context(), FURL(TEXT("/Game/Maps/Arena?listen")), Error), EBrowseReturnVal::Success) << Error.ToUtf8();
	FURL ListenURL;
	// Port 0 lets the system pick a free port; the number it chose is read from the driver below.
	ListenURL.Port = 0;
	ASSERT_TRUE(Engine->ListenForClients(Context().World(), ListenURL, Error)) << Error.ToUtf8();
	const uint16 Port = Context().World()->GetNetDriver()->GetLocalPort();
	ASSERT_NE(Port, 0);

	// The travel is only requested here; the single tick that follows must carry it out, since the
	// new world is examined straight after.
	GameInstance->SetTravelURL(TEXT("/Game/Maps/Lobby?listen"), TRAVEL_Absolute);
	Engine->Tick(0.01f, false);
	UWorld* Lobby = Context().World();
	ASSERT_NE(Lobby, nullptr);
	EXPECT_EQ(Lobby->GetMapName(), TEXT("Lobby"));
	UNetDriver* Driver = Lobby->GetNetDriver();
	ASSERT_NE(Driver, nullptr);
	EXPECT_TRUE(Driver->IsServer());
	// The first listen asked for port 0, so an equal port shows that the number in use was carried
	// over, not the one requested.
	EXPECT_EQ(Driver->GetLocalPort(), Port);

	// A player can join the new map on the old port.
	UWorld* ClientWorld = UWorld::CreateWorld(EWorldType::Game, false);
	// Handed to the fixture before anything can fail, so the world is ticked and cleaned up in
	// either case.
	OtherWorld = ClientWorld;
	ClientWorld->InitializeActorsForPlay(FURL());
	ClientWorld->BeginPlay();
	UNetDriver* ClientDriver = NewObject<UNetDriver>(ClientWorld);
	ASSERT_TRUE(ClientDriver->InitConnect(ClientWorld, FURL(*FString::Printf(TEXT("127.0.0.1:%d"), Port)), Error)) << Error.ToUtf8();
	// Waiting for the player controller proves a completed join, not just an open connection.
	EXPECT_TRUE(TickUntil([ClientDriver] { return ClientDriver->ServerConnection->PlayerController != nullptr; }));
	EXPECT_EQ(Driver->ClientConnections.Num(), 1);
}

TEST_F(EngineNetTravelTest, ClientWhoseServerGoesAwayTravelsToTheMenuMapWithTheReason)
{
	UWorld* ServerWorld = MakeOtherWorld();
	FURL ListenURL;
	ListenURL.Port = 0;
	FString Error;
	ASSERT_TRUE(Engine->ListenForClients(ServerWorld, ListenURL, Error)) << Error.ToUtf8();
	const int32 Port = ServerWorld->GetNetDriver()->GetLocalPort();
	// Success means only that connecting has begun: the world already has its driver, but the
	// connection is established during the ticks below.
	ASSERT_EQ(Engine->Browse(Context(), FURL(*FString::Printf(TEXT("127.0.0.1:%d?UniqueId=ann"), Port)), Error), EBrowseReturnVal::Success)
		<< Error.ToUtf8();
	UNetDriver* ClientDriver = Context().World()->GetNetDriver();
	ASSERT_TRUE(TickUntil([ClientDriver] { return ClientDriver->IsConnectedToServer(); }));

	ServerWorld->GetNetDriver()->Shutdown(TEXT("The server is restarting."));
	// The world is fetched afresh on each check and may be null between maps. The client's old
	// driver is not touched again after this point.
	ASSERT_TRUE(TickUntil([this] { return Context().World() && Context().World()->GetMapName() == TEXT("Lobby"); }));
	EXPECT_EQ(GameInstance->ReturnToMainMenuReason.ToString(), FString(TEXT("The server is restarting.")));
	// The menu map runs without a connection.
	EXPECT_EQ(Context().World()->GetNetDriver(), nullptr);
}
} // namespace
