// Foundation check of the distant-scenery cell selection: it follows real sightlines through walls from the viewer's
// own position, keeps the walls that close a view, stays within its cell budget and is deterministic. It needs no
// world: the wall layouts are given as queries.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2D.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

namespace
{
constexpr int32 Closed = 15;
constexpr int32 NorthSouth = 3;
constexpr int32 Budget = 625;

// A corridor along row -23000 that ends in an east wall at X 17024 and a west wall at X 16976; the query counts its
// calls.
struct FCorridor
{
	int32 Calls = 0;
	int32 operator()(int32 X, int32 Y)
	{
		++Calls;
		if (Y != -23000)
		{
			return Closed;
		}
		return NorthSouth | (X == 17024 ? 4 : 0) | (X == 16976 ? 8 : 0);
	}
};

// An open court walled in at 28 cells in each direction.
const auto CourtWalls = [](int32 X, int32 Y) { return (Y == 28 ? 1 : 0) | (Y == -28 ? 2 : 0) | (X == 28 ? 4 : 0) | (X == -28 ? 8 : 0); };

// Row 0 open to the east between north and south walls.
const auto LongCorridorWalls = [](int32 X, int32 Y) { return Y == 0 ? NorthSouth : Closed; };

// Row 0 up to X 4, turning north at X 4 into row 1, which runs on eastward.
const auto ShallowCornerWalls = [](int32 X, int32 Y)
{
	if (Y == 0 && X <= 4)
	{
		return X == 4 ? 6 : NorthSouth;
	}
	if (Y == 1 && X >= 4)
	{
		return X == 4 ? 9 : NorthSouth;
	}
	return Closed;
};

bool Lists(const TArray<FIntPoint>& Cells, int32 X, int32 Y)
{
	return Cells.Contains(FIntPoint(X, Y));
}

TArray<FIntPoint> Collect(int32 Radius, TFunctionRef<int32(int32, int32)> Walls, double FractionX, double FractionY,
	const FIntPoint& Centre = FIntPoint(0, 0))
{
	return AOstrelLevelGenerator::CollectDistantWallSegments(Centre, Radius, Walls, FVector2D(FractionX, FractionY));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelDistantSightlineTest, "Ostrel.Foundation.DistantSightlines", OstrelChecks::EditorCheckFlags)

bool FOstrelDistantSightlineTest::RunTest(const FString& Parameters)
{
	// A walled corridor.
	FCorridor Corridor;
	const TArray<FIntPoint> Along = Collect(4, Corridor, 0.5, 0.5, FIntPoint(17000, -23000));
	TestTrue(TEXT("Visible corridor continues beyond the old proxy boundary"), Lists(Along, 17024, -23000));
	TestTrue(TEXT("Opposite corridor stays visible without a camera-dependent hole"), Lists(Along, 16976, -23000));
	TestFalse(TEXT("Sightline stops at its real east wall"), Lists(Along, 17025, -23000));
	TestTrue(TEXT("West wall ownership includes its neighbor"), Lists(Along, 16975, -23000));
	TestTrue(TEXT("Topology reads are shared across rays"), Corridor.Calls < 256);

	// No walls at all.
	const auto Open = [](int32, int32) { return 0; };
	const TArray<FIntPoint> Maze = Collect(12, Open, 0.5, 0.5);
	TestTrue(TEXT("Open maze respects the625-cell visual budget"), Maze.Num() <= Budget);
	TestTrue(TEXT("Nearby visual coverage remains all-around"), Lists(Maze, -3, -3) && Lists(Maze, 3, 3));
	TestTrue(TEXT("Equal inputs yield stable bounded instance order"), Collect(12, Open, 0.5, 0.5) == Maze);

	// A walled court larger than the budget reaches.
	const TArray<FIntPoint> Court = Collect(8, CourtWalls, 0.5, 0.5);
	for (const FIntPoint& Owner : {FIntPoint(28, 0), FIntPoint(-29, 0), FIntPoint(0, 28), FIntPoint(0, -29)})
	{
		TestTrue(TEXT("A crowded visual budget retains each visible enclosing wall owner"), Lists(Court, Owner.X, Owner.Y));
	}
	TestTrue(TEXT("Keeping distant occluders does not increase the proxy budget"), Court.Num() <= Budget);
	TestTrue(TEXT("Occluder retention preserves nearby coverage"), Lists(Court, 7, 0) && Lists(Court, 0, -7));
	TestTrue(TEXT("Crowded court selection remains deterministic"), Collect(8, CourtWalls, 0.5, 0.5) == Court);

	// Sightlines start where the viewer stands, not at the room's centre.
	const TArray<FIntPoint> Doorway = Collect(3, LongCorridorWalls, 0.05, 0.05);
	TestTrue(TEXT("Doorway-edge sightlines preserve the long corridor"), Lists(Doorway, 32, 0));
	TestTrue(TEXT("Sub-cell sightline coverage stays bounded"), Doorway.Num() <= Budget);
	TestFalse(TEXT("Room-centre approximation misses the shallow corner sightline"), Lists(Collect(3, ShallowCornerWalls, 0.5, 0.5), 18, 1));
	TestTrue(TEXT("Actual doorway viewpoint covers the newly visible corner wall"), Lists(Collect(3, ShallowCornerWalls, 0.05, 0.8), 18, 1));
	TestTrue(TEXT("Exact cell-boundary viewpoints produce finite deterministic coverage"),
		Collect(3, LongCorridorWalls, 0.0, 1.0) == Collect(3, LongCorridorWalls, 0.001, 0.999));
	return true;
}
