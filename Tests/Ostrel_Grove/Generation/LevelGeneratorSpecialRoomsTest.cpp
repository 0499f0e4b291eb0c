// Special rooms: a theme's authored map streamed in at a cell in place of ordinary rooms, covering its block.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/FileHelper.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/World/LevelStreamingDynamic.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Ostrel_Grove/Generation/OstrelRoomDigest.h"
#include "Runtime/Core/PlatformTestSupport.h"

namespace
{
// Streams a small map with a single actor in as a special room and checks which cells it takes,
// what it leaves behind when unloaded and how the digest lists it. The fixture writes the map into
// a temporary content folder, points the asset loader there and sets the chance to 1, so the roll
// succeeds unless a test lowers it. Tests then call GenerateRoom, which prefers a special room to
// an ordinary one, or TrySpawnSpecialRoom directly, and inspect LoadedSpecialRooms and
// IsSpecialRoomCell.
constexpr const TCHAR* SpecialRoomPath = TEXT("/Game/SpecialRooms/Map_Vault.Map_Vault");

class LevelGeneratorSpecialRoomsTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		FAssetLoader::SetContentDirOverride(Content.Path());
		std::filesystem::create_directories(Content.Native() / "SpecialRooms");
		// The only actor stands at (100, 50, 0) in the map, an uneven offset that would show
		// swapped axes or a lost translation once the map is placed at a cell.
		PlatformTest::WriteRawText(Content.Native() / "SpecialRooms" / "Map_Vault.json",
			R"({"Class": "/Script/Engine.World", "Actors": [)"
			R"({"Class": "/Script/Engine.PlayerStart", "Name": "VaultMarker", "Location": [100, 50, 0]}]})");
		Theme->SpecialRoomLevel = TSoftObjectPtr<UWorld>(FSoftObjectPath(SpecialRoomPath));
		Theme->SpecialRoomChance = 1.0f;
		Theme->SpecialRoomGridSize = 2;
		Prepare(*Generator, 12345);
		// Ten cells from the start on both axes, which keeps the 2 x 2 block clear of the start
		// cell.
		X = Generator->GetActiveStartGridX() + 10;
		Y = Generator->GetActiveStartGridY() + 10;
	}

	void TearDown() override
	{
		FLevelGeneratorTest::TearDown();
		FAssetLoader::SetContentDirOverride(FString());
	}

	// As a member it lives until the fixture is destroyed, which happens after TearDown, so the
	// map file is there for the whole test.
	PlatformTest::FScopedTempDir Content;
	int32 X = 0;
	int32 Y = 0;
};

TEST_F(LevelGeneratorSpecialRoomsTest, SpecialRoomTakesItsBlockFromOrdinaryRooms)
{
	Generator->GenerateRoom(X, Y);
	EXPECT_FALSE(Generator->IsRoomLoaded(X, Y));
	ASSERT_EQ(Generator->LoadedSpecialRooms.Num(), 1);
	const ULevelStreamingDynamic* Level = Generator->LoadedSpecialRooms[0];
	ASSERT_NE(Level, nullptr);
	EXPECT_TRUE(Level->IsLevelLoaded());
	// The package name is the part of the soft path before the dot.
	EXPECT_EQ(Level->GetWorldAssetPackageName().ToUtf8(), "/Game/SpecialRooms/Map_Vault");
	// The map's actors stand where the map put them, relative to the cell's corner.
	const TArray<AActor*> Actors = Level->GetLoadedActors();
	ASSERT_EQ(Actors.Num(), 1);
	EXPECT_NE(Cast<APlayerStart>(Actors[0]), nullptr);
	EXPECT_TRUE(Actors[0]->GetActorLocation().Equals(Generator->GetCellWorldLocation(X, Y) + FVector(100.0, 50.0, 0.0)));

	// The 2 x 2 block is covered: neither an ordinary room nor a second special room goes there.
	for (int32 OffsetX = 0; OffsetX < 2; ++OffsetX)
	{
		for (int32 OffsetY = 0; OffsetY < 2; ++OffsetY)
		{
			EXPECT_TRUE(Generator->IsSpecialRoomCell(X + OffsetX, Y + OffsetY));
			Generator->GenerateRoom(X + OffsetX, Y + OffsetY);
			EXPECT_FALSE(Generator->IsRoomLoaded(X + OffsetX, Y + OffsetY));
		}
	}
	EXPECT_EQ(Generator->LoadedSpecialRooms.Num(), 1);
	// The block spans X to X + 1, so X + 2 is the first free column. The chance is still 1, and a
	// second special room starts there.
	EXPECT_FALSE(Generator->IsSpecialRoomCell(X + 2, Y));
	Generator->GenerateRoom(X + 2, Y);
	EXPECT_EQ(Generator->LoadedSpecialRooms.Num(), 2);
}

