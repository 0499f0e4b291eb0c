#pragma once

#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace PlatformTest
{
// A whole test executable under the project's configuration (Config/), read before the first test as the game reads
// it at start-up, with a temporary saved folder so that nothing is written outside it. Registered once per
// executable: ::testing::AddGlobalTestEnvironment(new PlatformTest::FProjectConfigEnvironment).
class FProjectConfigEnvironment : public ::testing::Environment
{
public:
	void SetUp() override
	{
		SavedDir.emplace();
		ASSERT_TRUE(SavedDir->IsValid());
		FCommandLine::Set(*(FString(TEXT("-SavedDir=\"")) + SavedDir->Path() + TEXT("/\"")));
		FConfigCacheIni::InitializeConfigSystem();
	}

	void TearDown() override
	{
		FConfigCacheIni::ShutdownConfigSystem();
		SavedDir.reset();
	}

private:
	std::optional<FScopedTempDir> SavedDir;
};
} // namespace PlatformTest
