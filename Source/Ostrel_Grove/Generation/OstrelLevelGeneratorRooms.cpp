// Building a cell's room, phase by phase, and the room-level queries: exits near a pawn, wall and outlet placement,
// supply surfaces. Every machine builds the same pieces for the same cell; each seeded decision takes a fixed draw of
// its own fresh stream, so the order rooms are built in never changes one.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/PrimitiveCollisionBatch.h"
#include "Engine/World/LevelStreamingDynamic.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelNavigationBounds.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"
#include "PhysicsCore/CollisionShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Exits within this horizontal distance of a pawn take it (200 cm, squared).
constexpr double ExitReachSquared = 40000.0;

// A special room spans at most this many cells a side (51 km at the largest room size).
constexpr int32 MaxSpecialRoomGridSize = 64;

const FName WalkableTag(TEXT("GeneratedWalkable"));
} // namespace

TArray<FIntPoint> AOstrelLevelGenerator::GatherCellsAround(int32 CenterX, int32 CenterY, int32 Radius) const
{
	TArray<FIntPoint> Cells;
	Cells.Reserve((2 * Radius + 1) * (2 * Radius + 1));
	const int64 RadiusSquared = static_cast<int64>(Radius) * Radius;
	for (int32 DX = -Radius; DX <= Radius; ++DX)
	{
		for (int32 DY = -Radius; DY <= Radius; ++DY)
		{
			if (static_cast<int64>(DX) * DX + static_cast<int64>(DY) * DY > RadiusSquared)
			{
				continue;
			}
			const FIntPoint Cell(CenterX + DX, CenterY + DY);
			if (bLinearHallway && !IsCellInsideHallway(Cell.X, Cell.Y))
			{
				continue;
			}
			Cells.Add(Cell);
		}
	}
	const auto DistanceSquared = [CenterX, CenterY](const FIntPoint& Cell)
	{
		const int64 DX = static_cast<int64>(Cell.X) - CenterX;
		const int64 DY = static_cast<int64>(Cell.Y) - CenterY;
		return DX * DX + DY * DY;
	};
	std::stable_sort(Cells.begin(), Cells.end(),
		[&DistanceSquared](const FIntPoint& A, const FIntPoint& B) { return DistanceSquared(A) < DistanceSquared(B); });
	return Cells;
}

void AOstrelLevelGenerator::GenerateFirstRooms()
{
	for (const FIntPoint& Cell : GatherCellsAround(ActiveStartGridX, ActiveStartGridY, RenderRadius + 2))
	{
		if (!IsRoomLoaded(Cell.X, Cell.Y))
		{
			GenerateRoom(Cell.X, Cell.Y);
		}
	}
}

