// Loading content files: data assets, blueprint classes, soft references and constructor helpers.

#include "ObjectModelTestTypes.h"

#include "Core/FileHelper.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/Blueprint.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Points the loader at a fresh temporary content folder and gives each test its own package
// prefix. Write stores a JSON file under that prefix's folder and Path builds the matching object
// path, so a test writes its files first and then loads them by path.
class AssetLoaderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A later fixture may be placed at the same address, so the counter is added to keep
		// folder names apart. Raising it here also fixes the number that Prefix and Write use for
		// the rest of the test.
		Root = std::filesystem::temp_directory_path() /
			   ("uobject-content-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" + std::to_string(++Counter));
		std::filesystem::create_directories(Root);
		FAssetLoader::SetContentDirOverride(FString(Root.string().c_str()));
		// Each test gets its own package names, so assets loaded by another test never answer for this one.
		Prefix = FString::Printf(TEXT("/Game/T%d"), Counter);
	}

	void TearDown() override
	{
		// The override goes before the folder it names. The error_code form of remove_all reports
		// a failed delete without throwing out of TearDown.
		FAssetLoader::SetContentDirOverride(FString());
		std::error_code Error;
		std::filesystem::remove_all(Root, Error);
	}

	// "{P}" in the text stands for this test's package prefix.
	void Write(const FString& RelativeFile, const char* Json)
	{
		// Mirrors the package path: in test 3, "Items/DA_Water.json" lands in T3/Items and loads
		// as /Game/T3/Items/DA_Water.
		const std::filesystem::path Path = Root / ("T" + std::to_string(Counter)) / RelativeFile.ToUtf8();
		std::filesystem::create_directories(Path.parent_path());
		const FString Text = FString(Json).Replace(TEXT("{P}"), *Prefix, ESearchCase::CaseSensitive);
		// A fatal assertion leaves just this helper; the calling test is marked failed but runs on
		// without the file.
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *FString(Path.string().c_str())));
	}

	FString Path(const TCHAR* Relative) const { return Prefix + TEXT("/") + Relative; }

	std::filesystem::path Root;
	FString Prefix;
	// Static because gtest makes a new fixture object for each test, and the number has to keep
	// rising across them.
	static inline int32 Counter = 0;
};
} // namespace

