// The distant scenery of indoor levels: only the rooms near the viewer are real geometry, so beyond them six large
// planes carry the floor and ceiling to the horizon, instanced walls and lamps stand in the unloaded cells the viewer
// can see, and pool levels with varying ceilings get instanced ceiling tiles. None of it collides or casts shadows,
// and it is rebuilt only when the viewer's situation changes. Walls of rooms that stream in fade in while the
// distant walls still cover them.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelGeneratedComponents.h"
#include "Ostrel_Grove/Generation/OstrelPiecePlacement.h"

#include <algorithm>
#include <cmath>

using OstrelGeneratedComponents::DestroyAll;
using OstrelGeneratedComponents::DestroyAndForget;
using OstrelGeneratedComponents::IsLive;

namespace
{
// The custom data slot a wall's streaming fade lives in (1 = fully shown).
constexpr int32 FadeDataIndex = 31;
constexpr int32 ShellPlaneCount = 6;
constexpr int32 DistantCellBudget = 625;
constexpr double CacheTolerance = 0.01;

const FName TileScaleName(TEXT("TileScale"));
const FName RoomSizeName(TEXT("RoomSize"));
const FName FloorZName(TEXT("FloorZ"));
const FName WallHeightName(TEXT("WallHeight"));
const FName DistantLightName(TEXT("DistantLightEnabled"));
const FName DistanceTintName(TEXT("DistanceTint"));
const FName RoomOriginName(TEXT("RoomOrigin"));

// Every call in this document discards the returned pointer. The load is done for its effect, so
// that the plain Get() calls made later on the same theme references find the asset in memory. An
// unset reference gives null without trying to load.
template <typename T>
T* LoadDistantAsset(const TSoftObjectPtr<T>& Reference)
{
	return Reference.IsNull() ? nullptr : Reference.LoadSynchronous();
}

bool IsPoolrooms(const UOstrelLevelTheme& Theme)
{
	return Theme.GetResolvedLevelArchetype() == EOstrelLevelArchetype::Poolrooms;
}

// Pool levels whose distant walls stand in their own cells: the shell then only needs to reach past them.
bool HasPoolMazeWalls(const UOstrelLevelTheme& Theme)
{
	return IsPoolrooms(Theme) && Theme.bEnableDistantMazeWalls && Theme.SupportsDistantMazeWalls();
}

// Compares axis by axis rather than by distance, so float noise in a recomputed centre does not
// count as a move. A step to the next cell shifts an axis by a whole room size, far above the
// tolerance of 0.01.
bool IsNearlySame(const FVector& A, const FVector& B)
{
	return FMath::Abs(A.X - B.X) <= CacheTolerance && FMath::Abs(A.Y - B.Y) <= CacheTolerance && FMath::Abs(A.Z - B.Z) <= CacheTolerance;
}

// A flat mesh the shell and the pool ceilings can stretch: positive extents in X and Y.
bool HasPlaneExtent(const UStaticMesh* Mesh)
{
	return Mesh && Mesh->GetBounds().BoxExtent.X > 0.0 && Mesh->GetBounds().BoxExtent.Y > 0.0;
}

// For meshes that are stretched to a size on all three axes. Their half extents become divisors
// when a scale is worked out, so a zero on any axis has to be refused here.
bool HasVolumeExtent(const UStaticMesh* Mesh)
{
	return HasPlaneExtent(Mesh) && Mesh->GetBounds().BoxExtent.Z > 0.0;
}

// Gives null for a dead component and for one that carries a plain material. Callers then skip
// their parameter writes, so a material asset shared with real rooms is never modified from here.
UMaterialInstanceDynamic* GetSlotInstance(const UPrimitiveComponent* Component)
{
	return IsLive(Component) ? Cast<UMaterialInstanceDynamic>(Component->GetMaterial(0)) : nullptr;
}

void SetVisibleWithChildren(USceneComponent* Component, bool bVisible)
{
	if (IsLive(Component) && Component->GetVisibleFlag() != bVisible)
	{
		Component->SetVisibility(bVisible, true);
	}
}

// The transforms are in world space (the last argument), and no instance indices are asked for. An
// empty list leaves the component without instances, and a missing component is passed over, so
// callers need not check whether the lamps or end walls exist.
void ReplaceInstances(UInstancedStaticMeshComponent* Component, const TArray<FTransform>& Transforms)
{
	if (IsLive(Component))
	{
		Component->ClearInstances();
		Component->AddInstances(Transforms, false, true);
	}
}

// Packs the four walls into one integer that can be cached per cell: north 1, south 2, east 4,
// west 8. A cell with north and west walls gives 1 | 8 = 9. BuildDistantMazeWalls tests 1 and 4
// directly, so these values must stay in step with it.
int32 ToWallBits(const FOstrelWallFlags& Walls)
{
	return (Walls.bNorth ? 1 : 0) | (Walls.bSouth ? 2 : 0) | (Walls.bEast ? 4 : 0) | (Walls.bWest ? 8 : 0);
}
} // namespace

// The last three flags are plain member writes that do not refresh an already registered
// component, so CreateDistantShellPlanes calls this before RegisterComponent.
void AOstrelLevelGenerator::MakeDistantSceneryOnly(UPrimitiveComponent& Component)
{
	Component.SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Component.SetGenerateOverlapEvents(false);
	Component.SetCastShadow(false);
	Component.bAffectDynamicIndirectLighting = false;
	Component.bAffectDistanceFieldLighting = false;
	Component.bEmissiveLightSource = false;
}

// The first local controller decides: its pawn is returned even when it is null, and later local
// controllers are not asked. Null therefore means either no local controller or one that currently
// has no pawn.
APawn* AOstrelLevelGenerator::FindLocalViewerPawn(const UWorld& World)
{
	for (FConstPlayerControllerIterator It = World.GetPlayerControllerIterator(); It; ++It)
	{
		const APlayerController* Controller = It->Get();
		if (Controller && Controller->IsLocalController())
		{
			return Controller->GetPawn();
		}
	}
	return nullptr;
}

APawn* AOstrelLevelGenerator::GetLocalViewerPawn() const
{
	const UWorld* World = GetWorld();
	APawn* Viewer = World ? FindLocalViewerPawn(*World) : nullptr;
	// The cached pawn stands in only in a standalone game, where no other player's pawn could be
	// taken for the local viewer. In a networked game a missing pawn stays null, and
	// UpdateDistantIndoorShell then clears the scenery.
	if (!Viewer && GetNetMode() == NM_Standalone)
	{
		Viewer = CachedPlayerPawn.Get();
	}
	return Viewer;
}

