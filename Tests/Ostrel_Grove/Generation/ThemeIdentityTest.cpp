// Theme identity (resolved id and archetype, stable id and its hash), layout predicates and entity rules.

#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "Core/Crc.h"

#include <gtest/gtest.h>

#include <limits>
#include <queue>
#include <set>
#include <thread>
#include <utility>

namespace
{
// Checks what a level theme says about itself: its level and archetype, its stable id and hash,
// the cells and distant views its layout supports, and the entities it lets in. The tests build
// themes with NewTheme, set fields and ask the theme directly, with no world or generator. The
// identity answers build on each other: the names can give the level id, the id can give the
// archetype and the stable string, and that string's UTF-8 bytes give the hash. Several tests edit
// one theme step by step, so an expectation there also depends on the fields left by earlier
// steps.
UOstrelLevelTheme* NewTheme(const TCHAR* Name, const TCHAR* LevelName = TEXT(""), const TCHAR* Subtitle = TEXT(""))
{
	// The object name is part of the text searched for keywords, so a name such as DA_Run decides
	// the level by itself. All themes share the transient package, so each one needs a name of its
	// own.
	UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage(), FName(Name));
	Theme->LevelName = FText::FromString(LevelName);
	Theme->LevelSubtitle = FText::FromString(Subtitle);
	return Theme;
}

// Works out the expected hash apart from the theme. The length is in bytes, not characters:
// "Seed_池水" has 7 characters but 5 + 2 * 3 = 11 bytes, and a character count would cut the text
// short.
uint32 Utf8Crc(const FString& Text)
{
	const std::string Utf8 = Text.ToUtf8();
	return FCrc::MemCrc32(Utf8.data(), static_cast<int32>(Utf8.size()));
}

// Compares with case, because FString's own == ignores it and would accept "DA_SearchText" where
// the lowered text is expected.
bool SameText(const FString& A, const TCHAR* B)
{
	return A.Equals(B, ESearchCase::CaseSensitive);
}
} // namespace

// No row sets LevelId, so the answer comes from the object name, level name and subtitle together.
// The order of the keyword table decides between several hits, not their place in the text.
TEST(ThemeIdentity, KeywordsDecideTheLevelInTableOrder)
{
	const struct
	{
		const TCHAR* ObjectName;
		const TCHAR* LevelName;
		const TCHAR* Subtitle;
		EOstrelLevelId Expected;
	} Cases[] = {
		{TEXT("KwA"), TEXT("LEVEL 0"), TEXT(""), EOstrelLevelId::Level0},
		{TEXT("KwB"), TEXT("The Lobby"), TEXT(""), EOstrelLevelId::Level0},
		{TEXT("KwC"), TEXT(""), TEXT("Sunken Pool"), EOstrelLevelId::Poolrooms},
		{TEXT("KwD"), TEXT("Level !"), TEXT(""), EOstrelLevelId::LevelBang},
		{TEXT("KwE"), TEXT("Hallway"), TEXT("Run For Your Life"), EOstrelLevelId::LevelBang},
		{TEXT("DA_Run"), TEXT(""), TEXT(""), EOstrelLevelId::LevelBang},
		{TEXT("KwF"), TEXT("Level Fun =)"), TEXT(""), EOstrelLevelId::LevelFun},
		{TEXT("KwG"), TEXT("Birthday Party"), TEXT(""), EOstrelLevelId::LevelFun},
		{TEXT("KwH"), TEXT("The Hub"), TEXT(""), EOstrelLevelId::TheHub},
		{TEXT("KwI"), TEXT("Level 94"), TEXT(""), EOstrelLevelId::Level94},
		{TEXT("KwJ"), TEXT(""), TEXT("Motion"), EOstrelLevelId::Level94},
		// "pool" is searched before "run" and "party", wherever each one stands in the text.
		{TEXT("DA_Pool"), TEXT("Party"), TEXT("Run"), EOstrelLevelId::Poolrooms},
		{TEXT("KwK"), TEXT("Run to the party"), TEXT("by the pool"), EOstrelLevelId::Poolrooms},
		// "level 0" before "lobby" and "pool": the first keyword of the table found anywhere decides.
		{TEXT("KwL"), TEXT("Pool lobby"), TEXT("level 0"), EOstrelLevelId::Level0},
		// Custom is never derived from a name.
		{TEXT("KwM"), TEXT("Custom Level"), TEXT(""), EOstrelLevelId::Unknown},
		{TEXT("KwN"), TEXT("Quiet Office"), TEXT("Nothing here"), EOstrelLevelId::Unknown},
	};
	for (const auto& Case : Cases)
	{
		const UOstrelLevelTheme* Theme = NewTheme(Case.ObjectName, Case.LevelName, Case.Subtitle);
		EXPECT_EQ(Theme->GetResolvedLevelId(), Case.Expected) << FString(Case.ObjectName).ToUtf8();
		// The match must agree with the resolved id even when that is Unknown.
		EXPECT_TRUE(Theme->MatchesLevelId(Case.Expected));
	}
}

