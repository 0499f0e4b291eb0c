// Server level travel: every placement of a player on the server (joining, a checkpoint restore, a new life, a level
// change, development warps) picks the arrival cell, builds the rooms around it, grounds the pawn on their floor,
// places it in its stance, writes its theme state and begins its arrival.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include <cstdlib>

namespace
{
// How many cells a fresh arrival draws at most, and how many it keeps.
constexpr int32 FreshArrivalAttempts = 128;
constexpr int32 FreshArrivalCandidates = 8;
// A travel's rooms around its arrival cell once it has a standing place.
constexpr int32 ArrivalRoomRadius = 2;
// The arrival cell's centre height above the layer floor.
constexpr double ArrivalHeightAboveFloor = 91.0;

FString FormatTravelPoint(const FVector& Point)
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Point.X, Point.Y, Point.Z);
}
} // namespace

// Falls back in two steps: the cached pawn while it still exists, then the pawn of the world's
// first player controller. Either step can come up empty, so the result may be null and
// TravelPlayerToTheme checks it again.
APawn* AOstrelLevelGenerator::GetDefaultTravelPawn() const
{
	if (APawn* Cached = CachedPlayerPawn.Get())
	{
		return Cached;
	}
	const UWorld* World = GetWorld();
	const APlayerController* First = World ? World->GetFirstPlayerController() : nullptr;
	return First ? First->GetPawn() : nullptr;
}

// Picks the cell by the first case that fits: a given destination keeps its exact point, a linear
// hallway starts at cell (0, 0), and other themes draw at random. Only the first case fills
// OutPlan.Point; for the others GroundTravelArrival finds the point. Only the draw fills
// OutPlan.Cells, so an empty list there means that Cell is the single choice.
bool AOstrelLevelGenerator::PlanTravelArrival(const UOstrelLevelTheme& Theme, const FLevelLayerInfo& Layer, const APawn* Pawn,
	const TOptional<FVector>& Destination, FOstrelTravelPlan& OutPlan) const
{
	const double Size = Theme.RoomSize;
	if (Destination.IsSet())
	{
		OutPlan.Point = Destination.GetValue();
		OutPlan.Cell = GetCellOfLocation(OutPlan.Point, Size);
		return true;
	}
	if (Theme.UsesLinearHallway())
	{
		OutPlan.Cell = FIntPoint(0, 0);
		return true;
	}
	return DrawFreshArrivalCells(Theme, Layer, Pawn, OutPlan);
}

