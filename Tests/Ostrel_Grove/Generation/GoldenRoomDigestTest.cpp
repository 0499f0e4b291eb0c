// The golden room digests: for one fixed seed, the decisions of a block of cells and the rooms built around the start
// of every level the game ships, pinned to the hashes they had when the table was filled. Generation must give the
// same rooms on every machine and compiler, so any difference here is a change of generation. When a change is
// meant, the failure prints the table as it is now, ready to replace the one below.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "CoreUObject/AssetLoader.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelRoomDigest.h"

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

namespace
{
constexpr int32 GoldenSeed = 12345;
// The grid block reaches this many cells from the start cell on each side.
constexpr int32 GridBlockReach = 10;
// Rooms are built out to this render radius (plus the two cells a start-up build adds).
constexpr int32 RoomsRenderRadius = 3;

struct FGoldenDigest
{
	const char* ThemePath;
	const char* GridHash;
	const char* RoomsHash;
	// The supplies those rooms rolled: which item lands where, so X and Y cannot trade places unnoticed.
	const char* SuppliesHash;
};

// One row per theme of the shipped level registry.
const FGoldenDigest GoldenDigests[] = {
	{"/Game/Ostrel/Themes/DA_Lobby.DA_Lobby", "FCA87FF6BEDB6F9E845D27DBB55A757B1C45D3BB", "5C2B8EE497261CE64A6852CED157B5A79E569AC1", "48D0CA38B940E3DD8799FE3034F49502BB483FC3"},
	{"/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms", "DD31ECC181CDEC5B2F37BD107189DF19CCA6C156", "1A2908788CDCAED0E7F4A6A7B1EEFF7F2C445961", "CF6ABFF9049BC81CF3C05DC0886188592BD7FCD8"},
	{"/Game/Ostrel/Themes/DA_Run.DA_Run", "638B672AACA55E1E7856CEF49FE2B5DF323C647B", "C468688635FF96F3F871FB8A634BF0BD4CA99C39", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
	{"/Game/Ostrel/Themes/DA_Fun.DA_Fun", "1705CA5AD8B6B65247C63F759F0BC86159687B8D", "A1DD7B5ECCD1EE03AF1A6CEF34E26DC69103697A", "2DC7FBF725A50FB97703AFA628E55F6D142A2E6B"},
	{"/Game/Ostrel/Templates/DA_Template_Hub.DA_Template_Hub", "4DD1B874FEF9055C58B52B8E2D67BB13F1F18F04", "250DC14BDD896B018E77429E55FDE9E9CBB3E699", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
	{"/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain", "F60DE8DC13815F5027F3FAEF27DA309E8C8F65B6", "4DBDD941B8BE0C8ABE4901DA4BA488498A12A1AC", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
};

constexpr const TCHAR* RegistryPath = TEXT("/Game/Ostrel/DA_LevelRegistry.DA_LevelRegistry");

class GoldenRoomDigestTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FAssetLoader::SetContentDirOverride(FString::FromUtf8((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string()));
		FLevelGeneratorTest::SetUp();
	}

	void TearDown() override
	{
		FLevelGeneratorTest::TearDown();
		FAssetLoader::SetContentDirOverride(FString());
	}

	struct FLevelDigests
	{
		FOstrelRoomDigest Grid;
		FOstrelRoomDigest Rooms;
		FOstrelRoomDigest Supplies;
	};

	// The level's grid, rooms and supplies digests from a fresh generator, started as the authority starts one.
	FLevelDigests DigestLevel(UOstrelLevelTheme* LevelTheme) const
	{
		AOstrelLevelGenerator* LevelGenerator = SpawnGenerator(LevelTheme);
		EXPECT_NE(LevelGenerator, nullptr);
		if (!LevelGenerator)
		{
			return {};
		}
		LevelGenerator->RenderRadius = RoomsRenderRadius;
		Prepare(*LevelGenerator, GoldenSeed);
		const FOstrelRoomDigest Grid = FOstrelRoomDigest::MakeGridDigest(*LevelGenerator, LevelGenerator->GetActiveStartGridX() - GridBlockReach,
			LevelGenerator->GetActiveStartGridY() - GridBlockReach, 2 * GridBlockReach + 1, 2 * GridBlockReach + 1);
		LevelGenerator->GenerateFirstRooms();
		return {Grid, FOstrelRoomDigest::MakeLoadedRoomsDigest(*LevelGenerator), FOstrelRoomDigest::MakeSuppliesDigest(*LevelGenerator)};
	}
};

const FGoldenDigest* FindGolden(const std::string& ThemePath)
{
	for (const FGoldenDigest& Golden : GoldenDigests)
	{
		if (ThemePath == Golden.ThemePath)
		{
			return &Golden;
		}
	}
	return nullptr;
}

TEST_F(GoldenRoomDigestTest, EveryShippedLevelBuildsThePinnedRoomsForTheFixedSeed)
{
	const UOstrelLevelRegistry* Registry = LoadObject<UOstrelLevelRegistry>(nullptr, RegistryPath);
	ASSERT_NE(Registry, nullptr);
	ASSERT_FALSE(Registry->Levels.IsEmpty());
	EXPECT_EQ(std::size(GoldenDigests), static_cast<size_t>(Registry->Levels.Num())) << "a row for a level no longer shipped";

	std::string ActualTable;
	bool bAllMatch = true;
	for (const FOstrelLevelRegistryEntry& Entry : Registry->Levels)
	{
		const std::string ThemePath = Entry.Theme.ToSoftObjectPath().ToString().ToUtf8();
		UOstrelLevelTheme* LevelTheme = Entry.ResolveTheme();
		ASSERT_NE(LevelTheme, nullptr) << ThemePath;
		const auto [Grid, Rooms, Supplies] = DigestLevel(LevelTheme);
		EXPECT_FALSE(Rooms.Text.IsEmpty()) << ThemePath << " builds rooms around its start";
		ActualTable += "\t{\"" + ThemePath + "\", \"" + Grid.Hash.ToUtf8() + "\", \"" + Rooms.Hash.ToUtf8() + "\", \"" + Supplies.Hash.ToUtf8() + "\"},\n";

		const FGoldenDigest* Golden = FindGolden(ThemePath);
		if (!Golden)
		{
			ADD_FAILURE() << ThemePath << " is shipped but has no row";
			bAllMatch = false;
			continue;
		}
		EXPECT_EQ(Grid.Hash.ToUtf8(), Golden->GridHash) << ThemePath << ": the cells of the block around the start";
		EXPECT_EQ(Rooms.Hash.ToUtf8(), Golden->RoomsHash) << ThemePath << ": the rooms built around the start";
		EXPECT_EQ(Supplies.Hash.ToUtf8(), Golden->SuppliesHash) << ThemePath << ": the supplies those rooms rolled";
		bAllMatch = bAllMatch && Grid.Hash.ToUtf8() == Golden->GridHash && Rooms.Hash.ToUtf8() == Golden->RoomsHash &&
			Supplies.Hash.ToUtf8() == Golden->SuppliesHash;
	}
	if (!bAllMatch)
	{
		ADD_FAILURE() << "The digests of this build; if the change of generation is meant, they replace GoldenDigests:\n"
					  << ActualTable;
	}
}
} // namespace
