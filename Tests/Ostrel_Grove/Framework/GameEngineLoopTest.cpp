// The engine's side of the executable: a "-server" process runs the project's play map as a dedicated server with
// the configured game mode and counts its frames; a client starts in the menu map with its local player.

#include "Runtime/Engine/EngineTestFixture.h"

#include "Core/CommandLine.h"
#include "Core/CoreGlobals.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameEngineLoop.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"

namespace
{
class GameEngineLoopTest : public ::testing::Test
{
protected:
	void SetUp() override { SavedCommandLine = FCommandLine::Get(); }
	void TearDown() override { FCommandLine::Set(*SavedCommandLine); }

	FString SavedCommandLine;
};

TEST_F(GameEngineLoopTest, ADedicatedServerRunsThePlayMapWithTheGamesGameMode)
{
	// A free port, so that other tests' servers do not collide with this one.
	FCommandLine::Set(*(SavedCommandLine + TEXT(" -server -Port=0")));
	FGameEngineLoop Loop;
	ASSERT_TRUE(Loop.Init());
	UGameEngine* Engine = Cast<UGameEngine>(GEngine);
	ASSERT_NE(Engine, nullptr);
	UWorld* World = Engine->GameInstance->GetWorld();
	ASSERT_NE(World, nullptr);
	EXPECT_EQ(World->URL.Map, TEXT("/Game/_Game/Maps/Lvl_0_Lobby"));
	EXPECT_EQ(World->GetNetMode(), NM_DedicatedServer);
	ASSERT_NE(World->GetNetDriver(), nullptr) << "a dedicated server listens for players";
	EXPECT_TRUE(World->GetNetDriver()->IsServer());
	EXPECT_NE(World->GetNetDriver()->GetLocalPort(), 0);
	ASSERT_NE(World->GetAuthGameMode(), nullptr);
	EXPECT_EQ(World->GetAuthGameMode()->GetClass()->GetPathName(), TEXT("/Script/Ostrel_Grove.OstrelGameMode"));
	EXPECT_TRUE(TActorIterator<APlayerStart>(World)) << "the map's player start";
	EXPECT_EQ(Engine->GameViewport, nullptr) << "a dedicated server has no viewport";
	EXPECT_EQ(Engine->GameInstance->GetNumLocalPlayers(), 0);

	const uint64 FirstFrame = GFrameCounter;
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Loop.Tick(1.0 / 30.0);
	}
	EXPECT_NEAR(World->GetTimeSeconds(), 2.0, 1e-4);
	EXPECT_EQ(GFrameCounter - FirstFrame, 60u) << "one engine frame per tick of the loop";

	const TWeakObjectPtr<UWorld> WeakWorld(World);
	Loop.Exit();
	EXPECT_EQ(GEngine, nullptr);
	EXPECT_FALSE(WeakWorld.IsValid(true)) << "exit frees the world";
}

// A long-running server frees what it destroyed: the engine's loop collects garbage about once a minute of frames
// (gc.TimeBetweenPurgingPendingKillObjects), so destroyed actors and their components do not pile up and their names
// are free again, while everything the world still holds stays.
TEST_F(GameEngineLoopTest, TheLoopFreesDestroyedActorsAboutOnceAMinute)
{
	FCommandLine::Set(*(SavedCommandLine + TEXT(" -server -Port=0")));
	FGameEngineLoop Loop;
	ASSERT_TRUE(Loop.Init());
	UWorld* World = Cast<UGameEngine>(GEngine)->GameInstance->GetWorld();
	ASSERT_NE(World, nullptr);
	AActor* Kept = World->SpawnActor(AActor::StaticClass());
	AActor* Destroyed = World->SpawnActor(AActor::StaticClass());
	ASSERT_NE(Kept, nullptr);
	ASSERT_NE(Destroyed, nullptr);
	const TWeakObjectPtr<AActor> WeakKept(Kept);
	const TWeakObjectPtr<AActor> WeakDestroyed(Destroyed);
	ASSERT_TRUE(World->DestroyActor(Destroyed));

	int32 Frames = 0;
	for (; Frames < 30 * 60; ++Frames)
	{
		Loop.Tick(1.0 / 30.0);
	}
	EXPECT_TRUE(WeakDestroyed.IsValid(true)) << "a minute of frames is not yet the interval";
	for (; Frames < 30 * 62 && WeakDestroyed.IsValid(true); ++Frames)
	{
		Loop.Tick(1.0 / 30.0);
	}
	EXPECT_FALSE(WeakDestroyed.IsValid(true)) << "waited 62 s of frames for the collection";
	EXPECT_TRUE(WeakKept.IsValid()) << "the world's own actors stay";
	Loop.Exit();
}

TEST_F(GameEngineLoopTest, AClientStartsInTheMenuMapWithItsLocalPlayer)
{
	FGameEngineLoop Loop;
	ASSERT_TRUE(Loop.Init());
	UGameEngine* Engine = Cast<UGameEngine>(GEngine);
	UWorld* World = Engine->GameInstance->GetWorld();
	ASSERT_NE(World, nullptr);
	EXPECT_EQ(World->URL.Map, TEXT("/Game/_Game/Maps/MainMenu"));
	EXPECT_EQ(World->GetNetMode(), NM_Standalone);
	EXPECT_NE(Engine->GameViewport, nullptr);
	APlayerController* Controller = Engine->GameInstance->GetFirstLocalPlayerController(World);
	ASSERT_NE(Controller, nullptr);
	EXPECT_TRUE(Controller->IsLocalController());
	Loop.Tick(0.1);
	Loop.Exit();
	EXPECT_EQ(GEngine, nullptr);
}

TEST_F(GameEngineLoopTest, WithoutTheGameTheEngineOnlyHasItsEmptyWorld)
{
	FGameEngineLoop Loop;
	ASSERT_TRUE(Loop.Init(false));
	UGameEngine* Engine = Cast<UGameEngine>(GEngine);
	ASSERT_NE(Engine, nullptr);
	ASSERT_NE(Engine->GameInstance, nullptr);
	const UWorld* World = Engine->GameInstance->GetWorld();
	ASSERT_NE(World, nullptr);
	EXPECT_FALSE(World->HasBegunPlay());
	EXPECT_EQ(World->GetAuthGameMode(), nullptr);
	Loop.Exit();
}

TEST_F(GameEngineLoopTest, ASecondEngineIsRefused)
{
	FGameEngineLoop First;
	ASSERT_TRUE(First.Init());
	FGameEngineLoop Second;
	EXPECT_FALSE(Second.Init());
	Second.Exit();
	EXPECT_NE(GEngine, nullptr) << "the failed second start leaves the first engine alone";
	First.Exit();
}
} // namespace
