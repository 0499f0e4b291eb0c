// Office furniture (chair, table, wall outlet, filing cabinet) and the theme's visual decorations. Furniture is
// solid and built on every machine; decorations are only seen, so a dedicated server skips them. Both are seeded
// from the cell. A theme that gives only the prototype cube for a piece gets it assembled from scaled cubes.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Crc.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelPiecePlacement.h"

#include <cmath>

namespace
{
// Fills one cell with solid furniture and with purely visual decorations. Furniture draws from a
// single random stream per cell, so the order and number of draws decide what stands where.
// Decorations hash the same cell seed with their group instead, so skipping them on a dedicated
// server leaves the furniture unchanged. Finished components go into the room's mesh list;
// decorations reuse one cached set of loaded assets until the theme or its entry count changes,
// and share instanced components within a room.
constexpr int32 MaxVisualDecorations = 64;
constexpr int32 MaxDecorationBatches = 8;

// The cube parts of each furniture kind, offsets from the piece's floor point before the yaw.
const TArray<FOstrelCubePart>& ChairParts()
{
	// With a 100-unit cube the legs span -2 to 38 and the seat 38 to 46, so the parts meet. The -2
	// cancels the 2 units by which SpawnRoomFurniture lifts the base. Change one height and its
	// neighbours must follow.
	static const TArray<FOstrelCubePart> Parts = {
		{FVector(0.42, 0.42, 0.08), FVector(0.0, 0.0, 42.0)},
		{FVector(0.42, 0.05, 0.48), FVector(0.0, -18.0, 66.0)},
		{FVector(0.04, 0.04, 0.4), FVector(16.0, 16.0, 18.0)},
		{FVector(0.04, 0.04, 0.4), FVector(-16.0, 16.0, 18.0)},
		{FVector(0.04, 0.04, 0.4), FVector(16.0, -16.0, 18.0)},
		{FVector(0.04, 0.04, 0.4), FVector(-16.0, -16.0, 18.0)},
	};
	return Parts;
}

const TArray<FOstrelCubePart>& TableParts()
{
	// The same scheme as the chair: legs from -2 to 63, the top from 63 to 73.
	static const TArray<FOstrelCubePart> Parts = {
		{FVector(0.85, 0.55, 0.1), FVector(0.0, 0.0, 68.0)},
		{FVector(0.04, 0.04, 0.65), FVector(34.0, 22.0, 30.5)},
		{FVector(0.04, 0.04, 0.65), FVector(-34.0, 22.0, 30.5)},
		{FVector(0.04, 0.04, 0.65), FVector(34.0, -22.0, 30.5)},
		{FVector(0.04, 0.04, 0.65), FVector(-34.0, -22.0, 30.5)},
	};
	return Parts;
}

const TArray<FOstrelCubePart>& CabinetParts()
{
	// The body spans -2 to 138. Its front face lies at Y -15, and the three thin plates centred at
	// -15.5 stand out from it, which keeps the faces from coinciding.
	static const TArray<FOstrelCubePart> Parts = {
		{FVector(0.45, 0.3, 1.4), FVector(0.0, 0.0, 68.0)},
		{FVector(0.38, 0.025, 0.24), FVector(0.0, -15.5, 32.0)},
		{FVector(0.38, 0.025, 0.24), FVector(0.0, -15.5, 72.0)},
		{FVector(0.38, 0.025, 0.24), FVector(0.0, -15.5, 112.0)},
	};
	return Parts;
}

// Half the horizontal diagonal of a mesh's bounds, the room a piece needs around its centre.
double HalfDiagonal(const UStaticMesh& Mesh)
{
	const FVector Extent = Mesh.GetBounds().BoxExtent;
	// This radius covers the mesh at any yaw: half extents of 30 and 40 give 50.
	return std::sqrt(Extent.X * Extent.X + Extent.Y * Extent.Y);
}

// The roll of one decoration group in one cell, independent of every other entry.
float RollDecoration(uint32 CellSeed, const FName& GroupId)
{
	FString Text = GroupId.ToString();
	for (int32 Index = 0; Index < Text.Len(); ++Index)
	{
		// Names are compared without regard to case, so the text is lowered before hashing;
		// otherwise the spelling of a group could change its roll.
		TCHAR& Character = Text[Index];
		if (Character >= u'A' && Character <= u'Z')
		{
			Character = static_cast<TCHAR>(Character - u'A' + u'a');
		}
	}
	const uint32 Hash = FCrc::StrCrc32(*Text);
	const uint32 Seed = CellSeed ^ ((CellSeed << 6) + (CellSeed >> 2) + Hash + 0x9e3779b9u);
	// A fresh stream gives its first draw, so entries sharing a group share one roll per cell. A
	// roll of 0.4 passes an entry with chance 0.6 and fails one with 0.3; a roll of 0.2 passes
	// both.
	return FRandomStream(static_cast<int32>(Seed)).GetFraction();
}

bool IsFinite(const FVector& Vector)
{
	// NaN compares false with everything and would slip through a plain "less than or equal to
	// zero" test.
	return std::isfinite(Vector.X) && std::isfinite(Vector.Y) && std::isfinite(Vector.Z);
}

bool HasWall(const FOstrelWallFlags& Walls, EOstrelExitWall Wall)
{
	switch (Wall)
	{
	case EOstrelExitWall::North:
		return Walls.bNorth;
	case EOstrelExitWall::South:
		return Walls.bSouth;
	case EOstrelExitWall::East:
		return Walls.bEast;
	case EOstrelExitWall::West:
		return Walls.bWest;
	default:
		return false;
	}
}
} // namespace

