// The room digests: fixed texts of the grid's decisions and of the rooms built, and their hashes, identical across runs.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Ostrel_Grove/Generation/OstrelRoomDigest.h"

namespace
{
using RoomDigestTest = FLevelGeneratorTest;

// The corner lies 20 cells below the start on both axes, and 20 + 1 + 20 = 41, so the start cell
// is the middle of the block. The generator must be prepared first, since the active start is read
// from it.
FOstrelRoomDigest StartBlockDigest(const AOstrelLevelGenerator& Generator)
{
	return FOstrelRoomDigest::MakeGridDigest(Generator, Generator.GetActiveStartGridX() - 20, Generator.GetActiveStartGridY() - 20, 41, 41);
}

TEST_F(RoomDigestTest, GridDigestIsStableAcrossRuns)
{
	Prepare(*Generator, 12345);
	const FOstrelRoomDigest First = StartBlockDigest(*Generator);

	// A second generator with its own theme object shows that the digest rests on seed and level,
	// not on state the first generator has gathered.
	AOstrelLevelGenerator* Second = SpawnGenerator(MakeTheme(EOstrelLevelId::Level0));
	ASSERT_NE(Second, nullptr);
	Prepare(*Second, 12345);
	const FOstrelRoomDigest Again = StartBlockDigest(*Second);

	EXPECT_EQ(First.Text, Again.Text);
	EXPECT_EQ(First.Hash, Again.Hash);
	// The block's first cell ties the text to the start cell: -2 - 20 = -22 and 16 - 20 = -4.
	EXPECT_TRUE(First.Text.StartsWith(TEXT("-22,-4 walls=")));
	// The next cell, -22,-3, must follow the first line break directly. That fixes one line per
	// cell, with Y running faster than X.
	EXPECT_EQ(First.Text.ToUtf8().find("\n-22,-3 walls="), First.Text.ToUtf8().find('\n'));
	// The pinned value changes with the grid's decisions and also with the wording or order of the
	// digest text, so a change to either shows here.
	EXPECT_EQ(First.Hash.ToUtf8(), "BB16C3F9DF7FE7D25B452C3E4A8A8922EC41B629");
}

TEST_F(RoomDigestTest, DigestChangesWithSeedAndLevel)
{
	Prepare(*Generator, 12345);
	const FOstrelRoomDigest Base = FOstrelRoomDigest::MakeGridDigest(*Generator, 0, 0, 16, 16);
	Generator->SeedWorld(12346);
	EXPECT_NE(FOstrelRoomDigest::MakeGridDigest(*Generator, 0, 0, 16, 16).Hash, Base.Hash);
	// The first seed is put back before the theme changes, so the level is the only difference
	// from the base digest.
	Generator->SeedWorld(12345);
	Generator->CurrentTheme = MakeTheme(EOstrelLevelId::LevelFun);
	EXPECT_NE(FOstrelRoomDigest::MakeGridDigest(*Generator, 0, 0, 16, 16).Hash, Base.Hash);
}

TEST_F(RoomDigestTest, CellLineHasTheFixedForm)
{
	Prepare(*Generator, 12345);
	Theme->MaxActiveTransitions = 64;
	const int32 SX = Generator->GetActiveStartGridX();
	const int32 SY = Generator->GetActiveStartGridY();
	// The start cell is open and never holds an exit.
	EXPECT_EQ(FOstrelRoomDigest::DescribeCell(*Generator, SX, SY).ToUtf8(),
		FString::Printf(TEXT("%d,%d walls=---- exit=0 gallery=0 special=0"), SX, SY).ToUtf8());
	// With every roll passing and no block limit, a walled cell far out holds one.
	Theme->TransitionSpawnChance = 1.0f;
	// Only the first walled cell of this column is checked, because which cells have walls depends
	// on the seed.
	for (int32 Y = SY + 30; Y < SY + 60; ++Y)
	{
		if (Generator->GetWallFlags(SX + 30, Y).Count() > 0)
		{
			EXPECT_NE(FOstrelRoomDigest::DescribeCell(*Generator, SX + 30, Y).ToUtf8().find(" exit=1 "), std::string::npos);
			break;
		}
	}
}

TEST_F(RoomDigestTest, BuiltRoomsDigestIsStableAcrossRunsAndFollowsTheSeed)
{
	// Each call gets its own generator, since the digest covers loaded rooms and rooms left from
	// another seed would enter it. The radius is set before the rooms are generated, as it belongs
	// to the build being compared.
	const auto BuildRooms = [](AOstrelLevelGenerator& Target, int32 Seed)
	{
		Target.RenderRadius = 3;
		Prepare(Target, Seed);
		Target.GenerateFirstRooms();
		return FOstrelRoomDigest::MakeLoadedRoomsDigest(Target);
	};
	const FOstrelRoomDigest First = BuildRooms(*Generator, 12345);
	AOstrelLevelGenerator* Second = SpawnGenerator(MakeTheme(EOstrelLevelId::Level0));
	AOstrelLevelGenerator* Other = SpawnGenerator(MakeTheme(EOstrelLevelId::Level0));
	ASSERT_TRUE(Second && Other);
	const FOstrelRoomDigest Again = BuildRooms(*Second, 12345);
	EXPECT_EQ(First.Text, Again.Text);
	EXPECT_EQ(First.Hash, Again.Hash);
	EXPECT_NE(BuildRooms(*Other, 12346).Hash, First.Hash);
	// Rooms are listed by cell; the start cell is open, so its floor is its only box.
	const std::string Text = First.Text.ToUtf8();
	EXPECT_NE(Text.find("room -2,16 layer=0 exit=0 transition=-1 at=(0.00,0.00,0.00)\n  mesh FloorMesh asset=/Engine/BasicShapes/Cube.Cube"),
		std::string::npos)
		<< Text.substr(0, 400);
	EXPECT_NE(Text.find("  box WallBox "), std::string::npos);
	EXPECT_NE(Text.find("profile=BlockAll walkable=0\n"), std::string::npos);
}
} // namespace
