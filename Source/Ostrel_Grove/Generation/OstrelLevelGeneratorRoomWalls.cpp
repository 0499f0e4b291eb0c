// A room's ceiling and walls: the ceiling tile with its distant-lighting material, the risers between Poolrooms
// ceiling bays, the walls of the flagged sides (seeded jitter and short walls), the corner pieces and long side
// walls of linear hallways, and the wall trim of pool themes.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelPiecePlacement.h"

using OstrelPiecePlacement::MeshSize;
using OstrelPiecePlacement::PlaceByBounds;

namespace
{
// Pairs a wall flag, held as a pointer to member, with the grid step to the neighbour on that
// side, so one loop entry can both test the flag and query the adjoining cell. The order of Sides
// is a contract: BuildWalls and BuildWallTrim index their own position arrays with the same index.
struct FSide
{
	bool FOstrelWallFlags::*Flag;
	int32 DX;
	int32 DY;
};
// North, South, East, West, as in every wall list.
constexpr FSide Sides[] = {
	{&FOstrelWallFlags::bNorth, 0, 1},
	{&FOstrelWallFlags::bSouth, 0, -1},
	{&FOstrelWallFlags::bEast, 1, 0},
	{&FOstrelWallFlags::bWest, -1, 0},
};

// False for a null theme. Maze themes get neither jitter nor short walls, and their walls are also
// kept in the per-side lists.
bool HasMazeWalls(const UOstrelLevelTheme* Theme)
{
	return Theme && (Theme->bConnectedMazeTopology || Theme->bTransitionsOnlyAtDeadEnds);
}
} // namespace

// Adding the component to Room.MeshComponents is what lets MeasureRoomNavigationBounds find it
// later. Returns null when nothing was spawned, so callers must check before tagging the result.
UStaticMeshComponent* AOstrelLevelGenerator::AddRoomMesh(FRoomData& Room, UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation,
	const FVector& Scale, UMaterialInterface* Material)
{
	UStaticMeshComponent* Component = SpawnMeshComponent(Mesh, Location, Rotation, Scale);
	if (Component)
	{
		SetMaterialOnAllSlots(Component, Material);
		Room.MeshComponents.Add(Component);
	}
	return Component;
}

