#include "Ostrel_Grove/Items/OstrelInventory.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/CoreNet.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
// An exhausted player recovers once an item brings stamina above this share of the maximum.
constexpr float ExhaustionRecoveryFraction = 0.3f;
} // namespace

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
	return StackDef && ItemDef && StackDef->ItemId == ItemDef->ItemId;
}

int32 UOstrelInventory::GetSpaceFor(const UOstrelItem* ItemDef, float Durability) const
{
	const int32 PerSlot = ItemDef->bStackable ? FMath::Max(1, ItemDef->MaxStackSize) : 1;
	int32 Space = FMath::Max(0, MaxSlots - Items.Num()) * PerSlot;
	if (ItemDef->bStackable)
	{
		for (const FOstrelItemInstance& Stack : Items)
		{
			if (IsSameKind(Stack, ItemDef) && Stack.Durability == Durability)
			{
				Space += FMath::Max(0, PerSlot - Stack.StackCount);
			}
		}
	}
	return Space;
}

EInventoryResult UOstrelInventory::AddItem(UOstrelItem* ItemDef, int32 Count, float InitialDurability)
{
	if (!ItemDef || Count <= 0)
	{
		return EInventoryResult::InvalidItem;
	}
	if (GetOwnerRole() != ROLE_Authority || IsOwnerDead())
	{
		return EInventoryResult::Failed;
	}
	const float Durability = !ItemDef->bHasDurability ? -1.0f : InitialDurability < 0.0f ? ItemDef->MaxDurability : InitialDurability;
	if (GetSpaceFor(ItemDef, Durability) < Count)
	{
		return EInventoryResult::InventoryFull;
	}

	// Top up stacks of the same kind and condition first, then fill new slots.
	const int32 PerSlot = ItemDef->bStackable ? FMath::Max(1, ItemDef->MaxStackSize) : 1;
	int32 Remaining = Count;
	if (ItemDef->bStackable)
	{
		for (FOstrelItemInstance& Stack : Items)
		{
			if (Remaining > 0 && IsSameKind(Stack, ItemDef) && Stack.Durability == Durability)
			{
				const int32 Added = FMath::Min(Remaining, PerSlot - Stack.StackCount);
				Stack.StackCount += FMath::Max(0, Added);
				Remaining -= FMath::Max(0, Added);
			}
		}
	}
	while (Remaining > 0)
	{
		FOstrelItemInstance Stack = ItemDef->CreateInstance(FMath::Min(Remaining, PerSlot));
		Stack.Durability = Durability;
		if (UsedItemIds.Contains(Stack.UniqueId))
		{
			UE_LOG(LogTemp, Warning, TEXT("Inventory: Duplicate GUID detected - potential dupe attempt"));
			return EInventoryResult::Failed;
		}
		UsedItemIds.Add(Stack.UniqueId);
		Remaining -= Stack.StackCount;
		Items.Add(Stack);
	}
	OnInventoryChanged.Broadcast();
	return EInventoryResult::Success;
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

EInventoryResult UOstrelInventory::RequestUseItemInSlot(int32 SlotIndex)
{
	if (!Items.IsValidIndex(SlotIndex))
	{
		return EInventoryResult::InvalidItem;
	}
	const FGuid ItemId = Items[SlotIndex].UniqueId;
	if (!ItemId.IsValid() || !OwnerAcceptsGameplayInput())
	{
		return EInventoryResult::Failed;
	}
	ServerUseItem(ItemId, FGuid::NewGuid());
	return EInventoryResult::Success;
}

bool UOstrelInventory::ServerUseItem_Validate(const FGuid& ItemId, const FGuid& RequestId)
{
	return ItemId.IsValid() && RequestId.IsValid();
}

void UOstrelInventory::ServerUseItem_Implementation(const FGuid& ItemId, const FGuid& RequestId)
{
	if (GetOwnerRole() != ROLE_Authority || IsOwnerDead() || !OwnerAcceptsGameplayInput())
	{
		return;
	}
	for (int32 Index = 0; Index < Items.Num(); ++Index)
	{
		FOstrelItemInstance& Stack = Items[Index];
		const UOstrelItem* ItemDef = Stack.ItemData.Get();
		if (Stack.UniqueId != ItemId || !ItemDef || !ItemDef->bUsable)
		{
			continue;
		}
		ApplyUseEffect(*ItemDef);
		// A worn item loses durability; any other consumable loses one unit.
		bool bRemoveStack = false;
		if (ItemDef->bHasDurability)
		{
			Stack.Durability -= ItemDef->DurabilityPerUse;
			bRemoveStack = Stack.Durability <= 0.0f;
		}
		else if (ItemDef->bConsumeOnUse)
		{
			Stack.StackCount -= 1;
			bRemoveStack = Stack.StackCount <= 0;
		}
		if (bRemoveStack)
		{
			UsedItemIds.Remove(Stack.UniqueId);
			Items.RemoveAt(Index);
		}
		OnInventoryChanged.Broadcast();
		return;
	}
}

void UOstrelInventory::ApplyUseEffect(const UOstrelItem& ItemDef) const
{
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(GetOwner());
	if (!Player)
	{
		return;
	}
	switch (ItemDef.UseEffect)
	{
	case EOstrelItemEffect::RestoreSanity:
		Player->CurrentSanity = FMath::Clamp(Player->CurrentSanity + ItemDef.EffectMagnitude, 0.0f, Player->MaxSanity);
		break;
	case EOstrelItemEffect::DamageSanity:
		Player->CurrentSanity = FMath::Clamp(Player->CurrentSanity - ItemDef.EffectMagnitude, 0.0f, Player->MaxSanity);
		break;
	case EOstrelItemEffect::RestoreStamina:
		Player->CurrentStamina = FMath::Clamp(Player->CurrentStamina + ItemDef.EffectMagnitude, 0.0f, Player->MaxStamina);
		if (Player->bIsExhausted && Player->CurrentStamina > ExhaustionRecoveryFraction * Player->MaxStamina)
		{
			Player->bIsExhausted = false;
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
