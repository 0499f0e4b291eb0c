// The room grid: keys, cells, the per-cell stream and the cell queries. Every answer is a pure function of integers
// all machines share, so server and clients build identical rooms without talking about them.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Crc.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/Pawn.h"

#include <cmath>

namespace
{
// The offset shifts both coordinates by one million: cell (-1, -1) of layer 0 becomes 999999 times
// the stride plus 999999. Keys stay unique while both coordinates lie between -1,000,000 and
// 8,999,999; beyond that one coordinate would spill into the next one's digits.
constexpr int64 RoomKeyStride = 10000000;
constexpr int64 RoomKeyOffset = 10000001000000;

// Rounds down where plain division rounds towards zero: FloorDiv(-1, 8) is -1, not 0, so blocks
// below zero are as large as the others. N must be positive.
int32 FloorDiv(int32 Value, int32 N)
{
	return (Value - AOstrelLevelGenerator::PosMod(Value, N)) / N;
}

// Scatters similar seeds into unrelated ranks. Each step can be undone, so two inputs give the
// same rank only when they are equal.
uint32 MurmurFinalizer(uint32 X)
{
	X ^= X >> 16;
	X *= 0x85EBCA6Bu;
	X ^= X >> 13;
	X *= 0xC2B2AE35u;
	X ^= X >> 16;
	return X;
}

uint32 UnassignedThemeHash()
{
	static const uint32 Hash = FCrc::MemCrc32("Unassigned", 10, 0);
	return Hash;
}

// The lower end of a hallway band of width W around a start column.
int32 BandMinOffset(int32 Width)
{
	// Widths 1, 2, 3 and 4 give 0, 0, -1 and -1. The upper end is Width / 2, so an even band has
	// its extra column on the east: a width of 4 covers -1 to 2.
	return (Width % 2 == 0 ? 1 : 0) - Width / 2;
}

// Levels without a fixed layout are endless.
bool IsEndlessTheme(const UOstrelLevelTheme* Theme)
{
	return !Theme || (!Theme->UsesLinearHallway() && !Theme->UsesAuthoredCells());
}
} // namespace

// Returns the Nth value of the stream, counted from 1, by replaying a copy from the initial seed.
// Callers can therefore use draws in any order or skip some without shifting the rest, and the
// stream passed in is not advanced. An N of 0 gives 0.
float AOstrelLevelGenerator::DrawFraction(const FRandomStream& Stream, int32 N)
{
	const FRandomStream Copy(Stream.GetInitialSeed());
	float Value = 0.0f;
	for (int32 Index = 0; Index < N; ++Index)
	{
		Value = Copy.GetFraction();
	}
	return Value;
}

// PosMod(-1, 6) is 5 where the plain remainder is -1, so repeating patterns continue unbroken
// across zero. N must be positive.
int32 AOstrelLevelGenerator::PosMod(int32 Value, int32 N)
{
	const int32 Remainder = Value % N;
	return Remainder < 0 ? Remainder + N : Remainder;
}

int64 AOstrelLevelGenerator::MakeRoomKey(int32 GridX, int32 GridY, int32 LayerIndex)
{
	return (static_cast<int64>(LayerIndex) * RoomKeyStride + static_cast<int64>(GridX)) * RoomKeyStride + static_cast<int64>(GridY) +
		   RoomKeyOffset;
}

uint32 AOstrelLevelGenerator::GetThemeHash() const
{
	return CurrentTheme ? CurrentTheme->GetStableLevelIdHash() : UnassignedThemeHash();
}

// The same cell, generation seed and theme give the same stream, whichever room asks. The unsigned
// products wrap on overflow, and the shift folds high bits into low ones before the last
// multiplication. A change to any constant here rearranges the levels built from it.
FRandomStream AOstrelLevelGenerator::MakeCellSeed(int32 GridX, int32 GridY) const
{
	const uint32 D = (static_cast<uint32>(GridY) * 668265263u) ^ (static_cast<uint32>(GridX) * 374761393u) ^
					 static_cast<uint32>(GenerationStream.GetInitialSeed()) ^ GetThemeHash();
	const uint32 E = ((D >> 13) ^ D) * 1274126177u;
	return FRandomStream(static_cast<int32>(E));
}

