// Class default objects read their config properties from the config cache when made; new objects copy them.

#include "ObjectModelTestTypes.h"

#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/FileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace
{
// Builds a small project folder with a DefaultGame.ini, starts the config system on it and brings
// the default objects up to date. The ini file, the command line and the config system must be set
// up in that order, since each step reads what the one before it left.
class DefaultObjectConfigTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The process id keeps test processes that run at the same time out of each other's
		// folders.
		Root = std::filesystem::temp_directory_path() / ("uobject-config-" + std::to_string(::getpid()) +
														 "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
		std::filesystem::create_directories(Root / "Config");
		std::filesystem::create_directories(Root / "Content");
		// "+" adds an array element, so Items gets two. NotConfig is given a value on purpose
		// although its property is not read from config, and the child's section changes nothing
		// but Limit.
		const FString Ini = FString(TEXT("[/Script/CoreUObjectTests.ConfigTestSettings]\n"
										 "Limit=42\n"
										 "Motto=Stay awake\n"
										 "+Items=alpha\n"
										 "+Items=beta\n"
										 "Offset=(X=1.5,Y=2,Z=-3)\n"
										 "Rarity=Rare\n"
										 "NotConfig=99\n"
										 "[/Script/CoreUObjectTests.ConfigTestSettingsChild]\n"
										 "Limit=7\n"));
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Ini, *FString((Root / "Config" / "DefaultGame.ini").string().c_str())));
		const FString CommandLine = FString(TEXT("-ProjectDir=\"")) + FString(Root.string().c_str()) + TEXT("/\" -SavedDir=\"") +
									FString((Root / "Saved").string().c_str()) + TEXT("/\"");
		FCommandLine::Set(*CommandLine);
		FConfigCacheIni::InitializeConfigSystem();
		// Default objects outlive a test; they read the fresh files again.
		for (UClass* Class : {UConfigTestSettings::StaticClass(), UConfigTestSettingsChild::StaticClass()})
		{
			// Passing false asks for the default object without making one. A class that has none
			// yet will read the config when it is first made.
			if (UObject* Existing = Class->GetDefaultObject(false))
			{
				Existing->ReloadConfig();
			}
		}
	}

	void TearDown() override
	{
		// The default objects keep this test's values after shutdown, until the next SetUp reloads
		// them.
		FConfigCacheIni::ShutdownConfigSystem();
		FCommandLine::Set(TEXT(""));
		std::error_code Error;
		std::filesystem::remove_all(Root, Error);
	}

	std::filesystem::path Root;
};
} // namespace

TEST_F(DefaultObjectConfigTest, ConfigSetsTheDefaultObjectAndNewInstances)
{
	const UConfigTestSettings* Defaults = GetDefault<UConfigTestSettings>();
	ASSERT_NE(Defaults, nullptr);
	EXPECT_TRUE(Defaults->HasAnyFlags(RF_ClassDefaultObject));
	EXPECT_EQ(Defaults->Limit, 42);
	EXPECT_EQ(Defaults->Motto, TEXT("Stay awake"));
	EXPECT_EQ(Defaults->Items, (TArray<FString>{TEXT("alpha"), TEXT("beta")}));
	EXPECT_EQ(Defaults->Offset, FVector(1.5, 2.0, -3.0));
	EXPECT_EQ(Defaults->Rarity, ETestRarity::Rare);
	// Still the 5 from the class, not the 99 in the ini file.
	EXPECT_EQ(Defaults->NotConfig, 5);

	UConfigTestSettings* Instance = NewObject<UConfigTestSettings>();
	EXPECT_EQ(Instance->Limit, 42);
	EXPECT_EQ(Instance->Items.Num(), 2);
	EXPECT_EQ(Instance->NotConfig, 5);

	// A subclass reads its parent's section first, then its own.
	const UConfigTestSettingsChild* Child = GetDefault<UConfigTestSettingsChild>();
	// The parent's section gives 42 and the child's own then replaces it with 7; Motto is in the
	// parent's section alone and stays.
	EXPECT_EQ(Child->Limit, 7);
	EXPECT_EQ(Child->Motto, TEXT("Stay awake"));
	EXPECT_EQ(NewObject<UConfigTestSettingsChild>()->Limit, 7);
}

TEST_F(DefaultObjectConfigTest, SaveConfigWritesAndReloadConfigReads)
{
	// This edits the shared default object, which outlives the test; the reload in SetUp is what
	// keeps these values out of later tests.
	UConfigTestSettings* Defaults = GetMutableDefault<UConfigTestSettings>();
	Defaults->Limit = 11;
	Defaults->Items = {TEXT("gamma")};
	Defaults->SaveConfig();
	FString Saved;
	EXPECT_TRUE(GConfig->GetString(TEXT("/Script/CoreUObjectTests.ConfigTestSettings"), TEXT("Limit"), Saved, GGameIni));
	EXPECT_EQ(Saved, TEXT("11"));
	TArray<FString> SavedItems;
	GConfig->GetArray(TEXT("/Script/CoreUObjectTests.ConfigTestSettings"), TEXT("Items"), SavedItems, GGameIni);
	// Saving replaces the stored list; had it been added to, alpha and beta would still be there.
	EXPECT_EQ(SavedItems, (TArray<FString>{TEXT("gamma")}));

	// Changes the config cache, not the file, so seeing "Reloaded" below shows that ReloadConfig
	// reads from the cache.
	GConfig->SetString(TEXT("/Script/CoreUObjectTests.ConfigTestSettings"), TEXT("Motto"), TEXT("Reloaded"), GGameIni);
	GConfig->SetString(TEXT("/Script/CoreUObjectTests.ConfigTestSettings"), TEXT("Limit"), TEXT("not a number"), GGameIni);
	FLogCapture Capture;
	Defaults->ReloadConfig();
	EXPECT_EQ(Defaults->Motto, TEXT("Reloaded"));
	// Text that is not a number leaves the property at the 11 set above and logs a warning, while
	// Motto is still read.
	EXPECT_EQ(Defaults->Limit, 11);
	EXPECT_TRUE(Capture.Contains(TEXT("not a valid value")));
}
