#pragma once

#include "Automation/AutomationLatentCommand.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"
#include "Core/Math/IntPoint.h"
#include "Core/SharedPointer.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Ostrel_Grove/Arrival/OstrelArrival.h"

class AOstrelGameMode;
class AOstrelLevelGenerator;
class AOstrelPlayer;
class APawn;
class APlayerController;
class FAutomationTestBase;
class FJsonObject;
class UOstrelItem;
class UOstrelLevelTheme;
class UWorld;

// The dedicated server's side of the network viewport audit, updated once per frame: it waits for both probe
// survivors and their receipts, checks that the second join left the first survivor in place in Level0, with the
// inventory phase lays a pickup at the first survivor's feet and later checks what is left of it, sends the second
// survivor to the Poolrooms by the game's direct transition, waits for the first probe to leave and ends once the
// second has written its last receipt. With the water capture it plays none of that: it places the second survivor once
// at the requested water viewpoint in the Poolrooms and waits for that client's capture.
class FNetworkViewportServerCommand : public IAutomationLatentCommand
{
public:
	explicit FNetworkViewportServerCommand(FAutomationTestBase& InTest);
	bool Update() override;

	int32 GetStep() const { return Step; }

	// One update of the water capture's placement (OstrelNetworkViewportWaterPlacement.cpp): the second survivor is
	// sent into the Poolrooms, placed once at the requested viewpoint through an ordinary arrival, and the receipt is
	// written once its owner acknowledged that arrival. True when the check is done.
	bool UpdateWaterPlacement(UWorld& World, AOstrelLevelGenerator& Generator, APlayerController* SecondController);

private:
	// The two probe survivors of this update; a later controller with the same name wins.
	struct FSurvivors
	{
		APawn* First = nullptr;
		APawn* Second = nullptr;
		APlayerController* SecondController = nullptr;
	};
	FSurvivors FindSurvivors(UWorld& World, const AOstrelGameMode& GameMode) const;

	void WaitForFirstJoin(const FSurvivors& Survivors);
	// False when the audit cannot go on.
	bool CheckSecondJoin(UWorld& World, const AOstrelLevelGenerator& Generator, const FSurvivors& Survivors);
	// Stands the second survivor on floor near the first, within Local chat range; false when no such floor is found.
	bool PlaceForLocalChat(UWorld& World, const FSurvivors& Survivors);
	// Lays a pickup of three of a stackable consumable at the first survivor's feet and names it in the receipt; false
	// when the survivor or its level cannot take one.
	bool GiveFirstAPickup(UWorld& World, const AOstrelLevelGenerator& Generator, const FSurvivors& Survivors, FJsonObject& Receipt);
	// The first survivor holds the pickup less the one it used and the one it dropped.
	bool CheckFirstInventory(const FSurvivors& Survivors);
	// With the reconnect phase: keeps the first survivor's position while its first pawn lasts, and notes a new pawn.
	void HoldFirstPosition(const FSurvivors& Survivors);
	// The first survivor came back through a fresh connection to the position the server held for it. Recorded; the
	// audit goes on either way.
	void CheckFirstRejoin(const FSurvivors& Survivors);
	// False when the audit cannot go on.
	bool SendSecondToPoolrooms(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors);
	// With the door phase: stands the second survivor outside a generated door to the Poolrooms (to LevelFun with the
	// repeated doors). False when the audit cannot go on.
	bool SetUpFirstDoor(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors);
	bool SetUpDoor(UWorld& World, AOstrelLevelGenerator& Generator, APawn& Second, const UOstrelLevelTheme& Destination, int32 NextStep);
	// The second survivor came through its door: checks the first stayed, then the next door or the evidence.
	bool ArriveThroughDoor(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors);
	// Stands the second survivor at the start of a 12 m shallow-water lane near it; false while none is found.
	bool PlaceOnWaterLane(UWorld& World, const AOstrelLevelGenerator& Generator, APawn& Second);
	// The repeated doors' next one, after the door just come through; false when the audit cannot go on.
	bool SetUpNextRepeatDoor(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors);
	void WaitForFirstToLeave(const FSurvivors& Survivors);
	// The water placement's steps in the Poolrooms; true when the check is done.
	bool PlaceAtWaterView(AOstrelLevelGenerator& Generator, AOstrelPlayer& Survivor, APlayerController& Controller, const UOstrelLevelTheme& Poolrooms);
	// Builds the cells of the 3 x 3 block around Cell on the active layer that are not built yet; how many it built.
	static int32 PreloadAround(AOstrelLevelGenerator& Generator, const FIntPoint& Cell);
	bool ReceiptWaterPlacement(AOstrelLevelGenerator& Generator, AOstrelPlayer& Survivor);

	FAutomationTestBase& Test;
	int32 Step = 0;
	double StartTime = 0.0;
	FVector FirstJoinPosition = FVector::ZeroVector;
	// The run asked for the typed chat phase.
	bool bChatPhase = false;
	// The run asked for the inventory phase.
	bool bInventoryPhase = false;
	// The run asked for the reconnect that ends the inventory phase; the first survivor's pawn before it left, where
	// the server last held it, and whether a new pawn came back.
	bool bReconnectPhase = false;
	TWeakObjectPtr<APawn> HeldFirst;
	bool bFirstHeld = false;
	FVector HeldFirstPosition = FVector::ZeroVector;
	bool bFirstRejoined = false;
	// The run asked for the door phase, and for its repeated doors.
	bool bDoorPhase = false;
	bool bDoorRepeat = false;
	// The run asked for the route into Level !, which leads through the repeated doors.
	bool bRunRoute = false;
	// The run asked for the audio phase; the water lane search's start, its next try, and whether it found a lane.
	bool bAudioPhase = false;
	double WaterLaneSearchStart = 0.0;
	double NextWaterLaneTry = 0.0;
	bool bWaterLaneReady = false;
	// The first survivor's position when the first door was set up, the trigger point of the current door, when it
	// was set up (world seconds), the arrivals so far, and the level the current door leaves and the one it leads to.
	FVector DoorSetUpFirstPosition = FVector::ZeroVector;
	FVector DoorTriggerPoint = FVector::ZeroVector;
	double DoorSetUpTime = 0.0;
	int32 DoorArrivals = 0;
	FString DoorSourceLevel;
	FString ExpectedDoorDestination = TEXT("Poolrooms");
	// The item the pickup carried, unset until it was laid, and how many of it the survivor held before.
	TWeakObjectPtr<UOstrelItem> InventoryItem;
	int32 InventoryBaseline = 0;
	// The run is the water capture; its placement's progress, the placements made, the arrival identity the placement
	// committed and the receipt built with it.
	bool bWaterCapture = false;
	bool bWaterTransitionRequested = false;
	bool bWaterPlaced = false;
	bool bWaterReceipted = false;
	int32 WaterPlacements = 0;
	FOstrelArrivalIdentity WaterArrival;
	TSharedPtr<FJsonObject> WaterReceipt;
};
