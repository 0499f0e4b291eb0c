// Pool hall dressing: pillars and corner columns, drains, a ladder, a wall handrail, a ceiling pipe, a staircase, a
// slide and a diving board from the cell's dressing stream, and three structures that change how a cell is walked:
// the raised gallery, the narrow walkway across a flooded court and the faces that close a court's step. Collision
// is built on every machine; purely visual batches are skipped on a dedicated server.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelPiecePlacement.h"

#include <cmath>

using OstrelPiecePlacement::CentreByBounds;
using OstrelPiecePlacement::PlaceByBounds;
using OstrelPiecePlacement::ScaleToSize;

namespace
{
// Builds the dressing of one pool cell, with positions worked out from the cell's corner and its
// flooded floor offset. SpawnPoolroomsDecorations picks the path: a gallery cell gets the gallery
// alone, other cells are offered the walkway, and then a single random stream decides the loose
// pieces in a fixed order. The gallery and walkway share NewPoolBatch for what is seen and
// AddPoolBlock for what is stood on, both built on FloorMesh, which must have volume to be
// stretched into blocks. SpawnCourtStepFaces stands apart and compares the cell with its four
// neighbours. Spawned pieces are recorded in the room's component lists.
bool HasVolume(const UStaticMesh* Mesh)
{
	if (!Mesh)
	{
		return false;
	}
	const FVector Extent = Mesh->GetBounds().BoxExtent;
	return Extent.X > 0.0 && Extent.Y > 0.0 && Extent.Z > 0.0;
}

void MakeBlocking(UStaticMeshComponent& Mesh)
{
	Mesh.SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Mesh.SetCollisionResponseToAllChannels(ECR_Block);
}

// The box of a mesh's bounds turned and scaled, around its pivot.
FVector TurnedExtent(const UStaticMesh& Mesh, const FRotator& Rotation, const FVector& Scale, FVector& OutTurnedOrigin)
{
	// Each scaled half axis is turned by itself and the absolute parts are summed, which gives the
	// axis-aligned box around the turned mesh. Half sizes (100, 10, 50) at yaw 90 become (10, 100,
	// 50). OutTurnedOrigin is the offset from pivot to bounds centre after the turn, which callers
	// subtract to find the pivot.
	const FBoxSphereBounds Bounds = Mesh.GetBounds();
	OutTurnedOrigin = Rotation.RotateVector(Bounds.Origin * Scale);
	const FVector X = Rotation.RotateVector(FVector(Bounds.BoxExtent.X * Scale.X, 0.0, 0.0));
	const FVector Y = Rotation.RotateVector(FVector(0.0, Bounds.BoxExtent.Y * Scale.Y, 0.0));
	const FVector Z = Rotation.RotateVector(FVector(0.0, 0.0, Bounds.BoxExtent.Z * Scale.Z));
	return FVector(FMath::Abs(X.X) + FMath::Abs(Y.X) + FMath::Abs(Z.X), FMath::Abs(X.Y) + FMath::Abs(Y.Y) + FMath::Abs(Z.Y),
		FMath::Abs(X.Z) + FMath::Abs(Y.Z) + FMath::Abs(Z.Z));
}
} // namespace

