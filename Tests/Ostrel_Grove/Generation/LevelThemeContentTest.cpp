// The shipped theme assets and the level registry in Content/: every one loads cleanly, keeps its identity, is
// registered as the game expects, and the routes between levels lead somewhere that may be hosted.

#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"

#include "Core/ConfigCacheIni.h"
#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{
// Each path names the package and then the object inside it after the dot, so renaming an asset
// changes both halves. The table and the tests share these constants, and an edit here reaches
// them all.
constexpr const TCHAR* LobbyPath = TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby");
constexpr const TCHAR* PoolroomsPath = TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms");
constexpr const TCHAR* RunPath = TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run");
constexpr const TCHAR* FunPath = TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun");
constexpr const TCHAR* HubPath = TEXT("/Game/Ostrel/Templates/DA_Template_Hub.DA_Template_Hub");
constexpr const TCHAR* OutdoorPath = TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain");
constexpr const TCHAR* ConnectedPath = TEXT("/Game/Ostrel/Templates/DA_Template_ConnectedMaze.DA_Template_ConnectedMaze");
constexpr const TCHAR* DeadEndPath = TEXT("/Game/Ostrel/Templates/DA_Template_DeadEndMaze.DA_Template_DeadEndMaze");
constexpr const TCHAR* ChaseTemplatePath = TEXT("/Game/Ostrel/Templates/DA_Template_LinearChase.DA_Template_LinearChase");
constexpr const TCHAR* PoolTemplatePath = TEXT("/Game/Ostrel/Templates/DA_Template_Poolrooms.DA_Template_Poolrooms");
// The last test compares this text letter for letter with LevelRegistryAsset in DefaultGame.ini,
// so the two have to change together.
constexpr const TCHAR* RegistryPath = TEXT("/Game/Ostrel/DA_LevelRegistry.DA_LevelRegistry");

// One row holds what a shipped asset must say about itself; the tests load Path and compare the
// loaded theme with the other fields.
struct FShippedTheme
{
	const TCHAR* Path;
	EOstrelLevelId Id;
	EOstrelLevelArchetype Archetype;
	// Compared case-sensitively with GetStableLevelId() and also used as the lookup key in the
	// registry, so a changed spelling breaks both checks.
	const TCHAR* StableId;
	// Picks the branch in the registry test: true means the theme is found by both ids, false that
	// its stable id finds nothing and hosting is refused. Registered does not mean hostable, since
	// the Hub is registered and still refused.
	bool bRegistered;
};

// The four unregistered rows share the id Custom, so only the stable id tells them apart. The
// folder does not decide registration: the Hub and Level94 sit under Templates and are registered.
const FShippedTheme ShippedThemes[] = {
	{LobbyPath, EOstrelLevelId::Level0, EOstrelLevelArchetype::Maze, TEXT("Level0"), true},
	{PoolroomsPath, EOstrelLevelId::Poolrooms, EOstrelLevelArchetype::Poolrooms, TEXT("Poolrooms"), true},
	{RunPath, EOstrelLevelId::LevelBang, EOstrelLevelArchetype::LinearChase, TEXT("LevelBang"), true},
	{FunPath, EOstrelLevelId::LevelFun, EOstrelLevelArchetype::PartyMaze, TEXT("LevelFun"), true},
	{HubPath, EOstrelLevelId::TheHub, EOstrelLevelArchetype::Hub, TEXT("TheHub"), true},
	{OutdoorPath, EOstrelLevelId::Level94, EOstrelLevelArchetype::OutdoorTerrain, TEXT("Level94"), true},
	{ConnectedPath, EOstrelLevelId::Custom, EOstrelLevelArchetype::Maze, TEXT("TemplateConnectedMaze"), false},
	{DeadEndPath, EOstrelLevelId::Custom, EOstrelLevelArchetype::Maze, TEXT("TemplateDeadEndMaze"), false},
	{ChaseTemplatePath, EOstrelLevelId::Custom, EOstrelLevelArchetype::LinearChase, TEXT("TemplateLinearChase"), false},
	{PoolTemplatePath, EOstrelLevelId::Custom, EOstrelLevelArchetype::Poolrooms, TEXT("TemplatePoolrooms"), false},
};

