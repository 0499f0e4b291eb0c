// The room grid: keys, the cell stream, cells of positions, wall agreement, hallways and the exit limit.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Crc.h"
#include "Core/Set.h"

#include <cmath>

namespace
{
using RoomGridTest = FLevelGeneratorTest;

// The expected keys fit layer * 10^14 + (X + 1000000) * 10^7 + (Y + 1000000), with the arguments
// in the order X, Y, layer. Cell (-1, 2) on layer 1 gives 100000000000000 + 999999 * 10000000 +
// 1000002 = 109999991000002. The added million keeps both coordinates from going negative, so
// neither borrows from the digits of the other.
TEST(RoomGridKeyTest, KeysPackLayerAndCell)
{
	EXPECT_EQ(AOstrelLevelGenerator::MakeRoomKey(0, 0, 0), 10000001000000LL);
	EXPECT_EQ(AOstrelLevelGenerator::MakeRoomKey(-1, 2, 1), 109999991000002LL);
	EXPECT_EQ(AOstrelLevelGenerator::MakeRoomKey(-1, -1, 1), 109999990999999LL);
	// Neighbouring layers never collide for cells within a million of the origin.
	EXPECT_NE(AOstrelLevelGenerator::MakeRoomKey(999999, 999999, 0), AOstrelLevelGenerator::MakeRoomKey(-1000000, -1000000, 1));
	// The largest key on layer 0 here is 19999991999999 and the smallest on layer 1 is
	// 100000000000000, so keys sort by layer first.
	EXPECT_LT(AOstrelLevelGenerator::MakeRoomKey(999999, 999999, 0), AOstrelLevelGenerator::MakeRoomKey(-1000000, -1000000, 1));
}

TEST_F(RoomGridTest, CellStreamIsBitExact)
{
	Prepare(*Generator, 12345);
	// The literal pins the whole seed formula. Any change to its constants or mixing order shows
	// up here, because it would also change the rooms that a given world seed produces.
	EXPECT_EQ(Generator->MakeCellSeed(0, 0).GetInitialSeed(), 188838886);
	// The stream is handed out before its first draw, so its current seed still equals the initial
	// one.
	EXPECT_EQ(Generator->MakeCellSeed(0, 0).GetCurrentSeed(), 188838886);
	// The level is part of every seed.
	Generator->CurrentTheme = MakeTheme(EOstrelLevelId::Poolrooms);
	EXPECT_NE(Generator->MakeCellSeed(0, 0).GetInitialSeed(), 188838886);
}

TEST_F(RoomGridTest, CellStreamWithoutThemeUsesTheUnassignedHash)
{
	Generator->SeedWorld(0);
	Generator->CurrentTheme = nullptr;
	// With world seed 0 and cell (0, 0) only the level hash is left in the expected value. The
	// length 10 counts the letters of the name without the terminating zero.
	const uint32 Hash = FCrc::MemCrc32("Unassigned", 10, 0);
	// The product wraps modulo 2^32, which is well defined only for unsigned values, so the signed
	// seed is cast to uint32 before the comparison.
	const uint32 Expected = ((Hash >> 13) ^ Hash) * 1274126177u;
	EXPECT_EQ(static_cast<uint32>(Generator->MakeCellSeed(0, 0).GetInitialSeed()), Expected);
}

TEST_F(RoomGridTest, CellOfAPositionRoundsDown)
{
	Prepare(*Generator, 1);
	Generator->SetActorLocation(FVector(100.0, -50.0, 0.0));
	const double Size = Generator->RoomSize;
	// The generator stands at X = 100, so cell 0 starts there and not at the world origin. X = 99
	// lies one unit before it and must give -1; truncating the quotient towards zero would give 0.
	// The value 0.001 short of three rooms must still belong to cell 2.
	const struct
	{
		double X;
		int32 Cell;
	} Cases[] = {{100.0 + 3 * Size, 3}, {100.0 + 3 * Size - 0.001, 2}, {99.0, -1}, {100.0, 0}, {100.0 - 0.5 * Size, -1}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Generator->GetCellOfLocation(FVector(Case.X, -50.0, 0.0), Size).X, Case.Cell) << Case.X;
	}
	// The reverse direction returns the low corner of a cell, not its centre: the actor location
	// plus whole multiples of the room size.
	const FVector Corner = Generator->GetCellWorldLocation(-2, 3);
	EXPECT_DOUBLE_EQ(Corner.X, 100.0 - 2 * Size);
	EXPECT_DOUBLE_EQ(Corner.Y, -50.0 + 3 * Size);
}