// Side is 0 north (high Y), 1 south, 2 east (high X), 3 west; Yaws and Centres are both indexed in
// that order and must stay in step. A null mesh or another side yields the identity transform.
// FloorZ is a world height, and Corner contributes X and Y alone.
FTransform AOstrelLevelGenerator::GetWallMountTransform(const UStaticMesh* Mesh, const FVector& Corner, int32 Side, double FloorZ) const
{
	if (!Mesh || Side < 0 || Side > 3)
	{
		return FTransform::Identity;
	}
	// Each yaw turns the mesh's local +Y towards the middle of the cell, so a wall-mounted mesh
	// needs its back on the -Y side.
	static constexpr double Yaws[] = {180.0, 0.0, 90.0, -90.0};
	const FRotator Rotation(0.0, Yaws[Side], 0.0);
	const double R = RoomSize;
	// Half the scaled wall thickness, which is the distance from the cell border to the wall's
	// inner face when the wall is centred on that border.
	const double Face = WallMesh ? FMath::Abs(ThemeCache.Shape.WallThickness) * WallMesh->GetBounds().BoxExtent.Y : 100.0;
	FVector Origin;
	const FVector Extent = TurnedExtent(*Mesh, Rotation, FVector::OneVector, Origin);
	// The wanted bounds centre: along the wall's middle, the back 2 cm off the inner face.
	const FVector Centres[] = {
		FVector(R / 2.0, R - Face - 2.0 - Extent.Y, 0.0),
		FVector(R / 2.0, Face + 2.0 + Extent.Y, 0.0),
		FVector(R - Face - 2.0 - Extent.X, R / 2.0, 0.0),
		FVector(Face + 2.0 + Extent.X, R / 2.0, 0.0),
	};
	const FVector Centre = Corner + Centres[Side];
	// Subtracting Origin turns the wanted bounds centre into a pivot position. In Z the lower edge
	// of the bounds lands exactly on FloorZ, wherever the mesh has its pivot.
	return FTransform(Rotation, FVector(Centre.X - Origin.X, Centre.Y - Origin.Y, FloorZ + Extent.Z - Origin.Z), FVector::OneVector);
}

// Returns null on a dedicated server or without a floor mesh. Callers pass the result on
// unchecked, because AddPoolBlock accepts a null batch and then builds just the collision box.
UInstancedStaticMeshComponent* AOstrelLevelGenerator::NewPoolBatch(FRoomData& Room, UMaterialInterface* Material, const TCHAR* Tag)
{
	if (GetNetMode() == NM_DedicatedServer || !FloorMesh)
	{
		return nullptr;
	}
	UInstancedStaticMeshComponent* Batch = NewObject<UInstancedStaticMeshComponent>(this, FName(MakePieceName(Tag, TakeComponentSerial())));
	if (!Batch)
	{
		return nullptr;
	}
	Batch->SetMobility(EComponentMobility::Movable);
	Batch->SetupAttachment(GetRootComponent());
	// AddPoolBlock computes its instance scale from FloorMesh, so the batch has to use that same
	// mesh or the blocks come out at the wrong size.
	Batch->SetStaticMesh(FloorMesh);
	if (Material)
	{
		Batch->SetMaterial(0, Material);
	}
	// The boxes from AddPoolBlock carry the collision, so the instances need none.
	Batch->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Batch->SetGenerateOverlapEvents(false);
	Batch->SetForceDisableNanite(true);
	Batch->ComponentTags.Add(FName(Tag));
	Batch->RegisterComponent();
	Room.MeshComponents.Add(Batch);
	return Batch;
}

// Centre is a world position and Size the full edge lengths. The visible instance and the box are
// given the same centre, size and rotation, so what is seen matches what is walked on. Returns
// null if the box could not be created.
UBoxComponent* AOstrelLevelGenerator::AddPoolBlock(FRoomData& Room, UInstancedStaticMeshComponent* Batch, const FVector& Centre, const FVector& Size,
	const FRotator& Rotation, std::initializer_list<const TCHAR*> Tags)
{
	if (Batch)
	{
		// FloorMesh can be dereferenced here because NewPoolBatch hands out no batch without it.
		const FVector Scale = ScaleToSize(*FloorMesh, Size);
		Batch->AddInstance(FTransform(Rotation, CentreByBounds(*FloorMesh, Centre, Rotation, Scale), Scale), true);
	}
	UBoxComponent* Box = NewObject<UBoxComponent>(this, FName(MakePieceName(TEXT("PoolBlock"), TakeComponentSerial())));
	if (!Box)
	{
		return nullptr;
	}
	Box->SetMobility(EComponentMobility::Movable);
	Box->SetupAttachment(GetRootComponent());
	// The extent is a half size: a step 360 wide gets 180.
	Box->InitBoxExtent(Size / 2.0);
	Box->SetWorldLocationAndRotation(Centre, Rotation);
	Box->SetGenerateOverlapEvents(false);
	Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	for (const TCHAR* Tag : Tags)
	{
		Box->ComponentTags.Add(FName(Tag));
	}
	Box->RegisterComponent();
	Room.CollisionBoxes.Add(Box);
	return Box;
}