void AOstrelLevelGenerator::BuildCeiling(FOstrelRoomBuild& Build)
{
	if (!CeilingMesh)
	{
		return;
	}
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const bool bPoolrooms = IsPoolroomsTheme(Theme);
	const double S = RoomSize;
	const double Span = bPoolrooms ? (Theme->bContinueAuthoredCeilingMesh ? S : S + 4.0) : S - TileOverlap;
	const double Q = bPoolrooms ? 1.0 : 1.05;
	const FVector Size = MeshSize(*CeilingMesh);
	const double HW = ThemeCache.Hallway.HallwayInteriorWidthUnits;
	// In a hallway the tile follows the corridor width, at least 320 and otherwise at most S -
	// 140. With HW 300 and S 800 the width is min(336, 660) = 336, then 2% more, about 343. With
	// HW 200 the floor of 320 applies.
	const FVector Scale = bLinearHallway
							  ? FVector(FMath::Max(FMath::Min(HW + 36.0, S - 140.0), 320.0) / Size.X * 1.02, Span / Size.Y * 1.08, 2.0)
							  : FVector(Span / Size.X * Q, Span / Size.Y * Q, 2.0);
	const double Underside = Build.Ceiling + (bLinearHallway ? -10.0 : (bPoolrooms ? -3.0 : -5.0));
	const FVector Location =
		Build.Corner + PlaceByBounds(*CeilingMesh, FVector(S / 2.0, S / 2.0, 0.0), Underside, FRotator::ZeroRotator, Scale);
	// No material is given here because the choice between the plain material and the blended
	// instance is made further down.
	UStaticMeshComponent* Ceiling = AddRoomMesh(*Build.Room, CeilingMesh, Location, FRotator::ZeroRotator, Scale, nullptr);
	if (!Ceiling)
	{
		return;
	}
	if (bPoolrooms)
	{
		Ceiling->ComponentTags.Add(FName(TEXT("PoolroomsCeilingTile")));
	}
	UMaterialInterface* Material = CeilingMaterial;
	if (Material && Theme && Theme->bBlendDistantCeilingLighting && GetNetMode() != NM_DedicatedServer)
	{
		// The near ceiling hands over to the distant one's lighting across the render radius.
		if (UMaterialInstanceDynamic* Handoff = UMaterialInstanceDynamic::Create(Material, this))
		{
			// At RenderRadius 6 and S 800, Far is 4000 and the blend starts at 2200. The inner
			// maximum keeps Far at one room or more when the radius is 0 or 1.
			const double Far = FMath::Max(RenderRadius - 1, 1) * S;
			Handoff->SetScalarParameterValue(FName(TEXT("BlendStart")), static_cast<float>(0.55 * Far));
			Handoff->SetScalarParameterValue(FName(TEXT("BlendEnd")), static_cast<float>(Far));
			Handoff->SetScalarParameterValue(FName(TEXT("RoomSize")), static_cast<float>(S));
			Handoff->SetVectorParameterValue(FName(TEXT("RoomOrigin")), FLinearColor(Build.Corner.X, Build.Corner.Y, Build.Corner.Z, 0.0));
			Handoff->SetScalarParameterValue(FName(TEXT("DistantLightEnabled")), 1.0f);
			Build.Room->CeilingHandoffMID = Handoff;
			Material = Handoff;
		}
	}
	SetMaterialOnAllSlots(Ceiling, Material);
}

void AOstrelLevelGenerator::BuildCeilingRisers(FOstrelRoomBuild& Build)
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (!WallMesh || !Theme || !Theme->bVariableCeilingHeight || !IsPoolroomsTheme(Theme) || GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	const double S = RoomSize;
	const double H = Build.Ceiling;
	const FVector Size = MeshSize(*WallMesh);
	UMaterialInterface* Material = CeilingMaterial ? CeilingMaterial.Get() : WallMaterial.Get();
	for (const FSide& Side : Sides)
	{
		// BuildWalls already raises a flagged side to the taller of the two bays, so a riser there
		// would cover the same step twice.
		if (Theme->bPoolroomsCeilingBays && Build.Walls.*Side.Flag)
		{
			continue;
		}
		// Only the lower of two bays closes the step between them.
		const double Neighbour = GetCellCeilingHeight(Build.X + Side.DX, Build.Y + Side.DY);
		// The 0.1 margin keeps bays of practically equal height from getting a sliver of riser.
		if (Neighbour <= H + 0.1)
		{
			continue;
		}
		// The extra 8 units overlap both ceilings. With H 300 and Neighbour 400 the riser is 108
		// high and centred at 347, so it spans 293 to 401.
		const FVector Scale((S + 4.0) / Size.X, 4.0 / Size.Y, (Neighbour - H + 8.0) / Size.Z);
		const FRotator Rotation(0.0, Side.DX != 0 ? 90.0 : 0.0, 0.0);
		const FBoxSphereBounds Bounds = WallMesh->GetBounds();
		const FVector Centre(S / 2.0 + Side.DX * S / 2.0, S / 2.0 + Side.DY * S / 2.0, (H + Neighbour) / 2.0 - 3.0);
		// Subtracting the scaled and rotated bounds origin puts the middle of the mesh on Centre,
		// wherever its pivot lies.
		const FVector Location = Build.Corner + Centre - Rotation.RotateVector(Bounds.Origin * Scale);
		// Two copies share one place, the second with reversed culling, so the step is drawn from
		// either side.
		for (const bool bBackface : {false, true})
		{
			UStaticMeshComponent* Riser = AddRoomMesh(*Build.Room, WallMesh, Location, Rotation, Scale, Material);
			if (Riser)
			{
				Riser->ComponentTags.Add(FName(TEXT("PoolroomsCeilingRiser")));
				Riser->SetForceDisableNanite(true);
				Riser->SetGenerateOverlapEvents(false);
				Riser->SetReverseCulling(bBackface);
			}
		}
	}
}