TEST_F(AssetLoaderTest, DataAssetPropertiesComeFromTheFileByName)
{
	// Both references in DA_Lobby name this asset. The test never loads it directly, so finding it
	// in memory later proves that the hard reference pulled it in.
	Write(TEXT("Themes/DA_Next.json"), R"({"Class": "/Script/CoreUObjectTests.TestTheme", "Properties": {"RoomSize": 250}})");
	// One file covers the property kinds: number, text, enum, struct, array of structs, map, soft
	// and hard object references, and an array of classes.
	Write(TEXT("Themes/DA_Lobby.json"), R"({
		"Class": "/Script/CoreUObjectTests.TestTheme",
		"Properties": {
			"RoomSize": 600.5,
			"LevelName": "Level 0",
			"Rarity": "Rare",
			"Tint": {"R": 0.5, "G": 0.25},
			"Loot": [{"Id": "AlmondWater", "Weight": 3}, {"Id": "Battery", "Weight": 1}],
			"Counts": {"Chairs": 4},
			"NextTheme": "{P}/Themes/DA_Next.DA_Next",
			"Fallback": "{P}/Themes/DA_Next.DA_Next",
			"Spawnables": ["/Script/CoreUObjectTests.TestPart"]
		}
	})");
	UTestTheme* Theme = LoadObject<UTestTheme>(nullptr, *Path(TEXT("Themes/DA_Lobby.DA_Lobby")));
	ASSERT_NE(Theme, nullptr);
	EXPECT_EQ(Theme->GetPathName(), Path(TEXT("Themes/DA_Lobby.DA_Lobby")));
	EXPECT_FLOAT_EQ(Theme->RoomSize, 600.5f);
	EXPECT_EQ(Theme->LevelName.ToString(), TEXT("Level 0"));
	EXPECT_EQ(Theme->Rarity, ETestRarity::Rare);
	EXPECT_FLOAT_EQ(Theme->Tint.R, 0.5f);
	// The file gives Tint no "B", so that field keeps its default while R and G are overwritten.
	EXPECT_FLOAT_EQ(Theme->Tint.B, 1.0f);
	ASSERT_EQ(Theme->Loot.Num(), 2);
	EXPECT_EQ(Theme->Loot[0].Id, FName(TEXT("AlmondWater")));
	EXPECT_EQ(Theme->Loot[1].Weight, 1);
	EXPECT_EQ(Theme->Counts.FindRef(FName(TEXT("Chairs"))), 4);
	EXPECT_TRUE(Theme->bPostLoadCalled);
	ASSERT_EQ(Theme->Spawnables.Num(), 1);
	EXPECT_EQ(Theme->Spawnables[0].Get(), UTestPart::StaticClass());
	// The hard reference loaded its asset; the soft one names it and resolves now that it is in memory.
	ASSERT_NE(Theme->Fallback, nullptr);
	EXPECT_FLOAT_EQ(Theme->Fallback->RoomSize, 250.0f);
	EXPECT_EQ(Theme->NextTheme.Get(), Theme->Fallback);
	// The id joins the class name without its U prefix and the asset name.
	EXPECT_EQ(Theme->GetPrimaryAssetId().ToString(), TEXT("TestTheme:DA_Lobby"));
	// Loading again finds the object in memory.
	EXPECT_EQ(LoadObject<UTestTheme>(nullptr, *Path(TEXT("Themes/DA_Lobby.DA_Lobby"))), Theme);
	// A path without the object part means the object named like its package, so it finds the same
	// one.
	EXPECT_EQ(LoadObject<UTestTheme>(nullptr, *Path(TEXT("Themes/DA_Lobby"))), Theme);
}

TEST_F(AssetLoaderTest, MissingWrongClassAndMalformedAssetsGiveNullAndAWarning)
{
	// Serves two cases: it is the wrong class for a UTestPart load, and as a UTestTheme it has one
	// value of the wrong type and one unknown property.
	Write(TEXT("Items/DA_Water.json"), R"({"Class": "/Script/CoreUObjectTests.TestTheme", "Properties": {"RoomSize": "lots", "Unknown": 1}})");
	Write(TEXT("Items/DA_Broken.json"), R"({"Class": )");
	// Made before the loads, as it has to be listening when the warnings are logged.
	FLogCapture Capture;
	EXPECT_EQ(LoadObject<UTestTheme>(nullptr, *Path(TEXT("Items/DA_Missing.DA_Missing"))), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("DA_Missing"), ELogVerbosity::Warning));

	// The type mismatch gives null but does not spoil the path, which loads below as a UTestTheme.
	EXPECT_EQ(LoadObject<UTestPart>(nullptr, *Path(TEXT("Items/DA_Water.DA_Water"))), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("not a TestPart")));
	// The bad values were skipped with warnings; the asset itself loaded.
	UTestTheme* Water = LoadObject<UTestTheme>(nullptr, *Path(TEXT("Items/DA_Water.DA_Water")));
	ASSERT_NE(Water, nullptr);
	// "lots" is not a number, so RoomSize stays at its default of 400.
	EXPECT_FLOAT_EQ(Water->RoomSize, 400.0f);
	EXPECT_TRUE(Capture.Contains(TEXT("property Unknown: no such property")));

	EXPECT_EQ(LoadObject<UTestTheme>(nullptr, *Path(TEXT("Items/DA_Broken.DA_Broken"))), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("is not a JSON object")));

	// Neither path may reach the disk as content: the first climbs out through "..", the second
	// starts outside /Game.
	EXPECT_EQ(LoadObject<UTestTheme>(nullptr, TEXT("/Game/../../etc/passwd")), nullptr);
	EXPECT_EQ(LoadObject<UTestTheme>(nullptr, TEXT("/Elsewhere/Asset.Asset")), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("not a content path")));
}

