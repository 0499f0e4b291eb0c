// The inventory the pawn carries: adds that fill stacks of the same kind and condition and then new slots, all or
// nothing; refusals for bad requests, a dead owner and machines without authority; use requests and their effects.

#include "CoreUObject/UObjectGlobals.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

namespace
{
class OstrelInventoryTest : public FOstrelPlayerTest
{
public:
	UOstrelItem* MakeItem(const TCHAR* Id, int32 MaxStack, EOstrelItemEffect Effect = EOstrelItemEffect::None, float Magnitude = 25.0f)
	{
		UOstrelItem* Item = NewObject<UOstrelItem>(GetTransientPackage());
		Item->ItemId = FName(Id);
		Item->DisplayName = FText::FromString(Id);
		Item->MaxStackSize = MaxStack;
		Item->bUsable = Effect != EOstrelItemEffect::None;
		Item->UseEffect = Effect;
		Item->EffectMagnitude = Magnitude;
		return Item;
	}
};

TEST_F(OstrelInventoryTest, AddsFillStacksFirstAndFitWholeOrNotAtAll)
{
	UOstrelInventory* Inventory = Pawn->Inventory;
	Inventory->MaxSlots = 2;
	UOstrelItem* Water = MakeItem(TEXT("water"), 5);
	EXPECT_EQ(Inventory->AddItem(Water, 4, -1.0f), EInventoryResult::Success);
	EXPECT_EQ(Inventory->AddItem(Water, 3, -1.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory->Items.Num(), 2);
	EXPECT_EQ(Inventory->Items[0].StackCount, 5) << "the partial stack is topped up first";
	EXPECT_EQ(Inventory->Items[1].StackCount, 2);
	EXPECT_NE(Inventory->Items[0].UniqueId, Inventory->Items[1].UniqueId);

	EXPECT_EQ(Inventory->AddItem(Water, 4, -1.0f), EInventoryResult::InventoryFull);
	EXPECT_EQ(Inventory->CountItemsOfType(Water), 7) << "a grant that does not fit adds nothing";
	EXPECT_EQ(Inventory->AddItem(Water, 3, -1.0f), EInventoryResult::Success);
	EXPECT_EQ(Inventory->CountItemsOfType(Water), 10);

	EXPECT_EQ(Inventory->AddItem(nullptr, 1, -1.0f), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory->AddItem(Water, 0, -1.0f), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory->AddItem(Water, -3, -1.0f), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory->CountItemsOfType(Water), 10);
}

TEST_F(OstrelInventoryTest, OnlyUnitsOfEqualConditionShareAStack)
{
	UOstrelItem* Torch = MakeItem(TEXT("torch"), 5);
	Torch->bHasDurability = true;
	Torch->MaxDurability = 100.0f;
	Pawn->Inventory->AddItem(Torch, 1, -1.0f);
	Pawn->Inventory->AddItem(Torch, 1, 40.0f);
	Pawn->Inventory->AddItem(Torch, 1, -1.0f);
	ASSERT_EQ(Pawn->Inventory->Items.Num(), 2);
	EXPECT_FLOAT_EQ(Pawn->Inventory->Items[0].Durability, 100.0f);
	EXPECT_EQ(Pawn->Inventory->Items[0].StackCount, 2);
	EXPECT_FLOAT_EQ(Pawn->Inventory->Items[1].Durability, 40.0f);
}

TEST_F(OstrelInventoryTest, ADeadOwnerOrAMachineWithoutAuthorityAddsNothing)
{
	UOstrelItem* Water = MakeItem(TEXT("water"), 5);
	GameMode->DeadPlayerPawns.Add(TWeakObjectPtr<APawn>(Pawn));
	EXPECT_EQ(Pawn->Inventory->AddItem(Water, 1, -1.0f), EInventoryResult::Failed);
	GameMode->DeadPlayerPawns.Reset();
	Pawn->SetRole(ROLE_AutonomousProxy);
	EXPECT_EQ(Pawn->Inventory->AddItem(Water, 1, -1.0f), EInventoryResult::Failed);
	Pawn->Inventory->ClearInventory();
	Pawn->SetRole(ROLE_Authority);
	EXPECT_TRUE(Pawn->Inventory->Items.IsEmpty());
}

TEST_F(OstrelInventoryTest, UseRequestsAnswerForTheirSlotAndApplyTheItemsEffect)
{
	UOstrelInventory* Inventory = Pawn->Inventory;
	UOstrelItem* Rations = MakeItem(TEXT("rations"), 5, EOstrelItemEffect::RestoreStamina, 40.0f);
	UOstrelItem* Poison = MakeItem(TEXT("poison"), 5, EOstrelItemEffect::DamageSanity, 250.0f);
	UOstrelItem* Stone = MakeItem(TEXT("stone"), 5);
	Inventory->AddItem(Rations, 2, -1.0f);
	Inventory->AddItem(Poison, 1, -1.0f);
	Inventory->AddItem(Stone, 1, -1.0f);
	Pawn->CurrentStamina = 20.0f;
	Pawn->bIsExhausted = true;

	EXPECT_EQ(Inventory->RequestUseItemInSlot(2), EInventoryResult::Success);
	EXPECT_EQ(Inventory->CountItemsOfType(Stone), 1) << "an item that cannot be used stays";
	EXPECT_EQ(Inventory->RequestUseItemInSlot(3), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory->RequestUseItemInSlot(-1), EInventoryResult::InvalidItem);

	EXPECT_EQ(Inventory->RequestUseItemInSlot(0), EInventoryResult::Success);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 60.0f);
	EXPECT_FALSE(Pawn->bIsExhausted) << "above 30 stamina the player recovers";
	EXPECT_EQ(Inventory->CountItemsOfType(Rations), 1);

	EXPECT_EQ(Inventory->RequestUseItemInSlot(1), EInventoryResult::Success);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 0.0f) << "sanity never drops below zero";
	EXPECT_EQ(Inventory->CountItemsOfType(Poison), 0) << "the last unit takes its slot with it";

	Pawn->GetCharacterMovement()->DisableMovement();
	EXPECT_EQ(Inventory->RequestUseItemInSlot(0), EInventoryResult::Failed);
	Inventory->ServerUseItem_Implementation(Inventory->Items[0].UniqueId, FGuid::NewGuid());
	EXPECT_EQ(Inventory->CountItemsOfType(Rations), 1) << "the server repeats the gate";
	EXPECT_FALSE(Inventory->ServerUseItem_Validate(FGuid(), FGuid::NewGuid()));
	EXPECT_FALSE(Inventory->ServerUseItem_Validate(Inventory->Items[0].UniqueId, FGuid()));
}
} // namespace