// Gives the cell's low corner, not its centre; GetCellOfLocation rounds down to match.
FVector AOstrelLevelGenerator::GetCellWorldLocation(int32 GridX, int32 GridY) const
{
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	// The products are single precision on every machine, then added to the double origin.
	const float OffsetX = static_cast<float>(GridX) * RoomSize;
	const float OffsetY = static_cast<float>(GridY) * RoomSize;
	return FVector(Origin.X + OffsetX, Origin.Y + OffsetY, Origin.Z + CurrentLevelZOffset);
}

FIntPoint AOstrelLevelGenerator::GetCellOfLocation(const FVector& Location, double CellSize) const
{
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	// Rounding down matters below the origin: an X of -10 with cells of 1000 belongs to cell -1,
	// where a plain cast would give 0.
	return FIntPoint(static_cast<int32>(std::floor((Location.X - Origin.X) / CellSize)),
		static_cast<int32>(std::floor((Location.Y - Origin.Y) / CellSize)));
}

// Measures with the room size of the pawn's own theme, which may differ from the active one. A
// theme size that is not finite or not above 1 is ignored in favour of RoomSize, and a null pawn
// gets the default cell.
FOstrelStreamingCell AOstrelLevelGenerator::GetPawnStreamingCell(const APawn* Pawn) const
{
	FOstrelStreamingCell Cell;
	if (!Pawn)
	{
		return Cell;
	}
	double Size = RoomSize;
	const FPlayerThemeState* State = FindPlayerThemeState(Pawn);
	if (State)
	{
		const UOstrelLevelTheme* Theme = State->CurrentTheme.Get();
		if (Theme && FMath::IsFinite(Theme->RoomSize) && Theme->RoomSize > 1.0f)
		{
			Size = Theme->RoomSize;
		}
		Cell.Layer = State->LayerIndex;
	}
	const FIntPoint Point = GetCellOfLocation(Pawn->GetActorLocation(), Size);
	Cell.X = Point.X;
	Cell.Y = Point.Y;
	return Cell;
}

bool AOstrelLevelGenerator::IsNearSpawnCell(int32 GridX, int32 GridY) const
{
	return FMath::Abs(GridX - ActiveStartGridX) <= 1 && FMath::Abs(GridY - ActiveStartGridY) <= 1;
}

bool AOstrelLevelGenerator::IsInsideHallwayBand(int32 GridX, int32 GridY, int32 Width, int32 Length, int32 StartX, int32 StartY) const
{
	const int32 DX = GridX - StartX;
	const int32 DY = GridY - StartY;
	return DX >= BandMinOffset(Width) && DX <= Width / 2 && DY >= 0 && DY < Length;
}

bool AOstrelLevelGenerator::IsLayerEndless(int32 LayerIndex) const
{
	return IsEndlessTheme(GetLayerTheme(LayerIndex));
}

// Works from the given layer's theme and start cell, so it can answer for a layer that is not the
// active one.
bool AOstrelLevelGenerator::IsCellInsideLevel(int32 GridX, int32 GridY, int32 LayerIndex) const
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(LayerIndex);
	if (IsEndlessTheme(Theme))
	{
		return true;
	}
	// The layer's own start cell.
	int32 StartX = ActiveStartGridX;
	int32 StartY = ActiveStartGridY;
	if (const FLevelLayerInfo* Layer = LevelLayers.FindByPredicate([LayerIndex](const FLevelLayerInfo& Info) { return Info.LayerIndex == LayerIndex; }))
	{
		StartX = Layer->StartingGridX;
		StartY = Layer->StartingGridY;
	}
	// A hallway is its band of columns and rows.
	if (Theme->UsesLinearHallway())
	{
		const int32 Width = Theme->bHordeChase ? 1 : FMath::Max(1, Theme->HallwayWidthTiles);
		const int32 Length = GetHallwayLengthInCells(*Theme);
		if (!IsInsideHallwayBand(GridX, GridY, Width, Length, StartX, StartY))
		{
			return false;
		}
		// A hallway that also uses authored cells goes on to the second test: a cell must then lie
		// in the band and be on the list.
		if (!Theme->UsesAuthoredCells())
		{
			return true;
		}
	}
	// An authored level is its listed cells.
	return Theme->FindAuthoredCell(GridX - StartX, GridY - StartY);
}

