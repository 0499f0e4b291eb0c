/*
 * Drives the dedicated server side of a two-client network test as a state machine that is polled
 * until it reports that it is done. Each poll finds the world and both survivors afresh, then acts
 * on the current step, which moves on when the expected receipt files, level readings or elapsed
 * times are there. The server answers with receipts of its own, so the files order the work
 * between the processes. Positions and levels kept in members at one step are the baselines that
 * later steps compare with. Command line switches choose the branches: chat, inventory, reconnect,
 * doors and water.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportServerCommand.h"

#include "Automation/AutomationTestBase.h"
#include "Core/CommandLine.h"
#include "Core/Json/JsonObject.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportDoorFixture.h"
#include "Ostrel_Grove/Checks/OstrelWaterAudioLane.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/HitResult.h"

namespace
{
namespace Audit = OstrelNetworkViewportAudit;
namespace DoorFixture = OstrelNetworkViewportDoorFixture;

// How far the first survivor may be moved by another player's login, and by a transition it took no part in.
constexpr double JoinTolerance = 60.0;
// A survivor that stood still while it reconnected comes back where it stood.
constexpr double RejoinTolerance = 5.0;
constexpr double TransitionTolerance = 1.0;
// A survivor placed outside a door stands there this long (world seconds) before it steps in.
constexpr double DoorSettleSeconds = 0.5;
// The repeated doors end after the fifth arrival.
constexpr int32 RepeatDoorArrivals = 4;
// On the route the third door leads into Level !.
constexpr int32 RouteDoorArrivals = 2;
// The water lane search is tried this often, up to the limit, and reaches this many grid steps out on each axis.
constexpr double WaterLaneRetrySeconds = 0.25;
// With a try every 0.25 seconds this allows about forty searches before the fixture gives up.
constexpr double WaterLaneLimitSeconds = 10.0;
constexpr int32 WaterLaneReach = 32;
// The chat fixture looks for floor this far from the first survivor, around it in steps of 45 degrees, from a little
// above its height to a little below; only ground flat enough to stand on counts.
constexpr double ChatFixtureRadius = 240.0;
// Eight points are tried, at 0, 45 and so on up to 315 degrees; angle 0 lies straight along world
// X from the first survivor.
constexpr double ChatFixtureAngleStep = 45.0;
constexpr double ChatFixtureTraceUp = 100.0;
// Together with the height above, the trace runs 400 units down, so floor up to 300 below the
// first survivor's centre is still found.
constexpr double ChatFixtureTraceDown = 300.0;
// The Z part of a unit normal is the cosine of the slope, so 0.6 accepts ground up to about 53
// degrees and turns away walls and steeper faces.
constexpr double MinimumFloorNormalZ = 0.6;
// A small gap under the capsule, so that the teleport does not start out touching the floor it was
// measured from.
constexpr double FloorClearance = 1.0;
// The inventory fixture's pickup: how many it carries, and how far from the survivor it is spawned before it is moved
// onto the survivor, so that it is collected by walking into it rather than by appearing inside the survivor.
constexpr int32 PickupCount = 3;
constexpr double PickupSpawnDistance = 1000.0;

// Compares axis by axis, limits included, so the allowed region is a box and not a sphere: with a
// tolerance of 60 an offset of (60, 60, 60) passes although it is about 104 long.
bool WithinOnEachAxis(const FVector& A, const FVector& B, double Tolerance)
{
	return FMath::Abs(A.X - B.X) <= Tolerance && FMath::Abs(A.Y - B.Y) <= Tolerance && FMath::Abs(A.Z - B.Z) <= Tolerance;
}

// Returns null when the world has no generator; Update takes that as a reason to wait, not as an
// error.
AOstrelLevelGenerator* FindFirstGenerator(UWorld& World)
{
	for (TActorIterator<AOstrelLevelGenerator> It(&World); It; ++It)
	{
		return *It;
	}
	return nullptr;
}
} // namespace

// The switches are read once, here. The narrower door modes need the wider ones: the run route
// counts only with the repeat switch, and that only with the door switch, so a full route run
// passes all three. Members are initialised in the order the class declares them, so bDoorPhase
// has to be declared before bDoorRepeat, and that before bRunRoute.
FNetworkViewportServerCommand::FNetworkViewportServerCommand(FAutomationTestBase& InTest)
	: Test(InTest), StartTime(FPlatformTime::Seconds()),
	  bChatPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportChat"))),
	  bInventoryPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportInventory"))),
	  bReconnectPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportReconnect"))),
	  bDoorPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportDoor"))),
	  bDoorRepeat(bDoorPhase && FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportDoorRepeat"))),
	  bRunRoute(bDoorRepeat && FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportRunRoute"))),
	  bAudioPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportAudio"))),
	  bWaterCapture(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportWaterCapture")))
{
}

// Tells the two probes apart by authenticated display name, not by the order of connection, which
// a reconnect would change. The result is built anew for each update and not kept, because pawns
// come and go. A member stays null while its player is absent, not yet validated or without a
// pawn, so callers check before use.
FNetworkViewportServerCommand::FSurvivors FNetworkViewportServerCommand::FindSurvivors(UWorld& World, const AOstrelGameMode& GameMode) const
{
	FSurvivors Survivors;
	for (auto It = World.GetPlayerControllerIterator(); It; ++It)
	{
		APlayerController* Controller = It->Get();
		const AOstrelPlayerState* PlayerState = Controller ? Controller->GetPlayerState<AOstrelPlayerState>() : nullptr;
		// A controller exists before its login has been validated and its profile has arrived.
		// Until both are there the player counts as absent, which keeps the steps from measuring a
		// half-joined survivor.
		if (!PlayerState || !GameMode.IsPlayerLoginDatabaseValidated(Controller) || !PlayerState->HasServerProfileSnapshot())
		{
			continue;
		}
		const FString Name = PlayerState->GetAuthenticatedDisplayName();
		if (Name.Equals(Audit::GetProbeName(1), ESearchCase::IgnoreCase))
		{
			Survivors.First = Controller->GetPawn();
		}
		else if (Name.Equals(Audit::GetProbeName(2), ESearchCase::IgnoreCase))
		{
			Survivors.Second = Controller->GetPawn();
			Survivors.SecondController = Controller;
		}
	}
	return Survivors;
}

// Returning true ends the command and false asks for another poll. The step methods called with a
// "!" use the opposite sense, true for carry on, hence the negation. The usual path is 0, 1, 2, 3,
// 4; with doors, step 2 leads to 20 and 21, then repeated doors alternate between 22 and 21, with
// 23 put in for the route, before step 3.
bool FNetworkViewportServerCommand::Update()
{
	// Checked before anything else and on the platform clock, so the test also ends when no world,
	// generator or client ever turns up. The steps that wait for a receipt have no limit of their
	// own and rely on this one.
	if (FPlatformTime::Seconds() - StartTime > Audit::TimeLimitSeconds)
	{
		Test.AddError(FString::Printf(TEXT("Network server fixture timed out at step %d"), Step));
		return true;
	}
	UWorld* World = Audit::FindDedicatedServerWorld();
	AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	AOstrelLevelGenerator* Generator = GameMode ? FindFirstGenerator(*World) : nullptr;
	// The server may still be starting, so a missing world, game mode or generator just means
	// another poll.
	if (!Generator || !Generator->HasActorBegunPlay())
	{
		return false;
	}
	const FSurvivors Survivors = FindSurvivors(*World, *GameMode);
	// Water capture takes over here, once the generator is running, and none of the numbered steps
	// run. The second controller may still be null at this point.
	if (bWaterCapture)
	{
		return UpdateWaterPlacement(*World, *Generator, Survivors.SecondController);
	}

	switch (Step)
	{
	case 0:
		WaitForFirstJoin(Survivors);
		return false;
	case 1:
		if (Survivors.First && Survivors.Second && Audit::ReceiptExists(TEXT("client2.ready.json")))
		{
			return !CheckSecondJoin(*World, *Generator, Survivors);
		}
		return false;
	case 2:
		// Has to run at each poll of this step, before the receipts are looked at: the old pawn's
		// position can be recorded only while that pawn exists, and by the time the receipts are
		// there it may have been replaced.
		HoldFirstPosition(Survivors);
		if (Survivors.First && Survivors.Second && Audit::ReceiptExists(TEXT("client1.after-join.json")) &&
			Audit::ReceiptExists(TEXT("client2.after-join.json")))
		{
			CheckFirstRejoin(Survivors);
			// A wrong item count ends the test at once, while a failed rejoin check above is
			// recorded and the run goes on.
			if (!CheckFirstInventory(Survivors))
			{
				return true;
			}
			return bDoorPhase ? !SetUpFirstDoor(*World, *Generator, Survivors) : !SendSecondToPoolrooms(*World, *Generator, Survivors);
		}
		return false;
	case 20:
	case 22:
		// Both times here are world time, unlike the overall limit, so the settling period follows
		// the server's own simulation.
		if (Survivors.First && Survivors.Second && World->TimeSince(DoorSetUpTime) >= DoorSettleSeconds)
		{
			// Proves that standing outside did not already set off the door. Without this check a
			// change of level at step 21 could not be put down to the move onto the trigger point.
			// The first door starts from Level0, later ones from the level reached last.
			Test.TestEqual(Step == 20 ? TEXT("Outside door trigger retains Level0") : TEXT("Outside repeat door retains its source level"),
				Audit::GetPlayerLevel(*Generator, Survivors.Second), Step == 20 ? FString(TEXT("Level0")) : DoorSourceLevel);
			// The move only puts the pawn at the trigger point; step 21 then waits for the level
			// change that follows from it.
			Survivors.Second->SetActorLocation(DoorTriggerPoint);
			Step = 21;
		}
		return false;
	case 21:
		if (Survivors.First && Survivors.Second &&
			Audit::GetPlayerLevel(*Generator, Survivors.Second).Equals(ExpectedDoorDestination, ESearchCase::IgnoreCase))
		{
			return !ArriveThroughDoor(*World, *Generator, Survivors);
		}
		return false;
	// Holds the second survivor in Level ! until both clients have reported, since setting up the
	// next door at once would take it away before they had observed it.
	case 23:
		if (Survivors.First && Survivors.Second && Audit::ReceiptExists(TEXT("client1.run-route-ready.json")) &&
			Audit::ReceiptExists(TEXT("client2.run-route-ready.json")))
		{
			Test.TestEqual(TEXT("Level ! observation retains the requesting survivor"), Audit::GetPlayerLevel(*Generator, Survivors.Second),
				TEXT("LevelBang"));
			Test.TestEqual(TEXT("Level ! observation leaves the peer in Level 0"), Audit::GetPlayerLevel(*Generator, Survivors.First),
				TEXT("Level0"));
			return !SetUpNextRepeatDoor(*World, *Generator, Survivors);
		}
		return false;
	case 3:
		WaitForFirstToLeave(Survivors);
		return false;
	default:
		// Step 4 ends the run as soon as the second client has reported what it saw after the
		// other one left.
		return Audit::ReceiptExists(TEXT("client2.after-disconnect.json"));
	}
}

void FNetworkViewportServerCommand::WaitForFirstJoin(const FSurvivors& Survivors)
{
	if (!Survivors.First || !Audit::ReceiptExists(TEXT("client1.ready.json")))
	{
		return;
	}
	// The baseline for CheckSecondJoin, taken only once the first client has reported ready.
	FirstJoinPosition = Survivors.First->GetActorLocation();
	Step = 1;
}

// Returns false only when the chat placement fails, which ends the test. The position and level
// checks come first, because the fixtures below move things and would blur what the login itself
// did.
bool FNetworkViewportServerCommand::CheckSecondJoin(
	UWorld& World, const AOstrelLevelGenerator& Generator, const FSurvivors& Survivors)
{
	const FVector FirstPosition = Survivors.First->GetActorLocation();
	Test.TestTrue(TEXT("Second authenticated join does not move the first survivor"),
		WithinOnEachAxis(FirstPosition, FirstJoinPosition, JoinTolerance));
	Test.TestEqual(TEXT("First survivor retains Level0 after another login"), Audit::GetPlayerLevel(Generator, Survivors.First),
		TEXT("Level0"));
	Test.TestEqual(TEXT("Second survivor starts in its own Level0 profile"), Audit::GetPlayerLevel(Generator, Survivors.Second),
		TEXT("Level0"));
	if (bChatPhase && !PlaceForLocalChat(World, Survivors))
	{
		return false;
	}

	TSharedRef<FJsonObject> Receipt = Audit::MakeReadyReceipt();
	// Measured after any chat placement, so the receipt carries the distance at which the
	// survivors really stand.
	Receipt->SetNumberField(TEXT("peer_distance_cm"),
		FVector::Dist(Survivors.First->GetActorLocation(), Survivors.Second->GetActorLocation()));
	Receipt->SetBoolField(TEXT("chat_fixture_positioned_nearby"), bChatPhase);
	// A valid InventoryItem marks the pickup as already made, so it is not spawned a second time
	// when this step is repeated.
	if (bInventoryPhase && !InventoryItem.IsValid() && !GiveFirstAPickup(World, Generator, Survivors, *Receipt))
	{
		// The whole step runs again at the next update.
		return true;
	}
	if (InventoryItem.IsValid())
	{
		Receipt->SetStringField(TEXT("inventory_item_path"), InventoryItem->GetPathName());
		Receipt->SetNumberField(TEXT("inventory_baseline"), InventoryBaseline);
	}
	Test.TestTrue(TEXT("Server join checkpoint saved"), Audit::WriteReceipt(TEXT("server.peer-joined.json"), Receipt));
	Step = 2;
	return true;
}

// Moves the second survivor to the first level spot on a ring around the first where it fits and
// is in chat range. Returns false, with an error recorded, when there is no second character or
// none of the points will do.
bool FNetworkViewportServerCommand::PlaceForLocalChat(UWorld& World, const FSurvivors& Survivors)
{
	ACharacter* Second = Cast<ACharacter>(Survivors.Second);
	if (!Test.TestNotNull(TEXT("Chat fixture has an authenticated second character"), Second))
	{
		return false;
	}
	const FVector Centre = Survivors.First->GetActorLocation();
	FCollisionQueryParams Params(FName(TEXT("NetworkChatFixtureFloor")));
	// Both survivors are left out of the trace; otherwise it could hit a pawn's capsule and take
	// that for the floor.
	Params.AddIgnoredActor(Survivors.First);
	Params.AddIgnoredActor(Second);
	for (double Angle = 0.0; Angle < 360.0; Angle += ChatFixtureAngleStep)
	{
		const double Radians = FMath::DegreesToRadians(Angle);
		const FVector Point = Centre + FVector(FMath::Cos(Radians), FMath::Sin(Radians), 0.0) * ChatFixtureRadius;
		FHitResult Hit;
		if (!World.LineTraceSingleByChannel(Hit, FVector(Point.X, Point.Y, Centre.Z + ChatFixtureTraceUp),
				FVector(Point.X, Point.Y, Centre.Z - ChatFixtureTraceDown), ECC_WorldStatic, Params) ||
			Hit.ImpactNormal.Z < MinimumFloorNormalZ)
		{
			continue;
		}
		// An actor's location is the centre of its capsule, while the hit lies on the floor, so
		// the point is raised by the half height plus the clearance. With a half height of 88 the
		// centre goes 89 above the floor.
		const double HalfHeight = Second->GetCapsuleComponent() ? Second->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() : 0.0;
		const FVector Standing = Hit.ImpactPoint + FVector(0.0, 0.0, HalfHeight + FloorClearance);
		// TeleportTo can refuse a spot that is blocked, or shift the pawn to make it fit, so the
		// range is checked against where the pawn ended up and not against the point asked for. A
		// squared distance is compared because the chat limit is squared too.
		if (Second->TeleportTo(Standing, Second->GetActorRotation()) &&
			FVector::DistSquared(Centre, Second->GetActorLocation()) <= UOstrelChat::LocalRangeSquared)
		{
			return Test.TestTrue(TEXT("Fixture positions both survivors within the actual Local chat range"), true);
		}
	}
	Test.AddError(TEXT("Could not find safe nearby floor for Local chat fixture"));
	return false;
}

// Picks the first item of the survivor's current level theme that stacks, can be consumed and fits
// in the inventory, then drops a pickup of it onto the survivor. InventoryItem is set only once
// the pickup has been spawned, so after a failure it still reads as not done.
bool FNetworkViewportServerCommand::GiveFirstAPickup(
	UWorld& World, const AOstrelLevelGenerator& Generator, const FSurvivors& Survivors, FJsonObject& Receipt)
{
	AOstrelPlayer* First = Cast<AOstrelPlayer>(Survivors.First);
	UOstrelInventory* Inventory = First ? First->Inventory.Get() : nullptr;
	FPlayerThemeState State;
	const UOstrelLevelTheme* Theme =
		Inventory && Generator.GetPlayerThemeStateByRef(First, State) ? Cast<UOstrelLevelTheme>(State.CurrentTheme.Get()) : nullptr;
	if (!Theme)
	{
		Test.AddError(TEXT("Inventory fixture needs the first survivor with an inventory in a level theme"));
		return false;
	}
	UOstrelItem* Item = nullptr;
	for (const TPair<TSoftObjectPtr<UOstrelItem>, float>& Entry : Theme->SpawnableItems)
	{
		// The entries are soft references, so each candidate is loaded on the spot, and one that
		// does not load is passed over.
		UOstrelItem* Candidate = Entry.Key.LoadSynchronous();
		if (Candidate && Audit::IsStackableConsumable(*Candidate, PickupCount) &&
			Inventory->HasSpaceForItem(Candidate, PickupCount, -1.0f))
		{
			Item = Candidate;
			break;
		}
	}
	if (!Item)
	{
		Test.AddError(TEXT("Registered level has no stackable consumable for network inventory validation"));
		return false;
	}
	const FVector Feet = First->GetActorLocation();
	AOstrelItemPickup* Pickup =
		World.SpawnActor<AOstrelItemPickup>(Feet + FVector(PickupSpawnDistance, 0.0, 0.0), FRotator::ZeroRotator);
	if (!Test.TestNotNull(TEXT("Fixture creates an ordinary authored consumable pickup"), Pickup))
	{
		return false;
	}
	InventoryItem = Item;
	// Counted before the pickup is moved onto the survivor, so the three new items are not part of
	// the baseline.
	InventoryBaseline = Inventory->CountItemsOfType(Item);
	Pickup->InitializePickup(Item, PickupCount, -1.0f);
	// Comes last on purpose: the pickup must already hold its item and count when it meets the
	// survivor, as it may be collected from then on.
	Pickup->SetActorLocation(Feet);
	return true;
}

// With a baseline of 0 the pickup makes 3, one Use leaves 2 and one Drop leaves 1; in the
// reconnect phase the last one is used too, which leaves 0. Returns true without a check when no
// inventory fixture was set up.
bool FNetworkViewportServerCommand::CheckFirstInventory(const FSurvivors& Survivors)
{
	if (!InventoryItem.IsValid())
	{
		return true;
	}
	const AOstrelPlayer* First = Cast<AOstrelPlayer>(Survivors.First);
	const UOstrelInventory* Inventory = First ? First->Inventory.Get() : nullptr;
	// The reconnect phase uses the last one after its rejoin.
	const int32 Left = bReconnectPhase ? 0 : 1;
	return Test.TestTrue(TEXT("Authoritative inventory matches pickup minus one Use and one Drop"),
		Inventory && Inventory->CountItemsOfType(InventoryItem.Get()) == InventoryBaseline + Left);
}

// Follows the first connection's pawn and notices when another one takes its place. The pawn is
// stored once only; storing it again after the reconnect would make the new pawn look like the old
// one.
void FNetworkViewportServerCommand::HoldFirstPosition(const FSurvivors& Survivors)
{
	if (!bReconnectPhase || !Survivors.First)
	{
		return;
	}
	// The pawn of the first connection; once it is gone its weak reference no longer tells it from a new one.
	if (!bFirstHeld)
	{
		HeldFirst = Survivors.First;
		bFirstHeld = true;
	}
	if (Survivors.First == HeldFirst.Get())
	{
		// Overwritten at each poll while the old pawn lives, so what remains is the last place the
		// server saw it before it went.
		HeldFirstPosition = Survivors.First->GetActorLocation();
	}
	else
	{
		bFirstRejoined = true;
	}
}

// Needs both a different pawn and a matching position. Position alone would also pass if the
// client had never left, since the old pawn would be compared with its own last location.
void FNetworkViewportServerCommand::CheckFirstRejoin(const FSurvivors& Survivors)
{
	if (!bReconnectPhase)
	{
		return;
	}
	const FVector Position = Survivors.First->GetActorLocation();
	Test.AddInfo(FString::Printf(TEXT("Reconnected first survivor at %s; the server held it at %s"), *Position.ToString(),
		*HeldFirstPosition.ToString()));
	Test.TestTrue(TEXT("Reconnected survivor joins again as a fresh pawn where the server held it"),
		bFirstRejoined && WithinOnEachAxis(Position, HeldFirstPosition, RejoinTolerance));
}

// The transition without a door. The levels are read straight after NoclipToLevel, so this relies
// on the generator updating the player's theme state within that call.
bool FNetworkViewportServerCommand::SendSecondToPoolrooms(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors)
{
	UOstrelGameInstance* GameInstance = Cast<UOstrelGameInstance>(World.GetGameInstance());
	UOstrelLevelTheme* Poolrooms = GameInstance ? GameInstance->FindRegisteredThemeById(EOstrelLevelId::Poolrooms) : nullptr;
	if (!Test.TestNotNull(TEXT("Actual registered Poolrooms destination"), Poolrooms))
	{
		return false;
	}
	// Taken just before the call and compared just after it, with no tick between, so the
	// tolerance of one unit leaves out the survivor's own movement.
	const FVector FirstBefore = Survivors.First->GetActorLocation();
	Generator.NoclipToLevel(Poolrooms, Survivors.Second);
	Test.TestTrue(TEXT("Peer transition leaves first survivor in place"),
		WithinOnEachAxis(Survivors.First->GetActorLocation(), FirstBefore, TransitionTolerance));
	Test.TestEqual(TEXT("First per-player theme survives remote transition"), Audit::GetPlayerLevel(Generator, Survivors.First),
		TEXT("Level0"));
	Test.TestEqual(TEXT("Second authoritative player enters Poolrooms"), Audit::GetPlayerLevel(Generator, Survivors.Second),
		TEXT("Poolrooms"));
	Test.TestTrue(TEXT("Server transition checkpoint saved"),
		Audit::WriteReceipt(TEXT("server.peer-transition.json"), Audit::MakeReadyReceipt()));
	Step = 3;
	return true;
}

// Keeps the first survivor's position as the baseline for all the doors that follow. It is not
// renewed between them, so small shifts add up and must stay within one unit over the whole
// series. Poolrooms has to be registered in repeat mode as well, because later doors lead there.
bool FNetworkViewportServerCommand::SetUpFirstDoor(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors)
{
	UOstrelGameInstance* GameInstance = Cast<UOstrelGameInstance>(World.GetGameInstance());
	if (!Test.TestNotNull(TEXT("Actual registered Poolrooms destination"),
			GameInstance ? GameInstance->FindRegisteredThemeById(EOstrelLevelId::Poolrooms) : nullptr))
	{
		return false;
	}
	DoorSetUpFirstPosition = Survivors.First->GetActorLocation();
	// GameInstance can be used without a check from here on: a null one made the test above fail
	// and return.
	UOstrelLevelTheme* Destination = GameInstance->FindRegisteredThemeById(EOstrelLevelId::Poolrooms);
	if (bDoorRepeat)
	{
		Destination = GameInstance->FindRegisteredThemeById(EOstrelLevelId::LevelFun);
		if (!Test.TestNotNull(TEXT("Registered initial door destination"), Destination))
		{
			return false;
		}
		ExpectedDoorDestination = TEXT("LevelFun");
	}
	return SetUpDoor(World, Generator, *Survivors.Second, *Destination, 20);
}

// Shared by the first door and the repeated ones; NextStep, 20 or 22, decides which source level
// Update expects before the survivor steps in. The time is taken after the placement, so the
// settling period starts when the survivor is already outside the door.
bool FNetworkViewportServerCommand::SetUpDoor(
	UWorld& World, AOstrelLevelGenerator& Generator, APawn& Second, const UOstrelLevelTheme& Destination, int32 NextStep)
{
	if (!DoorFixture::PlaceOutsideDoor(Test, Generator, Second, Destination, DoorTriggerPoint))
	{
		return false;
	}
	DoorSetUpTime = World.GetTimeSeconds();
	Step = NextStep;
	return true;
}

// Runs when the second survivor is read as being in the expected level, and returns false only to
// end the test. While the water lane is still sought it returns true and leaves the step at 21, so
// the next poll comes back here; the arrival is counted only after that, and so only once however
// many tries it takes.
bool FNetworkViewportServerCommand::ArriveThroughDoor(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors)
{
	// The audio phase walks the last arrival in the Poolrooms through shallow water.
	if (bAudioPhase && !bWaterLaneReady && ExpectedDoorDestination.Equals(TEXT("Poolrooms"), ESearchCase::IgnoreCase) &&
		(!bDoorRepeat || DoorArrivals > 3))
	{
		const double Now = FPlatformTime::Seconds();
		if (WaterLaneSearchStart == 0.0)
		{
			WaterLaneSearchStart = Now;
		}
		// Limits the lane search, which would otherwise run at every poll.
		if (Now < NextWaterLaneTry)
		{
			return true;
		}
		NextWaterLaneTry = Now + WaterLaneRetrySeconds;
		if (!PlaceOnWaterLane(World, Generator, *Survivors.Second))
		{
			// The limit is looked at only after a failed try, so a lane found by a late last try
			// still counts.
			if (Now - WaterLaneSearchStart > WaterLaneLimitSeconds)
			{
				Test.AddError(TEXT("Generated arrival region did not provide a clear 12m shallow-water lane within ten seconds"));
				return false;
			}
			return true;
		}
		bWaterLaneReady = true;
		Test.AddInfo(FString::Printf(
			TEXT("Real 12m shallow-water lane ready after %.3fs; four-cell collision search, unchanged depth and capsule clearance"),
			Now - WaterLaneSearchStart));
	}
	++DoorArrivals;
	Test.TestTrue(TEXT("Actual door trigger leaves the other survivor in place"),
		WithinOnEachAxis(Survivors.First->GetActorLocation(), DoorSetUpFirstPosition, TransitionTolerance));
	Test.TestEqual(TEXT("Actual door trigger preserves peer Level0"), Audit::GetPlayerLevel(Generator, Survivors.First), TEXT("Level0"));
	// The route stops at Level ! so that both clients can observe it; step 23 sets up the next
	// door in place of the call at the end.
	if (bRunRoute && ExpectedDoorDestination.Equals(TEXT("LevelBang"), ESearchCase::IgnoreCase))
	{
		Test.TestTrue(TEXT("Server Level ! arrival checkpoint saved"), Audit::WriteReceipt(TEXT("server.run-route.json"), Audit::MakeReadyReceipt()));
		Step = 23;
		return true;
	}
	// Without repeats the first arrival already ends the doors. With them, counts 1 to 4 lead to
	// another door and 5 is the first above the limit.
	if (!bDoorRepeat || DoorArrivals > RepeatDoorArrivals)
	{
		// The record also states what was not exercised: the fixture placed the survivor at the
		// door, and no client walked it there.
		TSharedRef<FJsonObject> Evidence = MakeShared<FJsonObject>();
		Evidence->SetBoolField(TEXT("normal_server_tick_trigger"), true);
		Evidence->SetNumberField(TEXT("normal_door_transitions_without_rejoin"), DoorArrivals);
		Evidence->SetBoolField(TEXT("fixture_positioned_approach"), true);
		Evidence->SetBoolField(TEXT("physical_client_movement_tested"), false);
		Evidence->SetBoolField(TEXT("level_bang_route_observed_by_both_clients"), Audit::ReceiptExists(TEXT("server.run-route.json")) &&
																			  Audit::ReceiptExists(TEXT("client1.run-route-ready.json")) &&
																			  Audit::ReceiptExists(TEXT("client2.run-route-ready.json")));
		Test.TestTrue(TEXT("Door trigger evidence saved"), Audit::WriteReceipt(TEXT("server.door-trigger.json"), Evidence));
		// The same receipt that SendSecondToPoolrooms writes, so both ways of changing level meet
		// again at step 3.
		Test.TestTrue(TEXT("Server transition checkpoint saved"),
			Audit::WriteReceipt(TEXT("server.peer-transition.json"), Audit::MakeReadyReceipt()));
		Step = 3;
		return true;
	}
	return SetUpNextRepeatDoor(World, Generator, Survivors);
}

// Five arrivals in repeat mode are LevelFun, Level0, Poolrooms, Level0, Poolrooms. On the route
// the third becomes Level !; its count of 3 is odd, so the fourth door leads to Level0 as usual
// and the series ends the same way.
bool FNetworkViewportServerCommand::SetUpNextRepeatDoor(UWorld& World, AOstrelLevelGenerator& Generator, const FSurvivors& Survivors)
{
	// The next door leads back out of the level just reached: to Level ! on the route after the second arrival, else
	// to Level0 after an odd count and on to Poolrooms after an even one.
	DoorSourceLevel = ExpectedDoorDestination;
	EOstrelLevelId Next = DoorArrivals % 2 == 1 ? EOstrelLevelId::Level0 : EOstrelLevelId::Poolrooms;
	ExpectedDoorDestination = DoorArrivals % 2 == 1 ? TEXT("Level0") : TEXT("Poolrooms");
	if (bRunRoute && DoorArrivals == RouteDoorArrivals)
	{
		Next = EOstrelLevelId::LevelBang;
		ExpectedDoorDestination = TEXT("LevelBang");
	}
	UOstrelGameInstance* GameInstance = Cast<UOstrelGameInstance>(World.GetGameInstance());
	UOstrelLevelTheme* Destination = GameInstance ? GameInstance->FindRegisteredThemeById(Next) : nullptr;
	if (!Test.TestNotNull(TEXT("Registered repeat door destination"), Destination))
	{
		return false;
	}
	return SetUpDoor(World, Generator, *Survivors.Second, *Destination, 22);
}

// Puts the second survivor at the start of a lane of shallow water near where it stands. False
// means not this time, and ArriveThroughDoor tries again until its limit.
bool FNetworkViewportServerCommand::PlaceOnWaterLane(UWorld& World, const AOstrelLevelGenerator& Generator, APawn& Second)
{
	FPlayerThemeState State;
	const UOstrelLevelTheme* Theme = Generator.GetPlayerThemeStateByRef(&Second, State) ? State.CurrentTheme.Get() : nullptr;
	ACharacter* Character = Cast<ACharacter>(&Second);
	if (!Theme || !Character)
	{
		return false;
	}
	// The height of the water in world space: a generator at 0 with a level offset of -500 and a
	// water height of 40 gives -460.
	const double SurfaceZ = Generator.GetActorLocation().Z + Theme->LevelZOffset + Theme->WaterHeight;
	const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
	const FVector Location = Second.GetActorLocation();
	FVector LaneStart;
	if (!OstrelWaterAudioLane::FindShallowWaterLane(World, &Second, Location.X, Location.Y, SurfaceZ, Theme->RoomSize,
			Capsule->GetScaledCapsuleHalfHeight(), Capsule->GetScaledCapsuleRadius(), WaterLaneReach, LaneStart))
	{
		return false;
	}
	// Clears the velocity left from the arrival, so the survivor does not drift off the start of
	// the lane after the teleport.
	if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
	{
		Movement->StopMovementImmediately();
	}
	return Second.TeleportTo(LaneStart, FRotator::ZeroRotator);
}

// The receipt is needed as well as the missing pawn, because FindSurvivors also gives null for a
// player who is connected but has no pawn at the moment. The second survivor must still be there,
// so that its client can report on the departure.
void FNetworkViewportServerCommand::WaitForFirstToLeave(const FSurvivors& Survivors)
{
	if (Survivors.First || !Survivors.Second || !Audit::ReceiptExists(TEXT("client1.after-transition.json")))
	{
		return;
	}
	Test.TestTrue(TEXT("Server disconnect checkpoint saved"),
		Audit::WriteReceipt(TEXT("server.peer-disconnected.json"), Audit::MakeReadyReceipt()));
	Step = 4;
}