// Themes are not kept in members; each test body loads what it needs after SetUp has pointed the
// loader at the repository's Content folder. That setting is made through a static call and not
// tied to the fixture object, hence the matching call in TearDown.
class LevelThemeContentTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FAssetLoader::SetContentDirOverride(FString((ProjectRoot() / "Content").string().c_str()));
		// Registered before any capture, so only what loading says is captured.
		UOstrelLevelTheme::StaticClass();
		UOstrelLevelRegistry::StaticClass();
	}

	void TearDown() override { FAssetLoader::SetContentDirOverride(FString()); }

	// The repository's own folders, whatever folder the tests run from.
	static std::filesystem::path ProjectRoot()
	{
		return std::filesystem::path(OSTREL_PROJECT_DIR);
	}

	// The tests compare these results by pointer with what the registry and the routes return, so
	// they count on one path giving the same object on repeated loads.
	static UOstrelLevelTheme* Load(const TCHAR* Path) { return LoadObject<UOstrelLevelTheme>(nullptr, Path); }

	static UOstrelLevelRegistry* LoadRegistry() { return LoadObject<UOstrelLevelRegistry>(nullptr, RegistryPath); }
};

bool SameText(const FString& A, const TCHAR* B)
{
	// The case-sensitive search is asked for by name so that "level0" does not pass for "Level0".
	return A.Equals(B, ESearchCase::CaseSensitive);
}
} // namespace

TEST_F(LevelThemeContentTest, EveryShippedAssetLoadsWithoutComplaint)
{
	// The capture has to exist before the first load, because the loop at the end judges only
	// lines logged during its lifetime.
	FLogCapture Capture;
	for (const FShippedTheme& Shipped : ShippedThemes)
	{
		EXPECT_NE(Load(Shipped.Path), nullptr) << FString(Shipped.Path).ToUtf8();
	}
	EXPECT_NE(LoadRegistry(), nullptr);
	for (const FCapturedLogLine& Line : Capture.GetLines())
	{
		// Verbosity numbers grow as messages matter less, so greater than Warning lets Display and
		// Log lines through and fails on warnings and errors.
		EXPECT_GT(Line.Verbosity, ELogVerbosity::Warning) << Line.Message.ToUtf8();
	}
}

TEST_F(LevelThemeContentTest, EveryThemeKeepsItsExplicitIdentity)
{
	for (const FShippedTheme& Shipped : ShippedThemes)
	{
		const UOstrelLevelTheme* Theme = Load(Shipped.Path);
		// ASSERT leaves the whole test at the first missing theme, which keeps the lines below
		// from reading through null; the remaining rows are then not checked.
		ASSERT_NE(Theme, nullptr) << FString(Shipped.Path).ToUtf8();
		// Explicit, not derived from names: renaming a level must never move its rooms.
		EXPECT_EQ(Theme->LevelId, Shipped.Id) << FString(Shipped.Path).ToUtf8();
		EXPECT_EQ(Theme->LevelArchetype, Shipped.Archetype) << FString(Shipped.Path).ToUtf8();
		// The stored fields and the resolved getters are checked separately, because a resolved
		// value worked out from something else could hide a field that was never set.
		EXPECT_EQ(Theme->GetResolvedLevelId(), Shipped.Id);
		EXPECT_EQ(Theme->GetResolvedLevelArchetype(), Shipped.Archetype);
		EXPECT_TRUE(SameText(Theme->GetStableLevelId(), Shipped.StableId)) << Theme->GetStableLevelId().ToUtf8();
		EXPECT_FALSE(Theme->LevelName.IsEmpty()) << FString(Shipped.Path).ToUtf8();
	}
}

