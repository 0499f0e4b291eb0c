#include "Ostrel_Grove/Checks/OstrelNetworkViewportDoorFixture.h"

#include "Automation/AutomationTestBase.h"
#include "Engine/GameFramework/Pawn.h"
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
	if (Generator.IsNearSpawnCell(Cell.X, Cell.Y))
	{
		return nullptr;
	}
	const FRandomStream Stream = Generator.MakeCellSeed(Cell.X, Cell.Y);
	if (!(AOstrelLevelGenerator::DrawFraction(Stream, ExitRollDraw) < Theme.GetExitSpawnChance(Offset.X, Offset.Y)) ||
		!Generator.IsExitCell(Cell.X, Cell.Y))
	{
		return nullptr;
	}
	const int32 TransitionIndex = Theme.SelectTransitionIndex(AOstrelLevelGenerator::DrawFraction(Stream, TransitionPickDraw));
	if (!Theme.PossibleTransitions.IsValidIndex(TransitionIndex) ||
		Theme.PossibleTransitions[TransitionIndex].DestinationTheme.LoadSynchronous() != &Destination)
	{
		return nullptr;
	}
	if (!Generator.IsRoomLoaded(Cell.X, Cell.Y))
	{
		Generator.GenerateRoom(Cell.X, Cell.Y);
	}
	const FRoomData* Room = Generator.FindLoadedRoom(Generator.GetRoomKey(Cell.X, Cell.Y));
	return Room && Room->bHasExit && Room->ExitTransitionIndex == TransitionIndex ? Room : nullptr;
}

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
			Test.TestTrue(TEXT("Door approach starts outside its 200cm radius"), FVector::Dist2D(Approach, Door) >= DoorTriggerRadius);
			if (!Test.TestTrue(TEXT("Door approach finishes inside its 200cm radius"), FVector::Dist2D(Trigger, Door) < DoorTriggerRadius))
			{
				return false;
			}
			OutTrigger = Trigger;
			return Pawn.SetActorLocation(Approach, false, nullptr, ETeleportType::TeleportPhysics);
		}
	}
	Test.AddError(TEXT("No actual generated requested door found within bounded search"));
	return false;
}
} // namespace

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

bool MakeDoorApproach(const FVector& Door, const FVector& RoomCentre, FDoorApproach& OutApproach)
{
	const FVector Inward = FVector(RoomCentre.X - Door.X, RoomCentre.Y - Door.Y, 0.0).GetSafeNormal();
	if (Inward.IsZero())
	{
		return false;
	}
	const FVector Raised = Door + FVector(0.0, 0.0, PointHeight);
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
	Generator.SetActiveLayer(State.LayerIndex);
	const UOstrelLevelTheme* Theme = Generator.GetCurrentTheme();
	const bool bPlaced = Test.TestNotNull(TEXT("Door source theme exists"), Theme) &&
						 PlaceAtDoor(Test, Generator, Pawn, *Theme, State.LayerIndex, Destination, OutTrigger);
	Generator.RestoreActiveLayer();
	return bPlaced;
}
} // namespace OstrelNetworkViewportDoorFixture
