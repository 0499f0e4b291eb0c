// Use, drop and swap requests: every use or drop the server refuses is answered exactly once with its request id,
// drops land in front of the player on the floor, and swaps move whole stacks.

#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/WorldSettings.h"
#include "Ostrel_Grove/Items/OstrelInventoryTestFixture.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"

#include <tuple>

namespace
{
// Drives the use, drop and swap paths of one pawn's inventory inside a single world and checks
// what comes back. SetUp subscribes a handler to OnActionResult that appends each broadcast to
// Results, so a test reads answers by their order, counted from its first request. Calls to the
// _Implementation and _Validate functions go straight to the server's handlers, past the checks of
// RequestUseItem and RequestDropItem. The drop tests then look at the world itself, through
// Pickups, and shape it with AddWall.
struct FResult
{
	// The handler in SetUp fills this struct by position, so the field order must match the
	// delegate's arguments. Exchanging the two flags here would still compile and would turn
	// refusals into drops.
	FGuid RequestId;
	FOstrelItemInstance Item;
	bool bSuccess = false;
	bool bDrop = false;
};

class OstrelInventoryRequestsTest : public FOstrelInventoryTest
{
public:
	void SetUp() override
	{
		FOstrelInventoryTest::SetUp();
		// The expected drop positions rest on these numbers: radius 34 goes into the drop
		// distance, and half height 88 with the centre at 90 puts the feet at Z = 2.
		Pawn->GetCapsuleComponent()->SetCapsuleSize(34.0f, 88.0f);
		Pawn->SetActorLocation(FVector(0.0, 0.0, 90.0));
		Inventory()->OnActionResult.AddLambda([this](const FGuid& RequestId, const FOstrelItemInstance& Item, bool bSuccess, bool bDrop)
			{ Results.Add({RequestId, Item, bSuccess, bDrop}); });
	}

	TArray<AOstrelItemPickup*> Pickups() const
	{
		TArray<AOstrelItemPickup*> Found;
		for (TActorIterator<AOstrelItemPickup> It(World); It; ++It)
		{
			Found.Add(*It);
		}
		return Found;
	}

	void AddWall(const FVector& Centre, const FVector& HalfExtent)
	{
		AActor* Wall = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		UBoxComponent* Box = NewObject<UBoxComponent>(Wall);
		Box->SetBoxExtent(HalfExtent);
		// A plain actor has no root component, so the spawn transform places nothing. The box
		// becomes the root first and then carries the position, and it is registered last, with
		// its extent and blocking profile already set.
		Wall->SetRootComponent(Box);
		Box->SetWorldLocation(Centre);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
	}

