// The inventory's rules as the foundation checks pin them: grants fit whole or change nothing, a tool's condition
// travels unchanged through grants, stacking, drops and pickups, a drop lands on a supporting floor beside the
// player or is refused without losing the unit, and the inventory screen driven by controller and keyboard sends one
// request at a time and is released only by that request's own reply.

#include "Automation/AutomationTest.h"
#include "Core/PlatformTime.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/SceneQueryStat.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelInventoryUI.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/HitResult.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
// Builds a throwaway item definition in the transient package, so no saved asset is involved. Only
// the id and stacking are set here; a test that needs durability, use or a description sets those
// on the returned object itself.
UOstrelItem* MakeCheckItem(const TCHAR* Id, int32 MaxStackSize)
{
	UOstrelItem* Item = NewObject<UOstrelItem>(GetTransientPackage());
	Item->ItemId = FName(Id);
	Item->bStackable = true;
	Item->MaxStackSize = MaxStackSize;
	return Item;
}

// A walking player whose capsule rests 2 cm above the floor at the origin.
AOstrelPlayer* SpawnStandingPlayer(UWorld& World)
{
	AOstrelPlayer* Pawn = Cast<AOstrelPlayer>(World.SpawnActor(AOstrelPlayer::StaticClass()));
	if (!Pawn)
	{
		// The null goes back to the caller, whose TestNotNull turns it into a recorded failure and
		// ends the test before the pawn is used.
		return nullptr;
	}
	const UCapsuleComponent* Capsule = Pawn->GetCapsuleComponent();
	// The unscaled half height times the Z scale gives the capsule's real half height. With 90 at
	// scale 1 the actor's centre goes to z = 92 and the capsule's bottom to z = 2.
	const double HalfHeight = Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentScale().Z : 0.0;
	Pawn->SetActorLocation(FVector(0.0, 0.0, HalfHeight + 2.0));
	// The walking mode is set by hand because nothing in these tests ticks the movement component
	// to find the floor by itself.
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	return Pawn;
}

// Returns the first live pickup in iteration order, which says nothing about nearness or age. The
// tests call it where one drop has just been made, so there is a single candidate. Pickups already
// being destroyed can still turn up in the iteration and are skipped.
AOstrelItemPickup* FindFirstPickup(UWorld& World)
{
	for (TActorIterator<AOstrelItemPickup> It(&World); It; ++It)
	{
		if (!It->IsActorBeingDestroyed())
		{
			return *It;
		}
	}
	return nullptr;
}

// Leaves out pickups being destroyed, as FindFirstPickup does, so one that a test has just
// destroyed no longer counts.
int32 CountPickups(UWorld& World)
{
	int32 Count = 0;
	for (TActorIterator<AOstrelItemPickup> It(&World); It; ++It)
	{
		Count += It->IsActorBeingDestroyed() ? 0 : 1;
	}
	return Count;
}

// An empty or invalid slot reads as 0, so a check on a stack that has vanished fails on the number
// instead of reading leftover data.
int32 CountAtSlot(const UOstrelInventory& Inventory, int32 SlotIndex)
{
	FOstrelItemInstance Stack;
	return Inventory.GetItemAtSlot(SlotIndex, Stack) ? Stack.StackCount : 0;
}

// The lookup's result is ignored, so the caller must know that the slot is filled. The tests use
// it to get the item identity that a reply has to carry.
FOstrelItemInstance StackAtSlot(const UOstrelInventory& Inventory, int32 SlotIndex)
{
	FOstrelItemInstance Stack;
	Inventory.GetItemAtSlot(SlotIndex, Stack);
	return Stack;
}

// A key press (or, with bRepeat, a held key's repeat) at the screen's key handler.
void SendInventoryKey(UOstrelInventoryUI& Screen, const FKey& Key, bool bRepeat = false)
{
	// Calls the handler directly, so the checks do not depend on keyboard focus or on Slate's
	// event routing. The last argument is what marks the event as a repeat.
	Screen.NativeOnKeyDown(FGeometry(), FKeyEvent(Key, FModifierKeysState(), 0, bRepeat));
}