// Collects up to eight random cells around the layer's start cell, so that GroundTravelArrival has
// others to try when one turns out blocked. Candidates are not compared with each other, so the
// same cell can appear twice.
bool AOstrelLevelGenerator::DrawFreshArrivalCells(const UOstrelLevelTheme& Theme, const FLevelLayerInfo& Layer, const APawn* Pawn,
	FOstrelTravelPlan& OutPlan) const
{
	const FRandomStream Stream(std::rand());
	const double Size = Theme.RoomSize;
	const int32 Spread = FMath::Clamp(Theme.ArrivalSpreadCells, 1, 512);
	const EOstrelLevelArchetype Archetype = Theme.GetResolvedLevelArchetype();
	// Hub and static levels skip the distance test, so their draws all pass and players may arrive
	// close together.
	const bool bSeparate = Archetype != EOstrelLevelArchetype::Hub && Archetype != EOstrelLevelArchetype::StaticLevel;
	OutPlan.Separation = bSeparate ? FMath::Clamp(Theme.ArrivalSeparationCells, 0, 128) * Size : 0.0;
	// Even without a separation distance, two arrivals never share a cell's middle.
	const double KeepAway = 0.5 * Size + OutPlan.Separation;
	const FVector Origin = GetActorLocation();
	// Gives a whole number from -Spread to +Spread. With Spread 4 the fraction is scaled by 9, cut
	// to 0..8 and shifted to -4..4.
	const auto Draw = [&Stream, Spread]() { return static_cast<int32>(Stream.GetFraction() * (2 * Spread + 1)) - Spread; };
	for (int32 Attempt = 0; Attempt < FreshArrivalAttempts && OutPlan.Cells.Num() < FreshArrivalCandidates; ++Attempt)
	{
		const int32 Y = Layer.StartingGridY + Draw();
		const int32 X = Layer.StartingGridX + Draw();
		const FVector Centre((X + 0.5) * Size + Origin.X, (Y + 0.5) * Size + Origin.Y, Origin.Z);
		// Distance is measured on the ground plane from the cell's middle, and only to other pawns
		// on this same theme. With rooms of 400 and a separation of 3 cells, KeepAway is 200 +
		// 1200 = 1400. The traveller itself is left out, or its old place would block cells when
		// it re-enters its own level.
		const bool bTaken = bSeparate && PlayerThemeStates.ContainsByPredicate(
			[&Theme, Pawn, &Centre, KeepAway](const FPlayerThemeState& State)
			{
				const APawn* Other = State.PlayerPawn.Get();
				return Other && Other != Pawn && State.CurrentTheme.Get() == &Theme &&
					FVector2D(Other->GetActorLocation().X - Centre.X, Other->GetActorLocation().Y - Centre.Y).Size() < KeepAway;
			});
		if (!bTaken)
		{
			OutPlan.Cells.Add(FIntPoint(X, Y));
		}
	}
	// In a crowded level all the attempts can be taken; the travel then fails and the pawn stays
	// where it is.
	if (OutPlan.Cells.IsEmpty())
	{
		return false;
	}
	// A hub's arrivals share the layer's start column; a static level's take one of its authored cells.
	if (Archetype == EOstrelLevelArchetype::Hub)
	{
		// Only X is replaced; the drawn Y stays, so hub arrivals spread along one column.
		OutPlan.Cells[0].X = Layer.StartingGridX;
	}
	else if (Archetype == EOstrelLevelArchetype::StaticLevel)
	{
		if (Theme.AuthoredCells.IsEmpty())
		{
			return false;
		}
		// The Min keeps the index on the last entry should the product round up to the count.
		const int32 Index = FMath::Min(static_cast<int32>(Stream.GetFraction() * Theme.AuthoredCells.Num()), Theme.AuthoredCells.Num() - 1);
		// Authored cells are offsets from the layer's start cell, not absolute grid positions.
		OutPlan.Cells[0] = FIntPoint(Layer.StartingGridX, Layer.StartingGridY) + Theme.AuthoredCells[Index];
	}
	if (!bSeparate)
	{
		// Only the first candidate was moved to the hub column or an authored cell; the rest must
		// go, or grounding could fall back to a plain random cell.
		OutPlan.Cells.SetNum(1);
	}
	OutPlan.Cell = OutPlan.Cells[0];
	return true;
}

// Checks that the cell may be entered and makes sure the layer is initialised before rooms are
// built on it. TravelPlayerToTheme calls it with the destination layer already active, which the
// start cell copied below depends on.
bool AOstrelLevelGenerator::PrepareTravelLayer(const UOstrelLevelTheme& Theme, int32 LayerIndex, const FIntPoint& Cell, bool bDestination)
{
	// The hallway test matters only for a given destination, since the planned hallway cell is
	// fixed.
	if (!IsCellInsideLevel(Cell.X, Cell.Y, LayerIndex) || (bDestination && Theme.UsesLinearHallway() && !IsCellInsideHallway(Cell.X, Cell.Y)))
	{
		return false;
	}
	const auto FindLayer = [this, LayerIndex]()
	{ return LevelLayers.FindByPredicate([LayerIndex](const FLevelLayerInfo& Info) { return Info.LayerIndex == LayerIndex; }); };
	FLevelLayerInfo* Layer = FindLayer();
	if (!Layer)
	{
		return false;
	}
	if (Theme.UsesLinearHallway())
	{
		if (!Layer->bInitialized)
		{
			// The layer is looked up again afterwards, because a pointer into LevelLayers would
			// not survive the array being rebuilt.
			RebuildLayerBookkeeping();
			Layer = FindLayer();
		}
		// The server runs every hallway through its chase; a hallway whose chase is gone cannot be entered.
		if (!Layer || !IsValid(Layer->ChaseController.Get()))
		{
			return false;
		}
	}
	if (!Layer->bInitialized)
	{
		Layer->StartingGridX = ActiveStartGridX;
		Layer->StartingGridY = ActiveStartGridY;
		Layer->bInitialized = true;
	}
	return true;
}

