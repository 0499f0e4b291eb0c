// How world pickups present and grant items, and how a loot grant becomes durable with the player's save: an unknown
// item shows nothing until its definition arrives; the cosmetic animation never moves the actor; only a nearby active
// player takes a pickup; a refused commit rolls a grant back whole; a committed one leaves one pending snapshot that
// a fresh reader finds until the account service's exact acknowledgement retires it, which never restocks the supply.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"

#include "Core/FileManager.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Paths.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
// A quaternion and its negation describe the same rotation, so both signs of B are tried: (0, 0,
// 0, 1) and (0, 0, 0, -1) count as equal. A plain component comparison could report a turn on an
// actor that never moved.
bool SameRotation(const FQuat& A, const FQuat& B)
{
	return A.Equals(B, Tolerance) || A.Equals(FQuat(-B.X, -B.Y, -B.Z, -B.W), Tolerance);
}

// Every call makes a fresh id, so a second call stands for a transaction the store has not seen. A
// test that needs the same id again must keep the returned string.
FString NewTransactionId()
{
	return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPickupPresentationTest, "Ostrel.Foundation.PickupPresentation", OstrelChecks::EditorCheckFlags)

bool FOstrelPickupPresentationTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	AOstrelItemPickup* Pickup = World ? World->SpawnActor<AOstrelItemPickup>(FVector(1000.0, 0.0, 50.0), FRotator::ZeroRotator) : nullptr;
	if (!TestNotNull(TEXT("Pickup spawned"), Pickup))
	{
		// The failed TestNotNull has already marked the test as failed, so the early return only
		// stops the code below from using a null pointer.
		return true;
	}
	UOstrelItem* Definition = NewObject<UOstrelItem>(GetTransientPackage());
	Definition->ItemId = FName(TEXT("replicated_supply"));
	// The soft pointer holds only a path here. Nothing in this test loads the mesh itself, so it
	// is up to the pickup to resolve it when the definition arrives.
	Definition->WorldMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(CubeMeshPath));
	Definition->WorldMeshScale = FVector(0.2, 0.3, 0.4);

	UStaticMeshComponent* Mesh = Pickup->FindComponentByClass<UStaticMeshComponent>();
	if (!TestNotNull(TEXT("Pickup has a mesh component"), Mesh))
	{
		return true;
	}
	// This has to be read before ItemData is assigned, while the pickup is still in the state of a
	// client that has not received the definition.
	TestNull(TEXT("An initially unknown definition has no mesh"), Mesh->GetStaticMesh());
	Pickup->ItemData = Definition;
	// The lookup goes by reflected name, which is how replication finds a notification. The direct
	// call below would not notice if the function were no longer exposed to reflection.
	TestNotNull(TEXT("Replicated definition has a visual notification"), Pickup->GetClass()->FindFunctionByName(FName(TEXT("OnRep_ItemData"))));
	// A plain assignment on this side triggers no notification, so it is called by hand, as
	// replication would do after the value arrives.
	Pickup->OnRep_ItemData();
	// The first half guards against two nulls comparing equal: an unloaded WorldMesh yields null,
	// which would match a component without a mesh.
	TestTrue(TEXT("Definition arrival creates the pickup visual"), Mesh->GetStaticMesh() && Mesh->GetStaticMesh() == Definition->WorldMesh.Get());
	TestTrue(TEXT("Definition arrival applies authored scale"), Mesh->GetRelativeScale3D().Equals(FVector(0.2, 0.3, 0.4), Tolerance));

	// The root component is measured, so an animation confined to child components passes, while
	// one that shifts the actor itself fails.
	const FTransform Before = Pickup->GetRootComponent()->GetComponentTransform();
	Pickup->Tick(0.25f);
	const FTransform After = Pickup->GetRootComponent()->GetComponentTransform();
	TestTrue(TEXT("Cosmetic animation preserves authoritative pickup transform"),
		After.GetLocation().Equals(Before.GetLocation(), Tolerance) && After.GetScale3D().Equals(Before.GetScale3D(), Tolerance) &&
			SameRotation(After.GetRotation(), Before.GetRotation()));

	AOstrelPlayer* Player = World->SpawnActor<AOstrelPlayer>(FVector::ZeroVector, FRotator::ZeroRotator);
	if (!TestNotNull(TEXT("Collector spawned"), Player))
	{
		return true;
	}
	// The pickup stands about 1001 cm away, at (1000, 0, 50) from the origin. Walking is set first
	// so that disabled movement cannot be what causes the refusal below.
	Player->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	TestFalse(TEXT("Distant pickup is rejected"), Pickup->TryPickup(Player));
	TestEqual(TEXT("Rejected distant pickup grants no items"), Player->Inventory->CountItemsOfType(Definition), 0);
	TestFalse(TEXT("Rejected pickup remains in the world"), Pickup->IsActorBeingDestroyed());

	// Gameplay off before the move: the move's own overlap must not take the pickup before the request is made.
	Player->GetCharacterMovement()->SetMovementMode(MOVE_None);
	Pickup->SetActorLocation(Player->GetActorLocation());
	// Both actors now share one location, so between this refusal and the success below only the
	// movement mode changes.
	TestFalse(TEXT("Players with disabled gameplay cannot collect"), Pickup->TryPickup(Player));
	Player->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	TestTrue(TEXT("Nearby active player can collect"), Pickup->TryPickup(Player));
	// Exactly one also shows that the two refused attempts left nothing behind in the inventory.
	TestEqual(TEXT("Successful pickup grants exactly one item"), Player->Inventory->CountItemsOfType(Definition), 1);
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLootSaveRecoveryTest, "Ostrel.Foundation.LootSaveRecovery", OstrelChecks::EditorCheckFlags)