// Runs in a fixed order: find the viewer's theme and layer, load the assets, build walls and
// lamps, build pool ceilings, then create or move the planes. The walls come before the pool
// ceilings because the latter reuse the cell list and viewer position the wall build stored. Each
// stage keeps its own record of what it was last built for, so a call with nothing changed costs
// little more than the comparisons.
void AOstrelLevelGenerator::UpdateDistantIndoorShell()
{
	UWorld* World = GetWorld();
	if (GetNetMode() == NM_DedicatedServer || !World)
	{
		ClearDistantIndoorShell();
		return;
	}

	// The viewer and its level.
	APawn* Viewer = GetLocalViewerPawn();
	// A viewer with its own theme state uses that state's theme, layer and height. Without one,
	// the generator's current values apply. All three must come from the same source, or the
	// scenery would be placed for one level at the height of another.
	const FPlayerThemeState* State = Viewer ? FindPlayerThemeState(Viewer) : nullptr;
	UOstrelLevelTheme* Theme = State ? State->CurrentTheme.LoadSynchronous() : CurrentTheme.Get();
	const int32 Layer = State ? State->LayerIndex : ActiveLayerIndex;
	if (!Viewer || !Theme || !Theme->bEnableDistantIndoorShell || !Theme->SupportsDistantIndoorShell())
	{
		ClearDistantIndoorShell();
		return;
	}

	// The centre of the viewer's cell at its floor.
	const double S = Theme->RoomSize;
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	// Snapping to the middle of the cell keeps Centre constant while the viewer walks about inside
	// it, which is what lets the caches below hold. With a room size of 400 and an origin of 0, a
	// viewer at X = 1000 is in cell 2, whose centre is (2 + 0.5) * 400 = 1000; at X = 1150 the
	// centre is still 1000.
	const FIntPoint Cell = GetCellOfLocation(Viewer->GetActorLocation(), S);
	const double FloorZ = (State ? State->LevelZOffset : CurrentLevelZOffset) + FloorZOffset + Origin.Z;
	const FVector Centre(Origin.X + (Cell.X + 0.5) * S, Origin.Y + (Cell.Y + 0.5) * S, FloorZ);
	const bool bVisible = !IsLayerInBlackout(Layer);
	// Must come before the builders, which fetch theme assets with Get() and load nothing
	// themselves. A theme asset newly used below also has to be added to the loads in this method.
	if (!PrepareDistantIndoorAssets(*Theme))
	{
		return;
	}

	BuildDistantMazeWalls(Theme, Centre, Layer, bVisible, FVector2D(Viewer->GetActorLocation().X, Viewer->GetActorLocation().Y));
	UpdateDistantPoolProxies(Theme, Centre, Layer, bVisible);

	// A blackout hides the planes and brings the same ones back; their lighting follows.
	for (UStaticMeshComponent* Plane : DistantIndoorShell)
	{
		if (IsLive(Plane) && Plane->GetVisibleFlag() != bVisible)
		{
			Plane->SetVisibility(bVisible, true);
			if (UMaterialInstanceDynamic* Instance = GetSlotInstance(Plane))
			{
				Instance->SetScalarParameterValue(DistantLightName, bVisible ? 1.0f : 0.0f);
			}
		}
	}

	// Placed already for this theme, cell and extent: nothing to do.
	const double Extent = GetDistantShellExtent(*Theme);
	// The six planes are treated as one set. If one has been destroyed or the array is short, the
	// rest are destroyed too and all six are made again, because PlaceDistantShell addresses them
	// by fixed index.
	const bool bPlanesLive = DistantIndoorShell.Num() == ShellPlaneCount &&
							 !DistantIndoorShell.ContainsByPredicate([](const TObjectPtr<UStaticMeshComponent>& Plane) { return !IsLive(Plane.Get()); });
	if (bPlanesLive && DistantShellTheme.Get() == Theme && IsNearlySame(Centre, DistantShellCentre) &&
		FMath::Abs(Extent - DistantShellExtent) <= CacheTolerance)
	{
		return;
	}
	if (!bPlanesLive)
	{
		DestroyAll(DistantIndoorShell);
		if (!CreateDistantShellPlanes(*Theme, bVisible))
		{
			return;
		}
	}
	PlaceDistantShell(*Theme, Centre, Layer, Extent, bVisible);
}

// The half size of the shell, measured from the viewer's cell centre. The render radius case keeps
// a margin of three cells and a minimum of six: a radius of 2 gives 6 rooms and a radius of 5
// gives 8. Since the result can change with RenderRadius, the caller compares it as part of its
// cache check.
double AOstrelLevelGenerator::GetDistantShellExtent(const UOstrelLevelTheme& Theme) const
{
	const double S = Theme.RoomSize;
	if (HasPoolMazeWalls(Theme))
	{
		return 34.0 * S;
	}
	const EOstrelLevelArchetype Archetype = Theme.GetResolvedLevelArchetype();
	if (Archetype == EOstrelLevelArchetype::Poolrooms || Archetype == EOstrelLevelArchetype::PartyMaze)
	{
		return (RenderRadius < 3 ? 6 : RenderRadius + 3) * S;
	}
	return 64000.0;
}

// Chooses one material each for floor, ceiling and walls, with later choices overriding earlier
// ones: the room materials, the shared distant material, the separate floor and ceiling materials,
// then the maze wall material for pool levels. A distant material that is named but not in memory
// makes this return false instead of falling back. No plane has been created by then, so the next
// update simply tries again.
bool AOstrelLevelGenerator::CreateDistantShellPlanes(const UOstrelLevelTheme& Theme, bool bVisible)
{
	UStaticMesh* Mesh = Theme.DistantIndoorPlaneMesh.Get();
	UMaterialInterface* Floor = Theme.FloorMaterial.Get();
	UMaterialInterface* Ceiling = Theme.CeilingMaterial.Get();
	UMaterialInterface* Wall = Theme.WallMaterial.Get();
	const bool bShared = !Theme.DistantIndoorMaterial.IsNull();
	if (bShared)
	{
		UMaterialInterface* Distant = Theme.DistantIndoorMaterial.Get();
		if (!Distant)
		{
			return false;
		}
		Floor = Ceiling = Wall = Distant;
	}
	const bool bOwnFloor = !Theme.DistantIndoorFloorMaterial.IsNull();
	const bool bOwnCeiling = !Theme.DistantIndoorCeilingMaterial.IsNull();
	if (bOwnFloor)
	{
		Floor = Theme.DistantIndoorFloorMaterial.Get();
	}
	if (bOwnCeiling)
	{
		Ceiling = Theme.DistantIndoorCeilingMaterial.Get();
	}
	if (HasPoolMazeWalls(Theme))
	{
		Wall = Theme.DistantMazeWallMaterial.Get();
	}
	if (!HasPlaneExtent(Mesh) || !Floor || !Ceiling || !Wall)
	{
		return false;
	}

	// Floor, ceiling, then the four walls; a material of the distant set gets an instance of its own to tune.
	for (int32 Index = 0; Index < ShellPlaneCount; ++Index)
	{
		UMaterialInterface* Material = Index == 0 ? Floor : (Index == 1 ? Ceiling : Wall);
		// Planes that reuse a room's own material get it directly, without an instance, so the
		// parameter writes in PlaceDistantShell skip them and the real rooms keep their look.
		const bool bInstance = bShared || (Index == 0 && bOwnFloor) || (Index == 1 && bOwnCeiling);
		UStaticMeshComponent* Plane = NewObject<UStaticMeshComponent>(this);
		Plane->SetMobility(EComponentMobility::Movable);
		Plane->SetStaticMesh(Mesh);
		Plane->SetCustomPrimitiveDataFloat(FadeDataIndex, 1.0f);
		Plane->SetMaterial(0, bInstance ? UMaterialInstanceDynamic::Create(Material, this) : Material);
		Plane->SetVisibility(bVisible, true);
		MakeDistantSceneryOnly(*Plane);
		// Placed in world space from the viewer's layer, so the planes keep world coordinates as their own.
		Plane->SetAbsolute(true, true, true);
		Plane->SetupAttachment(GetRootComponent());
		Plane->RegisterComponent();
		DistantIndoorShell.Add(Plane);
	}
	// Only the theme is recorded here. Centre and extent are recorded by PlaceDistantShell, which
	// the caller runs straight after a successful creation.
	DistantShellTheme = &Theme;
	return true;
}

