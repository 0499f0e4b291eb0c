// Room streaming and the generator's frame: every machine keeps the rooms within RenderRadius cells of each
// registered pawn, on that pawn's layer, builds missing ones a few per frame nearest first, and unloads rooms no pawn
// keeps within one cell more. A dedicated server registers every player's pawn, a client only its own.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/LocalLightComponent.h"
#include "Engine/Components/PrimitiveCollisionBatch.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelGeneratedComponents.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

using OstrelGeneratedComponents::DestroyAndForget;

namespace
{
constexpr float ServerJobInterval = 0.5f;
} // namespace

void AOstrelLevelGenerator::Tick(float DeltaSeconds)
{
	RefreshDustForEffectsQuality();
	Super::Tick(DeltaSeconds);
	ExpirePendingArrivals();
	RefreshRenderRadiusFromSettings();
	RefreshLowSpecLighting();
	RefreshShadowLightBudget();

	// The server's slow job: the navigation bounds follow the loaded rooms.
	if (HasAuthority())
	{
		ServerJobAccumulator += DeltaSeconds;
		if (ServerJobAccumulator >= ServerJobInterval)
		{
			ServerJobAccumulator = 0.0f;
			RunRuntimeNavigationJob();
		}
		else if (DeltaSeconds > 0.0f)
		{
			// The frames before the next run share the rooms to measure again.
			SweepRoomNavigationBounds(FMath::FloorToInt((ServerJobInterval - ServerJobAccumulator) / DeltaSeconds + 0.5f));
		}
	}

	// Registered pawns that are gone leave; the cached pawn is the local or first one.
	AllPlayerPawns.RemoveAll([](const TWeakObjectPtr<APawn>& Pawn) { return !Pawn.IsValid(); });
	if (!CachedPlayerPawn.IsValid())
	{
		if (AllPlayerPawns.IsEmpty())
		{
			APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
			if (APawn* Pawn = Controller ? Controller->GetPawn() : nullptr)
			{
				RegisterPlayerPawn(Pawn);
			}
		}
		else
		{
			CachedPlayerPawn = AllPlayerPawns[0];
		}
	}
	if (!CachedPlayerPawn.IsValid())
	{
		ClearDistantIndoorShell();
		return;
	}

	// A client whose level is not prepared (or not checked for its pawn's arrival) builds nothing, and its pawn
	// waits in the air.
	if (bLocalLevelDirty || (!HasAuthority() && bClientArrivalGeometryPending))
	{
		if (bLocalLevelDirty)
		{
			ClearDistantIndoorShell();
		}
		if (bWorldSeedReady)
		{
			OnRep_WorldSeed();
		}
		ACharacter* Character = Cast<ACharacter>(CachedPlayerPawn.Get());
		if (bLocalLevelDirty && Character && Character->GetCharacterMovement()->GravityScale != 0.0f)
		{
			Character->GetCharacterMovement()->GravityScale = 0.0f;
			Character->GetCharacterMovement()->StopMovementImmediately();
		}
		return;
	}
	if (!bGeneratorInitialized)
	{
		return;
	}
	if (HasAuthority())
	{
		RecoverPawnsFromVoid();
	}
	UpdateBlackoutSchedule(DeltaSeconds);
	UpdateStalkerSchedule(DeltaSeconds);

	// The streaming centre is the cached pawn's cell.
	const FOstrelStreamingCell Centre = GetPawnStreamingCell(CachedPlayerPawn.Get());
	StreamingCentreGridX = Centre.X;
	StreamingCentreGridY = Centre.Y;
	const bool bCentreChanged = StreamingCentreGridX != PlannedCentreGridX || StreamingCentreGridY != PlannedCentreGridY;
	UpdateWallStreamingFades();
	UpdateDistantIndoorShell();
	TickRoomEffects(DeltaSeconds, bCentreChanged);

	ProcessRoomGenerationQueue();

	// A streaming pass when a pawn changed cell, or a re-sort when the view turned.
	StreamingAccumulator += DeltaSeconds;
	if (StreamingAccumulator >= UpdateInterval)
	{
		StreamingAccumulator = 0.0f;
		if (bCentreChanged || HasStreamingSetChanged())
		{
			UpdateRoomStreaming();
			UpdateRoomUnloadSet(true);
			CopyStreamingCentreToPlanned();
		}
		else if (ShouldReorderStreamingQueue())
		{
			UpdateRoomStreaming();
			CopyStreamingCentreToPlanned();
		}
	}
	// A plan that took only some of the centres' moves takes the others over the next frames.
	else if (StreamingPlan.IsCatchingUp())
	{
		const bool bMoved = bCentreChanged || HasStreamingSetChanged();
		UpdateRoomStreaming();
		if (bMoved)
		{
			UpdateRoomUnloadSet(true);
			CopyStreamingCentreToPlanned();
		}
	}
	ProcessRoomUnloadQueue(false);
	UpdateDayNightCycle(DeltaSeconds);
	TriggerExitTravel();
	CheckCastleEntry();
}