void AOstrelLevelGenerator::SpawnPoolroomsDecorations(int32 GridX, int32 GridY, const FVector& Corner, float CeilingHeight, FRoomData& Room)
{
	if (IsUpperGalleryCell(GridX, GridY))
	{
		SpawnPoolGallery(GridX, GridY, Corner, Room);
		return;
	}
	// Called without a test because SpawnPoolWalkway checks for itself whether the cell qualifies.
	SpawnPoolWalkway(GridX, GridY, Corner, Room);
	const UOstrelLevelTheme* Theme = CurrentTheme;
	// With narrow walkways on, a dry court cell gets none of the loose dressing below.
	if (!Theme || (Theme->bNarrowPoolroomsWalkways && IsDryCourtCell(GridX, GridY)))
	{
		return;
	}

	const FOstrelPoolCache& Pool = ThemeCache.Pool;
	const double R = RoomSize;
	const double F = GetFloodedFloorOffset(GridX, GridY);
	const double Z0 = FloorZOffset + F + 2.0;
	// Height from the sunken floor up to the ceiling: with a ceiling of 400 and an offset of -150
	// it is 550. The lower bound of 100 keeps the pillar scale positive.
	const double H = FMath::Max(CeilingHeight - F, 100.0);
	const bool bDeep = IsDeepPoolCell(GridX, GridY);
	const FOstrelWallFlags Walls = GetWallFlags(GridX, GridY);
	const int32 WallCount = Walls.Count();
	// Seeded from the cell and the world seed alone, so a cell draws the same dressing whenever it
	// is rebuilt. The unsigned arithmetic lets negative cells and large products wrap without
	// signed overflow. Cell (1, 0) with world seed 7 gives 999961 + 7 + 12345 = 1012313.
	const FRandomStream Stream(static_cast<int32>(static_cast<uint32>(GridX) * 999961u + static_cast<uint32>(WorldSeed) +
												  static_cast<uint32>(GridY) * 999979u + 12345u));
	// Every piece below shares this stream, so adding, removing or reordering a draw changes all
	// the pieces after it. Conditions placed before Draw() in a test also decide whether a number
	// is consumed.
	const auto Draw = [&Stream]() { return static_cast<double>(Stream.GetFraction()); };
	// Local is relative to Corner. A piece that fails to spawn is skipped, and one that succeeds
	// is recorded in the room.
	const auto Place = [&](UStaticMesh* Mesh, UMaterialInterface* Material, const FVector& Local, const FRotator& Rotation, const FVector& Scale,
						   bool bBlocking)
	{
		UStaticMeshComponent* Piece = SpawnMeshComponent(Mesh, Corner + Local, Rotation, Scale);
		if (Piece)
		{
			SetMaterialOnAllSlots(Piece, Material);
			if (bBlocking)
			{
				MakeBlocking(*Piece);
			}
			Room.MeshComponents.Add(Piece);
		}
		return Piece;
	};

	// Free pillar.
	if ((PillarMesh || ColumnMesh) && Draw() < Theme->PillarSpawnChance && !bDeep)
	{
		// The choice between column and pillar costs a draw only when both meshes exist.
		const bool bColumn = PillarMesh && ColumnMesh ? Draw() < Pool.ColumnMeshRatio : ColumnMesh != nullptr;
		UStaticMesh* Mesh = bColumn ? ColumnMesh : PillarMesh;
		UMaterialInterface* Own = bColumn ? ColumnMaterial : PillarMaterial;
		UMaterialInterface* Other = bColumn ? PillarMaterial : ColumnMaterial;
		UMaterialInterface* Material = Own ? Own : (Other ? Other : FloorMaterial.Get());
		// Up to a quarter of the cell either side of its middle: between 200 and 600 in a cell of
		// 800.
		const double OffsetX = -0.25 * R + Draw() * 0.5 * R;
		const double OffsetY = -0.25 * R + Draw() * 0.5 * R;
		const double Yaw = Draw() * 360.0;
		const double S = Pool.PillarXYScale * (bColumn ? 0.6 : 1.0);
		const FRotator Rotation(0.0, Yaw, 0.0);
		// The height factor suits a mesh 100 units tall: a height of 550 gives a scale of 5.5.
		const FVector Scale(S, S, H * 0.01);
		// Pillars stand on the deck by their bounds, whatever the mesh's pivot.
		Place(Mesh, Material, PlaceByBounds(*Mesh, FVector(R / 2.0 + OffsetX, R / 2.0 + OffsetY, 0.0), Z0, Rotation, Scale), Rotation, Scale, true);
	}

	// Corner columns where both adjoining walls stand.
	if (Pool.bSpawnCornerColumns && (PillarMesh || ColumnMesh))
	{
		// Column first, pillar as the fallback. This block takes no draws and has no depth test,
		// so deep cells get corner columns too.
		UStaticMesh* Mesh = ColumnMesh ? ColumnMesh : PillarMesh;
		UMaterialInterface* Own = ColumnMesh ? ColumnMaterial : PillarMaterial;
		UMaterialInterface* Material = Own ? Own : FloorMaterial.Get();
		const double S = 0.8 * Pool.PillarXYScale;
		const struct
		{
			bool bStands;
			double X, Y;
		} Corners[] = {{Walls.bNorth && Walls.bEast, R - 30.0, R - 30.0}, {Walls.bNorth && Walls.bWest, 30.0, R - 30.0},
			{Walls.bSouth && Walls.bEast, R - 30.0, 30.0}, {Walls.bSouth && Walls.bWest, 30.0, 30.0}};
		for (const auto& Column : Corners)
		{
			if (Column.bStands)
			{
				const FVector Scale(S, S, H * 0.01);
				Place(Mesh, Material, PlaceByBounds(*Mesh, FVector(Column.X, Column.Y, 0.0), Z0, FRotator::ZeroRotator, Scale), FRotator::ZeroRotator, Scale,
					true);
			}
		}
	}

	// Drains: every draw of the tile's budget is taken before any drain is placed.
	if (DrainMesh && !bDeep)
	{
		int32 Count = 0;
		for (int32 Index = 0; Index < MaxDrainsPerTile; ++Index)
		{
			// One trial per possible drain, so the count ranges from zero to MaxDrainsPerTile.
			Count += Draw() < Theme->DrainSpawnChance ? 1 : 0;
		}
		for (int32 Index = 0; Index < Count; ++Index)
		{
			// Keeps the drain's origin within 35 percent of the cell size from the middle: 120 to
			// 680 in a cell of 800.
			const double X = R / 2.0 + (Draw() * 0.7 * R - 0.35 * R);
			const double Y = R / 2.0 + (Draw() * 0.7 * R - 0.35 * R);
			const double Yaw = Draw() * 360.0;
			Place(DrainMesh, DrainMaterial, FVector(X, Y, Z0 + DrainZOffset), FRotator(0.0, Yaw, 0.0), FVector(DrainScale), false);
		}
	}

	// Ladder on the first wall.
	if (LadderMesh && !bDeep && WallCount > 0 && Draw() < Theme->LadderSpawnChance)
	{
		// The numbers are the Side values of GetWallMountTransform. West can be the last resort
		// because WallCount is known to be above zero.
		const int32 Side = Walls.bNorth ? 0 : (Walls.bSouth ? 1 : (Walls.bEast ? 2 : 3));
		const FTransform Mount = GetWallMountTransform(LadderMesh, Corner, Side, Corner.Z + Z0);
		// The mount is in world space, and Place adds Corner again, so it is taken off here.
		Place(LadderMesh, LadderMaterial, Mount.GetLocation() - Corner, Mount.Rotator(), FVector::OneVector, false);
	}

	// Wall handrail.
	if (RailingMesh && !bDeep && WallCount > 0 && Draw() < Theme->RailingSpawnChance)
	{
		SpawnPoolWallRail(GridX, GridY, Corner, Walls, Z0, Room);
	}

	// Ceiling pipe.
	if (PipeMesh && Draw() < Theme->PipeSpawnChance)
	{
		// At yaw 90 the pipe's local X, the axis stretched to the cell size, lies along Y, so the
		// random offset moves it sideways in X. In a cell of 800 that is between 100 and 700.
		const bool bAlongY = Draw() >= 0.5;
		const double P = Draw() * (R - 200.0);
		const FVector Local = bAlongY ? FVector(100.0 + P, R / 2.0, CeilingHeight - 30.0) : FVector(R / 2.0, 100.0 + P, CeilingHeight - 30.0);
		Place(PipeMesh, PipeMaterial ? PipeMaterial.Get() : CeilingMaterial.Get(), Local, FRotator(0.0, bAlongY ? 90.0 : 0.0, 0.0),
			FVector(R * 0.01, 1.0, 1.0), false);
	}

	// Staircase, then the slide and diving board of pool themes other than the Poolrooms itself.
	if (StaircaseMesh && !bDeep && WallCount <= 1 && Draw() < Theme->StaircaseSpawnChance)
	{
		const double Yaw = Draw() * 360.0;
		Place(StaircaseMesh, StaircaseMaterial, FVector(R / 2.0, R / 4.0, Z0), FRotator(0.0, Yaw, 0.0), FVector::OneVector, true);
	}
	// Leaving here skips the remaining draws, which disturbs nothing because the slide and diving
	// board come last in the stream.
	if (Theme->GetResolvedLevelId() == EOstrelLevelId::Poolrooms)
	{
		return;
	}
	if (SlideMesh && !bDeep && WallCount <= 1 && Draw() < Theme->SlideSpawnChance)
	{
		const double Yaw = Draw() * 360.0;
		Place(SlideMesh, SlideMaterial, FVector(R / 2.0, R / 2.0, Z0 + H / 2.0), FRotator(-30.0, Yaw, 0.0), FVector::OneVector, true);
	}
	if (DivingBoardMesh && !bDeep && WallCount <= 1 && Draw() < Theme->DivingBoardSpawnChance)
	{
		Place(DivingBoardMesh, DivingBoardMaterial, FVector(0.8 * R, R / 2.0, Z0 + 150.0), FRotator(0.0, -90.0, 0.0), FVector::OneVector, true);
	}
}