// Expects six live planes whose mesh has positive X and Y extents, as UpdateDistantIndoorShell and
// CreateDistantShellPlanes ensure. The order is fixed: 0 is the floor, 1 the ceiling and 2 to 5
// the walls towards +X, +Y, -X and -Y.
void AOstrelLevelGenerator::PlaceDistantShell(const UOstrelLevelTheme& Theme, const FVector& Centre, int32 LayerIndex, double Extent, bool bVisible)
{
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	const double S = Theme.RoomSize;
	const bool bHallway = Theme.UsesLinearHallway();
	const bool bPoolrooms = IsPoolrooms(Theme);
	double CentreX = Centre.X;
	double CentreY = Centre.Y;
	double HalfX = Extent;
	double HalfY = Extent;

	// A hallway's shell is fitted to its corridor, along its length only as far as the viewer's reach.
	if (bHallway)
	{
		const FLevelLayerInfo* Layer =
			LevelLayers.FindByPredicate([LayerIndex](const FLevelLayerInfo& Info) { return Info.LayerIndex == LayerIndex; });
		const int32 StartX = Layer ? Layer->StartingGridX : ActiveStartGridX;
		const int32 StartY = Layer ? Layer->StartingGridY : ActiveStartGridY;
		const double First = Origin.Y + StartY * S;
		const double Last = First + GetHallwayLengthInCells(Theme) * S;
		// Both ends are clamped to the corridor, so the planes do not stick out past it. For a
		// corridor from 0 to 20000 with the viewer at 1000 and an extent of 64000, Low is 0 and
		// High 20000, giving a centre of 10000 and a half length of 10000. If the viewer is so far
		// outside that both ends clamp to one point, the minimum of 1 keeps the scale from
		// becoming zero.
		const double Low = FMath::Clamp(Centre.Y - Extent, First, Last);
		const double High = FMath::Clamp(Centre.Y + Extent, First, Last);
		CentreY = (Low + High) / 2.0;
		HalfY = FMath::Max((High - Low) / 2.0, 1.0);
		CentreX = Origin.X + (StartX + 0.5) * S;
		HalfX = Theme.HallwayInteriorWidthUnits * 0.5 + 2.0;
	}

	// The two horizontal planes: under the deepest floor and over the highest ceiling.
	const double FloorZ = Centre.Z;
	// Pools and the abandoned hallway have floors below the normal level, and the plane has to lie
	// beneath them or it would cut through their sunken parts. The extra 2 units keep it from
	// coinciding with a floor at exactly that depth.
	const double Deepest = bPoolrooms && Theme.bSpawnDeepPools ? Theme.DeepPoolDepth : (bHallway && Theme.bAbandonedHallway ? 180.0 : 0.0);
	const double FloorPlaneZ = FloorZ - Deepest - 2.0;
	const double HighestCeiling = GetThemeCeilingHeightRange(&Theme).Value;
	double CeilingPlaneZ = 0.0;
	// Centre.Z already contains FloorZOffset, so the first two branches subtract it again to
	// measure heights from the level's base. With FloorZ and FloorZOffset both 10, a wall height
	// of 300 and a highest ceiling of 400, ceiling bays give 402, blended lighting gives 296, and
	// a pool level in the last branch gives 10 + 2 + 400 = 412.
	if (bPoolrooms && Theme.bPoolroomsCeilingBays)
	{
		CeilingPlaneZ = FloorZ - FloorZOffset + HighestCeiling + 2.0;
	}
	else if (Theme.bBlendDistantCeilingLighting)
	{
		CeilingPlaneZ = FloorZ - FloorZOffset + Theme.WallHeight - 4.0;
	}
	else
	{
		const bool bTallest = bPoolrooms || (bHallway && Theme.bVariableCeilingHeight);
		CeilingPlaneZ = FloorZ + 2.0 + (bTallest ? FMath::Max(static_cast<double>(Theme.WallHeight), HighestCeiling) : Theme.WallHeight);
	}
	// UpdateDistantPoolProxies stretches the authored ceiling tile to twice its height, which
	// makes it four half extents thick. The plane is raised by that thickness to stay above the
	// tiles: a half extent of 10 lifts it by 40.
	if (bPoolrooms && Theme.bContinueAuthoredCeilingMesh)
	{
		if (const UStaticMesh* Authored = Theme.CeilingMesh.Get())
		{
			CeilingPlaneZ += 4.0 * Authored->GetBounds().BoxExtent.Z;
		}
	}

	// Floor, ceiling and the four walls facing in from the shell's edges.
	const FVector MeshExtent = DistantIndoorShell[0]->GetStaticMesh()->GetBounds().BoxExtent;
	const double Height = CeilingPlaneZ - FloorPlaneZ;
	const double MiddleZ = (FloorPlaneZ + CeilingPlaneZ) / 2.0;
	// BoxExtent is a half size, so a half length divided by it gives the scale. A HalfX of 6400
	// over a mesh extent of 50 gives 128.
	const FVector PlaneScale(HalfX / MeshExtent.X, HalfY / MeshExtent.Y, 1.0);
	DistantIndoorShell[0]->SetWorldTransform(FTransform(FRotator::ZeroRotator, FVector(CentreX, CentreY, FloorPlaneZ), PlaneScale));
	// A pitch of 180 degrees turns the plane over, so that its upper face looks down into the
	// level.
	DistantIndoorShell[1]->SetWorldTransform(FTransform(FRotator(180.0, 0.0, 0.0), FVector(CentreX, CentreY, CeilingPlaneZ), PlaneScale));
	for (int32 Side = 0; Side < 4; ++Side)
	{
		const double Yaw = Side * 90.0;
		const bool bAcrossX = Side % 2 == 0;
		const double Distance = bAcrossX ? HalfX : HalfY;
		const double Along = bAcrossX ? HalfY : HalfX;
		const double Radians = FMath::DegreesToRadians(Yaw);
		// Rounding leaves exactly -1, 0 or 1, so a wall shifts along one axis and stays centred on
		// the other. Side 1, at 90 degrees, moves by HalfY in Y and by nothing in X.
		const FVector Location(CentreX + std::round(FMath::Cos(Radians)) * Distance, CentreY + std::round(FMath::Sin(Radians)) * Distance, MiddleZ);
		// With a pitch of 90 degrees the mesh's X axis stands upright and its Y axis runs along
		// the wall. X therefore takes the height, a full size and so divided by twice the extent,
		// while Y takes the half length.
		const FVector Scale(Height / (2.0 * MeshExtent.X), Along / MeshExtent.Y, 1.0);
		DistantIndoorShell[2 + Side]->SetWorldTransform(FTransform(FRotator(90.0, Yaw, 0.0), Location, Scale));
	}

	// The materials tile by world size and fade into the level's fog.
	for (int32 Index = 0; Index < ShellPlaneCount; ++Index)
	{
		UMaterialInstanceDynamic* Instance = GetSlotInstance(DistantIndoorShell[Index]);
		if (!Instance)
		{
			continue;
		}
		const bool bHorizontal = Index < 2;
		const double Along = (Index - 2) % 2 == 0 ? HalfY : HalfX;
		// The factors differ because the inputs do: 0.1 of a half length equals 0.05 of the full
		// length, which matches the 0.05 applied to the wall height. A floor with a HalfX of 6400
		// gets 640. For walls the first component is the vertical one, following the mesh's
		// upright X axis.
		const FLinearColor TileScale = bHorizontal ? FLinearColor(0.1 * HalfX, 0.1 * HalfY, 0.0f, 0.0f)
												   : FLinearColor(0.05 * Theme.WallHeight, 0.1 * Along, 0.0f, 0.0f);
		Instance->SetVectorParameterValue(TileScaleName, TileScale);
		Instance->SetScalarParameterValue(RoomSizeName, Theme.RoomSize);
		Instance->SetScalarParameterValue(FloorZName, static_cast<float>(FloorPlaneZ));
		Instance->SetScalarParameterValue(WallHeightName, Theme.WallHeight);
		Instance->SetScalarParameterValue(DistantLightName, bVisible ? 1.0f : 0.0f);
		Instance->SetVectorParameterValue(DistanceTintName, Theme.VoidFogColor);
		Instance->SetVectorParameterValue(RoomOriginName, FLinearColor(Origin.X, Origin.Y, 0.0f, 0.0f));
	}
	DistantShellCentre = Centre;
	DistantShellExtent = Extent;
}