TEST(ThemeIdentity, ExplicitLevelIdWinsOverKeywords)
{
	// Both names hold keywords, "Pool" and "Level 0", yet neither may show through once LevelId is
	// set.
	UOstrelLevelTheme* Theme = NewTheme(TEXT("ExplicitPool"), TEXT("Level 0"));
	Theme->LevelId = EOstrelLevelId::LevelFun;
	EXPECT_EQ(Theme->GetResolvedLevelId(), EOstrelLevelId::LevelFun);
	// Matching compares the resolved id, so the level named in the text no longer matches.
	EXPECT_FALSE(Theme->MatchesLevelId(EOstrelLevelId::Level0));
}

// The rows fix the order of precedence: explicit archetype, linear hallway, outdoor or terrain,
// pool decorations or water, and last the level id. ArL has the linear, outdoor and water flags on
// a Poolrooms id and still gives LinearChase; ArM has terrain and water and gives OutdoorTerrain.
// Custom and Unknown ids lead to no archetype by themselves.
TEST(ThemeIdentity, ArchetypeFollowsExplicitValueThenFlagsThenLevelId)
{
	const struct
	{
		const TCHAR* Name;
		EOstrelLevelId Id;
		EOstrelLevelArchetype Explicit;
		bool bLinear, bOutdoor, bTerrain, bPoolDecor, bWater;
		EOstrelLevelArchetype Expected;
	} Cases[] = {
		{TEXT("ArA"), EOstrelLevelId::Level0, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::Maze},
		{TEXT("ArB"), EOstrelLevelId::Poolrooms, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::Poolrooms},
		{TEXT("ArC"), EOstrelLevelId::LevelBang, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::LinearChase},
		{TEXT("ArD"), EOstrelLevelId::LevelFun, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::PartyMaze},
		{TEXT("ArE"), EOstrelLevelId::TheHub, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::Hub},
		{TEXT("ArF"), EOstrelLevelId::Level94, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::OutdoorTerrain},
		{TEXT("ArG"), EOstrelLevelId::Custom, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::Unknown},
		{TEXT("ArH"), EOstrelLevelId::Unknown, EOstrelLevelArchetype::Unknown, false, false, false, false, false, EOstrelLevelArchetype::Unknown},
		// Water makes even a Level 0 theme a pool level; an explicit archetype wins over every flag.
		{TEXT("ArI"), EOstrelLevelId::Level0, EOstrelLevelArchetype::Unknown, false, false, false, false, true, EOstrelLevelArchetype::Poolrooms},
		{TEXT("ArJ"), EOstrelLevelId::Level0, EOstrelLevelArchetype::Unknown, false, false, false, true, false, EOstrelLevelArchetype::Poolrooms},
		{TEXT("ArK"), EOstrelLevelId::Level0, EOstrelLevelArchetype::StaticLevel, true, true, true, true, true, EOstrelLevelArchetype::StaticLevel},
		{TEXT("ArL"), EOstrelLevelId::Poolrooms, EOstrelLevelArchetype::Unknown, true, true, false, false, true, EOstrelLevelArchetype::LinearChase},
		{TEXT("ArM"), EOstrelLevelId::Unknown, EOstrelLevelArchetype::Unknown, false, false, true, false, true, EOstrelLevelArchetype::OutdoorTerrain},
		{TEXT("ArN"), EOstrelLevelId::Unknown, EOstrelLevelArchetype::Unknown, false, true, false, false, false, EOstrelLevelArchetype::OutdoorTerrain},
	};
	for (const auto& Case : Cases)
	{
		UOstrelLevelTheme* Theme = NewTheme(Case.Name);
		Theme->LevelId = Case.Id;
		Theme->LevelArchetype = Case.Explicit;
		Theme->bLinearHallway = Case.bLinear;
		Theme->bOutdoorLevel = Case.bOutdoor;
		Theme->bProceduralTerrain = Case.bTerrain;
		Theme->bSpawnPoolroomsDecorations = Case.bPoolDecor;
		Theme->bSpawnWater = Case.bWater;
		EXPECT_EQ(Theme->GetResolvedLevelArchetype(), Case.Expected) << FString(Case.Name).ToUtf8();
		EXPECT_TRUE(Theme->MatchesLevelArchetype(Case.Expected));
	}
}