// Turns the planned cell into a place where the pawn can stand. A given destination is checked,
// and if need be shifted, around its own point; otherwise the candidates are tried in order and
// the first that holds overwrites Plan.Point and Plan.Cell.
bool AOstrelLevelGenerator::GroundTravelArrival(const UOstrelLevelTheme& Theme, APawn* Pawn, int32 LayerIndex,
	const TOptional<FVector>& Destination, float Yaw, uint8 Stance, FOstrelTravelPlan& Plan, FRotator& OutFacing)
{
	// Read before this travel builds anything. Each candidate is checked against this same count,
	// not one that grows with rooms built for rejected candidates.
	const int32 RoomsAtStart = LoadedRooms.Num();
	const bool bHallway = Theme.UsesLinearHallway();
	// A destination or hallway cell is final, so its surroundings are built at once. A drawn cell
	// may still be rejected, so it starts with radius 0 and gets the full radius only after a
	// first standing place is found.
	PregenerateArrivalRoomsLambda(LayerIndex, RoomsAtStart, Plan.Cell.X, Plan.Cell.Y, Destination.IsSet() || bHallway ? ArrivalRoomRadius : 0);
	if (Destination.IsSet())
	{
		FVector Found;
		if (!FindCheckpointRecoveryLocation(&Theme, Pawn, Plan.Point, Found, Stance))
		{
			return false;
		}
		if ((Found - Plan.Point).GetAbsMax() > 0.01)
		{
			UE_LOG(LogTemp, Log, TEXT("Checkpoint recovered inside original level cell: %s -> %s"), *FormatTravelPoint(Plan.Point),
				*FormatTravelPoint(Found));
		}
		Plan.Point = Found;
		OutFacing = FRotator(0.0, Yaw, 0.0);
		return true;
	}
	const double Size = Theme.RoomSize;
	const FVector Origin = GetActorLocation();
	// With a theme offset of 3000, the generator at height 0 and FloorZOffset 10, the search
	// starts at 3101.
	const double ArrivalZ = static_cast<double>(Theme.LevelZOffset) + Origin.Z + FloorZOffset + ArrivalHeightAboveFloor;
	const TArray<FIntPoint> Cells = Plan.Cells.IsEmpty() ? TArray<FIntPoint>{Plan.Cell} : Plan.Cells;
	for (const FIntPoint& Cell : Cells)
	{
		// PrepareTravelLayer checked only Plan.Cell, the first candidate; the others meet the
		// level's bounds here for the first time.
		if (!IsCellInsideLevel(Cell.X, Cell.Y, LayerIndex) || !IsArrivalCellAffordableLambda(LayerIndex, RoomsAtStart, Cell.X, Cell.Y))
		{
			continue;
		}
		GenerateRoom(Cell.X, Cell.Y);
		const FVector Centre((Cell.X + 0.5) * Size + Origin.X, (Cell.Y + 0.5) * Size + Origin.Y, ArrivalZ);
		FVector Found;
		if (!FindFreshArrivalLocation(&Theme, Pawn, LayerIndex, Centre, Plan.Separation, Found))
		{
			continue;
		}
		// The rooms around may still stand in the way; the place must hold once they are built.
		PregenerateArrivalRoomsLambda(LayerIndex, RoomsAtStart, Cell.X, Cell.Y, ArrivalRoomRadius);
		if (!FindFreshArrivalLocation(&Theme, Pawn, LayerIndex, Centre, Plan.Separation, Found))
		{
			continue;
		}
		Plan.Point = Found;
		Plan.Cell = Cell;
		// Hallway arrivals look along +Y (yaw 90); other fresh arrivals keep the way they were
		// facing.
		OutFacing = bHallway ? FRotator(0.0, 90.0, 0.0) : Pawn->GetActorRotation();
		return true;
	}
	return false;
}