bool AOstrelLevelGenerator::IsCellInsideHallway(int32 GridX, int32 GridY) const
{
	return !bLinearHallway || IsInsideHallwayBand(GridX, GridY, HallwayWidthTiles, HallwayLengthTiles, ActiveStartGridX, ActiveStartGridY);
}

// The walls this cell wants by itself, before any neighbour is asked. The first layout that
// applies decides: authored cells, hallway, connected maze, then seeded walls.
FOstrelWallFlags AOstrelLevelGenerator::GetUnsharedWallFlags(int32 GridX, int32 GridY) const
{
	FOstrelWallFlags Walls;
	// Authored levels are walled exactly at their edge.
	if (CurrentTheme && CurrentTheme->UsesAuthoredCells())
	{
		Walls.bNorth = !IsCellInsideLevel(GridX, GridY + 1, ActiveLayerIndex);
		Walls.bSouth = !IsCellInsideLevel(GridX, GridY - 1, ActiveLayerIndex);
		Walls.bEast = !IsCellInsideLevel(GridX + 1, GridY, ActiveLayerIndex);
		Walls.bWest = !IsCellInsideLevel(GridX - 1, GridY, ActiveLayerIndex);
		return Walls;
	}
	// A hallway is walled along its band.
	if (bLinearHallway)
	{
		const int32 Width = HallwayWidthTiles;
		Walls.bNorth = GridY >= ActiveStartGridY + HallwayLengthTiles - 1;
		Walls.bSouth = GridY <= ActiveStartGridY;
		// A hallway of width 3 is walled at column offsets -1 and 1; with width 1 both walls
		// belong to the same column.
		Walls.bEast = GridX == ActiveStartGridX + Width / 2;
		Walls.bWest = GridX == ActiveStartGridX + BandMinOffset(Width);
		return Walls;
	}
	// Connected mazes.
	if (CurrentTheme && (CurrentTheme->bConnectedMazeTopology || CurrentTheme->bTransitionsOnlyAtDeadEnds))
	{
		Walls.bNorth = !AreCellsConnectedLambda(GridX, GridY, GridX, GridY + 1);
		Walls.bSouth = !AreCellsConnectedLambda(GridX, GridY, GridX, GridY - 1);
		Walls.bEast = !AreCellsConnectedLambda(GridX, GridY, GridX + 1, GridY);
		Walls.bWest = !AreCellsConnectedLambda(GridX, GridY, GridX - 1, GridY);
		return Walls;
	}
	// Other levels roll their walls.
	return GetSeededMazeWallFlags(GridX, GridY);
}

