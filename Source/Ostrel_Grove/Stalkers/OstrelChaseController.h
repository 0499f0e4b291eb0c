#pragma once

#include "Core/Map.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/Actor.h"

#include "OstrelChaseController.generated.h"

class AOstrelLevelGenerator;
class APawn;
class UOstrelLevelTheme;

// The horde chase of one linear-hallway layer: where the hallway starts, how long and wide it is, how far the horde
// has come along +Y and who has finished. The server creates one per hallway layer; every machine reads it for the
// distances the hallway's overlays show.
UCLASS()
class AOstrelChaseController : public AActor
{
	GENERATED_BODY()

public:
	explicit AOstrelChaseController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Server only and once: takes the hallway's plan. An abandoned hallway has no shortcut and no emergency doors.
	void InitializeChase(AOstrelLevelGenerator* InGenerator, UOstrelLevelTheme* InTheme, int32 InLayerIndex, const FVector& InStart,
		int32 InLengthTiles, int32 InWidthTiles, float InFloor, bool bInShortcut, int32 InShortcutGridY, const TMap<int32, bool>& EmergencyExits);
	bool IsChaseInitialized() const { return bChaseInitialized; }

	// Whether the pawn runs in this chase: on its layer, a horde chase that has started and is not over, not finished.
	bool IsActiveChaseParticipant(const APawn* Pawn) const;
	// How far along the hallway a location is (m, never negative).
	float GetChaseDistanceMeters(const FVector& Location) const;
	// How far a location is ahead of the horde (m); 99999 without a horde chase.
	float GetHordeDistanceMeters(const FVector& Location) const;
	float GetChaseHallwayLengthMeters() const;
	// The location lies in the hallway's start zone while its grace lasts.
	bool IsLocationInSafeZone(const FVector& Location) const;
	// Emergency door row -> unlocked.
	TMap<int32, bool> GetEmergencyExits() const;

	// Replicated so that a client's generator can tell its own hallway's chase has arrived.
	UPROPERTY(Replicated)
	TWeakObjectPtr<AOstrelLevelGenerator> Generator;
	UPROPERTY(Replicated)
	TObjectPtr<UOstrelLevelTheme> Theme;
	UPROPERTY(Replicated)
	int32 LayerIndex = -1;
	UPROPERTY(Replicated)
	FVector Start = FVector::ZeroVector;
	UPROPERTY(Replicated)
	int32 LengthTiles = 0;
	UPROPERTY(Replicated)
	int32 WidthTiles = 1;
	UPROPERTY(Replicated)
	float Floor = 0.0f;
	// How far the horde has advanced along +Y from the start (cm).
	UPROPERTY(Replicated)
	float Progress = 0.0f;
	UPROPERTY(Replicated)
	bool bStarted = false;
	UPROPERTY(Replicated)
	bool bSafeExpired = false;
	UPROPERTY(Replicated)
	bool bComplete = false;
	UPROPERTY()
	TArray<TWeakObjectPtr<APawn>> Finishers;
	UPROPERTY(Replicated)
	bool bShortcut = false;
	UPROPERTY(Replicated)
	int32 ShortcutGridY = 0;
	UPROPERTY(Replicated)
	TArray<int32> DoorGridYs;
	UPROPERTY(Replicated)
	TArray<int32> UnlockedGridYs;

private:
	bool bChaseInitialized = false;
};