// Build.Ceiling and Build.Flood must be filled in first, since they set the top and bottom of the
// walls.
void AOstrelLevelGenerator::BuildWalls(FOstrelRoomBuild& Build)
{
	if (!WallMesh)
	{
		return;
	}
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const FOstrelRoomShapeCache& Shape = ThemeCache.Shape;
	const double S = RoomSize;
	const double FZ = FloorZOffset;
	const double H = Build.Ceiling;

	// The wall reaches the highest ceiling of a variable-height theme, so bays never show a gap above it.
	const double Top = Theme && Theme->bVariableCeilingHeight ? FMath::Max(H, GetThemeCeilingHeightRange(Theme).Value) : H;
	const double Extra = bLinearHallway ? 40.0 : 10.0;
	// In flooded courts a wall starts at the lowest floor of the cell and its four neighbours.
	double Drop = Build.Flood;
	if (Theme && Theme->bFloodPoolroomsCourts)
	{
		for (const FSide& Side : Sides)
		{
			Drop = FMath::Min(Drop, static_cast<double>(GetFloodedFloorOffset(Build.X + Side.DX, Build.Y + Side.DY)));
		}
	}
	const FVector Size = MeshSize(*WallMesh);
	// WallThickness is a raw scale on the mesh, while the hallway value is 20 units divided by the
	// mesh size. The height counts from the dropped floor: with Top 300, FZ 0, Drop -100 and Extra
	// 10 it is 410. Starting at Bottom, -102, the wall ends at 308, a little above the ceiling.
	const FVector BaseScale(bLinearHallway ? (S - TileOverlap) / Size.X * 1.06 : (S - TileOverlap) / Size.X * Shape.WallLengthOverlap,
		bLinearHallway ? 20.0 / Size.Y : Shape.WallThickness, (Extra + Top - FZ - Drop) / Size.Z);
	const double Bottom = FZ + Drop - 2.0;

	// Seeded jitter moves each pair of walls along its own length.
	const double Jitter = HasMazeWalls(Theme) ? 0.0 : FMath::Min((S - Shape.MinHallwayWidth) / 2.0, S * Shape.WallMaxJitterPercent);
	const FRandomStream Stream = MakeCellSeed(Build.X, Build.Y);
	// A draw of 0.25 with Jitter 80 gives -40. North and south share one offset along X, east and
	// west another along Y.
	const double JitterNS = bLinearHallway ? 0.0 : (2.0 * DrawFraction(Stream, 1) - 1.0) * Jitter;
	const double JitterEW = bLinearHallway ? 0.0 : (2.0 * DrawFraction(Stream, 2) - 1.0) * Jitter;
	const bool bShortWalls =
		Shape.ShortWallChance > 0.0f && (!Theme || (!Theme->UsesAuthoredCells() && !HasMazeWalls(Theme)));
	const bool bKeepSideLists = HasMazeWalls(Theme) || (Theme && Theme->SupportsDistantMazeWalls());
	// Points and Lists follow the order of Sides; reordering one alone would put walls on the
	// wrong side or in the wrong list.
	const FVector Points[] = {FVector(S / 2.0 + JitterNS, S, 0.0), FVector(S / 2.0 + JitterNS, 0.0, 0.0), FVector(S, S / 2.0 + JitterEW, 0.0),
		FVector(0.0, S / 2.0 + JitterEW, 0.0)};
	TArray<TWeakObjectPtr<USceneComponent>>* Lists[] = {
		&Build.Room->WallComponentsPlusY, &Build.Room->WallComponentsMinusY, &Build.Room->WallComponentsPlusX, &Build.Room->WallComponentsMinusX};

	for (int32 Index = 0; Index < 4; ++Index)
	{
		const FSide& Side = Sides[Index];
		if (!(Build.Walls.*Side.Flag))
		{
			continue;
		}
		FVector Scale = BaseScale;
		if (IsPoolroomsTheme(Theme) && Theme->bPoolroomsCeilingBays)
		{
			// Bays of different heights share the taller wall.
			const double Neighbour = GetCellCeilingHeight(Build.X + Side.DX, Build.Y + Side.DY);
			// Replaces the theme-wide top with the taller of the two bays. Bottom stays as it was,
			// so only the upper edge moves.
			Scale.Z = (FMath::Max(H, Neighbour) + Extra - FZ - Drop) / Size.Z;
		}
		else if (bShortWalls)
		{
			// Four consecutive seeds per cell give each side its own stream: X 2 uses 8 to 11, X 3
			// starts at 12.
			const FRandomStream WallStream = MakeCellSeed(4 * Build.X + Index, Build.Y);
			if (DrawFraction(WallStream, 3) < Shape.ShortWallChance)
			{
				const double Ratio = Shape.ShortWallMinHeightRatio;
				// With Ratio 0.5 and a draw of 0.5 the wall keeps 0.725 of its height. The base
				// does not move, so the gap opens at the top.
				Scale.Z *= DrawFraction(WallStream, 4) * (0.95 - Ratio) + Ratio;
			}
		}
		const FRotator Rotation(0.0, Side.DX != 0 ? 90.0 : 0.0, 0.0);
		const FVector Location = Build.Corner + PlaceByBounds(*WallMesh, Points[Index], Bottom, Rotation, Scale);
		UBoxComponent* Box = nullptr;
		UStaticMeshComponent* Back = nullptr;
		// Box and Back are filled in by the call, and each of the three results is checked for
		// null before use.
		UStaticMeshComponent* Front = SpawnWallWithThinCollision(WallMesh, Location, Rotation, Scale, 100.0f, Box, Back);
		for (UStaticMeshComponent* Mesh : {Front, Back})
		{
			if (Mesh)
			{
				SetMaterialOnAllSlots(Mesh, WallMaterial);
				Build.Room->MeshComponents.Add(Mesh);
				if (bKeepSideLists)
				{
					Lists[Index]->Add(Mesh);
				}
			}
		}
		if (Box)
		{
			// GenerateRoom adds its fallback floor only while CollisionBoxes is empty, so walls
			// must be built after that test or their boxes would suppress the floor.
			Build.Room->CollisionBoxes.Add(Box);
		}
	}
	if (bLinearHallway)
	{
		BuildHallwayCorners(Build, Bottom, BaseScale.Z);
	}
}

