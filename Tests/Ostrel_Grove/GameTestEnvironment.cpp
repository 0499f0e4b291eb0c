#include "Runtime/Core/ProjectConfigEnvironment.h"

namespace
{
// The game's classes are tested under the project's configuration, as the game runs them.
[[maybe_unused]] ::testing::Environment* const Environment =
	::testing::AddGlobalTestEnvironment(new PlatformTest::FProjectConfigEnvironment);
} // namespace