// Makes the screen await a reply for the item as if it had just asked, with a fresh request identity.
void AwaitReply(UOstrelInventoryUI& Screen, const FOstrelItemInstance& Item, bool bDrop, double SinceSeconds)
{
	// Only the screen's own fields change: no request is sent and the inventory stays as it was.
	// The test can then choose which reply arrives and when. The status text is left alone, so a
	// test that cares about it sets it separately.
	Screen.bAwaitingServer = true;
	Screen.bPendingIsDrop = bDrop;
	Screen.PendingItemId = Item.UniqueId;
	Screen.PendingRequestId = FGuid::NewGuid();
	Screen.PendingSinceSeconds = SinceSeconds;
	Screen.bSlowNoticeShown = false;
}

FString StatusOf(const UOstrelInventoryUI& Screen)
{
	// A screen without a status widget gives an empty string, so a check for some wording fails
	// instead of dereferencing null.
	return Screen.StatusText ? Screen.StatusText->GetText().ToString() : FString();
}

// The shared support floor: 12 m square, its top at z = 0.
void AddSupportFloor(UWorld& World, TArray<UBoxComponent*>& Boxes)
{
	// The second vector holds half extents: a centre at z = -50 plus 50 puts the top at 0, and 600
	// each way makes 1200 cm. The box joins the caller's array, which the supported drop test
	// later walks to take the ground away.
	OstrelFoundationChecks::SpawnSupportBox(World, Boxes)(FVector(0.0, 0.0, -50.0), FVector(600.0, 600.0, 50.0));
}

// A player standing on a wide floor of the world; none without a world.
AOstrelPlayer* SpawnPlayerOnFloor(const OstrelChecks::FCheckWorld& World, TArray<UBoxComponent*>& Boxes)
{
	if (!World)
	{
		return nullptr;
	}
	AddSupportFloor(*World.Get(), Boxes);
	return SpawnStandingPlayer(*World.Get());
}
} // namespace

// Forces each refusal with the smallest inventory possible: one slot holding at most five units.
// After every refused call the total is read again or the result code is checked, so a partial
// change would show.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelInventoryAtomicTest, "Ostrel.Foundation.InventoryAtomic", OstrelChecks::EditorCheckFlags)

bool FOstrelInventoryAtomicTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	AActor* Owner = World ? World.Spawn<AActor>() : nullptr;
	if (!TestNotNull(TEXT("Inventory owner spawned"), Owner))
	{
		// Returning true does not hide the problem, because the failed TestNotNull has already
		// recorded an error for the test. The same holds for the other early returns in these
		// inventory tests.
		return true;
	}
	UOstrelInventory* Inventory = NewObject<UOstrelInventory>(Owner);
	// The limit is set before the first grant, so an overflowing grant cannot open a second stack
	// and has to be refused.
	Inventory->MaxSlots = 1;
	UOstrelItem* Water = MakeCheckItem(TEXT("test_water"), 5);

	// A condition of -1 stands for a fresh item with no saved durability; the condition test below
	// uses the same value for its fresh tool.
	TestEqual(TEXT("Initial grant succeeds"), Inventory->AddItem(Water, 4, -1.0f), EInventoryResult::Success);
	// 4 + 2 = 6 is over the maximum of 5. One unit would still fit, but a grant is all or nothing,
	// so the count must stay at 4 and not become 5.
	TestEqual(TEXT("Full pickup rejected"), Inventory->AddItem(Water, 2, -1.0f), EInventoryResult::InventoryFull);
	TestEqual(TEXT("Rejected pickup leaves stack intact"), Inventory->CountItemsOfType(Water), 4);
	FOstrelItemInstance Stack;
	Inventory->GetItemAtSlot(0, Stack);
	// Taking away -1 by plain subtraction would turn 4 units into 5, so a negative count has to be
	// refused before any arithmetic.
	TestEqual(TEXT("Negative removal rejected"), Inventory->RemoveItemById(Stack.UniqueId, -1), EInventoryResult::InvalidItem);
	TestEqual(TEXT("Negative removal cannot create items"), Inventory->CountItemsOfType(Water), 4);
	// The definition is changed while a stack of it already exists. A maximum of 0 must be
	// reported as an invalid item, not as a full inventory, because no amount of free space would
	// make the grant valid.
	Water->MaxStackSize = 0;
	TestEqual(TEXT("Malformed stack rejected"), Inventory->AddItem(Water, 1, -1.0f), EInventoryResult::InvalidItem);
	return true;
}