// Relies on BuildWalls having checked WallMesh. A piece stands only where both walls meeting at
// the corner are flagged, and it takes the full wall height.
void AOstrelLevelGenerator::BuildHallwayCorners(FOstrelRoomBuild& Build, double WallBottom, double BaseZScale)
{
	const double S = RoomSize;
	const FVector Size = MeshSize(*WallMesh);
	const FVector Scale(60.0 / Size.X, 60.0 / Size.X, BaseZScale);
	const FOstrelWallFlags& Walls = Build.Walls;
	const struct
	{
		bool bBuilt;
		FVector Point;
	} Corners[] = {
		{Walls.bNorth && Walls.bEast, FVector(S, S, WallBottom)},
		{Walls.bNorth && Walls.bWest, FVector(0.0, S, WallBottom)},
		{Walls.bSouth && Walls.bEast, FVector(S, 0.0, WallBottom)},
		{Walls.bSouth && Walls.bWest, FVector(0.0, 0.0, WallBottom)},
	};
	for (const auto& Corner : Corners)
	{
		if (Corner.bBuilt)
		{
			AddRoomMesh(*Build.Room, WallMesh, Build.Corner + Corner.Point, FRotator::ZeroRotator, Scale, WallMaterial);
		}
	}
}

void AOstrelLevelGenerator::BuildHallwaySideWalls(FOstrelRoomBuild& Build)
{
	const double S = RoomSize;
	const double Width = ThemeCache.Hallway.HallwayInteriorWidthUnits;
	// At a width of S or more the side walls would sit on or beyond the cell's edges.
	if (!WallMesh || Width <= 0.0 || Width >= S)
	{
		return;
	}
	const FVector Size = MeshSize(*WallMesh);
	const double Height = WallHeight + 40.0;
	// The length runs 3% past each end of the cell, 24 units at S 800, so segments of adjoining
	// cells overlap.
	const FVector Scale(1.06 * S / Size.X, 20.0 / Size.Y, Height / Size.Z);
	const FRotator Rotation(0.0, 90.0, 0.0);
	const FBoxSphereBounds Bounds = WallMesh->GetBounds();
	// These are wall centres: S 800 and Width 300 give 250 and 550. Each wall is 20 thick, which
	// leaves 280 clear between them.
	for (const double X : {S / 2.0 - Width / 2.0, S / 2.0 + Width / 2.0})
	{
		const FVector Centre(X, S / 2.0, FloorZOffset + Height / 2.0);
		const FVector Location = Build.Corner + Centre - Rotation.RotateVector(Bounds.Origin * Scale);
		UBoxComponent* Box = nullptr;
		UStaticMeshComponent* Back = nullptr;
		UStaticMeshComponent* Front = SpawnWallWithThinCollision(WallMesh, Location, Rotation, Scale, 80.0f, Box, Back);
		for (UStaticMeshComponent* Mesh : {Front, Back})
		{
			if (Mesh)
			{
				SetMaterialOnAllSlots(Mesh, WallMaterial);
				Build.Room->MeshComponents.Add(Mesh);
			}
		}
		if (Box)
		{
			Build.Room->CollisionBoxes.Add(Box);
		}
	}
}

