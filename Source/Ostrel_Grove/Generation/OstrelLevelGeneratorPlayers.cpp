// Layers and the players' level states: one layer per theme ever used, one theme state per registered pawn.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

namespace
{
// A layer's start cell before a player fixes it: RandRange(-500, 500) twice from the layer seed, X first.
FIntPoint DrawLayerStartCell(int32 LayerSeed)
{
	const FRandomStream Stream(LayerSeed);
	const int32 X = -500 + static_cast<int32>(Stream.GetFraction() * 1001.0f);
	const int32 Y = -500 + static_cast<int32>(Stream.GetFraction() * 1001.0f);
	return FIntPoint(X, Y);
}
} // namespace

FLevelLayerInfo* AOstrelLevelGenerator::FindLayerInfo(const UOstrelLevelTheme* Theme)
{
	if (!Theme)
	{
		return nullptr;
	}
	return LevelLayers.FindByPredicate([Theme](const FLevelLayerInfo& Layer) { return Layer.Theme.Get() == Theme; });
}

FLevelLayerInfo* AOstrelLevelGenerator::GetOrCreateLayerForTheme(UOstrelLevelTheme* Theme)
{
	if (!Theme)
	{
		return nullptr;
	}
	if (FLevelLayerInfo* Existing = FindLayerInfo(Theme))
	{
		return Existing;
	}
	FLevelLayerInfo Layer;
	Layer.Theme = Theme;
	Layer.ZOffset = Theme->LevelZOffset;
	Layer.LayerSeed = static_cast<int32>(static_cast<uint32>(FMath::RoundToInt(Theme->LevelZOffset)) + static_cast<uint32>(WorldSeed));
	if (!Theme->UsesLinearHallway())
	{
		const FIntPoint Start = DrawLayerStartCell(Layer.LayerSeed);
		Layer.StartingGridX = Start.X;
		Layer.StartingGridY = Start.Y;
	}
	Layer.LayerIndex = NextLayerIndex++;
	return &LevelLayers[LevelLayers.Add(Layer)];
}

UOstrelLevelTheme* AOstrelLevelGenerator::GetLayerTheme(int32 LayerIndex) const
{
	if (LevelLayers.IsEmpty())
	{
		return LayerIndex == ActiveLayerIndex ? CurrentTheme.Get() : nullptr;
	}
	const FLevelLayerInfo* Layer =
		LevelLayers.FindByPredicate([LayerIndex](const FLevelLayerInfo& Info) { return Info.LayerIndex == LayerIndex; });
	return Layer ? Layer->Theme.Get() : nullptr;
}

float AOstrelLevelGenerator::GetLayerFloorZ(int32 LayerIndex) const
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(LayerIndex);
	const float LevelZ = Theme ? Theme->LevelZOffset : CurrentLevelZOffset;
	return static_cast<float>(LevelZ + GetActorLocation().Z + FloorZOffset);
}

const FPlayerThemeState* AOstrelLevelGenerator::FindPlayerThemeState(const APawn* Pawn) const
{
	if (!Pawn)
	{
		return nullptr;
	}
	// Entries are told apart by the weak reference itself; only the one naming the pawn is resolved (it does not
	// count while the pawn is being destroyed).
	const FWeakObjectPtr Wanted(Pawn);
	const FPlayerThemeState* State =
		PlayerThemeStates.FindByPredicate([&Wanted](const FPlayerThemeState& Entry) { return Entry.PlayerPawn.GetWeakPtr() == Wanted; });
	return State && State->PlayerPawn.Get() == Pawn ? State : nullptr;
}

FPlayerThemeState* AOstrelLevelGenerator::GetPlayerThemeState(const APawn* Pawn)
{
	return const_cast<FPlayerThemeState*>(FindPlayerThemeState(Pawn));
}

bool AOstrelLevelGenerator::GetPlayerThemeStateByRef(APawn* Player, FPlayerThemeState& OutState) const
{
	const FPlayerThemeState* State = FindPlayerThemeState(Player);
	if (!State)
	{
		return false;
	}
	OutState = *State;
	return true;
}

