// The inventory's rules as the foundation checks pin them: grants fit whole or change nothing, a tool's condition
// travels unchanged through grants, stacking, drops and pickups, and a drop lands on a supporting floor beside the
// player or is refused without losing the unit.

#include "Automation/AutomationTest.h"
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
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/HitResult.h"

namespace
{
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
		return nullptr;
	}
	const UCapsuleComponent* Capsule = Pawn->GetCapsuleComponent();
	const double HalfHeight = Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentScale().Z : 0.0;
	Pawn->SetActorLocation(FVector(0.0, 0.0, HalfHeight + 2.0));
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	return Pawn;
}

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

int32 CountPickups(UWorld& World)
{
	int32 Count = 0;
	for (TActorIterator<AOstrelItemPickup> It(&World); It; ++It)
	{
		Count += It->IsActorBeingDestroyed() ? 0 : 1;
	}
	return Count;
}

// The shared support floor: 12 m square, its top at z = 0.
void AddSupportFloor(UWorld& World, TArray<UBoxComponent*>& Boxes)
{
	OstrelFoundationChecks::SpawnSupportBox(World, Boxes)(FVector(0.0, 0.0, -50.0), FVector(600.0, 600.0, 50.0));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelInventoryAtomicTest, "Ostrel.Foundation.InventoryAtomic", OstrelChecks::EditorCheckFlags)

bool FOstrelInventoryAtomicTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	AActor* Owner = World ? World.Spawn<AActor>() : nullptr;
	if (!TestNotNull(TEXT("Inventory owner spawned"), Owner))
	{
		return true;
	}
	UOstrelInventory* Inventory = NewObject<UOstrelInventory>(Owner);
	Inventory->MaxSlots = 1;
	UOstrelItem* Water = MakeCheckItem(TEXT("test_water"), 5);

	TestEqual(TEXT("Initial grant succeeds"), Inventory->AddItem(Water, 4, -1.0f), EInventoryResult::Success);
	TestEqual(TEXT("Full pickup rejected"), Inventory->AddItem(Water, 2, -1.0f), EInventoryResult::InventoryFull);
	TestEqual(TEXT("Rejected pickup leaves stack intact"), Inventory->CountItemsOfType(Water), 4);
	FOstrelItemInstance Stack;
	Inventory->GetItemAtSlot(0, Stack);
	TestEqual(TEXT("Negative removal rejected"), Inventory->RemoveItemById(Stack.UniqueId, -1), EInventoryResult::InvalidItem);
	TestEqual(TEXT("Negative removal cannot create items"), Inventory->CountItemsOfType(Water), 4);
	Water->MaxStackSize = 0;
	TestEqual(TEXT("Malformed stack rejected"), Inventory->AddItem(Water, 1, -1.0f), EInventoryResult::InvalidItem);
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelInventoryConditionTest, "Ostrel.Foundation.InventoryCondition", OstrelChecks::EditorCheckFlags)

bool FOstrelInventoryConditionTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	TArray<UBoxComponent*> Boxes;
	if (World)
	{
		AddSupportFloor(*World.Get(), Boxes);
	}
	AOstrelPlayer* Pawn = World ? SpawnStandingPlayer(*World.Get()) : nullptr;
	if (!TestNotNull(TEXT("Player spawned"), Pawn))
	{
		return true;
	}
	UOstrelInventory* Inventory = Pawn->Inventory;
	Inventory->MaxSlots = 1;
	UOstrelItem* Tool = MakeCheckItem(TEXT("test_used_tool"), 5);
	Tool->bHasDurability = true;
	Tool->MaxDurability = 100.0f;

	TestEqual(TEXT("Used tool granted with saved condition"), Inventory->AddItem(Tool, 1, 23.0f), EInventoryResult::Success);
	TestFalse(TEXT("Fresh tool cannot fit into a damaged stack"), Inventory->HasSpaceForItem(Tool, 1, -1.0f));
	TestEqual(TEXT("Different condition rejected atomically"), Inventory->AddItem(Tool, 1, 80.0f), EInventoryResult::InventoryFull);
	TestEqual(TEXT("Same condition can stack"), Inventory->AddItem(Tool, 1, 23.0f), EInventoryResult::Success);
	TestEqual(TEXT("Invalid condition cannot enter inventory"), Inventory->AddItem(Tool, 1, 101.0f), EInventoryResult::InvalidItem);
	FOstrelItemInstance Stack;
	Inventory->GetItemAtSlot(0, Stack);
	TestEqual(TEXT("Original condition unchanged"), Stack.Durability, 23.0f, OstrelChecks::Tolerance);

	Inventory->DropItem(0, 1);
	TestEqual(TEXT("Dropping removes exactly one unit"), Inventory->CountItemsOfType(Tool), 1);
	AOstrelItemPickup* Pickup = FindFirstPickup(*World.Get());
	if (TestNotNull(TEXT("Drop creates world pickup"), Pickup))
	{
		TestEqual(TEXT("World pickup keeps condition"), Pickup->Durability, 23.0f, OstrelChecks::Tolerance);
		TestFalse(TEXT("Dropped supply cannot be immediately recollected without approaching"), Pickup->TryPickup(Pawn));
		const FVector PickupLocation = Pickup->GetActorLocation();
		Pawn->SetActorLocation(FVector(PickupLocation.X, PickupLocation.Y, Pawn->GetActorLocation().Z));
		Pickup->TryPickup(Pawn);
		TestEqual(TEXT("Pickup returns exactly one unit"), Inventory->CountItemsOfType(Tool), 2);
		Inventory->GetItemAtSlot(0, Stack);
		TestEqual(TEXT("Pickup never repairs the tool"), Stack.Durability, 23.0f, OstrelChecks::Tolerance);
	}
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSupportedDropTest, "Ostrel.Foundation.SupportedDrop", OstrelChecks::EditorCheckFlags)

bool FOstrelSupportedDropTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	TArray<UBoxComponent*> Boxes;
	if (World)
	{
		AddSupportFloor(*World.Get(), Boxes);
	}
	AOstrelPlayer* Pawn = World ? SpawnStandingPlayer(*World.Get()) : nullptr;
	if (!TestNotNull(TEXT("Player spawned"), Pawn))
	{
		return true;
	}
	UOstrelInventory* Inventory = Pawn->Inventory;
	UOstrelItem* Supply = MakeCheckItem(TEXT("supported_drop"), 10);
	Inventory->AddItem(Supply, 3, -1.0f);
	const OstrelFoundationChecks::SpawnSupportBox AddWall(*World.Get(), Boxes);

	// A wall in front: its near face is 80 cm ahead.
	AddWall(FVector(90.0, 0.0, 100.0), FVector(10.0, 400.0, 100.0));
	Inventory->DropItem(0, 1);
	TestEqual(TEXT("A nearby wall still allows a clear side drop"), Inventory->CountItemsOfType(Supply), 2);
	AOstrelItemPickup* Pickup = FindFirstPickup(*World.Get());
	if (TestNotNull(TEXT("Side drop creates a supply"), Pickup))
	{
		const FVector Location = Pickup->GetActorLocation();
		TestTrue(TEXT("Supply stays on the player's side of the wall"), Location.X < 80.0);
		TestTrue(TEXT("Supply rests just above its supporting floor"), FMath::Abs(Location.Z - 2.0) <= 0.1);
		FHitResult Hit;
		const FCollisionQueryParams Params(SCENE_QUERY_STAT(DropTest), false, Pawn);
		TestFalse(TEXT("Dropped item has a clear path from the player"),
			World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 20.0), Location, ECC_Visibility, Params));
		TestFalse(TEXT("Dropping does not immediately collect the same supply"), Pickup->TryPickup(Pawn));
		Pickup->Destroy();
	}

	// Walls on every side, 80 cm from the player's centre.
	AddWall(FVector(-90.0, 0.0, 100.0), FVector(10.0, 400.0, 100.0));
	AddWall(FVector(0.0, 90.0, 100.0), FVector(400.0, 10.0, 100.0));
	AddWall(FVector(0.0, -90.0, 100.0), FVector(400.0, 10.0, 100.0));
	Inventory->DropItem(0, 1);
	TestEqual(TEXT("All blocked drop paths retain the carried stack"), Inventory->CountItemsOfType(Supply), 2);

	// Nothing at all under the player.
	for (UBoxComponent* Box : Boxes)
	{
		Box->DestroyComponent();
	}
	Inventory->DropItem(0, 1);
	TestEqual(TEXT("A void cannot consume a dropped item"), Inventory->CountItemsOfType(Supply), 2);
	TestEqual(TEXT("Rejected placement creates no world supply"), CountPickups(*World.Get()), 0);
	return true;
}
