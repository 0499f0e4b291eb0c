// The inventory the pawn carries: adds that fill stacks of the same kind and condition and then new slots, all or
// nothing; refusals for bad requests, a dead owner and machines without authority; use requests and their effects.

#include "Ostrel_Grove/Items/OstrelInventoryTestFixture.h"

#include <limits>

namespace
{
using OstrelInventoryTest = FOstrelInventoryTest;

// Exercises the inventory directly on the server side: adding, stacking, removing, using,
// restoring and transactions. Each test makes its own item kinds with the fixture's helpers,
// changes the inventory through its methods and then reads Items, where the slot order matters
// because stacks are filled, removed and used by position. A durability of -1 in an add asks for a
// unit in full condition. Refusals are checked twice, by the returned result and by the contents,
// since a refused call must leave the stacks untouched.
TEST_F(OstrelInventoryTest, AddsFillStacksFirstAndFitWholeOrNotAtAll)
{
	UOstrelInventory* Inventory = Pawn->Inventory;
	// Two slots of five give room for 10. The add of 3 after 4 puts one unit into the first stack
	// and two into a new one, making 7.
	Inventory->MaxSlots = 2;
	UOstrelItem* Water = MakeItem(TEXT("water"), 5);
	EXPECT_EQ(Inventory->AddItem(Water, 4, -1.0f), EInventoryResult::Success);
	EXPECT_EQ(Inventory->AddItem(Water, 3, -1.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory->Items.Num(), 2);
	EXPECT_EQ(Inventory->Items[0].StackCount, 5) << "the partial stack is topped up first";
	EXPECT_EQ(Inventory->Items[1].StackCount, 2);
	EXPECT_NE(Inventory->Items[0].UniqueId, Inventory->Items[1].UniqueId);

	// 7 + 4 = 11 exceeds the room of 10, so not even the three units that would fit are added.
	// Exactly 3 then fill it.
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
	// Made with MakeItem and then given durability by hand, because this test needs a kind that
	// wears and still stacks up to five.
	UOstrelItem* Torch = MakeItem(TEXT("torch"), 5);
	Torch->bHasDurability = true;
	Torch->MaxDurability = 100.0f;
	Pawn->Inventory->AddItem(Torch, 1, -1.0f);
	Pawn->Inventory->AddItem(Torch, 1, 40.0f);
	// A full unit again: it passes over the stack at 40 and joins the first one at 100, so there
	// are two stacks and not three.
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
	// The dead mark goes before the role changes, so the second refusal can come only from the
	// missing authority. The two cases return different results, Failed and NotAuthoritative.
	GameMode->DeadPlayerPawns.Reset();
	Pawn->SetRole(ROLE_AutonomousProxy);
	EXPECT_EQ(Pawn->Inventory->AddItem(Water, 1, -1.0f), EInventoryResult::NotAuthoritative);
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

	// Slots now hold rations, poison and stone in that order. Using the stone returns Success
	// because the slot held an item and the request went through, not because anything was used.
	EXPECT_EQ(Inventory->UseItem(2), EInventoryResult::Success);
	EXPECT_EQ(Inventory->CountItemsOfType(Stone), 1) << "an item that cannot be used stays";
	EXPECT_EQ(Inventory->UseItem(3), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory->UseItem(-1), EInventoryResult::InvalidItem);

	EXPECT_EQ(Inventory->UseItem(0), EInventoryResult::Success);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 60.0f);
	EXPECT_FALSE(Pawn->bIsExhausted) << "above 30 stamina the player recovers";
	EXPECT_EQ(Inventory->CountItemsOfType(Rations), 1);

	// The 250 points exceed the sanity there is, and the result is held at 0. Removing the emptied
	// slot moves the stone from slot 2 to slot 1, while the rations stay in slot 0.
	EXPECT_EQ(Inventory->UseItem(1), EInventoryResult::Success);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 0.0f) << "sanity never drops below zero";
	EXPECT_EQ(Inventory->CountItemsOfType(Poison), 0) << "the last unit takes its slot with it";