void AOstrelLevelGenerator::GenerateRoom(int32 GridX, int32 GridY)
{
	// Cells outside the level, loaded, outside the hallway or given to a special room get nothing.
	if (!IsCellInsideLevel(GridX, GridY, ActiveLayerIndex) || IsRoomLoaded(GridX, GridY) || (bLinearHallway && !IsCellInsideHallway(GridX, GridY)) ||
		IsSpecialRoomCell(GridX, GridY) || TrySpawnSpecialRoom(GridX, GridY))
	{
		return;
	}
	const UOstrelLevelTheme* Theme = CurrentTheme;
	// The room's collision enters the world in one piece when it is built.
	FPrimitiveCollisionBatch RoomCollision(GetWorld());

	// Outdoor terrain cells are only their ground chunk.
	if (ThemeCache.Outdoor.bOutdoorLevel && ThemeCache.Outdoor.bProceduralTerrain)
	{
		FRoomData& Chunk = LoadedRooms.FindOrAdd(GetRoomKey(GridX, GridY));
		Chunk.GridX = GridX;
		Chunk.GridY = GridY;
		Chunk.LayerIndex = ActiveLayerIndex;
		Chunk.bBuilt = true;
		GenerateTerrainChunk(GridX, GridY, Chunk);
		++RoomsBuiltCount;
		return;
	}

	// Wall flags; the 3 x 3 cells around the start are open unless the level's layout is fixed.
	FOstrelRoomBuild Build;
	Build.X = GridX;
	Build.Y = GridY;
	Build.Walls = GetWallFlags(GridX, GridY);
	if (IsNearSpawnCell(GridX, GridY) && !bLinearHallway && (!Theme || !Theme->UsesAuthoredCells()))
	{
		Build.Walls = FOstrelWallFlags();
	}

	// The record, found or added under the key so an interrupted build's key is filled again.
	Build.Corner = GetCellWorldLocation(GridX, GridY);
	FRoomData& Room = LoadedRooms.FindOrAdd(GetRoomKey(GridX, GridY));
	Room.GridX = GridX;
	Room.GridY = GridY;
	Room.LayerIndex = ActiveLayerIndex;
	Room.bBuilt = true;
	Build.Room = &Room;
	Build.Flood = GetFloodedFloorOffset(GridX, GridY);

	BuildRoomFloor(Build);
	SpawnCourtStepFaces(GridX, GridY, Build.Corner, Room);
	BuildWaterTile(Build);
	if (Room.CollisionBoxes.IsEmpty())
	{
		BuildFallbackFloor(Build);
	}

	Build.Ceiling = GetCellCeilingHeight(GridX, GridY);
	BuildCeiling(Build);
	BuildCeilingRisers(Build);
	BuildWalls(Build);
	BuildWallExit(Build);
	if (bLinearHallway && (Build.Walls.bEast || Build.Walls.bWest))
	{
		BuildHallwayFittings(Build);
	}
	BuildWallTrim(Build);
	if (bPoolroomsDecorations)
	{
		SpawnPoolroomsDecorations(GridX, GridY, Build.Corner, Build.Ceiling, Room);
	}
	if (ThemeCache.Furniture.bFurnitureActive)
	{
		SpawnRoomFurniture(GridX, GridY, Build.Corner, Build.Ceiling, Room.MeshComponents);
	}
	SpawnVisualDecorations(GridX, GridY, Build.Corner, Build.Ceiling, Room);
	if (ThemeCache.Items.bSpawnItems && Theme && HasAuthority())
	{
		SpawnRoomSupplies(GridX, GridY, Build.Corner, 2.0f, Room);
	}
	BuildRoomLight(Build);
	RegisterRoomShadowLights(Room);

	++RoomsBuiltCount;
	RefreshNeighbourRooms(GridX, GridY, ActiveLayerIndex);
}

bool AOstrelLevelGenerator::RollsSpecialRoom(int32 GridX, int32 GridY) const
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	return Theme && !Theme->SpecialRoomLevel.IsNull() && DrawFraction(MakeCellSeed(GridX, GridY), 1) < Theme->SpecialRoomChance;
}

bool AOstrelLevelGenerator::TrySpawnSpecialRoom(int32 GridX, int32 GridY)
{
	// The cell's roll claims it and no room stands there yet.
	if (!RollsSpecialRoom(GridX, GridY) || IsSpecialRoomCell(GridX, GridY))
	{
		return false;
	}
	// Stream the room in at the cell corner.
	bool bLoaded = false;
	ULevelStreamingDynamic* Level = ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(this, CurrentTheme->SpecialRoomLevel,
		GetCellWorldLocation(GridX, GridY), FRotator::ZeroRotator, bLoaded);
	if (!bLoaded || !Level)
	{
		return false;
	}
	// The room covers its whole block; none of those cells gets an ordinary room while it stands. A size below
	// one would leave the cell itself uncovered, so every later visit would stream in another copy; an absurd size
	// would stall the frame.
	LoadedSpecialRooms.Add(Level);
	const int32 Size = FMath::Clamp(CurrentTheme->SpecialRoomGridSize, 1, MaxSpecialRoomGridSize);
	for (int32 OffsetX = 0; OffsetX < Size; ++OffsetX)
	{
		for (int32 OffsetY = 0; OffsetY < Size; ++OffsetY)
		{
			SpecialRoomCells.Add(GetRoomKey(GridX + OffsetX, GridY + OffsetY));
		}
	}
	return true;
}