TEST_F(LevelThemeContentTest, RegistryListsTheLevelsAsTheGameExpects)
{
	UOstrelLevelRegistry* Registry = LoadRegistry();
	ASSERT_NE(Registry, nullptr);
	for (const FShippedTheme& Shipped : ShippedThemes)
	{
		UOstrelLevelTheme* Theme = Load(Shipped.Path);
		ASSERT_NE(Theme, nullptr);
		if (Shipped.bRegistered)
		{
			EXPECT_EQ(Registry->FindThemeById(Shipped.Id), Theme) << FString(Shipped.Path).ToUtf8();
			// For Level0 the key becomes " level0": the lookup has to ignore both the leading
			// space and the lost capitals, unlike the exact comparison made by SameText.
			EXPECT_EQ(Registry->FindThemeByStableId(FString(TEXT(" ")) + FString(Shipped.StableId).ToLower()), Theme);
		}
		else
		{
			// Only the stable id is looked up here, since Custom belongs to four themes and could
			// not single out one of them.
			EXPECT_EQ(Registry->FindThemeByStableId(Shipped.StableId), nullptr) << FString(Shipped.Path).ToUtf8();
			EXPECT_FALSE(Registry->IsThemeServerAllowed(Theme)) << "templates are not hosted";
		}
	}

	TArray<UOstrelLevelTheme*> Menu;
	Registry->GetMenuThemes(Menu, false);
	// Arrays compare element by element, so the order counts as well as the membership: swapping
	// Run and Fun in the registry fails the test.
	const TArray<UOstrelLevelTheme*> Canonical = {Load(LobbyPath), Load(PoolroomsPath), Load(RunPath), Load(FunPath)};
	EXPECT_EQ(Menu, Canonical);
	TArray<UOstrelLevelTheme*> Server;
	Registry->GetServerAllowedThemes(Server);
	EXPECT_EQ(Server, Canonical);
	// Menu still holds the four themes of the first call. Expecting exactly six shows that the
	// call replaces the contents; appending would give ten.
	Registry->GetMenuThemes(Menu, true);
	EXPECT_EQ(Menu, (TArray<UOstrelLevelTheme*>{Load(LobbyPath), Load(PoolroomsPath), Load(RunPath), Load(FunPath), Load(HubPath), Load(OutdoorPath)}));
	// Listing the menu rewrote nothing: the shipped entries carry no overrides.
	EXPECT_EQ(Load(RunPath)->LevelId, EOstrelLevelId::LevelBang);
	EXPECT_TRUE(SameText(Load(LobbyPath)->LevelName.ToString(), TEXT("Level 0")));
	for (UOstrelLevelTheme* Theme : Canonical)
	{
		EXPECT_TRUE(Registry->IsThemeServerAllowed(Theme)) << Theme->GetName().ToUtf8();
	}
	EXPECT_FALSE(Registry->IsThemeServerAllowed(Load(HubPath)));
}