// Loads once per theme. The clear has to come before the theme is recorded, because
// ClearDistantIndoorShell resets that record; in the other order each update would clear and load
// again. It also removes the previous theme's planes, walls and ceilings, whose materials and
// meshes no longer fit.
bool AOstrelLevelGenerator::PrepareDistantIndoorAssets(const UOstrelLevelTheme& Theme)
{
	if (DistantAssetsTheme.Get() == &Theme)
	{
		return true;
	}
	ClearDistantIndoorShell();
	DistantAssetsTheme = &Theme;
	// The runtime loads content synchronously: what the theme names is in memory (or known missing) on return.
	if (Theme.bContinueAuthoredCeilingMesh)
	{
		LoadDistantAsset(Theme.CeilingMesh);
		LoadDistantAsset(Theme.CeilingEndWallMesh);
	}
	LoadDistantAsset(Theme.DistantIndoorPlaneMesh);
	for (const TSoftObjectPtr<UMaterialInterface>* Material : {&Theme.FloorMaterial, &Theme.CeilingMaterial, &Theme.WallMaterial,
			 &Theme.DistantIndoorMaterial, &Theme.DistantIndoorFloorMaterial, &Theme.DistantIndoorCeilingMaterial})
	{
		LoadDistantAsset(*Material);
	}
	if (Theme.bEnableDistantMazeWalls)
	{
		LoadDistantAsset(Theme.DistantMazeWallMesh);
		LoadDistantAsset(Theme.DistantMazeWallMaterial);
		LoadDistantAsset(Theme.WallMesh);
		LoadDistantAsset(Theme.LightFixtureMesh);
		LoadDistantAsset(Theme.LightFixtureMaterial);
	}
	return true;
}

// Switches the generator to the viewer's layer and theme so that the per-cell queries for walls,
// heights and locations answer for that level. Both callers undo it with RestoreActiveLayer and
// have no return in between; an early exit added there would leave the generator on the wrong
// layer.
void AOstrelLevelGenerator::EnterDistantLayer(UOstrelLevelTheme* Theme, int32 LayerIndex)
{
	SetActiveLayer(LayerIndex);
	CurrentTheme = Theme;
	ResolveThemeAssets();
}

// Uses the generator's RoomSize and not a theme's, so both callers call it after
// EnterDistantLayer.
FIntPoint AOstrelLevelGenerator::GetDistantViewerCell(const FVector& Centre) const
{
	return GetCellOfLocation(Centre, RoomSize);
}

// The member pointer picks which side's wall list to look at. An absent room or one still fading
// in (start time zero or later) has no settled wall, so the distant wall stays until the real one
// is fully shown. One live component on that side is enough.
bool AOstrelLevelGenerator::HasSettledWall(const FRoomData* Room, const TArray<TWeakObjectPtr<USceneComponent>> FRoomData::*Side)
{
	if (!Room || Room->StreamingFadeStartTime >= 0.0)
	{
		return false;
	}
	return (Room->*Side).ContainsByPredicate([](const TWeakObjectPtr<USceneComponent>& Wall) { return IsLive(Wall.Get()); });
}