// Follows one durability value, 23, through grant, stacking, drop and pickup. A standing player on
// a floor is needed because the drop has to find a place in the world and the pickup needs a pawn
// to collect it.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelInventoryConditionTest, "Ostrel.Foundation.InventoryCondition", OstrelChecks::EditorCheckFlags)

bool FOstrelInventoryConditionTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	TArray<UBoxComponent*> Boxes;
	AOstrelPlayer* Pawn = SpawnPlayerOnFloor(World, Boxes);
	if (!TestNotNull(TEXT("Player spawned"), Pawn))
	{
		return true;
	}
	UOstrelInventory* Inventory = Pawn->Inventory;
	// With one slot, a tool in another condition has nowhere to go but the existing stack, so any
	// merging of unlike conditions would show up.
	Inventory->MaxSlots = 1;
	UOstrelItem* Tool = MakeCheckItem(TEXT("test_used_tool"), 5);
	Tool->bHasDurability = true;
	// The upper bound for a saved condition: 23 and 80 lie inside it, while the 101 tried below
	// does not.
	Tool->MaxDurability = 100.0f;

	TestEqual(TEXT("Used tool granted with saved condition"), Inventory->AddItem(Tool, 1, 23.0f), EInventoryResult::Success);
	// The stack holds 1 of 5, so there is room by count. The condition alone makes the answer no,
	// since a fresh tool does not match one at 23.
	TestFalse(TEXT("Fresh tool cannot fit into a damaged stack"), Inventory->HasSpaceForItem(Tool, 1, -1.0f));
	TestEqual(TEXT("Different condition rejected atomically"), Inventory->AddItem(Tool, 1, 80.0f), EInventoryResult::InventoryFull);
	TestEqual(TEXT("Same condition can stack"), Inventory->AddItem(Tool, 1, 23.0f), EInventoryResult::Success);
	// 101 exceeds the maximum of 100, so the reply is InvalidItem and not InventoryFull, although
	// no stack here has that condition either. The two causes must stay distinguishable.
	TestEqual(TEXT("Invalid condition cannot enter inventory"), Inventory->AddItem(Tool, 1, 101.0f), EInventoryResult::InvalidItem);
	FOstrelItemInstance Stack;
	Inventory->GetItemAtSlot(0, Stack);
	TestEqual(TEXT("Original condition unchanged"), Stack.Durability, 23.0f, OstrelChecks::Tolerance);

	// The stack held two units at 23, so one is left in the slot and one becomes the pickup.
	Inventory->DropItem(0, 1);
	TestEqual(TEXT("Dropping removes exactly one unit"), Inventory->CountItemsOfType(Tool), 1);
	AOstrelItemPickup* Pickup = FindFirstPickup(*World.Get());
	if (TestNotNull(TEXT("Drop creates world pickup"), Pickup))
	{
		TestEqual(TEXT("World pickup keeps condition"), Pickup->Durability, 23.0f, OstrelChecks::Tolerance);
		// The pawn has not moved since the drop. Without this refusal a dropped item would jump
		// straight back into the inventory.
		TestFalse(TEXT("Dropped supply cannot be immediately recollected without approaching"), Pickup->TryPickup(Pawn));
		const FVector PickupLocation = Pickup->GetActorLocation();
		// Moves the pawn over the pickup in X and Y only. Keeping its own Z leaves the capsule
		// above the floor while still counting as an approach.
		Pawn->SetActorLocation(FVector(PickupLocation.X, PickupLocation.Y, Pawn->GetActorLocation().Z));
		Pickup->TryPickup(Pawn);
		TestEqual(TEXT("Pickup returns exactly one unit"), Inventory->CountItemsOfType(Tool), 2);
		// Stack is a local struct filled by an earlier call, so it must be read again to show the
		// state after the pickup.
		Inventory->GetItemAtSlot(0, Stack);
		TestEqual(TEXT("Pickup never repairs the tool"), Stack.Durability, 23.0f, OstrelChecks::Tolerance);
	}
	return true;
}

