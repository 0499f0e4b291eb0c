/*
 * Adds, removes, counts, finds and restores stacks in Items, keeping UsedItemIds in step as the
 * set of ids those stacks hold. A finished change on the server ends in OnInventoryChanged, which
 * BeginPlay ties to PersistInventory, so the change also reaches the player's saved snapshot.
 * Adding runs from AddItem's checks into AddItemAuthoritative, which asks HasSpaceForItem before
 * it touches a stack; AddItemTransactional wraps that path with saved copies and silenced events.
 * On the owning client the same event comes from OnRep_Items, and the save stops at its role
 * check.
 */
#include "Ostrel_Grove/Items/OstrelInventory.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/CoreNet.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

UOstrelInventory::UOstrelInventory(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryComponentTick.bCanEverTick = false;
	SetIsReplicatedByDefault(true);
}

void UOstrelInventory::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME_CONDITION(UOstrelInventory, Items, COND_OwnerOnly);
}

void UOstrelInventory::BeginPlay()
{
	Super::BeginPlay();
	OnInventoryChanged.AddUObject(this, &UOstrelInventory::PersistInventory);
	// Stacks that were in the list before play began never passed through AddItemAuthoritative, so
	// their ids are registered here for MakeUnusedId to see.
	for (const FOstrelItemInstance& Item : Items)
	{
		UsedItemIds.Add(Item.UniqueId);
	}
}

void UOstrelInventory::OnRep_Items()
{
	OnInventoryChanged.Broadcast();
}

bool UOstrelInventory::IsOwnerDead() const
{
	const UWorld* World = GetWorld();
	// GetAuthGameMode gives null on a client, so this answers false there; only the server's
	// answer means anything.
	const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	APawn* OwnerPawn = Cast<AOstrelPlayer>(GetOwner());
	return GameMode && OwnerPawn && GameMode->DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(OwnerPawn));
}

bool UOstrelInventory::OwnerAcceptsGameplayInput() const
{
	const AOstrelPlayer* Player = Cast<AOstrelPlayer>(GetOwner());
	return !Player || Player->CanAcceptGameplayInput();
}

bool UOstrelInventory::IsSameKind(const FOstrelItemInstance& Stack, const UOstrelItem* ItemDef)
{
	const UOstrelItem* StackDef = Stack.ItemData.Get();
	// Kinds match by ItemId, not by asset pointer. Get() does not load the asset, so a stack whose
	// definition is not in memory matches nothing.
	return StackDef && ItemDef && StackDef->ItemId == ItemDef->ItemId;
}

bool UOstrelInventory::GetEffectiveDurability(const UOstrelItem& ItemDef, float InitialDurability, float& OutDurability)
{
	if (!FMath::IsFinite(InitialDurability))
	{
		return false;
	}
	if (!ItemDef.bHasDurability)
	{
		// A kind that does not wear stores 0 for whatever finite value came in, including -1, so
		// its stacks do not differ by durability.
		OutDurability = 0.0f;
		return true;
	}
	if (!FMath::IsFinite(ItemDef.MaxDurability) || ItemDef.MaxDurability <= 0.0f)
	{
		return false;
	}
	if (InitialDurability == -1.0f)
	{
		OutDurability = ItemDef.MaxDurability;
		return true;
	}
	// The value is written even when the range check below fails, so callers must use it only
	// after a true result.
	OutDurability = InitialDurability;
	return InitialDurability >= 0.0f && InitialDurability <= ItemDef.MaxDurability;
}

