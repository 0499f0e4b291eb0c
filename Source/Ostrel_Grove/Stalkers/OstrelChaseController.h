#pragma once

#include "Core/Map.h"
#include "Engine/GameFramework/Actor.h"

#include "OstrelChaseController.generated.h"

class AOstrelLevelGenerator;
class APawn;
class UOstrelLevelTheme;

// The horde chase of one linear-hallway layer: the players of that layer run from the start line to the finish while
// the horde follows. The server owns the chase and every machine receives its state, so a predicting owner and the
// server agree on who must sprint.
UCLASS()
class AOstrelChaseController : public AActor
{
	GENERATED_BODY()

public:
	explicit AOstrelChaseController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// The hallway set-up hands the chase its layer and corridor, on the server and once; an abandoned hallway has no
	// shortcut and no emergency doors.
	void InitializeChase(AOstrelLevelGenerator* InGenerator, UOstrelLevelTheme* InTheme, int32 InLayerIndex, const FVector& InStart,
		int32 InLengthTiles, int32 InWidthTiles, float InFloor, bool bInShortcut, int32 InShortcutGridY, const TMap<int32, bool>& InDoors);

	// The pawn runs in this chase: its theme state is on this layer, the theme hunts with a horde, the horde has
	// started, the run is not over and the pawn has not finished yet.
	bool IsActiveChaseParticipant(const APawn* Pawn) const;
	// The location is still inside the hallway's safe start zone, while the zone's grace lasts.
	bool IsLocationInSafeZone(const FVector& Location) const;

	UPROPERTY(Replicated)
	TObjectPtr<AOstrelLevelGenerator> Generator;
	UPROPERTY(Replicated)
	TObjectPtr<UOstrelLevelTheme> Theme;
	UPROPERTY(Replicated)
	int32 LayerIndex = -1;
	// The corner of the start tile: X of its low edge, Y of the start line, Z of the layer.
	UPROPERTY(Replicated)
	FVector Start = FVector::ZeroVector;
	UPROPERTY(Replicated)
	int32 LengthTiles = 0;
	UPROPERTY(Replicated)
	int32 WidthTiles = 1;
	// The walking surface's height.
	UPROPERTY(Replicated)
	float Floor = 0.0f;
	UPROPERTY(Replicated)
	bool bStarted = false;
	UPROPERTY(Replicated)
	bool bSafeExpired = false;
	UPROPERTY(Replicated)
	bool bComplete = false;
	// The pawns that reached the finish in this run, in order of arrival.
	UPROPERTY(Replicated)
	TArray<TObjectPtr<APawn>> Finishers;
	UPROPERTY(Replicated)
	bool bShortcut = false;
	UPROPERTY(Replicated)
	int32 ShortcutGridY = 0;
	// The emergency doors' rows, and the rows of those that open, in the order of Doors.
	UPROPERTY(Replicated)
	TArray<int32> DoorGridYs;
	UPROPERTY(Replicated)
	TArray<int32> UnlockedGridYs;
	// The server's door layout: row to unlocked.
	TMap<int32, bool> Doors;
	bool bInitialized = false;
};