TEST_F(LevelThemeContentTest, EveryLevel0RouteLeadsToAHostableLevelOnItsOwnLayer)
{
	UOstrelLevelRegistry* Registry = LoadRegistry();
	const UOstrelLevelTheme* Lobby = Load(LobbyPath);
	ASSERT_NE(Registry, nullptr);
	ASSERT_NE(Lobby, nullptr);
	TSet<FString> Reached;
	for (int32 Step = 0; Step < 100; ++Step)
	{
		// The roll takes the middle of a hundred equal slices, from 0.005 to 0.995 (step 37 gives
		// 0.375), so it stays off the ends 0 and 1. A route holding an unbroken share wider than
		// 0.01 cannot be missed.
		const int32 Index = Lobby->SelectTransitionIndex(Step * 0.01f + 0.005f);
		ASSERT_TRUE(Lobby->PossibleTransitions.IsValidIndex(Index)) << Step;
		const FOstrelThemeTransition& Route = Lobby->PossibleTransitions[Index];
		UOstrelLevelTheme* Destination = Route.DestinationTheme.LoadSynchronous();
		ASSERT_NE(Destination, nullptr) << Step;
		EXPECT_TRUE(Registry->IsThemeServerAllowed(Destination));
		EXPECT_TRUE(Route.bRequiresInteraction);
		// Repeated destinations collapse in the set. The loop below asks only that the three named
		// levels were reached, so a further hostable destination would not fail the test.
		Reached.Add(Destination->GetStableLevelId());
	}
	for (const TCHAR* StableId : {TEXT("Poolrooms"), TEXT("LevelBang"), TEXT("LevelFun")})
	{
		EXPECT_TRUE(Reached.Contains(FString(StableId))) << FString(StableId).ToUtf8();
		UOstrelLevelTheme* Destination = Registry->FindThemeByStableId(StableId);
		ASSERT_NE(Destination, nullptr);
		// The gap counts in either direction and must exceed 2000: offsets of 0 and -2000 fail, 0
		// and -2500 pass.
		EXPECT_GT(std::fabs(Destination->LevelZOffset - Lobby->LevelZOffset), 2000.0f) << FString(StableId).ToUtf8();
		// A corridor level is left through its finish door and the others through their
		// transitions, so the onward route is looked for in a different field for each kind.
		if (Destination->UsesLinearHallway())
		{
			ASSERT_NE(Destination->FinishDoorDestination, nullptr);
			EXPECT_TRUE(Registry->IsThemeServerAllowed(Destination->FinishDoorDestination));
		}
		else
		{
			EXPECT_TRUE(Destination->HasValidTransitions()) << "a way back from " << FString(StableId).ToUtf8();
		}
	}
}

TEST_F(LevelThemeContentTest, DiscoveredDoorsAreWallMountedLabelledAndInteractive)
{
	// The two corridor themes and the outdoor level are left out because their exits are separate
	// door and castle fields, checked in the tests that follow.
	for (const TCHAR* Path : {LobbyPath, PoolroomsPath, FunPath, HubPath, ConnectedPath, DeadEndPath, PoolTemplatePath})
	{
		const UOstrelLevelTheme* Theme = Load(Path);
		ASSERT_NE(Theme, nullptr);
		EXPECT_TRUE(Theme->HasValidTransitions()) << FString(Path).ToUtf8();
		for (const FOstrelThemeTransition& Route : Theme->PossibleTransitions)
		{
			EXPECT_TRUE(Route.bPlaceMeshOnWallSurface && Route.bRequiresInteraction) << FString(Path).ToUtf8();
			EXPECT_FALSE(Route.TransitionLabel.IsEmpty()) << FString(Path).ToUtf8();
			// IsNull only asks whether the soft reference names an asset and loads nothing,
			// whereas the destination two lines down is really loaded.
			EXPECT_FALSE(Route.TransitionMesh.IsNull());
			EXPECT_FALSE(Route.TransitionMaterial.IsNull());
			EXPECT_NE(Route.DestinationTheme.LoadSynchronous(), nullptr) << FString(Path).ToUtf8();
		}
	}
	// Fun leads back to Level 0.
	const UOstrelLevelTheme* Fun = Load(FunPath);
	// The count must be asserted before element 0 is read below; it also means that adding a
	// second route to Fun requires a change here.
	ASSERT_EQ(Fun->PossibleTransitions.Num(), 1);
	EXPECT_EQ(Fun->PossibleTransitions[0].DestinationTheme.LoadSynchronous()->GetResolvedLevelId(), EOstrelLevelId::Level0);
	// Exits appear outside the arrival area, not inside it.
	for (const TCHAR* Path : {LobbyPath, FunPath})
	{
		const UOstrelLevelTheme* Theme = Load(Path);
		EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(1, 1), 0.0f);
		// The chance at this cell must rise above the theme's base value, not merely above zero:
		// with a base of 0.1, an answer of 0.1 fails.
		EXPECT_GT(Theme->GetExitSpawnChance(0, 6), Theme->TransitionSpawnChance);
	}
}

