/*
 * Generates the rooms and the query rays that the collision benchmarks share. MakeRoom seeds its
 * random stream from the cell coordinates, so asking for a room again gives the same boxes, and
 * GetAllBoxes gathers the whole grid once and keeps it. MakeRays draws candidate rays over that
 * grid from the caller's seed and keeps those whose start is clear of the boxes. Adding, removing
 * or reordering a random draw changes what is generated after it, and so the measured workload.
 */
#include "RoomGridWorkload.h"

namespace RoomGridWorkload
{
namespace
{
constexpr double WallThickness = 20.0;
constexpr double DoorWidth = 120.0;
constexpr double DoorHeight = 220.0;

void AddBox(TArray<FBenchmarkBox>& Boxes, const FVector& Center, const FVector& HalfExtent, double Yaw = 0.0)
{
	Boxes.Add(FBenchmarkBox{Center, HalfExtent, Yaw});
}

// A wall along X (bAlongX) or Y through Origin, RoomSize long, with a door gap at Door (distance along the wall).
void AddWallWithDoor(TArray<FBenchmarkBox>& Boxes, const FVector& Origin, bool bAlongX, double Door)
{
	// Turns a span along the wall and a height range into one box centred on the wall's line,
	// swapping length and thickness for a wall along Y.
	const auto Place = [&](double From, double To, double Bottom, double Top) {
		const double Mid = (From + To) * 0.5;
		const FVector Center = Origin + (bAlongX ? FVector(Mid, 0, 0) : FVector(0, Mid, 0)) + FVector(0, 0, (Bottom + Top) * 0.5);
		const double HalfLength = (To - From) * 0.5;
		const double HalfThickness = WallThickness * 0.5;
		AddBox(Boxes, Center, bAlongX ? FVector(HalfLength, HalfThickness, (Top - Bottom) * 0.5) : FVector(HalfThickness, HalfLength, (Top - Bottom) * 0.5));
	};
	// Two full-height pieces flank the gap and a third fills the space above the door. With Door
	// at 60 they cover 0 to 60, 180 to RoomSize, and 60 to 180 from height 220 up. Door must stay
	// between 0 and RoomSize - DoorWidth, or a half-length turns negative.
	Place(0.0, Door, 0.0, WallHeight);
	Place(Door + DoorWidth, RoomSize, 0.0, WallHeight);
	Place(Door, Door + DoorWidth, DoorHeight, WallHeight);
}
} // namespace

TArray<FBenchmarkBox> MakeRoom(int32 X, int32 Y)
{
	TArray<FBenchmarkBox> Boxes;
	const FRandomStream Stream(static_cast<int32>(X * 7919 + Y * 104729 + 17));
	const FVector Corner(X * RoomSize, Y * RoomSize, 0.0);

	constexpr int32 FloorTiles = 5;
	const double Tile = RoomSize / FloorTiles;
	for (int32 I = 0; I < FloorTiles; ++I)
	{
		for (int32 J = 0; J < FloorTiles; ++J)
		{
			// Centred at -10 with a half-height of 10, the tiles have their top at zero, the level
			// on which walls, pillars and furniture stand.
			AddBox(Boxes, Corner + FVector((I + 0.5) * Tile, (J + 0.5) * Tile, -10.0), FVector(Tile * 0.5, Tile * 0.5, 10.0));
		}
	}
	constexpr int32 CeilingTiles = 3;
	const double Panel = RoomSize / CeilingTiles;
	for (int32 I = 0; I < CeilingTiles; ++I)
	{
		for (int32 J = 0; J < CeilingTiles; ++J)
		{
			AddBox(Boxes, Corner + FVector((I + 0.5) * Panel, (J + 0.5) * Panel, WallHeight + 10.0), FVector(Panel * 0.5, Panel * 0.5, 10.0));
		}
	}

	// Leaves at least 60 of wall on both sides of the door.
	const auto DoorAt = [&Stream]() { return Stream.FRandRange(60.0, RoomSize - DoorWidth - 60.0); };
	// Each room builds only its far walls. The near ones belong to the neighbours, so a shared
	// wall exists once; rooms in the first row or column add their own to close the grid.
	AddWallWithDoor(Boxes, Corner + FVector(0, RoomSize, 0), true, DoorAt());
	AddWallWithDoor(Boxes, Corner + FVector(RoomSize, 0, 0), false, DoorAt());
	if (Y == 0)
	{
		AddWallWithDoor(Boxes, Corner, true, DoorAt());
	}
	if (X == 0)
	{
		AddWallWithDoor(Boxes, Corner, false, DoorAt());
	}

	for (int32 Pillar = 0; Pillar < 4; ++Pillar)
	{
		const FVector At(Stream.FRandRange(100.0, RoomSize - 100.0), Stream.FRandRange(100.0, RoomSize - 100.0), WallHeight * 0.5);
		AddBox(Boxes, Corner + At, FVector(20.0, 20.0, WallHeight * 0.5));
	}
	const int32 Furniture = Stream.RandRange(20, 50);
	for (int32 Piece = 0; Piece < Furniture; ++Piece)
	{
		const FVector Extent(Stream.FRandRange(10.0, 60.0), Stream.FRandRange(10.0, 60.0), Stream.FRandRange(10.0, 50.0));
		// Using the half-height as the centre's Z rests the piece on the floor. Nothing checks for
		// overlap, so pieces may intersect each other or a pillar.
		const FVector At(Stream.FRandRange(80.0, RoomSize - 80.0), Stream.FRandRange(80.0, RoomSize - 80.0), Extent.Z);
		// Most furniture stands square to the walls; one piece in five is turned freely.
		const double Yaw = Stream.FRand() < 0.2f ? Stream.FRandRange(0.0, 180.0) : (Stream.FRand() < 0.5f ? 0.0 : 90.0);
		AddBox(Boxes, Corner + At, Extent, Yaw);
	}
	return Boxes;
}

const TArray<FBenchmarkBox>& GetAllBoxes()
{
	static const TArray<FBenchmarkBox> All = [] {
		TArray<FBenchmarkBox> Boxes;
		for (int32 X = 0; X < GridSize; ++X)
		{
			for (int32 Y = 0; Y < GridSize; ++Y)
			{
				Boxes.Append(MakeRoom(X, Y));
			}
		}
		return Boxes;
	}();
	return All;
}

TArray<FBenchmarkRay> MakeRays(int32 Seed, int32 Count, double MinLength, double MaxLength, double MinZ, double MaxZ, const FVector& Clearance)
{
	// Boxes by the cell their centre lies in; a start is checked against its cell and the eight around it.
	const TArray<FBenchmarkBox>& Boxes = GetAllBoxes();
	TArray<TArray<int32>> Cells;
	// A border of one cell surrounds the grid. CellOf maps the first room to 1 and clamps anything
	// outside to 0 or GridSize + 1, which is also where the outer far walls land, as their centres
	// lie exactly on the grid's edge.
	Cells.SetNum((GridSize + 2) * (GridSize + 2));
	const auto CellOf = [](double Coordinate) { return FMath::Clamp(FMath::FloorToInt(Coordinate / RoomSize), -1, GridSize) + 1; };
	for (int32 Index = 0; Index < Boxes.Num(); ++Index)
	{
		Cells[CellOf(Boxes[Index].Center.Y) * (GridSize + 2) + CellOf(Boxes[Index].Center.X)].Add(Index);
	}
	const auto IsClear = [&](const FVector& Point) {
		const int32 CellX = CellOf(Point.X);
		const int32 CellY = CellOf(Point.Y);
		// Searching only neighbouring cells is enough while a box's horizontal reach plus the
		// clearance stays within one RoomSize. Larger boxes or clearances need a wider search.
		for (int32 Y = FMath::Max(CellY - 1, 0); Y <= FMath::Min(CellY + 1, GridSize + 1); ++Y)
		{
			for (int32 X = FMath::Max(CellX - 1, 0); X <= FMath::Min(CellX + 1, GridSize + 1); ++X)
			{
				for (const int32 Index : Cells[Y * (GridSize + 2) + X])
				{
					const FBenchmarkBox& Box = Boxes[Index];
					// Rotating the point into the box's frame reduces the test to three
					// comparisons, with the clearance applied along the box's own axes. A
					// half-extent of 20 and a clearance of 35 reject a point 54 away on that axis
					// but not one at exactly 55, provided the other axes are within reach too.
					const FVector Local = FRotator(0.0, Box.Yaw, 0.0).Quaternion().UnrotateVector(Point - Box.Center).GetAbs();
					const FVector Reach = Box.HalfExtent + Clearance;
					if (Local.X < Reach.X && Local.Y < Reach.Y && Local.Z < Reach.Z)
					{
						return false;
					}
				}
			}
		}
		return true;
	};

	const FRandomStream Stream(Seed);
	TArray<FBenchmarkRay> Rays;
	Rays.Reserve(Count);
	const double Extent = GridSize * RoomSize;
	// Repeats until Count starts have passed, so the height range and clearance must leave some
	// open space or the loop cannot end.
	while (Rays.Num() < Count)
	{
		const FVector Start(Stream.FRandRange(0.0, Extent), Stream.FRandRange(0.0, Extent), Stream.FRandRange(MinZ, MaxZ));
		const FVector Direction = Stream.GetUnitVector();
		const double Length = Stream.FRandRange(MinLength, MaxLength);
		// Only the start is tested; the ray may cross boxes or leave the grid. Direction and
		// length are drawn even for a rejected start, so the clearance decides which candidates
		// are kept without altering their sequence.
		if (IsClear(Start))
		{
			Rays.Add(FBenchmarkRay{Start, Start + Direction * Length});
		}
	}
	return Rays;
}
} // namespace RoomGridWorkload