void AOstrelLevelGenerator::BuildDistantMazeWalls(
	UOstrelLevelTheme* Theme, const FVector& Centre, int32 LayerIndex, bool bVisible, const FVector2D& ViewerPosition)
{
	if (!CurrentTheme || !Theme || !Theme->bEnableDistantMazeWalls || !Theme->SupportsDistantMazeWalls())
	{
		ClearDistantMazeWalls();
		return;
	}
	// Done before the cache check, so a blackout takes effect even when the instances themselves
	// are kept.
	SetVisibleWithChildren(DistantMazeWalls, bVisible);
	SetVisibleWithChildren(DistantMazeFixtures, bVisible);

	// The last build still stands while nothing it depends on changed.
	if (DistantWallsTheme.Get() != Theme)
	{
		ClearDistantMazeWalls();
	}
	else if (IsLive(DistantMazeWalls.Get()) && IsNearlySame(Centre, DistantWallsCentre) && DistantWallsRenderRadius == RenderRadius &&
			 DistantWallsLayer == LayerIndex && DistantWallsRoomCount == LoadedRooms.Num() && DistantWallsBuiltRooms == RoomsBuiltCount &&
			 FVector2D::Distance(ViewerPosition, DistantWallsViewer) < 0.1 * Theme->RoomSize)
	{
		return;
	}

	// The wall mesh must be centred on its pivot, as the instances are placed by their centres.
	UStaticMesh* Mesh = Theme->DistantMazeWallMesh.Get();
	UMaterialInterface* Material = Theme->DistantMazeWallMaterial.Get();
	const UStaticMesh* RoomWall = Theme->WallMesh.Get();
	const FBoxSphereBounds Bounds = Mesh ? Mesh->GetBounds() : FBoxSphereBounds();
	const bool bCentred = FMath::Abs(Bounds.Origin.X) <= 0.1 && FMath::Abs(Bounds.Origin.Y) <= 0.1 && FMath::Abs(Bounds.Origin.Z) <= 0.1;
	if (!HasVolumeExtent(Mesh) || !Material || !RoomWall || !bCentred)
	{
		ClearDistantMazeWalls();
		return;
	}
	if (!IsLive(DistantMazeWalls.Get()))
	{
		DistantMazeWalls = NewMeshComponentLambda(Material, bVisible, Mesh);
		DistantMazeWalls->SetCustomPrimitiveDataFloat(FadeDataIndex, 1.0f);
	}
	if (UMaterialInstanceDynamic* Instance = GetSlotInstance(DistantMazeWalls))
	{
		Instance->SetScalarParameterValue(FloorZName, static_cast<float>(Centre.Z));
		Instance->SetScalarParameterValue(WallHeightName, Theme->WallHeight);
	}

	// Wall measures, as the rooms build theirs.
	const bool bPoolrooms = IsPoolrooms(*Theme);
	const double S = Theme->RoomSize;
	// Each wall is slightly shorter and thinner than a room's, so its faces do not coincide with a
	// real wall standing in the same place. A room thickness of 20 gives 18; below 4 the half
	// applies, so 3 gives 1.5 and the result never reaches zero.
	const double Length = FMath::Max((S - TileOverlap) * Theme->WallLengthOverlap - 2.0, 1.0);
	const double RoomThickness = Theme->WallThickness * 2.0 * RoomWall->GetBounds().BoxExtent.Y;
	const double Thickness = FMath::Max(RoomThickness * 0.5, RoomThickness - 2.0);
	const double TopCeiling = bPoolrooms && Theme->bVariableCeilingHeight ? GetThemeCeilingHeightRange(Theme).Value : Theme->WallHeight;
	const double BaseHeight = TopCeiling + 10.0 - FloorZOffset;

	// Lamps of the distant cells, where the level shows fixtures at all.
	UStaticMesh* FixtureMesh = bPoolrooms ? nullptr : Theme->LightFixtureMesh.Get();
	UMaterialInterface* FixtureMaterial = bPoolrooms ? nullptr : Theme->LightFixtureMaterial.Get();
	// A level without lights still gets lamps if it both shows fixtures without a light and lets
	// them glow. Pool levels have no fixture mesh at this point and so never get any.
	const bool bFixtures = FixtureMesh && FixtureMaterial &&
						   (Theme->LightType != EOstrelLightType::NoLights || (Theme->bShowFixtureWithoutLight && Theme->bFixtureGlowWithoutLight));
	if (!bFixtures)
	{
		DestroyAndForget(DistantMazeFixtures);
	}
	else if (!IsLive(DistantMazeFixtures.Get()))
	{
		DistantMazeFixtures = NewMeshComponentLambda(FixtureMaterial, bVisible, FixtureMesh);
		DistantMazeFixtures->SetMaterial(0, FixtureMaterial);
	}

	EnterDistantLayer(Theme, LayerIndex);
	const FIntPoint ViewerCell = GetDistantViewerCell(Centre);
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	// Where the viewer stands within its cell, as a share of the room size on each axis. With
	// rooms of 400 and an origin of 0, X = 1100 in cell 2 gives 2.75 - 2 = 0.75.
	const FVector2D Fraction((ViewerPosition.X - Origin.X) / S - ViewerCell.X, (ViewerPosition.Y - Origin.Y) / S - ViewerCell.Y);
	TMap<FIntPoint, int32> WallBits;
	// Remembers each cell's walls for this build. The search below and the loop over its result
	// both ask through this function, so a cell's flags are worked out once.
	const auto BitsOf = [this, &WallBits](int32 X, int32 Y)
	{
		const FIntPoint Cell(X, Y);
		if (const int32* Known = WallBits.Find(Cell))
		{
			return *Known;
		}
		return WallBits.Add(Cell, ToWallBits(GetWallFlags(X, Y)));
	};
	const TArray<FIntPoint> Cells = CollectDistantWallSegments(ViewerCell, RenderRadius, BitsOf, Fraction);

	const bool bBays = bPoolrooms && Theme->bPoolroomsCeilingBays;
	const FVector Extent = Bounds.BoxExtent;
	const FBoxSphereBounds FixtureBounds = FixtureMesh ? FixtureMesh->GetBounds() : FBoxSphereBounds();
	const FVector FixtureScale = Theme->LightFixtureScale;
	// Hangs the lamp by the top of its scaled bounds, wherever the mesh has its pivot. With the
	// base at 0, a wall height of 300, bounds centred on the pivot with a half height of 4, a
	// scale of 1 and no offset, the pivot goes to 300 - 5 - 4 - 2 = 289 and the top to 293.
	const double FixtureZ = Centre.Z - FloorZOffset + Theme->WallHeight - 5.0 - (FixtureBounds.Origin.Z + FixtureBounds.BoxExtent.Z) * FixtureScale.Z +
							Theme->LightFixtureZOffset - 2.0;
	TArray<FTransform> Walls;
	TArray<FTransform> Fixtures;
	// One wall of a cell towards its neighbour at (DX, DY), unless a settled room on either side shows it already.
	const auto AddWall = [&](const FIntPoint& Cell, const FVector& CellCentre, int32 DX, int32 DY)
	{
		const double Height = GetSharedWallHeightLambda(Cell.X, Cell.Y, bBays, BaseHeight, DX, DY);
		const double Lowest =
			bBays ? FMath::Min(GetFloodedFloorOffset(Cell.X, Cell.Y), GetFloodedFloorOffset(Cell.X + DX, Cell.Y + DY)) : 0.0;
		const FVector Location = CellCentre + FVector(DX * S / 2.0, DY * S / 2.0, 0.0);
		const FVector Size = DY != 0 ? FVector(Length, Thickness, Height) : FVector(Thickness, Length, Height);
		// The wall's foot sits 2 units below the lower of the two floors. Where both Lowest and
		// FloorZOffset are 0 and the height is the base height, the top ends 8 units above the
		// highest ceiling: 10 added in BaseHeight, less these 2.
		Walls.Add(FTransform(FRotator::ZeroRotator, FVector(Location.X, Location.Y, Centre.Z + Lowest + Height / 2.0 - 2.0),
			FVector(Size.X / (2.0 * Extent.X), Size.Y / (2.0 * Extent.Y), Size.Z / (2.0 * Extent.Z))));
	};
	for (const FIntPoint& Cell : Cells)
	{
		const FRoomData* Room = FindLoadedRoom(MakeRoomKey(Cell.X, Cell.Y, LayerIndex));
		const bool bSettled = Room && Room->StreamingFadeStartTime < 0.0;
		const FVector CellCentre = GetCellWorldLocation(Cell.X, Cell.Y) + FVector(S / 2.0, S / 2.0, 0.0);
		if (bFixtures && !bSettled)
		{
			Fixtures.Add(FTransform(FRotator::ZeroRotator, FVector(CellCentre.X, CellCentre.Y, FixtureZ), FixtureScale));
		}
		// Only the +Y and +X sides are handled, so a wall shared by two cells is added once, by
		// the cell with the lower coordinate. Either neighbour may own the real wall, which is why
		// both rooms are asked before the distant one is placed.
		const int32 Bits = BitsOf(Cell.X, Cell.Y);
		if ((Bits & 1) && !HasSettledWall(Room, &FRoomData::WallComponentsPlusY) &&
			!HasSettledWall(FindLoadedRoom(MakeRoomKey(Cell.X, Cell.Y + 1, LayerIndex)), &FRoomData::WallComponentsMinusY))
		{
			AddWall(Cell, CellCentre, 0, 1);
		}
		if ((Bits & 4) && !HasSettledWall(Room, &FRoomData::WallComponentsPlusX) &&
			!HasSettledWall(FindLoadedRoom(MakeRoomKey(Cell.X + 1, Cell.Y, LayerIndex)), &FRoomData::WallComponentsMinusX))
		{
			AddWall(Cell, CellCentre, 1, 0);
		}
	}
	RestoreActiveLayer();

	ReplaceInstances(DistantMazeWalls, Walls);
	ReplaceInstances(DistantMazeFixtures, Fixtures);
	// The record is written only after a complete build. The failing paths above clear it instead,
	// so the next update tries again.
	DistantWallsTheme = Theme;
	DistantWallsCentre = Centre;
	DistantWallsRenderRadius = RenderRadius;
	DistantWallsLayer = LayerIndex;
	DistantWallsRoomCount = LoadedRooms.Num();
	DistantWallsBuiltRooms = RoomsBuiltCount;
	DistantWallsViewer = ViewerPosition;
	DistantWallCells = Cells;
}