TEST_F(LevelThemeContentTest, LevelBangIsTheAbandonedCorridorWithEveryDoorLeadingSomewhere)
{
	// The shipped corridor and its template must agree on all these switches, while the shortcut
	// and emergency doors are asked only of the shipped level below.
	for (const TCHAR* Path : {RunPath, ChaseTemplatePath})
	{
		const UOstrelLevelTheme* Theme = Load(Path);
		ASSERT_NE(Theme, nullptr);
		EXPECT_TRUE(Theme->UsesLinearHallway());
		EXPECT_TRUE(Theme->bAbandonedHallway);
		EXPECT_FALSE(Theme->bHordeChase);
		EXPECT_FALSE(Theme->bAllowEntitySpawns);
		EXPECT_FALSE(Theme->bAllowSmilers);
		EXPECT_FALSE(Theme->bSpawnPoolroomsDecorations);
		EXPECT_TRUE(Theme->RailingMaterial.ToSoftObjectPath().IsNull());
		EXPECT_TRUE(Theme->SupportsDistantIndoorShell());
		EXPECT_NE(Theme->FinishDoorDestination, nullptr);
	}
	const UOstrelLevelTheme* Run = Load(RunPath);
	EXPECT_NE(Run->ShortcutDoorDestination, nullptr);
	EXPECT_NE(Run->EmergencyExitDestination, nullptr);
	EXPECT_EQ(Run->FinishDoorDestination, Load(LobbyPath));
}

TEST_F(LevelThemeContentTest, StartersCarryWhatNewLevelsBuildOn)
{
	const UOstrelLevelTheme* DeadEnd = Load(DeadEndPath);
	ASSERT_NE(DeadEnd, nullptr);
	EXPECT_TRUE(DeadEnd->bTransitionsOnlyAtDeadEnds);

	const UOstrelLevelTheme* Connected = Load(ConnectedPath);
	ASSERT_NE(Connected, nullptr);
	EXPECT_TRUE(Connected->bConnectedMazeTopology);
	EXPECT_FALSE(Connected->bTransitionsOnlyAtDeadEnds);
	EXPECT_NEAR(Connected->WallMaxJitterPercent, 0.0f, 0.0001f);
	EXPECT_NEAR(Connected->ShortWallChance, 0.0f, 0.0001f);
	EXPECT_TRUE(Connected->bEnableDistantIndoorShell);
	EXPECT_TRUE(Connected->bEnableDistantMazeWalls);
	// The switches above are what the asset stores; this asks the theme's own verdict, which the
	// stored switch alone does not prove.
	EXPECT_TRUE(Connected->SupportsDistantMazeWalls());
	EXPECT_FALSE(Connected->DistantMazeWallMesh.IsNull());
	EXPECT_FALSE(Connected->DistantMazeWallMaterial.IsNull());
	EXPECT_FALSE(Connected->DistantIndoorFloorMaterial.IsNull());
	EXPECT_FALSE(Connected->DistantIndoorCeilingMaterial.IsNull());

	const UOstrelLevelTheme* Pool = Load(PoolroomsPath);
	const UOstrelLevelTheme* PoolTemplate = Load(PoolTemplatePath);
	ASSERT_NE(Pool, nullptr);
	ASSERT_NE(PoolTemplate, nullptr);
	EXPECT_LE(Pool->WaterHeight, -5.0f) << "the walking deck stays above the water";
	// The template follows the shipped level, so a new water height has to be entered in both
	// assets.
	EXPECT_FLOAT_EQ(PoolTemplate->WaterHeight, Pool->WaterHeight);

	const UOstrelLevelTheme* Outdoor = Load(OutdoorPath);
	ASSERT_NE(Outdoor, nullptr);
	EXPECT_TRUE(Outdoor->bOutdoorLevel && Outdoor->bProceduralTerrain);
	EXPECT_FALSE(Outdoor->CastleMesh.IsNull());
	EXPECT_EQ(Outdoor->CastleExitDestination, Load(LobbyPath));

	const UOstrelLevelTheme* Hub = Load(HubPath);
	ASSERT_NE(Hub, nullptr);
	for (const FOstrelAuthoredExit& Exit : Hub->AuthoredExits)
	{
		// An authored exit ties a cell of the Hub's layout to a route by index, so removing a cell
		// or shortening PossibleTransitions can leave an exit pointing at nothing.
		EXPECT_TRUE(Hub->FindAuthoredCell(Exit.Cell.X, Exit.Cell.Y)) << Exit.Cell.X << ", " << Exit.Cell.Y;
		EXPECT_TRUE(Hub->PossibleTransitions.IsValidIndex(Exit.TransitionIndex));
	}
	// Adding a route without an authored exit fails here, for instance five routes against four
	// exits.
	EXPECT_EQ(Hub->AuthoredExits.Num(), Hub->PossibleTransitions.Num());
}