// Cells on every sixth column or row form corridors with at most one wall. The others first roll
// for a hole, which leaves them open, and then for each side.
FOstrelWallFlags AOstrelLevelGenerator::GetSeededMazeWallFlags(int32 GridX, int32 GridY) const
{
	FOstrelWallFlags Walls;
	const FRandomStream Stream = MakeCellSeed(GridX, GridY);
	const bool bPillarColumn = GridX % 6 == 0;
	const bool bPillarRow = GridY % 6 == 0;
	if (bPillarColumn || bPillarRow)
	{
		// Pillar lines stay open corridors but for an occasional blocker across them.
		if ((bPillarColumn && bPillarRow) || CorridorBlockingChance <= 0.0f)
		{
			return Walls;
		}
		const FRandomStream Blocker(static_cast<int32>(static_cast<uint32>(Stream.GetInitialSeed()) + 12345u));
		if (DrawFraction(Blocker, 3) < CorridorBlockingChance)
		{
			const bool bFirstSide = DrawFraction(Blocker, 4) < 0.5f;
			// A corridor along a column runs north and south, so the wall across it is a north or
			// south one; along a row it is east or west.
			if (bPillarColumn)
			{
				(bFirstSide ? Walls.bNorth : Walls.bSouth) = true;
			}
			else
			{
				(bFirstSide ? Walls.bEast : Walls.bWest) = true;
			}
		}
		return Walls;
	}
	if (DrawFraction(Stream, 1) < RoomHoleChance)
	{
		return Walls;
	}
	Walls.bNorth = DrawFraction(Stream, 2) < 0.4f * WallSpawnChance;
	Walls.bSouth = DrawFraction(MakeCellSeed(GridX, GridY - 1), 1) < 0.4f * WallSpawnChance;
	Walls.bEast = DrawFraction(Stream, 3) < WallSpawnChance;
	Walls.bWest = DrawFraction(MakeCellSeed(GridX - 1, GridY), 2) < WallSpawnChance;
	// Never more than two walls, so no seeded cell is a dead end or closed.
	bool* const Sides[] = {&Walls.bNorth, &Walls.bSouth, &Walls.bEast, &Walls.bWest};
	for (bool* Side : Sides)
	{
		// Sides are cleared in the order north, south, east, west, so four walls lose north and
		// south. Clearing a side that has no wall changes nothing and the loop goes on: south,
		// east and west together lose south.
		if (Walls.Count() <= 2)
		{
			break;
		}
		*Side = false;
	}
	return Walls;
}

// For rolled and maze levels the two cells of a border run the same two-sided test, so they agree
// on it whichever is built first. A neighbour's wishes are worked out only where this cell wants a
// wall.
FOstrelWallFlags AOstrelLevelGenerator::GetWallFlags(int32 GridX, int32 GridY) const
{
	// Fixed layouts keep each cell's own walls.
	if (bLinearHallway || (CurrentTheme && CurrentTheme->UsesAuthoredCells()))
	{
		return GetUnsharedWallFlags(GridX, GridY);
	}
	// The start area is open.
	FOstrelWallFlags Walls = GetUnsharedWallFlags(GridX, GridY);
	if (IsNearSpawnCell(GridX, GridY))
	{
		Walls = FOstrelWallFlags();
	}
	// A wall stands only where both cells want it.
	const auto Wishes = [this](int32 X, int32 Y) { return IsNearSpawnCell(X, Y) ? FOstrelWallFlags() : GetUnsharedWallFlags(X, Y); };
	Walls.bNorth = Walls.bNorth && Wishes(GridX, GridY + 1).bSouth;
	Walls.bSouth = Walls.bSouth && Wishes(GridX, GridY - 1).bNorth;
	Walls.bEast = Walls.bEast && Wishes(GridX + 1, GridY).bWest;
	Walls.bWest = Walls.bWest && Wishes(GridX - 1, GridY).bEast;
	// The two cells of a gallery open to each other.
	if (IsUpperGalleryCell(GridX, GridY))
	{
		(PosMod(GridX, 6) == 2 ? Walls.bEast : Walls.bWest) = false;
	}
	return Walls;
}

