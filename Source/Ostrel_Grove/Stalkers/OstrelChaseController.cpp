#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include "CoreUObject/CoreNet.h"
#include "Engine/GameFramework/Pawn.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

AOstrelChaseController::AOstrelChaseController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	bAlwaysRelevant = true;
}

void AOstrelChaseController::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AOstrelChaseController, Generator);
	DOREPLIFETIME(AOstrelChaseController, Theme);
	DOREPLIFETIME(AOstrelChaseController, LayerIndex);
	DOREPLIFETIME(AOstrelChaseController, Start);
	DOREPLIFETIME(AOstrelChaseController, bStarted);
	DOREPLIFETIME(AOstrelChaseController, bSafeExpired);
	DOREPLIFETIME(AOstrelChaseController, bComplete);
	DOREPLIFETIME(AOstrelChaseController, Finishers);
	DOREPLIFETIME(AOstrelChaseController, LengthTiles);
	DOREPLIFETIME(AOstrelChaseController, WidthTiles);
	DOREPLIFETIME(AOstrelChaseController, Floor);
	DOREPLIFETIME(AOstrelChaseController, bShortcut);
	DOREPLIFETIME(AOstrelChaseController, ShortcutGridY);
	DOREPLIFETIME(AOstrelChaseController, DoorGridYs);
	DOREPLIFETIME(AOstrelChaseController, UnlockedGridYs);
}

void AOstrelChaseController::InitializeChase(AOstrelLevelGenerator* InGenerator, UOstrelLevelTheme* InTheme, int32 InLayerIndex,
	const FVector& InStart, int32 InLengthTiles, int32 InWidthTiles, float InFloor, bool bInShortcut, int32 InShortcutGridY,
	const TMap<int32, bool>& InDoors)
{
	if (!HasAuthority() || bInitialized || !InGenerator || !InTheme)
	{
		return;
	}
	Generator = InGenerator;
	Theme = InTheme;
	LayerIndex = InLayerIndex;
	Start = InStart;
	LengthTiles = InLengthTiles;
	WidthTiles = InWidthTiles;
	Floor = InFloor;
	ShortcutGridY = InShortcutGridY;
	bShortcut = bInShortcut && !InTheme->bAbandonedHallway;
	Doors = InTheme->bAbandonedHallway ? TMap<int32, bool>() : InDoors;
	for (const TPair<int32, bool>& Door : Doors)
	{
		DoorGridYs.Add(Door.Key);
		if (Door.Value)
		{
			UnlockedGridYs.Add(Door.Key);
		}
	}
	bInitialized = true;
	bSafeExpired = InTheme->HallwaySafeZoneTiles < 1;
	ForceNetUpdate();
}

bool AOstrelChaseController::IsActiveChaseParticipant(const APawn* Pawn) const
{
	if (!Generator || !Pawn)
	{
		return false;
	}
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(Pawn);
	if (!State || State->LayerIndex != LayerIndex || !Theme || !Theme->bHordeChase || !bStarted || bComplete)
	{
		return false;
	}
	return !Finishers.ContainsByPredicate([Pawn](const TObjectPtr<APawn>& Finisher) { return Finisher.Get() == Pawn; });
}

bool AOstrelChaseController::IsLocationInSafeZone(const FVector& Location) const
{
	return Theme && !bSafeExpired && Theme->HallwaySafeZoneTiles > 0 &&
		Location.Y < Start.Y + Theme->HallwaySafeZoneTiles * static_cast<double>(Theme->RoomSize);
}