	TArray<FResult> Results;
};

TEST_F(OstrelInventoryRequestsTest, EveryRefusedUseOrDropIsAnsweredOnceWithItsRequestId)
{
	UOstrelItem* Stone = MakeItem(TEXT("stone"), 5);
	Inventory()->AddItem(Stone, 3, -1.0f);
	// A copy, so the id and count can still be compared after later requests have gone through the
	// inventory.
	const FOstrelItemInstance Stack = Inventory()->Items[0];

	// A kind that cannot be used: the answer carries the stack as it was.
	const FGuid UseId = FGuid::NewGuid();
	// Success here means that the request was passed on. The refusal itself arrives through
	// OnActionResult, which is why Results has an entry although nothing was used.
	EXPECT_EQ(Inventory()->RequestUseItem(0, UseId), EInventoryResult::Success);
	ASSERT_EQ(Results.Num(), 1);
	EXPECT_EQ(Results[0].RequestId, UseId);
	EXPECT_FALSE(Results[0].bSuccess);
	EXPECT_FALSE(Results[0].bDrop);
	EXPECT_EQ(Results[0].Item.UniqueId, Stack.UniqueId);
	EXPECT_EQ(Results[0].Item.StackCount, 3);

	// Forged requests for an item the player does not hold, and requests of a dead player: a default record.
	const FGuid Unknown = FGuid::NewGuid();
	// These handlers are called directly because RequestUseItem and RequestDropItem work from a
	// slot and could not name an id that is not held.
	Inventory()->ServerUseItem_Implementation(Unknown, FGuid::NewGuid());
	Inventory()->ServerDropItem_Implementation(Unknown, 1, FGuid::NewGuid());
	GameMode->DeadPlayerPawns.Add(TWeakObjectPtr<APawn>(Pawn));
	Inventory()->ServerDropItem_Implementation(Stack.UniqueId, 1, FGuid::NewGuid());
	// The dead mark is lifted before dropping is switched off, so the next refusal has a single
	// cause.
	GameMode->DeadPlayerPawns.Reset();
	Inventory()->bAllowDropping = false;
	Inventory()->ServerDropItem_Implementation(Stack.UniqueId, 1, FGuid::NewGuid());
	// One answer from the refused use above and one from each of the four direct calls.
	ASSERT_EQ(Results.Num(), 5);
	// Starts at 1 because the first answer carried the real stack, with its item and a count of 3.
	for (int32 Index = 1; Index < Results.Num(); ++Index)
	{
		EXPECT_FALSE(Results[Index].bSuccess);
		EXPECT_FALSE(Results[Index].Item.ItemData) << "a default record names only the item";
		EXPECT_EQ(Results[Index].Item.StackCount, 1);
	}
	EXPECT_EQ(Results[1].Item.UniqueId, Unknown);
	EXPECT_TRUE(Results[2].bDrop);
	EXPECT_EQ(Inventory()->CountItemsOfType(Stone), 3);

	// Requests the asking side refuses itself send nothing.
	EXPECT_EQ(Inventory()->RequestDropItem(0, 1, FGuid::NewGuid()), EInventoryResult::Failed) << "dropping is switched off";
	Inventory()->bAllowDropping = true;
	EXPECT_EQ(Inventory()->RequestDropItem(0, 0, FGuid::NewGuid()), EInventoryResult::Failed);
	EXPECT_EQ(Inventory()->RequestDropItem(0, 1, FGuid()), EInventoryResult::Failed);
	EXPECT_EQ(Inventory()->RequestUseItem(0, FGuid()), EInventoryResult::Failed);
	// Slot 1 lies past the single stack and gives InvalidItem, while a zero amount, a zero request
	// id or switched-off dropping gives Failed.
	EXPECT_EQ(Inventory()->RequestUseItem(1, FGuid::NewGuid()), EInventoryResult::InvalidItem);
	EXPECT_EQ(Results.Num(), 5);

	// Validation looks at the form of a request: a zero item id, a zero amount or a zero request
	// id fails it. A well-formed id that is simply not held is left to the handler, which answers
	// it with a refusal.
	EXPECT_FALSE(Inventory()->ServerDropItem_Validate(FGuid(), 1, FGuid::NewGuid()));
	EXPECT_FALSE(Inventory()->ServerDropItem_Validate(Stack.UniqueId, 0, FGuid::NewGuid()));
	EXPECT_FALSE(Inventory()->ServerDropItem_Validate(Stack.UniqueId, 1, FGuid()));
	EXPECT_TRUE(Inventory()->ServerDropItem_Validate(Stack.UniqueId, 1, FGuid::NewGuid()));
}

TEST_F(OstrelInventoryRequestsTest, RestoringStaminaEndsExhaustionOnlyAboveThreeTenths)
{
	UOstrelItem* Rations = MakeItem(TEXT("rations"), 5, EOstrelItemEffect::RestoreStamina, 25.0f);
	Inventory()->AddItem(Rations, 2, -1.0f);
	Pawn->MaxStamina = 100.0f;
	// With a maximum of 100 the limit is 30. Starting at 10, the 25 restored give 35 and
	// exhaustion ends; starting at 0 they give 25 and it stays. Each row uses one of the two
	// rations, so the inventory is empty afterwards.
	for (const auto& [Before, After, bStillExhausted] : {std::tuple(10.0f, 35.0f, false), std::tuple(0.0f, 25.0f, true)})
	{
		Pawn->CurrentStamina = Before;
		Pawn->bIsExhausted = true;
		ASSERT_EQ(Inventory()->UseItem(0), EInventoryResult::Success);
		EXPECT_FLOAT_EQ(Pawn->CurrentStamina, After);
		EXPECT_EQ(Pawn->bIsExhausted, bStillExhausted);
	}
	ASSERT_EQ(Results.Num(), 2);
	EXPECT_TRUE(Results[1].bSuccess);
	EXPECT_EQ(Results[1].Item.StackCount, 1) << "the answer shows the stack before the use";
	EXPECT_TRUE(Inventory()->Items.IsEmpty());
}

TEST_F(OstrelInventoryRequestsTest, ADropLandsInFrontOfThePlayerOnTheFloor)
{
	UOstrelItem* Stone = MakeItem(TEXT("stone"), 5);
	Inventory()->AddItem(Stone, 3, 0.0f);
	const FGuid DropId = FGuid::NewGuid();
	// Five are asked for and three are held, so the amount is cut to the stack rather than
	// refused.
	ASSERT_EQ(Inventory()->RequestDropItem(0, 5, DropId), EInventoryResult::Success);
	EXPECT_TRUE(Inventory()->Items.IsEmpty()) << "dropping more than the stack drops the stack";
	ASSERT_EQ(Results.Num(), 1);
	EXPECT_TRUE(Results[0].bSuccess);
	EXPECT_TRUE(Results[0].bDrop);
	EXPECT_EQ(Results[0].RequestId, DropId);
	EXPECT_EQ(Results[0].Item.StackCount, 3);

	// The whole stack becomes one pickup with a count of 3, not three pickups.
	const TArray<AOstrelItemPickup*> Dropped = Pickups();
	ASSERT_EQ(Dropped.Num(), 1);
	EXPECT_NEAR(Dropped[0]->GetActorLocation().X, 180.0, 0.01) << "34 + 140 is raised to 180";
	EXPECT_NEAR(Dropped[0]->GetActorLocation().Y, 0.0, 0.01);
	EXPECT_NEAR(Dropped[0]->GetActorLocation().Z, 2.0, 0.01);
	EXPECT_EQ(Dropped[0]->StackCount, 3);
	EXPECT_EQ(Dropped[0]->ItemData.Get(), Stone);
}

TEST_F(OstrelInventoryRequestsTest, PlacementAvoidsWallsAndHolesAndKeepsItsDistanceBounds)
{
	FVector Location;
	// A wall straight ahead: the next candidate, 45 degrees to the left, is clear.
	AddWall(FVector(160.0, 0.0, 100.0), FVector(10.0, 60.0, 100.0));
	// The wall spans X 150 to 170 and Y -60 to 60, across the way to the first spot at X = 180.
	// The diagonal candidate keeps the distance of 180, which gives about 127.28 on both axes.
	ASSERT_TRUE(UOstrelInventory::PlaceItemDrop(Pawn, Location));
	EXPECT_NEAR(Location.X, 180.0 * FMath::Sqrt(0.5), 0.01);
	EXPECT_NEAR(Location.Y, 180.0 * FMath::Sqrt(0.5), 0.01);
	EXPECT_NEAR(Location.Z, 2.0, 0.01);

	// A wide capsule: the distance stops at 4 m.
	Pawn->GetCapsuleComponent()->SetCapsuleSize(300.0f, 300.0f);
	// The half height of 300 needs a centre at 302 to keep the feet at Z = 2. The distance would
	// be 300 + 140 = 440 and is cut to 400, so the drop lands at -1000 + 400 = -600.
	Pawn->SetActorLocation(FVector(-1000.0, 0.0, 302.0));
	ASSERT_TRUE(UOstrelInventory::PlaceItemDrop(Pawn, Location));
	EXPECT_NEAR(Location.X, -600.0, 0.01);

	EXPECT_FALSE(UOstrelInventory::PlaceItemDrop(nullptr, Location));
	// Beyond the floor's edge there is nothing within reach below the feet.
	Pawn->GetCapsuleComponent()->SetCapsuleSize(34.0f, 88.0f);
	// The normal capsule is back, so the lack of floor is what makes the placement fail.
	Pawn->SetActorLocation(FVector(5000.0, 5000.0, 90.0));
	EXPECT_FALSE(UOstrelInventory::PlaceItemDrop(Pawn, Location));
}

TEST_F(OstrelInventoryRequestsTest, SwapsMoveWholeStacksWithinTheSlotsThatHoldItems)
{
	UOstrelItem* Stone = MakeItem(TEXT("stone"), 5);
	UOstrelItem* Coin = MakeItem(TEXT("coin"), 64);
	Inventory()->AddItem(Stone, 2, -1.0f);
	Inventory()->AddItem(Coin, 9, -1.0f);
	const FGuid StoneId = Inventory()->Items[0].UniqueId;
	// Swapping a slot with itself succeeds and changes nothing. Slot 2 is refused because
	// SwapSlots counts the stacks held, here two, not the slots available.
	EXPECT_EQ(Inventory()->SwapSlots(1, 1), EInventoryResult::Success);
	EXPECT_EQ(Inventory()->Items[0].UniqueId, StoneId);
	EXPECT_EQ(Inventory()->SwapSlots(0, 2), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory()->SwapSlots(-1, 0), EInventoryResult::InvalidItem);
	EXPECT_EQ(Inventory()->SwapSlots(0, 1), EInventoryResult::Success);
	EXPECT_EQ(Inventory()->Items[1].UniqueId, StoneId);
	EXPECT_EQ(Inventory()->Items[1].StackCount, 2);
	EXPECT_EQ(Inventory()->Items[0].StackCount, 9);

	// The two bounds differ: validation accepts any index below MaxSlots, and the handler then
	// ignores one that has no stack behind it.
	EXPECT_TRUE(Inventory()->ServerSwapSlots_Validate(0, Inventory()->MaxSlots - 1));
	Inventory()->ServerSwapSlots_Implementation(0, Inventory()->MaxSlots - 1);
	EXPECT_EQ(Inventory()->Items[1].UniqueId, StoneId) << "a slot past the items changes nothing";
	EXPECT_FALSE(Inventory()->ServerSwapSlots_Validate(0, Inventory()->MaxSlots));
	EXPECT_FALSE(Inventory()->ServerSwapSlots_Validate(-1, 0));
}

// The sounds of a use and a pickup play at the player's place, once, and go when they have finished.
TEST_F(OstrelInventoryRequestsTest, UseAndPickupSoundsPlayWhereThePlayerIs)
{
	UOstrelItem* Water = LoadObject<UOstrelItem>(nullptr, TEXT("/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater"));
	ASSERT_NE(Water, nullptr);
	ASSERT_FALSE(Water->UseSound.IsNull());
	// Playing sounds are audio components on the world settings actor, so counting them there
	// counts the sounds. Each call takes a new snapshot.
	const auto Sounds = [this]()
	{
		TArray<UAudioComponent*> Playing;
		World->GetWorldSettings()->GetComponents(Playing);
		return Playing;
	};
	Inventory()->AddItem(Water, 1, -1.0f);
	ASSERT_EQ(Inventory()->UseItem(0), EInventoryResult::Success);
	TArray<UAudioComponent*> Playing = Sounds();
	ASSERT_EQ(Playing.Num(), 1);
	EXPECT_EQ(Playing[0]->Sound, Water->UseSound.Get());
	EXPECT_TRUE(Playing[0]->IsPlaying());
	EXPECT_TRUE(Playing[0]->bAutoDestroy);
	EXPECT_NEAR(FVector::Dist(Playing[0]->GetComponentLocation(), Pawn->GetActorLocation()), 0.0, 0.01);

	AOstrelItemPickup* Pickup = World->SpawnActor<AOstrelItemPickup>(Pawn->GetActorLocation() + FVector(50.0, 0.0, 0.0), FRotator::ZeroRotator);
	ASSERT_NE(Pickup, nullptr);
	Pickup->InitializePickup(Water, 1, -1.0f);
	Pickup->PickupSound = Water->UseSound;
	ASSERT_TRUE(Pickup->TryPickup(Pawn));
	// No time passes in the world between the use and the pickup, so the first sound's component
	// is still there beside the second.
	EXPECT_EQ(Sounds().Num(), 2);
}
} // namespace