// Works in three passes: ceilings for the cells without a loaded room, then risers between unequal
// ceilings, then end walls under authored ceilings. Edges are gathered during the first pass
// because the later two need the heights of both adjoining cells, including cells that are loaded
// or outside the list.
void AOstrelLevelGenerator::UpdateDistantPoolProxies(UOstrelLevelTheme* Theme, const FVector& Centre, int32 LayerIndex, bool bVisible)
{
	if (!Theme || !IsPoolrooms(*Theme) || !Theme->bVariableCeilingHeight)
	{
		ClearDistantPoolProxies();
		return;
	}
	for (UInstancedStaticMeshComponent* Component : {DistantPoolCeilings.Get(), DistantPoolRisers.Get(), DistantPoolEndWalls.Get()})
	{
		SetVisibleWithChildren(Component, bVisible);
		if (UMaterialInstanceDynamic* Instance = GetSlotInstance(Component))
		{
			Instance->SetScalarParameterValue(DistantLightName, bVisible ? 1.0f : 0.0f);
		}
	}

	// The last build still stands while nothing it depends on changed.
	if (DistantPoolTheme.Get() != Theme)
	{
		ClearDistantPoolProxies();
	}
	else if (IsLive(DistantPoolCeilings.Get()) && IsNearlySame(Centre, DistantPoolCentre) && DistantPoolRenderRadius == RenderRadius &&
			 DistantPoolLayer == LayerIndex && DistantPoolRoomCount == LoadedRooms.Num() && DistantPoolBuiltRooms == RoomsBuiltCount &&
			 DistantPoolViewer == DistantWallsViewer)
	{
		return;
	}

	// Assets: the plane, the distant ceiling material and, for authored ceilings, the room's own ceiling tile.
	UStaticMesh* Plane = Theme->DistantIndoorPlaneMesh.Get();
	UMaterialInterface* Material = Theme->DistantIndoorCeilingMaterial.IsNull() ? Theme->DistantIndoorMaterial.Get()
																					: Theme->DistantIndoorCeilingMaterial.Get();
	const bool bAuthored = Theme->bContinueAuthoredCeilingMesh;
	UStaticMesh* CeilingTile = bAuthored ? Theme->CeilingMesh.Get() : Plane;
	if (!HasPlaneExtent(Plane) || !Material || !HasPlaneExtent(CeilingTile))
	{
		ClearDistantPoolProxies();
		return;
	}
	UStaticMesh* EndWall = bAuthored ? Theme->CeilingEndWallMesh.Get() : nullptr;
	const UStaticMesh* RoomWall = Theme->WallMesh.Get();
	const bool bEndWalls = HasVolumeExtent(EndWall) && HasVolumeExtent(RoomWall);
	if (!IsLive(DistantPoolCeilings.Get()))
	{
		DistantPoolCeilings = NewMeshComponentLambda(Material, bVisible, CeilingTile);
	}
	if (!IsLive(DistantPoolRisers.Get()))
	{
		DistantPoolRisers = NewMeshComponentLambda(Material, bVisible, Plane);
	}
	if (!bEndWalls)
	{
		DestroyAndForget(DistantPoolEndWalls);
	}
	else if (!IsLive(DistantPoolEndWalls.Get()))
	{
		DistantPoolEndWalls = NewMeshComponentLambda(Material, bVisible, EndWall);
	}

	EnterDistantLayer(Theme, LayerIndex);
	const FIntPoint ViewerCell = GetDistantViewerCell(Centre);
	TArray<FIntPoint> Cells;
	// Reusing the wall build's cells keeps ceilings and walls over the same area. When there are
	// none, a disc around the viewer is used instead: a render radius of 4 gives a reach of 7 and
	// 149 cells.
	if (DistantWallsTheme.Get() == Theme && DistantWallsLayer == LayerIndex)
	{
		Cells = DistantWallCells;
	}
	if (Cells.IsEmpty())
	{
		const int32 Reach = FMath::Clamp(RenderRadius + 3, 6, 15);
		for (int32 I = -Reach; I <= Reach; ++I)
		{
			for (int32 J = -Reach; J <= Reach; ++J)
			{
				if (I * I + J * J <= Reach * Reach)
				{
					Cells.Add(FIntPoint(ViewerCell.X + I, ViewerCell.Y + J));
				}
			}
		}
	}
	const auto SquaredDistance = [&ViewerCell](const FIntPoint& Cell)
	{
		const int64 DX = static_cast<int64>(Cell.X) - ViewerCell.X;
		const int64 DY = static_cast<int64>(Cell.Y) - ViewerCell.Y;
		return DX * DX + DY * DY;
	};
	// Nearest cells first, so that the cut below drops the farthest ones. The largest disc, with a
	// reach of 15, has 709 cells and loses 84 of them. Ties are settled by Y and then X, so the
	// same input always keeps the same cells.
	std::sort(Cells.begin(), Cells.end(),
		[&SquaredDistance](const FIntPoint& A, const FIntPoint& B)
		{
			const int64 DA = SquaredDistance(A);
			const int64 DB = SquaredDistance(B);
			return DA != DB ? DA < DB : (A.Y != B.Y ? A.Y < B.Y : A.X < B.X);
		});
	if (Cells.Num() > DistantCellBudget)
	{
		Cells.SetNum(DistantCellBudget);
	}

	// Ceiling heights: one for all cells when every bay shares it.
	const TPair<double, double> Range = GetThemeCeilingHeightRange(Theme);
	// With one shared height there can be no steps, so the viewer's cell answers for every cell
	// and no riser edges are marked.
	const bool bUniform = Theme->bPoolroomsCeilingBays && Range.Key == Range.Value;
	const double UniformHeight = GetCellCeilingHeight(ViewerCell.X, ViewerCell.Y);
	const auto HeightOf = [&](int32 X, int32 Y) { return bUniform ? UniformHeight : static_cast<double>(GetCellCeilingHeight(X, Y)); };
	const double S = Theme->RoomSize;
	// Plain planes are made 4 units larger than a cell so that neighbours overlap and leave no
	// gap. Authored tiles keep the exact cell size.
	const double Tile = bAuthored ? S : S + 4.0;
	const double BaseZ = Centre.Z - FloorZOffset;
	const FBoxSphereBounds TileBounds = CeilingTile->GetBounds();
	const FVector PlaneExtent = Plane->GetBounds().BoxExtent;

	// The ceiling of every unloaded cell; the edges that may need a riser or an end wall are marked as they come.
	TArray<FTransform> Ceilings;
	TArray<FIntVector> RiserEdges;
	TSet<FIntVector> MarkedEdges;
	TArray<FIntPoint> EndWallCells;
	TSet<FIntPoint> MarkedEndWalls;
	const auto MarkEdge = [&RiserEdges, &MarkedEdges](int32 X, int32 Y, int32 Axis)
	{
		const FIntVector Edge(X, Y, Axis);
		if (!MarkedEdges.Contains(Edge))
		{
			MarkedEdges.Add(Edge);
			RiserEdges.Add(Edge);
		}
	};
	const auto MarkEndWall = [&EndWallCells, &MarkedEndWalls](int32 X, int32 Y)
	{
		const FIntPoint Cell(X, Y);
		if (!MarkedEndWalls.Contains(Cell))
		{
			MarkedEndWalls.Add(Cell);
			EndWallCells.Add(Cell);
		}
	};
	for (const FIntPoint& Cell : Cells)
	{
		// A loaded room is skipped even while its walls are still fading, unlike in the wall
		// build, where the distant wall waits until the room has settled.
		if (FindLoadedRoom(MakeRoomKey(Cell.X, Cell.Y, LayerIndex)))
		{
			continue;
		}
		const FVector CellCentre = GetCellWorldLocation(Cell.X, Cell.Y) + FVector(S / 2.0, S / 2.0, 0.0);
		const double Underside = BaseZ + HeightOf(Cell.X, Cell.Y) - 3.0;
		if (bAuthored)
		{
			const FVector Scale(S / (2.0 * TileBounds.BoxExtent.X), S / (2.0 * TileBounds.BoxExtent.Y), 2.0);
			const FVector Location = OstrelPiecePlacement::PlaceByBounds(*CeilingTile, CellCentre, Underside, FRotator::ZeroRotator, Scale);
			Ceilings.Add(FTransform(FRotator::ZeroRotator, Location, Scale));
		}
		else
		{
			const FVector Scale(Tile / (2.0 * PlaneExtent.X), Tile / (2.0 * PlaneExtent.Y), 1.0);
			Ceilings.Add(FTransform(FRotator(180.0, 0.0, 0.0), FVector(CellCentre.X, CellCentre.Y, Underside), Scale));
		}
		if (bEndWalls)
		{
			const FOstrelWallFlags Walls = GetWallFlags(Cell.X, Cell.Y);
			if (Walls.bNorth)
			{
				MarkEndWall(Cell.X, Cell.Y);
			}
			if (Walls.bSouth)
			{
				MarkEndWall(Cell.X, Cell.Y - 1);
			}
		}
		if (!bUniform)
		{
			// Axis 0 is the edge on a cell's +Y side, axis 1 the one on its +X side.
			MarkEdge(Cell.X, Cell.Y, 0);
			MarkEdge(Cell.X, Cell.Y - 1, 0);
			MarkEdge(Cell.X, Cell.Y, 1);
			MarkEdge(Cell.X - 1, Cell.Y, 1);
		}
	}

	// A vertical plane closes each step between two ceilings of different heights.
	TArray<FTransform> Risers;
	for (const FIntVector& Edge : RiserEdges)
	{
		const bool bAlongX = Edge.Z == 0;
		const double Own = HeightOf(Edge.X, Edge.Y);
		const double Other = bAlongX ? HeightOf(Edge.X, Edge.Y + 1) : HeightOf(Edge.X + 1, Edge.Y);
		if (FMath::Abs(Own - Other) < 0.1)
		{
			continue;
		}
		const FVector CellCentre = GetCellWorldLocation(Edge.X, Edge.Y) + FVector(S / 2.0, S / 2.0, 0.0);
		const FVector Location = CellCentre + (bAlongX ? FVector(0.0, S / 2.0, 0.0) : FVector(S / 2.0, 0.0, 0.0));
		// The extra 8 units let a riser reach past both ceilings. For heights of 300 and 400 it is
		// 108 tall and centred at 347 above the base, so it spans 293 to 401 while the undersides
		// lie at 297 and 397.
		const FVector Scale((FMath::Abs(Own - Other) + 8.0) / (2.0 * PlaneExtent.X), Tile / (2.0 * PlaneExtent.Y), 1.0);
		Risers.Add(FTransform(FRotator(90.0, bAlongX ? 90.0 : 0.0, 0.0), FVector(Location.X, Location.Y, BaseZ + (Own + Other) / 2.0 - 3.0), Scale));
	}

	// End walls stand on the +Y edge of their cell, from the floor up to the higher of the two ceilings.
	TArray<FTransform> EndWalls;
	if (bEndWalls)
	{
		const double RoomThickness = Theme->WallThickness * 2.0 * RoomWall->GetBounds().BoxExtent.Y;
		const double Thickness = FMath::Max(RoomThickness - 0.4, RoomThickness * 0.5);
		for (const FIntPoint& Cell : EndWallCells)
		{
			// A south wall was marked on the cell below it, so the edge here always lies between
			// this cell and the one at Y + 1. Taking the higher ceiling leaves no opening above
			// the wall on the taller side.
			const double Top = BaseZ + FMath::Max(HeightOf(Cell.X, Cell.Y), HeightOf(Cell.X, Cell.Y + 1));
			const double Bottom = Centre.Z - 2.0;
			const FVector Scale = OstrelPiecePlacement::ScaleToSize(*EndWall, FVector(S, Thickness, FMath::Max(Top - Bottom, 1.0)));
			const FVector Edge = GetCellWorldLocation(Cell.X, Cell.Y) + FVector(S / 2.0, S, 0.0);
			const FVector Location =
				OstrelPiecePlacement::CentreByBounds(*EndWall, FVector(Edge.X, Edge.Y, (Top + Bottom) / 2.0), FRotator::ZeroRotator, Scale);
			EndWalls.Add(FTransform(FRotator::ZeroRotator, Location, Scale));
		}
	}

	ReplaceInstances(DistantPoolCeilings, Ceilings);
	ReplaceInstances(DistantPoolRisers, Risers);
	ReplaceInstances(DistantPoolEndWalls, EndWalls);
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	for (UInstancedStaticMeshComponent* Component : {DistantPoolCeilings.Get(), DistantPoolRisers.Get(), DistantPoolEndWalls.Get()})
	{
		if (UMaterialInstanceDynamic* Instance = GetSlotInstance(Component))
		{
			Instance->SetVectorParameterValue(TileScaleName, FLinearColor(0.05f * Theme->RoomSize, 0.05f * Theme->RoomSize, 0.0f, 0.0f));
			Instance->SetScalarParameterValue(RoomSizeName, Theme->RoomSize);
			Instance->SetVectorParameterValue(RoomOriginName, FLinearColor(Origin.X, Origin.Y, 0.0f, 0.0f));
			Instance->SetScalarParameterValue(DistantLightName, bVisible ? 1.0f : 0.0f);
		}
	}
	// Comes after the last height, wall and location query, all of which depend on the layer
	// entered above.
	RestoreActiveLayer();
	DistantPoolTheme = Theme;
	DistantPoolCentre = Centre;
	DistantPoolRenderRadius = RenderRadius;
	DistantPoolLayer = LayerIndex;
	DistantPoolRoomCount = LoadedRooms.Num();
	DistantPoolBuiltRooms = RoomsBuiltCount;
	DistantPoolViewer = DistantWallsViewer;
}