// Lays a thin handrail along one wall, cut into equal segments. The first standing wall is taken
// south first, while the ladder looks north first, so in a cell with both walls the two go to
// opposite sides.
void AOstrelLevelGenerator::SpawnPoolWallRail(int32 GridX, int32 GridY, const FVector& Corner, const FOstrelWallFlags& Walls, double FloorTop,
	FRoomData& Room)
{
	(void)GridX;
	(void)GridY;
	const double R = RoomSize;
	// The extra 1.75 is half the rail's thickness of 3.5, so the back of the rail lies on the
	// wall's inner face.
	const double D = (WallMesh ? ThemeCache.Shape.WallThickness * WallMesh->GetBounds().BoxExtent.Y : 100.0) + 1.75;
	// The first wall in the order South, North, West, East: its line, yaw and whether it runs along X.
	struct FRailLine
	{
		bool bStands;
		double Line;
		double Yaw;
		bool bAlongX;
	};
	const FRailLine Lines[] = {{Walls.bSouth, D, 0.0, true}, {Walls.bNorth, R - D, 180.0, true}, {Walls.bWest, D, 90.0, false},
		{Walls.bEast, R - D, -90.0, false}};
	const FRailLine* Rail = nullptr;
	for (const FRailLine& Candidate : Lines)
	{
		if (Candidate.bStands)
		{
			Rail = &Candidate;
			break;
		}
	}
	if (!Rail)
	{
		return;
	}

	// A room exit keeps a swept box in front of it free.
	FBox ExitClearance(ForceInit);
	if (Room.bHasExit)
	{
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
		{
			// The exit is recognised by its position among the room's meshes, so it must have been
			// added before the rail. If none matches, ExitClearance stays invalid and no segment
			// is dropped.
			if (Mesh && Mesh->GetComponentLocation().Equals(Room.ExitLocation, 0.1))
			{
				const FBox Grown = Mesh->Bounds.GetBox().ExpandBy(FVector(60.0, 60.0, 0.0));
				const FVector ToCentre = FVector(Corner.X + R / 2.0 - Room.ExitLocation.X, Corner.Y + R / 2.0 - Room.ExitLocation.Y, 0.0).GetSafeNormal();
				// Adding two boxes gives the box that encloses both, so this covers the grown exit
				// and the 450 units from it towards the cell's middle.
				ExitClearance = Grown + Grown.ShiftBy(ToCentre * 450.0);
				break;
			}
		}
	}

	const FVector Local = OstrelPiecePlacement::MeshSize(*RailingMesh);
	const FVector RawExtent = RailingMesh->GetBounds().BoxExtent;
	const bool bLongY = RawExtent.Y > RawExtent.X;
	const double RawLong = 2.0 * FMath::Max(RawExtent.X, RawExtent.Y);
	// A mesh with almost no length counts as 100 long, which keeps the division below away from
	// zero.
	const double Long = RawLong < 1.0 ? 100.0 : RawLong;
	// Rounding up means segments are shortened, not stretched: a cell of 800 and a mesh of 300
	// give three segments of about 267.
	const int32 Segments = FMath::Max(1, static_cast<int32>(std::ceil(R / Long)));
	const double Length = R / Segments;
	// A mesh that is long in Y is turned a further -90 degrees so that its length follows the
	// wall.
	const FRotator Rotation(0.0, Rail->Yaw + (bLongY ? -90.0 : 0.0), 0.0);
	// Scale acts on the mesh's own axes before the rotation, so the length goes to whichever axis
	// is the long one.
	const FVector Scale = bLongY ? FVector(3.5 / Local.X, Length / Local.Y, 3.5 / Local.Z) : FVector(Length / Local.X, 3.5 / Local.Y, 3.5 / Local.Z);
	const double Z = FloorTop + FMath::Clamp(CurrentTheme ? CurrentTheme->RailingHeight : 80.0f, 75.0f, 100.0f);
	for (int32 Index = 0; Index < Segments; ++Index)
	{
		const double Along = (Index + 0.5) * Length;
		const FVector Centre = Corner + (Rail->bAlongX ? FVector(Along, Rail->Line, Z) : FVector(Rail->Line, Along, Z));
		UStaticMeshComponent* Segment = SpawnMeshComponent(RailingMesh, CentreByBounds(*RailingMesh, Centre, Rotation, Scale), Rotation, Scale);
		if (!Segment)
		{
			continue;
		}
		// The test needs the bounds of the placed segment, so it is spawned first and, if it
		// blocks the exit, destroyed before the room records it.
		if (ExitClearance.IsValid && Segment->Bounds.GetBox().Intersect(ExitClearance))
		{
			Segment->DestroyComponent();
			continue;
		}
		Segment->ComponentTags.Add(FName(TEXT("PoolDecorativeWallRail")));
		SetMaterialOnAllSlots(Segment, RailingMaterial);
		Segment->SetCastShadow(false);
		Room.MeshComponents.Add(Segment);
	}
}