const FRoomData* AOstrelLevelGenerator::FindExitRoomNearPawn(const APawn* Pawn, const UOstrelLevelTheme* Theme, int32 LayerIndex) const
{
	if (!Pawn || !Theme)
	{
		return nullptr;
	}
	const FOstrelStreamingCell Cell = GetPawnStreamingCell(Pawn);
	const FVector PawnLocation = Pawn->GetActorLocation();
	for (int32 OffsetX = -1; OffsetX <= 1; ++OffsetX)
	{
		for (int32 OffsetY = -1; OffsetY <= 1; ++OffsetY)
		{
			const FRoomData* Room = LoadedRooms.Find(MakeRoomKey(Cell.X + OffsetX, Cell.Y + OffsetY, LayerIndex));
			if (!Room || !Room->bHasExit || !Theme->PossibleTransitions.IsValidIndex(Room->ExitTransitionIndex))
			{
				continue;
			}
			const double DX = Room->ExitLocation.X - PawnLocation.X;
			const double DY = Room->ExitLocation.Y - PawnLocation.Y;
			if (DX * DX + DY * DY < ExitReachSquared && !Theme->PossibleTransitions[Room->ExitTransitionIndex].DestinationTheme.IsNull())
			{
				return Room;
			}
		}
	}
	return nullptr;
}

const FRoomData* AOstrelLevelGenerator::FindExitRoomForTravel(APawn* Pawn, const UOstrelLevelTheme* Theme, int32 LayerIndex)
{
	const FRoomData* Room = FindExitRoomNearPawn(Pawn, Theme, LayerIndex);
	if (!TravelledPawns.Contains(Pawn))
	{
		return Room;
	}
	// A pawn that came through a door must step away from every exit before one takes it again.
	if (!Room)
	{
		TravelledPawns.Remove(Pawn);
	}
	return nullptr;
}

FTransform AOstrelLevelGenerator::MakeWallTransform(const FBoxSphereBounds& MeshBounds, const FVector& Scale, const FVector& Anchor,
	int32 WallIndex, float WallHalfThickness)
{
	static constexpr double Yaws[] = {0.0, 180.0, 270.0, 90.0};
	const FRotator Rotation(0.0, Yaws[FMath::Clamp(WallIndex, 0, 3)], 0.0);
	const FVector& Origin = MeshBounds.Origin;
	const FVector& Extent = MeshBounds.BoxExtent;
	const FVector LocalOffset(-Origin.X * Scale.X, -(WallHalfThickness + 2.0) - Scale.Y * Origin.Y - FMath::Abs(Scale.Y) * Extent.Y,
		FMath::Abs(Scale.Z) * Extent.Z - Scale.Z * Origin.Z);
	return FTransform(Rotation, Anchor + Rotation.RotateVector(LocalOffset), Scale);
}

FTransform AOstrelLevelGenerator::GetOutletTransform(const FVector& RoomCorner, int32 WallIndex, float Along) const
{
	// The exact text is what an operator sees when a caller breaks the contract.
	// clang-format off
	check(OutletMesh && WallMesh && WallIndex>=0 && WallIndex<4);
	// clang-format on
	const double Thickness = FMath::Abs(ThemeCache.Shape.WallThickness) * WallMesh->GetBounds().BoxExtent.Y;
	const double Z = ThemeCache.Furniture.OutletHeight;
	const double Size = RoomSize;
	const struct
	{
		FVector Point;
		FVector Normal;
		double Yaw;
	} Walls[] = {
		{FVector(Along, Size - Thickness, Z), FVector(0.0, -1.0, 0.0), 180.0},
		{FVector(Along, Thickness, Z), FVector(0.0, 1.0, 0.0), 0.0},
		{FVector(Size - Thickness, Along, Z), FVector(-1.0, 0.0, 0.0), 90.0},
		{FVector(Thickness, Along, Z), FVector(1.0, 0.0, 0.0), -90.0},
	};
	const auto& Wall = Walls[WallIndex];
	const FRotator Rotation(0.0, Wall.Yaw, 0.0);
	const FBoxSphereBounds OutletBounds = OutletMesh->GetBounds();
	const FVector Location =
		RoomCorner + Wall.Point + Wall.Normal * (OutletBounds.BoxExtent.Y + 0.05) - Rotation.RotateVector(OutletBounds.Origin);
	return FTransform(Rotation, Location, FVector::OneVector);
}

