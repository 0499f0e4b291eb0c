// The level registry: lookups by level id and stable id, the menu and server listings, hosting permission and
// themes loaded on demand from content files.

#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"

#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
// Gives each test a new registry and, when it writes assets, a content folder of its own. Themes
// are built in memory or loaded from that folder.
class LevelRegistryTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Raised before anything is named, since the registry, the themes and the folders all take
		// their names from it.
		++Counter;
		Registry = NewObject<UOstrelLevelRegistry>(GetTransientPackage(), Unique(TEXT("Registry")));
	}

	void TearDown() override
	{
		// Stays empty unless WriteThemeAsset ran, so tests without files leave the loader's
		// setting alone.
		if (!ContentRoot.empty())
		{
			// The override is cleared before the folder goes, so the loader is not left pointing
			// at a deleted directory.
			FAssetLoader::SetContentDirOverride(FString());
			std::error_code Error;
			// The error code overload does not throw, so a folder that cannot be removed does not
			// fail the test.
			std::filesystem::remove_all(ContentRoot, Error);
		}
	}

	// In the third test "Lobby" becomes "Lobby_3". The objects share the transient package, where
	// a repeated name would clash with one from an earlier test.
	static FName Unique(const TCHAR* Base) { return FName(FString::Printf(TEXT("%s_%d"), Base, Counter)); }

	// Sets the id and the name only; the archetype stays at its default, which lets tests see what
	// is derived from the id.
	UOstrelLevelTheme* Theme(const TCHAR* Base, EOstrelLevelId Id, const TCHAR* LevelName = TEXT(""))
	{
		UOstrelLevelTheme* New = NewObject<UOstrelLevelTheme>(GetTransientPackage(), Unique(Base));
		New->LevelId = Id;
		New->LevelName = FText::FromString(LevelName);
		return New;
	}

	// The returned reference points into the Levels array, and the next Add may move that array.
	// Change the entry at once and do not keep the reference across another call.
	FOstrelLevelRegistryEntry& Add(UOstrelLevelTheme* InTheme, int32 SortOrder = 0)
	{
		FOstrelLevelRegistryEntry Entry;
		// A null theme makes an entry whose reference is empty, which the lookups have to step
		// over.
		if (InTheme)
		{
			Entry.Theme = TSoftObjectPtr<UOstrelLevelTheme>(InTheme);
		}
		Entry.SortOrder = SortOrder;
		Registry->Levels.Add(Entry);
		return Registry->Levels.Last();
	}

	// An asset in this test's own content folder, a theme unless another class is named; returns its object path.
	FString WriteThemeAsset(const TCHAR* AssetName, const char* PropertiesJson, const char* ClassPath = "/Script/Ostrel_Grove.OstrelLevelTheme")
	{
		if (ContentRoot.empty())
		{
			// The process id and the counter keep test runs going on at the same time out of each
			// other's folders.
			ContentRoot = std::filesystem::temp_directory_path() / ("ostrel-registry-" + std::to_string(::getpid()) + "-" + std::to_string(Counter));
			std::filesystem::create_directories(ContentRoot);
			// From here on, paths under /Game/ are looked up in this test's folder.
			FAssetLoader::SetContentDirOverride(FString(ContentRoot.string().c_str()));
		}
		const FString Folder = FString::Printf(TEXT("RegistryTest%d"), Counter);
		const std::filesystem::path File = ContentRoot / Folder.ToUtf8() / (FString(AssetName).ToUtf8() + ".json");
		std::filesystem::create_directories(File.parent_path());
		const std::string Json = std::string(R"({"Class": ")") + ClassPath + R"(", "Properties": )" + PropertiesJson + "}";
		// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
		// a function that returns one.
		EXPECT_TRUE(FFileHelper::SaveStringToFile(FString(Json.c_str()), *FString(File.string().c_str())));
		// An object path names the asset twice, as package and as object:
		// /Game/RegistryTest3/DA_Pool.DA_Pool.
		return FString::Printf(TEXT("/Game/%s/%s.%s"), *Folder, AssetName, AssetName);
	}

	UOstrelLevelRegistry* Registry = nullptr;
	std::filesystem::path ContentRoot;
	static inline int32 Counter = 0;
};

// Turns a listing into names so that one comparison covers both content and order, and a failure
// prints something readable.
TArray<FString> Names(const TArray<UOstrelLevelTheme*>& Themes)
{
	TArray<FString> Result;
	for (const UOstrelLevelTheme* Theme : Themes)
	{
		Result.Add(Theme->GetName());
	}
	return Result;
}
} // namespace