void AOstrelLevelGenerator::UpdatePlayerThemeState(APawn* Pawn, UOstrelLevelTheme* Theme, const FVector& Location)
{
	WritePlayerThemeState(Pawn, Theme, Location);
	// Every placement in a level is a new arrival there.
	if (Pawn && Theme && HasAuthority())
	{
		BeginPlayerArrival(Pawn);
	}
}

void AOstrelLevelGenerator::WritePlayerThemeState(APawn* Pawn, UOstrelLevelTheme* Theme, const FVector& Location)
{
	if (!Pawn || !Theme)
	{
		return;
	}
	// Find or add the pawn's entry.
	FPlayerThemeState* State = GetPlayerThemeState(Pawn);
	if (!State)
	{
		FPlayerThemeState& Added = PlayerThemeStates.AddDefaulted_GetRef();
		Added.PlayerId = static_cast<int32>(Pawn->GetUniqueID());
		Added.PlayerPawn = Pawn;
		State = &Added;
	}
	// Creating the new layer may grow LevelLayers, so the old one is remembered by index.
	const FLevelLayerInfo* OldLayerInfo = FindLayerInfo(State->CurrentTheme.Get());
	const int32 OldLayer = OldLayerInfo ? OldLayerInfo->LayerIndex : -1;
	FLevelLayerInfo* NewLayer = GetOrCreateLayerForTheme(Theme);
	const int32 NewLayerIndex = NewLayer ? NewLayer->LayerIndex : -1;
	// Move the pawn's count from the old layer to the new one.
	if (OldLayer != -1 && OldLayer != NewLayerIndex)
	{
		for (FLevelLayerInfo& Layer : LevelLayers)
		{
			if (Layer.LayerIndex == OldLayer)
			{
				Layer.ActivePlayerCount = FMath::Max(0, Layer.ActivePlayerCount - 1);
			}
		}
	}
	if (NewLayer && NewLayerIndex != OldLayer)
	{
		++NewLayer->ActivePlayerCount;
		// The first player fixes the layer's start cell to the one the generator is building around.
		if (!NewLayer->bInitialized)
		{
			NewLayer->StartingGridX = ActiveStartGridX;
			NewLayer->StartingGridY = ActiveStartGridY;
			NewLayer->bInitialized = true;
		}
	}
	// Write the state.
	State->CurrentTheme = Theme;
	State->LevelZOffset = Theme->LevelZOffset;
	State->LayerIndex = NewLayer ? NewLayerIndex : 0;
	const FIntPoint Cell = GetCellOfLocation(Location, FMath::Max(static_cast<double>(Theme->RoomSize), 1.0));
	State->GridX = Cell.X;
	State->GridY = Cell.Y;
	const UWorld* World = GetWorld();
	State->LevelEntryTime = World ? static_cast<float>(World->GetTimeSeconds()) : 0.0f;
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: Updated player %s theme state to %s at Z=%.0f"), *Pawn->GetName(),
		*Theme->LevelName.ToString(), Theme->LevelZOffset);
	ApplyThemeFlashlightSettings(Pawn, Theme);
	ApplyFloorCameraBob(Pawn, Theme);
}

void AOstrelLevelGenerator::RegisterPlayerPawn(APawn* Pawn)
{
	if (!Pawn || AllPlayerPawns.Contains(Pawn))
	{
		return;
	}
	AllPlayerPawns.Add(Pawn);
	if (!CachedPlayerPawn.IsValid())
	{
		CachedPlayerPawn = Pawn;
	}
	// Theme states are the server's to write; clients receive them. A pawn that travelled before it was registered
	// keeps the level it arrived in.
	if (HasAuthority() && CurrentTheme && !FindPlayerThemeState(Pawn))
	{
		UpdatePlayerThemeState(Pawn, CurrentTheme, Pawn->GetActorLocation());
	}
	ApplyThemeFlashlightSettings(Pawn, CurrentTheme);
	ApplyFloorCameraBob(Pawn, CurrentTheme);
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: Registered player pawn %s (total: %d)"), *Pawn->GetName(), AllPlayerPawns.Num());
}

