#pragma once

#include "Ostrel_Grove/Framework/OstrelGameModeTestFixture.h"

#include "Core/Base64.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Replication/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <functional>
#include <memory>
#include <vector>

// The official server with its level generator listening on the in-process network, the account service answering
// its join redemptions and validations, and clients that join it with their credential and key, all ticked together.
class FOstrelGameModeJoinTest : public FOstrelGameModeTest
{
protected:
	static constexpr uint16 ServerPort = 7777;

	// One joining client: its own world, game instance (with a local player when asked) and net driver.
	struct FJoiningClient
	{
		std::unique_ptr<FLoopbackTransport> Endpoint;
		UWorld* World = nullptr;
		UOstrelGameInstance* Instance = nullptr;
		UNetDriver* Driver = nullptr;
	};

	static FString JoinCredential()
	{
		FString Token = TEXT("join-credential-");
		while (Token.Len() < 43)
		{
			Token += TEXT("c");
		}
		return Token;
	}

	static TArray<uint8> ConnectionKey()
	{
		TArray<uint8> Key;
		for (int32 Index = 0; Index < 32; ++Index)
		{
			Key.Add(static_cast<uint8>(0xA0 + Index));
		}
		return Key;
	}

	void SetUp() override
	{
		FOstrelGameModeTest::SetUp();
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelId = EOstrelLevelId::Level0;
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		Generator->CurrentTheme = Theme;
		StartPlay();
		ServerEndpoint = Network.CreateEndpoint(ServerPort);
		ServerDriver = NewObject<UNetDriver>(World);
		FString Error;
		ASSERT_TRUE(ServerDriver->InitListen(World, FURL(TEXT("127.0.0.1:7777")), Error, ServerEndpoint.get())) << Error.ToUtf8();
		ASSERT_TRUE(World->IsNetMode(NM_DedicatedServer));
		AnswerJoinsAs(1, TEXT("acct-1"), TEXT("Ann"));
	}

	void TearDown() override
	{
		for (FJoiningClient& Client : Clients)
		{
			Client.World->DestroyWorld(false);
		}
		Clients.clear();
		ClientWorld = nullptr;
		FOstrelGameModeTest::TearDown();
	}

	// The service's answers to the next join: its server session and, at validation, its account.
	void AnswerJoinsAs(int32 SessionSeed, const TCHAR* AccountId, const TCHAR* DisplayName)
	{
		Fake->SetRouteReply(TEXT("POST"), FString(ServiceURL) + TEXT("/join/redeem"),
			FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"server_session\":\"%s\",\"encryption_key\":\"%s\"}"),
											 *MakeServerSession(SessionSeed), *FBase64::Encode(ConnectionKey()))));
		Fake->SetRouteReply(TEXT("POST"), ValidateURL(), FFakeHttpReply::Respond(200, ValidReply(AccountId, DisplayName)));
	}

	// A client holding the key the service granted it, travelling with the matching credential. The first one is
	// also ClientWorld, ClientInstance and ClientDriver.
	FJoiningClient& ConnectClient(bool bWithLocalPlayer = false)
	{
		FJoiningClient& Client = Clients.emplace_back();
		Client.Endpoint = Network.CreateEndpoint();
		Client.World = UWorld::CreateWorld(EWorldType::Game, false);
		Client.Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		Client.Instance->JoinToken = JoinCredential();
		Client.Instance->JoinEncryptionKey = ConnectionKey();
		Client.Instance->JoinCredentialExpiresAt = FPlatformTime::Seconds() + 30.0;
		if (bWithLocalPlayer)
		{
			FString Error;
			EXPECT_NE(Client.Instance->CreateLocalPlayer(0, Error, false), nullptr) << Error.ToUtf8();
		}
		Client.World->SetGameInstance(Client.Instance);
		Client.World->InitializeActorsForPlay(FURL());
		Client.World->BeginPlay();
		Client.Driver = NewObject<UNetDriver>(Client.World);
		Client.Driver->ClientSettings.UniqueId = FString::Printf(TEXT("player%d"), static_cast<int32>(Clients.size()));
		FString Error;
		EXPECT_TRUE(Client.Driver->InitConnect(Client.World,
			FURL(*(FString(TEXT("127.0.0.1:7777?EncryptionToken=")) + JoinCredential())), Error, Client.Endpoint.get()))
			<< Error.ToUtf8();
		ClientWorld = Clients.front().World;
		ClientInstance = Clients.front().Instance;
		ClientDriver = Clients.front().Driver;
		return Client;
	}

	void TickOnce(double Step)
	{
		Clock.Advance(Step);
		PumpHttp();
		World->Tick(LEVELTICK_All, static_cast<float>(Step));
		for (FJoiningClient& Client : Clients)
		{
			Client.World->Tick(LEVELTICK_All, static_cast<float>(Step));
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

	APlayerController* ServerController(int32 Index = 0) const
	{
		const UNetConnection* Connection =
			ServerDriver->ClientConnections.IsValidIndex(Index) ? ServerDriver->ClientConnections[Index].Get() : nullptr;
		return Connection ? Connection->PlayerController.Get() : nullptr;
	}

	// A client's copy of a server actor, found through the net GUIDs.
	template <typename T>
	T* ClientCopyIn(const FJoiningClient& Client, const T* ServerActor) const
	{
		const uint32 NetGUID = ServerDriver->GetPackageMap().FindNetGUID(ServerActor);
		return NetGUID ? Cast<T>(Client.Driver->GetPackageMap().GetActorFromNetGUID(NetGUID)) : nullptr;
	}
	template <typename T>
	T* ClientCopy(const T* ServerActor) const
	{
		return Clients.empty() ? nullptr : ClientCopyIn(Clients.front(), ServerActor);
	}

	FLoopbackNetwork Network{7};
	std::unique_ptr<FLoopbackTransport> ServerEndpoint;
	UNetDriver* ServerDriver = nullptr;
	std::vector<FJoiningClient> Clients;
	UNetDriver* ClientDriver = nullptr;
	UWorld* ClientWorld = nullptr;
	UOstrelGameInstance* ClientInstance = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
};