TEST_F(RoomGridTest, NeighboursAgreeOnEverySharedWall)
{
	Prepare(*Generator, 12345);
	// The scan covers 201 by 201 cells, from 100 below the start cell to 100 above it on both
	// axes, so every direction around the spawn is included.
	const int32 MinX = Generator->GetActiveStartGridX() - 100;
	const int32 MinY = Generator->GetActiveStartGridY() - 100;
	int32 Walls = 0;
	for (int32 X = MinX; X < MinX + 201; ++X)
	{
		for (int32 Y = MinY; Y < MinY + 201; ++Y)
		{
			const FOstrelWallFlags Cell = Generator->GetWallFlags(X, Y);
			// Comparing north with the neighbour's south and east with the neighbour's west covers
			// each inner wall once. The asserts end the test at the first mismatch, which keeps a
			// broken rule from printing thousands of failures.
			ASSERT_EQ(Cell.bNorth, Generator->GetWallFlags(X, Y + 1).bSouth) << X << "," << Y;
			ASSERT_EQ(Cell.bEast, Generator->GetWallFlags(X + 1, Y).bWest) << X << "," << Y;
			// Before the neighbours' wishes are merged in, a cell may ask for two walls at most.
			ASSERT_LE(Generator->GetUnsharedWallFlags(X, Y).Count(), 2) << X << "," << Y;
			Walls += Cell.Count();
		}
	}
	// A maze, not an open field.
	EXPECT_GT(Walls, 201 * 201 / 4);
}

TEST_F(RoomGridTest, SeededMazeWishesFollowTheCellStreams)
{
	// Level 0's shipped chances (0.65 walls, 0.08 holes, 0.15 blockers) with generation seed 12345, worked out by hand
	// from the stream formulas: plain cells, a pillar column (6, 7), a hole (5, 5) and negative coordinates.
	Prepare(*Generator, 12345);
	const struct
	{
		int32 X;
		int32 Y;
		FOstrelWallFlags Walls;
	} Cases[] = {
		{1, 1, {false, true, true, false}},
		{7, -5, {false, false, true, true}},
		{-13, 22, {false, false, true, true}},
		{5, 5, {false, false, false, false}},
		{6, 7, {false, false, false, false}},
		{-31, -4, {false, false, true, true}},
	};
	for (const auto& Case : Cases)
	{
		// The unshared flags are read on purpose: the merged ones would also contain walls wished
		// for by neighbours, and the table could no longer be traced to a single cell's stream.
		const FOstrelWallFlags Walls = Generator->GetUnsharedWallFlags(Case.X, Case.Y);
		// On a mismatch the flags print as four digits in the order north, south, east, west.
		EXPECT_EQ(Walls, Case.Walls) << Case.X << "," << Case.Y << " got " << Walls.bNorth << Walls.bSouth << Walls.bEast << Walls.bWest;
	}
}

TEST_F(RoomGridTest, SpawnAreaIsOpenTowardsItself)
{
	Prepare(*Generator, 0);
	const int32 SX = Generator->GetActiveStartGridX();
	const int32 SY = Generator->GetActiveStartGridY();
	// The square reaches two cells out from the start in each direction. A wall is wrong only when
	// the cell behind it is near the spawn, so cells at the rim may keep walls that face away from
	// it.
	for (int32 X = SX - 2; X <= SX + 2; ++X)
	{
		for (int32 Y = SY - 2; Y <= SY + 2; ++Y)
		{
			const FOstrelWallFlags Walls = Generator->GetWallFlags(X, Y);
			EXPECT_FALSE(Walls.bNorth && Generator->IsNearSpawnCell(X, Y + 1)) << X << "," << Y;
			EXPECT_FALSE(Walls.bSouth && Generator->IsNearSpawnCell(X, Y - 1)) << X << "," << Y;
			EXPECT_FALSE(Walls.bEast && Generator->IsNearSpawnCell(X + 1, Y)) << X << "," << Y;
			EXPECT_FALSE(Walls.bWest && Generator->IsNearSpawnCell(X - 1, Y)) << X << "," << Y;
		}
	}
}