// Whole meshes and single cube parts both come through here, so they get the same blocking
// collision. Without a mesh or a spawned component the result is null and the list stays as it
// was.
UStaticMeshComponent* AOstrelLevelGenerator::AddFurniturePiece(UStaticMesh* Mesh, UMaterialInterface* Material, const FVector& Centre,
	const FRotator& Rotation, const FVector& Scale, TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents)
{
	if (!Mesh)
	{
		return nullptr;
	}
	UStaticMeshComponent* Piece = SpawnMeshComponent(Mesh, OstrelPiecePlacement::CentreByBounds(*Mesh, Centre, Rotation, Scale), Rotation, Scale);
	if (!Piece)
	{
		return nullptr;
	}
	SetMaterialOnAllSlots(Piece, Material);
	Piece->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Piece->SetCollisionResponseToAllChannels(ECR_Block);
	MeshComponents.Add(Piece);
	return Piece;
}

void AOstrelLevelGenerator::AddCubeFurniture(UStaticMesh* Mesh, UMaterialInterface* Material, const FVector& Base, double Yaw,
	const TArray<FOstrelCubePart>& Parts, TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents)
{
	const FRotator Rotation(0.0, Yaw, 0.0);
	for (const FOstrelCubePart& Part : Parts)
	{
		// Yaw leaves height alone, so only the horizontal offset turns, and the part itself takes
		// the same rotation. At yaw 90 the chair's back moves from (0, -18) to (18, 0) and stays
		// at height 66.
		const FVector Turned = Rotation.RotateVector(FVector(Part.Offset.X, Part.Offset.Y, 0.0));
		AddFurniturePiece(Mesh, Material, Base + FVector(Turned.X, Turned.Y, Part.Offset.Z), Rotation, Part.Scale, MeshComponents);
	}
}

