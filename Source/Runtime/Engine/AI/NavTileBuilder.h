#pragma once

#include "Core/Math/Box.h"
#include "Core/CoreTypes.h"
#include "Engine/AI/NavigationSystem.h"
#include "PhysicsCore/CollisionBody.h"

#include <memory>
#include <vector>

class UWorld;

// One navigation tile of the fixed grid: its blocking bodies copied on the game thread, then triangulated, rasterised
// and turned into Detour tile data on any thread (the build reads nothing but its input).
namespace NavTile
{
// The grid's columns are cut into 20 cm cells.
constexpr double TileSize = UNavigationSystemV1::TileSize;
constexpr double CellSize = 20.0;
constexpr int TileCells = static_cast<int>(TileSize / CellSize);
// Detour refers to a polygon by tile and index in 32 bits: this many tiles per mesh and polygons per tile.
constexpr int MaxTiles = 1 << 14;
constexpr int MaxPolysPerTile = 1 << 8;

int32 TileIndexOf(double Coordinate);
// Tiles [First, Last] whose columns overlap [Min, Max]; none when Max < Min.
void TileRangeOf(double Min, double Max, int32& OutFirst, int32& OutLast);
// The tile's column (X and Y) between the given heights.
FBox TileColumn(int32 TileX, int32 TileY, double MinZ, double MaxZ);
// How far outside its column a tile's build reads geometry, so that neighbouring tiles meet seamlessly.
double BorderReach();

struct FDataDeleter
{
	void operator()(unsigned char* Data) const;
};
using FDataPtr = std::unique_ptr<unsigned char, FDataDeleter>;

struct FInput
{
	int32 TileX = 0;
	int32 TileY = 0;
	// The column's heights and the part of it within the bounds volume (walkable space outside it is cut away).
	double MinZ = 0.0;
	double MaxZ = 0.0;
	FBox Within;
	// The blocking bodies that reach the column with its border, copied on the game thread; the build turns them into
	// the triangles below on its own thread.
	FBox Reach;
	std::vector<FCollisionBodyDesc> Bodies;
	// World-space triangles in Recast's Y-up frame, wound for it.
	std::vector<float> Vertices;
	std::vector<int> Triangles;
};

struct FOutput
{
	// Null when nothing walkable is there (or the tile has more polygons than a tile may hold).
	FDataPtr Data;
	int DataSize = 0;
	int NumPolys = 0;
};

// The blocking collision that shapes the mesh of Column (with its border): GatherBodies copies its bodies (the game
// thread's share), Triangulate turns them into the input's triangles, GatherGeometry does both.
void GatherBodies(const UWorld& World, const FBox& Column, FInput& InOut);
void Triangulate(FInput& InOut);
void GatherGeometry(const UWorld& World, const FBox& Column, FInput& InOut);
// Triangulates what bodies are left in the input, then builds the tile.
FOutput Build(FInput& Input);
} // namespace NavTile