	// Without a movement mode the pawn may not use items. UseItem refuses this on the asking side,
	// and the direct call to the handler then shows that the server checks it again.
	Pawn->GetCharacterMovement()->DisableMovement();
	EXPECT_EQ(Inventory->UseItem(0), EInventoryResult::Failed);
	Inventory->ServerUseItem_Implementation(Inventory->Items[0].UniqueId, FGuid::NewGuid());
	EXPECT_EQ(Inventory->CountItemsOfType(Rations), 1) << "the server repeats the gate";
	EXPECT_FALSE(Inventory->ServerUseItem_Validate(FGuid(), FGuid::NewGuid()));
	EXPECT_FALSE(Inventory->ServerUseItem_Validate(Inventory->Items[0].UniqueId, FGuid()));
}

TEST_F(OstrelInventoryTest, StacksSplitAtTheirLimitAndRemovalByTypeTakesTheNewestFirst)
{
	UOstrelItem* Coin = MakeItem(TEXT("coin"), 64);
	// 70 splits into 64 and 6. The later 10 all go into the second stack, which has room for 58,
	// so no third slot is opened.
	ASSERT_EQ(Inventory()->AddItem(Coin, 70, -1.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory()->Items.Num(), 2);
	EXPECT_EQ(Inventory()->Items[0].StackCount, 64);
	EXPECT_EQ(Inventory()->Items[1].StackCount, 6);
	ASSERT_EQ(Inventory()->AddItem(Coin, 10, -1.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory()->Items.Num(), 2);
	EXPECT_EQ(Inventory()->Items[1].StackCount, 16);
	EXPECT_FLOAT_EQ(Inventory()->Items[0].Durability, 0.0f) << "a kind that does not wear is stored with 0";

	// A second asset of the same kind counts and stacks as that kind.
	UOstrelItem* SameCoin = MakeItem(TEXT("coin"), 64);
	EXPECT_EQ(Inventory()->CountItemsOfType(SameCoin), 80);

	Inventory()->ClearInventory();
	UOstrelItem* Nail = MakeItem(TEXT("nail"), 3);
	Inventory()->AddItem(Nail, 3, -1.0f);
	// Raising the limit after the first add leaves a stack of 3 that was full and now has room for
	// one. Of the next 4 units one goes there and three open a new slot.
	Nail->MaxStackSize = 4;
	Inventory()->AddItem(Nail, 4, -1.0f);
	ASSERT_EQ(Inventory()->Items.Num(), 2);
	EXPECT_EQ(Inventory()->Items[1].StackCount, 3) << "the first stack is topped up to the new limit first";
	// Counts are set by hand to 3 and 4. Removing 5 takes the whole of slot 1 and then one unit of
	// slot 0, which leaves 2.
	Inventory()->Items[0].StackCount = 3;
	Inventory()->Items[1].StackCount = 4;
	EXPECT_EQ(Inventory()->RemoveItemsByType(Nail, 5), 5);
	ASSERT_EQ(Inventory()->Items.Num(), 1);
	EXPECT_EQ(Inventory()->Items[0].StackCount, 2);
	// The return value is the number really removed, so asking for 10 with 2 left gives 2 rather
	// than a failure.
	EXPECT_EQ(Inventory()->RemoveItemsByType(Nail, 10), 2);
	EXPECT_TRUE(Inventory()->Items.IsEmpty());
}

TEST_F(OstrelInventoryTest, DurabilityOfAnAddMustSuitTheKind)
{
	UOstrelItem* Lamp = MakeWornItem(TEXT("lamp"), 100.0f, 40.0f);
	UOstrelItem* Stone = MakeItem(TEXT("stone"), 5);
	// One add and its outcome. Stored is read only when Expected is Success.
	struct FCase
	{
		UOstrelItem* Item;
		float Durability;
		EInventoryResult Expected;
		float Stored;
	};
	// For a kind that wears, -1 means full and 0 to the maximum is taken as given, both ends
	// included; -0.5 and 100.5 are refused. A kind that does not wear accepts 55 but stores 0, and
	// still refuses a value that is not a number.
	const FCase Cases[] = {
		{Lamp, -1.0f, EInventoryResult::Success, 100.0f},
		{Lamp, 0.0f, EInventoryResult::Success, 0.0f},
		{Lamp, 100.0f, EInventoryResult::Success, 100.0f},
		{Lamp, -0.5f, EInventoryResult::InvalidItem, 0.0f},
		{Lamp, 100.5f, EInventoryResult::InvalidItem, 0.0f},
		{Stone, 55.0f, EInventoryResult::Success, 0.0f},
		{Stone, std::numeric_limits<float>::quiet_NaN(), EInventoryResult::InvalidItem, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		// Each case needs an empty inventory, or a stack left by the one before would upset the
		// counts below.
		Inventory()->ClearInventory();
		EXPECT_EQ(Inventory()->AddItem(Case.Item, 1, Case.Durability), Case.Expected) << Case.Durability;
		// The query must agree with the add for the same arguments, so it also says no to a
		// durability that does not suit the kind.
		EXPECT_EQ(Inventory()->HasSpaceForItem(Case.Item, 1, Case.Durability), Case.Expected == EInventoryResult::Success);
		if (Case.Expected == EInventoryResult::Success)
		{
			ASSERT_EQ(Inventory()->Items.Num(), 1);
			EXPECT_FLOAT_EQ(Inventory()->Items[0].Durability, Case.Stored);
		}
		else
		{
			EXPECT_TRUE(Inventory()->Items.IsEmpty());
		}
	}
}

TEST_F(OstrelInventoryTest, AFullInventoryStillTakesWhatFitsIntoItsStacks)
{
	UOstrelItem* Coin = MakeItem(TEXT("coin"), 64);
	UOstrelItem* Lamp = MakeWornItem(TEXT("lamp"), 100.0f, 1.0f);
	Inventory()->AddItem(Coin, 10, -1.0f);
	// Lamps do not share a slot, so this many take every slot the coins left over.
	Inventory()->AddItem(Lamp, Inventory()->MaxSlots - 1, -1.0f);
	ASSERT_EQ(Inventory()->GetFreeSlotCount(), 0);
	EXPECT_EQ(Inventory()->AddItem(Lamp, 1, -1.0f), EInventoryResult::InventoryFull);
	// 10 + 54 fills the coin stack to exactly 64 without a free slot. One more coin would need a
	// new slot and is refused.
	EXPECT_EQ(Inventory()->AddItem(Coin, 54, -1.0f), EInventoryResult::Success);
	EXPECT_EQ(Inventory()->AddItem(Coin, 1, -1.0f), EInventoryResult::InventoryFull);
	EXPECT_EQ(Inventory()->CountItemsOfType(Coin), 64);
}

TEST_F(OstrelInventoryTest, RemovalByIdTakesUnitsOrTheWholeStack)
{
	UOstrelItem* Coin = MakeItem(TEXT("coin"), 64);
	Inventory()->AddItem(Coin, 10, -1.0f);
	const FGuid Id = Inventory()->Items[0].UniqueId;
	EXPECT_EQ(Inventory()->RemoveItemById(Id, 0), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory()->RemoveItemById(FGuid::NewGuid(), 1), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory()->RemoveItemById(Id, 4), EInventoryResult::Success);
	EXPECT_EQ(Inventory()->Items[0].StackCount, 6);
	// Asking for more than the 6 that remain takes the stack and still counts as success, whereas
	// an amount of 0 or an unknown id is InvalidItem.
	EXPECT_EQ(Inventory()->RemoveItemById(Id, 99), EInventoryResult::Success);
	EXPECT_TRUE(Inventory()->Items.IsEmpty());

	FOstrelItemInstance Found;
	// Starts at a value that is neither a miss nor a real result, so the -1 below proves that a
	// failed search writes the slot.
	int32 Slot = 7;
	EXPECT_FALSE(Inventory()->FindItemById(Id, Found, Slot));
	EXPECT_EQ(Slot, -1);
}

// A transaction whose commit fails leaves everything as it was and announces nothing.
TEST_F(OstrelInventoryTest, ATransactionStaysOnlyWhenItsCommitSucceeds)
{
	UOstrelItem* Coin = MakeItem(TEXT("coin"), 64);
	Inventory()->AddItem(Coin, 30, -1.0f);
	const TArray<FOstrelItemInstance> Before = Inventory()->Items;
	int32 Changes = 0;
	// Subscribed after the first add, so Changes counts only what the transactions announce.
	Inventory()->OnInventoryChanged.AddLambda([&Changes]() { ++Changes; });

	int32 CountSeenByCommit = 0;
	// The units are added before the commit runs, so it sees 30 + 50 = 80. When it returns false
	// the stacks are put back and the result is Failed.
	EXPECT_EQ(Inventory()->AddItemTransactional(Coin, 50, -1.0f,
				  [this, Coin, &CountSeenByCommit]()
				  {
					  CountSeenByCommit = Inventory()->CountItemsOfType(Coin);
					  return false;
				  }),
		EInventoryResult::Failed);
	EXPECT_EQ(CountSeenByCommit, 80) << "the commit's save already lists the new units";
	EXPECT_EQ(Changes, 0);
	// Must hold before the loop indexes both lists: 80 coins take two stacks, the 30 from before
	// only one.
	ASSERT_EQ(Inventory()->Items.Num(), Before.Num());
	for (int32 Slot = 0; Slot < Before.Num(); ++Slot)
	{
		const FOstrelItemInstance& After = Inventory()->Items[Slot];
		EXPECT_EQ(After.UniqueId, Before[Slot].UniqueId);
		EXPECT_EQ(After.ItemData, Before[Slot].ItemData);
		EXPECT_EQ(After.StackCount, Before[Slot].StackCount);
		EXPECT_EQ(After.Durability, Before[Slot].Durability);
		EXPECT_EQ(After.CustomData, Before[Slot].CustomData);
		EXPECT_EQ(After.CachedDisplayName, Before[Slot].CachedDisplayName);
		EXPECT_EQ(After.CachedCategory, Before[Slot].CachedCategory);
		EXPECT_EQ(After.bCachedUsable, Before[Slot].bCachedUsable);
	}

	bool bCommitRan = false;
	// With one slot 80 coins cannot fit, and the add is refused before the commit is called. The
	// lambda both sets the flag and returns true, so a run would show.
	Inventory()->MaxSlots = 1;
	EXPECT_EQ(Inventory()->AddItemTransactional(Coin, 50, -1.0f, [&bCommitRan]() { return bCommitRan = true; }), EInventoryResult::InventoryFull);
	EXPECT_FALSE(bCommitRan);

	Inventory()->MaxSlots = 20;
	EXPECT_EQ(Inventory()->AddItemTransactional(Coin, 50, -1.0f, []() { return true; }), EInventoryResult::Success);
	// One announcement for the whole transaction, although it tops up one stack and opens another.
	EXPECT_EQ(Changes, 1);
	EXPECT_EQ(Inventory()->CountItemsOfType(Coin), 80);

	// Starts as Success so that the check below fails if the inner call never ran. A transaction
	// begun inside another's commit is refused with NotAuthoritative.
	EInventoryResult Nested = EInventoryResult::Success;
	Inventory()->AddItemTransactional(Coin, 1, -1.0f,
		[this, Coin, &Nested]()
		{
			Nested = Inventory()->AddItemTransactional(Coin, 1, -1.0f, []() { return true; });
			return true;
		});
	EXPECT_EQ(Nested, EInventoryResult::NotAuthoritative);
}

TEST_F(OstrelInventoryTest, RestoreRefusesUnsoundStacksAndChangesNothing)
{
	UOstrelItem* Coin = MakeItem(TEXT("coin"), 64);
	UOstrelItem* Lamp = MakeWornItem(TEXT("lamp"), 100.0f, 1.0f);
	Inventory()->AddItem(Coin, 1, -1.0f);
	const FGuid Kept = Inventory()->Items[0].UniqueId;

	// CreateInstance gives each stack an id of its own, so the repeated and zero ids below have to
	// be written in by hand.
	const auto Stacks = [](UOstrelItem* Item, int32 Num, int32 Count)
	{
		TArray<FOstrelItemInstance> List;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			List.Add(Item->CreateInstance(Count));
		}
		return List;
	};
	// Each list breaks one rule: more stacks than slots, the same id twice, a zero id, two units
	// in a lamp stack that holds one, and a stack with no item.
	TArray<FOstrelItemInstance> TooMany = Stacks(Coin, 21, 1);
	TArray<FOstrelItemInstance> Repeated = Stacks(Coin, 2, 1);
	Repeated[1].UniqueId = Repeated[0].UniqueId;
	TArray<FOstrelItemInstance> ZeroId = Stacks(Coin, 1, 1);
	ZeroId[0].UniqueId = FGuid();
	TArray<FOstrelItemInstance> Doubled = Stacks(Lamp, 1, 1);
	Doubled[0].StackCount = 2;
	TArray<FOstrelItemInstance> NoDefinition = Stacks(Coin, 1, 1);
	NoDefinition[0].ItemData = nullptr;
	for (const TArray<FOstrelItemInstance>* Bad : {&TooMany, &Repeated, &ZeroId, &Doubled, &NoDefinition})
	{
		EXPECT_FALSE(Inventory()->RestoreItems(*Bad));
		ASSERT_EQ(Inventory()->Items.Num(), 1);
		EXPECT_EQ(Inventory()->Items[0].UniqueId, Kept);
	}

	// Restoring replaces the contents: 2 x 64 gives 128, without the coin held before. Both stacks
	// are full, so the next coin opens slot 2 under a new id.
	TArray<FOstrelItemInstance> Good = Stacks(Coin, 2, 64);
	ASSERT_TRUE(Inventory()->RestoreItems(Good));
	EXPECT_EQ(Inventory()->CountItemsOfType(Coin), 128);
	EXPECT_EQ(Inventory()->AddItem(Coin, 1, -1.0f), EInventoryResult::Success);
	EXPECT_NE(Inventory()->Items[2].UniqueId, Good[0].UniqueId);
	EXPECT_FALSE(Inventory()->ServerAddItem_Validate(Coin, 1)) << "a client never adds items";
}

TEST_F(OstrelInventoryTest, WornItemsLoseDurabilityPerUseUntilTheyBreak)
{
	// Each use costs 40 of 100: 60, then 20, and the third use finds less than its cost left, so
	// the lamp breaks and its slot goes.
	UOstrelItem* Lamp = MakeWornItem(TEXT("lamp"), 100.0f, 40.0f);
	Inventory()->AddItem(Lamp, 1, -1.0f);
	ASSERT_EQ(Inventory()->UseItem(0), EInventoryResult::Success);
	ASSERT_EQ(Inventory()->Items.Num(), 1);
	EXPECT_FLOAT_EQ(Inventory()->Items[0].Durability, 60.0f);
	Inventory()->UseItem(0);
	EXPECT_FLOAT_EQ(Inventory()->Items[0].Durability, 20.0f);
	EXPECT_EQ(Inventory()->Items[0].StackCount, 1) << "a kind that wears is never consumed by count";
	Inventory()->UseItem(0);
	EXPECT_TRUE(Inventory()->Items.IsEmpty());
}
} // namespace