bool FOstrelLootSaveRecoveryTest::RunTest(const FString& Parameters)
{
	// Declared before the world, so it is destroyed after it and the directory outlasts everything
	// that writes there.
	const FCheckStorage Storage(TEXT("Automation/LootRecovery"));
	FCheckWorld World(true);
	AActor* Holder = World ? World.Spawn<AActor>() : nullptr;
	if (!TestTrue(TEXT("Private claim storage is ready"), Storage.IsReady()) || !Holder)
	{
		return true;
	}
	const FString& Directory = Storage.GetDirectory();
	UOstrelInventory* Inventory = NewObject<UOstrelInventory>(Holder);
	UOstrelItem* Supply = NewObject<UOstrelItem>(GetTransientPackage());
	Supply->ItemId = FName(TEXT("atomic_supply"));
	Supply->bStackable = true;
	// With room for 10, the grant of 2 fits beside the 1 already held. A rollback therefore has to
	// restore an existing stack's quantity, not merely drop a new slot.
	Supply->MaxStackSize = 10;
	Inventory->AddItem(Supply, 1, -1.0f);
	// This copy is taken before any transactional grant and is the reference for the identity
	// check after the rollback.
	FOstrelItemInstance First;
	Inventory->GetItemAtSlot(0, First);

	// A refused commit leaves the inventory exactly as it was.
	const EInventoryResult Refused = Inventory->AddItemTransactional(Supply, 2, -1.0f, OstrelFoundationChecks::RejectCommit(*this, *Inventory, *Supply));
	TestEqual(TEXT("Rejected durable grant rolls back"), Refused, EInventoryResult::Failed);
	TestEqual(TEXT("Failed commit preserves original quantity"), Inventory->CountItemsOfType(Supply), 1);
	FOstrelItemInstance Kept;
	Inventory->GetItemAtSlot(0, Kept);
	// The quantity alone would not reveal a rollback that removed the stack and added a new one of
	// the same size. The unchanged id does.
	TestEqual(TEXT("Failed commit preserves original GUID"), Kept.UniqueId, First.UniqueId);

	// A committed grant and its pending snapshot.
	const FString Key = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 0);
	// Kept in a variable because the commit, the recovered record and the acknowledgement must all
	// carry this same id.
	const FString TransactionId = NewTransactionId();
	const EInventoryResult Granted = Inventory->AddItemTransactional(
		Supply, 2, -1.0f, OstrelFoundationChecks::CommitRecoverySnapshot(*Inventory, *Supply, Directory, Key, TransactionId));
	TestEqual(TEXT("Grant and snapshot commit together"), Granted, EInventoryResult::Success);

	TArray<TSharedPtr<FJsonObject>> Pending;
	FString Error;
	TestTrue(TEXT("Fresh reader recovers pending snapshot"), FOstrelServerStore::MigrateLegacyClaims(Directory, Pending, Error));
	if (TestEqual(TEXT("One consumed supply has one pending snapshot"), Pending.Num(), 1))
	{
		TestEqual(TEXT("Recovery retains the transaction identity"), Pending[0]->GetStringField(TEXT("id")), TransactionId);
		TSharedPtr<FJsonObject> Body;
		// The record's body field is itself a string of JSON, so it needs a second parse before
		// its fields can be read.
		const bool bParsed = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Pending[0]->GetStringField(TEXT("body"))), Body) && Body.IsValid();
		// Both start at -1 so that a failed parse or an absent field fails the checks below. A
		// start of 0 would let a missing life_id pass as the expected zero.
		int32 Count = -1;
		int32 LifeId = -1;
		if (bParsed)
		{
			Body->TryGetNumberField(TEXT("inventory_count"), Count);
			Body->TryGetNumberField(TEXT("life_id"), LifeId);
		}
		// 1 original plus 2 granted makes 3. Had the refused grant leaked into the inventory, the
		// count would be 5.
		TestEqual(TEXT("Recovered snapshot includes the granted supply"), Count, 3);
		TestEqual(TEXT("First-life pickup preserves the service's zero life identity"), LifeId, 0);
	}
	// The key is right and only the transaction id is wrong. This has to come before the correct
	// acknowledgement, while there is still a pending snapshot to retire.
	TestFalse(TEXT("Wrong acknowledgement cannot retire a snapshot"),
		FOstrelServerStore::WriteClaimAcknowledgement(Directory, Key, NewTransactionId(), Error));
	TestTrue(TEXT("Backend acknowledgement retires pending snapshot"), FOstrelServerStore::WriteClaimAcknowledgement(Directory, Key, TransactionId, Error));
	TestTrue(TEXT("Acknowledgement is idempotent"), FOstrelServerStore::WriteClaimAcknowledgement(Directory, Key, TransactionId, Error));
	// Emptied so that the count of 0 below describes this read alone and not the record left from
	// the first one.
	Pending.Empty();
	TestTrue(TEXT("Acknowledged record reopens successfully"), FOstrelServerStore::MigrateLegacyClaims(Directory, Pending, Error));
	TestEqual(TEXT("Acknowledged snapshots are not replayed"), Pending.Num(), 0);
	// Starts false, so the check below passes only if the validation reports the consumption
	// itself.
	bool bConsumed = false;
	TestTrue(TEXT("Consumption record survives acknowledgement"), FOstrelServerStore::ValidateLootClaim(Directory, Key, bConsumed, Error));
	TestTrue(TEXT("Acknowledgement never restocks supply"), bConsumed);
	TestFalse(TEXT("Consumed supply cannot be assigned to another snapshot"),
		FOstrelServerStore::ConsumeLootClaim(Directory, Key, NewTransactionId(), TEXT("other-account"), TEXT("{}"), Error));

	// Save bodies that do not name a sound life, account and revision consume nothing.
	const FString SecondKey = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 1);
	// Each body breaks one rule and keeps the rest sound: a negative life, a fractional life, an
	// account other than the one passed in, and a revision of 0. Life 0 in the last two is valid,
	// as the first-life snapshot above shows.
	for (const TCHAR* Malformed : {TEXT("{\"account_id\":\"test-account\",\"life_id\":-1,\"revision\":1}"),
			 TEXT("{\"account_id\":\"test-account\",\"life_id\":0.5,\"revision\":1}"),
			 TEXT("{\"account_id\":\"other-account\",\"life_id\":0,\"revision\":1}"),
			 TEXT("{\"account_id\":\"test-account\",\"life_id\":0,\"revision\":0}")})
	{
		TestFalse(TEXT("Malformed lives, accounts and revisions cannot consume loot"),
			FOstrelServerStore::ConsumeLootClaim(Directory, SecondKey, NewTransactionId(), TEXT("test-account"), Malformed, Error));
	}
	World.Destroy();
	return true;
}
