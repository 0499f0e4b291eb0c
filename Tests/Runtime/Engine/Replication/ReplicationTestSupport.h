#pragma once

#include "Runtime/Engine/Replication/ReplicationTestTypes.h"

#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Net/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <deque>

// A server world with the test game mode and client worlds, all in one process on an in-process network, ticked
// together on a test clock.
class FReplicationTest : public ::testing::Test
{
protected:
	struct FClient
	{
		UWorld* World = nullptr;
		UNetDriver* Driver = nullptr;
		std::unique_ptr<FLoopbackTransport> Endpoint;
	};

	void SetUp() override
	{
		ServerEndpoint = Network.CreateEndpoint(7777);
		ServerWorld = UWorld::CreateWorld(EWorldType::Game, false);
		GameMode = Cast<AReplTestGameMode>(UGameInstance::SpawnGameMode(AReplTestGameMode::StaticClass(), ServerWorld));
		ASSERT_NE(GameMode, nullptr);
		ServerWorld->AuthorityGameMode = GameMode;
		ServerWorld->InitializeActorsForPlay(FURL());
		ServerWorld->BeginPlay();
		ServerDriver = NewObject<UNetDriver>(ServerWorld);
		FString Error;
		ASSERT_TRUE(ServerDriver->InitListen(ServerWorld, FURL(TEXT("127.0.0.1:7777")), Error, ServerEndpoint.get())) << Error.ToUtf8();
	}

	void TearDown() override
	{
		for (FClient& Client : Clients)
		{
			Client.World->DestroyWorld(false);
		}
		Clients.clear();
		ServerWorld->DestroyWorld(false);
		CollectGarbage();
	}

	// A client world connecting with the URL's options; runs until it joined (or the time is up).
	FClient& AddClient(const FString& Options = FString(), const FString& UniqueId = FString(TEXT("player")), bool bWaitForJoin = true,
		UGameInstance* GameInstance = nullptr)
	{
		Clients.emplace_back();
		FClient& Client = Clients.back();
		Client.Endpoint = Network.CreateEndpoint();
		Client.World = UWorld::CreateWorld(EWorldType::Game, false);
		Client.World->SetGameInstance(GameInstance);
		Client.World->InitializeActorsForPlay(FURL());
		Client.World->BeginPlay();
		Client.Driver = NewObject<UNetDriver>(Client.World);
		Client.Driver->ClientSettings.UniqueId = UniqueId;
		FString Error;
		EXPECT_TRUE(Client.Driver->InitConnect(Client.World, FURL(*(FString(TEXT("127.0.0.1:7777")) + Options)), Error, Client.Endpoint.get()))
			<< Error.ToUtf8();
		if (bWaitForJoin)
		{
			RunUntil([&Client] { return Client.Driver->ServerConnection->PlayerController != nullptr; }, 3.0);
		}
		return Client;
	}

	// Ticks every world Step seconds apart.
	void Run(double Seconds, double Step = 0.01)
	{
		for (double Elapsed = 0.0; Elapsed < Seconds; Elapsed += Step)
		{
			TickOnce(Step);
		}
	}

	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds, double Step = 0.01)
	{
		for (double Elapsed = 0.0; !Done() && Elapsed < MaxSeconds; Elapsed += Step)
		{
			TickOnce(Step);
		}
		return Done();
	}

	void TickOnce(double Step)
	{
		Clock.Advance(Step);
		ServerWorld->Tick(LEVELTICK_All, static_cast<float>(Step));
		for (FClient& Client : Clients)
		{
			Client.World->Tick(LEVELTICK_All, static_cast<float>(Step));
		}
	}

	// The server's controller of a client (by join order).
	APlayerController* ServerController(int32 Index) const
	{
		const UNetConnection* Connection = ServerDriver->ClientConnections.IsValidIndex(Index) ? ServerDriver->ClientConnections[Index].Get() : nullptr;
		return Connection ? Connection->PlayerController.Get() : nullptr;
	}

	// The client's copy of a server actor, found through the net GUIDs.
	template <typename T>
	T* ClientCopy(const FClient& Client, const AActor* ServerActor)
	{
		const uint32 NetGUID = ServerDriver->GetPackageMap().FindNetGUID(ServerActor);
		return NetGUID ? Cast<T>(Client.Driver->GetPackageMap().GetActorFromNetGUID(NetGUID)) : nullptr;
	}

	AReplTestActor* SpawnServerActor(AActor* Owner = nullptr)
	{
		FActorSpawnParameters Parameters;
		Parameters.Owner = Owner;
		return ServerWorld->SpawnActor<AReplTestActor>(AReplTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
	}

	FTestClock Clock{5000.0};
	FLoopbackNetwork Network{3};
	std::unique_ptr<FLoopbackTransport> ServerEndpoint;
	UWorld* ServerWorld = nullptr;
	AReplTestGameMode* GameMode = nullptr;
	UNetDriver* ServerDriver = nullptr;
	// A deque, so references to earlier clients stay valid as more join.
	std::deque<FClient> Clients;
};
