/*
 * Creates item definitions in memory, so inventory tests need no content assets, and gives them
 * the inventory of the pawn that the player fixture holds.
 */
#pragma once

#include "CoreUObject/UObjectGlobals.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

// The player fixture with item definitions made on the spot.
class FOstrelInventoryTest : public FOstrelPlayerTest
{
public:
	UOstrelItem* MakeItem(const TCHAR* Id, int32 MaxStack, EOstrelItemEffect Effect = EOstrelItemEffect::None, float Magnitude = 25.0f)
	{
		UOstrelItem* Item = NewObject<UOstrelItem>(GetTransientPackage());
		Item->ItemId = FName(Id);
		Item->DisplayName = FText::FromString(Id);
		Item->MaxStackSize = MaxStack;
		// Whether the item is usable follows from its effect, so an item made with the default
		// None cannot be used.
		Item->bUsable = Effect != EOstrelItemEffect::None;
		Item->UseEffect = Effect;
		Item->EffectMagnitude = Magnitude;
		return Item;
	}

	UOstrelItem* MakeWornItem(const TCHAR* Id, float MaxDurability, float PerUse)
	{
		// A stack size of 1 fits an item that wears, and Luck makes MakeItem mark it usable.
		UOstrelItem* Item = MakeItem(Id, 1, EOstrelItemEffect::Luck);
		Item->bStackable = false;
		Item->bHasDurability = true;
		Item->MaxDurability = MaxDurability;
		Item->DurabilityPerUse = PerUse;
		return Item;
	}

	UOstrelInventory* Inventory() const { return Pawn->Inventory; }
};