TEST_F(RoomGridTest, HallwayIsWalledAlongItsBand)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	Theme->bLinearHallway = true;
	Theme->HallwayWidthTiles = 2;
	Theme->HallwayLengthMeters = 120.0f;
	Theme->RoomSize = 1000.0f;
	Prepare(*Generator, 12345);
	ASSERT_TRUE(Generator->IsLinearHallway());
	// 120 metres are 12000 units, and 12000 / 1000 per room gives 12 tiles. The rows therefore run
	// from SY to SY + 11, and SY + 12 is the first one outside.
	EXPECT_EQ(Generator->HallwayLengthTiles, 12);
	const int32 SX = Generator->GetActiveStartGridX();
	const int32 SY = Generator->GetActiveStartGridY();
	// Width 2 covers the start column and the one east of it.
	EXPECT_TRUE(Generator->IsCellInsideHallway(SX, SY));
	EXPECT_TRUE(Generator->IsCellInsideHallway(SX + 1, SY + 11));
	EXPECT_FALSE(Generator->IsCellInsideHallway(SX - 1, SY));
	EXPECT_FALSE(Generator->IsCellInsideHallway(SX, SY + 12));
	EXPECT_FALSE(Generator->IsCellInsideLevel(SX, SY - 1, 0));
	// The first cell is the south-west corner of the band: closed to the south and west, open east
	// to the second column and north to the next row.
	const FOstrelWallFlags First = Generator->GetWallFlags(SX, SY);
	EXPECT_TRUE(First.bSouth);
	EXPECT_TRUE(First.bWest);
	EXPECT_FALSE(First.bEast);
	EXPECT_FALSE(First.bNorth);
	// The opposite corner, in the last row of the second column, closes the far end and the east
	// side.
	const FOstrelWallFlags Last = Generator->GetWallFlags(SX + 1, SY + 11);
	EXPECT_TRUE(Last.bNorth);
	EXPECT_TRUE(Last.bEast);
}

TEST_F(RoomGridTest, ExitLimitPerBlock)
{
	// A distance of zero keeps the spawn rule from rejecting cells, so the limit alone decides in
	// the first part.
	Theme->TransitionMinDistanceFromSpawn = 0;
	Prepare(*Generator, 12345);
	// A block has 8 by 8 cells, so a limit of 64 or more lets every cell pass, while zero and
	// negative limits let none pass.
	const struct
	{
		int32 MaxActive;
		bool bAll;
		bool bNone;
	} Extremes[] = {{64, true, false}, {100, true, false}, {0, false, true}, {-3, false, true}};
	for (const auto& Case : Extremes)
	{
		// The limit takes effect without applying the theme again, unlike the cached pool values
		// further down.
		Theme->MaxActiveTransitions = Case.MaxActive;
		for (int32 X = 0; X < 8; ++X)
		{
			EXPECT_EQ(Generator->IsExitCell(X, 40), Case.bAll) << Case.MaxActive;
		}
	}
	// With one exit per block at most one candidate of a block may pass.
	Theme->MaxActiveTransitions = 1;
	Theme->TransitionSpawnChance = 1.0f;
	int32 Passing = 0;
	// Cells 40 to 47 on both axes form one whole block, since 40 is a multiple of 8.
	for (int32 X = 40; X < 48; ++X)
	{
		for (int32 Y = 40; Y < 48; ++Y)
		{
			// Only a cell with at least one wall counts as a candidate, so a passing cell without
			// walls is not counted.
			const bool bCandidate = Generator->GetWallFlags(X, Y).Count() >= 1;
			Passing += (bCandidate && Generator->IsExitCell(X, Y)) ? 1 : 0;
		}
	}
	// This is an exact count for seed 12345: the block must yield its one exit, not merely stay
	// within the limit.
	EXPECT_EQ(Passing, 1);
}
} // namespace

namespace
{
// Fixture for a Poolrooms level with water. The theme is filled in before Prepare, and the start
// cell is read only afterwards. SX and SY serve as the reference for cells inside and outside the
// spawn area.
class PoolroomsGridTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Theme->LevelId = EOstrelLevelId::Poolrooms;
		Theme->bSpawnWater = true;
		Prepare(*Generator, 12345);
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
	}

	int32 SX = 0;
	int32 SY = 0;
};