bool UOstrelInventory::HasSpaceForItem(const UOstrelItem* ItemDef, int32 Count, float InitialDurability) const
{
	float Durability = 0.0f;
	if (!ItemDef || !GetEffectiveDurability(*ItemDef, InitialDurability, Durability) || Count <= 0 ||
		(ItemDef->bStackable && ItemDef->MaxStackSize < 1))
	{
		return false;
	}
	// 64 bits keep the rounding sum below from overflowing when Count is near the int32 limit.
	int64 Remaining = Count;
	int64 SlotsNeeded = Count;
	if (ItemDef->bStackable)
	{
		for (const FOstrelItemInstance& Stack : Items)
		{
			if (IsSameKind(Stack, ItemDef) && (!ItemDef->bHasDurability || Stack.Durability == Durability))
			{
				// A stack already at or over its limit offers no room; without the Max it would
				// raise Remaining.
				Remaining -= FMath::Max(ItemDef->MaxStackSize - Stack.StackCount, 0);
				if (Remaining < 1)
				{
					return true;
				}
			}
		}
		// Rounds up to whole slots. With a limit of 10, adding 25 beside a matching stack of 7
		// leaves 22 after the top-up, and (22 + 9) / 10 gives 3 new slots.
		SlotsNeeded = (Remaining + ItemDef->MaxStackSize - 1) / ItemDef->MaxStackSize;
	}
	return MaxSlots - Items.Num() >= SlotsNeeded;
}

EInventoryResult UOstrelInventory::AddItem(UOstrelItem* ItemDef, int32 Count, float InitialDurability)
{
	if (IsOwnerDead())
	{
		return EInventoryResult::Failed;
	}
	if (!ItemDef || Count < 1)
	{
		return EInventoryResult::InvalidItem;
	}
	if (GetOwnerRole() != ROLE_Authority)
	{
		return EInventoryResult::NotAuthoritative;
	}
	return AddItemAuthoritative(ItemDef, Count, InitialDurability);
}

FGuid UOstrelInventory::MakeUnusedId(const FGuid& Proposed) const
{
	if (!UsedItemIds.Contains(Proposed))
	{
		return Proposed;
	}
	UE_LOG(LogTemp, Warning, TEXT("Inventory: Duplicate GUID detected - potential dupe attempt"));
	const FGuid Fresh = FGuid::NewGuid();
	if (UsedItemIds.Contains(Fresh))
	{
		UE_LOG(LogTemp, Warning, TEXT("Inventory: Duplicate GUID detected - potential dupe attempt"));
	}
	return Fresh;
}

EInventoryResult UOstrelInventory::AddItemAuthoritative(UOstrelItem* ItemDef, int32 Count, float InitialDurability)
{
	float Durability = 0.0f;
	if (!ItemDef || !GetEffectiveDurability(*ItemDef, InitialDurability, Durability) || Count <= 0 ||
		(ItemDef->bStackable && ItemDef->MaxStackSize <= 0))
	{
		return EInventoryResult::InvalidItem;
	}
	// The space check comes before the first change, which is what makes the add all or nothing.
	if (!HasSpaceForItem(ItemDef, Count, InitialDurability))
	{
		return EInventoryResult::InventoryFull;
	}

	// Top up stacks of the same kind and condition first, then fill new slots.
	int32 Remaining = Count;
	if (ItemDef->bStackable)
	{
		for (FOstrelItemInstance& Stack : Items)
		{
			// This match must stay the same as the one in HasSpaceForItem, or the room promised
			// there is not the room filled here. Durability is compared exactly, so fresh units
			// never join a worn stack.
			if (Remaining > 0 && IsSameKind(Stack, ItemDef) && (!ItemDef->bHasDurability || Stack.Durability == Durability))
			{
				const int32 Moved = FMath::Min(FMath::Max(ItemDef->MaxStackSize - Stack.StackCount, 0), Remaining);
				Stack.StackCount += Moved;
				Remaining -= Moved;
			}
		}
	}
	while (Remaining >= 1 && Items.Num() < MaxSlots)
	{
		// A kind that does not stack takes one slot per unit: a Count of 3 makes three stacks,
		// each with its own id.
		FOstrelItemInstance Stack = ItemDef->CreateInstance(ItemDef->bStackable ? FMath::Min(Remaining, ItemDef->MaxStackSize) : 1);
		Stack.Durability = Durability;
		Stack.UniqueId = MakeUnusedId(Stack.UniqueId);
		// Registered inside the loop so that the next new stack is checked against this id too.
		UsedItemIds.Add(Stack.UniqueId);
		Items.Add(Stack);
		Remaining -= Stack.StackCount;
	}
	if (!bSuppressChangeEvents)
	{
		OnInventoryChanged.Broadcast();
	}
	return Remaining < 1 ? EInventoryResult::Success : EInventoryResult::InventoryFull;
}

