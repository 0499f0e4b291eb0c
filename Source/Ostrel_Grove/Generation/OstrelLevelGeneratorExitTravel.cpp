// The server's per-frame use of exits: a player who walks up to a room's exit, or up to an outdoor level's castle,
// travels to the level behind it.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"

// Both routines work only with authority and hand a pawn to TravelPlayerToTheme, with no location
// given. The first takes theme and layer from the pawn's own state, or CurrentTheme and layer 0
// without one, and lets the found room's ExitTransitionIndex choose the destination. The second
// serves outdoor levels, where one castle leads to one destination for all players.
void AOstrelLevelGenerator::TriggerExitTravel()
{
	if (!HasAuthority())
	{
		return;
	}
	// A travel may change the registered pawns and the active layer; walk a copy.
	const TArray<TWeakObjectPtr<APawn>> Pawns = AllPlayerPawns;
	for (const TWeakObjectPtr<APawn>& Weak : Pawns)
	{
		APawn* Pawn = Weak.Get();
		if (!Pawn)
		{
			continue;
		}
		const UOstrelLevelTheme* Theme = CurrentTheme;
		int32 Layer = 0;
		if (const FPlayerThemeState* State = FindPlayerThemeState(Pawn))
		{
			// Once a state exists its theme counts even when null; the pawn is then skipped below
			// instead of falling back to CurrentTheme.
			Theme = State->CurrentTheme.Get();
			Layer = State->LayerIndex;
		}
		if (!Theme || !Theme->HasValidTransitions() || Theme->UsesLinearHallway())
		{
			continue;
		}
		const FRoomData* Room = FindExitRoomForTravel(Pawn, Theme, Layer);
		// The index check also turns away a room whose index is negative, before the array is
		// read.
		if (!Room || !Theme->PossibleTransitions.IsValidIndex(Room->ExitTransitionIndex))
		{
			continue;
		}
		const FOstrelThemeTransition& Exit = Theme->PossibleTransitions[Room->ExitTransitionIndex];
		UOstrelLevelTheme* Destination = Exit.DestinationTheme.LoadSynchronous();
		if (!Destination)
		{
			continue;
		}
		if (!Exit.EnterSound.IsNull())
		{
			MulticastPlayTransitionSound(Exit.EnterSound.LoadSynchronous(), Room->ExitLocation, 1.0f);
		}
		const FString Label = Exit.TransitionLabel.IsEmpty() ? FString(TEXT("(unnamed)")) : Exit.TransitionLabel.ToString();
		UE_LOG(LogTemp, Verbose, TEXT("Transition door at (%d,%d) triggered by %s -> %s"), Room->GridX, Room->GridY, *Pawn->GetName(), *Label);
		TravelPlayerToTheme(Destination, Pawn, TOptional<FVector>(), 0.0f, 0);
	}
}

void AOstrelLevelGenerator::CheckCastleEntry()
{
	if (!HasAuthority() || !ThemeCache.Outdoor.bOutdoorLevel || !CastleMeshComponent || CastleMeshComponent->IsBeingDestroyed())
	{
		return;
	}
	UOstrelLevelTheme* Destination = CastleExitDestination;
	// Without a set castle destination the theme's first transition serves.
	if (!Destination && CurrentTheme && !CurrentTheme->PossibleTransitions.IsEmpty())
	{
		Destination = CurrentTheme->PossibleTransitions[0].DestinationTheme.LoadSynchronous();
	}
	if (!Destination)
	{
		return;
	}
	for (const TWeakObjectPtr<APawn>& Weak : AllPlayerPawns)
	{
		APawn* Pawn = Weak.Get();
		if (IsPawnNearCastle(Pawn))
		{
			UE_LOG(LogTemp, Log, TEXT("Player %s entered castle. Transitioning to %s"), *Pawn->GetName(), *Destination->GetName());
			TravelPlayerToTheme(Destination, Pawn, TOptional<FVector>(), 0.0f, 0);
			// Stop after one travel: this loop walks AllPlayerPawns itself, which a travel may
			// change. Other pawns at the castle wait for a later call.
			return;
		}
	}
}