TEST(ThemeIdentity, NamedThemesResolveThroughKeywordsToTheirArchetype)
{
	// LevelId stays unset, so this goes the whole way: the text gives Level0, and Level0 gives
	// Maze.
	const UOstrelLevelTheme* Office = NewTheme(TEXT("NamedA"), TEXT("level 0 annex"));
	EXPECT_EQ(Office->GetResolvedLevelArchetype(), EOstrelLevelArchetype::Maze);
	const UOstrelLevelTheme* Chase = NewTheme(TEXT("NamedB"), TEXT("Corridor"), TEXT("RUN FOR YOUR LIFE"));
	EXPECT_EQ(Chase->GetResolvedLevelArchetype(), EOstrelLevelArchetype::LinearChase);
	// The hallway flag was not set here; the answer follows from the resolved archetype.
	EXPECT_TRUE(Chase->UsesLinearHallway());
	const UOstrelLevelTheme* Plain = NewTheme(TEXT("NamedC"), TEXT("Quiet Office"));
	EXPECT_EQ(Plain->GetResolvedLevelArchetype(), EOstrelLevelArchetype::Unknown);
}

TEST(ThemeIdentity, SearchTextLowersOnlyAsciiLetters)
{
	const UOstrelLevelTheme* Theme = NewTheme(TEXT("DA_SearchText"), TEXT("Große HALLE"), TEXT("Sub Title"));
	// The searched text is the object name, level name and subtitle joined by single spaces. The ß
	// comes through unchanged.
	EXPECT_TRUE(SameText(Theme->GetIdentitySearchText(), TEXT("da_searchtext große halle sub title")));

	const UOstrelLevelTheme* Pool = NewTheme(TEXT("SearchPool"), TEXT("Deep Pool Hall"));
	// The needle is lowered too, so capitals in it do not prevent a match.
	EXPECT_TRUE(Pool->MatchesSearchText(TEXT("POOL")));
	// A match may run across the space between two of the joined parts, here from the object name
	// into the level name.
	EXPECT_TRUE(Pool->MatchesSearchText(TEXT("searchpool deep")));
	// An empty needle finds nothing, although a plain substring search could count it as found
	// everywhere.
	EXPECT_FALSE(Pool->MatchesSearchText(TEXT("")));
	// The needle is not trimmed.
	EXPECT_FALSE(Pool->MatchesSearchText(TEXT("  pool")));
	EXPECT_FALSE(Pool->MatchesSearchText(TEXT("lobby")));
}

// An explicit level gives its own fixed string, and Custom gives the custom id or, without one,
// "Custom". Otherwise a level recognised by keyword gives that level's string, as "The Lobby"
// gives "Level0". What is left falls to the level name trimmed of spaces and tabs, and then to the
// object name when nothing remains after trimming.
TEST(ThemeIdentity, StableIdComesFromIdCustomNameOrObjectName)
{
	const struct
	{
		const TCHAR* ObjectName;
		EOstrelLevelId Id;
		const TCHAR* CustomId;
		const TCHAR* LevelName;
		const TCHAR* Expected;
	} Cases[] = {
		{TEXT("StA"), EOstrelLevelId::Level94, TEXT(""), TEXT("Anything"), TEXT("Level94")},
		{TEXT("StB"), EOstrelLevelId::Custom, TEXT("NarrowChase"), TEXT(""), TEXT("NarrowChase")},
		{TEXT("StC"), EOstrelLevelId::Custom, TEXT(""), TEXT("Named"), TEXT("Custom")},
		// A custom id on a non-custom level plays no part.
		{TEXT("StD"), EOstrelLevelId::Poolrooms, TEXT("Ignored"), TEXT(""), TEXT("Poolrooms")},
		{TEXT("StE"), EOstrelLevelId::Unknown, TEXT(""), TEXT("  Legacy Alpha \t"), TEXT("Legacy Alpha")},
		{TEXT("StF"), EOstrelLevelId::Unknown, TEXT(""), TEXT(""), TEXT("StF")},
		{TEXT("StG"), EOstrelLevelId::Unknown, TEXT(""), TEXT("   "), TEXT("StG")},
		// Not a valid enumerator: treated like Unknown.
		{TEXT("StH"), static_cast<EOstrelLevelId>(255), TEXT(""), TEXT("Invalid enum fallback"), TEXT("Invalid enum fallback")},
		// Derived ids use their stable string.
		{TEXT("StI"), EOstrelLevelId::Unknown, TEXT(""), TEXT("The Lobby"), TEXT("Level0")},
	};
	for (const auto& Case : Cases)
	{
		UOstrelLevelTheme* Theme = NewTheme(Case.ObjectName, Case.LevelName);
		Theme->LevelId = Case.Id;
		// NAME_None is how a theme without a custom id looks, so an empty table entry is turned
		// into it.
		Theme->CustomLevelId = FString(Case.CustomId).IsEmpty() ? NAME_None : FName(Case.CustomId);
		EXPECT_TRUE(SameText(Theme->GetStableLevelId(), Case.Expected)) << FString(Case.ObjectName).ToUtf8() << ": "
																		<< Theme->GetStableLevelId().ToUtf8();
	}
}