// Galleries are pairs of cells in columns 2 and 3 of row 2 in each 6 x 6 block, such as (8, 2)
// with (9, 2), or (-4, 2) with (-3, 2).
bool AOstrelLevelGenerator::IsUpperGalleryCell(int32 GridX, int32 GridY) const
{
	if (!CurrentTheme || !CurrentTheme->bRaisedPoolroomsGalleries || !bPoolroomsDecorations || bLinearHallway ||
		CurrentTheme->UsesAuthoredCells() || !CurrentTheme->SpecialRoomLevel.IsNull() || RoomSize < 1400.0f)
	{
		return false;
	}
	const int32 ColumnInBlock = PosMod(GridX, 6);
	if ((ColumnInBlock != 2 && ColumnInBlock != 3) || PosMod(GridY, 6) != 2)
	{
		return false;
	}
	// For column 9 this is 9 - 3 + 2 = 8. Each cell tests both cells of its pair, so the start
	// area removes a gallery whole and leaves no half of one.
	const int32 PairWestX = GridX - ColumnInBlock + 2;
	return !IsNearSpawnCell(PairWestX, GridY) && !IsNearSpawnCell(PairWestX + 1, GridY);
}

// Repeats the distance, chance and wall tests of a rolled exit in BuildWallExit without building
// anything. The two must change together, or the cap would count the wrong cells. Walls come last
// because they also depend on the neighbours.
bool AOstrelLevelGenerator::IsExitCandidate(int32 GridX, int32 GridY) const
{
	if (!CurrentTheme || IsNearSpawnCell(GridX, GridY))
	{
		return false;
	}
	const int32 DX = GridX - ActiveStartGridX;
	const int32 DY = GridY - ActiveStartGridY;
	if (FMath::Abs(DX) + FMath::Abs(DY) < CurrentTheme->TransitionMinDistanceFromSpawn)
	{
		return false;
	}
	if (!(DrawFraction(MakeCellSeed(GridX, GridY), 8) < CurrentTheme->GetExitSpawnChance(DX, DY)))
	{
		return false;
	}
	const int32 Walls = GetWallFlags(GridX, GridY).Count();
	return CurrentTheme->bTransitionsOnlyAtDeadEnds ? Walls == 3 : Walls >= 1;
}

// Tells whether fewer better-ranked candidates than the cap share the cell's block. It does not
// check that the cell itself is a candidate, so a caller must test that first, as BuildWallExit
// does.
bool AOstrelLevelGenerator::IsExitCell(int32 GridX, int32 GridY) const
{
	// No theme, no exits; a large cap leaves every candidate.
	if (!CurrentTheme)
	{
		return false;
	}
	const int32 MaxExits = FMath::Clamp(CurrentTheme->MaxActiveTransitions, 0, 64);
	if (MaxExits == 0)
	{
		return false;
	}
	// A block has 64 cells, so a cap of 64 cannot shut any of them out and the ranking can be
	// skipped.
	if (MaxExits == 64)
	{
		return true;
	}
	// Each cell's rank in its block.
	const auto Rank = [this](int32 X, int32 Y) { return MurmurFinalizer(static_cast<uint32>(MakeCellSeed(X, Y).GetInitialSeed()) ^ 0x9E3779B9u); };
	const uint32 OwnRank = Rank(GridX, GridY);
	// Only the M best-ranked candidates of the 8 x 8 block may hold an exit.
	const int32 BlockX = FloorDiv(GridX, 8) * 8;
	const int32 BlockY = FloorDiv(GridY, 8) * 8;
	int32 Ahead = 0;
	for (int32 OffsetX = 0; OffsetX < 8; ++OffsetX)
	{
		for (int32 OffsetY = 0; OffsetY < 8; ++OffsetY)
		{
			const int32 X = BlockX + OffsetX;
			const int32 Y = BlockY + OffsetY;
			if (X == GridX && Y == GridY)
			{
				continue;
			}
			const uint32 OtherRank = Rank(X, Y);
			// Ties go by column, then row, so any two cells have a definite order and the whole
			// block agrees on it.
			const bool bRanksBefore = OtherRank < OwnRank || (OtherRank == OwnRank && (X < GridX || (X == GridX && Y < GridY)));
			// The cheap rank comparison spares most of the candidate tests, which work out walls.
			// Ahead grows only when both hold: with a cap of 2, the second better-ranked candidate
			// ends the search.
			if (bRanksBefore && IsExitCandidate(X, Y) && ++Ahead >= MaxExits)
			{
				// Enough candidates rank ahead of this cell.
				return false;
			}
		}
	}
	return true;
}

