// The player's requests on the inventory: use, drop and swap. The owning client asks by item identity; the server
// checks everything again on its own copy and answers every use or drop, refused or not, with the request's id.

#include "Ostrel_Grove/Items/OstrelInventory.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
// An exhausted player recovers once an item brings stamina above this share of the maximum.
constexpr float ExhaustionRecoveryFraction = 0.3f;
} // namespace

EInventoryResult UOstrelInventory::UseItem(int32 SlotIndex)
{
	// A caller that does not track its request still needs a valid id, because RequestUseItem
	// refuses an invalid one.
	return RequestUseItem(SlotIndex, FGuid::NewGuid());
}

EInventoryResult UOstrelInventory::RequestUseItem(int32 SlotIndex, const FGuid& RequestId)
{
	// A refusal here or at the slot check is told only by the return value; no result event
	// follows, since nothing reached the server code.
	if (!RequestId.IsValid() || !OwnerAcceptsGameplayInput())
	{
		return EInventoryResult::Failed;
	}
	if (!Items.IsValidIndex(SlotIndex))
	{
		return EInventoryResult::InvalidItem;
	}
	// The slot is turned into an id at once, because the server's list may have shifted by the
	// time the request arrives.
	const FGuid ItemId = Items[SlotIndex].UniqueId;
	if (GetOwnerRole() == ROLE_Authority)
	{
		// On the server the body runs directly, without the validate step, and its result events
		// fire before this method returns. A caller matching results by RequestId must have stored
		// the id beforehand.
		ServerUseItem_Implementation(ItemId, RequestId);
	}
	else
	{
		ServerUseItem(ItemId, RequestId);
	}
	return EInventoryResult::Success;
}

EInventoryResult UOstrelInventory::DropItem(int32 SlotIndex, int32 Count)
{
	return RequestDropItem(SlotIndex, Count, FGuid::NewGuid());
}

EInventoryResult UOstrelInventory::RequestDropItem(int32 SlotIndex, int32 Count, const FGuid& RequestId)
{
	// Count may exceed the stack here; the server cuts it down to what the stack holds.
	if (!RequestId.IsValid() || !OwnerAcceptsGameplayInput() || !bAllowDropping || Count <= 0)
	{
		return EInventoryResult::Failed;
	}
	if (!Items.IsValidIndex(SlotIndex))
	{
		return EInventoryResult::InvalidItem;
	}
	const FGuid ItemId = Items[SlotIndex].UniqueId;
	if (GetOwnerRole() == ROLE_Authority)
	{
		ServerDropItem_Implementation(ItemId, Count, RequestId);
	}
	else
	{
		ServerDropItem(ItemId, Count, RequestId);
	}
	return EInventoryResult::Success;
}

EInventoryResult UOstrelInventory::SwapSlots(int32 SlotA, int32 SlotB)
{
	// A swap travels as two positions instead of ids, and no result event answers it; the client
	// sees the outcome when Items replicates.
	if (!Items.IsValidIndex(SlotA) || !Items.IsValidIndex(SlotB))
	{
		return EInventoryResult::InvalidItem;
	}
	// Nothing would move, so this succeeds without a request, a broadcast or a save.
	if (SlotA == SlotB)
	{
		return EInventoryResult::Success;
	}
	if (GetOwnerRole() == ROLE_Authority)
	{
		ServerSwapSlots_Implementation(SlotA, SlotB);
	}
	else
	{
		ServerSwapSlots(SlotA, SlotB);
	}
	return EInventoryResult::Success;
}

bool UOstrelInventory::ServerUseItem_Validate(const FGuid& ItemId, const FGuid& RequestId)
{
	return ItemId.IsValid() && RequestId.IsValid();
}

void UOstrelInventory::ServerUseItem_Implementation(const FGuid& ItemId, const FGuid& RequestId)
{
	const int32 SlotIndex = FindSlotById(ItemId);
	if (!OwnerAcceptsGameplayInput() || IsOwnerDead() || SlotIndex == INDEX_NONE)
	{
		SendUseResult(MakeResultItem(ItemId), false, RequestId);
		return;
	}
	// A copy, not a reference: WearStack may remove the slot, and the result must still describe
	// the stack as it was before the use.
	const FOstrelItemInstance Before = Items[SlotIndex];
	const UOstrelItem* ItemDef = Before.ItemData.LoadSynchronous();
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(GetOwner());
	if (!ItemDef || !ItemDef->bUsable || !Player)
	{
		SendUseResult(Before, false, RequestId);
		return;
	}
	ApplyUseEffect(*Player, *ItemDef);
	PlayUseSound(*Player, *ItemDef);
	WearStack(SlotIndex, *ItemDef);
	// Wear is already applied when the result goes out, so OnItemUsed listeners on the server see
	// the new Items before OnInventoryChanged fires.
	SendUseResult(Before, true, RequestId);
	OnInventoryChanged.Broadcast();
}