TEST_F(AssetLoaderTest, BlueprintClassesAreANativeParentWithDefaults)
{
	Write(TEXT("Blueprints/BP_Runner.json"), R"({
		"ParentClass": "/Script/CoreUObjectTests.TestPawnBase",
		"Properties": {"Speed": 450, "Title": "Runner"},
		"Subobjects": {"Body": {"Size": 12}}
	})");
	// The "_C" suffix names the class made from the blueprint; the same path without it, used
	// further down, names the UBlueprint that holds the class.
	UClass* Class = StaticLoadClass(UTestPawnBase::StaticClass(), nullptr, *Path(TEXT("Blueprints/BP_Runner.BP_Runner_C")));
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Class->GetName(), TEXT("BP_Runner_C"));
	EXPECT_EQ(Class->GetSuperClass(), UTestPawnBase::StaticClass());
	EXPECT_FALSE(Class->IsNative());
	// The class built from the file is not native, so this climbs to the nearest parent that is.
	EXPECT_EQ(Class->GetNativeClass(), UTestPawnBase::StaticClass());

	// The file's values land in the class default object, and the "Subobjects" entry reaches into
	// its Body.
	const UTestPawnBase* Defaults = GetDefault<UTestPawnBase>(Class);
	EXPECT_FLOAT_EQ(Defaults->Speed, 450.0f);
	EXPECT_EQ(Defaults->Title, TEXT("Runner"));
	EXPECT_EQ(Defaults->Body->Size, 12);

	UTestPawnBase* Instance = NewObject<UTestPawnBase>(GetTransientPackage(), Class);
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->GetClass(), Class);
	EXPECT_FLOAT_EQ(Instance->Speed, 450.0f);
	EXPECT_EQ(Instance->Body->Size, 12);
	// The instance copies the values of the default Body but owns a separate object; sharing it
	// would let one pawn's change show in the defaults.
	EXPECT_NE(Instance->Body, Defaults->Body);
	EXPECT_TRUE(Instance->GetName().StartsWith(TEXT("BP_Runner_")));
	// The parent's default keeps its 100, so loading a child class does not write through to the
	// parent.
	EXPECT_FLOAT_EQ(GetDefault<UTestPawnBase>()->Speed, 100.0f);

	UBlueprint* Blueprint = LoadObject<UBlueprint>(nullptr, *Path(TEXT("Blueprints/BP_Runner.BP_Runner")));
	ASSERT_NE(Blueprint, nullptr);
	EXPECT_EQ(Blueprint->GeneratedClass.Get(), Class);

	FLogCapture Capture;
	// The class is already in memory, yet it is still checked against the requested base.
	EXPECT_EQ(StaticLoadClass(UTestTheme::StaticClass(), nullptr, *Path(TEXT("Blueprints/BP_Runner.BP_Runner_C"))), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("is not a TestTheme")));
}