bool AOstrelLevelGenerator::IsWorldLocationInLoadedRoom(FVector WorldLocation, int32 LayerIndex) const
{
	// An index of -1 asks about any layer and measures with the active room size; a specific layer
	// is measured with its own theme's size.
	if (LayerIndex == -1)
	{
		if (LevelLayers.IsEmpty())
		{
			const FIntPoint Cell = GetCellOfLocation(WorldLocation, RoomSize);
			return LoadedRooms.Contains(MakeRoomKey(Cell.X, Cell.Y, 0));
		}
		const FIntPoint Cell = GetCellOfLocation(WorldLocation, RoomSize);
		return LevelLayers.ContainsByPredicate(
			[this, &Cell](const FLevelLayerInfo& Layer) { return LoadedRooms.Contains(MakeRoomKey(Cell.X, Cell.Y, Layer.LayerIndex)); });
	}
	const UOstrelLevelTheme* Theme = GetLayerTheme(LayerIndex);
	if (!Theme)
	{
		return false;
	}
	const FIntPoint Cell = GetCellOfLocation(WorldLocation, FMath::Max(static_cast<double>(Theme->RoomSize), 1.0));
	return LoadedRooms.Contains(MakeRoomKey(Cell.X, Cell.Y, LayerIndex));
}

int32 AOstrelLevelGenerator::GetHallwayLengthInCells(const UOstrelLevelTheme& Theme)
{
	const double Cells = static_cast<double>(Theme.HallwayLengthMeters) * 100.0 / FMath::Max(static_cast<double>(Theme.RoomSize), 1.0);
	// Rounds to the nearest whole cell: 250 metres in cells of 1200 units is 20.83, so 21. Short
	// hallways still get 10 cells.
	return FMath::Max(10, static_cast<int32>(std::floor(Cells + 0.5)));
}

bool AOstrelLevelGenerator::IsPoolroomsTheme(const UOstrelLevelTheme* Theme)
{
	return Theme && (Theme->MatchesLevelId(EOstrelLevelId::Poolrooms) || Theme->MatchesLevelArchetype(EOstrelLevelArchetype::Poolrooms));
}

namespace
{
// Bilinear value noise on a lattice of N cells; the lattice value comes from a salted stream per lattice point.
template <typename LatticeSeedFn>
double LatticeNoise(int32 GridX, int32 GridY, int32 N, LatticeSeedFn LatticeSeed)
{
	// With N at 7, a value of -3 gives lattice -1 and fraction 4/7. A value of -7 gives lattice -2
	// and fraction 1, which is the same point as lattice -1, so the noise has no seam at zero.
	const auto Split = [N](int32 Value, int32& OutLattice, float& OutFraction)
	{
		const int32 Quotient = Value / N;
		const int32 Negative = Value < 0 ? 1 : 0;
		OutLattice = Quotient - Negative;
		OutFraction = static_cast<float>(Value - N * Quotient) * (1.0f / static_cast<float>(N)) + static_cast<float>(Negative);
	};
	int32 LX = 0;
	int32 LY = 0;
	float FX = 0.0f;
	float FY = 0.0f;
	Split(GridX, LX, FX);
	Split(GridY, LY, FY);
	const auto Value = [&LatticeSeed](int32 I, int32 J) { return FRandomStream(static_cast<int32>(LatticeSeed(I, J))).GetFraction(); };
	// Blending along X and then Y keeps the result between the four corner values, so it stays
	// within 0 to 1 and changes gradually from cell to cell.
	const float Row0 = FMath::Lerp(Value(LX, LY), Value(LX + 1, LY), FX);
	const float Row1 = FMath::Lerp(Value(LX, LY + 1), Value(LX + 1, LY + 1), FX);
	return FMath::Lerp(Row0, Row1, FY);
}
} // namespace