// Builds a raised deck across part of the cell and a solid staircase up to it, with guard rails on
// both sides. Without a usable floor mesh nothing is built, not even collision.
void AOstrelLevelGenerator::SpawnPoolGallery(int32 GridX, int32 GridY, const FVector& Corner, FRoomData& Room)
{
	(void)GridY;
	if (!HasVolume(FloorMesh))
	{
		return;
	}
	const double R = RoomSize;
	const double F = GetFloodedFloorOffset(GridX, GridY);
	const double G = FMath::Clamp(CurrentTheme ? CurrentTheme->PoolroomsGalleryHeight : 300.0f, 240.0f, 360.0f);
	const double Rise = G - F;
	// Limits each rise to 18. A gallery at 300 over an unsunken floor gives 17 steps of about
	// 17.6; with the floor at -150 it gives 25 steps of exactly 18.
	const int32 Steps = FMath::Max(1, static_cast<int32>(std::ceil(Rise / 18.0)));
	const double Run = 0.45 * R;
	const double StepRun = Run / Steps;
	const double StepRise = Rise / Steps;
	// The deck touches the high X border in these cells and the low X border in the others, so
	// decks of neighbouring cells can meet at the shared border while the stairs lead away from
	// it.
	const bool bWestCell = PosMod(GridX, 6) == 2;
	// U and L are the deck's low and high X. In a cell of 800 the deck spans 580 to 800 in a west
	// cell and 0 to 220 otherwise; the stairs take 220 to 580 in both, leaving 220 of clear floor
	// at their foot.
	const double U = bWestCell ? Run + 220.0 : 0.0;
	const double L = bWestCell ? R : R - 220.0 - Run;

	UInstancedStaticMeshComponent* Ceramic = NewPoolBatch(Room, FloorMaterial, TEXT("PoolGalleryCeramic"));
	UInstancedStaticMeshComponent* Rails = NewPoolBatch(Room, RailingMaterial ? RailingMaterial.Get() : WallMaterial.Get(), TEXT("PoolGalleryRails"));
	const FVector Base = Corner + FVector(0.0, 0.0, FloorZOffset);
	const auto Walkable = [&](const FVector& Centre, const FVector& Size)
	{ AddPoolBlock(Room, Ceramic, Base + Centre, Size, FRotator::ZeroRotator, {TEXT("PoolGalleryWalkable"), TEXT("GeneratedWalkable")}); };
	const auto Guard = [&](const FVector& Centre, const FVector& Size, const FRotator& Rotation)
	{ AddPoolBlock(Room, Rails, Base + Centre, Size, Rotation, {TEXT("PoolGalleryGuard")}); };

	// The slab is 20 thick and centred 10 below G, so its top lies at G.
	Walkable(FVector((L + U) / 2.0, R / 2.0, G - 10.0), FVector(L - U, 360.0, 20.0));
	// Step 0 is the lowest, at the foot of the stairs; higher steps approach the deck from either
	// direction.
	const auto StepX = [&](int32 Step) { return bWestCell ? 220.0 + (Step + 0.5) * StepRun : R - 220.0 - (Step + 0.5) * StepRun; };
	for (int32 Step = 0; Step < Steps; ++Step)
	{
		// Each step is a solid block from the sunken floor to its tread, so there is no gap
		// beneath. The last one reaches F + Rise, which is G, level with the deck.
		Walkable(FVector(StepX(Step), R / 2.0, F + (Step + 1) * StepRise / 2.0), FVector(StepRun, 360.0, (Step + 1) * StepRise));
	}

	// Guard rails along the deck and down the stairs on both sides, then their posts.
	const double StairTopX = bWestCell ? U : L;
	for (const double Y : {R / 2.0 - 180.0, R / 2.0 + 180.0})
	{
		for (const double Height : {50.0, 100.0})
		{
			Guard(FVector((L + U) / 2.0, Y, G + Height), FVector(L - U, 5.0, 5.0), FRotator::ZeroRotator);
			// The sloping rail runs from above the lowest tread to the deck's edge, where it meets
			// the level rail at the same height.
			const FVector Low(StepX(0), Y, F + StepRise + Height);
			const FVector High(StairTopX, Y, G + Height);
			const FVector Span = High - Low;
			const double Horizontal = FMath::Abs(Span.X);
			const double Pitch = FMath::RadiansToDegrees(std::atan2(Span.Z, Horizontal));
			// The box is not turned in yaw, so its X axis keeps pointing to high X. Where the
			// stairs climb towards low X the pitch is negated to raise that other end.
			const FRotator Slope(Span.X >= 0.0 ? Pitch : -Pitch, 0.0, 0.0);
			Guard((Low + High) / 2.0, FVector(Span.Size(), 5.0, 5.0), Slope);
		}
		// Keeps posts at most 200 apart with one at each end: a deck of 220 gets three posts, 110
		// apart.
		const int32 Posts = static_cast<int32>(std::ceil((L - U) / 200.0)) + 1;
		for (int32 Post = 0; Post < Posts; ++Post)
		{
			const double X = Posts > 1 ? U + Post * (L - U) / (Posts - 1) : U;
			Guard(FVector(X, Y, G + 50.0), FVector(5.0, 5.0, 100.0), FRotator::ZeroRotator);
		}
		// Every third step carries a post, its foot on that step's tread.
		for (int32 Step = 0; Step < Steps; Step += 3)
		{
			Guard(FVector(StepX(Step), Y, F + (Step + 1) * StepRise + 50.0), FVector(5.0, 5.0, 100.0), FRotator::ZeroRotator);
		}
	}
}