TEST_F(AssetLoaderTest, ConstructorHelpersCompletePathsWithoutADot)
{
	// The last path segment is repeated after a dot, and a path that has a dot stays as it is.
	// Class paths also gain "_C", and the Class'...' wrapper is removed.
	EXPECT_EQ(ConstructorHelpers::CompleteObjectPath(TEXT("/Engine/BasicShapes/Cube")), TEXT("/Engine/BasicShapes/Cube.Cube"));
	EXPECT_EQ(ConstructorHelpers::CompleteObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")), TEXT("/Engine/BasicShapes/Cube.Cube"));
	EXPECT_EQ(ConstructorHelpers::CompleteClassPath(TEXT("/Game/Blueprints/BP_OstrelPlayer")),
		TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	EXPECT_EQ(ConstructorHelpers::CompleteClassPath(TEXT("Class'/Game/Blueprints/BP_X.BP_X_C'")), TEXT("/Game/Blueprints/BP_X.BP_X_C"));

	Write(TEXT("Blueprints/BP_Walker.json"), R"({"ParentClass": "/Script/CoreUObjectTests.TestPawnBase", "Properties": {"Speed": 5}})");
	// "Properties" may be left out; the asset then loads with its class defaults.
	Write(TEXT("Themes/DA_Pool.json"), R"({"Class": "/Script/CoreUObjectTests.TestTheme"})");
	// The finders complete the short path themselves, so the object name and "_C" are not given
	// here.
	ConstructorHelpers::FClassFinder<UTestPawnBase> ClassFinder(*Path(TEXT("Blueprints/BP_Walker")));
	ASSERT_TRUE(ClassFinder.Succeeded());
	EXPECT_EQ(ClassFinder.Class->GetName(), TEXT("BP_Walker_C"));
	ConstructorHelpers::FObjectFinder<UTestTheme> ObjectFinder(*Path(TEXT("Themes/DA_Pool")));
	ASSERT_TRUE(ObjectFinder.Succeeded());
	EXPECT_EQ(ObjectFinder.Object->GetName(), TEXT("DA_Pool"));

	FLogCapture Capture;
	ConstructorHelpers::FObjectFinder<UTestTheme> Missing(*Path(TEXT("Themes/DA_Nowhere")));
	EXPECT_FALSE(Missing.Succeeded());
}

TEST_F(AssetLoaderTest, SoftReferencesResolveOnlyWhenAskedToLoad)
{
	Write(TEXT("Themes/DA_Fun.json"), R"({"Class": "/Script/CoreUObjectTests.TestTheme", "Properties": {"RoomSize": 800}})");
	const FString ThemePath = Path(TEXT("Themes/DA_Fun.DA_Fun"));
	// With parentheses in place of the braces this line would declare a function.
	TSoftObjectPtr<UTestTheme> Soft{FSoftObjectPath(ThemePath)};
	EXPECT_FALSE(Soft.IsNull());
	// Pending means that a path is set but its object is not in memory. Get never loads, so it
	// gives null until LoadSynchronous has run.
	EXPECT_TRUE(Soft.IsPending());
	EXPECT_EQ(Soft.Get(), nullptr);
	EXPECT_EQ(Soft.ToString(), ThemePath);
	EXPECT_EQ(Soft.GetAssetName(), TEXT("DA_Fun"));
	EXPECT_EQ(Soft.ToSoftObjectPath().GetLongPackageName(), Path(TEXT("Themes/DA_Fun")));
	UTestTheme* Loaded = Soft.LoadSynchronous();
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Soft.Get(), Loaded);
	EXPECT_FALSE(Soft.IsPending());

	FLogCapture Capture;
	TSoftObjectPtr<UTestPart> WrongClass{FSoftObjectPath(ThemePath)};
	// The theme is in memory by now, but the class check still turns it away.
	EXPECT_EQ(WrongClass.LoadSynchronous(), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("not a TestPart")));

	EXPECT_TRUE(TSoftObjectPtr<UTestTheme>().IsNull());
	// The text "None" counts as no path at all.
	EXPECT_TRUE(TSoftObjectPtr<UTestTheme>(FSoftObjectPath(TEXT("None"))).IsNull());
	// A native class is found without a content file.
	TSoftClassPtr<UObject> SoftClass{FSoftObjectPath(TEXT("/Script/CoreUObjectTests.TestPart"))};
	EXPECT_EQ(SoftClass.LoadSynchronous(), UTestPart::StaticClass());

	// Loaded assets are standalone: a keep-flags collection keeps them, a full one frees them.
	TWeakObjectPtr<UTestTheme> Weak(Loaded);
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
	EXPECT_TRUE(Weak.IsValid());
	// Without keep flags the standalone mark no longer counts, and the local pointer is not a
	// reference the collector sees. Loaded dangles from here on.
	CollectGarbage(RF_NoFlags);
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_EQ(Soft.Get(), nullptr);
	// The soft pointer still holds its path, so it can read the file again after the object was
	// freed.
	EXPECT_NE(Soft.LoadSynchronous(), nullptr);
}
