#pragma once

#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Net/LoopbackNetwork.h"
#include "Net/URL.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A dedicated server whose game mode hands out the game's player controller and player state, and one client
// joined to it, all in one process on the in-process network and ticked together on a test clock. A client game
// instance given before SetUp (ClientGameInstance) becomes the client world's.
class FOstrelPlayerNetFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ServerEndpoint = Network.CreateEndpoint(7777);
		ServerWorld = UWorld::CreateWorld(EWorldType::Game, false);
		AGameModeBase* GameMode = UGameInstance::SpawnGameMode(AGameModeBase::StaticClass(), ServerWorld);
		ASSERT_NE(GameMode, nullptr);
		GameMode->PlayerControllerClass = AOstrelPlayerController::StaticClass();
		GameMode->PlayerStateClass = AOstrelPlayerState::StaticClass();
		ServerWorld->AuthorityGameMode = GameMode;
		ServerWorld->InitializeActorsForPlay(FURL());
		ServerWorld->BeginPlay();
		ServerDriver = NewObject<UNetDriver>(ServerWorld);
		FString Error;
		ASSERT_TRUE(ServerDriver->InitListen(ServerWorld, FURL(TEXT("127.0.0.1:7777")), Error, ServerEndpoint.get())) << Error.ToUtf8();

		ClientEndpoint = Network.CreateEndpoint();
		ClientWorld = UWorld::CreateWorld(EWorldType::Game, false);
		if (ClientGameInstance)
		{
			ClientWorld->SetGameInstance(ClientGameInstance);
		}
		ClientWorld->InitializeActorsForPlay(FURL());
		ClientWorld->BeginPlay();
		ClientDriver = NewObject<UNetDriver>(ClientWorld);
		ClientDriver->ClientSettings.UniqueId = TEXT("player");
		ASSERT_TRUE(ClientDriver->InitConnect(ClientWorld, FURL(TEXT("127.0.0.1:7777")), Error, ClientEndpoint.get())) << Error.ToUtf8();
		ASSERT_TRUE(RunUntil([this] { return ClientDriver->ServerConnection->PlayerController != nullptr; }));

		ASSERT_EQ(ServerDriver->ClientConnections.Num(), 1);
		ServerController = Cast<AOstrelPlayerController>(ServerDriver->ClientConnections[0]->PlayerController.Get());
		ASSERT_NE(ServerController, nullptr);
		ClientController = Cast<AOstrelPlayerController>(ClientDriver->ServerConnection->PlayerController.Get());
		ASSERT_NE(ClientController, nullptr);
		ServerState = ServerController->GetPlayerState<AOstrelPlayerState>();
		ASSERT_NE(ServerState, nullptr);
		ASSERT_TRUE(RunUntil([this] { return ClientCopy(ServerState) != nullptr; }));
		ClientState = ClientCopy(ServerState);
	}

	void TearDown() override
	{
		if (ClientWorld)
		{
			ClientWorld->DestroyWorld(false);
		}
		if (ServerWorld)
		{
			ServerWorld->DestroyWorld(false);
		}
		CollectGarbage();
	}

	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds = 3.0, double Step = 0.01)
	{
		for (double Elapsed = 0.0; !Done() && Elapsed < MaxSeconds; Elapsed += Step)
		{
			Clock.Advance(Step);
			ServerWorld->Tick(LEVELTICK_All, static_cast<float>(Step));
			ClientWorld->Tick(LEVELTICK_All, static_cast<float>(Step));
		}
		return Done();
	}

	// Ticks both worlds for a while, for checks that something did not happen.
	void RunFor(double Seconds) { RunUntil([] { return false; }, Seconds); }

	// The client's copy of a server actor, found through the net GUIDs.
	template <typename T>
	T* ClientCopy(const T* ServerActor) const
	{
		const uint32 NetGUID = ServerDriver->GetPackageMap().FindNetGUID(ServerActor);
		return NetGUID ? Cast<T>(ClientDriver->GetPackageMap().GetActorFromNetGUID(NetGUID)) : nullptr;
	}

	FTestClock Clock{5000.0};
	FLoopbackNetwork Network{3};
	std::unique_ptr<FLoopbackTransport> ServerEndpoint;
	std::unique_ptr<FLoopbackTransport> ClientEndpoint;
	UGameInstance* ClientGameInstance = nullptr;
	UWorld* ServerWorld = nullptr;
	UNetDriver* ServerDriver = nullptr;
	UWorld* ClientWorld = nullptr;
	UNetDriver* ClientDriver = nullptr;
	AOstrelPlayerController* ServerController = nullptr;
	AOstrelPlayerController* ClientController = nullptr;
	AOstrelPlayerState* ServerState = nullptr;
	AOstrelPlayerState* ClientState = nullptr;
};