TEST(ThemeIdentity, StableIdHashIsTheCrcOfEachLevelsUtf8Id)
{
	const struct
	{
		EOstrelLevelId Id;
		// Literal numbers, not results of Utf8Crc, so a change to an id string or to the checksum
		// fails here instead of moving both sides together.
		uint32 Expected;
	} Cases[] = {
		{EOstrelLevelId::Level0, 2001957125u},
		{EOstrelLevelId::Poolrooms, 635173225u},
		{EOstrelLevelId::LevelBang, 2638686373u},
		{EOstrelLevelId::LevelFun, 3012691277u},
		{EOstrelLevelId::TheHub, 203063616u},
		{EOstrelLevelId::Level94, 1382614927u},
		{EOstrelLevelId::Custom, 4062712749u},
	};
	// One theme serves all rows, so each new id also has to displace the value cached for the row
	// before.
	UOstrelLevelTheme* Theme = NewTheme(TEXT("HashTheme"));
	for (const auto& Case : Cases)
	{
		Theme->LevelId = Case.Id;
		// Twice: the first call fills the cache, the second answers from it.
		EXPECT_EQ(Theme->GetStableLevelIdHash(), Case.Expected) << static_cast<int>(Case.Id);
		EXPECT_EQ(Theme->GetStableLevelIdHash(), Case.Expected) << static_cast<int>(Case.Id);
		// Editing the display name of an explicit level changes nothing.
		Theme->LevelName = FText::FromString(TEXT("Edited display name"));
		EXPECT_EQ(Theme->GetStableLevelIdHash(), Case.Expected);
	}
}

TEST(ThemeIdentity, HashFollowsCustomIdAndNameEdits)
{
	UOstrelLevelTheme* Theme = NewTheme(TEXT("HashEdits"));
	Theme->LevelId = EOstrelLevelId::Custom;
	// The last row repeats the first: going to another custom id and back must give the first hash
	// again, not the one cached in between.
	const struct
	{
		const TCHAR* CustomId;
		uint32 Expected;
	} CustomCases[] = {
		{TEXT("SeedCase"), 2867916364u},
		{TEXT("Seed_池水"), 262832904u},
		{TEXT(""), 4062712749u},
		{TEXT("SeedCase"), 2867916364u},
	};
	for (const auto& Case : CustomCases)
	{
		Theme->CustomLevelId = FString(Case.CustomId).IsEmpty() ? NAME_None : FName(Case.CustomId);
		EXPECT_EQ(Theme->GetStableLevelIdHash(), Case.Expected) << FString(Case.CustomId).ToUtf8();
		// Ties the literal to the string the theme reports, so the hash and the stable id cannot
		// drift apart.
		EXPECT_EQ(Theme->GetStableLevelIdHash(), Utf8Crc(Theme->GetStableLevelId()));
	}

	// A level recognised by its name is never cached: a renamed legacy level rehashes at once.
	Theme->LevelId = EOstrelLevelId::Unknown;
	Theme->CustomLevelId = NAME_None;
	Theme->LevelName = FText::FromString(TEXT("Legacy Alpha"));
	const uint32 Alpha = Theme->GetStableLevelIdHash();
	EXPECT_EQ(Alpha, 3760675439u);
	Theme->LevelName = FText::FromString(TEXT("Legacy Beta"));
	EXPECT_NE(Theme->GetStableLevelIdHash(), Alpha);
	// Being different from Alpha is not enough; the value must be the checksum of the new name.
	EXPECT_EQ(Theme->GetStableLevelIdHash(), Utf8Crc(TEXT("Legacy Beta")));

	// Leaving the cached level for another explicit id replaces the cached value.
	Theme->LevelId = EOstrelLevelId::Level0;
	EXPECT_EQ(Theme->GetStableLevelIdHash(), 2001957125u);
	Theme->LevelId = EOstrelLevelId::Poolrooms;
	EXPECT_EQ(Theme->GetStableLevelIdHash(), 635173225u);
	// 255 is no enumerator, so the theme has to return to its level name. The Poolrooms value
	// cached just before must not answer for it.
	Theme->LevelId = static_cast<EOstrelLevelId>(255);
	Theme->LevelName = FText::FromString(TEXT("Invalid enum fallback"));
	EXPECT_EQ(Theme->GetStableLevelIdHash(), Utf8Crc(TEXT("Invalid enum fallback")));
}

