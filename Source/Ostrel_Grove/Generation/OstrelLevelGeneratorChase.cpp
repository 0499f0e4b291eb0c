// What the generator answers about the horde chase of a linear hallway: the chase controller of a pawn's layer and
// the distances and safe zone it reports, and the hallway plan a running chase holds.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Engine/GameFramework/Pawn.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

namespace
{
// Answers questions about the chase by finding a layer's chase controller and asking it. Pawn
// queries go through GetChaseControllerForPawn, which leads from the pawn's theme state to its
// layer, while the location check and the plan reset use ActiveLayerIndex, so the two ways can
// reach different layers. Without a controller each query gives a neutral value: zero, false or,
// for the horde's distance, NoHorde.
constexpr float NoHorde = 99999.0f;
} // namespace

// Null covers three cases alike: the pawn has no theme state, its layer has no entry, or the layer
// has no chase.
AOstrelChaseController* AOstrelLevelGenerator::GetChaseControllerForPawn(const APawn* Pawn) const
{
	const FPlayerThemeState* State = FindPlayerThemeState(Pawn);
	if (!State)
	{
		return nullptr;
	}
	const FLevelLayerInfo* Layer =
		LevelLayers.FindByPredicate([State](const FLevelLayerInfo& Info) { return Info.LayerIndex == State->LayerIndex; });
	return Layer ? Layer->ChaseController.Get() : nullptr;
}

float AOstrelLevelGenerator::GetPlayerDistanceMeters() const
{
	const APawn* Pawn = CachedPlayerPawn.Get();
	const AOstrelChaseController* Chase = GetChaseControllerForPawn(Pawn);
	return Chase ? Chase->GetPlayerDistanceMeters(Pawn->GetActorLocation()) : 0.0f;
}

float AOstrelLevelGenerator::GetHordeDistanceBehind() const
{
	const APawn* Pawn = CachedPlayerPawn.Get();
	const AOstrelChaseController* Chase = GetChaseControllerForPawn(Pawn);
	// A large distance stands for no horde, because zero would read as a horde right at the
	// player's back.
	return Chase ? Chase->GetHordeDistanceBehind(Pawn->GetActorLocation()) : NoHorde;
}

float AOstrelLevelGenerator::GetHallwayLengthMeters() const
{
	const AOstrelChaseController* Chase = GetChaseControllerForPawn(CachedPlayerPawn.Get());
	return Chase ? Chase->GetHallwayLengthMeters() : 0.0f;
}

bool AOstrelLevelGenerator::IsPawnInHallwaySafeZone(const APawn* Pawn) const
{
	const AOstrelChaseController* Chase = GetChaseControllerForPawn(Pawn);
	return Chase && Chase->IsInSafeZone(Pawn->GetActorLocation());
}

bool AOstrelLevelGenerator::IsCachedPawnChaseParticipant() const
{
	const APawn* Pawn = CachedPlayerPawn.Get();
	const AOstrelChaseController* Chase = GetChaseControllerForPawn(Pawn);
	return Chase && Chase->IsActiveChaseParticipant(Pawn);
}

bool AOstrelLevelGenerator::IsLocationInActiveLayerSafeZone(const FVector& Location) const
{
	const FLevelLayerInfo* Layer =
		LevelLayers.FindByPredicate([this](const FLevelLayerInfo& Info) { return Info.LayerIndex == ActiveLayerIndex; });
	return Layer && Layer->ChaseController && Layer->ChaseController->IsInSafeZone(Location);
}

// Copies the active layer's plan from its controller into the generator's hallway fields; the
// controller itself is only read. ClearLevel can empty the shortcut and exit fields, and this
// fills them again. Without a controller the fields keep their values.
void AOstrelLevelGenerator::ResetCurrentLayerChase()
{
	const FLevelLayerInfo* Layer =
		LevelLayers.FindByPredicate([this](const FLevelLayerInfo& Info) { return Info.LayerIndex == ActiveLayerIndex; });
	const AOstrelChaseController* Chase = Layer ? Layer->ChaseController.Get() : nullptr;
	if (!Chase)
	{
		return;
	}
	HallwayLengthTiles = Chase->LengthTiles;
	HallwayWidthTiles = Chase->WidthTiles;
	bShortcutDoors = Chase->bShortcut;
	ShortcutGridY = Chase->ShortcutGridY;
	EmergencyExits = Chase->GetDoorStates();
}