TEST_F(PoolroomsGridTest, CeilingRangeOfThemes)
{
	// Without variable heights both ends equal the wall height of 450. A variable Poolrooms range
	// is raised to at least 520 and, without bays, to a top of at least 900, so 300..800 becomes
	// 520..900. With bays the top is only kept from falling below the bottom, so 300..400
	// collapses to 520..520.
	const struct
	{
		EOstrelLevelId Level;
		bool bVariable;
		bool bBays;
		float Min;
		float Max;
		double ExpectedMin;
		double ExpectedMax;
	} Cases[] = {
		{EOstrelLevelId::Level0, false, false, 300.0f, 800.0f, 450.0, 450.0},
		{EOstrelLevelId::Level0, true, false, 300.0f, 800.0f, 300.0, 800.0},
		{EOstrelLevelId::Poolrooms, true, false, 300.0f, 800.0f, 520.0, 900.0},
		{EOstrelLevelId::Poolrooms, true, true, 300.0f, 400.0f, 520.0, 520.0},
		{EOstrelLevelId::Poolrooms, true, true, 600.0f, 1000.0f, 600.0, 1000.0},
	};
	EXPECT_EQ(AOstrelLevelGenerator::GetThemeCeilingHeightRange(nullptr).Key, 0.0);
	for (const auto& Case : Cases)
	{
		UOstrelLevelTheme* Other = MakeTheme(Case.Level);
		Other->WallHeight = 450.0f;
		Other->bVariableCeilingHeight = Case.bVariable;
		Other->bPoolroomsCeilingBays = Case.bBays;
		Other->MinCeilingHeight = Case.Min;
		Other->MaxCeilingHeight = Case.Max;
		const TPair<double, double> Range = AOstrelLevelGenerator::GetThemeCeilingHeightRange(Other);
		EXPECT_DOUBLE_EQ(Range.Key, Case.ExpectedMin) << Case.Min << " " << Case.bBays;
		EXPECT_DOUBLE_EQ(Range.Value, Case.ExpectedMax) << Case.Max << " " << Case.bBays;
	}
}

TEST_F(PoolroomsGridTest, CeilingBaysShareOneHeightOnTheTwentyGrid)
{
	Theme->bVariableCeilingHeight = true;
	Theme->bPoolroomsCeilingBays = true;
	Theme->PoolroomsCeilingBayCells = 3;
	Theme->MinCeilingHeight = 520.0f;
	Theme->MaxCeilingHeight = 1000.0f;
	TSet<float> Heights;
	// Bays -4 to -1 cover negative cells, where the division by 3 has to round down. Rounding
	// towards zero would put cells -2 to 2 into one bay and break the shared height.
	for (int32 BayX = -4; BayX < 4; ++BayX)
	{
		const float First = Generator->GetCellCeilingHeight(BayX * 3, 6);
		for (int32 Cell = 0; Cell < 9; ++Cell)
		{
			// Cell / 3 and Cell % 3 walk the nine cells of the bay; rows 6 to 8 are one bay in Y.
			EXPECT_EQ(Generator->GetCellCeilingHeight(BayX * 3 + Cell / 3, 6 + Cell % 3), First) << BayX << " " << Cell;
		}
		EXPECT_EQ(std::fmod(First, 20.0f), 0.0f) << First;
		// The allowed heights lie 240 apart from 520 to 1000, and each is a multiple of 20.
		EXPECT_TRUE(First == 520.0f || First == 760.0f || First == 1000.0f) << First;
		Heights.Add(First);
	}
	// Guards against a constant height, which would satisfy every check in the loop.
	EXPECT_GT(Heights.Num(), 1);
	// A hallway level ignores the bays.
	Generator->bLinearHallway = true;
	EXPECT_EQ(Generator->GetCellCeilingHeight(0, 6), Generator->WallHeight);
}

TEST_F(PoolroomsGridTest, FloodedFloorDropsOutsideSpawnAndPools)
{
	Theme->bFloodPoolroomsCourts = true;
	Theme->bNarrowPoolroomsWalkways = true;
	// Deep pools are off so that only the shallow drop can lower the probed cell.
	Theme->bSpawnDeepPools = false;
	// The drop is the theme's shallow depth as cached by the theme's application, clamped to 0..40; a Poolrooms
	// theme without pool decorations keeps the reset 25 whatever it says.
	const struct
	{
		bool bDecorations;
		float Depth;
		float Expected;
	} Cases[] = {{true, 25.0f, -25.0f}, {true, 90.0f, -40.0f}, {true, -5.0f, 0.0f}, {false, 90.0f, -25.0f}};
	for (const auto& Case : Cases)
	{
		Theme->bSpawnPoolroomsDecorations = Case.bDecorations;
		Theme->ShallowWaterFloorDepth = Case.Depth;
		// The depth reaches the generator only through ApplyTheme, so each case has to apply the
		// theme before it reads the offset.
		Generator->ApplyTheme();
		EXPECT_EQ(Generator->GetFloodedFloorOffset(SX + 5, SY + 5), Case.Expected) << Case.Depth;
		EXPECT_EQ(Generator->GetFloodedFloorOffset(SX, SY), 0.0f);
	}
	// A theme changed after it was applied changes nothing until it is applied again.
	Theme->ShallowWaterFloorDepth = 10.0f;
	EXPECT_EQ(Generator->GetFloodedFloorOffset(SX + 5, SY + 5), -25.0f);
	// The flood switch is read from the theme directly, so this change works at once while the
	// depth above stayed cached.
	Theme->bFloodPoolroomsCourts = false;
	EXPECT_EQ(Generator->GetFloodedFloorOffset(SX + 5, SY + 5), 0.0f);
}