TEST_F(LevelRegistryTest, FindByIdTakesTheFirstMatchAndHonoursOverrides)
{
	UOstrelLevelTheme* Lobby = Theme(TEXT("Lobby"), EOstrelLevelId::Level0);
	UOstrelLevelTheme* SecondLobby = Theme(TEXT("SecondLobby"), EOstrelLevelId::Level0);
	UOstrelLevelTheme* Claimed = Theme(TEXT("Claimed"), EOstrelLevelId::Level0);
	// Placed first on purpose: its own id is Level0, so a lookup that ignored the override would
	// return it instead of Lobby.
	Add(Claimed).LevelIdOverride = EOstrelLevelId::Poolrooms;
	Add(nullptr);
	Add(Lobby);
	Add(SecondLobby);

	EXPECT_EQ(Registry->FindThemeById(EOstrelLevelId::Unknown), nullptr);
	EXPECT_EQ(Registry->FindThemeById(EOstrelLevelId::Level0), Lobby);
	EXPECT_EQ(Registry->FindThemeById(EOstrelLevelId::Poolrooms), Claimed);
	EXPECT_EQ(Registry->FindThemeById(EOstrelLevelId::LevelFun), nullptr);

	// The claimed theme is found through its override only, never through its own id.
	Registry->Levels.RemoveAt(2, 2);
	EXPECT_EQ(Registry->FindThemeById(EOstrelLevelId::Level0), nullptr);
}

TEST_F(LevelRegistryTest, UnknownFindsNothingEvenWithUnresolvedEntries)
{
	// This entry's id really is Unknown, so a plain comparison of ids would match it; the lookup
	// has to refuse Unknown beforehand.
	Add(Theme(TEXT("Nameless"), EOstrelLevelId::Unknown, TEXT("Quiet Office")));
	EXPECT_EQ(Registry->FindThemeById(EOstrelLevelId::Unknown), nullptr);
}

TEST_F(LevelRegistryTest, FindByStableIdTrimsAndIgnoresAsciiCase)
{
	UOstrelLevelTheme* Lobby = Theme(TEXT("StableLobby"), EOstrelLevelId::Level0);
	UOstrelLevelTheme* Claimed = Theme(TEXT("StableClaimed"), EOstrelLevelId::Level0);
	UOstrelLevelTheme* CustomLevel = Theme(TEXT("StableCustom"), EOstrelLevelId::Custom);
	// For a Custom level the stable id is this name rather than the word "Custom".
	CustomLevel->CustomLevelId = FName(TEXT("NarrowChase"));
	// With an Unknown id the level's name serves as the stable id, without the spaces around it.
	UOstrelLevelTheme* Legacy = Theme(TEXT("StableLegacy"), EOstrelLevelId::Unknown, TEXT("  Legacy Alpha "));
	Add(Claimed).LevelIdOverride = EOstrelLevelId::Poolrooms;
	Add(Lobby);
	Add(CustomLevel);
	Add(Legacy);

	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("Poolrooms")), Claimed);
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("poolROOMS")), Claimed);
	// Trimming takes tabs as well as spaces, and the search passes over Claimed, whose override
	// hides its own Level0.
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("  Level0\t")), Lobby);
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("narrowchase")), CustomLevel);
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("Legacy Alpha")), Legacy);
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("   ")), nullptr);
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("")), nullptr);
	// Only the ends are trimmed: a space inside the text counts, so this differs from "Level0".
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("Level 0")), nullptr);
	// Only ASCII letters fold: "ı" is not "i".
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("Narrowchase")), CustomLevel);
	EXPECT_EQ(Registry->FindThemeByStableId(TEXT("Narrowchası")), nullptr);
}

