// The small per-element rules the streaming, travel, navigation and distant-scenery routines run.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Components/PrimitiveComponent.h"

// Finds the layer a pawn is in and the theme that applies there. A pawn without a state yields
// layer 0 and no theme, which the collectors below answer by using the generator's own room size.
const UOstrelLevelTheme* AOstrelLevelGenerator::FindPawnLayerTheme(const APawn* Pawn, int32& OutLayer) const
{
	OutLayer = 0;
	const FPlayerThemeState* State = FindPlayerThemeState(Pawn);
	if (!State)
	{
		return nullptr;
	}
	OutLayer = State->LayerIndex;
	const UOstrelLevelTheme* Theme = State->CurrentTheme.Get();
	// The theme in the player's own state goes before the one registered for the layer.
	return Theme ? Theme : GetLayerTheme(OutLayer);
}

// Adds the cell a pawn stands in, unless it is already listed. Two players in one room give one
// entry, while the same X and Y on another layer is a cell of its own.
void AOstrelLevelGenerator::CollectPawnCellsLambda(TArray<FOstrelStreamingCell>& OutCells, const APawn* Pawn) const
{
	if (!Pawn || Pawn->IsActorBeingDestroyed())
	{
		return;
	}
	int32 Layer = 0;
	const UOstrelLevelTheme* Theme = FindPawnLayerTheme(Pawn, Layer);
	const float Size = Theme ? Theme->RoomSize : RoomSize;
	// The size is a divisor when a location is turned into a cell, so values that are not finite,
	// or are 1 or less, are refused.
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

// Decides whether a loaded room is still close enough to some player on its own layer to be kept.
bool AOstrelLevelGenerator::IsRoomNearPlayersLambda(const TArray<FOstrelStreamingCell>& PlayerCells, const FRoomData& Room) const
{
	// Rooms are kept one cell beyond the render radius, so a player pacing over a border does not
	// unload and rebuild the same rooms. With a render radius of 3 the limit is 4 squared, 16: an
	// offset of (4, 0) stays, while (3, 3) at 18 goes.
	const int64 KeepRadius = RenderRadius + 1;
	const int64 KeepRadiusSquared = KeepRadius * KeepRadius;
	const auto IsWithin = [&Room, KeepRadiusSquared](int32 X, int32 Y)
	{
		// Widened before subtracting, so cells far apart cannot overflow 32 bits.
		const int64 DX = static_cast<int64>(Room.GridX) - X;
		const int64 DY = static_cast<int64>(Room.GridY) - Y;
		return DX * DX + DY * DY <= KeepRadiusSquared;
	};
	if (PlayerCells.IsEmpty())
	{
		// Without players only the first layer around the streaming centre is kept.
		return Room.LayerIndex == 0 && IsWithin(StreamingCentreGridX, StreamingCentreGridY);
	}
	return PlayerCells.ContainsByPredicate(
		[&Room, &IsWithin](const FOstrelStreamingCell& Cell) { return Cell.Layer == Room.LayerIndex && IsWithin(Cell.X, Cell.Y); });
}

// Sorts cells for loading: first those within the radius, then cells where a sight ray ends, then
// the rest, each group nearest first.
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
	// With a radius of 2 around (0, 0), a ray end at (5, 0) has rank 1 and comes before an
	// ordinary cell at (3, 0) with rank 2, although it is farther away.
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
	// The last tie is settled by coordinates, so the order is the same on each run, and a cell
	// never sorts before itself, as a sort requires.
	return A.X != B.X ? A.X < B.X : A.Y < B.Y;
}

// Adds three numbers per pawn to a flat list: X and Y in rooms, then the layer. It adds all three
// or none, so readers can step through the list in threes.
void AOstrelLevelGenerator::CollectPawnPointsLambda(TArray<double>& OutPoints, const APawn* Pawn) const
{
	if (!Pawn || Pawn->IsActorBeingDestroyed())
	{
		return;
	}
	int32 Layer = 0;
	const UOstrelLevelTheme* Theme = FindPawnLayerTheme(Pawn, Layer);
	const double Size = Theme ? Theme->RoomSize : RoomSize;
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	const double DeltaX = Pawn->GetActorLocation().X - Origin.X;
	const double DeltaY = Pawn->GetActorLocation().Y - Origin.Y;
	if (!FMath::IsFinite(Size) || Size <= 1.0 || !FMath::IsFinite(DeltaX) || !FMath::IsFinite(DeltaY))
	{
		return;
	}
	// Half a room is taken off, so whole numbers fall in the middle between grid lines: 600 units
	// from the origin with a room size of 400 gives 1.5 - 0.5 = 1.
	OutPoints.Add(DeltaX / Size - 0.5);
	OutPoints.Add(DeltaY / Size - 0.5);
	OutPoints.Add(static_cast<double>(Layer));
}