TEST_F(PoolroomsGridTest, PoolValuesAreTheCachedOnesRaisedForPoolrooms)
{
	// Without pool decorations the reset values stand.
	Theme->DeepPoolChance = 0.5f;
	Theme->DeepPoolDepth = 900.0f;
	Theme->PoolroomsWalkwayChance = 0.9f;
	Generator->ApplyTheme();
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.DeepPoolChance, 0.03f);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.DeepPoolDepth, 300.0f);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.PoolroomsWalkwayChance, 0.35f);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.ShallowWaterFloorDepth, 25.0f);
	// The depth query answers from the cache, so it gives 300 and not the 900 written in the
	// theme.
	EXPECT_FLOAT_EQ(Generator->GetDeepPoolDepth(3, 3), 300.0f);
	// With them, a Poolrooms theme's deep pools are at least 7.5 % likely and 320 deep.
	Theme->bSpawnPoolroomsDecorations = true;
	Theme->bSpawnDeepPools = true;
	Theme->DeepPoolChance = 0.01f;
	Theme->DeepPoolDepth = 200.0f;
	Generator->ApplyTheme();
	// The theme's 0.01 and 200 lie below the Poolrooms minimums and are raised to 0.075 and 320.
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.DeepPoolChance, 0.075f);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.DeepPoolDepth, 320.0f);
	EXPECT_FLOAT_EQ(Generator->GetDeepPoolDepth(3, 3), 320.0f);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.PoolStepMaxHeight, 85.0f);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.PoolStepMaxWidth, 320.0f);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.PoolStepDepth, 80.0f);
	// The next theme without them returns to the reset values.
	Theme->bSpawnPoolroomsDecorations = false;
	Generator->ApplyTheme();
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Pool.DeepPoolChance, 0.03f);
	EXPECT_EQ(Generator->PillarMesh, nullptr);
}

TEST_F(PoolroomsGridTest, DeepPoolsAndDryCourts)
{
	Theme->bSpawnPoolroomsDecorations = true;
	Theme->bSpawnDeepPools = true;
	Theme->DeepPoolChance = 1.0f;
	Generator->ApplyTheme();
	EXPECT_TRUE(Generator->IsDeepPoolCell(SX + 4, SY + 4));
	// Even at a chance of 1 the cells around the spawn stay free of deep pools.
	EXPECT_FALSE(Generator->IsDeepPoolCell(SX + 1, SY - 1));
	EXPECT_FALSE(Generator->IsDryCourtCell(SX + 4, SY + 4));
	EXPECT_TRUE(Generator->IsDryCourtCell(SX, SY));
	Theme->bSpawnDeepPools = false;
	// A chance above 1 wins against any roll between 0 and 1, so the result does not depend on the
	// cell's stream.
	Theme->PoolroomsWalkwayChance = 1.01f;
	Generator->ApplyTheme();
	EXPECT_FALSE(Generator->IsDeepPoolCell(SX + 4, SY + 4));
	EXPECT_TRUE(Generator->IsDryCourtCell(SX + 4, SY + 4));
	Theme->PoolroomsWalkwayChance = 0.0f;
	Generator->ApplyTheme();
	EXPECT_FALSE(Generator->IsDryCourtCell(SX + 4, SY + 4));
	// Without water every cell is a dry court.
	Generator->bLevelHasWater = false;
	EXPECT_TRUE(Generator->IsDryCourtCell(SX + 4, SY + 4));
}

TEST_F(PoolroomsGridTest, VariedPoolDepthsTakeEvenlySpacedValues)
{
	// The deepest value is the cached 300. Three bands from 100 to 300 are (300 - 100) / (3 - 1) =
	// 100 apart, giving 100, 200 and 300.
	EXPECT_EQ(Generator->GetDeepPoolDepth(3, 3), 300.0f);
	Theme->bVaryDeepPoolDepths = true;
	Theme->MinimumDeepPoolDepth = 100.0f;
	Theme->DeepPoolDepthBands = 3;
	TSet<float> Depths;
	for (int32 X = 0; X < 40; ++X)
	{
		const float Depth = Generator->GetDeepPoolDepth(X, 7);
		EXPECT_TRUE(Depth == 100.0f || Depth == 200.0f || Depth == 300.0f) << Depth;
		Depths.Add(Depth);
	}
	// Forty columns are enough for this seed to show every band at least once.
	EXPECT_EQ(Depths.Num(), 3);
}
} // namespace