EInventoryResult UOstrelInventory::AddItemTransactional(
	UOstrelItem* ItemDef, int32 Count, float InitialDurability, const TFunction<bool()>& Commit)
{
	// The flag doubles as a guard against nesting: a Commit that starts another transaction gets
	// NotAuthoritative, even on the server.
	if (GetOwnerRole() != ROLE_Authority || bSuppressChangeEvents)
	{
		return EInventoryResult::NotAuthoritative;
	}
	const TArray<FOstrelItemInstance> SavedItems = Items;
	const TSet<FGuid> SavedIds = UsedItemIds;
	bSuppressChangeEvents = true;
	const EInventoryResult Result = AddItem(ItemDef, Count, InitialDurability);
	// Commit runs only after a successful add, and an unset Commit counts as a refusal.
	const bool bCommitted = Result == EInventoryResult::Success && Commit && Commit();
	// Cleared before the broadcast, so a listener that adds items in response is announced
	// normally.
	bSuppressChangeEvents = false;
	if (bCommitted)
	{
		OnInventoryChanged.Broadcast();
		return EInventoryResult::Success;
	}
	// Both copies go back together, since the id set must describe exactly the restored stacks.
	// This also undoes anything Commit itself did to Items.
	Items = SavedItems;
	UsedItemIds = SavedIds;
	return Result == EInventoryResult::Success ? EInventoryResult::Failed : Result;
}

int32 UOstrelInventory::CountItemsOfType(const UOstrelItem* ItemDef) const
{
	int32 Count = 0;
	for (const FOstrelItemInstance& Stack : Items)
	{
		if (IsSameKind(Stack, ItemDef))
		{
			Count += Stack.StackCount;
		}
	}
	return Count;
}

int32 UOstrelInventory::FindSlotById(const FGuid& UniqueId) const
{
	return Items.IndexOfByPredicate([&UniqueId](const FOstrelItemInstance& Stack) { return Stack.UniqueId == UniqueId; });
}

void UOstrelInventory::RemoveSlot(int32 SlotIndex)
{
	// The id is read before RemoveAt destroys the stack. Later stacks move down one slot, so
	// indexes past this one are stale afterwards.
	UsedItemIds.Remove(Items[SlotIndex].UniqueId);
	Items.RemoveAt(SlotIndex);
}

EInventoryResult UOstrelInventory::RemoveItemById(const FGuid& UniqueId, int32 Count)
{
	if (Count <= 0)
	{
		return EInventoryResult::InvalidItem;
	}
	if (GetOwnerRole() != ROLE_Authority)
	{
		return EInventoryResult::NotAuthoritative;
	}
	const int32 SlotIndex = FindSlotById(UniqueId);
	if (SlotIndex == INDEX_NONE)
	{
		return EInventoryResult::InvalidItem;
	}
	// Asking for more than the stack holds is not an error: 10 from a stack of 4 removes the 4 and
	// answers Success.
	if (Count < Items[SlotIndex].StackCount)
	{
		Items[SlotIndex].StackCount -= Count;
	}
	else
	{
		RemoveSlot(SlotIndex);
	}
	OnInventoryChanged.Broadcast();
	return EInventoryResult::Success;
}

int32 UOstrelInventory::RemoveItemsByType(const UOstrelItem* ItemDef, int32 Count)
{
	if (!ItemDef || Count <= 0 || GetOwnerRole() != ROLE_Authority)
	{
		return 0;
	}
	int32 Removed = 0;
	// Walking backwards keeps the unvisited indexes right when RemoveSlot shifts later stacks.
	// Taking 6 from stacks of 5 and 3 empties the last one, then takes 3 from the first and leaves
	// 2.
	for (int32 SlotIndex = Items.Num() - 1; SlotIndex >= 0 && Removed < Count; --SlotIndex)
	{
		if (!IsSameKind(Items[SlotIndex], ItemDef))
		{
			continue;
		}
		const int32 Taken = FMath::Min(Items[SlotIndex].StackCount, Count - Removed);
		Items[SlotIndex].StackCount -= Taken;
		Removed += Taken;
		if (Items[SlotIndex].StackCount <= 0)
		{
			RemoveSlot(SlotIndex);
		}
	}
	if (Removed > 0)
	{
		OnInventoryChanged.Broadcast();
	}
	return Removed;
}

