#include "Runtime/Engine/EngineTestFixture.h"

#include "Runtime/Engine/EngineTestTypes.h"

#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"

#include <filesystem>

#include <unistd.h>

namespace
{
// The whole suite reads the project's configuration (Config/) and writes nothing outside a temporary saved folder.
class FEngineTestEnvironment : public ::testing::Environment
{
public:
	void SetUp() override
	{
		SavedDir = std::filesystem::temp_directory_path() / ("engine-tests-" + std::to_string(::getpid()));
		std::filesystem::create_directories(SavedDir);
		FCommandLine::Set(*(FString(TEXT("-SavedDir=\"")) + FString(SavedDir.string().c_str()) + TEXT("/\"")));
		FConfigCacheIni::InitializeConfigSystem();
	}

	void TearDown() override
	{
		FConfigCacheIni::ShutdownConfigSystem();
		std::error_code Error;
		std::filesystem::remove_all(SavedDir, Error);
	}

private:
	std::filesystem::path SavedDir;
};

[[maybe_unused]] ::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new FEngineTestEnvironment);
} // namespace

void FEngineWorldTest::SetUp()
{
	FEngineTestLog::Reset();
	World = UWorld::CreateWorld(EWorldType::Game, false);
	ASSERT_NE(World, nullptr);
}

void FEngineWorldTest::TearDown()
{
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