int32 AOstrelLevelGenerator::ComputeRenderRadius(int32 Setting, int32 MaxRadius, bool bOutdoor)
{
	const int32 Floor = bOutdoor ? 6 : 3;
	return FMath::Min(MaxRadius, FMath::Max(Floor, FMath::Min(Setting, 12)));
}

void AOstrelLevelGenerator::RefreshRenderRadiusFromSettings()
{
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (GetNetMode() == NM_DedicatedServer || !Settings)
	{
		return;
	}
	const bool bOutdoor = CurrentTheme && CurrentTheme->GetResolvedLevelArchetype() == EOstrelLevelArchetype::OutdoorTerrain;
	const int32 Radius = ComputeRenderRadius(Settings->RoomRenderRadius, MaxRenderRadius, bOutdoor);
	if (Radius == RenderRadius)
	{
		return;
	}
	RenderRadius = Radius;
	if (bGeneratorInitialized)
	{
		GenerationQueue.Empty();
		UnloadQueue.Empty();
		UpdateRoomUnloadSet(true);
		UpdateRoomStreaming();
	}
}

double AOstrelLevelGenerator::GetGenerationBudgetMilliseconds()
{
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	return Settings ? Settings->GenerationBudgetMilliseconds : 2.0;
}

FVector2D AOstrelLevelGenerator::GetPawnViewDirection(const APawn* Pawn) const
{
	if (!Pawn || GetNetMode() == NM_DedicatedServer)
	{
		return FVector2D::ZeroVector;
	}
	const FVector Forward = Pawn->GetViewRotation().Vector();
	const FVector2D Flat(Forward.X, Forward.Y);
	return Flat.SizeSquared() <= 1e-8 ? FVector2D::ZeroVector : Flat.GetSafeNormal();
}

void AOstrelLevelGenerator::CollectStreamingCentres(TArray<FOstrelStreamingCentre>& OutCentres) const
{
	OutCentres.Reset();
	for (const TWeakObjectPtr<APawn>& Weak : AllPlayerPawns)
	{
		if (const APawn* Pawn = Weak.Get())
		{
			OutCentres.Add(FOstrelStreamingCentre{GetPawnStreamingCell(Pawn), GetPawnViewDirection(Pawn)});
		}
	}
	const APawn* Cached = CachedPlayerPawn.Get();
	const FPlayerThemeState* State = FindPlayerThemeState(Cached);
	const FOstrelStreamingCell Own{StreamingCentreGridX, StreamingCentreGridY, State ? State->LayerIndex : 0};
	if (!OutCentres.ContainsByPredicate([&Own](const FOstrelStreamingCentre& Listed) { return Listed.Cell == Own; }))
	{
		OutCentres.Add(FOstrelStreamingCentre{Own, GetPawnViewDirection(Cached)});
	}
}