// Fills part of a sunken court cell with a cross of solid blocks, leaving the four corners at the
// flooded level. It does nothing in gallery cells or where the floor is not sunken.
void AOstrelLevelGenerator::SpawnPoolWalkway(int32 GridX, int32 GridY, const FVector& Corner, FRoomData& Room)
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const double F = GetFloodedFloorOffset(GridX, GridY);
	if (!Theme || !Theme->bNarrowPoolroomsWalkways || !IsDryCourtCell(GridX, GridY) || IsUpperGalleryCell(GridX, GridY) || F >= 0.0 ||
		!HasVolume(FloorMesh))
	{
		return;
	}
	const double R = RoomSize;
	// The minimum of 140 is applied last, so it wins over the 40 percent limit in small cells. In
	// a cell of 800 a width of 400 is cut to 320.
	const double W = FMath::Max(FMath::Min(static_cast<double>(Theme->PoolroomsWalkwayWidth), 0.4 * R), 140.0);
	// Length of the arms on either side of the main bar: (800 - 320) / 2 = 240.
	const double A = (R - W) / 2.0;
	const double V = -F;
	UInstancedStaticMeshComponent* Deck = NewPoolBatch(Room, FloorMaterial, TEXT("PoolWalkwayDeck"));
	const FVector Base = Corner + FVector(0.0, 0.0, FloorZOffset);
	const struct
	{
		FVector Centre;
		// One bar crosses the whole cell in X and two arms fill the rest in Y, touching it without
		// overlap. With F at -150 each block is 150 high and centred at -75, so its top is level
		// with the unsunken floor.
		FVector Size;
	} Blocks[] = {{FVector(R / 2.0, R / 2.0, -V / 2.0), FVector(R, W, V)}, {FVector(R / 2.0, A / 2.0, -V / 2.0), FVector(W, A, V)},
		{FVector(R / 2.0, R - A / 2.0, -V / 2.0), FVector(W, A, V)}};
	for (const auto& Block : Blocks)
	{
		AddPoolBlock(Room, Deck, Base + Block.Centre, Block.Size, FRotator::ZeroRotator, {TEXT("PoolWalkwayWalkable"), TEXT("GeneratedWalkable")});
	}
}

