/*
 * Sets up a dedicated server and one joined client in a single process, linked by a loopback
 * session, for tests of what the generator replicates. SetUp stores the world seed in a temporary
 * saved directory, then opens the server world and lets the client join. Tests spawn actors on the
 * server, advance the session with RunUntil and look up the client's counterparts with ClientCopy.
 */
#pragma once

#include "Core/Paths.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Generation/OstrelRoomDigest.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Runtime/Core/PlatformTestSupport.h"
#include "Support/LoopbackTestSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline constexpr int32 AnchorSeed = 424242;

// A dedicated server holding a generator whose world anchor already names AnchorSeed, and one joined client.
class FLevelGeneratorNetTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Has to come before the anchor is written, since the saved directory used below is taken
		// from this command line.
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString(TEXT("-server -SavedDir=\"")) + Temp.Path() + TEXT("\""));
		int32 Stored = 0;
		FString Error;
		// The anchor is stored before the server world exists, so a generator spawned later finds
		// the seed already settled.
		ASSERT_TRUE(FOstrelServerStore::LoadOrCreateWorldAnchor(FOstrelServerStore::GetWorldAnchorPath(FPaths::ProjectSavedDir()), AnchorSeed,
			Stored, Error))
			<< Error.ToUtf8();

		ServerWorld = Session.CreateServerWorld(AGameModeBase::StaticClass());
		ASSERT_NE(ServerWorld, nullptr);
		ASSERT_TRUE(Session.Listen(ServerWorld, Error)) << Error.ToUtf8();
		ServerDriver = Session.ServerDriver;
		ASSERT_EQ(ServerWorld->GetNetMode(), NM_DedicatedServer);

		FLoopbackTestSession::FClient& Client = Session.AddClient(FString(), TEXT("player"), nullptr, Error);
		ClientWorld = Client.World;
		ClientDriver = Client.Driver;
		ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
		ASSERT_TRUE(RunUntil([&Client] { return FLoopbackTestSession::HasJoined(Client); }, 3.0));
	}

	void TearDown() override
	{
		// The session closes first, while the command line still points at the temporary
		// directory.
		Session.Shutdown();
		CommandLine.reset();
	}

	// A theme far from the defaults, so a client that never applied it builds a different grid.
	static UOstrelLevelTheme* MakeTheme()
	{
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage(),
			MakeUniqueObjectName(GetTransientPackage(), UOstrelLevelTheme::StaticClass(), FName(TEXT("ReplicatedTheme"))));
		Theme->LevelId = EOstrelLevelId::Level0;
		Theme->RoomSize = 640.0f;
		Theme->WallSpawnChance = 0.3f;
		Theme->RoomHoleChance = 0.25f;
		Theme->CorridorBlockingChance = 0.05f;
		return Theme;
	}

	AOstrelLevelGenerator* SpawnServerGenerator(UOstrelLevelTheme* Theme) const
	{
		FActorSpawnParameters Parameters;
		// Construction is held back so that the theme is in place before the actor finishes
		// spawning; a failed spawn is returned as null for the caller to check.
		Parameters.bDeferConstruction = true;
		AOstrelLevelGenerator* Generator = ServerWorld->SpawnActor<AOstrelLevelGenerator>(AOstrelLevelGenerator::StaticClass(),
			FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
		if (Generator)
		{
			Generator->CurrentTheme = Theme;
			Generator->FinishSpawning(FTransform::Identity);
		}
		return Generator;
	}

	// MaxSeconds is a limit, not a fixed wait: 3.0 at the default step allows about 300 steps.
	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds, double Step = 0.01) { return Session.RunUntil(Done, MaxSeconds, Step); }

	// The client's copy of a server actor, found through the net GUIDs.
	template <typename T>
	T* ClientCopy(const AActor* ServerActor) const
	{
		return Session.ClientCopy<T>(Session.Clients.front(), ServerActor);
	}

	// Declared first and therefore destroyed last, so the directory outlives the command line and
	// the session.
	PlatformTest::FScopedTempDir Temp;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
	FLoopbackTestSession Session;
	UWorld* ServerWorld = nullptr;
	UNetDriver* ServerDriver = nullptr;
	UWorld* ClientWorld = nullptr;
	UNetDriver* ClientDriver = nullptr;
};
