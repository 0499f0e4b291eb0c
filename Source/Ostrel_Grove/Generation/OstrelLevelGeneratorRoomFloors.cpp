// A room's floor: the ordinary tile (flooded in Poolrooms courts, narrow in hallways), the collapsed floor with its
// pit and stair in abandoned hallways, the still water tile of watered levels, and the hidden collision floor that
// keeps a cell walkable when no floor piece could be made.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"

namespace
{
const TCHAR* const FallbackWaterMeshPath = TEXT("/Game/LevelPrototyping/Meshes/SM_Plane.SM_Plane");
const TCHAR* const FallbackWaterMaterialPath = TEXT("/Game/Materials/Level37/M_Poolrooms_ClearWater.M_Poolrooms_ClearWater");

// A mesh's bounds before scaling. GetMeshFrame keeps both sizes at 1 or more, so a flat or empty
// mesh can still be divided by.
struct FMeshFrame
{
	FVector Origin;
	FVector Extent;
	double SizeX;
	double SizeY;
	double Top;
};

FMeshFrame GetMeshFrame(const UStaticMesh& Mesh)
{
	const FBoxSphereBounds Bounds = Mesh.GetBounds();
	return {Bounds.Origin, Bounds.BoxExtent, FMath::Max(2.0 * Bounds.BoxExtent.X, 1.0), FMath::Max(2.0 * Bounds.BoxExtent.Y, 1.0),
		Bounds.Origin.Z + Bounds.BoxExtent.Z};
}
} // namespace

void AOstrelLevelGenerator::BuildRoomFloor(FOstrelRoomBuild& Build)
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (!FloorMesh)
	{
		// Static, so the message appears once per run of the program, however many cells lack a
		// floor.
		static bool bReported = false;
		if (!bReported)
		{
			bReported = true;
			UE_LOG(LogTemp, Error,
				TEXT("FLOOR MISSING: FloorMesh is null for theme '%s' \u2014 creating collision-only floor. Set FloorMesh in the Data Asset!"),
				Theme ? *Theme->GetName() : TEXT("None"));
		}
		return;
	}
	if (IsDeepPoolCell(Build.X, Build.Y))
	{
		BuildDeepPool(Build);
		return;
	}
	if (bLinearHallway && Theme && Theme->bAbandonedHallway && IsRuinedPitRow(Build.Y))
	{
		BuildRuinedHallwayPit(Build);
		return;
	}

	// The tile's bounds centre over the cell centre, its top at the (flooded) floor.
	const FMeshFrame Frame = GetMeshFrame(*FloorMesh);
	const double S = RoomSize;
	const bool bPoolrooms = IsPoolroomsTheme(Theme);
	// Outside Poolrooms the tiles overlap their neighbours: a room of 1000 with a TileOverlap of
	// 10 gives 990 times 1.05, about 1040, or 20 past each edge. Poolrooms tiles fit the cell
	// exactly.
	const double L = bPoolrooms ? S : S - TileOverlap;
	const double K = bPoolrooms ? 1.0 : 1.05;
	const double HW = ThemeCache.Hallway.HallwayInteriorWidthUnits;
	// A hallway 400 wide gets a tile 424 wide plus one per cent. Along the hallway the tile is
	// stretched by 8 per cent, so consecutive rows overlap.
	const FVector Scale = bLinearHallway
							  ? FVector(FMath::Max(FMath::Min(HW + 24.0, S - 160.0), 300.0) / Frame.SizeX * 1.01, L / Frame.SizeY * 1.08, 1.0)
							  : FVector(L / Frame.SizeX * K, L / Frame.SizeY * K, 1.0);
	const FVector Location =
		Build.Corner + FVector(S / 2.0 - Frame.Origin.X * Scale.X, S / 2.0 - Frame.Origin.Y * Scale.Y, FloorZOffset + Build.Flood);
	UStaticMeshComponent* Floor =
		SpawnFloor(FloorMesh, Location, Scale, 10.0f, Build.Room, static_cast<float>(-Frame.Top), FloorMaterial);
	if (!Floor)
	{
		return;
	}
	// A flooded floor has a negative offset; the small margin leaves out values that are zero but
	// for rounding.
	if (Build.Flood < -0.1f)
	{
		Floor->ComponentTags.Add(FName(TEXT("PoolroomsWadingFloor")));
	}
	Build.Room->MeshComponents.Add(Floor);
}

