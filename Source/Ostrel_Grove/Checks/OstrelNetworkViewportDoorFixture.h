#pragma once

// The network viewport audit's door fixture: it finds an actual generated door of the survivor's own level that
// leads to a requested level and stands the survivor just outside it, so that stepping onto the trigger point makes
// the game's ordinary door transition happen. It only reads the generated world and moves the pawn.

#include "Core/Array.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector.h"

class AOstrelLevelGenerator;
class APawn;
class FAutomationTestBase;
class UOstrelLevelTheme;

namespace OstrelNetworkViewportDoorFixture
{
// A door takes a survivor within this horizontal distance of it.
inline constexpr double DoorTriggerRadius = 200.0;
// Where the survivor waits outside the door and where it steps to, horizontally from the door towards its room.
inline constexpr double ApproachDistance = 260.0;
inline constexpr double TriggerDistance = 120.0;
// A corridor's finish line lies this far before its far end: a share of a tile, at least the minimum (cm); the
// survivor steps this far past it.
inline constexpr double CorridorFinishInset = 0.15;
inline constexpr double MinimumCorridorFinishInset = 120.0;
inline constexpr double CorridorTriggerPastFinish = 10.0;
// Both points start this far above the door (the corridor's floor) and are then grounded.
inline constexpr double PointHeight = 90.0;
// The search looks this many rings of cells around the layer's start cell.
inline constexpr int32 SearchRings = 48;

// The cell offsets of one ring (Chebyshev Distance from the start cell), X outer and Y inner, both from the negative
// end, leaving out those whose offsets add up to less than MinDistanceFromSpawn.
TArray<FIntPoint> GetSearchRing(int32 Distance, int32 MinDistanceFromSpawn);

struct FDoorApproach
{
	FVector Approach = FVector::ZeroVector;
	FVector Trigger = FVector::ZeroVector;
};
// The approach and trigger points of a door, towards its room's centre (horizontally); false for a door at the centre.
bool MakeDoorApproach(const FVector& Door, const FVector& RoomCentre, FDoorApproach& OutApproach);

struct FCorridorFinish
{
	double ThresholdY = 0.0;
	FVector Approach = FVector::ZeroVector;
	FVector Trigger = FVector::ZeroVector;
};
// The finish line of a chase corridor that runs along +Y from CorridorStart (its first tile's corner), with the
// points before and past it on the corridor's centre line.
FCorridorFinish MakeCorridorFinish(const FVector& CorridorStart, int32 LengthTiles, double RoomSize, double FloorZ);

// Stands the pawn outside a generated door of its own level that leads to Destination (a chase corridor's finish line
// in a corridor level) and gives the trigger point.
// Records the failing expectation or text and returns false when there is none.
bool PlaceOutsideDoor(FAutomationTestBase& Test, AOstrelLevelGenerator& Generator, APawn& Pawn, const UOstrelLevelTheme& Destination,
	FVector& OutTrigger);
} // namespace OstrelNetworkViewportDoorFixture