// Moves each loading room's fade forward and writes it to the same custom data slot that the
// distant planes and walls hold at 1. A negative start time marks a room as settled, and
// HasSettledWall relies on that.
void AOstrelLevelGenerator::UpdateWallStreamingFades()
{
	const UWorld* World = GetWorld();
	if (GetNetMode() == NM_DedicatedServer || !World)
	{
		return;
	}
	const double Now = World->GetTimeSeconds();
	TArray<FRoomData*> Finished;
	for (TPair<int64, FRoomData>& Pair : LoadedRooms)
	{
		FRoomData& Room = Pair.Value;
		if (Room.StreamingFadeStartTime < 0.0)
		{
			continue;
		}
		// The minimum of 0.1 seconds prevents a division by zero. The curve below starts and ends
		// gently: a quarter of the way through gives 0.0625 * 2.5 = 0.156, and halfway gives 0.5.
		const double Duration = FMath::Max(static_cast<double>(Room.StreamingFadeDuration), 0.1);
		const double Progress = FMath::Clamp((Now - Room.StreamingFadeStartTime) / Duration, 0.0, 1.0);
		const float Shown = static_cast<float>(Progress * Progress * (3.0 - 2.0 * Progress));
		for (const TWeakObjectPtr<UPrimitiveComponent>& Component : Room.StreamingFadeComponents)
		{
			if (IsLive(Component.Get()))
			{
				Component->SetCustomPrimitiveDataFloat(FadeDataIndex, Shown);
			}
		}
		if (Progress >= 1.0)
		{
			Finished.Add(&Room);
		}
	}
	// A settled room's walls take over from the distant ones, and from a neighbour's facing wall.
	for (FRoomData* Room : Finished)
	{
		Room->StreamingFadeStartTime = -1.0;
		Room->StreamingFadeComponents.Empty();
		RefreshNeighbourRooms(Room->GridX, Room->GridY, Room->LayerIndex);
		// No real room count is negative, so this forces the next wall build. The end of a fade
		// does not change the number of loaded rooms, and the cache would otherwise keep the
		// distant walls standing inside the real ones.
		DistantWallsRoomCount = -1;
	}
}

