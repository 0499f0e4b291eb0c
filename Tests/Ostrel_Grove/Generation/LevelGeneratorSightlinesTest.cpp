// The distant-scenery cell selection: the clamps of its inputs and one wall query per cell, shown on a closed
// room.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TArray<FIntPoint> Collect(int32 Radius, TFunctionRef<int32(int32, int32)> Walls, double FX, double FY)
{
	return AOstrelLevelGenerator::CollectDistantWallSegments(FIntPoint(5, -7), Radius, Walls, FVector2D(FX, FY));
}

TEST(LevelGeneratorSightlinesTest, AClosedRoomShowsTheNearDiscAndAsksItsWallsOnce)
{
	TMap<FIntPoint, int32> Asked;
	// Only the viewer's cell exists: every side walled.
	const auto Box = [&Asked](int32 X, int32 Y)
	{
		++Asked.FindOrAdd(FIntPoint(X, Y));
		return X == 5 && Y == -7 ? 15 : 0;
	};
	const TArray<FIntPoint> Cells = Collect(3, Box, 0.5, 0.5);
	// The disc of radius 3 holds 29 cells; the sightlines add nothing beyond it.
	EXPECT_EQ(Cells.Num(), 29);
	EXPECT_EQ(Cells[0], FIntPoint(5, -7));
	EXPECT_TRUE(Cells.Contains(FIntPoint(4, -7)));
	EXPECT_TRUE(Cells.Contains(FIntPoint(5, -8)));
	// Only the viewer's cell is asked, and only once for all 128 sightlines.
	ASSERT_EQ(Asked.Num(), 1);
	EXPECT_EQ(Asked[FIntPoint(5, -7)], 1);
}

TEST(LevelGeneratorSightlinesTest, RadiusAndViewpointAreClamped)
{
	const auto Open = [](int32, int32) { return 0; };
	const auto Walled = [](int32, int32) { return 15; };
	// A near radius above 8 is 8, below 3 is 3.
	EXPECT_EQ(Collect(20, Walled, 0.5, 0.5), Collect(8, Walled, 0.5, 0.5));
	EXPECT_EQ(Collect(0, Walled, 0.5, 0.5).Num(), 29);
	// A viewpoint that is not a number stands in the middle; one outside the cell stands at its edge.
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ(Collect(4, Open, NaN, std::numeric_limits<double>::infinity()), Collect(4, Open, 0.5, 0.5));
	EXPECT_EQ(Collect(4, Open, -3.0, 7.0), Collect(4, Open, 0.001, 0.999));
	// Open ground fills the budget, nearest first.
	const TArray<FIntPoint> Cells = Collect(4, Open, 0.5, 0.5);
	EXPECT_EQ(Cells.Num(), 625);
	EXPECT_EQ(Cells[0], FIntPoint(5, -7));
}

TEST(LevelGeneratorSightlinesTest, SightlinesRunDownAnOpenCorridorAndStopAtWalls)
{
	// One row open along X, walled on both long sides, and closed by a wall across it 3 cells west of the viewer.
	const auto Corridor = [](int32 X, int32 Y)
	{
		if (Y != -7)
		{
			return 15;
		}
		return 1 | 2 | (X == 2 ? 8 : 0);
	};
	const TArray<FIntPoint> Cells = Collect(3, Corridor, 0.5, 0.5);
	// Eastward the sightlines reach 32 cells and no further; westward they end at the cross wall.
	EXPECT_TRUE(Cells.Contains(FIntPoint(5 + 32, -7)));
	EXPECT_FALSE(Cells.Contains(FIntPoint(5 + 33, -7)));
	EXPECT_FALSE(Cells.Contains(FIntPoint(1 - 3, -7)));
	// The cross wall belongs to the cell beyond it, which is kept though the sightlines never enter it.
	EXPECT_TRUE(Cells.Contains(FIntPoint(1, -7)));
	// Cells behind the long walls, outside the near disc, stay out, but the owner of a -Y wall a sightline met
	// comes in: the shallowest one down (2.8 degrees) meets the wall 10 cells east.
	EXPECT_FALSE(Cells.Contains(FIntPoint(25, -6)));
	EXPECT_FALSE(Cells.Contains(FIntPoint(25, -8)));
	EXPECT_TRUE(Cells.Contains(FIntPoint(15, -8)));
	// The near disc first, then the walls met, nearest first and west before east on a tie.
	const int32 FirstFar = Cells.IndexOfByPredicate([](const FIntPoint& Cell)
		{ return (Cell.X - 5) * (Cell.X - 5) + (Cell.Y + 7) * (Cell.Y + 7) > 9; });
	ASSERT_EQ(FirstFar, 29);
	EXPECT_EQ(Cells[FirstFar], FIntPoint(2, -8));
	EXPECT_EQ(Cells[FirstFar + 1], FIntPoint(8, -8));
	// The same inputs give the same order.
	EXPECT_EQ(Collect(3, Corridor, 0.5, 0.5), Cells);
}
} // namespace
