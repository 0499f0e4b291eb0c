// A client's own level: once everything its pawn needs has replicated and the pawn's arrival accepts it, the
// generator switches to the pawn's theme and layer, throws away rooms of a stale build, builds the rooms around the
// arrival cell and hands over to the arrival's collision check.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/Color.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include <algorithm>
#include <cmath>

namespace
{
// The entry rooms: every cell within this radius (circle, not square) of the arrival cell.
constexpr int32 EntryRoomRadius = 2;
// How far below and above its layer's floor a pawn may stand and still be on the layer.
constexpr double LayerDepthReach = 2000.0;
constexpr double LayerHeadroomAboveWalls = 500.0;
constexpr double TerrainMargin = 500.0;
// The fade from black over a level that was prepared without an arrival handshake.
constexpr float LocalLevelFadeSeconds = 0.65f;
} // namespace

bool AOstrelLevelGenerator::IsPawnOnReadyLayer(const APawn* Pawn, FPlayerThemeState& OutState, FLevelLayerInfo& OutLayer) const
{
	const FPlayerThemeState* State = bWorldSeedReady && Pawn ? FindPlayerThemeState(Pawn) : nullptr;
	UOstrelLevelTheme* Theme = State ? State->CurrentTheme.LoadSynchronous() : nullptr;
	if (!Theme || !std::isfinite(Theme->RoomSize) || Theme->RoomSize <= 0.0f)
	{
		return false;
	}
	const FLevelLayerInfo* Layer = LevelLayers.FindByPredicate([State, Theme](const FLevelLayerInfo& Info) {
		return Info.LayerIndex == State->LayerIndex && Info.Theme.Get() == Theme && Info.bInitialized;
	});
	if (!Layer || (Theme->UsesLinearHallway() && !IsHallwayChaseReady(Layer->ChaseController.Get())))
	{
		return false;
	}
	// The pawn must stand at its recorded cell, not at an old position elsewhere.
	const FIntPoint Cell = GetCellOfLocation(Pawn->GetActorLocation(), Theme->RoomSize);
	if (FMath::Abs(Cell.X - State->GridX) > 1 || FMath::Abs(Cell.Y - State->GridY) > 1)
	{
		return false;
	}
	const double Terrain = Theme->bOutdoorLevel
							   ? FMath::Abs(static_cast<double>(Theme->TerrainBaseHeight)) + FMath::Abs(static_cast<double>(Theme->TerrainNoiseAmplitude)) + TerrainMargin
							   : 0.0;
	const double Height = Pawn->GetActorLocation().Z - GetActorLocation().Z - Theme->LevelZOffset - FloorZOffset;
	const double Lowest = -FMath::Max(LayerDepthReach, Terrain);
	const double Highest = FMath::Max(static_cast<double>(Theme->WallHeight) + LayerHeadroomAboveWalls, Terrain);
	if (!std::isfinite(Height) || !std::isfinite(Lowest) || !std::isfinite(Highest) || Height < Lowest || Height > Highest)
	{
		return false;
	}
	OutState = *State;
	OutLayer = *Layer;
	return true;
}

bool AOstrelLevelGenerator::IsHallwayChaseReady(const AOstrelChaseController* Chase) const
{
	// A client's hallway is laid out from its replicated chase, so the chase must have arrived whole.
	return IsValid(Chase) && Chase->Generator.Get() == this && Chase->Theme && Chase->LengthTiles >= 1;
}

void AOstrelLevelGenerator::OnRep_WorldSeed()
{
	if (!bWorldSeedReady || (bGeneratorInitialized && !bLocalLevelDirty && PreparedSeed == WorldSeed && !bClientArrivalGeometryPending))
	{
		return;
	}
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: WorldSeed replicated to client: %d. Re-initializing RoomStream."), WorldSeed);
	SeedWorld(WorldSeed);
	// The authority built its level at start-up around every player; rebuilding it would pull the floor from under
	// the others, so only a client prepares a level of its own.
	if (HasAuthority() || !HasActorBegunPlay())
	{
		return;
	}
	UWorld* World = GetWorld();
	APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
	APawn* Subject = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
	FPlayerThemeState Arriving;
	if (!Subject || !GetPlayerThemeStateByRef(Subject, Arriving) || !PrepareClientArrival(Subject, Arriving))
	{
		return;
	}
	FPlayerThemeState State;
	FLevelLayerInfo Layer;
	if (!IsPawnOnReadyLayer(Subject, State, Layer))
	{
		bLocalLevelDirty = true;
		bClientArrivalGeometryPending = true;
		return;
	}
	const bool bThemeChanged = PrepareLocalLevelFor(Subject, State, Layer);
	if (!FinishClientArrivalPreparation(Subject))
	{
		return;
	}
	// Without an arrival handshake nobody else releases the pawn onto its new floor.
	const bool bHandshake = GetNetMode() == NM_Client || ClientPendingArrival.IsValid();
	if (!bHandshake)
	{
		SettleLocalPawn(*Subject);
	}
	bClientArrivalGeometryPending = false;
	bLocalLevelDirty = false;
	bGeneratorInitialized = true;
	PreparedArrivalIdentity = State.Arrival.Identity;
	if (bThemeChanged && !bHandshake)
	{
		AnnounceLocalLevel(*Subject, State.CurrentTheme.Get());
	}
	UE_LOG(LogTemp, Log, TEXT("Local level ready: theme %s, layer %d, cell %d,%d, rooms %d, pawn %s"), CurrentTheme ? *CurrentTheme->GetName() : TEXT("None"),
		ActiveLayerIndex, State.GridX, State.GridY, LoadedRooms.Num(), *Subject->GetName());
	if (SkyLightComponent && !SkyLightComponent->IsBeingDestroyed())
	{
		SkyLightComponent->RecaptureSky();
	}
}

