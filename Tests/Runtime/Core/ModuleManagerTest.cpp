/*
 * Drives the shared module manager through loading, unloading, shutdown and refused registrations,
 * using two small modules linked into the test binary. Their start-up and shutdown hooks append to
 * one shared event list, so a test clears the list, calls the manager by name and compares the
 * whole sequence. A test that loads a module also unloads it, because the manager outlives the
 * test and the first one expects to begin with nothing loaded.
 */
#include "Core/Logging.h"
#include "Core/ModuleManager.h"

#include <gtest/gtest.h>

namespace
{
TArray<FString> ModuleEvents;

class FFirstTestModule : public FDefaultModuleImpl
{
public:
	void StartupModule() override { ModuleEvents.Add(TEXT("first up")); }
	void ShutdownModule() override { ModuleEvents.Add(TEXT("first down")); }
};

// Loads the first module from its own start-up, as modules that depend on others do.
class FSecondTestModule : public FDefaultGameModuleImpl
{
public:
	void StartupModule() override
	{
		// This runs while the manager is still loading the second module, so LoadModule has to
		// cope with a nested call. Loading before adding the event puts "first up" ahead of
		// "second up".
		FModuleManager::Get().LoadModule(FName(TEXT("ModuleManagerTestFirst")));
		ModuleEvents.Add(TEXT("second up"));
	}
	void ShutdownModule() override { ModuleEvents.Add(TEXT("second down")); }
};
} // namespace

IMPLEMENT_MODULE(FFirstTestModule, ModuleManagerTestFirst)
IMPLEMENT_GAME_MODULE(FSecondTestModule, ModuleManagerTestSecond)

namespace
{
// These texts must match the names given to the IMPLEMENT macros above, or the lookups find no
// module.
const FName FirstName(TEXT("ModuleManagerTestFirst"));
const FName SecondName(TEXT("ModuleManagerTestSecond"));

IModuleInterface* CreateNothing()
{
	return nullptr;
}

TEST(ModuleManager, LoadStartsAModuleOnceAndUnloadShutsItDown)
{
	ModuleEvents.Reset();
	FModuleManager& Modules = FModuleManager::Get();
	EXPECT_FALSE(Modules.IsModuleLoaded(FirstName));
	IModuleInterface* Module = Modules.LoadModule(FirstName);
	ASSERT_NE(Module, nullptr);
	EXPECT_FALSE(Module->IsGameModule());
	// A repeated load hands back the same object. Starting it again would add a second "first up"
	// and break the event comparison below.
	EXPECT_EQ(Modules.LoadModule(FirstName), Module);
	EXPECT_EQ(Modules.GetModule(FirstName), Module);
	EXPECT_TRUE(Modules.IsModuleLoaded(FirstName));
	EXPECT_TRUE(Modules.UnloadModule(FirstName));
	EXPECT_FALSE(Modules.UnloadModule(FirstName));
	EXPECT_FALSE(Modules.IsModuleLoaded(FirstName));
	EXPECT_EQ(ModuleEvents, (TArray<FString>{TEXT("first up"), TEXT("first down")}));
}

TEST(ModuleManager, ShutdownUnloadsTheLastLoadedFirst)
{
	ModuleEvents.Reset();
	FModuleManager& Modules = FModuleManager::Get();
	IModuleInterface& Second = FModuleManager::LoadModuleChecked<IModuleInterface>(SecondName);
	EXPECT_TRUE(Second.IsGameModule());
	EXPECT_TRUE(Modules.IsModuleLoaded(FirstName));
	Modules.UnloadModulesAtShutdown();
	EXPECT_FALSE(Modules.IsModuleLoaded(FirstName));
	EXPECT_FALSE(Modules.IsModuleLoaded(SecondName));
	// The second depends on the first (it loaded it), so it shuts down before it.
	EXPECT_EQ(ModuleEvents, (TArray<FString>{TEXT("first up"), TEXT("second up"), TEXT("second down"), TEXT("first down")}));
}

TEST(ModuleManager, UnknownModuleIsAnErrorNotACrash)
{
	FLogCapture Log;
	EXPECT_EQ(FModuleManager::Get().LoadModule(FName(TEXT("NoSuchModule"))), nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("Module 'NoSuchModule' is not linked into this executable."), ELogVerbosity::Error));
}

TEST(ModuleManager, SecondRegistrationUnderANameIsRefused)
{
	FModuleManager& Modules = FModuleManager::Get();
	// The IMPLEMENT_MODULE line already holds this name. The load at the end shows that the first
	// registration survived, since CreateNothing would have given null.
	EXPECT_FALSE(Modules.RegisterStaticallyLinkedModule(FirstName, &CreateNothing));
	EXPECT_TRUE(Modules.RegisterStaticallyLinkedModule(FName(TEXT("ModuleManagerTestEmpty")), &CreateNothing));
	FLogCapture Log;
	EXPECT_EQ(Modules.LoadModule(FName(TEXT("ModuleManagerTestEmpty"))), nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("could not be created"), ELogVerbosity::Error));
	ModuleEvents.Reset();
	ASSERT_NE(Modules.LoadModule(FirstName), nullptr);
	EXPECT_EQ(ModuleEvents, (TArray<FString>{TEXT("first up")}));
	Modules.UnloadModule(FirstName);
}
} // namespace