// Also forgets which theme's assets were prepared, so the next update with a valid viewer loads
// them again. Every clear leaves the state as if nothing had been built, and repeated calls do no
// harm.
void AOstrelLevelGenerator::ClearDistantIndoorShell()
{
	DistantAssetsTheme.Reset();
	ClearDistantMazeWalls();
	ClearDistantPoolProxies();
	DestroyAll(DistantIndoorShell);
	DistantShellTheme.Reset();
	DistantShellCentre = FVector::ZeroVector;
	DistantShellExtent = 0.0;
}

void AOstrelLevelGenerator::ClearDistantMazeWalls()
{
	DestroyAndForget(DistantMazeWalls);
	DestroyAndForget(DistantMazeFixtures);
	DistantWallsTheme.Reset();
	// The pool ceilings borrow this list, so it is emptied along with the theme record. They then
	// fall back to their own disc of cells.
	DistantWallCells.Empty();
	DistantWallsRenderRadius = -1;
}

void AOstrelLevelGenerator::ClearDistantPoolProxies()
{
	DestroyAndForget(DistantPoolCeilings);
	DestroyAndForget(DistantPoolRisers);
	DestroyAndForget(DistantPoolEndWalls);
	DistantPoolTheme.Reset();
	DistantPoolRenderRadius = -1;
	DistantPoolLayer = -1;
	DistantPoolRoomCount = -1;
	DistantPoolBuiltRooms = -1;
}