void AOstrelLevelGenerator::SettleLocalPawn(APawn& Subject)
{
	UCharacterMovementComponent* Movement = Cast<UCharacterMovementComponent>(Subject.GetMovementComponent());
	if (!Movement)
	{
		return;
	}
	Movement->GravityScale = 1.0f;
	Movement->StopMovementImmediately();
	Movement->SetMovementMode(MOVE_Walking);
}

void AOstrelLevelGenerator::AnnounceLocalLevel(APawn& Subject, UOstrelLevelTheme* Theme)
{
	APlayerController* Controller = Subject.GetController<APlayerController>();
	if (APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager.Get() : nullptr)
	{
		Camera->SetGameCameraCutThisFrame();
		Camera->StartCameraFade(1.0f, 0.0f, LocalLevelFadeSeconds, FLinearColor::Black, false, false);
	}
	ShowLevelTransitionPopup(Theme);
}

bool AOstrelLevelGenerator::PrepareLocalLevelFor(APawn* Subject, const FPlayerThemeState& State, const FLevelLayerInfo& Layer)
{
	// The pawn's theme and layer become the generator's.
	CachedPlayerPawn = Subject;
	PreparedSeed = WorldSeed;
	UOstrelLevelTheme* Theme = State.CurrentTheme.Get();
	CurrentTheme = Theme;
	CurrentLevelZOffset = Theme->LevelZOffset;
	ActiveLayerIndex = State.LayerIndex;
	ResolveThemeAssets();
	const bool bThemeChanged = Theme != PreparedTheme.Get();
	if (bThemeChanged)
	{
		ApplyTheme();
		PreparedTheme = Theme;
	}
	PublishLevelStateToGameInstance(Theme);
	ActiveStartGridX = Layer.StartingGridX;
	ActiveStartGridY = Layer.StartingGridY;
	// Rooms built before (with another seed, level or place) go.
	if (!LoadedRooms.IsEmpty())
	{
		UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: Regenerating %d rooms with correct seed."), LoadedRooms.Num());
		if (RoomShadowOutput)
		{
			RoomShadowOutput->Rebuild(EOstrelShadowReleaseReason::SeedChanged);
		}
		for (TPair<int64, FRoomData>& Pair : LoadedRooms)
		{
			DestroyRoomContents(Pair.Value);
		}
		LoadedRooms.Empty();
		GenerationQueue.Empty();
		UnloadQueue.Empty();
		StreamingAccumulator = 0.0f;
		LastStreamingCells.Empty();
		++LevelGeneration;
	}
	SetStreamingCentre(State.GridX, State.GridY);
	CopyStreamingCentreToPlanned();
	if (bLinearHallway)
	{
		RebuildLayerBookkeeping();
	}
	GenerateEntryRooms(State.GridX, State.GridY);
	return bThemeChanged;
}

void AOstrelLevelGenerator::GenerateEntryRooms(int32 CentreX, int32 CentreY)
{
	TArray<FIntPoint> Cells;
	for (int32 DX = -EntryRoomRadius; DX <= EntryRoomRadius; ++DX)
	{
		for (int32 DY = -EntryRoomRadius; DY <= EntryRoomRadius; ++DY)
		{
			const int32 X = CentreX + DX;
			const int32 Y = CentreY + DY;
			if (DX * DX + DY * DY > EntryRoomRadius * EntryRoomRadius || !IsCellInsideLevel(X, Y, ActiveLayerIndex)
				|| LoadedRooms.Contains(GetRoomKey(X, Y)))
			{
				continue;
			}
			// A linear hallway is only its rows and columns.
			if (bLinearHallway
				&& (Y < ActiveStartGridY || Y >= ActiveStartGridY + HallwayLengthTiles
					|| X < ActiveStartGridX + (HallwayWidthTiles % 2 == 0 ? 1 : 0) - HallwayWidthTiles / 2 || X > ActiveStartGridX + HallwayWidthTiles / 2))
			{
				continue;
			}
			Cells.Add(FIntPoint(X, Y));
		}
	}
	const auto DistanceSquared = [CentreX, CentreY](const FIntPoint& Cell) {
		return (Cell.X - CentreX) * (Cell.X - CentreX) + (Cell.Y - CentreY) * (Cell.Y - CentreY);
	};
	std::stable_sort(Cells.begin(), Cells.end(), [&DistanceSquared](const FIntPoint& A, const FIntPoint& B) { return DistanceSquared(A) < DistanceSquared(B); });
	for (const FIntPoint& Cell : Cells)
	{
		GenerateRoom(Cell.X, Cell.Y);
	}
}

void AOstrelLevelGenerator::OnLocalPawnReady(APawn* Pawn)
{
	// The authority's own player (a standalone or listen-server game) needs no arrival of its own: it is registered.
	if (HasAuthority())
	{
		RegisterPlayerPawn(Pawn);
		return;
	}
	if (!Pawn || !Pawn->IsLocallyControlled() || !BeginClientArrival(Pawn))
	{
		return;
	}
	FPlayerThemeState State;
	if (Pawn == CachedPlayerPawn.Get() && bGeneratorInitialized && !IsPlayerArrivalBlocking(Pawn) && GetPlayerThemeStateByRef(Pawn, State)
		&& State.Arrival.IsEquivalent(ClientCompletedArrival))
	{
		return;
	}
	CachedPlayerPawn = Pawn;
	bLocalLevelDirty = true;
	RegisterPlayerPawn(Pawn);
	OnRep_WorldSeed();
}
