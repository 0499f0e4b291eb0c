/*
 * Stands a test's pawn just outside a door that leads to a requested theme and hands back the
 * point it must step onto. PlaceOutsideDoor makes the pawn's own layer the generator's active one,
 * then branches on the theme: a linear hallway uses the corridor's finish line, while other themes
 * search rings of cells around the start cell. The search repeats the room builder's seeded draws,
 * so a room is built only where a matching exit is predicted. The geometry helpers are pure
 * functions. The placement helpers read the generator's active layer, so they must run between
 * SetActiveLayer and RestoreActiveLayer.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportDoorFixture.h"

#include "Automation/AutomationTestBase.h"
#include "Engine/GameFramework/Pawn.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace OstrelNetworkViewportDoorFixture
{
namespace
{
// The room builder's draws of a cell: the exit roll is its eighth fraction, the transition pick its ninth.
constexpr int32 ExitRollDraw = 8;
constexpr int32 TransitionPickDraw = 9;

// The cell's built room when its rolled exit leads to Destination; null otherwise. Builds the room when needed.
const FRoomData* FindRequestedDoorRoom(AOstrelLevelGenerator& Generator, const UOstrelLevelTheme& Theme, const FIntPoint& Cell,
	const FIntPoint& Offset, const UOstrelLevelTheme& Destination)
{
	// Cells near the spawn are turned down before any draw is made or any room is built.
	if (Generator.IsNearSpawnCell(Cell.X, Cell.Y))
	{
		return nullptr;
	}
	const FRandomStream Stream = Generator.MakeCellSeed(Cell.X, Cell.Y);
	// The chance is asked by offset from the start cell, the exit cell test by absolute cell. A
	// roll equal to the chance counts as no exit, so a chance of 0 refuses even a roll of 0.
	if (!(AOstrelLevelGenerator::DrawFraction(Stream, ExitRollDraw) < Theme.GetExitSpawnChance(Offset.X, Offset.Y)) ||
		!Generator.IsExitCell(Cell.X, Cell.Y))
	{
		return nullptr;
	}
	const int32 TransitionIndex = Theme.SelectTransitionIndex(AOstrelLevelGenerator::DrawFraction(Stream, TransitionPickDraw));
	// The index is checked before it is used. Destinations are compared by identity, so the theme
	// has to be loaded here for the pointers to match.
	if (!Theme.PossibleTransitions.IsValidIndex(TransitionIndex) ||
		Theme.PossibleTransitions[TransitionIndex].DestinationTheme.LoadSynchronous() != &Destination)
	{
		return nullptr;
	}
	// Building waits until the draws have matched, which keeps the search from generating every
	// cell it passes.
	if (!Generator.IsRoomLoaded(Cell.X, Cell.Y))
	{
		Generator.GenerateRoom(Cell.X, Cell.Y);
	}
	// The built room has the last word: it must really have an exit and carry the same transition
	// index. A room built with another index is rejected even if that transition leads to the same
	// theme.
	const FRoomData* Room = Generator.FindLoadedRoom(Generator.GetRoomKey(Cell.X, Cell.Y));
	return Room && Room->bHasExit && Room->ExitTransitionIndex == TransitionIndex ? Room : nullptr;
}

// A chase corridor's door is its finish line: the survivor waits before it on the corridor's centre line and steps
// just past it.
bool PlaceAtCorridorFinish(FAutomationTestBase& Test, AOstrelLevelGenerator& Generator, APawn& Pawn, const UOstrelLevelTheme& Theme,
	int32 LayerIndex, const UOstrelLevelTheme& Destination, FVector& OutTrigger)
{
	const AOstrelChaseController* Chase = Generator.GetChaseControllerForPawn(&Pawn);
	if (!Test.TestTrue(TEXT("Actual abandoned corridor finish resolves the requested return route"),
			Chase && Chase->Generator.IsValid() && Chase->Theme && Chase->LengthTiles > 0 && !Theme.bHordeChase &&
				Theme.FinishDoorDestination == &Destination))
	{
		return false;
	}
	const FIntPoint Start(Generator.GetActiveStartGridX(), Generator.GetActiveStartGridY());
	// Both points can fall in different tiles, so the last two are loaded before anything is
	// grounded. With 10 tiles of 300 the finish is at 2880: the approach at 2620 lies in row 8 and
	// the trigger at 2890 in row 9.
	for (const int32 Row : {Chase->LengthTiles - 2, Chase->LengthTiles - 1})
	{
		if (!Generator.IsRoomLoaded(Start.X, Start.Y + Row))
		{
			Generator.GenerateRoom(Start.X, Start.Y + Row);
		}
	}
	const double RoomSize = Chase->Theme->RoomSize;
	const FCorridorFinish Points = MakeCorridorFinish(Chase->Start, Chase->LengthTiles, RoomSize, Chase->Floor);
	const float FloorZ = Generator.GetLayerFloorZ(LayerIndex);
	const FVector Approach = Generator.ResolveGroundedPawnLocation(&Pawn, Points.Approach, FloorZ);
	const FVector Trigger = Generator.ResolveGroundedPawnLocation(&Pawn, Points.Trigger, FloorZ);
	// Grounding may move a point, so the order is tested on the grounded ones: the approach
	// strictly before the threshold, the trigger on or past it. Both must also be valid
	// checkpoints for this pawn.
	if (!Test.TestTrue(TEXT("Grounded corridor approach brackets its real finish threshold"),
			Approach.Y < Points.ThresholdY && Trigger.Y >= Points.ThresholdY && Generator.IsCheckpointValidForPawn(&Pawn, Approach) &&
				Generator.IsCheckpointValidForPawn(&Pawn, Trigger)))
	{
		return false;
	}
	OutTrigger = Trigger;
	return Pawn.SetActorLocation(Approach, false, nullptr, ETeleportType::TeleportPhysics);
}

// Takes the first usable door, nearest ring first. Cells without a matching room, or whose door
// sits at the room's centre, are skipped; once a door is usable, the result for that door is final
// and no further cell is tried.
bool PlaceAtDoor(FAutomationTestBase& Test, AOstrelLevelGenerator& Generator, APawn& Pawn, const UOstrelLevelTheme& Theme,
	int32 LayerIndex, const UOstrelLevelTheme& Destination, FVector& OutTrigger)
{
	const FIntPoint Start(Generator.GetActiveStartGridX(), Generator.GetActiveStartGridY());
	const double HalfRoom = Generator.RoomSize * 0.5;
	const float FloorZ = Generator.GetLayerFloorZ(LayerIndex);
	for (int32 Ring = 1; Ring <= SearchRings; ++Ring)
	{
		for (const FIntPoint& Offset : GetSearchRing(Ring, Theme.TransitionMinDistanceFromSpawn))
		{
			const FIntPoint Cell = Start + Offset;
			const FRoomData* Room = FindRequestedDoorRoom(Generator, Theme, Cell, Offset, Destination);
			FDoorApproach Points;
			if (!Room ||
				!MakeDoorApproach(Room->ExitLocation, Generator.GetCellWorldLocation(Cell.X, Cell.Y) + FVector(HalfRoom, HalfRoom, 0.0), Points))
			{
				continue;
			}
			const FVector Door = Room->ExitLocation;
			const FVector Approach = Generator.ResolveGroundedPawnLocation(&Pawn, Points.Approach, FloorZ);
			const FVector Trigger = Generator.ResolveGroundedPawnLocation(&Pawn, Points.Trigger, FloorZ);
			// Before grounding the points lie 260 and 120 from the door, either side of the 200
			// radius. The distances are measured again because grounding may shift them.
			Test.TestTrue(TEXT("Door approach starts outside its 200cm radius"), FVector::Dist2D(Approach, Door) >= DoorTriggerRadius);
			if (!Test.TestTrue(TEXT("Door approach finishes inside its 200cm radius"), FVector::Dist2D(Trigger, Door) < DoorTriggerRadius))
			{
				return false;
			}
			OutTrigger = Trigger;
			return Pawn.SetActorLocation(Approach, false, nullptr, ETeleportType::TeleportPhysics);
		}
	}
	// Reached only after all 48 rings, a square of 97 by 97 cells without its centre, gave no
	// usable door.
	Test.AddError(TEXT("No actual generated requested door found within bounded search"));
	return false;
}
} // namespace

// Distance 1 with a minimum of 2 gives only the four corners, since the edge cells' offsets add up
// to 1. The largest sum in a ring is twice its Distance, so a minimum above that leaves the ring
// empty.
TArray<FIntPoint> GetSearchRing(int32 Distance, int32 MinDistanceFromSpawn)
{
	TArray<FIntPoint> Ring;
	for (int32 X = -Distance; X <= Distance; ++X)
	{
		for (int32 Y = -Distance; Y <= Distance; ++Y)
		{
			if (FMath::Max(FMath::Abs(X), FMath::Abs(Y)) == Distance && FMath::Abs(X) + FMath::Abs(Y) >= MinDistanceFromSpawn)
			{
				Ring.Add(FIntPoint(X, Y));
			}
		}
	}
	return Ring;
}

// For a start at the origin, 10 tiles and a room size of 400, the inset is the minimum 120 because
// 0.15 * 400 is only 60. The threshold is then 3880, the approach 3620 and the trigger 3890, all
// at X 200. The share takes over once a tile is larger than 800.
FCorridorFinish MakeCorridorFinish(const FVector& CorridorStart, int32 LengthTiles, double RoomSize, double FloorZ)
{
	FCorridorFinish Finish;
	Finish.ThresholdY = CorridorStart.Y + LengthTiles * RoomSize - FMath::Max(CorridorFinishInset * RoomSize, MinimumCorridorFinishInset);
	const double X = CorridorStart.X + 0.5 * RoomSize;
	Finish.Approach = FVector(X, Finish.ThresholdY - ApproachDistance, FloorZ + PointHeight);
	Finish.Trigger = FVector(X, Finish.ThresholdY + CorridorTriggerPastFinish, FloorZ + PointHeight);
	return Finish;
}

bool MakeDoorApproach(const FVector& Door, const FVector& RoomCentre, FDoorApproach& OutApproach)
{
	// Z is left out so that a height difference between door and centre cannot shorten the
	// horizontal distances. GetSafeNormal gives zero for a vanishing length, which is the case
	// refused below with OutApproach untouched.
	const FVector Inward = FVector(RoomCentre.X - Door.X, RoomCentre.Y - Door.Y, 0.0).GetSafeNormal();
	if (Inward.IsZero())
	{
		return false;
	}
	const FVector Raised = Door + FVector(0.0, 0.0, PointHeight);
	// With the door at (0, 200) and the centre at (200, 200), the approach is at X 260 and the
	// trigger at X 120, both on the room's side of the door.
	OutApproach.Approach = Raised + Inward * ApproachDistance;
	OutApproach.Trigger = Raised + Inward * TriggerDistance;
	return true;
}

bool PlaceOutsideDoor(FAutomationTestBase& Test, AOstrelLevelGenerator& Generator, APawn& Pawn, const UOstrelLevelTheme& Destination,
	FVector& OutTrigger)
{
	FPlayerThemeState State;
	if (!Test.TestTrue(TEXT("Approaching survivor has authoritative level state"), Generator.GetPlayerThemeStateByRef(&Pawn, State)))
	{
		return false;
	}
	// The theme, start cell and room calls below take no layer argument, so the survivor's layer
	// has to be active first. From here on every path must reach RestoreActiveLayer, which is why
	// the result is kept in bPlaced instead of being returned at once.
	Generator.SetActiveLayer(State.LayerIndex);
	const UOstrelLevelTheme* Theme = Generator.GetCurrentTheme();
	bool bPlaced = false;
	if (Test.TestNotNull(TEXT("Door source theme exists"), Theme))
	{
		bPlaced = Theme->UsesLinearHallway() ? PlaceAtCorridorFinish(Test, Generator, Pawn, *Theme, State.LayerIndex, Destination, OutTrigger)
											 : PlaceAtDoor(Test, Generator, Pawn, *Theme, State.LayerIndex, Destination, OutTrigger);
	}
	Generator.RestoreActiveLayer();
	return bPlaced;
}
} // namespace OstrelNetworkViewportDoorFixture
