#pragma once

#include "Core/Array.h"
#include "Core/Math/Math.h"

// The shared workload of the collision benchmarks: the boxes of a grid of generated rooms (floor tiles, walls with
// door gaps, pillars, furniture, a tiled ceiling) and the rays and sweeps cast through them, all from seeded streams
// so both collision worlds see exactly the same geometry and queries.
struct FBenchmarkBox
{
	FVector Center;
	FVector HalfExtent;
	double Yaw = 0.0;
};

struct FBenchmarkRay
{
	FVector Start;
	FVector End;
};

namespace RoomGridWorkload
{
inline constexpr double RoomSize = 800.0;
inline constexpr double WallHeight = 350.0;
inline constexpr int32 GridSize = 20;

// The boxes of the room at cell (X, Y); cells on the grid's low edges also close their outer walls.
TArray<FBenchmarkBox> MakeRoom(int32 X, int32 Y);
// Every room of the grid, in cell order.
const TArray<FBenchmarkBox>& GetAllBoxes();
// Random lines from inside the rooms: random direction, length MinLength..MaxLength, start height MinZ..MaxZ. Starts
// within Clearance of a box are drawn again, so no query begins inside geometry (where the engine reports a start
// inside and Bullet looks past the box, which would make the two worlds do different work).
TArray<FBenchmarkRay> MakeRays(int32 Seed, int32 Count, double MinLength, double MaxLength, double MinZ, double MaxZ, const FVector& Clearance);
} // namespace RoomGridWorkload
