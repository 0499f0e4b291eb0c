#pragma once

#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Support/LoopbackTestSession.h"

#include <gtest/gtest.h>

#include <functional>

// A dedicated server whose game mode hands out the game's player controller and player state, and one client
// joined to it, all in one process on the in-process network and ticked together on a test clock. A client game
// instance given before SetUp (ClientGameInstance) becomes the client world's.
class FOstrelPlayerNetFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ServerWorld = Session.CreateServerWorld(AGameModeBase::StaticClass(), [](AGameModeBase& GameMode) {
			GameMode.PlayerControllerClass = AOstrelPlayerController::StaticClass();
			GameMode.PlayerStateClass = AOstrelPlayerState::StaticClass();
		});
		ASSERT_NE(ServerWorld, nullptr);
		FString Error;
		ASSERT_TRUE(Session.Listen(ServerWorld, Error)) << Error.ToUtf8();
		ServerDriver = Session.ServerDriver;

		FLoopbackTestSession::FClient& Client = Session.AddClient(FString(), TEXT("player"), ClientGameInstance, Error);
		ClientWorld = Client.World;
		ClientDriver = Client.Driver;
		ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
		ASSERT_TRUE(RunUntil([&Client] { return FLoopbackTestSession::HasJoined(Client); }));

		ASSERT_EQ(ServerDriver->ClientConnections.Num(), 1);
		ServerController = Cast<AOstrelPlayerController>(Session.ServerController(0));
		ASSERT_NE(ServerController, nullptr);
		ClientController = Cast<AOstrelPlayerController>(ClientDriver->ServerConnection->PlayerController.Get());
		ASSERT_NE(ClientController, nullptr);
		ServerState = ServerController->GetPlayerState<AOstrelPlayerState>();
		ASSERT_NE(ServerState, nullptr);
		ASSERT_TRUE(RunUntil([this] { return ClientCopy(ServerState) != nullptr; }));
		ClientState = ClientCopy(ServerState);
	}

	void TearDown() override { Session.Shutdown(); }

	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds = 3.0, double Step = 0.01) { return Session.RunUntil(Done, MaxSeconds, Step); }

	// Ticks both worlds for a while, for checks that something did not happen.
	void RunFor(double Seconds) { RunUntil([] { return false; }, Seconds); }

	// The client's copy of a server actor, found through the net GUIDs.
	template <typename T>
	T* ClientCopy(const T* ServerActor) const
	{
		return Session.ClientCopy<T>(Session.Clients.front(), ServerActor);
	}

	FLoopbackTestSession Session;
	FTestClock& Clock = Session.GetClock();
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