// These are rows 7, 18 and 29 from the start. The first test also matters behind the start, where
// PosMod(-4, 11) is 7 as well. BuildHallwayObstacle asks the same question, which keeps obstacles
// out of the pit rows.
bool AOstrelLevelGenerator::IsRuinedPitRow(int32 GridY) const
{
	const int32 Row = GridY - ActiveStartGridY;
	return GridY > ActiveStartGridY + 5 && PosMod(Row, 11) == 7;
}

// Cuts the cell's floor into four rim slabs round a hole, a lower slab as its bottom and six
// steps, all made from the floor mesh. FloorMesh must be set; BuildRoomFloor checks it before
// calling.
void AOstrelLevelGenerator::BuildRuinedHallwayPit(FOstrelRoomBuild& Build)
{
	const FMeshFrame Frame = GetMeshFrame(*FloorMesh);
	const double S = RoomSize;
	const double C = S / 2.0;
	const double FZ = FloorZOffset;
	const double HalfWidth = (ThemeCache.Hallway.HallwayInteriorWidthUnits + 24.0) / 2.0;
	// The pit alternates sides of the centre line every 11 rows.
	const double PitX = (FMath::Abs(Build.Y) / 11) % 2 == 1 ? C + 110.0 : C - 110.0;
	// Edges are in the room's local frame and Top is the height of the walking surface. A negative
	// Darkening leaves the material as it is.
	struct FPiece
	{
		double X0, X1, Y0, Y1, Top;
		const TCHAR* Tag;
		float Darkening;
	};
	// With a room of 1000, an interior width of 400 and PitX at 610, the hole spans X 500 to 720
	// while the floor ends at 712. The second rim then has a negative width, and the size test in
	// the loop below drops it.
	TArray<FPiece> Pieces = {
		{C - HalfWidth, PitX - 110.0, 0.0, S, FZ, TEXT("RuinedHallwayRim"), -1.0f},
		{PitX + 110.0, C + HalfWidth, 0.0, S, FZ, TEXT("RuinedHallwayRim"), -1.0f},
		{PitX - 110.0, PitX + 110.0, 0.0, C - 150.0, FZ, TEXT("RuinedHallwayRim"), -1.0f},
		{PitX - 110.0, PitX + 110.0, C + 150.0, S, FZ, TEXT("RuinedHallwayRim"), -1.0f},
		{PitX - 110.0, PitX + 110.0, C - 150.0, C + 150.0, FZ - 180.0, TEXT("RuinedHallwayPit"), 0.55f},
	};
	for (int32 Step = 0; Step < 6; ++Step)
	{
		// Step 0 is level with the pit's bottom and step 5 ends at the hole's north edge, 30 below
		// the rim, so the stair climbs north in rises of 30.
		Pieces.Add({PitX - 110.0, PitX + 110.0, C - 30.0 + 30.0 * Step, C + 30.0 * Step, FZ - 180.0 + 30.0 * Step, TEXT("RuinedHallwayStep"), 0.08f});
	}
	for (const FPiece& Piece : Pieces)
	{
		if (Piece.X1 - Piece.X0 <= 1.0 || Piece.Y1 - Piece.Y0 <= 1.0)
		{
			continue;
		}
		const FVector Scale((Piece.X1 - Piece.X0) / Frame.SizeX, (Piece.Y1 - Piece.Y0) / Frame.SizeY, 1.0);
		const FVector Location = Build.Corner + FVector((Piece.X0 + Piece.X1) / 2.0 - Frame.Origin.X * Scale.X,
													(Piece.Y0 + Piece.Y1) / 2.0 - Frame.Origin.Y * Scale.Y, Piece.Top);
		UStaticMeshComponent* Tile = SpawnFloor(FloorMesh, Location, Scale, 10.0f, Build.Room, static_cast<float>(-Frame.Top), FloorMaterial);
		if (!Tile)
		{
			continue;
		}
		Tile->ComponentTags.Add(FName(Piece.Tag));
		// The pit and its stair read darker than the rim around them.
		if (Piece.Darkening >= 0.0f && FloorMaterial)
		{
			// The tile gets its own instance, so the darkening does not spread to other tiles that
			// share FloorMaterial.
			if (UMaterialInstanceDynamic* Darkened = Tile->CreateDynamicMaterialInstance(0, FloorMaterial))
			{
				Darkened->SetScalarParameterValue(FName(TEXT("CollapseDarkening")), Piece.Darkening);
			}
		}
		Build.Room->MeshComponents.Add(Tile);
	}
}