void AOstrelLevelGenerator::CollectPawnPoints(TArray<double>& OutPoints) const
{
	// The local pawn is usually registered as well; it counts once.
	const APawn* Local = CachedPlayerPawn.Get();
	CollectPawnPointsLambda(OutPoints, Local);
	for (const TWeakObjectPtr<APawn>& Pawn : AllPlayerPawns)
	{
		// With no local pawn this also passes over destroyed entries, as both sides are then null;
		// otherwise the call below ignores them.
		if (Pawn.Get() != Local)
		{
			CollectPawnPointsLambda(OutPoints, Pawn.Get());
		}
	}
}

// A cell that is already loaded can always be afforded; a new one only while the number of loaded
// rooms has grown by fewer than 20 since the travel began. Starting from 100 rooms, the check
// passes at 119 and fails at 120. PregenerateArrivalRoomsLambda holds the same limit and must
// change with it.
bool AOstrelLevelGenerator::IsArrivalCellAffordableLambda(int32 DestinationLayer, int32 RoomCountAtTravelStart, int32 GridX, int32 GridY) const
{
	constexpr int32 MaxRoomsPerTravel = 20;
	return LoadedRooms.Contains(MakeRoomKey(GridX, GridY, DestinationLayer)) || LoadedRooms.Num() - RoomCountAtTravelStart < MaxRoomsPerTravel;
}

void AOstrelLevelGenerator::PregenerateArrivalRoomsLambda(int32 DestinationLayer, int32 RoomCountAtTravelStart, int32 GridX, int32 GridY, int32 Radius)
{
	constexpr int32 MaxRoomsPerTravel = 20;
	// GatherCellsAround keeps a hallway's strip only and sorts nearest first.
	for (const FIntPoint& Cell : GatherCellsAround(GridX, GridY, Radius))
	{
		// A loaded room costs nothing; new ones stop once the travel's budget is spent.
		if (!LoadedRooms.Contains(MakeRoomKey(Cell.X, Cell.Y, DestinationLayer)) && LoadedRooms.Num() - RoomCountAtTravelStart >= MaxRoomsPerTravel)
		{
			// Stops altogether instead of skipping the cell: the list runs from near to far, so
			// what is left out is the farthest part.
			break;
		}
		GenerateRoom(Cell.X, Cell.Y);
	}
}

// Works out a wall's height from the two cells it divides. It takes the higher ceiling and the
// lower floor, so both cells get the same height whichever one asks.
float AOstrelLevelGenerator::GetSharedWallHeightLambda(int32 GridX, int32 GridY, bool bUseCellHeights, float DefaultHeight, int32 OffsetX,
	int32 OffsetY) const
{
	if (!bUseCellHeights || !CurrentTheme || !CurrentTheme->bPoolroomsCeilingBays)
	{
		return DefaultHeight;
	}
	const int32 NeighbourX = GridX + OffsetX;
	const int32 NeighbourY = GridY + OffsetY;
	const float Ceiling = FMath::Max(GetCellCeilingHeight(GridX, GridY), GetCellCeilingHeight(NeighbourX, NeighbourY));
	const float LowestFloor = FMath::Min(GetFloodedFloorOffset(GridX, GridY), GetFloodedFloorOffset(NeighbourX, NeighbourY));
	// Ceilings of 300 and 400 with floor offsets of 0 and -100, and a FloorZOffset of 0, give 400
	// + 10 + 100 = 510, which covers the taller side down to the deeper floor.
	return Ceiling + 10.0f - FloorZOffset - LowestFloor;
}

// Makes an instanced mesh owned by the generator, with a material instance of its own, so
// parameters set on it do not affect other components. It is fully set up before it is registered.
UInstancedStaticMeshComponent* AOstrelLevelGenerator::NewMeshComponentLambda(UMaterialInterface* Material, bool bVisible, UStaticMesh* Mesh)
{
	UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(this);
	Component->SetMobility(EComponentMobility::Movable);
	Component->SetStaticMesh(Mesh);
	Component->SetMaterial(0, UMaterialInstanceDynamic::Create(Material, this));
	MakeDistantSceneryOnly(*Component);
	Component->SetVisibility(bVisible, true);
	Component->RegisterComponent();
	return Component;
}

void AOstrelLevelGenerator::UpdateNavigationBoundsLambda(TMap<int32, FBox>& LayerBounds, int32 LayerIndex, const USceneComponent* Component)
{
	// An entry for the layer is made only once there is a valid box, so a layer without relevant
	// geometry does not appear in the map.
	if (const FBox ComponentBox = GetNavigationRelevantBounds(Component); ComponentBox.IsValid)
	{
		LayerBounds.FindOrAdd(LayerIndex) += ComponentBox;
	}
}

FBox AOstrelLevelGenerator::GetNavigationRelevantBounds(const USceneComponent* Component)
{
	// Only colliding geometry that may shape navigation counts; a component without collision is not relevant.
	const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
	if (!Primitive || Primitive->IsBeingDestroyed() || !Primitive->IsRegistered() || !Primitive->CanEverAffectNavigation() ||
		!Primitive->IsCollisionEnabled())
	{
		// An invalid box stands for "not relevant"; callers must test IsValid before using it. A
		// null component ends here too, as its cast gives null.
		return FBox(ForceInit);
	}
	return FBox::BuildAABB(Primitive->Bounds.Origin, Primitive->Bounds.BoxExtent);
}