TEST(ThemeIdentity, HashOffTheGameThreadIsComputedFresh)
{
	UOstrelLevelTheme* Theme = NewTheme(TEXT("HashThreads"));
	Theme->LevelId = EOstrelLevelId::TheHub;
	uint32 FromWorker = 0;
	std::thread Worker([&] { FromWorker = Theme->GetStableLevelIdHash(); });
	// The join puts the worker's write before the read below, and the theme is not edited while
	// the worker uses it.
	Worker.join();
	EXPECT_EQ(FromWorker, 203063616u);
	// The worker did not leave a cache entry behind that the game thread would trust for another id.
	Theme->LevelId = EOstrelLevelId::Level94;
	EXPECT_EQ(Theme->GetStableLevelIdHash(), 1382614927u);
}

TEST(ThemeIdentity, DisplayNameFallsBackToObjectNameAndUnknownLevel)
{
	// A null theme is a valid argument and gets a fixed text.
	EXPECT_TRUE(SameText(UOstrelLevelTheme::GetDisplayLevelName(nullptr).ToString(), TEXT("Unknown Level")));
	const UOstrelLevelTheme* Unnamed = NewTheme(TEXT("DA_Unnamed"));
	// Without a level name the object name is shown as it stands, prefix and capitals included.
	EXPECT_TRUE(SameText(UOstrelLevelTheme::GetDisplayLevelName(Unnamed).ToString(), TEXT("DA_Unnamed")));
	const UOstrelLevelTheme* Named = NewTheme(TEXT("DA_Named"), TEXT("Level Fun =)"));
	EXPECT_TRUE(SameText(UOstrelLevelTheme::GetDisplayLevelName(Named).ToString(), TEXT("Level Fun =)")));
}

TEST(ThemeLayout, HubFootprintFollowsClampedSpacingAndJunctions)
{
	UOstrelLevelTheme* Hub = NewTheme(TEXT("HubLayout"));
	Hub->LevelArchetype = EOstrelLevelArchetype::Hub;
	// The archetype alone makes the cells authored; the hub computes its footprint and needs no
	// cell list.
	EXPECT_TRUE(Hub->UsesAuthoredCells());
	// A cell is open when X or Y is a multiple of the spacing, or when both lie within the
	// junction radius of one. With 6 and 1, (5, 5) is 1 away from 6 on both axes and open, while
	// (4, 4) is 2 away and closed. The smallest int32 is 2 away from a multiple of 6 and the
	// largest is 1 away, so that pair is closed; negating the smallest value would overflow, so
	// the distance must be found without it.
	const struct
	{
		int32 Spacing;
		int32 Radius;
		int32 X;
		int32 Y;
		bool bExpected;
	} Cases[] = {
		{6, 1, 1, 1, true},
		{6, 1, 2, 2, false},
		{6, 1, -6, -19, true},
		{6, 1, 3, 0, true},
		{6, 1, 5, 5, true},
		{6, 1, 4, 4, false},
		// Spacing 2 is used as 4, 100 as 32.
		{2, 1, 2, 2, false},
		{2, 1, 4, 7, true},
		{100, 1, 16, 16, false},
		{100, 1, 32, 5, true},
		{100, 1, 31, 31, true},
		// A radius of 0 still opens a 3 x 3 square; a large radius is limited to (S - 2) / 2.
		{6, 0, 1, 1, true},
		{6, 0, 2, 1, false},
		{6, 5, 2, 2, true},
		{6, 5, 3, 3, false},
		{6, 1, std::numeric_limits<int32>::min(), 0, true},
		{6, 1, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(), false},
	};
	for (const auto& Case : Cases)
	{
		// The same theme is changed for every row, so the footprint must follow the fields at
		// once.
		Hub->HubTunnelSpacing = Case.Spacing;
		Hub->HubJunctionRadius = Case.Radius;
		EXPECT_EQ(Hub->FindAuthoredCell(Case.X, Case.Y), Case.bExpected)
			<< Case.Spacing << "/" << Case.Radius << " (" << Case.X << ", " << Case.Y << ")";
	}
}

