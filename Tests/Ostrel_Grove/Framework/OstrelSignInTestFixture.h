#pragma once

#include "Core/PlatformMisc.h"
#include "Core/PlatformProcess.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Http/FakeHttpTransport.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelRememberedSession.h"
#include "Ostrel_Grove/Framework/OstrelSignInEventRecorder.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

// A client's game instance in its own world with a player controller, the account service behind a scripted fake
// transport, a test clock, temporary saved and per-user folders, and a recorder of the four sign-in events. The
// browser is a stand-in "xdg-open" first on PATH that writes down each address it is given.
class FOstrelSignInTest : public ::testing::Test
{
protected:
	static constexpr const TCHAR* ServiceURL = TEXT("https://accounts.test/ostrel");

	void SetUp() override
	{
		ASSERT_TRUE(Temp.IsValid());
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(
			FString::Printf(TEXT("-SavedDir=%s -UserDir=%s"), *Temp.Path("Saved"), *Temp.Path("User")));
		InstallBrowserStandIn();
		Fake = MakeShared<FFakeHttpTransport>();
		FHttpModule::Get().SetTransport(Fake);
		Fake->SetDefaultReply(FFakeHttpReply::NeverAnswer());
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		WorldContext.WorldType = EWorldType::Game;
		WorldContext.SetCurrentWorld(World);
		GameInstance->InitializeWithContext(WorldContext);
		World->SetGameInstance(GameInstance);
		GameInstance->LoginApiBaseURL = ServiceURL;
		GameInstance->MasterServerAddress = TEXT("203.0.113.7");
		Controller = World->SpawnActor<APlayerController>();
		ASSERT_NE(Controller, nullptr);
		Recorder = NewObject<USignInEventRecorder>(GetTransientPackage());
		Recorder->Listen(GameInstance);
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
		FPlatformMisc::SetEnvironmentVar(TEXT("PATH"), *SavedPath);
	}

	static FString URL(const TCHAR* Path) { return FString(ServiceURL) + TEXT("/") + Path; }

	// Lets the fake transport answer whatever is due.
	static void PumpHttp() { FHttpModule::Get().GetHttpManager().Tick(0.0f); }

	// Moves time on by Seconds: the clock, the game instance's timers, then the replies that came due.
	void Advance(double Seconds)
	{
		Clock.Advance(Seconds);
		GameInstance->GetTimerManager().Tick(static_cast<float>(Seconds));
		PumpHttp();
	}

	// A 43-character token of the remembered sign-in's alphabet, distinct per seed.
	static FString MakeToken(int32 Seed, TCHAR Fill = 't')
	{
		FString Token = FString::Printf(TEXT("tok-%04d_"), Seed);
		while (Token.Len() < 43)
		{
			Token.AppendChar(Fill);
		}
		return Token;
	}

	// The addresses the browser stand-in was asked to open, one line each, waiting up to 5 s for Count of them.
	std::vector<std::string> OpenedAddresses(size_t Count = 1) const
	{
		std::vector<std::string> Lines;
		for (int32 Attempt = 0; Attempt < 500; ++Attempt)
		{
			Lines.clear();
			std::ifstream Stream(Temp.Native() / "browser.txt");
			for (std::string Line; std::getline(Stream, Line);)
			{
				Lines.push_back(Line);
			}
			if (Lines.size() >= Count)
			{
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return Lines;
	}

	PlatformTest::FScopedTempDir Temp;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
	FTestClock Clock{1000.0};
	TSharedPtr<FFakeHttpTransport> Fake;
	FWorldContext WorldContext;
	UWorld* World = nullptr;
	UOstrelGameInstance* GameInstance = nullptr;
	APlayerController* Controller = nullptr;
	USignInEventRecorder* Recorder = nullptr;

private:
	// Each argument count and first argument goes on its own line, e.g. "1 https://...".
	void InstallBrowserStandIn()
	{
		const std::filesystem::path Bin = Temp.Native() / "bin";
		std::filesystem::create_directories(Bin);
		const std::filesystem::path Script = Bin / "xdg-open";
		PlatformTest::WriteRawText(Script, "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >>\"" + (Temp.Native() / "browser.txt").string() + "\"\n");
		std::filesystem::permissions(Script, std::filesystem::perms::owner_all);
		SavedPath = FPlatformMisc::GetEnvironmentVariable(TEXT("PATH"));
		FPlatformMisc::SetEnvironmentVar(TEXT("PATH"), *(FString::FromUtf8(Bin.string()) + TEXT(":") + SavedPath));
	}

	FString SavedPath;
};