void AOstrelLevelGenerator::UpdateRoomStreaming()
{
	PlannedViewDirection = GetPawnViewDirection(CachedPlayerPawn.Get());
	CollectStreamingCentres(StreamingCentres);
	// A centre's layer is the active index while its level is tested; the test reads that layer's theme and start.
	const int32 SavedLayer = ActiveLayerIndex;
	const auto IsInside = [this](int32 X, int32 Y, int32 Layer)
	{
		ActiveLayerIndex = Layer;
		return IsCellInsideLevel(X, Y, Layer);
	};
	bool bEndless = true;
	for (const FOstrelStreamingCentre& Centre : StreamingCentres)
	{
		ActiveLayerIndex = Centre.Cell.Layer;
		bEndless &= IsLayerEndless(Centre.Cell.Layer);
	}
	StreamingPlan.Update(FOstrelStreamingPlanInput{StreamingCentres, LoadedRooms, RenderRadius, GetNetMode() == NM_DedicatedServer, bEndless, IsInside},
		GenerationQueue);
	ActiveLayerIndex = SavedLayer;
	LastStreamingCells = CollectPawnStreamingCells();
}

TArray<FOstrelStreamingCell> AOstrelLevelGenerator::CollectPawnCells() const
{
	TArray<FOstrelStreamingCell> Cells;
	CollectPawnCellsLambda(Cells, CachedPlayerPawn.Get());
	for (const TWeakObjectPtr<APawn>& Pawn : AllPlayerPawns)
	{
		CollectPawnCellsLambda(Cells, Pawn.Get());
	}
	if (Cells.IsEmpty() && !CachedPlayerPawn.IsValid())
	{
		Cells.Add(FOstrelStreamingCell{StreamingCentreGridX, StreamingCentreGridY, ActiveLayerIndex});
	}
	return Cells;
}

TMap<TWeakObjectPtr<APawn>, FOstrelStreamingCell> AOstrelLevelGenerator::CollectPawnStreamingCells() const
{
	TMap<TWeakObjectPtr<APawn>, FOstrelStreamingCell> Cells;
	for (const TWeakObjectPtr<APawn>& Pawn : AllPlayerPawns)
	{
		if (Pawn.IsValid())
		{
			Cells.Add(Pawn, GetPawnStreamingCell(Pawn.Get()));
		}
	}
	if (CachedPlayerPawn.IsValid())
	{
		Cells.Add(CachedPlayerPawn, GetPawnStreamingCell(CachedPlayerPawn.Get()));
	}
	return Cells;
}

bool AOstrelLevelGenerator::HasStreamingSetChanged() const
{
	const TMap<TWeakObjectPtr<APawn>, FOstrelStreamingCell> Current = CollectPawnStreamingCells();
	if (Current.Num() != LastStreamingCells.Num())
	{
		return true;
	}
	for (const auto& Pair : Current)
	{
		const FOstrelStreamingCell* Last = LastStreamingCells.Find(Pair.Key);
		if (!Last || !(*Last == Pair.Value))
		{
			return true;
		}
	}
	return false;
}

bool AOstrelLevelGenerator::ShouldReorderStreamingQueue() const
{
	if (GetNetMode() == NM_DedicatedServer || GenerationQueue.IsEmpty() || !CachedPlayerPawn.IsValid())
	{
		return false;
	}
	const FVector2D View = GetPawnViewDirection(CachedPlayerPawn.Get());
	if (FMath::Abs(View.X) <= 1e-4 && FMath::Abs(View.Y) <= 1e-4)
	{
		return false;
	}
	return PlannedViewDirection.IsNearlyZero(0.0) || FVector2D::DotProduct(View, PlannedViewDirection) < 0.8660254;
}

bool AOstrelLevelGenerator::IsRoomKeptByCells(const FRoomData& Room, const TArray<FOstrelStreamingCell>& Cells) const
{
	const int64 Keep = static_cast<int64>(RenderRadius) + 1;
	return Cells.ContainsByPredicate([&Room, Keep](const FOstrelStreamingCell& Cell)
		{ return Cell.Layer == Room.LayerIndex && FOstrelStreamingPlan::SquaredCellDistance(Room.GridX, Room.GridY, Cell.X, Cell.Y) <= Keep * Keep; });
}

