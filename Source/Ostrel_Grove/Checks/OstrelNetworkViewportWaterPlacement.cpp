/*
 * Reads the requested water viewpoint from the command line and drives the server's one placement
 * of the second survivor there. UpdateWaterPlacement runs once per update and moves on through
 * flags: it requests the Poolrooms, places the survivor, writes the receipt once the arrival is
 * acknowledged, then waits for the client's finished receipt. The placement fills WaterArrival and
 * WaterReceipt, which a later update checks and saves. A result of true ends the check, also after
 * an error was added to Test; false asks for another update.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterPlacement.h"

#include "Automation/AutomationTestBase.h"
#include "Core/CommandLine.h"
#include "Core/Json/JsonObject.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportServerCommand.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterCapture.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace OstrelNetworkViewportWaterPlacement
{
namespace
{
// A switch's number: unchanged when the switch is absent, false when it is given but is no finite number.
bool ParseFinite(const TCHAR* CommandLine, const TCHAR* Switch, double& InOutValue)
{
	FString Text;
	if (!FParse::Value(CommandLine, Switch, Text))
	{
		return true;
	}
	// Parsed into a local first, so a refused number never reaches the caller's value.
	double Value = 0.0;
	if (!FParse::Value(CommandLine, Switch, Value) || !FMath::IsFinite(Value))
	{
		return false;
	}
	InOutValue = Value;
	return true;
}
} // namespace

// Returns the error text, and an empty text means that the request is usable. OutRequest is reset
// first, so absent switches leave the struct's defaults and nothing from an earlier request.
FString ParseWaterViewRequest(const TCHAR* CommandLine, FWaterViewRequest& OutRequest)
{
	OutRequest = FWaterViewRequest();
	if (!ParseFinite(CommandLine, TEXT("NetworkWaterViewX="), OutRequest.X) || !ParseFinite(CommandLine, TEXT("NetworkWaterViewY="), OutRequest.Y) ||
		FMath::Abs(OutRequest.X) > MaxCoordinateMagnitude || FMath::Abs(OutRequest.Y) > MaxCoordinateMagnitude)
	{
		return TEXT("Water capture coordinates are outside the explicit fixture range");
	}
	FString YawText;
	// Kept apart from the number because a requested yaw of 0 is not the same as no request: only
	// an explicit yaw turns the controller later.
	OutRequest.bExplicitYaw = FParse::Value(CommandLine, TEXT("NetworkWaterArrivalYaw="), YawText);
	// Both -180 and 180 are accepted, but 270 is refused although it is the same heading as -90.
	if (OutRequest.bExplicitYaw &&
		(!ParseFinite(CommandLine, TEXT("NetworkWaterArrivalYaw="), OutRequest.Yaw) || OutRequest.Yaw < -180.0 || OutRequest.Yaw > 180.0))
	{
		return TEXT("Private arrival regression yaw must be a finite canonical heading");
	}
	return FString();
}

// Compares only X and Y. The standing height may differ from the requested one, since the floor
// decides it.
bool IsNearRequestedView(const FVector& Requested, const FVector& Location)
{
	return FVector::Dist2D(Requested, Location) <= MaxStandingOffset;
}
} // namespace OstrelNetworkViewportWaterPlacement

namespace
{
namespace Audit = OstrelNetworkViewportAudit;
namespace WaterPlacement = OstrelNetworkViewportWaterPlacement;
} // namespace

bool FNetworkViewportServerCommand::UpdateWaterPlacement(UWorld& World, AOstrelLevelGenerator& Generator, APlayerController* SecondController)
{
	// End once the client has its capture: it leaves for the menu then, taking its survivor along
	if (Audit::ReceiptExists(FNetworkViewportWaterCaptureState::FinishedReceiptName))
	{
		// Tested before the pawn is looked up: once the client has left there may be no pawn, and
		// the branch below would then wait without end.
		return true;
	}
	// Find the real survivor
	APawn* Pawn = SecondController ? SecondController->GetPawn() : nullptr;
	if (!Pawn)
	{
		// No pawn yet is a reason to wait, while a pawn of another class is an error, because
		// waiting would not change it.
		return false;
	}
	AOstrelPlayer* Survivor = Cast<AOstrelPlayer>(Pawn);
	if (!Survivor)
	{
		Test.AddError(TEXT("Water capture requires the real authenticated survivor"));
		return true;
	}
	// Once placed, receipt the placement when its owner acknowledged it, then wait for the capture
	if (bWaterPlaced)
	{
		// Ends the check only when writing the receipt fails. Once it is written this stays false,
		// and the finished receipt at the top is what ends the check.
		return !bWaterReceipted && ReceiptWaterPlacement(Generator, *Survivor);
	}
	// Wait for the survivor's arrival, then find the Poolrooms
	if (Generator.IsPlayerArrivalBlocking(Survivor))
	{
		// Also covers the arrival started by the transition below, so the level is not judged
		// while the survivor is still on its way.
		return false;
	}
	UOstrelGameInstance* GameInstance = Cast<UOstrelGameInstance>(World.GetGameInstance());
	UOstrelLevelTheme* Poolrooms = GameInstance ? GameInstance->FindRegisteredThemeById(EOstrelLevelId::Poolrooms) : nullptr;
	if (!Poolrooms)
	{
		Test.AddError(TEXT("Water capture requires registered Poolrooms"));
		return true;
	}
	// Bring the survivor into the Poolrooms by the ordinary transition, once
	if (!Audit::GetPlayerLevel(Generator, Survivor).Equals(TEXT("Poolrooms"), ESearchCase::IgnoreCase))
	{
		// Getting here a second time means that the transition's arrival is over and the survivor
		// is still elsewhere. It fails instead of trying again, which keeps the transition to a
		// single request.
		if (bWaterTransitionRequested)
		{
			Test.AddError(TEXT("Water capture transition did not retain Poolrooms"));
			return true;
		}
		bWaterTransitionRequested = true;
		Generator.NoclipToLevel(Poolrooms, Survivor);
		return false;
	}
	return PlaceAtWaterView(Generator, *Survivor, *SecondController, *Poolrooms);
}

// Returns true only on failure. A successful placement returns false, because its receipt still
// has to wait for the owner's acknowledgement.
bool FNetworkViewportServerCommand::PlaceAtWaterView(
	AOstrelLevelGenerator& Generator, AOstrelPlayer& Survivor, APlayerController& Controller, const UOstrelLevelTheme& Poolrooms)
{
	// Require the trusted standing capsule in the survivor's own Poolrooms state
	FPlayerThemeState* State = Generator.GetPlayerThemeState(&Survivor);
	const UOstrelCharacterMovement* Movement = Survivor.GetOstrelMovement();
	const UCapsuleComponent* Capsule = Survivor.GetCapsuleComponent();
	uint8 Stance = 0;
	// The theme is compared by object and not by name, and the room size is checked before it is
	// used to work out cells. Stance 0 is the standing one; the client later accepts nothing but
	// the standing capsule.
	if (!State || State->CurrentTheme.Get() != &Poolrooms || !FMath::IsFinite(Poolrooms.RoomSize) || Poolrooms.RoomSize < 100.0f ||
		!Movement || Movement != Survivor.GetCharacterMovement() || !Capsule || !Movement->GetStanceFromCapsule(Stance) || Stance != 0)
	{
		Test.AddError(TEXT("Water capture placement requires the trusted standing capsule in its own Poolrooms state"));
		return true;
	}
	// Read the requested viewpoint
	WaterPlacement::FWaterViewRequest Request;
	const FString RequestError = WaterPlacement::ParseWaterViewRequest(FCommandLine::Get(), Request);
	if (!RequestError.IsEmpty())
	{
		Test.AddError(RequestError);
		return true;
	}
	// Build the requested cell's block and find an ordinary standing place near the point
	const double HalfHeight = Capsule->GetScaledCapsuleHalfHeight();
	// From here to RestoreActiveLayer the generator works on the survivor's layer. There must be
	// no return in between, or that layer would stay active for later callers; this is why the
	// outcome is kept in bSupported and judged afterwards.
	Generator.SetActiveLayer(State->LayerIndex);
	const FIntPoint RequestedCell = Generator.GetCellOfLocation(FVector(Request.X, Request.Y, 0.0), Poolrooms.RoomSize);
	const int32 PreloadedCells = PreloadAround(Generator, RequestedCell);
	// Over the cell's own floor: a flooded cell's lies below the layer's, and a survivor placed at the layer's height
	// would sink away from its placement.
	const FVector Requested(Request.X, Request.Y,
		Generator.GetLayerFloorZ(State->LayerIndex) + Generator.GetFloodedFloorOffset(RequestedCell.X, RequestedCell.Y) + HalfHeight +
			WaterPlacement::RequestedHeightClearance);
	FVector Standing;
	// The order matters: the first call fills Standing, and the other two judge it for distance
	// and clearance.
	const bool bSupported = Generator.FindCheckpointRecoveryLocation(&Poolrooms, &Survivor, Requested, Standing, 0) &&
							WaterPlacement::IsNearRequestedView(Requested, Standing) && Generator.IsCheckpointValidForPawn(&Survivor, Standing);
	Generator.RestoreActiveLayer();
	if (!bSupported)
	{
		Test.AddError(TEXT("Requested water viewpoint has no ordinary supported standing capsule within 250cm; choose explicit nearby coordinates"));
		return true;
	}
	// Teleport there through the collision check
	const FVector Previous = Survivor.GetActorLocation();
	if (!Survivor.TeleportTo(Standing, FRotator::ZeroRotator))
	{
		Test.AddError(TEXT("Collision-checked one-time water fixture placement failed"));
		return true;
	}
	// Counted only after a successful teleport. The number goes into the receipt, and the client
	// refuses any value other than 1.
	++WaterPlacements;
	// Read back because TeleportTo may shift the survivor to make it fit. The spot it really got
	// is therefore checked again and is the one the receipt reports.
	const FVector Placed = Survivor.GetActorLocation();
	if (!WaterPlacement::IsNearRequestedView(Requested, Placed) || !Generator.IsCheckpointValidForPawn(&Survivor, Placed))
	{
		Test.AddError(TEXT("Collision-adjusted water fixture placement did not retain ordinary supported clearance near the requested view"));
		return true;
	}
	// Settle the survivor in its new cell, facing the requested yaw
	const FIntPoint Cell = Generator.GetCellOfLocation(Placed, Poolrooms.RoomSize);
	// The teleport does not go through the generator, so the state's cell is brought in line by
	// hand before the arrival is begun.
	State->GridX = Cell.X;
	State->GridY = Cell.Y;
	// Leftover velocity would carry the survivor off the spot, and the client accepts no more than
	// 5 cm between the receipt and where it stands.
	Survivor.GetCharacterMovement()->StopMovementImmediately();
	if (Request.bExplicitYaw)
	{
		// Set before the arrival is begun. The receipt below takes its yaw from the committed
		// arrival and not from the request.
		Controller.SetControlRotation(FRotator(0.0, Request.Yaw, 0.0));
	}
	// Commit the placement as the survivor's next ordinary arrival
	if (!Generator.BeginPlayerArrival(&Survivor))
	{
		Test.AddError(TEXT("Water fixture placement could not enter the ordinary reliable arrival commit"));
		return true;
	}
	// Looked up again after the commit, since the identity and facing needed below are those of
	// the new arrival.
	const FPlayerThemeState& Committed = *Generator.GetPlayerThemeState(&Survivor);
	bWaterPlaced = true;
	WaterArrival = Committed.Arrival.Identity;
	// Built now, while the values of the placement are at hand, but written to disk only by
	// ReceiptWaterPlacement. Until then it lacks the acknowledgement field.
	WaterReceipt = MakeShared<FJsonObject>();
	WaterReceipt->SetBoolField(TEXT("authenticated_private_server"), true);
	WaterReceipt->SetBoolField(TEXT("ordinary_arrival_commit"), true);
	WaterReceipt->SetBoolField(TEXT("collision_checked"), true);
	WaterReceipt->SetBoolField(TEXT("ordinary_checkpoint_clearance"), true);
	WaterReceipt->SetBoolField(TEXT("physical_walk_acceptance"), false);
	WaterReceipt->SetBoolField(TEXT("direct_database_writes"), false);
	WaterReceipt->SetBoolField(TEXT("normal_private_profile_persistence_active"), true);
	// Between 0 and 9: only cells of the 3 x 3 block that were newly built for this placement are
	// counted.
	WaterReceipt->SetNumberField(TEXT("new_fixture_preloaded_cells"), PreloadedCells);
	WaterReceipt->SetNumberField(TEXT("fixture_preload_cell_cap"), WaterPlacement::PreloadCellCap);
	WaterReceipt->SetBoolField(TEXT("ordinary_generation_used_for_fixture_preload"), true);
	WaterReceipt->SetNumberField(TEXT("fixture_placements"), WaterPlacements);
	WaterReceipt->SetStringField(TEXT("requested_center"), Requested.ToString());
	WaterReceipt->SetStringField(TEXT("actual_center"), Placed.ToString());
	WaterReceipt->SetStringField(TEXT("previous_center"), Previous.ToString());
	WaterReceipt->SetNumberField(TEXT("capsule_radius"), Capsule->GetScaledCapsuleRadius());
	WaterReceipt->SetNumberField(TEXT("capsule_half_height"), HalfHeight);
	WaterReceipt->SetNumberField(TEXT("world_seed"), Generator.WorldSeed);
	WaterReceipt->SetStringField(TEXT("theme"), Poolrooms.GetPathName());
	WaterReceipt->SetNumberField(TEXT("arrival_revision"), WaterArrival.Revision);
	WaterReceipt->SetStringField(TEXT("arrival_instance"), WaterArrival.Instance.ToString(EGuidFormats::Digits));
	WaterReceipt->SetBoolField(TEXT("explicit_arrival_yaw_regression"), Request.bExplicitYaw);
	WaterReceipt->SetNumberField(TEXT("server_arrival_yaw"), Committed.Arrival.Facing.Yaw);
	WaterReceipt->SetNumberField(TEXT("water_surface_z"),
		Generator.GetActorLocation().Z + Committed.LevelZOffset + Poolrooms.WaterHeight + WaterPlacement::SurfaceOffset);
	return false;
}

// Works on whatever layer is active, so the caller must have set it. For cell (4, -2) it visits X
// 3 to 5 and Y -3 to -1, nine cells in all.
int32 FNetworkViewportServerCommand::PreloadAround(AOstrelLevelGenerator& Generator, const FIntPoint& Cell)
{
	int32 Built = 0;
	for (int32 GridY = Cell.Y - 1; GridY <= Cell.Y + 1; ++GridY)
	{
		for (int32 GridX = Cell.X - 1; GridX <= Cell.X + 1; ++GridX)
		{
			if (Generator.IsRoomLoaded(GridX, GridY))
			{
				continue;
			}
			Generator.GenerateRoom(GridX, GridY);
			// Asks again after generating, so a cell that did not get loaded is left out of the
			// count.
			Built += Generator.IsRoomLoaded(GridX, GridY) ? 1 : 0;
		}
	}
	return Built;
}

// Returns true only on failure. While the arrival is still blocking it returns false and is called
// again in a later update.
bool FNetworkViewportServerCommand::ReceiptWaterPlacement(AOstrelLevelGenerator& Generator, AOstrelPlayer& Survivor)
{
	if (Generator.IsPlayerArrivalBlocking(&Survivor))
	{
		return false;
	}
	// Only the very arrival of the placement, acknowledged by its owner, is receipted
	const FPlayerThemeState* State = Generator.FindPlayerThemeState(&Survivor);
	FGuid FenceInstance;
	uint32 FenceRevision = 0;
	// The identity is compared in two places, the survivor's state and the arrival fence. If
	// another arrival has begun since the placement, its instance or revision differs and the
	// receipt would describe a spot the survivor has left.
	if (!State || !State->Arrival.Identity.Matches(WaterArrival) || !Generator.GetPlayerArrivalFence(&Survivor, FenceInstance, FenceRevision) ||
		FenceInstance != WaterArrival.Instance || FenceRevision != WaterArrival.Revision)
	{
		Test.AddError(TEXT("One-time water fixture arrival changed before the owner acknowledged it"));
		return true;
	}
	// Set here and nowhere earlier, because the client takes this field as proof that the arrival
	// was acknowledged.
	WaterReceipt->SetBoolField(TEXT("server_arrival_acknowledged"), true);
	if (!Audit::WriteReceipt(TEXT("server.water-positioned.json"), WaterReceipt.ToSharedRef()))
	{
		Test.AddError(TEXT("Acknowledged gameplay water fixture placement receipt failed"));
		return true;
	}
	// Set only after the file was written, so that later updates do not write it again.
	bWaterReceipted = true;
	Test.AddInfo(TEXT("One-time supported water placement receipted after exact owner arrival acknowledgment"));
	return false;
}