TEST_F(LevelRegistryTest, EntryHelpersPreferOverridesAndNeverLoad)
{
	UOstrelLevelTheme* Fun = Theme(TEXT("HelperFun"), EOstrelLevelId::LevelFun);
	FOstrelLevelRegistryEntry Entry;
	Entry.Theme = TSoftObjectPtr<UOstrelLevelTheme>(Fun);
	EXPECT_EQ(Entry.GetResolvedLevelId(), EOstrelLevelId::LevelFun);
	// The theme names no archetype of its own, so this one is derived from the level id.
	EXPECT_EQ(Entry.GetResolvedLevelArchetype(), EOstrelLevelArchetype::PartyMaze);
	EXPECT_TRUE(Entry.GetStableLevelId().Equals(TEXT("LevelFun"), ESearchCase::CaseSensitive));
	Entry.LevelIdOverride = EOstrelLevelId::TheHub;
	Entry.ArchetypeOverride = EOstrelLevelArchetype::StaticLevel;
	EXPECT_EQ(Entry.GetResolvedLevelId(), EOstrelLevelId::TheHub);
	EXPECT_EQ(Entry.GetResolvedLevelArchetype(), EOstrelLevelArchetype::StaticLevel);
	// The stable id follows the overridden level id, not the one stored in the theme.
	EXPECT_TRUE(Entry.GetStableLevelId().Equals(TEXT("TheHub"), ESearchCase::CaseSensitive));

	const FString Path = WriteThemeAsset(TEXT("DA_NotYetLoaded"), R"({"LevelId": "Level94"})");
	FOstrelLevelRegistryEntry Pending;
	Pending.Theme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(Path));
	// The file exists but is not loaded, and asking for the id must not load it. The answer is
	// Unknown until ResolveTheme has been called.
	EXPECT_EQ(Pending.GetResolvedLevelId(), EOstrelLevelId::Unknown);
	EXPECT_TRUE(Pending.GetStableLevelId().IsEmpty());
	UOstrelLevelTheme* Loaded = Pending.ResolveTheme();
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Pending.GetResolvedLevelId(), EOstrelLevelId::Level94);
	EXPECT_EQ(Pending.GetResolvedLevelArchetype(), EOstrelLevelArchetype::OutdoorTerrain);
	// Resolving again returns the object already loaded instead of making a second one.
	EXPECT_EQ(Pending.ResolveTheme(), Loaded);
}

TEST_F(LevelRegistryTest, LookupsLoadRegisteredThemesOnDemandAndSkipBrokenEntries)
{
	// A readable asset of the wrong class: the loading works, but the result is no theme and the
	// entry has to be skipped.
	const FString NotATheme = WriteThemeAsset(TEXT("DA_Registry"), R"({"Levels": []})", "/Script/Ostrel_Grove.OstrelLevelRegistry");
	const FString Pool = WriteThemeAsset(TEXT("DA_OnDemandPool"), R"({"LevelId": "Poolrooms", "LevelName": "Sunken Halls"})");
	const FString Missing = FString::Printf(TEXT("/Game/RegistryTest%d/DA_Missing.DA_Missing"), Counter);
	// The two broken entries come before the good one, so a lookup that gave up at the first
	// failure would find nothing.
	for (const FString& Path : {Missing, NotATheme, Pool})
	{
		FOstrelLevelRegistryEntry Entry;
		Entry.Theme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(Path));
		Registry->Levels.Add(Entry);
	}
	// Has to exist before the first lookup, since that is when the entries are loaded and the
	// warnings about them are written.
	FLogCapture Capture;
	UOstrelLevelTheme* Found = Registry->FindThemeByStableId(TEXT("poolrooms"));
	ASSERT_NE(Found, nullptr);
	EXPECT_TRUE(Found->GetPathName().Equals(Pool, ESearchCase::CaseSensitive));
	// The id lookup returns the same object that the stable id lookup loaded.
	EXPECT_EQ(Registry->FindThemeById(EOstrelLevelId::Poolrooms), Found);
	TArray<UOstrelLevelTheme*> Menu;
	Registry->GetMenuThemes(Menu, false);
	ASSERT_EQ(Menu.Num(), 1);
	EXPECT_EQ(Menu[0], Found);
	EXPECT_TRUE(Capture.Contains(TEXT("DA_Missing"), ELogVerbosity::Warning));
	EXPECT_TRUE(Capture.Contains(TEXT("DA_Registry"), ELogVerbosity::Warning));
}