// The trim sits at an offset from CurrentWaterHeight, so it is built only while water is active.
void AOstrelLevelGenerator::BuildWallTrim(FOstrelRoomBuild& Build)
{
	const FOstrelPoolCache& Pool = ThemeCache.Pool;
	if (!Pool.bSpawnWallTrim || !bPoolroomsDecorations || !bWaterActive || !WallMesh)
	{
		return;
	}
	UStaticMesh* Mesh = WallTrimMesh ? WallTrimMesh.Get() : WallMesh.Get();
	UMaterialInterface* Material = WallTrimMaterial ? WallTrimMaterial.Get() : (FloorMaterial ? FloorMaterial.Get() : WallMaterial.Get());
	const double S = RoomSize;
	const double Z = Pool.WallTrimZOffset + CurrentWaterHeight;
	// The factors suit a mesh 100 units long and high: a span of 800 gives 8.16, or 816 units, 2%
	// over. Unlike the walls, the mesh is not measured, so another size changes the result.
	const FVector Scale((S - TileOverlap) * 0.0102, Pool.WallTrimThickness, Pool.WallTrimHeight * 0.01);
	// In the order of Sides. Each strip starts at a cell corner and runs along +X, or along +Y
	// when turned 90 degrees, which is why south and west share a point.
	const struct
	{
		FVector Point;
		double Yaw;
	} Placements[] = {{FVector(0.0, S, Z), 0.0}, {FVector(0.0, 0.0, Z), 0.0}, {FVector(S, 0.0, Z), 90.0}, {FVector(0.0, 0.0, Z), 90.0}};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		if (Build.Walls.*Sides[Index].Flag)
		{
			AddRoomMesh(*Build.Room, Mesh, Build.Corner + Placements[Index].Point, FRotator(0.0, Placements[Index].Yaw, 0.0), Scale, Material);
		}
	}
}