// Each level has its own look and its own physical layer, so two levels never share rooms, light or air.
TEST_F(LevelThemeContentTest, LevelsDifferInLayerLightAndAtmosphere)
{
	const TCHAR* Levels[] = {LobbyPath, PoolroomsPath, RunPath, FunPath, HubPath, OutdoorPath};
	for (int32 A = 0; A < 6; ++A)
	{
		// Starting at A + 1 visits each pair once, 15 for six levels, and never sets a level
		// against itself, which would fail every check. Both loop bounds must follow the length of
		// Levels.
		for (int32 B = A + 1; B < 6; ++B)
		{
			const UOstrelLevelTheme* First = Load(Levels[A]);
			const UOstrelLevelTheme* Second = Load(Levels[B]);
			ASSERT_TRUE(First && Second);
			const FString Pair = First->GetName() + TEXT(" / ") + Second->GetName();
			EXPECT_GT(std::fabs(First->LevelZOffset - Second->LevelZOffset), 2000.0f) << Pair.ToUtf8();
			EXPECT_FALSE(First->FogColor == Second->FogColor) << Pair.ToUtf8();
			// Two levels may share a light colour or a light type, but not both at once.
			EXPECT_FALSE(First->LightColor == Second->LightColor && First->LightType == Second->LightType) << Pair.ToUtf8();
			EXPECT_FALSE(First->WallMaterial == Second->WallMaterial) << Pair.ToUtf8();
		}
	}
	EXPECT_TRUE(Load(PoolroomsPath)->ShouldBlockStalkerSpawns()) << "the Poolrooms are empty";
	EXPECT_EQ(Load(FunPath)->GetAllowedStalkerEntityType(), EStalkerEntityType::Partygoer);
	EXPECT_EQ(Load(OutdoorPath)->LightType, EOstrelLightType::NoLights) << "lit by the sun";
}

TEST_F(LevelThemeContentTest, GameConfigurationNamesTheShippedRegistry)
{
	FConfigFile Game;
	// The file is read straight from the repository into a local FConfigFile, so the test judges
	// the text as shipped and not settings already loaded in the process.
	ASSERT_TRUE(Game.CombineFromFile(FString((ProjectRoot() / "Config" / "DefaultGame.ini").string().c_str()), true));
	const FConfigSection* Section = Game.FindSection(TEXT("/Script/Ostrel_Grove.OstrelGameInstance"));
	ASSERT_NE(Section, nullptr);
	const FConfigValue* Value = Section->Find(TEXT("LevelRegistryAsset"));
	ASSERT_NE(Value, nullptr);
	EXPECT_TRUE(SameText(Value->GetValue(), RegistryPath));
	EXPECT_EQ(LoadObject<UOstrelLevelRegistry>(nullptr, *Value->GetValue()), LoadRegistry());
}
