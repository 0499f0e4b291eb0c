// Which cells the distant scenery shows: the near disc around the viewer and every cell a sightline from the
// viewer's own position reaches through open sides, up to the wall it meets, within a fixed budget of cells.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int32 SightRayCount = 128;
constexpr int32 SightRaySteps = 96;
constexpr int32 SightRayReach = 32;
constexpr int32 DistantCellBudget = 625;
// Wall bits of a cell.
constexpr int32 WallPlusY = 1;
constexpr int32 WallMinusY = 2;
constexpr int32 WallPlusX = 4;
constexpr int32 WallMinusX = 8;

// Distance along the ray to the next grid line on one axis; infinite when the ray runs parallel to it.
double DistanceToBoundary(double Position, int32 Cell, double Direction)
{
	if (FMath::Abs(Direction) < 1e-12)
	{
		return std::numeric_limits<double>::infinity();
	}
	const double Boundary = Direction > 0.0 ? Cell + 1.0 : static_cast<double>(Cell);
	return (Boundary - Position) / Direction;
}
} // namespace

TArray<FIntPoint> AOstrelLevelGenerator::CollectDistantWallSegments(const FIntPoint& ViewerCell, int32 Radius,
	TFunctionRef<int32(int32, int32)> WallQuery, const FVector2D& ViewerFraction)
{
	const auto Fraction = [](double Value) { return FMath::Clamp(FMath::IsFinite(Value) ? Value : 0.5, 0.001, 0.999); };
	const double StartX = ViewerCell.X + Fraction(ViewerFraction.X);
	const double StartY = ViewerCell.Y + Fraction(ViewerFraction.Y);
	const int32 Near = FMath::Clamp(Radius, 3, 8);

	TSet<FIntPoint> Cells;
	for (int32 I = -Near; I <= Near; ++I)
	{
		for (int32 J = -Near; J <= Near; ++J)
		{
			if (I * I + J * J <= Near * Near)
			{
				Cells.Add(FIntPoint(ViewerCell.X + I, ViewerCell.Y + J));
			}
		}
	}

	// Every ray asks the same cells, so each cell's walls are asked once.
	TMap<FIntPoint, int32> Walls;
	const auto WallsOf = [&Walls, &WallQuery](const FIntPoint& Cell)
	{
		if (const int32* Known = Walls.Find(Cell))
		{
			return *Known;
		}
		return Walls.Add(Cell, WallQuery(Cell.X, Cell.Y));
	};
	TSet<FIntPoint> Hits;
	for (int32 Ray = 0; Ray < SightRayCount; ++Ray)
	{
		const double Angle = Ray * 2.0 * UE_DOUBLE_PI / SightRayCount;
		const double DX = FMath::Cos(Angle);
		const double DY = FMath::Sin(Angle);
		FIntPoint Cell = ViewerCell;
		for (int32 Step = 0; Step < SightRaySteps; ++Step)
		{
			// Leave the cell through the nearer grid line; X first on a tie.
			const double CrossX = DistanceToBoundary(StartX, Cell.X, DX);
			const double CrossY = DistanceToBoundary(StartY, Cell.Y, DY);
			const bool bAlongX = CrossX <= CrossY;
			const int32 Side = bAlongX ? (DX > 0.0 ? WallPlusX : WallMinusX) : (DY > 0.0 ? WallPlusY : WallMinusY);
			const FIntPoint Next = bAlongX ? FIntPoint(Cell.X + (DX > 0.0 ? 1 : -1), Cell.Y) : FIntPoint(Cell.X, Cell.Y + (DY > 0.0 ? 1 : -1));
			if (WallsOf(Cell) & Side)
			{
				Hits.Add(Cell);
				// A wall on the low side belongs to the neighbour across it, as its high-side wall.
				if (Side == WallMinusX || Side == WallMinusY)
				{
					Hits.Add(Next);
					Cells.Add(Next);
				}
				break;
			}
			if (FMath::Abs(Next.X - ViewerCell.X) > SightRayReach || FMath::Abs(Next.Y - ViewerCell.Y) > SightRayReach)
			{
				break;
			}
			Cell = Next;
			Cells.Add(Cell);
		}
	}

	TArray<FIntPoint> Ordered = Cells.Array();
	std::sort(Ordered.begin(), Ordered.end(), [&ViewerCell, Near, &Hits](const FIntPoint& A, const FIntPoint& B)
		{ return SightlineCellOrderLambda(ViewerCell.X, ViewerCell.Y, Near, Hits, A, B); });
	if (Ordered.Num() > DistantCellBudget)
	{
		Ordered.SetNum(DistantCellBudget);
	}
	return Ordered;
}