// Closes the vertical gap where a sunken cell meets a higher neighbour. The faces are purely
// visual, so a dedicated server skips them.
void AOstrelLevelGenerator::SpawnCourtStepFaces(int32 GridX, int32 GridY, const FVector& Corner, FRoomData& Room)
{
	const double F = GetFloodedFloorOffset(GridX, GridY);
	if (GetNetMode() == NM_DedicatedServer || F >= -0.1)
	{
		return;
	}
	UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
	if (!Cube)
	{
		return;
	}
	const double R = RoomSize;
	const struct
	{
		int32 DX, DY;
		FVector Midpoint;
		bool bAlongX;
	} Edges[] = {{0, 1, FVector(R / 2.0, R, 0.0), true}, {0, -1, FVector(R / 2.0, 0.0, 0.0), true}, {1, 0, FVector(R, R / 2.0, 0.0), false},
		{-1, 0, FVector(0.0, R / 2.0, 0.0), false}};
	for (const auto& Edge : Edges)
	{
		const double Neighbour = GetFloodedFloorOffset(GridX + Edge.DX, GridY + Edge.DY);
		// The lower cell of a pair builds the face, so a shared border does not get two.
		// Neighbours within 0.1 of the same height need none.
		if (!(Neighbour > F + 0.1))
		{
			continue;
		}
		const double Height = Neighbour - F;
		const FVector Size = Edge.bAlongX ? FVector(R, 2.0, Height) : FVector(2.0, R, Height);
		const FVector Scale = ScaleToSize(*Cube, Size);
		// Halfway between the two floors: offsets of -150 and 0 give a face 150 high centred at
		// -75. It is 2 thick and straddles the border.
		const FVector Centre = Corner + Edge.Midpoint + FVector(0.0, 0.0, FloorZOffset + (F + Neighbour) / 2.0);
		UStaticMeshComponent* Face = SpawnMeshComponent(Cube, CentreByBounds(*Cube, Centre, FRotator::ZeroRotator, Scale), FRotator::ZeroRotator, Scale);
		if (!Face)
		{
			continue;
		}
		Face->ComponentTags.Add(FName(TEXT("PoolroomsCourtStepFace")));
		Face->SetGenerateOverlapEvents(false);
		Face->SetMaterial(0, WallMaterial ? WallMaterial.Get() : FloorMaterial.Get());
		Room.MeshComponents.Add(Face);
	}
}