// Nothing else is touched until the movement component has accepted the stance, point and facing,
// so a refusal here leaves view, speed and flashlight as they were. A pawn that is not an
// AOstrelPlayer with the matching movement component is refused too.
bool AOstrelLevelGenerator::PlaceTravellingPawn(UOstrelLevelTheme& Theme, APawn* Pawn, const FVector& Point, const FRotator& Facing, uint8 Stance,
	bool bSetControlRotation)
{
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	UOstrelCharacterMovement* Movement = Player ? Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement()) : nullptr;
	if (!Movement || !Movement->ServerPlaceWithStance(Stance, Point, Facing))
	{
		return false;
	}
	TravelledPawns.Add(Pawn);
	AController* Controller = Pawn->GetController();
	if (bSetControlRotation && Controller)
	{
		Controller->SetControlRotation(Facing);
	}
	// Speed and movement mode from the old level must not carry over, for example from a pawn that
	// was falling when it travelled.
	Movement->Velocity = FVector::ZeroVector;
	Movement->StopMovementImmediately();
	Movement->SetMovementMode(MOVE_Walking);
	ApplyThemeFlashlightSettings(Pawn, &Theme);
	ApplyFloorCameraBob(Pawn, &Theme);
	const APlayerController* PC = Cast<APlayerController>(Controller);
	// True only for a player sitting at the server's own machine, such as a standalone game or a
	// listen host.
	if (PC && PC->IsLocalController())
	{
		ShowLevelTransitionPopup(&Theme);
		PublishLevelStateToGameInstance(&Theme);
	}
	if (!Theme.LevelEntrySound.IsNull())
	{
		MulticastPlayTransitionSound(Theme.LevelEntrySound.LoadSynchronous(), Pawn->GetActorLocation(), Theme.LevelEntrySoundVolume);
	}
	if (Theme.LevelEntrySanityBoost > 0.0f)
	{
		Player->BoostSanity(Theme.LevelEntrySanityBoost);
		UE_LOG(LogTemp, Verbose, TEXT("Ostrel: Level entry sanity boost +%.0f%%"), Theme.LevelEntrySanityBoost * 100.0f);
	}
	return true;
}

// Shared by travel and void recovery. On false the player is already being sent away, so the
// caller must stop and do nothing more for this pawn. The level snapshot is recorded only once the
// arrival has begun.
bool AOstrelLevelGenerator::BeginArrivalOrReturnToMenu(APawn* Pawn, const UOstrelLevelTheme& Theme, const TCHAR* Reason)
{
	APlayerController* PC = Cast<APlayerController>(Pawn->GetController());
	AOstrelGameMode* GameMode = GetWorld() ? GetWorld()->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	if (BeginPlayerArrival(Pawn))
	{
		if (PC && GameMode)
		{
			GameMode->RecordPlayerLevelSnapshot(PC, Theme.GetStableLevelId());
		}
		return true;
	}
	// The pawn stays frozen where it was put until its player has left.
	if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn))
	{
		Player->CancelMovementActions();
		Player->GetCharacterMovement()->GravityScale = 0.0f;
		Player->GetCharacterMovement()->DisableMovement();
	}
	if (GameMode)
	{
		GameMode->EndPlayerConnection(PC, Reason);
	}
	else if (PC)
	{
		PC->ClientReturnToMainMenuWithTextReason(FText::FromString(Reason));
	}
	return false;
}

