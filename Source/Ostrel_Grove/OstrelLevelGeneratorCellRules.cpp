// The small per-element rules the streaming routines run: a pawn's cell, the keep radius and the sightline order.

#include "Ostrel_Grove/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Pawn.h"

// Meant to be called once per pawn with the same list, which collects distinct cells: two pawns in
// one cell of one layer leave a single entry, while the same cell on another layer gets its own.
void AOstrelLevelGenerator::CollectPawnCellsLambda(TArray<FOstrelStreamingCell>& OutCells, const APawn* Pawn) const
{
	if (!Pawn || Pawn->IsActorBeingDestroyed())
	{
		return;
	}
	int32 Layer = 0;
	const UOstrelLevelTheme* Theme = nullptr;
	if (const FPlayerThemeState* State = FindPlayerThemeState(Pawn))
	{
		Layer = State->LayerIndex;
		Theme = State->CurrentTheme.Get();
		// The soft pointer yields null while its asset is not loaded, so the layer's theme stands
		// in.
		if (!Theme)
		{
			Theme = GetLayerTheme(Layer);
		}
	}
	const float Size = Theme ? Theme->RoomSize : RoomSize;
	// The size divides the position, so a non-finite or tiny one gives no usable cell and the pawn
	// adds nothing.
	if (!FMath::IsFinite(Size) || Size <= 1.0f)
	{
		return;
	}
	const FIntPoint Cell = GetCellOfLocation(Pawn->GetActorLocation(), Size);
	const bool bKnown = OutCells.ContainsByPredicate(
		[&Cell, Layer](const FOstrelStreamingCell& Other) { return Other.X == Cell.X && Other.Y == Cell.Y && Other.Layer == Layer; });
	if (!bKnown)
	{
		OutCells.Add(FOstrelStreamingCell{Cell.X, Cell.Y, Layer});
	}
}

bool AOstrelLevelGenerator::IsRoomNearPlayersLambda(const TArray<FOstrelStreamingCell>& PlayerCells, const FRoomData& Room) const
{
	// The default radius of 18 keeps up to 19 cells: offset (19, 0) gives 361 and stays, (14, 13)
	// gives 365 and does not.
	const int64 KeepRadius = RenderRadius + 1;
	const int64 KeepRadiusSquared = KeepRadius * KeepRadius;
	const auto IsWithin = [&Room, KeepRadiusSquared](int32 X, int32 Y)
	{
		const int64 DX = static_cast<int64>(Room.GridX) - X;
		const int64 DY = static_cast<int64>(Room.GridY) - Y;
		return DX * DX + DY * DY <= KeepRadiusSquared;
	};
	if (PlayerCells.IsEmpty())
	{
		// Without players only the first layer around the streaming centre is kept.
		return Room.LayerIndex == 0 && IsWithin(CenterCell.X, CenterCell.Y);
	}
	return PlayerCells.ContainsByPredicate(
		[&Room, &IsWithin](const FOstrelStreamingCell& Cell) { return Cell.Layer == Room.LayerIndex && IsWithin(Cell.X, Cell.Y); });
}

// Strict ordering for a sort: cells inside the radius first, then ray ends, then the rest. With
// radius 2 around (0, 0), ray end (5, 0) precedes the nearer (3, 0) if that is no ray end.
bool AOstrelLevelGenerator::SightlineCellOrderLambda(int32 CenterX, int32 CenterY, int32 Radius, const TSet<FIntPoint>& RayEndCells,
	const FIntPoint& A, const FIntPoint& B)
{
	const auto Distance = [CenterX, CenterY](const FIntPoint& Cell)
	{
		const int64 DX = static_cast<int64>(Cell.X) - CenterX;
		const int64 DY = static_cast<int64>(Cell.Y) - CenterY;
		return DX * DX + DY * DY;
	};
	const int64 RadiusSquared = static_cast<int64>(Radius) * Radius;
	const auto Rank = [&](const FIntPoint& Cell) { return Distance(Cell) <= RadiusSquared ? 0 : (RayEndCells.Contains(Cell) ? 1 : 2); };
	const int32 RankA = Rank(A);
	const int32 RankB = Rank(B);
	if (RankA != RankB)
	{
		return RankA < RankB;
	}
	if (Distance(A) != Distance(B))
	{
		return Distance(A) < Distance(B);
	}
	// Only identical cells tie here, so the result does not depend on input order.
	return A.X != B.X ? A.X < B.X : A.Y < B.Y;
}