void AOstrelLevelGenerator::BuildWaterTile(FOstrelRoomBuild& Build)
{
	// Still water only where a non-Poolrooms theme adds pool water, and never on the start area.
	if (IsPoolroomsTheme(CurrentTheme) || !bPoolroomsDecorations || !bLevelHasWater || IsNearSpawnCell(Build.X, Build.Y))
	{
		return;
	}
	if (!WaterMesh)
	{
		// Kept in the member, so later rooms reuse it. A failed load leaves it null and is tried
		// again on the next call.
		WaterMesh = Cast<UStaticMesh>(FAssetLoader::LoadObject(UStaticMesh::StaticClass(), FallbackWaterMeshPath, false));
	}
	if (!WaterMaterial)
	{
		WaterMaterial = Cast<UMaterialInterface>(FAssetLoader::LoadObject(UMaterialInterface::StaticClass(), FallbackWaterMaterialPath, false));
	}
	if (!WaterMesh)
	{
		return;
	}
	const FMeshFrame Frame = GetMeshFrame(*WaterMesh);
	const double S = RoomSize;
	const double Width = (S - TileOverlap) * 1.04;
	const FVector Scale(Width / Frame.SizeX, Width / Frame.SizeY, 1.0);
	const FVector Location = Build.Corner + FVector(S / 2.0 - Frame.Origin.X * Scale.X, S / 2.0 - Frame.Origin.Y * Scale.Y,
												FloorZOffset + CurrentWaterHeight + 1.5);
	UStaticMeshComponent* Water = SpawnMeshComponent(WaterMesh, Location, FRotator::ZeroRotator, Scale);
	if (!Water)
	{
		return;
	}
	Water->ComponentTags.Add(FName(TEXT("PoolWaterSurface")));
	Water->SetMaterial(0, WaterMID ? static_cast<UMaterialInterface*>(WaterMID) : WaterMaterial.Get());
	// Drawn over the pool geometry beneath it.
	Water->SetReceivesDecals(false);
	Water->SetTranslucentSortPriority(100);
	Build.Room->MeshComponents.Add(Water);
}

void AOstrelLevelGenerator::BuildFallbackFloor(FOstrelRoomBuild& Build)
{
	const double S = RoomSize;
	// A hallway 400 wide gives a half width of 235. The result stays at 130 or more, and elsewhere
	// the box covers the full cell.
	const double HalfX =
		bLinearHallway ? FMath::Max(FMath::Min(ThemeCache.Hallway.HallwayInteriorWidthUnits / 2.0 + 35.0, 0.45 * S), 130.0) : S / 2.0;
	// The serial keeps a rebuilt room's box clear of the name of one still being destroyed.
	const FString Name = FString::Printf(TEXT("FallbackFloorCol_%d_%d_G%d_%d"), Build.X, Build.Y, LevelGeneration, TakeComponentSerial());
	UBoxComponent* Box = NewObject<UBoxComponent>(this, FName(Name));
	if (!Box)
	{
		return;
	}
	Box->SetMobility(EComponentMobility::Movable);
	Box->SetupAttachment(GetRootComponent());
	Box->InitBoxExtent(FVector(HalfX, S / 2.0, 10.0));
	// A centre 10 units down with a half height of 10 puts the top exactly at the floor offset.
	// The flood offset is not applied.
	Box->SetWorldLocation(Build.Corner + FVector(S / 2.0, S / 2.0, FloorZOffset - 10.0));
	Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Box->SetCollisionObjectType(ECC_WorldStatic);
	Box->SetCollisionResponseToAllChannels(ECR_Block);
	Box->SetGenerateOverlapEvents(false);
	Box->SetHiddenInGame(true);
	Box->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
	// Registered last, so the extent and collision settings are in place when the physics body is
	// created.
	Box->RegisterComponent();
	Build.Room->CollisionBoxes.Add(Box);
}
