// The connected maze: an open lattice every sixth row and column, a random spanning tree inside each 5 x 5 block
// and extra openings by the wall chance. Connected(a, b) depends only on the two cells, so both sides of a wall agree.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"

#include <optional>

namespace
{
int32 PosMod6(int32 Value)
{
	return AOstrelLevelGenerator::PosMod(Value, 6);
}

bool IsOnLattice(int32 GridX, int32 GridY)
{
	return PosMod6(GridX) == 0 || PosMod6(GridY) == 0;
}

// One step of the engine stream from a raw state.
float SeededFraction(uint32 State)
{
	return AOstrelLevelGenerator::DrawFraction(FRandomStream(static_cast<int32>(State)), 1);
}

// Staggered corridors: the fixed openings and closings along lattice lines; unset when the rule does not decide.
std::optional<bool> StaggeredCorridorRule(int32 Row, int32 Along)
{
	const bool bBreak = Along == 2 || Along == 5;
	if (Row == 0 && bBreak)
	{
		return false;
	}
	if (Row == 1 && bBreak)
	{
		return true;
	}
	if (Along == 0 && (Row == 0 || Row == 2 || Row == 3 || Row == 5))
	{
		return true;
	}
	return std::nullopt;
}
} // namespace

FIntPoint AOstrelLevelGenerator::MazeParentCellLambda(int32 GridX, int32 GridY) const
{
	if (IsOnLattice(GridX, GridY))
	{
		return FIntPoint(GridX, GridY);
	}
	const float Coin = SeededFraction(static_cast<uint32>(MakeCellSeed(GridX, GridY).GetInitialSeed()) ^ 0x6D2B79F5u);
	return Coin >= 0.5f ? FIntPoint(GridX, GridY - 1) : FIntPoint(GridX - 1, GridY);
}

bool AOstrelLevelGenerator::AreCellsConnectedLambda(int32 AX, int32 AY, int32 BX, int32 BY) const
{
	// Staggered corridors decide first where their rule speaks.
	if (CurrentTheme && CurrentTheme->bStaggeredMazeCorridors)
	{
		const std::optional<bool> Staggered = AY == BY ? StaggeredCorridorRule(PosMod6(AY), PosMod6(FMath::Min(AX, BX)))
												   : StaggeredCorridorRule(PosMod6(AX), PosMod6(FMath::Min(AY, BY)));
		if (Staggered.has_value())
		{
			return *Staggered;
		}
	}
	// Lattice cells always join.
	if (IsOnLattice(AX, AY) && IsOnLattice(BX, BY))
	{
		return true;
	}
	// A cell joins its parent in the maze tree.
	if (MazeParentCellLambda(AX, AY) == FIntPoint(BX, BY) || MazeParentCellLambda(BX, BY) == FIntPoint(AX, AY))
	{
		return true;
	}
	// Elsewhere a seeded wall between the pair.
	const FIntPoint Low(FMath::Min(AX, BX), FMath::Min(AY, BY));
	const uint32 Salt = AX == BX ? 0xA511E9B3u : 0x63D83595u;
	const float WallChance = FMath::Clamp(WallSpawnChance, 0.0f, 1.0f);
	return 1.0f - WallChance > SeededFraction(static_cast<uint32>(MakeCellSeed(Low.X, Low.Y).GetInitialSeed()) ^ Salt);
}