bool AOstrelLevelGenerator::IsDeepPoolCell(int32 GridX, int32 GridY) const
{
	if (!CurrentTheme || IsUpperGalleryCell(GridX, GridY) || !bPoolroomsDecorations || !bLevelHasWater || !ThemeCache.Pool.bSpawnDeepPools ||
		IsNearSpawnCell(GridX, GridY))
	{
		return false;
	}
	return DrawFraction(MakeCellSeed(GridX, GridY), 4) < ThemeCache.Pool.DeepPoolChance;
}

// Cells that cannot be flooded count as dry and deep pools as wet. The rest compare smooth noise
// with the walkway chance, so dry cells gather in patches, and the chance is a threshold, not the
// exact share of dry cells.
bool AOstrelLevelGenerator::IsDryCourtCell(int32 GridX, int32 GridY) const
{
	if (!CurrentTheme || !bPoolroomsDecorations || !bLevelHasWater || IsNearSpawnCell(GridX, GridY))
	{
		return true;
	}
	if (IsDeepPoolCell(GridX, GridY))
	{
		return false;
	}
	const uint32 Seed = static_cast<uint32>(WorldSeed);
	const double Noise = LatticeNoise(GridX, GridY, 7,
		[Seed](int32 I, int32 J) { return Seed + static_cast<uint32>(I) * 48271u + static_cast<uint32>(J) * 69621u + 777u; });
	return Noise < ThemeCache.Pool.PoolroomsWalkwayChance;
}

// The result is zero or negative, down to -40. With narrow walkways on, dry cells are lowered as
// well, which BuildWallExit allows for when it sets an exit's height.
float AOstrelLevelGenerator::GetFloodedFloorOffset(int32 GridX, int32 GridY) const
{
	if (!CurrentTheme)
	{
		return 0.0f;
	}
	const float Drop = -FMath::Clamp(ThemeCache.Pool.ShallowWaterFloorDepth, 0.0f, 40.0f);
	if (IsUpperGalleryCell(GridX, GridY))
	{
		return CurrentTheme->bFloodPoolroomsCourts && bLevelHasWater ? Drop : 0.0f;
	}
	if (!CurrentTheme->bFloodPoolroomsCourts || !bPoolroomsDecorations || !bLevelHasWater || IsNearSpawnCell(GridX, GridY) ||
		IsDeepPoolCell(GridX, GridY))
	{
		return 0.0f;
	}
	if (IsDryCourtCell(GridX, GridY) && !CurrentTheme->bNarrowPoolroomsWalkways)
	{
		return 0.0f;
	}
	return Drop;
}

float AOstrelLevelGenerator::GetDeepPoolDepth(int32 GridX, int32 GridY) const
{
	if (!CurrentTheme)
	{
		return 0.0f;
	}
	const float Deepest = ThemeCache.Pool.DeepPoolDepth;
	if (!CurrentTheme->bVaryDeepPoolDepths)
	{
		return Deepest;
	}
	// One of n evenly spaced depths from the shallowest to the deepest.
	const float Shallowest = FMath::Max(FMath::Min(CurrentTheme->MinimumDeepPoolDepth, Deepest), 40.0f);
	const int32 Bands = FMath::Clamp(CurrentTheme->DeepPoolDepthBands, 2, 8);
	const uint32 Seed = static_cast<uint32>(MakeCellSeed(GridX, GridY).GetInitialSeed()) ^ 0x504F4F4Cu;
	const float Fraction = FRandomStream(static_cast<int32>(Seed)).GetFraction();
	const int32 Band = static_cast<int32>(Fraction * static_cast<float>(Bands));
	// Depths from 100 to 400 in 4 bands are 100, 200, 300 and 400; a fraction of 0.6 gives band 2,
	// so 300. At least 2 bands keep the divisor above zero.
	return Shallowest + (Deepest - Shallowest) * static_cast<float>(Band) / static_cast<float>(Bands - 1);
}