// Goes through three surroundings in a fixed order, each built on the last: one wall, four walls,
// then no geometry at all. Only the first drop may succeed, so the carried count goes from 3 to 2
// and stays there.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSupportedDropTest, "Ostrel.Foundation.SupportedDrop", OstrelChecks::EditorCheckFlags)

bool FOstrelSupportedDropTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	TArray<UBoxComponent*> Boxes;
	AOstrelPlayer* Pawn = SpawnPlayerOnFloor(World, Boxes);
	if (!TestNotNull(TEXT("Player spawned"), Pawn))
	{
		return true;
	}
	UOstrelInventory* Inventory = Pawn->Inventory;
	UOstrelItem* Supply = MakeCheckItem(TEXT("supported_drop"), 10);
	Inventory->AddItem(Supply, 3, -1.0f);
	// Adds to the same array that already holds the floor, so the loop further down removes the
	// floor and the walls together.
	const OstrelFoundationChecks::SpawnSupportBox AddWall(*World.Get(), Boxes);

	// A wall in front: its near face is 80 cm ahead.
	AddWall(FVector(90.0, 0.0, 100.0), FVector(10.0, 400.0, 100.0));
	// The wall reaches 400 cm to either side, so a spot straight ahead beyond it is cut off and
	// the drop has to choose another direction.
	Inventory->DropItem(0, 1);
	TestEqual(TEXT("A nearby wall still allows a clear side drop"), Inventory->CountItemsOfType(Supply), 2);
	AOstrelItemPickup* Pickup = FindFirstPickup(*World.Get());
	if (TestNotNull(TEXT("Side drop creates a supply"), Pickup))
	{
		const FVector Location = Pickup->GetActorLocation();
		TestTrue(TEXT("Supply stays on the player's side of the wall"), Location.X < 80.0);
		// The floor's top is at z = 0 and the supply is expected 2 cm above it, so heights from
		// 1.9 to 2.1 pass.
		TestTrue(TEXT("Supply rests just above its supporting floor"), FMath::Abs(Location.Z - 2.0) <= 0.1);
		FHitResult Hit;
		const FCollisionQueryParams Params(SCENE_QUERY_STAT(DropTest), false, Pawn);
		TestFalse(TEXT("Dropped item has a clear path from the player"),
			World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 20.0), Location, ECC_Visibility, Params));
		TestFalse(TEXT("Dropping does not immediately collect the same supply"), Pickup->TryPickup(Pawn));
		// Removed so that the count at the end of the test can expect zero: any pickup found there
		// must come from a drop that should have been refused.
		Pickup->Destroy();
	}

	// Walls on every side, 80 cm from the player's centre.
	AddWall(FVector(-90.0, 0.0, 100.0), FVector(10.0, 400.0, 100.0));
	AddWall(FVector(0.0, 90.0, 100.0), FVector(400.0, 10.0, 100.0));
	AddWall(FVector(0.0, -90.0, 100.0), FVector(400.0, 10.0, 100.0));
	Inventory->DropItem(0, 1);
	// The count is unchanged from the side drop, so the unit was not taken out of the stack before
	// a place for it had been found.
	TestEqual(TEXT("All blocked drop paths retain the carried stack"), Inventory->CountItemsOfType(Supply), 2);

	// Nothing at all under the player.
	for (UBoxComponent* Box : Boxes)
	{
		// The walls go along with the floor. The paths around the player are open again, which
		// leaves the missing support as the reason for the next refusal.
		Box->DestroyComponent();
	}
	Inventory->DropItem(0, 1);
	TestEqual(TEXT("A void cannot consume a dropped item"), Inventory->CountItemsOfType(Supply), 2);
	// No pickup has been destroyed since the walls closed in, so this one count covers both
	// refused drops.
	TestEqual(TEXT("Rejected placement creates no world supply"), CountPickups(*World.Get()), 0);
	return true;
}

// Drives a real screen against a real inventory. The steps share one state, so their order
// matters: the stack counts, the selection and the pending request left by one step are what the
// next one starts from.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelInventoryControlsTest, "Ostrel.Foundation.InventoryControls", OstrelChecks::EditorCheckFlags)

bool FOstrelInventoryControlsTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	TArray<UBoxComponent*> Boxes;
	AOstrelPlayer* Pawn = SpawnPlayerOnFloor(World, Boxes);
	if (!TestNotNull(TEXT("Player spawned"), Pawn))
	{
		return true;
	}
	UOstrelInventory* Inventory = Pawn->Inventory;
	UOstrelItem* Supply = MakeCheckItem(TEXT("control_supply"), 10);
	Supply->bUsable = true;
	// Being usable and consumed makes every accepted use visible as one unit less in slot 0.
	Supply->bConsumeOnUse = true;
	// Long enough to scroll in the details pane.
	Supply->Description = FText::FromString(FString::ChrN(4000, TEXT('s')).Replace(TEXT("ssssssss"), TEXT("sssssss ")));
	// The second item serves as another row to select and as unrelated inventory traffic while a
	// request for the supply is pending.
	UOstrelItem* Other = NewObject<UOstrelItem>(GetTransientPackage());
	Other->ItemId = FName(TEXT("control_other"));
	// The order of the grants fixes the rows used below: the supply in slot 0, the other item in
	// slot 1.
	Inventory->AddItem(Supply, 3, -1.0f);
	Inventory->AddItem(Other, 1, -1.0f);

	// First construction, laid out as two frames of the viewport would (wrapped text settles on the second).
	UOstrelInventoryUI* Screen = NewObject<UOstrelInventoryUI>(World.Get());
	// The inventory is bound before any Slate widget exists. The order is deliberate, as
	// construction must then build rows from data that arrived earlier.
	Screen->SetupInventory(Pawn);
	const TSharedRef<SWidget> Tree = Screen->RebuildWidget();
	Screen->NativeConstruct();
	// Selected before painting, so that the long description is in the details pane when it is
	// laid out; the scroll checks below need text taller than its box.
	Screen->SelectSlot(0);
	for (int32 Frame = 0; Frame < 2; ++Frame)
	{
		FSlateWindowElementList Elements;
		FSlateApplication::Get().PaintWidgetTree(Tree, FVector2D(1920.0, 1080.0), Elements);
	}
	// One row per slot is expected, empty slots included, and not just one for each of the two
	// items.
	TestEqual(TEXT("First construction creates inventory rows cached before Slate existed"), Screen->RowWidgets.Num(), Inventory->MaxSlots);
	TestTrue(TEXT("First construction exposes the picked-up item"), Screen->GetSlotData(0).bHasItem);

	// Navigation.
	const TSharedPtr<SWidget> FirstRow = Screen->RowWidgets.IsEmpty() ? nullptr : Screen->RowWidgets[0];
	// Holding shared pointers keeps the old row and brush alive, so an equal pointer later means
	// the same object and not a new one at a reused address.
	const TSharedPtr<FSlateBrush> FirstBrush = Screen->RowIconBrushes.IsEmpty() ? nullptr : Screen->RowIconBrushes[0];
	SendInventoryKey(*Screen, EKeys::Gamepad_DPad_Down);
	TestEqual(TEXT("Controller navigation selects the next item"), Screen->SelectedSlotIndex, 1);
	TestTrue(TEXT("Selection preserves existing row widgets"), FirstRow && Screen->RowWidgets[0] == FirstRow);
	TestTrue(TEXT("Selection preserves existing icon brushes"), FirstBrush && Screen->RowIconBrushes[0] == FirstBrush);
	// Goes back to the supply's row, since its long description is the one that can scroll.
	SendInventoryKey(*Screen, EKeys::Gamepad_DPad_Up);
	SendInventoryKey(*Screen, EKeys::Gamepad_DPad_Right);
	TestTrue(TEXT("Controller can scroll inspection text"), Screen->DescriptionScrollBox && Screen->DescriptionScrollBox->GetScrollOffset() > 0.0f);
	SendInventoryKey(*Screen, EKeys::Gamepad_DPad_Left);
	TestTrue(TEXT("Controller can return inspection text to its start"),
		Screen->DescriptionScrollBox && Screen->DescriptionScrollBox->GetScrollOffset() == 0.0f);

	// Held presses.
	for (const FKey* Held : {&EKeys::Enter, &EKeys::Gamepad_FaceButton_Bottom, &EKeys::Delete})
	{
		// All three keys are sent as repeats, so a player who keeps a button down does not empty a
		// stack. The count must still be 3 afterwards.
		SendInventoryKey(*Screen, *Held, true);
	}
	TestEqual(TEXT("Held use/drop buttons cannot consume or drop a stack"), CountAtSlot(*Inventory, 0), 3);
	SendInventoryKey(*Screen, EKeys::Enter);
	TestEqual(TEXT("A fresh use press consumes exactly one"), CountAtSlot(*Inventory, 0), 2);

	// A row's Use.
	Inventory->AddItem(Supply, 1, -1.0f);
	// The count is back at 3 after the grant, and the selection is moved away on purpose. If the
	// button used the selected row and not its own, slot 0 would stay at 3 instead of falling to
	// 2.
	Screen->SelectSlot(1);
	if (TestTrue(TEXT("Row 0 has its action button"), Screen->RowActionButtons.IsValidIndex(0) && Screen->RowActionButtons[0]))
	{
		Screen->RowActionButtons[0]->SimulateClick();
	}
	TestEqual(TEXT("Row Use acts on its own item even when another row is selected"), CountAtSlot(*Inventory, 0), 2);
	TestEqual(TEXT("Row Use also selects the item it acted on"), Screen->SelectedSlotIndex, 0);
	// In this world the request and its reply complete within the click, so the guard is already
	// down on return.
	TestFalse(TEXT("Row Use completes the server action callback"), Screen->bAwaitingServer);

	// A slow use.
	AwaitReply(*Screen, StackAtSlot(*Inventory, 0), false, 100.0);
	Screen->StatusText->SetText(FText::FromString(TEXT("Requesting item use...")));
	// The wait began at 100, so this is 7.9 seconds in and the next call 8.1. Together they pin
	// the notice to a delay of about eight seconds.
	Screen->UpdateConfirmationTimeout(107.9);
	TestFalse(TEXT("Normal server latency does not show delayed feedback"), Screen->bSlowNoticeShown);
	Screen->UpdateConfirmationTimeout(108.1);
	TestTrue(TEXT("Slow confirmation explains the pending state"), StatusOf(*Screen).Contains(TEXT("longer than usual"), ESearchCase::IgnoreCase));
	// The notice is only feedback. If it also released the guard, a second request could go out
	// while the first was still unanswered.
	TestTrue(TEXT("Delayed feedback keeps the action guarded"), Screen->bAwaitingServer);

	// Guarding the pending use.
	const FOstrelItemInstance Unrelated;
	// Copied now because the screen's own id may change once the request is settled, while the
	// replies and the validity check below still need this one.
	const FGuid SlowRequest = Screen->PendingRequestId;
	SendInventoryKey(*Screen, EKeys::Gamepad_FaceButton_Bottom);
	Inventory->AddItem(Other, 1, -1.0f);
	TestTrue(TEXT("An unrelated inventory update does not acknowledge pending use"), Screen->bAwaitingServer);
	Screen->DropItemAtSlot(0);
	TestEqual(TEXT("Pending use blocks further use and drop actions"), CountAtSlot(*Inventory, 0), 2);
	// This reply carries the right request id but another item; the next has the right id and item
	// but is of the wrong kind. Either mismatch must leave the request pending.
	Screen->HandleUseResult(Unrelated, true, SlowRequest);
	TestTrue(TEXT("Unrelated use result cannot acknowledge the current request"), Screen->bAwaitingServer);
	Screen->HandleDropResult(StackAtSlot(*Inventory, 0), true, SlowRequest);
	TestTrue(TEXT("A drop result cannot acknowledge a use request"), Screen->bAwaitingServer);
	// Id, item and kind all match here. The guard opens although the use was refused, because a
	// refusal is also an answer.
	Screen->HandleUseResult(StackAtSlot(*Inventory, 0), false, SlowRequest);
	TestFalse(TEXT("The use result releases the pending-action guard"), Screen->bAwaitingServer);
	TestFalse(TEXT("A matching late reply clears delayed feedback state"), Screen->bSlowNoticeShown);
	TestTrue(TEXT("Late rejection replaces waiting feedback"), StatusOf(*Screen).Contains(TEXT("could not use"), ESearchCase::IgnoreCase));
	TestTrue(TEXT("Slow action used a valid correlation identity"), SlowRequest.IsValid());

	// Guarding a pending drop.
	AwaitReply(*Screen, StackAtSlot(*Inventory, 0), true, FPlatformTime::Seconds());
	const FGuid DropRequest = Screen->PendingRequestId;
	SendInventoryKey(*Screen, EKeys::Delete);
	TestEqual(TEXT("A pending drop cannot send another drop"), CountAtSlot(*Inventory, 0), 2);
	// The wrong item, the wrong kind and a mere inventory change come one after another, and one
	// check covers all three. The drop stays pending for the steps that follow.
	Screen->HandleDropResult(Unrelated, true, DropRequest);
	Screen->HandleUseResult(StackAtSlot(*Inventory, 0), true, DropRequest);
	Inventory->AddItem(Other, 1, -1.0f);
	TestTrue(TEXT("Unrelated replies and pickups cannot acknowledge a pending drop"), Screen->bAwaitingServer);

	// Invalid requests.
	TestEqual(TEXT("An invalid native use request cannot consume"), Inventory->RequestUseItem(0, FGuid()), EInventoryResult::Failed);
	// A default FGuid is invalid. A request without an identity could not be matched to its reply,
	// so it fails outright and changes nothing.
	TestEqual(TEXT("An invalid native drop request cannot remove an item"), Inventory->RequestDropItem(0, 1, FGuid()), EInventoryResult::Failed);

	// Replies meant for the screen before it was bound again.
	const FGuid OldDrop = Screen->PendingRequestId;
	// Binding again to the same pawn and awaiting the same item with the same kind of action
	// leaves the request id as the only difference between the old reply and the new request.
	Screen->SetupInventory(Pawn);
	AwaitReply(*Screen, StackAtSlot(*Inventory, 0), true, FPlatformTime::Seconds());
	// The last argument tells a drop from a use, true for a drop; the one before it says whether
	// the action was accepted.
	Inventory->OnActionResult.Broadcast(OldDrop, StackAtSlot(*Inventory, 0), true, true);
	TestTrue(TEXT("Same-item drop reply from the previous menu cannot release the new request"), Screen->bAwaitingServer);
	Screen->HandleDropResult(StackAtSlot(*Inventory, 0), false, Screen->PendingRequestId);
	TestFalse(TEXT("Matching rejected drop releases the guard"), Screen->bAwaitingServer);
	AwaitReply(*Screen, StackAtSlot(*Inventory, 0), false, FPlatformTime::Seconds());
	const FGuid OldUse = Screen->PendingRequestId;
	Screen->SetupInventory(Pawn);
	AwaitReply(*Screen, StackAtSlot(*Inventory, 0), false, FPlatformTime::Seconds());
	Inventory->OnActionResult.Broadcast(OldUse, StackAtSlot(*Inventory, 0), true, false);
	TestTrue(TEXT("Same-item use reply from the previous menu cannot release the new request"), Screen->bAwaitingServer);
	// Shows that the screen is still subscribed after being bound again, so the stale reply above
	// was ignored because of its id and not for lack of a listener.
	Inventory->OnActionResult.Broadcast(Screen->PendingRequestId, StackAtSlot(*Inventory, 0), false, false);
	TestFalse(TEXT("Current use reply resolves through the bound delegate"), Screen->bAwaitingServer);

	// Real drops.
	Screen->DropItemAtSlot(0);
	TestEqual(TEXT("Fresh authority drop removes exactly one from the stack"), CountAtSlot(*Inventory, 0), 1);
	TestFalse(TEXT("Real server drop acknowledges the menu request"), Screen->bAwaitingServer);
	// With dropping disabled the request is refused locally, so the guard must not be left waiting
	// for an answer. It is switched on again once the stack is seen to be intact.
	Inventory->bAllowDropping = false;
	Screen->DropItemAtSlot(0);
	TestFalse(TEXT("A locally rejected drop does not strand pending state"), Screen->bAwaitingServer);
	TestEqual(TEXT("Rejected drop preserves the stack"), CountAtSlot(*Inventory, 0), 1);
	Inventory->bAllowDropping = true;

	// The selection follows its item.
	Screen->SelectSlot(1);
	const FGuid Selected = Screen->SelectedItemId;
	// Removes the last supply, so slot 0 disappears and the other item moves from slot 1 to slot
	// 0. A selection kept by index would now point at the wrong place, hence the comparison by
	// identity.
	Inventory->RemoveItemsByType(Supply, 1);
	TestEqual(TEXT("Selection follows the inspected item after a preceding slot disappears"), Screen->SelectedSlotIndex, 0);
	TestTrue(TEXT("Selection retains the same item identity"), Selected.IsValid() && Screen->SelectedItemId == Selected);

	// Bound to another player.
	AOstrelPlayer* Second = SpawnStandingPlayer(*World.Get());
	if (!TestNotNull(TEXT("Second player spawned"), Second))
	{
		// Closes the screen first on this early exit, so that its inventory bindings are undone
		// before the world goes away.
		Screen->NativeDestruct();
		return true;
	}
	// Gives the second player a stack whose identity the reply after reopening can carry.
	Second->Inventory->AddItem(Other, 1, -1.0f);
	Screen->SetupInventory(Second);
	Screen->bAwaitingServer = true;
	TestFalse(TEXT("Rebinding removes the old inventory-change subscription"), Inventory->OnInventoryChanged.IsBoundToObject(Screen));
	// Use results reach the screen through the action-result event (it binds no other use event): a use reply of
	// the previous player's inventory that would match the pending request must not reach it any more.
	AwaitReply(*Screen, StackAtSlot(*Inventory, 0), false, FPlatformTime::Seconds());
	// Id, item and kind all match the pending request, so the removed subscription is the one
	// thing that can keep the guard up.
	Inventory->OnActionResult.Broadcast(Screen->PendingRequestId, StackAtSlot(*Inventory, 0), true, false);
	TestTrue(TEXT("Rebinding removes the old use-result subscription"), Screen->bAwaitingServer);
	TestFalse(TEXT("Rebinding removes the old action-result subscription"), Inventory->OnActionResult.IsBoundToObject(Screen));
	Inventory->AddItem(Supply, 1, -1.0f);
	TestTrue(TEXT("Rebinding inventory ignores callbacks from the previous player"), Screen->bAwaitingServer);

	// Closing.
	Screen->NativeDestruct();
	TestFalse(TEXT("Closing clears pending action"), Screen->bAwaitingServer);
	// -1 marks that nothing is being timed, as 0 could be read as a real start time.
	TestEqual(TEXT("Closing resets the pending feedback timer"), Screen->PendingSinceSeconds, -1.0, 0.0001);
	TestFalse(TEXT("Closing invalidates its request identity"), Screen->PendingRequestId.IsValid());
	// Checked on the second player's inventory, since that is the one the screen was bound to when
	// it closed.
	TestFalse(TEXT("Closing removes action-result callback"), Second->Inventory->OnActionResult.IsBoundToObject(Screen));

	// Reopening.
	Screen->RebuildWidget();
	// SetupInventory is not called again. The screen has to remember its player across closing and
	// restore both the rows and the subscription by itself.
	Screen->NativeConstruct();
	TestEqual(TEXT("Reopening the retained widget repopulates inventory rows"), Screen->RowWidgets.Num(), Second->Inventory->MaxSlots);
	TestTrue(TEXT("Reopening restores action-result callback"), Second->Inventory->OnActionResult.IsBoundToObject(Screen));
	const FOstrelItemInstance SecondStack = StackAtSlot(*Second->Inventory, 0);
	AwaitReply(*Screen, SecondStack, false, FPlatformTime::Seconds());
	Second->Inventory->OnActionResult.Broadcast(Screen->PendingRequestId, SecondStack, false, false);
	TestFalse(TEXT("Server reply after reopening releases requesting state"), Screen->bAwaitingServer);
	Screen->NativeDestruct();
	return true;
}