TEST_F(LevelRegistryTest, MenuListsVisibleEntriesBySortOrderOnce)
{
	UOstrelLevelTheme* Fun = Theme(TEXT("MenuFun"), EOstrelLevelId::LevelFun);
	UOstrelLevelTheme* Run = Theme(TEXT("MenuRun"), EOstrelLevelId::LevelBang);
	UOstrelLevelTheme* Pool = Theme(TEXT("MenuPool"), EOstrelLevelId::Poolrooms);
	UOstrelLevelTheme* Lobby = Theme(TEXT("MenuLobby"), EOstrelLevelId::Level0);
	UOstrelLevelTheme* Hidden = Theme(TEXT("MenuHidden"), EOstrelLevelId::Custom);
	UOstrelLevelTheme* Dev = Theme(TEXT("MenuDev"), EOstrelLevelId::Custom);
	// The entries are added out of order, so the expected listing can come only from SortOrder.
	// Pool appears at 10, its lowest, and not again at 40.
	Add(Fun, 30);
	Add(Run, 20).bServerAllowed = false;
	Add(Pool, 10);
	Add(Lobby, 0);
	Add(Hidden, -10).bShowInMenus = false;
	Add(Dev, 5).bDevOnly = true;
	Add(nullptr, -20);
	// A second entry for a theme already listed adds nothing.
	Add(Pool, 40);

	// Starts with a theme in it to show that the listing replaces the array's contents rather than
	// adding to them.
	TArray<UOstrelLevelTheme*> Menu = {Fun};
	Registry->GetMenuThemes(Menu, false);
	EXPECT_EQ(Names(Menu), Names({Lobby, Pool, Run, Fun}));
	Registry->GetMenuThemes(Menu, true);
	// The development entry with order 5 falls between Lobby at 0 and Pool at 10.
	EXPECT_EQ(Names(Menu), Names({Lobby, Dev, Pool, Run, Fun}));

	// Menu and development flags play no part on the server; its own flag does.
	TArray<UOstrelLevelTheme*> Server = {Run};
	Registry->GetServerAllowedThemes(Server);
	// Hidden at -10 now comes first and Dev is included, while Run is missing because its server
	// flag is off.
	EXPECT_EQ(Names(Server), Names({Hidden, Lobby, Dev, Pool, Fun}));
}

TEST_F(LevelRegistryTest, MenuWritesOverridesIntoTheLoadedThemes)
{
	UOstrelLevelTheme* Run = Theme(TEXT("OverrideRun"), EOstrelLevelId::LevelBang, TEXT("Level !"));
	// All of First's fields are set before the second Add, which may move the array and leave this
	// reference dangling.
	FOstrelLevelRegistryEntry& First = Add(Run, 0);
	First.DisplayNameOverride = FText::FromString(TEXT("The Long Corridor"));
	First.ArchetypeOverride = EOstrelLevelArchetype::StaticLevel;
	FOstrelLevelRegistryEntry& Second = Add(Run, 5);
	Second.ArchetypeOverride = EOstrelLevelArchetype::Hub;
	Second.LevelIdOverride = EOstrelLevelId::TheHub;

	// The server listing applies no override.
	TArray<UOstrelLevelTheme*> Server;
	// Has to run before the menu listing, which changes the theme itself; afterwards the archetype
	// would no longer be Unknown.
	Registry->GetServerAllowedThemes(Server);
	EXPECT_EQ(Run->LevelArchetype, EOstrelLevelArchetype::Unknown);

	TArray<UOstrelLevelTheme*> Menu;
	Registry->GetMenuThemes(Menu, false);
	ASSERT_EQ(Menu.Num(), 1);
	// Both entries applied in order: the later value is the one left in the theme.
	EXPECT_EQ(Run->LevelArchetype, EOstrelLevelArchetype::Hub);
	EXPECT_EQ(Run->LevelId, EOstrelLevelId::TheHub);
	// The second entry has no display name, so the first one's stays: an override that is not set
	// writes nothing.
	EXPECT_TRUE(UOstrelLevelTheme::GetDisplayLevelName(Run).ToString().Equals(TEXT("The Long Corridor"), ESearchCase::CaseSensitive));
	// The stable id now comes from the id written into the theme, so the menu's changes outlast
	// the call.
	EXPECT_TRUE(Run->GetStableLevelId().Equals(TEXT("TheHub"), ESearchCase::CaseSensitive));
}