TPair<double, double> AOstrelLevelGenerator::GetThemeCeilingHeightRange(const UOstrelLevelTheme* Theme)
{
	if (!Theme)
	{
		return {0.0, 0.0};
	}
	if (!Theme->bVariableCeilingHeight)
	{
		return {Theme->WallHeight, Theme->WallHeight};
	}
	if (IsPoolroomsTheme(Theme))
	{
		const double Min = FMath::Max(static_cast<double>(Theme->MinCeilingHeight), 520.0);
		// With ceiling bays the theme's own maximum counts as long as it is not below the minimum;
		// without them it is raised to at least 900.
		const double Max = Theme->bPoolroomsCeilingBays ? FMath::Max(static_cast<double>(Theme->MaxCeilingHeight), Min)
														: FMath::Max(static_cast<double>(Theme->MaxCeilingHeight), 900.0);
		return {Min, Max};
	}
	return {Theme->MinCeilingHeight, Theme->MaxCeilingHeight};
}

float AOstrelLevelGenerator::GetCellCeilingHeight(int32 GridX, int32 GridY) const
{
	// Fixed heights: hallways and themes without variable ceilings.
	if (bLinearHallway)
	{
		return WallHeight;
	}
	double Height = WallHeight;
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (Theme && Theme->bVariableCeilingHeight && Theme->bPoolroomsCeilingBays && IsPoolroomsTheme(Theme))
	{
		// All cells of a bay share one height, a multiple of 20.
		const TPair<double, double> Range = GetThemeCeilingHeightRange(Theme);
		const double Low = Theme->bRaisedPoolroomsGalleries ? FMath::Max(static_cast<double>(Theme->PoolroomsGalleryHeight) + 260.0, Range.Key) : Range.Key;
		const double High = FMath::Max(Range.Value, Low);
		const int32 Bay = FMath::Clamp(Theme->PoolroomsCeilingBayCells, 2, 6);
		// With bays of 3, column -1 belongs to the bay that starts at -3. Seeding from this anchor
		// instead of the cell gives the whole bay one height.
		const int32 AnchorX = Bay * FloorDiv(GridX, Bay);
		const int32 AnchorY = Bay * FloorDiv(GridY, Bay);
		const uint32 Seed = static_cast<uint32>(MakeCellSeed(AnchorX, AnchorY).GetInitialSeed()) ^ 0x4345494Cu;
		const float Fraction = FRandomStream(static_cast<int32>(Seed)).GetFraction();
		const int32 Level = static_cast<int32>(Fraction * 3.0f);
		// Levels 0, 1 and 2 stand for the low end, the middle and the high end. Between 520 and
		// 900 the middle is 710, which rounds to 720. The clamp below brings back a value rounded
		// past an end: 890 rounds to 900 and returns to 890.
		const double Rounded = 20.0 * std::floor((Low + Level * 0.5 * (High - Low)) / 20.0 + 0.5);
		Height = FMath::Clamp(Rounded, Low, High);
	}
	else if (Theme && Theme->bVariableCeilingHeight)
	{
		// Other variable ceilings follow smooth noise.
		const TPair<double, double> Range = GetThemeCeilingHeightRange(Theme);
		const uint32 Seed = static_cast<uint32>(WorldSeed);
		const double Noise = LatticeNoise(GridX, GridY, 8,
			[Seed](int32 I, int32 J) { return Seed + static_cast<uint32>(I) * 73856093u + static_cast<uint32>(J) * 19349663u; });
		Height = Range.Key + (Range.Value - Range.Key) * Noise;
	}
	// A raised gallery clears its walkway.
	if (Theme && IsUpperGalleryCell(GridX, GridY))
	{
		// Applied after either kind of variable ceiling and to fixed heights too; it can raise a
		// ceiling but not lower it.
		Height = FMath::Max(Height, static_cast<double>(Theme->PoolroomsGalleryHeight) + 260.0);
	}
	return static_cast<float>(Height);
}
