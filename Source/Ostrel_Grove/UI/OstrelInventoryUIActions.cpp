// What the player does on the inventory screen: selecting, the keys of keyboard and controller, and the use and drop
// requests, each guarded until the server answers it.

#include "Core/PlatformTime.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelInventoryUI.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/STextBlock.h"

#include <algorithm>

namespace
{
// How far one press of a side key scrolls the description.
constexpr float DescriptionScrollStep = 100.0f;

// The keys come as pointers so that the list copies no FKey; the comparison itself is by value. An
// empty list gives false.
bool IsAnyOf(const FKey& Key, std::initializer_list<const FKey*> Keys)
{
	return std::any_of(Keys.begin(), Keys.end(), [&Key](const FKey* Candidate) { return Key == *Candidate; });
}

bool IsCloseKey(const FKey& Key)
{
	return IsAnyOf(Key, {&EKeys::Tab, &EKeys::Escape, &EKeys::Gamepad_FaceButton_Top, &EKeys::Gamepad_FaceButton_Right});
}

bool IsUseKey(const FKey& Key)
{
	return IsAnyOf(Key, {&EKeys::Enter, &EKeys::SpaceBar, &EKeys::Gamepad_FaceButton_Bottom});
}

bool IsDropKey(const FKey& Key)
{
	return IsAnyOf(Key, {&EKeys::Delete, &EKeys::BackSpace, &EKeys::Gamepad_FaceButton_Left});
}
} // namespace

// ---- Selection ----

void UOstrelInventoryUI::SelectSlot(int32 SlotIndex)
{
	const int32 MaxSlots = GetMaxSlots();
	// With 20 slots, 25 becomes 19 and -3 becomes 0. With no slots the upper bound would be -1,
	// below the lower one, which std::clamp does not allow, so 0 is taken instead.
	SelectedSlotIndex = MaxSlots > 0 ? std::clamp(SlotIndex, 0, MaxSlots - 1) : 0;
	FOstrelItemInstance Item;
	const UOstrelInventory* Inventory = CachedInventory.Get();
	if (Inventory && Inventory->GetItemAtSlot(SelectedSlotIndex, Item))
	{
		SelectedItemId = Item.UniqueId;
	}
	else
	{
		// Without an item there is nothing to follow: HandleInventoryChanged then leaves the
		// selection at its index when slots shift.
		SelectedItemId.Invalidate();
	}
	// Index and item id are both set by now, so a script that reads them during this event sees
	// the new selection.
	BP_OnSlotSelected(SelectedSlotIndex, GetSlotData(SelectedSlotIndex));
	RefreshSelectionDetails();
}

void UOstrelInventoryUI::OnSlotClicked(int32 SlotIndex)
{
	SelectSlot(SlotIndex);
}

void UOstrelInventoryUI::OnSlotRightClicked(int32 SlotIndex)
{
	// The request goes out without selecting the slot, so the details pane stays on the item the
	// player was reading.
	if (GetSlotData(SlotIndex).bHasItem)
	{
		DropItemAtSlot(SlotIndex);
	}
}

void UOstrelInventoryUI::MoveSelection(int32 Step)
{
	const int32 MaxSlots = GetMaxSlots();
	if (!CachedInventory.IsValid() || MaxSlots < 1)
	{
		return;
	}
	// SelectedSlotIndex starts at -1, so the first press in either direction lands on slot 0: -1 +
	// 1 is 0, and -1 - 1 is raised to 0. On the last of 20 slots, 19 + 1 is cut back to 19.
	SelectSlot(std::max(std::min(SelectedSlotIndex + Step, MaxSlots - 1), 0));
	if (SlotScrollBox && RowWidgets.IsValidIndex(SelectedSlotIndex))
	{
		SlotScrollBox->ScrollDescendantIntoView(RowWidgets[SelectedSlotIndex]);
	}
}

// ---- Keys ----

FReply UOstrelInventoryUI::NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
	// Preview events reach this screen before the focused child gets the key, so a close key works
	// even while a button in a row holds the focus. Other keys continue on the normal route to
	// NativeOnKeyDown.
	if (!IsCloseKey(InKeyEvent.GetKey()))
	{
		return Super::NativeOnPreviewKeyDown(InGeometry, InKeyEvent);
	}
	// A repeat is consumed without closing again, and it does not travel on to other widgets
	// either.
	if (!InKeyEvent.IsRepeat())
	{
		CloseFromScreen();
	}
	return FReply::Handled();
}

