/*
 * Builds a small server world for the persistence tests and takes it down again. The command line
 * and the fake transport are set before the world is created, so nothing the world starts can
 * reach the real saved folder or the network. Tests then act on the game mode and call Pump, which
 * moves the clock, timers and HTTP client together, and the remaining helpers compare the posted
 * requests with the record files.
 */
#pragma once

#include "Core/Guid.h"
#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"
#include "Http/FakeHttpTransport.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// A server game mode in a world of its own, with its saved folder in a temporary directory, a scripted account
// database behind the HTTP client and a hand-driven clock. One admitted player ("acc-1") is signed in with a pawn.
class FOstrelGameModePersistenceTest : public ::testing::Test
{
protected:
	// Has to be https, since the game mode holds back posts to a plain http address.
	static constexpr const TCHAR* ServiceURL = TEXT("https://db.test/ostrel");
	static constexpr const TCHAR* ServerKey = TEXT("server-key-for-tests-0123456789abcdef");

	void SetUp() override
	{
		// Held in a member so that the switch lasts for the whole test and not just for SetUp.
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString(TEXT("-SavedDir=")) + FString(Temp.Path()));
		FHttpModule::Get().SetTransport(Fake.ToSharedPtr());

		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		// The world's own game mode, so that controllers get the game's player state; play is not begun.
		World->GetWorldSettings()->DefaultGameMode = AOstrelGameMode::StaticClass();
		ASSERT_TRUE(World->SetGameMode(World->URL));
		GameMode = Cast<AOstrelGameMode>(World->GetAuthGameMode());
		ASSERT_NE(GameMode, nullptr);
		GameMode->LoginDatabaseURL = ServiceURL;
		GameMode->LoginDatabaseServerKey = ServerKey;

		PC = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
		Pawn = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass()));
		ASSERT_TRUE(PC && Pawn);
		// The player state's class comes from the world's game mode, so this must follow
		// SetGameMode; with another game mode the typed lookup below would give null.
		PC->InitPlayerState();
		PlayerState = PC->GetPlayerState<AOstrelPlayerState>();
		ASSERT_NE(PlayerState, nullptr);
		PC->Possess(Pawn);
		ASSERT_EQ(Pawn->GetController(), PC);

		// The session is entered directly in place of a login. The validated flag matters: without
		// it a progress snapshot is not saved.
		FOstrelAuthenticatedPlayerSession Session;
		Session.AccountId = TEXT("acc-1");
		Session.DisplayName = TEXT("Ann");
		Session.PlayerAddress = TEXT("127.0.0.1");
		Session.bLoginDatabaseValidated = true;
		GameMode->AuthenticatedSessions.Add(PC, Session);
	}

	// Also runs when SetUp stopped at a failed assertion, so the world may still be null. Garbage
	// is collected last, once the destroyed world no longer holds its actors.
	void TearDown() override
	{
		FHttpModule::Get().SetTransport(nullptr);
		if (World)
		{
			World->DestroyWorld(false);
			World = nullptr;
		}
		CollectGarbage();
	}

	// Moves the clock, the world's timers and the HTTP client along in steps of 0.05 s.
	void Pump(double Seconds)
	{
		// Pump(0.1) makes two steps and Pump(0.12) three, ending at 0.15. The small tolerance
		// stops rounding in the summed steps from adding one more.
		constexpr double Step = 0.05;
		for (double Elapsed = 0.0; Elapsed < Seconds - 1e-9; Elapsed += Step)
		{
			// The clock moves first so that timers and HTTP see the new time, and timers run
			// before HTTP so that a post started by a timer is seen by the HTTP tick of the same
			// step.
			Clock.Advance(Step);
			World->GetTimerManager().Tick(static_cast<float>(Step));
			FHttpModule::Get().GetHttpManager().Tick(static_cast<float>(Step));
		}
	}

	FString URL(const TCHAR* Path) const { return FString(ServiceURL) + TEXT("/") + Path; }
	int32 Posts(const TCHAR* Path) const { return Fake->CountRequests(TEXT("POST"), URL(Path)); }

	std::filesystem::path PersistenceFolder() const { return Temp.Native() / "ServerPersistence"; }
	std::filesystem::path RecordFile(const FString& Id) const { return PersistenceFolder() / (Id.ToUtf8() + ".json"); }
	size_t CountRecordFiles() const
	{
		// With an error code a missing folder gives an empty iteration and a count of 0 instead of
		// an exception, which tests that expect no record depend on.
		std::error_code Error;
		size_t Count = 0;
		for (const auto& Entry : std::filesystem::directory_iterator(PersistenceFolder(), Error))
		{
			Count += Entry.is_regular_file() ? 1 : 0;
		}
		return Count;
	}

	static FString NewId() { return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens); }

	// Declared first and so destroyed last, after the command line that names this directory.
	PlatformTest::FScopedTempDir Temp;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
	FTestClock Clock;
	TSharedRef<FFakeHttpTransport> Fake = MakeShared<FFakeHttpTransport>();
	UWorld* World = nullptr;
	AOstrelGameMode* GameMode = nullptr;
	APlayerController* PC = nullptr;
	AOstrelPlayer* Pawn = nullptr;
	AOstrelPlayerState* PlayerState = nullptr;
};