void AOstrelLevelGenerator::UnregisterPlayerPawn(APawn* Pawn)
{
	TravelledPawns.Remove(Pawn);
	if (Pawn && HasAuthority())
	{
		if (const FPlayerThemeState* State = FindPlayerThemeState(Pawn))
		{
			if (FLevelLayerInfo* Layer = FindLayerInfo(State->CurrentTheme.Get()))
			{
				Layer->ActivePlayerCount = FMath::Max(0, Layer->ActivePlayerCount - 1);
			}
		}
		PlayerThemeStates.RemoveAll([Pawn](const FPlayerThemeState& State) { return State.PlayerPawn.Get() == Pawn; });
	}
	AllPlayerPawns.RemoveAll([Pawn](const TWeakObjectPtr<APawn>& Entry) { return !Entry.IsValid() || Entry.Get() == Pawn; });
	if (Pawn && CachedPlayerPawn.Get() == Pawn)
	{
		CachedPlayerPawn = AllPlayerPawns.IsEmpty() ? nullptr : AllPlayerPawns[0].Get();
	}
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: Unregistered player pawn %s (remaining: %d)"), Pawn ? *Pawn->GetName() : TEXT("None"),
		AllPlayerPawns.Num());
}

void AOstrelLevelGenerator::EnsureArrivalInstanceId()
{
	if (!ArrivalInstanceId.IsValid())
	{
		ArrivalInstanceId = FGuid::NewGuid();
	}
}

void AOstrelLevelGenerator::SetActiveLayer(int32 LayerIndex)
{
	// Save the current context and switch the index.
	ActiveLayerStack.Add({CurrentTheme, ActiveLayerIndex, CurrentLevelZOffset, ActiveStartGridX, ActiveStartGridY});
	ActiveLayerIndex = LayerIndex;
	// A layer without a theme record changes only the index.
	const FLevelLayerInfo* Layer = LevelLayers.FindByPredicate(
		[LayerIndex](const FLevelLayerInfo& Info) { return Info.LayerIndex == LayerIndex && !Info.Theme.IsNull(); });
	if (!Layer)
	{
		return;
	}
	// The layer's theme and start cell become the active ones.
	if (UOstrelLevelTheme* Theme = Layer->Theme.LoadSynchronous())
	{
		CurrentTheme = Theme;
		ResolveThemeAssets();
	}
	ActiveStartGridX = Layer->StartingGridX;
	ActiveStartGridY = Layer->StartingGridY;
	ResetCurrentLayerChase();
}

void AOstrelLevelGenerator::RestoreActiveLayer()
{
	if (ActiveLayerStack.IsEmpty())
	{
		UE_LOG(LogTemp, Error, TEXT("RestoreActiveLayer: Stack is empty! Mismatched Set/Restore calls."));
		return;
	}
	const FActiveLayerContext Saved = ActiveLayerStack.Pop();
	ActiveLayerIndex = Saved.LayerIndex;
	ActiveStartGridX = Saved.StartGridX;
	ActiveStartGridY = Saved.StartGridY;
	if (Saved.Theme)
	{
		CurrentTheme = Saved.Theme;
		ResolveThemeAssets();
	}
	CurrentLevelZOffset = Saved.LevelZOffset;
	ResetCurrentLayerChase();
}