void AOstrelLevelGenerator::UpdateRoomUnloadSet(bool bDeferred)
{
	UnloadQueue.Reset();
	TArray<FOstrelStreamingCell> Centres;
	for (const TWeakObjectPtr<APawn>& Pawn : AllPlayerPawns)
	{
		if (Pawn.IsValid())
		{
			Centres.Add(GetPawnStreamingCell(Pawn.Get()));
		}
	}
	const FPlayerThemeState* State = FindPlayerThemeState(CachedPlayerPawn.Get());
	Centres.Add(FOstrelStreamingCell{StreamingCentreGridX, StreamingCentreGridY, State ? State->LayerIndex : 0});
	for (const auto& Pair : LoadedRooms)
	{
		if (!IsRoomKeptByCells(Pair.Value, Centres))
		{
			UnloadQueue.Add(Pair.Key);
		}
	}
	if (!bDeferred)
	{
		ProcessRoomUnloadQueue(true);
	}
}

int32 AOstrelLevelGenerator::ProcessRoomGenerationQueue()
{
	const double Budget = GetGenerationBudgetMilliseconds();
	const double Start = FPlatformTime::Seconds();
	int32 Built = 0;
	while (!GenerationQueue.IsEmpty() && Built < MaxRoomsPerFrame)
	{
		const FOstrelStreamingCell Cell = GenerationQueue.Pop();
		const bool bSwitch = Cell.Layer != ActiveLayerIndex;
		if (bSwitch)
		{
			SetActiveLayer(Cell.Layer);
		}
		if (!IsRoomLoaded(Cell.X, Cell.Y))
		{
			GenerateRoom(Cell.X, Cell.Y);
			Built += IsRoomLoaded(Cell.X, Cell.Y) ? 1 : 0;
		}
		if (bSwitch)
		{
			RestoreActiveLayer();
		}
		if ((FPlatformTime::Seconds() - Start) * 1000.0 >= Budget)
		{
			break;
		}
	}
	return Built;
}

int32 AOstrelLevelGenerator::ProcessRoomUnloadQueue(bool bUnbounded)
{
	if (UnloadQueue.IsEmpty())
	{
		return 0;
	}
	TArray<FOstrelStreamingCell> Keepers;
	for (const auto& Pair : CollectPawnStreamingCells())
	{
		Keepers.Add(Pair.Value);
	}
	if (Keepers.IsEmpty())
	{
		Keepers.Add(FOstrelStreamingCell{StreamingCentreGridX, StreamingCentreGridY, 0});
	}
	const int32 Limit = FMath::Max(1, MaxRoomsPerFrame);
	const double Budget = GetGenerationBudgetMilliseconds();
	const double Start = FPlatformTime::Seconds();
	int32 Unloaded = 0;
	while (!UnloadQueue.IsEmpty())
	{
		const int64 Key = UnloadQueue.Pop();
		const FRoomData* Room = LoadedRooms.Find(Key);
		// A room wanted again before its turn survives.
		if (!Room || IsRoomKeptByCells(*Room, Keepers))
		{
			continue;
		}
		UnloadRoom(Key);
		++Unloaded;
		if (!bUnbounded && (Unloaded >= Limit || (FPlatformTime::Seconds() - Start) * 1000.0 >= Budget))
		{
			break;
		}
	}
	return Unloaded;
}

