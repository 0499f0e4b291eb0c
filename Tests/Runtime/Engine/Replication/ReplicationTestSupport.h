#pragma once

#include "Runtime/Engine/Replication/ReplicationTestTypes.h"

#include "Core/PlatformTime.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Net/LoopbackNetwork.h"
#include "Support/LoopbackTestSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <deque>

// A server world with the test game mode and client worlds, all in one process on an in-process network, ticked
// together on a test clock.
class FReplicationTest : public ::testing::Test
{
protected:
	using FClient = FLoopbackTestSession::FClient;

	FReplicationTest() = default;
	// A network whose losses and delays follow another seed.
	explicit FReplicationTest(uint64 NetworkSeed) : Session(NetworkSeed) {}

	void SetUp() override
	{
		ServerWorld = Session.CreateServerWorld(AReplTestGameMode::StaticClass());
		GameMode = ServerWorld ? Cast<AReplTestGameMode>(ServerWorld->GetAuthGameMode()) : nullptr;
		ASSERT_NE(GameMode, nullptr);
		FString Error;
		ASSERT_TRUE(Session.Listen(ServerWorld, Error)) << Error.ToUtf8();
		ServerDriver = Session.ServerDriver;
	}

	void TearDown() override { Session.Shutdown(); }

	// A client world connecting with the URL's options; runs until it joined (or the time is up).
	FClient& AddClient(const FString& Options = FString(), const FString& UniqueId = FString(TEXT("player")), bool bWaitForJoin = true,
		UGameInstance* GameInstance = nullptr)
	{
		FString Error;
		FClient& Client = Session.AddClient(Options, UniqueId, GameInstance, Error);
		EXPECT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
		if (bWaitForJoin)
		{
			RunUntil([&Client] { return FLoopbackTestSession::HasJoined(Client); }, 3.0);
		}
		return Client;
	}

	// Ticks every world Step seconds apart.
	void Run(double Seconds, double Step = 0.01) { Session.Run(Seconds, Step); }
	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds, double Step = 0.01) { return Session.RunUntil(Done, MaxSeconds, Step); }
	void TickOnce(double Step) { Session.TickOnce(Step); }

	APlayerController* ServerController(int32 Index) const { return Session.ServerController(Index); }

	template <typename T>
	T* ClientCopy(const FClient& Client, const AActor* ServerActor)
	{
		return Session.ClientCopy<T>(Client, ServerActor);
	}

	AReplTestActor* SpawnServerActor(AActor* Owner = nullptr)
	{
		FActorSpawnParameters Parameters;
		Parameters.Owner = Owner;
		return ServerWorld->SpawnActor<AReplTestActor>(AReplTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
	}

	FLoopbackTestSession Session;
	FTestClock& Clock = Session.GetClock();
	FLoopbackNetwork& Network = Session.Network;
	std::deque<FClient>& Clients = Session.Clients;
	UWorld* ServerWorld = nullptr;
	AReplTestGameMode* GameMode = nullptr;
	UNetDriver* ServerDriver = nullptr;
};