bool AOstrelLevelGenerator::FindSupplySurface(const FRoomData& Room, const FVector& Location, FVector& OutSurfacePoint) const
{
	// Only this room's walkable boxes are traced.
	const FCollisionQueryParams Params(FName(TEXT("GeneratedSupplySurface")), false);
	// The highest upward-facing walkable surface straight below or above the location.
	bool bFound = false;
	FVector Best = FVector::ZeroVector;
	for (const TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
	{
		if (!Box || !Box->ComponentHasTag(WalkableTag) || !Box->IsCollisionEnabled())
		{
			continue;
		}
		const FBox Bounds = Box->Bounds.GetBox();
		if (Location.X < Bounds.Min.X || Location.X > Bounds.Max.X || Location.Y < Bounds.Min.Y || Location.Y > Bounds.Max.Y)
		{
			continue;
		}
		FHitResult Hit;
		const FVector Start(Location.X, Location.Y, Bounds.Max.Z + 1.0);
		const FVector End(Location.X, Location.Y, Bounds.Min.Z - 1.0);
		if (Box->LineTraceComponent(Hit, Start, End, Params) && Hit.ImpactNormal.Z > 0.7 && (!bFound || Hit.ImpactPoint.Z > Best.Z))
		{
			Best = Hit.ImpactPoint;
			bFound = true;
		}
	}
	// The point counts only when nothing visible crowds it.
	if (!bFound)
	{
		return false;
	}
	OutSurfacePoint = Best;
	const UWorld* World = GetWorld();
	return World &&
		   !World->OverlapAnyTestByChannel(Best + FVector(0.0, 0.0, 15.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(12.0f), Params);
}

bool AOstrelLevelGenerator::IsPawnNearCastle(const APawn* Pawn) const
{
	if (!Pawn || !CastleMeshComponent || CastleMeshComponent->IsBeingDestroyed())
	{
		return false;
	}
	const double Radius = CastleInteractionRadius;
	return FVector::DistSquared(CastleMeshComponent->GetComponentLocation(), Pawn->GetActorLocation()) <= Radius * Radius;
}

bool AOstrelLevelGenerator::IsStockCubeMesh(const UStaticMesh* Mesh)
{
	return Mesh && Mesh->GetPathName().Contains(TEXT("/LevelPrototyping/Meshes/SM_Cube"), ESearchCase::IgnoreCase);
}

float AOstrelLevelGenerator::ValueNoise2D(float X, float Y)
{
	const auto Hash = [](int32 N)
	{
		const uint32 M = (static_cast<uint32>(N) << 13) ^ static_cast<uint32>(N);
		const uint32 Mixed = (M * (M * M * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
		return 1.0f - static_cast<float>(Mixed) / 1073741824.0f;
	};
	const auto Smooth = [](float F) { return F * F * (3.0f - 2.0f * F); };
	const float FloorX = std::floor(X);
	const float FloorY = std::floor(Y);
	const int32 N = static_cast<int32>(FloorX) + 57 * static_cast<int32>(FloorY);
	const float SX = Smooth(X - FloorX);
	const float SY = Smooth(Y - FloorY);
	const float Bottom = FMath::Lerp(Hash(N), Hash(N + 1), SX);
	const float Top = FMath::Lerp(Hash(N + 57), Hash(N + 58), SX);
	return FMath::Lerp(Bottom, Top, SY);
}

FBox AOstrelLevelGenerator::MeasureRoomNavigationBounds(int64 Key, const FRoomData& Room) const
{
	FBox RoomBox(ForceInit);
	for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
	{
		RoomBox += GetNavigationRelevantBounds(Mesh.Get());
	}
	for (const TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
	{
		RoomBox += GetNavigationRelevantBounds(Box.Get());
	}
	// An outdoor cell is only its ground chunk, kept apart from the room's own components.
	if (const TObjectPtr<UProceduralMeshComponent>* Chunk = TerrainChunks.Find(Key))
	{
		RoomBox += GetNavigationRelevantBounds(Chunk->Get());
	}
	return RoomBox;
}

TMap<int32, FBox> AOstrelLevelGenerator::CollectLayerNavigationBounds() const
{
	TMap<int32, FBox> LayerBounds;
	for (const auto& Pair : LoadedRooms)
	{
		if (const FBox RoomBox = MeasureRoomNavigationBounds(Pair.Key, Pair.Value); RoomBox.IsValid)
		{
			LayerBounds.FindOrAdd(Pair.Value.LayerIndex) += RoomBox;
		}
	}
	return LayerBounds;
}

void AOstrelLevelGenerator::SweepRoomNavigationBounds(int32 FramesLeft)
{
	const int32 Remaining = NavigationSweepKeys.Num() - NavigationSweepNext;
	const int32 Frames = FMath::Max(FramesLeft, 1);
	const int32 Count = (Remaining + Frames - 1) / Frames;
	for (const int32 End = NavigationSweepNext + Count; NavigationSweepNext < End; ++NavigationSweepNext)
	{
		const int64 Key = NavigationSweepKeys[NavigationSweepNext];
		if (FRoomData* Room = LoadedRooms.Find(Key))
		{
			Room->NavigationBounds = MeasureRoomNavigationBounds(Key, *Room);
			Room->bNavigationBoundsKnown = true;
		}
	}
}

void AOstrelLevelGenerator::RunRuntimeNavigationJob()
{
	if (!HasAuthority() || !GetWorld())
	{
		return;
	}
	// Each layer's box of the rooms' boxes; the rooms loaded now are the ones the next sweep measures again.
	TArray<TPair<int32, FBox>> Layers;
	NavigationSweepKeys.Reset();
	NavigationSweepNext = 0;
	for (auto& Pair : LoadedRooms)
	{
		FRoomData& Room = Pair.Value;
		if (!Room.bNavigationBoundsKnown)
		{
			Room.NavigationBounds = MeasureRoomNavigationBounds(Pair.Key, Room);
			Room.bNavigationBoundsKnown = true;
		}
		NavigationSweepKeys.Add(Pair.Key);
		if (!Room.NavigationBounds.IsValid)
		{
			continue;
		}
		TPair<int32, FBox>* Layer = Layers.FindByPredicate([&Room](const TPair<int32, FBox>& Entry) { return Entry.Key == Room.LayerIndex; });
		if (!Layer)
		{
			Layers.Add(TPair<int32, FBox>{Room.LayerIndex, FBox(ForceInit)});
			Layer = &Layers.Last();
		}
		Layer->Value += Room.NavigationBounds;
	}
	TMap<int32, FBox> LayerBounds;
	for (const TPair<int32, FBox>& Layer : Layers)
	{
		LayerBounds.Add(Layer.Key, Layer.Value);
	}
	ApplyRuntimeNavigation(LayerBounds);
}

void AOstrelLevelGenerator::UpdateRuntimeNavigation()
{
	if (HasAuthority() && GetWorld())
	{
		// Each layer's box of colliding room geometry.
		ApplyRuntimeNavigation(CollectLayerNavigationBounds());
	}
}

void AOstrelLevelGenerator::ApplyRuntimeNavigation(const TMap<int32, FBox>& LayerBounds)
{
	UWorld* World = GetWorld();
	// Walkable space reaches a little past the outer walls and well above and below the floors.
	for (const auto& Pair : LayerBounds)
	{
		TObjectPtr<AOstrelNavigationBounds>& Bounds = RuntimeNavigationBounds.FindOrAdd(Pair.Key);
		if (!Bounds || Bounds->IsActorBeingDestroyed())
		{
			FActorSpawnParameters Parameters;
			Parameters.Owner = this;
			Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
			Bounds = World->SpawnActor<AOstrelNavigationBounds>(AOstrelNavigationBounds::StaticClass(), FVector::ZeroVector,
				FRotator::ZeroRotator, Parameters);
		}
		if (Bounds)
		{
			Bounds->SetBounds(Pair.Value.ExpandBy(FVector(64.0, 64.0, 250.0)));
		}
	}
	// Layers without rooms lose their volume.
	TArray<int32> Emptied;
	for (const auto& Pair : RuntimeNavigationBounds)
	{
		if (!LayerBounds.Contains(Pair.Key))
		{
			Emptied.Add(Pair.Key);
		}
	}
	for (const int32 Layer : Emptied)
	{
		if (AOstrelNavigationBounds* Bounds = RuntimeNavigationBounds.FindRef(Layer); Bounds && !Bounds->IsActorBeingDestroyed())
		{
			Bounds->Destroy();
		}
		RuntimeNavigationBounds.Remove(Layer);
	}
	UpdateNavigationInvokers(LayerBounds);
}

void AOstrelLevelGenerator::UpdateNavigationInvokers(const TMap<int32, FBox>& LayerBounds)
{
	UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());
	if (!Navigation)
	{
		return;
	}
	// Navigation is built only around the players and stalkers of layers that have rooms.
	TArray<TWeakObjectPtr<AActor>> Registered;
	const auto Register = [&](AActor* Actor, int32 Layer) {
		if (!Actor || Actor->IsActorBeingDestroyed() || !LayerBounds.Contains(Layer))
		{
			return;
		}
		const UOstrelLevelTheme* Theme = GetLayerTheme(Layer);
		const double LayerRoomSize = Theme ? Theme->RoomSize : RoomSize;
		const double Reach = FMath::Clamp(static_cast<double>(RenderRadius - 1), 2.0, 5.0);
		const double Generation = FMath::Clamp(Reach * LayerRoomSize, 2000.0, 10000.0);
		const double Removal = FMath::Max(LayerRoomSize, 1000.0) + Generation;
		Navigation->RegisterNavigationInvoker(*Actor, static_cast<float>(Generation), static_cast<float>(Removal));
		Registered.AddUnique(Actor);
	};
	for (const TWeakObjectPtr<APawn>& Weak : AllPlayerPawns)
	{
		FPlayerThemeState State;
		APawn* Pawn = Weak.Get();
		Register(Pawn, Pawn && GetPlayerThemeStateByRef(Pawn, State) ? State.LayerIndex : 0);
	}
	for (const TWeakObjectPtr<AOstrelStalker>& Weak : SpawnedStalkers)
	{
		if (AOstrelStalker* Stalker = Weak.Get())
		{
			Register(Stalker, Stalker->EntityLayerIndex);
		}
	}
	for (const TWeakObjectPtr<AActor>& Old : NavigationInvokers)
	{
		if (AActor* Actor = Old.Get(); Actor && !Registered.Contains(Old))
		{
			Navigation->UnregisterNavigationInvoker(*Actor);
		}
	}
	NavigationInvokers = Registered;
}

void AOstrelLevelGenerator::ClearRuntimeNavigation()
{
	if (UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld()))
	{
		for (const TWeakObjectPtr<AActor>& Invoker : NavigationInvokers)
		{
			if (AActor* Actor = Invoker.Get())
			{
				Navigation->UnregisterNavigationInvoker(*Actor);
			}
		}
	}
	NavigationInvokers.Empty();
	for (const auto& Pair : RuntimeNavigationBounds)
	{
		if (Pair.Value && !Pair.Value->IsActorBeingDestroyed())
		{
			Pair.Value->Destroy();
		}
	}
	RuntimeNavigationBounds.Empty();
}
