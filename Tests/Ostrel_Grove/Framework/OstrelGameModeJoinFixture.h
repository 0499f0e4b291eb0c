#pragma once

#include "Ostrel_Grove/Framework/OstrelGameModeTestFixture.h"

#include "Core/Base64.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Replication/NetDriver.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Support/LoopbackTestSession.h"

#include <deque>
#include <functional>

// The official server with its level generator listening on the in-process network, the account service answering
// its join redemptions and validations, and clients that join it with their credential and key, all ticked together.
class FOstrelGameModeJoinTest : public FOstrelGameModeTest
{
protected:
	static constexpr uint16 ServerPort = 7777;

	// One joining client: its session client (world, net driver) and its game instance, with a local player when
	// asked.
	struct FJoiningClient
	{
		FLoopbackTestSession::FClient* Session = nullptr;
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
		// The shipped Level 0: a dedicated server commits arrivals only into levels its registry names.
		UOstrelLevelTheme* Theme = GameInstance->FindRegisteredThemeByStableId(TEXT("Level0"));
		ASSERT_NE(Theme, nullptr);
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		Generator->CurrentTheme = Theme;
		StartPlay();
		FString Error;
		ASSERT_TRUE(Session.Listen(World, Error)) << Error.ToUtf8();
		ServerDriver = Session.ServerDriver;
		Session.BeforeWorldsTick = [] { PumpHttp(); };
		ASSERT_TRUE(World->IsNetMode(NM_DedicatedServer));
		AnswerJoinsAs(1, TEXT("acct-1"), TEXT("Ann"));
	}

	void TearDown() override
	{
		Session.Shutdown();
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
		Client.Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		Client.Instance->JoinToken = JoinCredential();
		Client.Instance->JoinEncryptionKey = ConnectionKey();
		Client.Instance->JoinCredentialExpiresAt = FPlatformTime::Seconds() + 30.0;
		FString Error;
		if (bWithLocalPlayer)
		{
			EXPECT_NE(Client.Instance->CreateLocalPlayer(0, Error, false), nullptr) << Error.ToUtf8();
		}
		Client.Session = &Session.AddClient(FString(TEXT("?EncryptionToken=")) + JoinCredential(),
			FString::Printf(TEXT("player%d"), static_cast<int32>(Clients.size())), Client.Instance, Error);
		EXPECT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
		Client.World = Client.Session->World;
		Client.Driver = Client.Session->Driver;
		ClientWorld = Clients.front().World;
		ClientInstance = Clients.front().Instance;
		ClientDriver = Clients.front().Driver;
		return Client;
	}

	// Joins, validates and releases one player; its pawn and its controller on the client.
	APlayerController* JoinAndRelease(int32 Index, bool bWithLocalPlayer)
	{
		FJoiningClient& Client = ConnectClient(bWithLocalPlayer);
		EXPECT_TRUE(RunUntil([this, Index] { return ServerController(Index) && HasLease(ServerController(Index)); }, 5.0));
		APlayerController* PC = ServerController(Index);
		if (!PC)
		{
			return nullptr;
		}
		Cast<AOstrelPlayerState>(PC->GetPlayerState())->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
		// The profile reply gives the player its life before the pawn is placed.
		GameMode->PlayerLifeIds.Add(TWeakObjectPtr<APlayerController>(PC), Index + 1);
		GameMode->FinalizePlayerLogin(PC);
		UNetDriver* Driver = Client.Driver;
		EXPECT_TRUE(RunUntil([Driver] { return Driver->ServerConnection && Driver->ServerConnection->PlayerController &&
												 Driver->ServerConnection->PlayerController->GetPawn(); },
			5.0));
		return Driver->ServerConnection ? Driver->ServerConnection->PlayerController.Get() : nullptr;
	}

	void TickOnce(double Step) { Session.TickOnce(Step); }

	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds, double Step = 0.01) { return Session.RunUntil(Done, MaxSeconds, Step); }

	APlayerController* ServerController(int32 Index = 0) const { return Session.ServerController(Index); }

	// A client's copy of a server actor, found through the net GUIDs.
	template <typename T>
	T* ClientCopyIn(const FJoiningClient& Client, const T* ServerActor) const
	{
		return Session.ClientCopy<T>(*Client.Session, ServerActor);
	}
	template <typename T>
	T* ClientCopy(const T* ServerActor) const
	{
		return Clients.empty() ? nullptr : ClientCopyIn(Clients.front(), ServerActor);
	}

	FLoopbackTestSession Session{7, &Clock};
	UNetDriver* ServerDriver = nullptr;
	// A deque, so references to earlier clients stay valid as more join.
	std::deque<FJoiningClient> Clients;
	UNetDriver* ClientDriver = nullptr;
	UWorld* ClientWorld = nullptr;
	UOstrelGameInstance* ClientInstance = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
};