FReply UOstrelInventoryUI::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
	const FKey& Key = InKeyEvent.GetKey();
	// The side keys are dealt with before the repeat guard below, so holding one keeps scrolling.
	// An offset of 40 scrolled back by 100 stops at 0 instead of going to -60.
	const bool bScrollDown = IsAnyOf(Key, {&EKeys::Right, &EKeys::Gamepad_DPad_Right});
	if (bScrollDown || IsAnyOf(Key, {&EKeys::Left, &EKeys::Gamepad_DPad_Left}))
	{
		if (DescriptionScrollBox)
		{
			const float Step = bScrollDown ? DescriptionScrollStep : -DescriptionScrollStep;
			DescriptionScrollBox->SetScrollOffset(std::max(0.0f, DescriptionScrollBox->GetScrollOffset() + Step));
		}
		return FReply::Handled();
	}
	// A held use or drop key acts once, a held close key closes once.
	const bool bActionKey = IsUseKey(Key) || IsDropKey(Key) || IsCloseKey(Key);
	// Up and down are left out of this guard, so holding one walks through the list. It has to
	// stand before the branches that act on these keys.
	if (bActionKey && InKeyEvent.IsRepeat())
	{
		return FReply::Handled();
	}
	if (IsCloseKey(Key))
	{
		return CloseFromScreen();
	}
	if (IsAnyOf(Key, {&EKeys::Up, &EKeys::Gamepad_DPad_Up, &EKeys::Gamepad_LeftStick_Up}))
	{
		MoveSelection(-1);
		return FReply::Handled();
	}
	if (IsAnyOf(Key, {&EKeys::Down, &EKeys::Gamepad_DPad_Down, &EKeys::Gamepad_LeftStick_Down}))
	{
		MoveSelection(1);
		return FReply::Handled();
	}
	if (IsUseKey(Key))
	{
		UseItemAtSlot(SelectedSlotIndex);
		RefreshInventoryDisplay();
		return FReply::Handled();
	}
	if (IsDropKey(Key))
	{
		DropItemAtSlot(SelectedSlotIndex);
		RefreshInventoryDisplay();
		return FReply::Handled();
	}
	return Super::NativeOnKeyDown(InGeometry, InKeyEvent);
}

// ---- Requests ----

void UOstrelInventoryUI::SetStatus(const FString& Status)
{
	// Before the tree is built there is no text to write to; the message is then dropped, while
	// the request state is kept all the same.
	if (StatusText)
	{
		StatusText->SetText(FText::FromString(Status));
	}
}

// A new id for each request lets the reply handlers tell a late answer to an earlier request from
// the current one, even when both concern the same item. The start time feeds
// UpdateConfirmationTimeout.
void UOstrelInventoryUI::BeginRequest(const FGuid& ItemId, bool bDrop, const TCHAR* Status)
{
	PendingItemId = ItemId;
	PendingRequestId = FGuid::NewGuid();
	bPendingIsDrop = bDrop;
	bAwaitingServer = true;
	PendingSinceSeconds = FPlatformTime::Seconds();
	bSlowNoticeShown = false;
	SetStatus(Status);
}

void UOstrelInventoryUI::UseItemAtSlot(int32 SlotIndex)
{
	UOstrelInventory* Inventory = CachedInventory.Get();
	// While a reply is awaited the call returns silently and leaves the pending ids and the status
	// text untouched.
	if (bAwaitingServer || !Inventory || !GetSlotData(SlotIndex).bUsable)
	{
		return;
	}
	FOstrelItemInstance Item;
	// The slot is read again because FInventorySlotData carries no item id, and the reply is
	// matched by that id.
	if (!Inventory->GetItemAtSlot(SlotIndex, Item))
	{
		return;
	}
	BeginRequest(Item.UniqueId, false, TEXT("Requesting item use..."));
	// A refused request is treated as one that gets no reply. If the state were not cleared here,
	// bAwaitingServer would go on blocking further uses and drops.
	if (Inventory->RequestUseItem(SlotIndex, PendingRequestId) != EInventoryResult::Success)
	{
		ClearRequestState();
		SetStatus(TEXT("That item is no longer available."));
	}
}

void UOstrelInventoryUI::DropItemAtSlot(int32 SlotIndex)
{
	UOstrelInventory* Inventory = CachedInventory.Get();
	FOstrelItemInstance Item;
	// Unlike a use, a drop does not ask for bUsable: an item in the slot is enough.
	if (bAwaitingServer || !Inventory || !Inventory->GetItemAtSlot(SlotIndex, Item))
	{
		return;
	}
	BeginRequest(Item.UniqueId, true, TEXT("Requesting item drop..."));
	if (Inventory->RequestDropItem(SlotIndex, 1, PendingRequestId) != EInventoryResult::Success)
	{
		ClearRequestState();
		SetStatus(TEXT("That item cannot be dropped right now."));
	}
}

