#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include "Engine/GameFramework/Pawn.h"
#include "CoreUObject/CoreNet.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace
{
constexpr float NoHorde = 99999.0f;
} // namespace

AOstrelChaseController::AOstrelChaseController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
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
	DOREPLIFETIME(AOstrelChaseController, LengthTiles);
	DOREPLIFETIME(AOstrelChaseController, WidthTiles);
	DOREPLIFETIME(AOstrelChaseController, Floor);
	DOREPLIFETIME(AOstrelChaseController, Progress);
	DOREPLIFETIME(AOstrelChaseController, bStarted);
	DOREPLIFETIME(AOstrelChaseController, bSafeExpired);
	DOREPLIFETIME(AOstrelChaseController, bComplete);
	DOREPLIFETIME(AOstrelChaseController, bShortcut);
	DOREPLIFETIME(AOstrelChaseController, ShortcutGridY);
	DOREPLIFETIME(AOstrelChaseController, DoorGridYs);
	DOREPLIFETIME(AOstrelChaseController, UnlockedGridYs);
}

void AOstrelChaseController::InitializeChase(AOstrelLevelGenerator* InGenerator, UOstrelLevelTheme* InTheme, int32 InLayerIndex,
	const FVector& InStart, int32 InLengthTiles, int32 InWidthTiles, float InFloor, bool bInShortcut, int32 InShortcutGridY,
	const TMap<int32, bool>& EmergencyExits)
{
	if (!HasAuthority() || bChaseInitialized || !InGenerator || !InTheme)
	{
		return;
	}
	bChaseInitialized = true;
	Generator = InGenerator;
	Theme = InTheme;
	LayerIndex = InLayerIndex;
	Start = InStart;
	LengthTiles = InLengthTiles;
	WidthTiles = InWidthTiles;
	Floor = InFloor;
	ShortcutGridY = InShortcutGridY;
	DoorGridYs.Reset();
	UnlockedGridYs.Reset();
	const bool bAbandoned = InTheme->bAbandonedHallway;
	bShortcut = bInShortcut && !bAbandoned;
	if (!bAbandoned)
	{
		for (const auto& Pair : EmergencyExits)
		{
			DoorGridYs.Add(Pair.Key);
			if (Pair.Value)
			{
				UnlockedGridYs.Add(Pair.Key);
			}
		}
	}
	// A hallway without a safe zone gives no grace.
	bSafeExpired = InTheme->HallwaySafeZoneTiles < 1;
	ForceNetUpdate();
}

bool AOstrelChaseController::IsActiveChaseParticipant(const APawn* Pawn) const
{
	const AOstrelLevelGenerator* Owner = Generator.Get();
	if (!Owner || !Pawn || !Theme || !Theme->bHordeChase || !bStarted || bComplete)
	{
		return false;
	}
	const FPlayerThemeState* State = Owner->FindPlayerThemeState(Pawn);
	if (!State || State->LayerIndex != LayerIndex)
	{
		return false;
	}
	return !Finishers.ContainsByPredicate([Pawn](const TWeakObjectPtr<APawn>& Finisher) { return Finisher.Get() == Pawn; });
}

float AOstrelChaseController::GetChaseDistanceMeters(const FVector& Location) const
{
	return FMath::Max(0.0f, static_cast<float>((Location.Y - Start.Y) * 0.01));
}

float AOstrelChaseController::GetHordeDistanceMeters(const FVector& Location) const
{
	if (!Theme || !Theme->bHordeChase)
	{
		return NoHorde;
	}
	return static_cast<float>((Location.Y - Start.Y - Progress) * 0.01);
}

float AOstrelChaseController::GetChaseHallwayLengthMeters() const
{
	return Theme ? LengthTiles * Theme->RoomSize * 0.01f : 0.0f;
}

bool AOstrelChaseController::IsLocationInSafeZone(const FVector& Location) const
{
	return Theme && !bSafeExpired && Theme->HallwaySafeZoneTiles > 0 &&
		   Location.Y < Theme->HallwaySafeZoneTiles * static_cast<double>(Theme->RoomSize) + Start.Y;
}

TMap<int32, bool> AOstrelChaseController::GetEmergencyExits() const
{
	TMap<int32, bool> Exits;
	for (const int32 Row : DoorGridYs)
	{
		Exits.Add(Row, UnlockedGridYs.Contains(Row));
	}
	return Exits;
}