// CurrentTheme, the active layer, the streaming centre and the timers are single values for the
// whole generator, so the latest successful traveller sets them for everyone. The theme is set
// first because the calls below take no theme of their own.
void AOstrelLevelGenerator::ActivateTravelTheme(UOstrelLevelTheme& Theme, int32 LayerIndex, const FIntPoint& ArrivalCell, bool bLocalPlayer)
{
	CurrentTheme = &Theme;
	ActiveLayerIndex = LayerIndex;
	if (const FLevelLayerInfo* Layer = FindLayerInfo(&Theme))
	{
		ActiveStartGridX = Layer->StartingGridX;
		ActiveStartGridY = Layer->StartingGridY;
	}
	CurrentLevelZOffset = Theme.LevelZOffset;
	SetStreamingCentre(ArrivalCell.X, ArrivalCell.Y);
	ResolveThemeAssets();
	ResetCurrentLayerChase();
	// A level whose stalkers wait longer than this one has run gives the newcomer its full grace.
	if (ThemeCache.Entities.EntitySpawnGracePeriod > LevelElapsedTime)
	{
		// With a grace of 60 seconds, a level that has run for 45 starts again from 0, while one
		// that has run for 90 keeps its time.
		LevelElapsedTime = 0.0f;
	}
	// The new level's lights and chase start from rest.
	bBlackoutActive = false;
	BlackoutElapsed = 0.0f;
	bHordeStarted = false;
	if (bLocalPlayer)
	{
		ApplyTheme();
		ResetCurrentLayerChase();
	}
}

// Runs the steps in a fixed order: plan, prepare, ground, place, write the theme state, begin the
// arrival, and only then make the theme the generator's current one. False means the travel did
// not complete.
bool AOstrelLevelGenerator::TravelPlayerToTheme(UOstrelLevelTheme* Theme, APawn* Pawn, const TOptional<FVector>& Destination, float Yaw,
	uint8 Stance)
{
	// A stance other than 0 is accepted only together with a destination, as in a checkpoint
	// restore. The room size must be finite and above 1 because positions are turned into cells by
	// it.
	if (!HasAuthority() || GetNetMode() == NM_Client || Stance > 2 || (Stance != 0 && !Destination.IsSet()) || !Theme ||
		!FMath::IsFinite(Theme->RoomSize) || Theme->RoomSize <= 1.0f)
	{
		return false;
	}
	if (!Pawn)
	{
		Pawn = GetDefaultTravelPawn();
	}
	if (!Pawn || (Destination.IsSet() && Destination.GetValue().ContainsNaN()))
	{
		return false;
	}
	if (HordeAudioComponent)
	{
		HordeAudioComponent->Stop();
	}
	const APlayerController* PC = Cast<APlayerController>(Pawn->GetController());
	const bool bLocalPlayer = PC && PC->IsLocalController();
	if (bLocalPlayer)
	{
		StartNoclipGlitch();
	}
	const FPlayerThemeState* OldState = FindPlayerThemeState(Pawn);
	const UOstrelLevelTheme* OldTheme = OldState ? OldState->CurrentTheme.Get() : nullptr;
	// Copied as text now, because WritePlayerThemeState changes the state before the log line uses
	// the old name.
	const FString OldThemeName = OldTheme ? OldTheme->GetName() : FString(TEXT("None"));

	// The arrival cell on the theme's layer.
	const int32 LayerIndex = GetOrCreateLayerForTheme(Theme)->LayerIndex;
	FOstrelTravelPlan Plan;
	if (!PlanTravelArrival(*Theme, *FindLayerInfo(Theme), Pawn, Destination, Plan))
	{
		return false;
	}
	// Build and ground on the destination layer, then go back to the level the generator was running.
	SetActiveLayer(LayerIndex);
	FRotator Facing;
	// The && stops any room from being built when the layer cannot be prepared.
	const bool bGrounded = PrepareTravelLayer(*Theme, LayerIndex, Plan.Cell, Destination.IsSet()) &&
		GroundTravelArrival(*Theme, Pawn, LayerIndex, Destination, Yaw, Stance, Plan, Facing);
	// Runs whether or not grounding worked; returning before it would leave the generator on the
	// destination's layer.
	RestoreActiveLayer();
	if (!bGrounded || !PlaceTravellingPawn(*Theme, Pawn, Plan.Point, Facing, Stance, Destination.IsSet() || Theme->UsesLinearHallway()))
	{
		return false;
	}
	WritePlayerThemeState(Pawn, Theme, Plan.Point);
	if (!BeginArrivalOrReturnToMenu(Pawn, *Theme, TEXT("Your online arrival could not be synchronized. Please reconnect.")))
	{
		return false;
	}
	UE_LOG(LogTemp, Log, TEXT("NoclipToLevel: %s -> %s (Layer %d). Only %s was teleported."), *OldThemeName, *Theme->GetName(), LayerIndex,
		*Pawn->GetName());
	ActivateTravelTheme(*Theme, LayerIndex, Plan.Cell, bLocalPlayer);
	return true;
}