// Machines agree on the furniture only while they take the same draws in the same order. Adding,
// removing or reordering a draw moves the pieces decided after it in the cell.
void AOstrelLevelGenerator::SpawnRoomFurniture(int32 GridX, int32 GridY, const FVector& Corner, float CeilingHeight,
	TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents)
{
	(void)CeilingHeight;
	if (IsNearSpawnCell(GridX, GridY))
	{
		return;
	}
	const FOstrelWallFlags Walls = GetWallFlags(GridX, GridY);
	const int32 WallCount = Walls.Count();
	const double R = RoomSize;
	const double Z0 = Corner.Z + FloorZOffset + 2.0;
	const bool bCorridorMaze = CurrentTheme && (CurrentTheme->bConnectedMazeTopology || CurrentTheme->bTransitionsOnlyAtDeadEnds);
	const FOstrelFurnitureCache& Furniture = ThemeCache.Furniture;

	// One stream for the whole room, its first ten draws left to other decisions.
	const FRandomStream Stream(MakeCellSeed(GridX, GridY).GetInitialSeed());
	for (int32 Skip = 0; Skip < 10; ++Skip)
	{
		Stream.GetFraction();
	}
	const auto Draw = [&Stream]() { return static_cast<double>(Stream.GetFraction()); };
	// Corridor mazes keep the cross of corridors through the centre free.
	const auto KeepOut = [bCorridorMaze, R](double Value, double Clearance)
	{
		// Works on one axis at a time; callers apply it to X and Y, which clears both corridors.
		// With R 1000 and clearance 140, 450 becomes 360, 500 becomes 640, and 700 stays. The cap
		// of 0.3 R keeps moved values between 0.2 R and 0.8 R in small rooms.
		const double Band = FMath::Min(0.3 * R, Clearance);
		if (!bCorridorMaze || FMath::Abs(Value - R / 2.0) >= Band)
		{
			return Value;
		}
		return Value >= R / 2.0 ? R / 2.0 + Band : R / 2.0 - Band;
	};

	// The mesh test comes first, so a theme without a chair takes no draw here. A failed roll uses
	// one draw, a placed chair four.
	if (ChairMesh && Draw() < Furniture.ChairSpawnChance)
	{
		const bool bCube = IsStockCubeMesh(ChairMesh);
		double X = 0.2 * R + Draw() * 0.6 * R;
		double Y = 0.2 * R + Draw() * 0.6 * R;
		// For the assembled chair the bounds of the bare cube say nothing about its footprint, so
		// a fixed 40 is used; the seat's half diagonal is about 30.
		const double Clearance = 100.0 + (bCube ? 40.0 : HalfDiagonal(*ChairMesh));
		X = KeepOut(X, Clearance);
		Y = KeepOut(Y, Clearance);
		const double Yaw = Draw() * 360.0;
		// The wall material stands in for the cube chair only; a real mesh is given ChairMaterial
		// even when that is null.
		UMaterialInterface* Material = ChairMaterial ? ChairMaterial.Get() : WallMaterial.Get();
		const FVector Base(Corner.X + X, Corner.Y + Y, Z0);
		if (bCube)
		{
			AddCubeFurniture(ChairMesh, Material, Base, Yaw, ChairParts(), MeshComponents);
		}
		else
		{
			AddFurniturePiece(ChairMesh, ChairMaterial, Base, FRotator(0.0, Yaw, 0.0), FVector::OneVector, MeshComponents);
		}
	}

	if (TableMesh && Draw() < Furniture.TableSpawnChance)
	{
		const bool bCube = IsStockCubeMesh(TableMesh);
		double X = 0.3 * R + Draw() * 0.4 * R;
		double Y = 0.3 * R + Draw() * 0.4 * R;
		const double Clearance = 100.0 + (bCube ? 60.0 : HalfDiagonal(*TableMesh));
		X = KeepOut(X, Clearance);
		Y = KeepOut(Y, Clearance);
		// Tables turn in quarter steps: a draw of 0.6 gives 2.4, cut to 2, so 180 degrees.
		const double Yaw = static_cast<int32>(Draw() * 4.0) * 90.0;
		UMaterialInterface* Material = TableMaterial ? TableMaterial.Get() : CeilingMaterial.Get();
		const FVector Base(Corner.X + X, Corner.Y + Y, Z0);
		if (bCube)
		{
			AddCubeFurniture(TableMesh, Material, Base, Yaw, TableParts(), MeshComponents);
		}
		else
		{
			AddFurniturePiece(TableMesh, TableMaterial, Base, FRotator(0.0, Yaw, 0.0), FVector::OneVector, MeshComponents);
		}
	}

	// The outlet goes only on a wall its neighbour shares, so both sides agree it stands.
	if (OutletMesh && WallCount > 0 && Draw() < Furniture.OutletSpawnChance)
	{
		const FOstrelWallFlags NorthNeighbour = GetWallFlags(GridX, GridY + 1);
		const FOstrelWallFlags SouthNeighbour = GetWallFlags(GridX, GridY - 1);
		const FOstrelWallFlags EastNeighbour = GetWallFlags(GridX + 1, GridY);
		const FOstrelWallFlags WestNeighbour = GetWallFlags(GridX - 1, GridY);
		TArray<int32> Candidates;
		// The order north, south, east, west gives the side number that GetOutletTransform
		// receives.
		const bool bShared[] = {Walls.bNorth && NorthNeighbour.bSouth, Walls.bSouth && SouthNeighbour.bNorth, Walls.bEast && EastNeighbour.bWest,
			Walls.bWest && WestNeighbour.bEast};
		for (int32 Side = 0; Side < 4; ++Side)
		{
			if (bShared[Side])
			{
				Candidates.Add(Side);
			}
		}
		if (!Candidates.IsEmpty())
		{
			// The fraction is scaled to the list: with three candidates a draw of 0.7 gives 2.1,
			// so entry 2. The minimum keeps the index valid should the product round up to the
			// count.
			const int32 Side = Candidates[FMath::Min(static_cast<int32>(Draw() * Candidates.Num()), Candidates.Num() - 1)];
			const double Along = 0.2 * R + Draw() * 0.6 * R;
			// Both placement draws are already taken, so a missing wall mesh drops the outlet
			// without shifting the cabinet's draws.
			if (WallMesh)
			{
				const FTransform Transform = GetOutletTransform(Corner, Side, static_cast<float>(Along));
				// Outlets bypass AddFurniturePiece and so don't get the blocking collision set
				// there.
				if (UStaticMeshComponent* Outlet = SpawnMeshComponent(OutletMesh, Transform.GetLocation(), Transform.Rotator(), FVector::OneVector))
				{
					SetMaterialOnAllSlots(Outlet, OutletMaterial);
					MeshComponents.Add(Outlet);
				}
			}
		}
	}

	// Here the cell's own wall is enough. Candidates is indexed without an emptiness test, so a
	// positive WallCount must mean that one of the four flags is set.
	if (FilingCabinetMesh && WallCount > 0 && Draw() < Furniture.FilingCabinetSpawnChance)
	{
		TArray<int32> Candidates;
		const bool bPresent[] = {Walls.bNorth, Walls.bSouth, Walls.bEast, Walls.bWest};
		for (int32 Side = 0; Side < 4; ++Side)
		{
			if (bPresent[Side])
			{
				Candidates.Add(Side);
			}
		}
		const int32 Side = Candidates[FMath::Min(static_cast<int32>(Draw() * Candidates.Num()), Candidates.Num() - 1)];
		const double Along = 0.15 * R + Draw() * 0.7 * R;
		// Rows follow the order of bPresent and are measured from the cell's corner, 30 units in
		// from the chosen edge. With R 1000 and Along 400, side 2 gives (970, 400) at yaw -90.
		const struct
		{
			double X, Y, Yaw;
		} Places[] = {{Along, R - 30.0, 180.0}, {Along, 30.0, 0.0}, {R - 30.0, Along, -90.0}, {30.0, Along, 90.0}};
		const FVector Base(Corner.X + Places[Side].X, Corner.Y + Places[Side].Y, Z0);
		UMaterialInterface* Material = FilingCabinetMaterial ? FilingCabinetMaterial.Get() : WallMaterial.Get();
		if (IsStockCubeMesh(FilingCabinetMesh))
		{
			AddCubeFurniture(FilingCabinetMesh, Material, Base, Places[Side].Yaw, CabinetParts(), MeshComponents);
		}
		else
		{
			AddFurniturePiece(FilingCabinetMesh, Material, Base, FRotator(0.0, Places[Side].Yaw, 0.0), FVector::OneVector, MeshComponents);
		}
	}
}

