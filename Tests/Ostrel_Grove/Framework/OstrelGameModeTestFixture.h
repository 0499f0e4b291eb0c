#pragma once

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Http/FakeHttpTransport.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "Net/URL.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

// The official server's game mode in a dedicated-server world whose public address is already resolved, with the
// account database behind a scripted fake transport, a test clock, a temporary saved folder and a log capture.
// Players join through the engine's Login and the game mode's PostLogin, each on its own net connection with a
// server session handed over by the game instance, as an encrypted join leaves it.
class FOstrelGameModeTest : public ::testing::Test
{
protected:
	static constexpr const TCHAR* ServiceURL = TEXT("https://accounts.test/ostrel");
	static constexpr const TCHAR* ServerKey = TEXT("server-key-0123456789abcdef0123456789");
	static constexpr const TCHAR* PublicIP = TEXT("203.0.113.7");

	void SetUp() override
	{
		ASSERT_TRUE(Temp.IsValid());
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString(TEXT("-SavedDir=")) + Temp.Path());
		Fake = MakeShared<FFakeHttpTransport>();
		FHttpModule::Get().SetTransport(Fake.ToSharedPtr());
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		World->SetNetMode(NM_DedicatedServer);
		GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		WorldContext.WorldType = EWorldType::Game;
		WorldContext.SetCurrentWorld(World);
		GameInstance->InitializeWithContext(WorldContext);
		World->SetGameInstance(GameInstance);
		GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), World));
		ASSERT_NE(GameMode, nullptr);
		World->AuthorityGameMode = GameMode;
		FString Error;
		GameMode->InitGame(TEXT("Lvl_Test"), FString(), Error);
		ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
		ASSERT_NE(GameMode->GameSession, nullptr);
		GameMode->GameSession->MaxPlayers = 0;
		GameMode->LoginDatabaseURL = ServiceURL;
		GameMode->LoginDatabaseServerKey = ServerKey;
		GameMode->AuthorisedServerIP = PublicIP;
		GameMode->ResolvedPublicIP = PublicIP;
		GameMode->bPublicIPResolved = true;
		// Requests nobody scripted stay unanswered, as a service that is slow to reply.
		Fake->SetDefaultReply(FFakeHttpReply::NeverAnswer());
	}

	// Begins play as the server's start-up does.
	void StartPlay()
	{
		World->InitializeActorsForPlay(FURL());
		World->BeginPlay();
		// The lookup started by play has no answer here; the tests' server already knows its address.
		GameMode->ResolvedPublicIP = PublicIP;
		GameMode->bPublicIPResolved = true;
		Fake->ClearRequestLog();
	}

	void TearDown() override
	{
		if (World)
		{
			World->DestroyWorld(false);
			World = nullptr;
		}
		CollectGarbage();
		FHttpModule::Get().SetTransport(nullptr);
	}

	// A 43-character server session, distinct per seed.
	static FString MakeServerSession(int32 Seed)
	{
		FString Session = FString::Printf(TEXT("session-%04d-"), Seed);
		while (Session.Len() < FOstrelSessionLease::ServerSessionLength)
		{
			Session += TEXT("x");
		}
		return Session;
	}

	// A logged-in controller on its own connection; ServerSession (when not empty) is waiting for it at the game
	// instance. PostLogin is left to the test.
	APlayerController* LoginPlayer(const FString& ServerSession)
	{
		UNetConnection* Connection = NewObject<UNetConnection>(GetTransientPackage());
		FString Error;
		APlayerController* PC = GameMode->Login(Connection, ROLE_AutonomousProxy, FString(), FString(), FString(TEXT("player")), Error);
		EXPECT_NE(PC, nullptr) << Error.ToUtf8();
		if (PC)
		{
			PC->SetPlayer(Connection);
		}
		if (!ServerSession.IsEmpty())
		{
			GameInstance->ServerHandshakeSessions.Add(TWeakObjectPtr<UNetConnection>(Connection),
				FOstrelServerHandshakeSession{ServerSession, FPlatformTime::Seconds() + UOstrelGameInstance::HandshakeSessionLifetimeSeconds});
		}
		return PC;
	}

	FString ValidateURL() const { return FString(ServiceURL) + TEXT("/validate"); }
	FString ProfileURL() const { return FString(ServiceURL) + TEXT("/profile"); }

	// Lets the fake transport answer whatever is due.
	static void PumpHttp() { FHttpModule::Get().GetHttpManager().Tick(0.0f); }

	static FString ValidReply(const FString& AccountId, const FString& DisplayName = FString(TEXT("Ann")))
	{
		return FString::Printf(TEXT("{\"valid\":true,\"account_id\":\"%s\",\"display_name\":\"%s\"}"), *AccountId, *DisplayName);
	}

	// Logs in with a fresh session, answers its validation with Reply and pumps it through.
	APlayerController* JoinWithValidationReply(int32 Seed, const FFakeHttpReply& Reply)
	{
		Fake->AddReply(TEXT("POST"), ValidateURL(), Reply);
		APlayerController* PC = LoginPlayer(MakeServerSession(Seed));
		GameMode->PostLogin(PC);
		PumpHttp();
		return PC;
	}

	bool IsHeld(APlayerController* PC) const { return GameMode->PlayersAwaitingLogin.Contains(TWeakObjectPtr<APlayerController>(PC)); }
	bool HasSession(APlayerController* PC) const
	{
		return GameMode->AuthenticatedSessions.Contains(TWeakObjectPtr<APlayerController>(PC));
	}
	bool HasLease(APlayerController* PC) const { return GameMode->SessionLeases.Contains(TWeakObjectPtr<APlayerController>(PC)); }
	bool WasSentBack(const FString& Reason) const { return Log.Contains(FString(TEXT("Ostrel connection ended: ")) + Reason); }

	PlatformTest::FScopedTempDir Temp;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
	FTestClock Clock{1000.0};
	FLogCapture Log;
	TSharedRef<FFakeHttpTransport> Fake = MakeShared<FFakeHttpTransport>();
	FWorldContext WorldContext;
	UWorld* World = nullptr;
	UOstrelGameInstance* GameInstance = nullptr;
	AOstrelGameMode* GameMode = nullptr;
};
