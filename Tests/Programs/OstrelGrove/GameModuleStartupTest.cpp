/*
 * Checks that the game module is registered as the executable's primary module, and that loading
 * it sets the project and network versions. Both tests use the one process-wide FModuleManager, so
 * the second unloads the module again.
 */
#include "Core/ModuleManager.h"
#include "Core/NetworkVersion.h"

#include <gtest/gtest.h>

namespace
{
TEST(GameModuleStartup, GameModuleIsThePrimaryModuleOfTheExecutable)
{
	FModuleManager& Modules = FModuleManager::Get();
	EXPECT_EQ(Modules.GetPrimaryGameModuleName().ToString().ToUtf8(), "Ostrel_Grove");
	EXPECT_EQ(Modules.GetBuildTargetName().ToUtf8(), "Ostrel_Grove");
	EXPECT_TRUE(Modules.ModuleExists(FName(TEXT("Ostrel_Grove"))));
}

TEST(GameModuleStartup, StartingTheModuleSetsTheVersionsClientsAndServersShare)
{
	FModuleManager& Modules = FModuleManager::Get();
	IModuleInterface* Module = Modules.LoadModule(FName(TEXT("Ostrel_Grove")));
	// Stops the test here, because the next check dereferences Module.
	ASSERT_NE(Module, nullptr);
	EXPECT_TRUE(Module->IsGameModule());
	EXPECT_EQ(FNetworkVersion::GetProjectVersion().ToUtf8(), "2026.10.22.35");
	EXPECT_EQ(FNetworkVersion::GetGameNetworkProtocolVersion(), 2026102235u);
	EXPECT_EQ(FNetworkVersion::GetGameCompatibleNetworkProtocolVersion(), 2026102235u);
	EXPECT_TRUE(Modules.UnloadModule(FName(TEXT("Ostrel_Grove"))));
	EXPECT_FALSE(Modules.IsModuleLoaded(FName(TEXT("Ostrel_Grove"))));
}
} // namespace