TEST_F(LevelGeneratorSpecialRoomsTest, UnloadingAStreamedRoomRemovesItsActors)
{
	ASSERT_TRUE(Generator->TrySpawnSpecialRoom(X, Y));
	ULevelStreamingDynamic* Level = Generator->LoadedSpecialRooms[0];
	// Taken before the unload, because the level's own list is empty afterwards.
	const TArray<AActor*> Actors = Level->GetLoadedActors();
	ASSERT_EQ(Actors.Num(), 1);
	Level->SetShouldBeLoaded(false);
	Level->SetIsRequestingUnloadAndRemoval(true);
	EXPECT_FALSE(Level->IsLevelLoaded());
	EXPECT_TRUE(Actors[0]->IsActorBeingDestroyed());
	EXPECT_TRUE(Level->GetLoadedActors().IsEmpty());
	// A removed level does not come back.
	Level->SetShouldBeLoaded(true);
	EXPECT_FALSE(Level->ShouldBeLoaded());
}

TEST_F(LevelGeneratorSpecialRoomsTest, RollOrAMissingMapLeavesTheCellToAnOrdinaryRoom)
{
	Theme->SpecialRoomChance = 0.0f;
	EXPECT_FALSE(Generator->TrySpawnSpecialRoom(X, Y));
	Theme->SpecialRoomChance = 1.0f;
	// This time the roll succeeds and the map can't be found. The failed attempt must leave no
	// entry and no covered cell, or the ordinary room would be kept out.
	Theme->SpecialRoomLevel = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/SpecialRooms/Map_Missing.Map_Missing")));
	Generator->GenerateRoom(X, Y);
	EXPECT_TRUE(Generator->IsRoomLoaded(X, Y));
	EXPECT_TRUE(Generator->LoadedSpecialRooms.IsEmpty());
	EXPECT_FALSE(Generator->IsSpecialRoomCell(X, Y));
}

TEST_F(LevelGeneratorSpecialRoomsTest, DigestListsSpecialRoomsAfterTheRooms)
{
	Generator->GenerateRoom(X, Y);
	// With the roll off, the cell next to the block gets an ordinary room. It is built after the
	// special room, so the digest's order can't simply be the order of building.
	Theme->SpecialRoomChance = 0.0f;
	Generator->GenerateRoom(X - 1, Y);
	const FOstrelRoomDigest Digest = FOstrelRoomDigest::MakeLoadedRoomsDigest(*Generator);
	const std::string Text = Digest.Text.ToUtf8();
	const FVector Corner = Generator->GetCellWorldLocation(X, Y);
	const std::string Special =
		FString::Printf(TEXT("special /Game/SpecialRooms/Map_Vault at=(%.2f,%.2f,%.2f) loaded=1\n"), Corner.X, Corner.Y, Corner.Z).ToUtf8();
	ASSERT_NE(Text.find(Special), std::string::npos) << Text;
	// The special line ends exactly where the text ends, so nothing follows it.
	EXPECT_EQ(Text.find(Special) + Special.size(), Text.size());
	// Searching backwards from position 0 can only match at the very start, which makes this a
	// test for the text's first words.
	EXPECT_EQ(Text.rfind(FString::Printf(TEXT("room %d,%d layer=0 "), X - 1, Y).ToUtf8(), 0), 0u);
	EXPECT_EQ(Digest.Hash.Len(), 40);
}

TEST_F(LevelGeneratorSpecialRoomsTest, ClearingTheLevelUnloadsSpecialRoomsAndFreesTheirCells)
{
	ASSERT_TRUE(Generator->TrySpawnSpecialRoom(X, Y));
	const TArray<AActor*> Actors = Generator->LoadedSpecialRooms[0]->GetLoadedActors();
	ASSERT_EQ(Actors.Num(), 1);
	Generator->ClearLevel();
	EXPECT_TRUE(Actors[0]->IsActorBeingDestroyed());
	EXPECT_TRUE(Generator->LoadedSpecialRooms.IsEmpty());
	// The corner diagonally opposite the spawn cell: the whole block has to be freed, not just the
	// cell the room was spawned at.
	EXPECT_FALSE(Generator->IsSpecialRoomCell(X + 1, Y + 1));
}

TEST_F(LevelGeneratorSpecialRoomsTest, ASizeBelowOneStillCoversItsOwnCell)
{
	// A size of 0 acts as 1. The second call finds the cell covered and adds nothing, while the
	// neighbour at X + 1 stays free.
	Theme->SpecialRoomGridSize = 0;
	Generator->GenerateRoom(X, Y);
	Generator->GenerateRoom(X, Y);
	EXPECT_EQ(Generator->LoadedSpecialRooms.Num(), 1);
	EXPECT_TRUE(Generator->IsSpecialRoomCell(X, Y));
	EXPECT_FALSE(Generator->IsSpecialRoomCell(X + 1, Y));
}
} // namespace