// ---- Replies ----

void UOstrelInventoryUI::HandleActionResult(const FGuid& RequestId, const FOstrelItemInstance& Item, bool bSuccess, bool bDrop)
{
	if (bDrop)
	{
		HandleDropResult(Item, bSuccess, RequestId);
	}
	else
	{
		HandleUseResult(Item, bSuccess, RequestId);
	}
}

void UOstrelInventoryUI::HandleDropResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId)
{
	// Kind, item and request id must all match. A use reply for the same item is ignored while a
	// drop is pending. The validity test matters too, because a zero id would otherwise equal a
	// pending id that has been invalidated.
	if (!bAwaitingServer || !bPendingIsDrop || Item.UniqueId != PendingItemId || !RequestId.IsValid() || RequestId != PendingRequestId)
	{
		return;
	}
	ClearRequestState();
	SetStatus(bSuccess ? TEXT("Dropped one item on nearby ground. Walk close to collect it again.")
					   : TEXT("Could not drop that item. Stand on clear ground and retry. It remains in your inventory."));
	RefreshInventoryDisplay();
}

void UOstrelInventoryUI::HandleUseResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId)
{
	if (!bAwaitingServer || bPendingIsDrop || Item.UniqueId != PendingItemId || !RequestId.IsValid() || RequestId != PendingRequestId)
	{
		return;
	}
	// The timer and ids are cleared first, so a second copy of this reply no longer matches.
	// bAwaitingServer stays true until BP_OnItemUsed has returned, so a script that calls
	// UseItemAtSlot or DropItemAtSlot from that event is turned away by their guard.
	PendingSinceSeconds = -1.0;
	bSlowNoticeShown = false;
	PendingItemId.Invalidate();
	PendingRequestId.Invalidate();

	// The name without starting a load: a consumed item's definition may no longer be wanted.
	const UOstrelItem* ItemDef = Item.ItemData.Get();
	const FString Name = ItemDef			   ? ItemDef->DisplayName.ToString()
		: !Item.CachedDisplayName.IsEmpty() ? Item.CachedDisplayName
											: FString(TEXT("item"));
	FOstrelItemInstance Found;
	int32 SlotIndex = -1;
	const UOstrelInventory* Inventory = CachedInventory.Get();
	// The item is looked up by id because its slot may have shifted since the request. Scripts get
	// -1 when it is no longer in the inventory, for example after its last unit was used.
	if (!Inventory || !Inventory->FindItemById(Item.UniqueId, Found, SlotIndex))
	{
		SlotIndex = -1;
	}
	BP_OnItemUsed(SlotIndex, bSuccess, FText::FromString(Name));
	bAwaitingServer = false;
	SetStatus(bSuccess ? FString::Printf(TEXT("Used %s."), *Name) : FString(TEXT("The server could not use that item. Select it again and retry.")));
	RefreshInventoryDisplay();
}

void UOstrelInventoryUI::HandleInventoryChanged()
{
	// While a request is pending, its own status message stays on screen instead of being replaced
	// by this general one.
	if (!bAwaitingServer)
	{
		SetStatus(TEXT("Inventory updated by the server."));
	}
	const UOstrelInventory* Inventory = CachedInventory.Get();
	// The selection follows the item: if it moves from slot 3 to slot 2, the index becomes 2. If
	// the item is gone, the index stays and only the id is cleared.
	if (SelectedItemId.IsValid() && Inventory)
	{
		FOstrelItemInstance Found;
		int32 SlotIndex = -1;
		if (Inventory->FindItemById(SelectedItemId, Found, SlotIndex))
		{
			SelectedSlotIndex = SlotIndex;
		}
		else
		{
			SelectedItemId.Invalidate();
		}
	}
	RefreshInventoryDisplay();
	// Scripts hear of the change last, when the selection has been moved and the display
	// refreshed.
	BP_OnInventoryChanged();
}

void UOstrelInventoryUI::UpdateConfirmationTimeout(double NowSeconds)
{
	// NowSeconds must come from the same clock as FPlatformTime::Seconds. A request sent at 100.0
	// gets the notice at 108.0, once. Without a status text the flag stays unset, so the notice
	// can still appear later. The request itself remains pending, and a late reply is still
	// accepted.
	if (bAwaitingServer && !bSlowNoticeShown && PendingSinceSeconds >= 0.0 && NowSeconds - PendingSinceSeconds >= SlowConfirmationSeconds && StatusText)
	{
		bSlowNoticeShown = true;
		SetStatus(TEXT("Server confirmation is taking longer than usual. You can close the inventory. Check your item count before trying again."));
	}
}
