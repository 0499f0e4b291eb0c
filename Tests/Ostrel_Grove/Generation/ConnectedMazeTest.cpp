// The connected maze: lattice corridors, the spanning tree inside each block and reachability of every cell.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Math/IntPoint.h"
#include "Core/Set.h"

#include <deque>

namespace
{
// Turns the connected maze on in the theme before Prepare runs with a fixed seed, so a failure
// repeats. The tests change WallSpawnChance and theme flags after Prepare and then query at once,
// so they rely on the generator reading those values at the time of the query.
class ConnectedMazeTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Theme->bConnectedMazeTopology = true;
		Prepare(*Generator, 12345);
	}

	// Cells of the block reached from its first cell through open sides, never leaving the block.
	int32 CountReachable(int32 MinX, int32 MinY, int32 Size) const
	{
		// A cell is marked as seen when it is queued, not when it is taken out, so it enters the
		// queue once and the size of the set is the answer: 900 for a fully joined block of 30 by
		// 30.
		TSet<FIntPoint> Seen;
		std::deque<FIntPoint> Queue{FIntPoint(MinX, MinY)};
		Seen.Add(FIntPoint(MinX, MinY));
		const auto Inside = [&](const FIntPoint& P) { return P.X >= MinX && P.X < MinX + Size && P.Y >= MinY && P.Y < MinY + Size; };
		while (!Queue.empty())
		{
			const FIntPoint Cell = Queue.front();
			Queue.pop_front();
			const FOstrelWallFlags Walls = Generator->GetWallFlags(Cell.X, Cell.Y);
			// North is +Y and east is +X. The pairs must match the meaning of the wall flags, or
			// the walk would step through walls.
			const struct
			{
				bool bWall;
				FIntPoint Next;
			} Steps[] = {{Walls.bNorth, FIntPoint(Cell.X, Cell.Y + 1)}, {Walls.bSouth, FIntPoint(Cell.X, Cell.Y - 1)},
				{Walls.bEast, FIntPoint(Cell.X + 1, Cell.Y)}, {Walls.bWest, FIntPoint(Cell.X - 1, Cell.Y)}};
			for (const auto& Step : Steps)
			{
				if (!Step.bWall && Inside(Step.Next) && !Seen.Contains(Step.Next))
				{
					Seen.Add(Step.Next);
					Queue.push_back(Step.Next);
				}
			}
		}
		return Seen.Num();
	}
};

TEST_F(ConnectedMazeTest, EveryCellOfABlockReachesEveryOther)
{
	// From a lattice line, so every tree inside the block hangs on a corridor of the block; both wall chances.
	for (const float WallChance : {0.55f, 1.0f})
	{
		Generator->WallSpawnChance = WallChance;
		// The start corners (-12, 6) and (60, -30) are multiples of 6, as are the corridor lines
		// at -6 and 12 that other tests use.
		EXPECT_EQ(CountReachable(-12, 6, 30), 30 * 30) << WallChance;
		EXPECT_EQ(CountReachable(60, -30, 30), 30 * 30) << WallChance;
	}
}

TEST_F(ConnectedMazeTest, FullWallChanceStillHasWalls)
{
	Generator->WallSpawnChance = 1.0f;
	int32 Walls = 0;
	for (int32 X = 60; X < 90; ++X)
	{
		for (int32 Y = -30; Y < 0; ++Y)
		{
			Walls += Generator->GetWallFlags(X, Y).Count();
		}
	}
	// The sum runs over 900 cells, so the bound asks for more than one wall per cell on average
	// even though the block stays fully connected.
	EXPECT_GT(Walls, 30 * 30);
}

TEST_F(ConnectedMazeTest, ConnectionIsSymmetricAndLatticeIsOpen)
{
	// The range crosses zero, so cells with negative coordinates are covered as well as positive
	// ones.
	for (int32 X = -20; X < 20; ++X)
	{
		for (int32 Y = -20; Y < 20; ++Y)
		{
			ASSERT_EQ(Generator->AreCellsConnectedLambda(X, Y, X + 1, Y), Generator->AreCellsConnectedLambda(X + 1, Y, X, Y)) << X << "," << Y;
			ASSERT_EQ(Generator->AreCellsConnectedLambda(X, Y, X, Y + 1), Generator->AreCellsConnectedLambda(X, Y + 1, X, Y)) << X << "," << Y;
		}
		// Row -6 and column -6 are corridors.
		EXPECT_TRUE(Generator->AreCellsConnectedLambda(X, -6, X + 1, -6)) << X;
		EXPECT_TRUE(Generator->AreCellsConnectedLambda(-6, X, -6, X + 1)) << X;
	}
}

TEST_F(ConnectedMazeTest, ZeroWallChanceConnectsEverything)
{
	Generator->WallSpawnChance = 0.0f;
	for (int32 X = -7; X < 7; ++X)
	{
		for (int32 Y = -7; Y < 7; ++Y)
		{
			EXPECT_TRUE(Generator->AreCellsConnectedLambda(X, Y, X + 1, Y)) << X << "," << Y;
			EXPECT_TRUE(Generator->AreCellsConnectedLambda(X, Y, X, Y + 1)) << X << "," << Y;
		}
	}
}

TEST_F(ConnectedMazeTest, ParentIsBelowOrLeftOffTheLattice)
{
	// A cell on a corridor line, here column -6 or row 12, is its own parent, which ends the climb
	// through the tree.
	EXPECT_EQ(Generator->MazeParentCellLambda(-6, 3), FIntPoint(-6, 3));
	EXPECT_EQ(Generator->MazeParentCellLambda(4, 12), FIntPoint(4, 12));
	for (int32 X = 1; X < 6; ++X)
	{
		const FIntPoint Parent = Generator->MazeParentCellLambda(X, -1);
		EXPECT_TRUE(Parent == FIntPoint(X, -2) || Parent == FIntPoint(X - 1, -1)) << X;
	}
}

TEST_F(ConnectedMazeTest, StaggeredCorridorsBreakTheLattice)
{
	Theme->bStaggeredMazeCorridors = true;
	// The stagger closes row 0 between X 2 and 3 and opens row 1 there instead.
	EXPECT_FALSE(Generator->AreCellsConnectedLambda(2, 0, 3, 0));
	EXPECT_TRUE(Generator->AreCellsConnectedLambda(2, 1, 3, 1));
	EXPECT_FALSE(Generator->AreCellsConnectedLambda(0, 5, 0, 6));
	EXPECT_TRUE(Generator->AreCellsConnectedLambda(0, 6, 1, 6));
}

TEST_F(ConnectedMazeTest, DeadEndsOnlyAlsoUseTheConnectedMaze)
{
	Theme->bConnectedMazeTopology = false;
	Theme->bTransitionsOnlyAtDeadEnds = true;
	// With the first flag off, only the dead-end flag can select the maze, so a wall must stand
	// exactly where two cells are not connected.
	const FOstrelWallFlags Walls = Generator->GetUnsharedWallFlags(4, 4);
	EXPECT_EQ(Walls.bNorth, !Generator->AreCellsConnectedLambda(4, 4, 4, 5));
	EXPECT_EQ(Walls.bWest, !Generator->AreCellsConnectedLambda(4, 4, 3, 4));
}
} // namespace