void AOstrelLevelGenerator::DestroyRoomContents(FRoomData& Room)
{
	// The room's collision leaves the world in one piece, as it entered.
	FPrimitiveCollisionBatch RoomCollision(GetWorld());
	for (TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
	{
		DestroyAndForget(Mesh);
	}
	for (TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
	{
		DestroyAndForget(Box);
	}
	Room.MeshComponents.Empty();
	Room.CollisionBoxes.Empty();
	// Every light the room made, not only the last one recorded as its light; a shadow twin goes with its light.
	for (TObjectPtr<ULocalLightComponent>& Light : Room.RoomLights)
	{
		ForgetRoomLight(Light);
		DestroyAndForget(Light);
	}
	Room.RoomLights.Empty();
	Room.RoomLightBaseIntensities.Empty();
	Room.Light = nullptr;
	Room.RectLight = nullptr;
	Room.LightFixture = nullptr;
	for (TObjectPtr<UAudioComponent>* Audio : {&Room.HumAudio, &Room.TransitionAudio})
	{
		if (*Audio && !(*Audio)->IsBeingDestroyed())
		{
			(*Audio)->Stop();
		}
		DestroyAndForget(*Audio);
	}
}

void AOstrelLevelGenerator::UnloadRoom(int64 Key)
{
	FRoomData* Room = LoadedRooms.Find(Key);
	if (!Room)
	{
		return;
	}
	StashRoomSupplies(*Room);
	DestroyRoomContents(*Room);
	// The ground goes with its cell, so the cell's next load builds it, its grass, tree and structure again.
	if (TObjectPtr<UProceduralMeshComponent> Chunk; TerrainChunks.RemoveAndCopyValue(Key, Chunk))
	{
		DestroyAndForget(Chunk);
	}
	if (Room->bHasExit)
	{
		ActiveExitCount = FMath::Max(0, ActiveExitCount - 1);
	}
	const int32 X = Room->GridX;
	const int32 Y = Room->GridY;
	const int32 Layer = Room->LayerIndex;
	LoadedRooms.Remove(Key);
	RefreshNeighbourRooms(X, Y, Layer);
}

void AOstrelLevelGenerator::RefreshNeighbourRooms(int32 GridX, int32 GridY, int32 LayerIndex)
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	// North, South, East, West.
	static constexpr int32 Offsets[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
	// The cell itself first, then its four neighbours.
	static constexpr int32 Rooms[5][2] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
	// Facing side of each side: North faces South, East faces West.
	static constexpr int32 Facing[4] = {1, 0, 3, 2};
	const auto SideList = [](FRoomData& Room, int32 Side) -> TArray<TWeakObjectPtr<USceneComponent>>&
	{
		TArray<TWeakObjectPtr<USceneComponent>>* Lists[] = {
			&Room.WallComponentsPlusY, &Room.WallComponentsMinusY, &Room.WallComponentsPlusX, &Room.WallComponentsMinusX};
		return *Lists[Side];
	};
	const auto HasLiveWall = [](const TArray<TWeakObjectPtr<USceneComponent>>& List)
	{ return List.ContainsByPredicate([](const TWeakObjectPtr<USceneComponent>& Wall) { return Wall.IsValid() && !Wall->IsBeingDestroyed(); }); };
	// The rooms up to two cells away along the axes, each looked up once: the cells around the neighbours overlap.
	FRoomData* Near[5][5] = {};
	bool bLookedUp[5][5] = {};
	const auto RoomAt = [&](int32 OffsetX, int32 OffsetY)
	{
		if (!bLookedUp[OffsetX + 2][OffsetY + 2])
		{
			Near[OffsetX + 2][OffsetY + 2] = LoadedRooms.Find(MakeRoomKey(GridX + OffsetX, GridY + OffsetY, LayerIndex));
			bLookedUp[OffsetX + 2][OffsetY + 2] = true;
		}
		return Near[OffsetX + 2][OffsetY + 2];
	};
	for (const auto& Offset : Rooms)
	{
		FRoomData* Neighbour = RoomAt(Offset[0], Offset[1]);
		if (!Neighbour)
		{
			continue;
		}
		for (int32 Side = 0; Side < 4; ++Side)
		{
			FRoomData* Across = RoomAt(Offset[0] + Offsets[Side][0], Offset[1] + Offsets[Side][1]);
			bool bShow = true;
			if (Across && HasLiveWall(SideList(*Across, Facing[Side])))
			{
				const bool bNeighbourFading = Neighbour->StreamingFadeStartTime >= 0.0;
				const bool bAcrossFading = Across->StreamingFadeStartTime >= 0.0;
				// The room without a running fade shows the wall; otherwise North and East walls win.
				bShow = bNeighbourFading != bAcrossFading ? !bNeighbourFading : (Side == 0 || Side == 2);
			}
			for (const TWeakObjectPtr<USceneComponent>& Wall : SideList(*Neighbour, Side))
			{
				if (Wall.IsValid() && !Wall->IsBeingDestroyed() && Wall->IsVisible() != bShow)
				{
					Wall->SetVisibility(bShow, true);
				}
			}
		}
	}
}