// Turns down a checkpoint from another world seed or at an implausible height, then travels to the
// saved point as a given destination, so the place is still checked against the rooms as built
// now.
bool AOstrelLevelGenerator::RestorePlayerCheckpoint(UOstrelLevelTheme* Theme, APawn* Pawn, const FOstrelStanceCheckpoint& Checkpoint)
{
	if (!HasAuthority() || !bWorldSeedReady || !Checkpoint.IsValid() || Checkpoint.WorldSeed != WorldSeed || !Theme || !Pawn)
	{
		return false;
	}
	// The saved height must lie within reach of the level's floor.
	const double Floor = static_cast<double>(Theme->LevelZOffset) + GetActorLocation().Z + FloorZOffset;
	const double Terrain = Theme->bOutdoorLevel
							   ? FMath::Abs(static_cast<double>(Theme->TerrainBaseHeight)) + FMath::Abs(static_cast<double>(Theme->TerrainNoiseAmplitude)) + 500.0
							   : 0.0;
	// For an outdoor level with base height 200 and noise amplitude 300, Terrain is 1000; with
	// walls of 400 the height may lie from 2000 below the floor to 1000 above it. Indoors Terrain
	// is 0 and the upper limit becomes 900.
	if (Checkpoint.Z < Floor - FMath::Max(Terrain, 2000.0) || Checkpoint.Z > Floor + FMath::Max(Theme->WallHeight + 500.0, Terrain))
	{
		return false;
	}
	FVector Location;
	if (!Checkpoint.PlanRestoreLocation(Theme->RoomSize, Theme->LegacyCheckpointRoomSize, GetActorLocation(), Location))
	{
		return false;
	}
	return TravelPlayerToTheme(Theme, Pawn, Location, static_cast<float>(Checkpoint.Yaw), Checkpoint.Stance);
}

// Passes no pawn, so GetDefaultTravelPawn chooses who moves.
void AOstrelLevelGenerator::SwitchLevel(UOstrelLevelTheme* NewTheme)
{
	if (NewTheme)
	{
		TravelPlayerToTheme(NewTheme, nullptr, TOptional<FVector>(), 0.0f, 0);
	}
}

// Moves the named pawn to a fresh arrival; a null Player falls back to the default pawn, as in
// SwitchLevel.
void AOstrelLevelGenerator::NoclipToLevel(UOstrelLevelTheme* NewTheme, APawn* Player)
{
	if (NewTheme)
	{
		TravelPlayerToTheme(NewTheme, Player, TOptional<FVector>(), 0.0f, 0);
	}
}
