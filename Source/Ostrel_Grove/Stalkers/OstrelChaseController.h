#pragma once

#include "Core/Map.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/Actor.h"

#include "OstrelChaseController.generated.h"

class AOstrelGameMode;
class AOstrelLevelGenerator;
class APawn;
class UAudioComponent;
class UOstrelLevelTheme;
class UStaticMeshComponent;

// The horde chase of one linear-hallway layer: the runners of that layer run from the start line to the finish line
// along +Y while a wall of horde advances behind them. The server runs the whole chase (the safe-zone grace, the
// start delay, the wall's advance, the kills, the finishers and the side doors); every machine that renders draws the
// wall and plays its sound from the replicated state, and the generator reads its distances and door layout.
UCLASS()
class AOstrelChaseController : public AActor
{
	GENERATED_BODY()

public:
	explicit AOstrelChaseController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void Tick(float DeltaSeconds) override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Server only and once: takes the hallway's plan. An abandoned hallway has no shortcut and no emergency doors.
	void InitializeChase(AOstrelLevelGenerator* InGenerator, UOstrelLevelTheme* InTheme, int32 InLayerIndex, const FVector& InStart,
		int32 InLengthTiles, int32 InWidthTiles, float InFloor, bool bInShortcut, int32 InShortcutGridY, const TMap<int32, bool>& InDoors);
	bool IsChaseInitialized() const { return bInitialized; }

	// The server's step of the chase over one frame; frame times that are not finite or not positive are ignored.
	void AdvanceChase(float DeltaSeconds);
	// Records a runner who reached the finish: it is placed on the last tile, facing on, and stops at once. False for
	// a missing, dying, dead or already finished pawn, and when the teleport fails (it is tried again next tick).
	bool FinishRunner(APawn* Pawn);
	// Sends every finisher still on this layer through the finish door.
	void SendFinishersOnward();
	// Lets at most one active runner through an open side door.
	void HandleSideDoors(const TArray<APawn*>& Runners);
	// The local wall and its sound, from the replicated state.
	void UpdateHordePresentation();

	// Whether the pawn runs in this chase: on its layer, a horde chase that has started and is not over, not finished.
	bool IsActiveChaseParticipant(const APawn* Pawn) const;
	// Emergency door row -> unlocked, from the replicated door lists.
	TMap<int32, bool> GetDoorStates() const;
	// How far a location is ahead of the horde (m, negative once the wall has passed it); 99999 without a horde chase.
	float GetHordeDistanceBehind(const FVector& Location) const;
	// How far along the hallway a location is (m, never negative).
	float GetPlayerDistanceMeters(const FVector& Location) const;
	float GetHallwayLengthMeters() const;
	// The location lies in the hallway's start zone while its grace lasts.
	bool IsInSafeZone(const FVector& Location) const;

	// Replicated so that a client's generator can tell its own hallway's chase has arrived.
	UPROPERTY(Replicated)
	TWeakObjectPtr<AOstrelLevelGenerator> Generator;
	UPROPERTY(Replicated)
	TObjectPtr<UOstrelLevelTheme> Theme;
	UPROPERTY(Replicated)
	int32 LayerIndex = -1;
	// The start tile's low-X edge, the start line and the layer's base.
	UPROPERTY(Replicated)
	FVector Start = FVector::ZeroVector;
	UPROPERTY(Replicated)
	int32 LengthTiles = 0;
	UPROPERTY(Replicated)
	int32 WidthTiles = 1;
	// The hallway's walking surface.
	UPROPERTY(Replicated)
	float Floor = 0.0f;
	// How far the horde has advanced along +Y from the start line (cm).
	UPROPERTY(Replicated)
	float Progress = 0.0f;
	UPROPERTY(Replicated)
	bool bStarted = false;
	UPROPERTY(Replicated)
	bool bSafeExpired = false;
	UPROPERTY(Replicated)
	bool bComplete = false;
	// This run's finishers in order of arrival.
	UPROPERTY(Replicated)
	TArray<TWeakObjectPtr<APawn>> Finishers;
	// Seconds until the finishers are sent onward again.
	float FinisherSendCountdown = 0.0f;
	// Grace counted while runners are present.
	float SafeZoneElapsed = 0.0f;
	// Time counted toward the theme's start delay.
	float StartDelayElapsed = 0.0f;
	UPROPERTY(Replicated)
	bool bShortcut = false;
	UPROPERTY(Replicated)
	int32 ShortcutGridY = 0;
	// The emergency doors' rows in the order of Doors, and the rows of those that open.
	UPROPERTY(Replicated)
	TArray<int32> DoorGridYs;
	UPROPERTY(Replicated)
	TArray<int32> UnlockedGridYs;
	// The server's emergency door layout: row -> unlocked.
	TMap<int32, bool> Doors;

	UPROPERTY()
	TObjectPtr<UStaticMeshComponent> Wall;
	UPROPERTY()
	TObjectPtr<UAudioComponent> Audio;

private:
	// The pawns of this layer that still run or have finished here: valid and not dead.
	TArray<APawn*> CollectRunners() const;
	bool IsFinisher(const APawn* Pawn) const;
	bool IsDead(const APawn* Pawn) const;
	AOstrelGameMode* GetOstrelGameMode() const;
	// Whether the pawn's theme state puts it on this chase's layer.
	bool IsOnLayer(const APawn* Pawn) const;
	// A group of players with none of the finishers arrived after the run completed: the run starts over.
	bool HasFreshGroup() const;
	void ResetRun();
	// The centre Y of a hallway grid row, and the X of the two side walls.
	double GetRowCentreY(int32 GridY) const;
	void GetSideWalls(double& OutLeft, double& OutRight) const;
	bool IsAtDoor(const FVector& Location, int32 GridY) const;
	UOstrelLevelTheme* FindDoorDestination(const APawn& Runner) const;
	// The locally controlled pawn on this layer, if any.
	const APawn* FindLocalRunner() const;
	// Mesh, material, scale and sound of the wall, once per machine.
	void ConfigurePresentation();

	bool bInitialized = false;
	bool bPresentationConfigured = false;
};