void UOstrelInventory::PlayUseSound(const AOstrelPlayer& Player, const UOstrelItem& ItemDef)
{
	USoundBase* Sound = ItemDef.UseSound.IsNull() ? nullptr : ItemDef.UseSound.LoadSynchronous();
	if (Sound)
	{
		const USceneComponent* Root = Player.GetRootComponent();
		ClientPlayUseSound(Sound, Root ? Root->GetComponentLocation() : FVector::ZeroVector);
	}
}

void UOstrelInventory::ClientPlayUseSound_Implementation(USoundBase* Sound, const FVector& Location)
{
	UOstrelAudioSubsystem::SpawnRoutedSoundAtLocation(this, Sound, Location, FRotator::ZeroRotator, 1.0f, 1.0f, 0.0f, nullptr, nullptr, true);
}

void UOstrelInventory::WearStack(int32 SlotIndex, const UOstrelItem& ItemDef)
{
	// This reference dies with RemoveSlot, so nothing may touch Stack after that call.
	FOstrelItemInstance& Stack = Items[SlotIndex];
	if (ItemDef.bHasDurability)
	{
		// The units of a stack share one durability, and bConsumeOnUse plays no part for a kind
		// that wears. At 4 per use, a stack at 10 goes to 6, then 2, then -2, and the third use
		// removes it.
		Stack.Durability -= ItemDef.DurabilityPerUse;
		if (Stack.Durability <= 0.0f)
		{
			RemoveSlot(SlotIndex);
		}
	}
	else if (ItemDef.bConsumeOnUse)
	{
		Stack.StackCount -= 1;
		if (Stack.StackCount < 1)
		{
			RemoveSlot(SlotIndex);
		}
	}
}

void UOstrelInventory::ApplyUseEffect(AOstrelPlayer& Player, const UOstrelItem& ItemDef) const
{
	switch (ItemDef.UseEffect)
	{
	case EOstrelItemEffect::RestoreSanity:
		// The clamp caps the gain: 90 plus 25 with a maximum of 100 ends at 100.
		Player.CurrentSanity = FMath::Clamp(Player.CurrentSanity + ItemDef.EffectMagnitude, 0.0f, Player.MaxSanity);
		break;
	case EOstrelItemEffect::DamageSanity:
		Player.CurrentSanity = FMath::Clamp(Player.CurrentSanity - ItemDef.EffectMagnitude, 0.0f, Player.MaxSanity);
		break;
	case EOstrelItemEffect::RestoreStamina:
		Player.CurrentStamina = FMath::Clamp(Player.CurrentStamina + ItemDef.EffectMagnitude, 0.0f, Player.MaxStamina);
		// Tested on the new stamina, and strictly above the share. With a maximum of 100, an
		// exhausted player raised to 25 stays exhausted, while one raised to 40 recovers.
		if (Player.bIsExhausted && Player.CurrentStamina > ExhaustionRecoveryFraction * Player.MaxStamina)
		{
			Player.bIsExhausted = false;
		}
		break;
	case EOstrelItemEffect::RepelEntities:
		UE_LOG(LogTemp, Verbose, TEXT("Entity repel effect requested for %.1f seconds; status effects are not implemented yet."),
			ItemDef.EffectDuration);
		break;
	case EOstrelItemEffect::RevealExits:
		UE_LOG(LogTemp, Verbose, TEXT("Exit reveal effect requested; HUD markers are not implemented yet."));
		break;
	case EOstrelItemEffect::Luck:
		UE_LOG(LogTemp, Verbose, TEXT("Luck boost requested for %.1f seconds; loot modifiers are not implemented yet."),
			ItemDef.EffectDuration);
		break;
	case EOstrelItemEffect::None:
	case EOstrelItemEffect::Heal:
	case EOstrelItemEffect::Custom:
		break;
	}
}

bool UOstrelInventory::ServerDropItem_Validate(const FGuid& ItemId, int32 Count, const FGuid& RequestId)
{
	return ItemId.IsValid() && Count > 0 && RequestId.IsValid();
}

void UOstrelInventory::ServerDropItem_Implementation(const FGuid& ItemId, int32 Count, const FGuid& RequestId)
{
	const int32 SlotIndex = FindSlotById(ItemId);
	if (!OwnerAcceptsGameplayInput() || IsOwnerDead() || !bAllowDropping || Count <= 0 || SlotIndex == INDEX_NONE)
	{
		SendDropResult(MakeResultItem(ItemId), false, RequestId);
		return;
	}
	const FOstrelItemInstance Before = Items[SlotIndex];
	UOstrelItem* ItemDef = Before.ItemData.LoadSynchronous();
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(GetOwner());
	// Asking for 10 from a stack of 4 drops 4.
	const int32 Dropped = FMath::Min(Count, Before.StackCount);
	// SpawnDrop stands last because it changes the world: the cheaper checks must pass first, and
	// once it succeeds the units have to leave the inventory. Until then Items is untouched, so a
	// failed drop costs the player nothing.
	if (!ItemDef || !Player || !GetWorld() || !SpawnDrop(*Player, Before, *ItemDef, Dropped))
	{
		SendDropResult(Before, false, RequestId);
		return;
	}
	UE_LOG(LogTemp, Log, TEXT("Dropped %d x %s"), Dropped, *ItemDef->DisplayName.ToString());
	// The index found before the spawn is used again, so nothing that runs during SpawnDrop may
	// reorder or remove stacks.
	Items[SlotIndex].StackCount -= Dropped;
	if (Items[SlotIndex].StackCount <= 0)
	{
		RemoveSlot(SlotIndex);
	}
	OnInventoryChanged.Broadcast();
	SendDropResult(Before, true, RequestId);
}