void AOstrelLevelGenerator::RebuildLayerBookkeeping()
{
	// The server gives the hallway theme its layer.
	if (HasAuthority() && CurrentTheme && !FindLayerInfo(CurrentTheme))
	{
		ActiveLayerIndex = GetOrCreateLayerForTheme(CurrentTheme)->LayerIndex;
	}
	FLevelLayerInfo* Layer =
		LevelLayers.FindByPredicate([this](const FLevelLayerInfo& Info) { return Info.LayerIndex == ActiveLayerIndex; });
	// A layer whose chase runs already keeps the plan its chase holds.
	if (Layer && Layer->ChaseController)
	{
		ResetCurrentLayerChase();
		return;
	}
	// The hallway's extent; the run starts over.
	const double OriginY = GetActorLocation().Y;
	HallwayStartY = ActiveStartGridY * static_cast<double>(RoomSize) + OriginY;
	HallwayEndY = HallwayLengthTiles * static_cast<double>(RoomSize) + HallwayStartY;
	bHordeStarted = false;
	bFinishLineReached = false;
	// The safe zone at the start of the run.
	const UOstrelLevelTheme* Theme = CurrentTheme;
	SafeZoneTiles = Theme ? Theme->HallwaySafeZoneTiles : 5;
	bSafeZoneDisabled = SafeZoneTiles < 1;
	SafeZoneEndY = static_cast<float>(SafeZoneTiles * static_cast<double>(RoomSize) + HallwayStartY);
	UE_LOG(LogTemp, Verbose, TEXT("Level ! Safe Zone: %d tiles (ends at Y=%.0f), max grace=%.0fs, disabled=%s"), SafeZoneTiles, SafeZoneEndY,
		30.0, bSafeZoneDisabled ? TEXT("YES") : TEXT(""));
	// One shortcut door halfway down, by the start cell's first draw.
	const bool bAbandoned = Theme && Theme->bAbandonedHallway;
	const float ShortcutChance = bAbandoned ? 0.0f : (Theme ? Theme->ShortcutDoorChance : 0.3f);
	const float ShortcutRoll = DrawFraction(MakeCellSeed(ActiveStartGridX, ActiveStartGridY), 1);
	bShortcutDoors = Theme && Theme->ShortcutDoorDestination && ShortcutRoll < ShortcutChance;
	ShortcutGridY = HallwayLengthTiles / 2 + ActiveStartGridY;
	// Emergency exits every few rows, clear of the shortcut; each row's own draw unlocks a few.
	EmergencyExits.Empty();
	const float Spacing = Theme ? Theme->EmergencyExitSpacing : 500.0f;
	const float UnlockedChance = Theme ? Theme->EmergencyExitUnlockedChance : 0.05f;
	if (Spacing > 0.0f && !bAbandoned)
	{
		const int32 Step = FMath::Max(5, FMath::RoundToInt(Spacing * 100.0f / RoomSize));
		for (int32 Row = ActiveStartGridY + Step; Row < ActiveStartGridY + HallwayLengthTiles - Step; Row += Step)
		{
			if (bShortcutDoors && FMath::Abs(Row - ShortcutGridY) <= 2)
			{
				continue;
			}
			EmergencyExits.Add(Row, DrawFraction(MakeCellSeed(ActiveStartGridX, Row), 1) < UnlockedChance);
		}
	}
	// The layer runs from the start cell, with its own chase.
	if (HasAuthority() && Layer && GetWorld())
	{
		SpawnLayerChase(*Layer);
	}
	// Report the plan.
	UE_LOG(LogTemp, Verbose, TEXT("Hallway initialized: Start Y=%.0f, End Y=%.0f, Shortcut doors: %s (at Y=%d), Emergency exits: %d"),
		HallwayStartY, HallwayEndY, bShortcutDoors ? TEXT("YES") : TEXT("NO"), ShortcutGridY, EmergencyExits.Num());
}

void AOstrelLevelGenerator::SpawnLayerChase(FLevelLayerInfo& Layer)
{
	AOstrelChaseController* Chase = GetWorld()->SpawnActor<AOstrelChaseController>();
	if (!Chase)
	{
		return;
	}
	Layer.ChaseController = Chase;
	Layer.StartingGridX = ActiveStartGridX;
	Layer.StartingGridY = ActiveStartGridY;
	Layer.bInitialized = true;
	const FVector Origin = GetActorLocation();
	const FVector Start(ActiveStartGridX * static_cast<double>(RoomSize) + Origin.X, HallwayStartY, CurrentLevelZOffset + Origin.Z);
	Chase->InitializeChase(this, CurrentTheme, ActiveLayerIndex, Start, HallwayLengthTiles, HallwayWidthTiles,
		static_cast<float>(CurrentLevelZOffset + Origin.Z + FloorZOffset), bShortcutDoors, ShortcutGridY, EmergencyExits);
	ForceNetUpdate();
}