TEST_F(LevelRegistryTest, HostingIsDecidedByTheFirstEntryNamingTheThemeOrItsId)
{
	UOstrelLevelTheme* Lobby = Theme(TEXT("HostLobby"), EOstrelLevelId::Level0);
	UOstrelLevelTheme* OtherLobby = Theme(TEXT("HostOtherLobby"), EOstrelLevelId::Level0);
	UOstrelLevelTheme* Fun = Theme(TEXT("HostFun"), EOstrelLevelId::LevelFun);
	UOstrelLevelTheme* Stray = Theme(TEXT("HostStray"), EOstrelLevelId::Unknown, TEXT("Quiet Office"));
	UOstrelLevelTheme* ClaimedPool = Theme(TEXT("HostClaimed"), EOstrelLevelId::Poolrooms);

	EXPECT_FALSE(Registry->IsThemeServerAllowed(nullptr));
	// Holds only while there are no entries at all; the same theme is refused further down, once
	// the registry has some.
	EXPECT_TRUE(Registry->IsThemeServerAllowed(Stray)) << "an empty registry allows every theme";

	Add(Lobby);
	Add(Fun).bServerAllowed = false;
	// An entry without a theme can still decide, because its override names a level id.
	Add(nullptr).LevelIdOverride = EOstrelLevelId::Poolrooms;
	EXPECT_TRUE(Registry->IsThemeServerAllowed(Lobby));
	EXPECT_TRUE(Registry->IsThemeServerAllowed(OtherLobby)) << "decided by the entry of its level id";
	EXPECT_FALSE(Registry->IsThemeServerAllowed(Fun));
	EXPECT_TRUE(Registry->IsThemeServerAllowed(ClaimedPool)) << "decided by the override";
	EXPECT_FALSE(Registry->IsThemeServerAllowed(Stray)) << "unregistered themes may not be hosted";

	// The new entry in front names OtherLobby, whose id Level0 is also Lobby's. It is met before
	// Lobby's own entry, which would have allowed hosting.
	Registry->Levels.Insert(FOstrelLevelRegistryEntry(), 0);
	Registry->Levels[0].Theme = TSoftObjectPtr<UOstrelLevelTheme>(OtherLobby);
	Registry->Levels[0].bServerAllowed = false;
	EXPECT_FALSE(Registry->IsThemeServerAllowed(Lobby)) << "the first deciding entry wins";
}

TEST_F(LevelRegistryTest, RegistryAssetsReadEntriesAndEnumsByName)
{
	// Besides the theme, this call creates the folder and sets the content override, both of which
	// the registry file written below depends on.
	const FString Pool = WriteThemeAsset(TEXT("DA_AssetPool"), R"({"LevelId": "Level0"})");
	const FString Folder = FString::Printf(TEXT("RegistryTest%d"), Counter);
	const std::filesystem::path File = ContentRoot / Folder.ToUtf8() / "DA_Registry.json";
	const std::string Json = std::string(R"({"Class": "/Script/Ostrel_Grove.OstrelLevelRegistry", "Properties": {"Levels": [)") +
							 R"({"Theme": ")" + Pool.ToUtf8() +
							 R"(", "LevelIdOverride": "Poolrooms", "ArchetypeOverride": "Poolrooms", "bDevOnly": true, "SortOrder": 7,)" +
							 R"( "DisplayNameOverride": "Sunken Lobby"}]}})";
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Json.c_str()), *FString(File.string().c_str())));

	FLogCapture Capture;
	const UOstrelLevelRegistry* Loaded =
		LoadObject<UOstrelLevelRegistry>(nullptr, *FString::Printf(TEXT("/Game/%s/DA_Registry.DA_Registry"), *Folder));
	ASSERT_NE(Loaded, nullptr);
	ASSERT_EQ(Loaded->Levels.Num(), 1);
	const FOstrelLevelRegistryEntry& Entry = Loaded->Levels[0];
	EXPECT_EQ(Entry.LevelIdOverride, EOstrelLevelId::Poolrooms);
	EXPECT_EQ(Entry.ArchetypeOverride, EOstrelLevelArchetype::Poolrooms);
	EXPECT_TRUE(Entry.bDevOnly);
	// Not given in the file, so the entry keeps its default of true.
	EXPECT_TRUE(Entry.bShowInMenus);
	EXPECT_EQ(Entry.SortOrder, 7);
	EXPECT_TRUE(Entry.DisplayNameOverride.ToString().Equals(TEXT("Sunken Lobby"), ESearchCase::CaseSensitive));
	// The entry's theme was itself saved with Level0, so finding it here shows that the override
	// read from the file is in force.
	EXPECT_EQ(Loaded->FindThemeByStableId(TEXT("POOLROOMS")), Entry.ResolveTheme());
	// The same override takes the theme away from its own id.
	EXPECT_EQ(Loaded->FindThemeById(EOstrelLevelId::Level0), nullptr);
	EXPECT_EQ(Loaded->GetPrimaryAssetId().ToString(), TEXT("OstrelLevelRegistry:DA_Registry"));
	// An entry field that could not be read would be expected to leave a warning naming the
	// property, so its absence is checked as well.
	EXPECT_FALSE(Capture.Contains(TEXT("Levels"), ELogVerbosity::Warning));
}