bool UOstrelInventory::SpawnDrop(AOstrelPlayer& Player, const FOstrelItemInstance& Stack, UOstrelItem& ItemDef, int32 Count)
{
	FVector Location;
	if (!PlaceItemDrop(&Player, Location))
	{
		return false;
	}
	FActorSpawnParameters Params;
	// PlaceItemDrop has already tested the spot, so the engine should neither refuse the spawn nor
	// move the pickup over a collision.
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AOstrelItemPickup* Pickup = GetWorld()->SpawnActor<AOstrelItemPickup>(Location, FRotator::ZeroRotator, Params);
	if (!Pickup)
	{
		return false;
	}
	// The dropping player's own overlap at the moment of the drop must not take the stack straight back.
	Pickup->IgnoreOverlapsOfNow(&Player);
	// The pickup is given the kind, the count and the stack's current durability, so a worn item
	// does not come back fresh. The stack's id is not handed over; after a partial drop it still
	// names the units left in the slot.
	Pickup->InitializePickup(&ItemDef, Count, Stack.Durability);
	return true;
}

bool UOstrelInventory::ServerSwapSlots_Validate(int32 SlotA, int32 SlotB)
{
	// Checked against MaxSlots, not the current stack count: a client whose list is slightly out
	// of date may name a slot that has just emptied, and failing validation would disconnect it.
	// The body ignores such a swap instead.
	return SlotA >= 0 && SlotA < MaxSlots && SlotB >= 0 && SlotB < MaxSlots;
}

void UOstrelInventory::ServerSwapSlots_Implementation(int32 SlotA, int32 SlotB)
{
	if (!Items.IsValidIndex(SlotA) || !Items.IsValidIndex(SlotB) || SlotA == SlotB)
	{
		return;
	}
	// Only positions change, so UsedItemIds needs no update.
	Items.Swap(SlotA, SlotB);
	OnInventoryChanged.Broadcast();
}

FOstrelItemInstance UOstrelInventory::MakeResultItem(const FGuid& ItemId, const FString& DisplayName)
{
	// Everything but the id and name keeps its default, such as a StackCount of 1 and no ItemData,
	// so listeners must not read those fields as facts about the item.
	FOstrelItemInstance Item;
	Item.UniqueId = ItemId;
	Item.CachedDisplayName = DisplayName;
	return Item;
}

void UOstrelInventory::SendUseResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId)
{
	OnItemUsed.Broadcast(Item, bSuccess);
	OnActionResult.Broadcast(RequestId, Item, bSuccess, false);
	const AOstrelPlayer* Player = Cast<AOstrelPlayer>(GetOwner());
	// A locally controlled player, such as a listen server's host, has just heard both events
	// above; the client call would run on the same machine and raise them twice.
	if (Player && !Player->IsLocallyControlled())
	{
		ClientItemUseResult(Item.UniqueId, Item.CachedDisplayName, bSuccess, RequestId);
	}
}

void UOstrelInventory::SendDropResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId)
{
	OnItemDropped.Broadcast(Item, bSuccess);
	OnActionResult.Broadcast(RequestId, Item, bSuccess, true);
	const AOstrelPlayer* Player = Cast<AOstrelPlayer>(GetOwner());
	if (Player && !Player->IsLocallyControlled())
	{
		ClientItemDropResult(Item.UniqueId, Item.CachedDisplayName, bSuccess, RequestId);
	}
}

void UOstrelInventory::ClientItemUseResult_Implementation(
	const FGuid& ItemId, const FString& DisplayName, bool bSuccess, const FGuid& RequestId)
{
	// The server's full record is rebuilt from id and name alone. Unreal does not order this call
	// against the replication of Items, so a listener may find the list either before or after the
	// change.
	const FOstrelItemInstance Item = MakeResultItem(ItemId, DisplayName);
	OnItemUsed.Broadcast(Item, bSuccess);
	OnActionResult.Broadcast(RequestId, Item, bSuccess, false);
}

void UOstrelInventory::ClientItemDropResult_Implementation(
	const FGuid& ItemId, const FString& DisplayName, bool bSuccess, const FGuid& RequestId)
{
	const FOstrelItemInstance Item = MakeResultItem(ItemId, DisplayName);
	OnItemDropped.Broadcast(Item, bSuccess);
	// The last argument tells the two kinds of request apart on the shared event: true for a drop,
	// false for a use.
	OnActionResult.Broadcast(RequestId, Item, bSuccess, true);
}