TEST(ThemeLayout, HubCellsAllConnectToTheArrivalCell)
{
	UOstrelLevelTheme* Hub = NewTheme(TEXT("HubConnect"));
	Hub->LevelArchetype = EOstrelLevelArchetype::Hub;
	std::set<std::pair<int32, int32>> Footprint;
	// The window is 25 by 25 cells around the arrival cell, with the spacing and radius the theme
	// has by default.
	for (int32 X = -12; X <= 12; ++X)
	{
		for (int32 Y = -12; Y <= 12; ++Y)
		{
			if (Hub->FindAuthoredCell(X, Y))
			{
				Footprint.insert({X, Y});
			}
		}
	}
	// The flood fill starts at the arrival cell without looking it up in the footprint.
	std::set<std::pair<int32, int32>> Visited{{0, 0}};
	std::queue<std::pair<int32, int32>> Open;
	Open.push({0, 0});
	while (!Open.empty())
	{
		const auto [X, Y] = Open.front();
		Open.pop();
		for (const auto& Step : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
		{
			const std::pair<int32, int32> Next{X + Step.first, Y + Step.second};
			// The footprint test keeps the walk inside the window, and insert reports true only
			// for a new cell, so each cell is queued once and the loop ends.
			if (Footprint.count(Next) && Visited.insert(Next).second)
			{
				Open.push(Next);
			}
		}
	}
	// Steps lead only to footprint cells, so with the arrival cell among them equal sizes mean
	// that every open cell was reached.
	EXPECT_EQ(Visited.size(), Footprint.size());
	// Fewer than 625 cells means that some are closed; a fully open window would pass the
	// connection check without proving anything.
	EXPECT_LT(Footprint.size(), 25u * 25u);
}

TEST(ThemeLayout, StaticLevelIsExactlyItsAuthoredCells)
{
	UOstrelLevelTheme* Static = NewTheme(TEXT("StaticLayout"));
	Static->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
	Static->AuthoredCells = {FIntPoint(0, 0), FIntPoint(1, 0), FIntPoint(2, 0), FIntPoint(2, 1)};
	EXPECT_TRUE(Static->FindAuthoredCell(2, 1));
	// (0, 1) touches listed cells but is not listed itself, and being a neighbour does not count.
	EXPECT_FALSE(Static->FindAuthoredCell(0, 1));
	Static->AuthoredCells.Empty();
	// An empty list means no cells at all, not a level without limits.
	EXPECT_FALSE(Static->FindAuthoredCell(0, 0));

	const UOstrelLevelTheme* Maze = NewTheme(TEXT("MazeLayout"));
	EXPECT_FALSE(Maze->UsesAuthoredCells());
	// A theme without authored cells accepts even far-off coordinates, so this answer alone does
	// not tell whether the level has a fixed footprint.
	EXPECT_TRUE(Maze->FindAuthoredCell(12345, -98765));
}

TEST(ThemeLayout, DistantIndoorShellNeedsAFittingLayout)
{
	// The steps below add up on one theme. The width of 2 stays to the end, so from the horde step
	// on it is the horde flag that keeps the corridor acceptable.
	UOstrelLevelTheme* Chase = NewTheme(TEXT("ShellChase"));
	Chase->LevelArchetype = EOstrelLevelArchetype::LinearChase;
	EXPECT_TRUE(Chase->SupportsDistantIndoorShell()) << "dry corridor one tile wide";
	Chase->HallwayWidthTiles = 2;
	EXPECT_FALSE(Chase->SupportsDistantIndoorShell()) << "two tiles wide";
	Chase->bHordeChase = true;
	EXPECT_TRUE(Chase->SupportsDistantIndoorShell()) << "horde corridors of any width";
	Chase->bVariableCeilingHeight = true;
	Chase->MinCeilingHeight = 300.0f;
	Chase->MaxCeilingHeight = 900.0f;
	EXPECT_TRUE(Chase->SupportsDistantIndoorShell()) << "valid ceiling range";
	// The minimum is still 300, so 250 turns the range upside down.
	Chase->MaxCeilingHeight = 250.0f;
	EXPECT_FALSE(Chase->SupportsDistantIndoorShell()) << "inverted ceiling range";
	// With variable heights off the inverted range no longer matters, which leaves the interior
	// width as the thing tested next.
	Chase->bVariableCeilingHeight = false;
	// Equal to the tile size is already too wide; the interior has to be narrower than the tile.
	Chase->HallwayInteriorWidthUnits = Chase->RoomSize;
	EXPECT_FALSE(Chase->SupportsDistantIndoorShell()) << "interior as wide as the tile";
	// NaN makes every ordering comparison false, so a check that only asks whether the width is
	// too large would let it through.
	Chase->HallwayInteriorWidthUnits = std::numeric_limits<float>::quiet_NaN();
	EXPECT_FALSE(Chase->SupportsDistantIndoorShell()) << "unusable interior width";
	// A finite width replaces the NaN, so the refusal below is about water.
	Chase->HallwayInteriorWidthUnits = 450.0f;
	Chase->bSpawnWater = true;
	EXPECT_FALSE(Chase->SupportsDistantIndoorShell()) << "flooded corridor";

	UOstrelLevelTheme* Maze = NewTheme(TEXT("ShellMaze"));
	Maze->LevelArchetype = EOstrelLevelArchetype::PartyMaze;
	EXPECT_TRUE(Maze->SupportsDistantIndoorShell());
	// Unlike the horde corridor above and the pool hall below, a party maze loses its shell as
	// soon as the ceiling varies.
	Maze->bVariableCeilingHeight = true;
	EXPECT_FALSE(Maze->SupportsDistantIndoorShell());
	Maze->bVariableCeilingHeight = false;
	Maze->RoomSize = 1.0f;
	EXPECT_FALSE(Maze->SupportsDistantIndoorShell()) << "degenerate tile";
	// The tile size is put back first, so the infinite wall height is what gets refused. Infinity
	// would pass a check for a minimum height alone.
	Maze->RoomSize = 1000.0f;
	Maze->WallHeight = std::numeric_limits<float>::infinity();
	EXPECT_FALSE(Maze->SupportsDistantIndoorShell());

	UOstrelLevelTheme* Pool = NewTheme(TEXT("ShellPoolHall"));
	Pool->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	Pool->bVariableCeilingHeight = true;
	EXPECT_TRUE(Pool->SupportsDistantIndoorShell());

	UOstrelLevelTheme* Hub = NewTheme(TEXT("ShellHub"));
	Hub->LevelArchetype = EOstrelLevelArchetype::Hub;
	// The hub has no shell with its fields left at their defaults, so its archetype is enough to
	// rule it out.
	EXPECT_FALSE(Hub->SupportsDistantIndoorShell());
	const UOstrelLevelTheme* Plain = NewTheme(TEXT("ShellPlain"));
	EXPECT_FALSE(Plain->SupportsDistantIndoorShell()) << "unknown archetype";
}

TEST(ThemeLayout, CeilingHandoffOnlyForFlatMazesAndUniformPoolBays)
{
	// One theme again takes all the steps. The water that rules out the maze stays on when the
	// archetype becomes Poolrooms, and there it does no harm.
	UOstrelLevelTheme* Theme = NewTheme(TEXT("Handoff"));
	Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
	Theme->LightType = EOstrelLightType::PointLight;
	EXPECT_TRUE(Theme->SupportsCeilingHandoff()) << "flat lit maze";
	Theme->bSpawnWater = true;
	EXPECT_FALSE(Theme->SupportsCeilingHandoff()) << "wet maze";
	Theme->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	Theme->bVariableCeilingHeight = true;
	Theme->bPoolroomsCeilingBays = true;
	// Equal limits make the bays uniform although variable heights are switched on.
	Theme->MinCeilingHeight = 720.0f;
	Theme->MaxCeilingHeight = 720.0f;
	EXPECT_TRUE(Theme->SupportsCeilingHandoff()) << "uniform pool bays";
	Theme->MaxCeilingHeight = 900.0f;
	EXPECT_FALSE(Theme->SupportsCeilingHandoff()) << "varied pool bays";
	// The uniform height is restored so that only the missing bays can cause the refusal.
	Theme->MaxCeilingHeight = 720.0f;
	Theme->bPoolroomsCeilingBays = false;
	EXPECT_FALSE(Theme->SupportsCeilingHandoff()) << "no bays";
	Theme->bPoolroomsCeilingBays = true;
	Theme->LightType = EOstrelLightType::NoLights;
	EXPECT_FALSE(Theme->SupportsCeilingHandoff()) << "unlit";
	Theme->LightType = EOstrelLightType::RectLight;
	// Equal limits keep the bays uniform, so 500 is refused for being too low and not for varying.
	Theme->MinCeilingHeight = Theme->MaxCeilingHeight = 500.0f;
	EXPECT_FALSE(Theme->SupportsCeilingHandoff()) << "bays below 520";
}

TEST(ThemeLayout, DistantMazeWallsNeedAlignedPoolWallsOrAConnectedFlatMaze)
{
	UOstrelLevelTheme* Pool = NewTheme(TEXT("WallsPool"));
	Pool->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	// A new theme has jitter or short walls by default, so a pool level does not qualify until
	// both are set to zero.
	EXPECT_FALSE(Pool->SupportsDistantMazeWalls()) << "jittered pool walls";
	Pool->WallMaxJitterPercent = 0.0f;
	Pool->ShortWallChance = 0.0f;
	EXPECT_TRUE(Pool->SupportsDistantMazeWalls());

	UOstrelLevelTheme* Maze = NewTheme(TEXT("WallsMaze"));
	Maze->LevelArchetype = EOstrelLevelArchetype::Maze;
	EXPECT_FALSE(Maze->SupportsDistantMazeWalls()) << "free maze";
	Maze->bConnectedMazeTopology = true;
	EXPECT_TRUE(Maze->SupportsDistantMazeWalls());
	// Connected topology is switched off again to show that transitions only at dead ends are
	// enough on their own.
	Maze->bConnectedMazeTopology = false;
	Maze->bTransitionsOnlyAtDeadEnds = true;
	EXPECT_TRUE(Maze->SupportsDistantMazeWalls());
	// Water rules the maze out even though the dead-end rule still holds.
	Maze->bSpawnWater = true;
	EXPECT_FALSE(Maze->SupportsDistantMazeWalls());
}

// Spawns are blocked by the spawn flag alone, while Smilers are suppressed when either flag is
// off. A Smiler turns into a Shadow wherever Smilers are suppressed. Default also becomes a Shadow
// when spawns are on but Smilers are not, whereas Partygoer and Mimic keep their type in their
// rows.
TEST(ThemeEntities, SafeLevelsBlockAndSmilerPermissionDecidesTheType)
{
	const struct
	{
		bool bSpawns;
		bool bSmilers;
		EStalkerEntityType Type;
		EStalkerEntityType Allowed;
		bool bBlock;
		bool bSuppressSmilers;
	} Cases[] = {
		{true, true, EStalkerEntityType::Smiler, EStalkerEntityType::Smiler, false, false},
		{true, false, EStalkerEntityType::Smiler, EStalkerEntityType::Shadow, false, true},
		{true, false, EStalkerEntityType::Default, EStalkerEntityType::Shadow, false, true},
		{true, true, EStalkerEntityType::Default, EStalkerEntityType::Default, false, false},
		{false, false, EStalkerEntityType::Partygoer, EStalkerEntityType::Partygoer, true, true},
		{false, true, EStalkerEntityType::Mimic, EStalkerEntityType::Mimic, true, true},
		{false, true, EStalkerEntityType::Smiler, EStalkerEntityType::Shadow, true, true},
	};
	UOstrelLevelTheme* Theme = NewTheme(TEXT("EntityRules"));
	for (const auto& Case : Cases)
	{
		Theme->bAllowEntitySpawns = Case.bSpawns;
		Theme->bAllowSmilers = Case.bSmilers;
		Theme->StalkerEntityType = Case.Type;
		// A type comes back even where spawns are blocked, as in the Partygoer row, so a caller
		// must ask ShouldBlockStalkerSpawns as well and cannot read permission from the type.
		EXPECT_EQ(Theme->GetAllowedStalkerEntityType(), Case.Allowed) << static_cast<int>(Case.Type);
		EXPECT_EQ(Theme->ShouldBlockStalkerSpawns(), Case.bBlock);
		EXPECT_EQ(Theme->ShouldSuppressSmilerSpawns(), Case.bSuppressSmilers);
	}
	// The archetype never changes the choice.
	Theme->LevelArchetype = EOstrelLevelArchetype::LinearChase;
	Theme->bAllowEntitySpawns = true;
	Theme->bAllowSmilers = true;
	Theme->StalkerEntityType = EStalkerEntityType::Smiler;
	EXPECT_FALSE(Theme->ShouldBlockStalkerSpawns());
	EXPECT_EQ(Theme->GetAllowedStalkerEntityType(), EStalkerEntityType::Smiler);
}