void UOstrelInventory::ClearInventory()
{
	if (GetOwnerRole() != ROLE_Authority)
	{
		return;
	}
	UsedItemIds.Empty();
	Items.Reset();
	OnInventoryChanged.Broadcast();
}

bool UOstrelInventory::FindItemById(const FGuid& UniqueId, FOstrelItemInstance& OutItem, int32& OutSlotIndex) const
{
	// On a miss the index becomes INDEX_NONE and OutItem keeps whatever the caller had in it.
	OutSlotIndex = FindSlotById(UniqueId);
	if (OutSlotIndex == INDEX_NONE)
	{
		return false;
	}
	OutItem = Items[OutSlotIndex];
	return true;
}

bool UOstrelInventory::GetItemAtSlot(int32 SlotIndex, FOstrelItemInstance& OutItem) const
{
	if (!Items.IsValidIndex(SlotIndex))
	{
		return false;
	}
	OutItem = Items[SlotIndex];
	return true;
}

bool UOstrelInventory::RestoreItems(const TArray<FOstrelItemInstance>& NewItems)
{
	if (GetOwnerRole() != ROLE_Authority || NewItems.Num() > MaxSlots)
	{
		return false;
	}
	// Ids are gathered in a local set, which both catches duplicates within the input and becomes
	// UsedItemIds once every stack has passed.
	TSet<FGuid> NewIds;
	for (const FOstrelItemInstance& Stack : NewItems)
	{
		const UOstrelItem* ItemDef = Stack.ItemData.LoadSynchronous();
		if (!ItemDef || !Stack.UniqueId.IsValid() || NewIds.Contains(Stack.UniqueId))
		{
			return false;
		}
		// A kind that does not stack, or a stackable one with a limit below 1, may hold a single
		// unit per slot.
		const int32 Limit = ItemDef->bStackable ? FMath::Max(ItemDef->MaxStackSize, 1) : 1;
		if (Stack.StackCount < 1 || Stack.StackCount > Limit)
		{
			return false;
		}
		NewIds.Add(Stack.UniqueId);
	}
	Items = NewItems;
	UsedItemIds = NewIds;
	OnInventoryChanged.Broadcast();
	return true;
}

bool UOstrelInventory::ServerAddItem_Validate(UOstrelItem* ItemDef, int32 Count)
{
	// Unreal drops the connection of a client whose call fails validation, and the empty body
	// below never runs for it.
	return false;
}

void UOstrelInventory::ServerAddItem_Implementation(UOstrelItem* ItemDef, int32 Count) {}

void UOstrelInventory::PersistInventory()
{
	if (GetOwnerRole() != ROLE_Authority)
	{
		return;
	}
	const AOstrelPlayer* Player = Cast<AOstrelPlayer>(GetOwner());
	APlayerController* PC = Player ? Player->GetController<APlayerController>() : nullptr;
	UWorld* World = GetWorld();
	AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	if (!PC || !GameMode)
	{
		return;
	}
	AOstrelPlayerState* PlayerState = PC->GetPlayerState<AOstrelPlayerState>();
	FString LevelId = PlayerState ? PlayerState->GetLastKnownLevelId() : FString();
	// Without a player state or a recorded level the snapshot goes under Level0, and the name is
	// written back so the player state agrees with it.
	if (LevelId.IsEmpty())
	{
		LevelId = TEXT("Level0");
	}
	if (PlayerState)
	{
		PlayerState->SetLastKnownLevelId(LevelId);
	}
	GameMode->RecordPlayerLevelSnapshot(PC, LevelId);
}