void AOstrelLevelGenerator::ReloadVisualDecorationAssets(const UOstrelLevelTheme& Theme, int32 Count)
{
	VisualDecorationMeshes.Empty();
	VisualDecorationMaterials.Empty();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// A failed load still adds its null, because both arrays must keep the indices of the
		// theme's entries.
		const FOstrelVisualDecoration& Entry = Theme.VisualDecorations[Index];
		VisualDecorationMeshes.Add(Entry.Mesh.LoadSynchronous());
		VisualDecorationMaterials.Add(Entry.Material.LoadSynchronous());
	}
	VisualDecorationTheme = &Theme;
}

void AOstrelLevelGenerator::SpawnVisualDecorations(int32 GridX, int32 GridY, const FVector& Corner, float CeilingHeight, FRoomData& Room)
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	const UOstrelLevelTheme* Theme = CurrentTheme;
	// Clearing the cache drops its references to the previous theme's assets. This comes before
	// the spawn-cell test, so such a cell clears it too.
	if (!Theme || Theme->VisualDecorations.IsEmpty())
	{
		VisualDecorationMeshes.Empty();
		VisualDecorationMaterials.Empty();
		VisualDecorationTheme = nullptr;
		return;
	}
	if (IsNearSpawnCell(GridX, GridY))
	{
		return;
	}
	const int32 Count = FMath::Min(Theme->VisualDecorations.Num(), MaxVisualDecorations);
	// The theme and the count together form the cache key, so rooms of one theme load the assets
	// once.
	if (VisualDecorationTheme.Get() != Theme || VisualDecorationMeshes.Num() != Count)
	{
		ReloadVisualDecorationAssets(*Theme, Count);
	}

	const uint32 CellSeed = static_cast<uint32>(MakeCellSeed(GridX, GridY).GetInitialSeed());
	const FOstrelWallFlags Walls = GetWallFlags(GridX, GridY);
	const double R = RoomSize;
	struct FBatch
	{
		UStaticMesh* Mesh;
		UMaterialInterface* Material;
		UInstancedStaticMeshComponent* Component;
	};
	TArray<FBatch> Batches;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FOstrelVisualDecoration& Entry = Theme->VisualDecorations[Index];
		UStaticMesh* Mesh = VisualDecorationMeshes[Index];
		const FVector RotationVector(Entry.Rotation.Pitch, Entry.Rotation.Yaw, Entry.Rotation.Roll);
		// Only a chance above 0 and up to 1 is accepted. A rejected entry leaves the others
		// untouched, since their rolls don't depend on it.
		if ((Entry.bRequiresWall && !HasWall(Walls, Entry.AttachmentWall)) || !Mesh || Entry.GroupId.IsNone() || !std::isfinite(Entry.SpawnChance) ||
			Entry.SpawnChance <= 0.0f || Entry.SpawnChance > 1.0f || !IsFinite(Entry.RoomFraction) || !IsFinite(RotationVector) ||
			!IsFinite(Entry.Scale) || Entry.Scale.X <= 0.0 || Entry.Scale.Y <= 0.0 || Entry.Scale.Z <= 0.0)
		{
			continue;
		}
		// The fraction stays below 1, so a chance of 1 passes each time.
		if (!(RollDecoration(CellSeed, Entry.GroupId) < Entry.SpawnChance))
		{
			continue;
		}

		// The turned, scaled bounds must stay inside the cell, between floor and ceiling.
		const FVector Target(Corner.X + R * Entry.RoomFraction.X, Corner.Y + R * Entry.RoomFraction.Y,
			Corner.Z + FloorZOffset + CeilingHeight * Entry.RoomFraction.Z);
		const FBoxSphereBounds Bounds = Mesh->GetBounds();
		FVector Extent = FVector::ZeroVector;
		for (int32 CornerIndex = 0; CornerIndex < 8; ++CornerIndex)
		{
			// The three low bits of the index choose the signs: corner 5 is +X, -Y, +Z.
			const FVector Local(Bounds.Origin.X + ((CornerIndex & 1) ? Bounds.BoxExtent.X : -Bounds.BoxExtent.X),
				Bounds.Origin.Y + ((CornerIndex & 2) ? Bounds.BoxExtent.Y : -Bounds.BoxExtent.Y),
				Bounds.Origin.Z + ((CornerIndex & 4) ? Bounds.BoxExtent.Z : -Bounds.BoxExtent.Z));
			const FVector Turned = Entry.Rotation.RotateVector(Local * Entry.Scale);
			Extent = FVector(FMath::Max(Extent.X, FMath::Abs(Turned.X)), FMath::Max(Extent.Y, FMath::Abs(Turned.Y)), FMath::Max(Extent.Z, FMath::Abs(Turned.Z)));
		}
		const FVector Local = Target - Corner;
		// A piece that sticks out is dropped, not pushed inward; touching an edge is allowed. With
		// R 1000, a target at 20 and an extent of 30 would reach -10, so it is left out.
		if (Local.X - Extent.X < 0.0 || Local.X + Extent.X > R || Local.Y - Extent.Y < 0.0 || Local.Y + Extent.Y > R ||
			Local.Z - Extent.Z < FloorZOffset || Local.Z + Extent.Z > FloorZOffset + CeilingHeight)
		{
			continue;
		}

		// One instanced batch per mesh and slot-0 material (the mesh's own without an override), at most eight per room.
		UMaterialInterface* Material = VisualDecorationMaterials[Index];
		FBatch* Batch = Batches.FindByPredicate([Mesh, Material](const FBatch& Candidate) { return Candidate.Mesh == Mesh && Candidate.Material == Material; });
		if (!Batch)
		{
			// Past the limit only new pairs are refused; later entries that match an existing
			// batch still get their instance, hence continue and not break.
			if (Batches.Num() >= MaxDecorationBatches)
			{
				continue;
			}
			// The serial keeps component names under this generator distinct.
			UInstancedStaticMeshComponent* Component =
				NewObject<UInstancedStaticMeshComponent>(this, FName(MakePieceName(TEXT("VisualDecoration"), TakeComponentSerial())));
			if (!Component)
			{
				continue;
			}
			Component->SetMobility(EComponentMobility::Movable);
			Component->SetupAttachment(GetRootComponent());
			Component->SetStaticMesh(Mesh);
			SetMaterialOnAllSlots(Component, Material);
			Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
			Component->SetGenerateOverlapEvents(false);
			Component->SetCastShadow(false);
			Component->SetIsReplicated(false);
			// Registering comes last, so the component enters the world with its mesh, materials
			// and collision already set.
			Component->RegisterComponent();
			Room.MeshComponents.Add(Component);
			Batches.Add({Mesh, Material, Component});
			// Adding may move the array's storage, so the pointer is taken afterwards and used
			// only within this pass.
			Batch = &Batches.Last();
		}
		// Puts the centre of the bounds, not the mesh's pivot, on the target. Unrotated, a centre
		// 50 above the pivot at scale 2 and a target height of 200 give a translation of 100.
		const FVector Translation = Target - Entry.Rotation.RotateVector(Bounds.Origin * Entry.Scale);
		// The flag marks the transform as world space, which fits because Target already includes
		// the cell's corner.
		Batch->Component->AddInstance(FTransform(Entry.Rotation, Translation, Entry.Scale), true);
	}
}
