/*
 * Each test gets a new game world and an empty event log, and TearDown destroys the world and
 * collects its garbage. SetUp does not begin play: a test calls StartPlay first, then TickFrames
 * to advance time in equal steps.
 */
#include "Runtime/Engine/EngineTestFixture.h"

#include "Runtime/Core/ProjectConfigEnvironment.h"
#include "Runtime/Engine/EngineTestTypes.h"

namespace
{
// The whole suite reads the project's configuration (Config/) and writes nothing outside a temporary saved folder.
[[maybe_unused]] ::testing::Environment* const Environment =
	::testing::AddGlobalTestEnvironment(new PlatformTest::FProjectConfigEnvironment);
} // namespace

void FEngineWorldTest::SetUp()
{
	FEngineTestLog::Reset();
	World = UWorld::CreateWorld(EWorldType::Game, false);
	ASSERT_NE(World, nullptr);
}

void FEngineWorldTest::TearDown()
{
	// World is null when a test has already destroyed it.
	if (World)
	{
		World->DestroyWorld(false);
		World = nullptr;
	}
	CollectGarbage();
}

void FEngineWorldTest::StartPlay()
{
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
}

void FEngineWorldTest::TickFrames(int32 Count, float DeltaSeconds, ELevelTick TickType)
{
	for (int32 Frame = 0; Frame < Count; ++Frame)
	{
		World->Tick(TickType, DeltaSeconds);
	}
}
