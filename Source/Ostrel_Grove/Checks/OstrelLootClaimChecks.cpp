// The server's durable loot claims and the world pickups that use them: the first consumer of a supply commits its
// claim and every later one (concurrent, reopened or a second copy of the pickup) is refused; distinct supplies never
// collide; a damaged claim blocks reads and rewrites; a pickup grants its item only once its claim is committed.

#include "Automation/Async.h"
#include "Automation/AutomationTest.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/SecureHash.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
constexpr int32 ClaimGridX = -10;
constexpr int32 ClaimGridY = 20;
// Every task claims the same key, so of these eight writers one must succeed and seven must be
// refused.
constexpr int32 ConcurrentConsumers = 8;

// Pins the cell, so two keys made here differ only by seed, level or supply index.
FString MakeClaimKey(int32 WorldSeed, const TCHAR* LevelId, int32 SupplyIndex)
{
	return FOstrelServerStore::MakeLootClaimKey(WorldSeed, LevelId, ClaimGridX, ClaimGridY, SupplyIndex);
}

// Counts only files lying directly in the directory with the claim extension. Subdirectories and
// other files do not add to the result.
int32 CountClaimFiles(const FString& Directory)
{
	TArray<FString> Files;
	IFileManager::Get().FindFiles(Files, *FPaths::Combine(Directory, TEXT("*.claim")), true, false);
	return Files.Num();
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLootClaimsTest, "Ostrel.Foundation.LootClaims", OstrelChecks::EditorCheckFlags)

bool FOstrelLootClaimsTest::RunTest(const FString& Parameters)
{
	const OstrelChecks::FCheckStorage Storage(TEXT("Automation/LootClaims"));
	if (!TestTrue(TEXT("Private claim storage is ready"), Storage.IsReady()))
	{
		return true;
	}
	// This reference is borrowed from Storage, which therefore has to stay alive until the last
	// claim access of the test.
	const FString& Directory = Storage.GetDirectory();
	// Three supplies of one cell, told apart by index alone: KeyA for consumers in sequence, KeyB
	// for concurrent ones and KeyD for the pickup actors.
	const FString KeyA = MakeClaimKey(-123, TEXT("Level0"), 0);
	const FString KeyB = MakeClaimKey(-123, TEXT("Level0"), 9);
	const FString KeyD = MakeClaimKey(-123, TEXT("Level0"), 2);
	FString Error;
	// Starts as true so that the first read has to write false itself for the check after it to
	// pass.
	bool bConsumed = true;

	// The return value says whether the claim state could be read, and bConsumed says what it is.
	// An absent claim is therefore a successful read with bConsumed false.
	TestTrue(TEXT("Absent storage leaves uncollected supply available"), FOstrelServerStore::ValidateLootClaim(Directory, KeyA, bConsumed, Error));
	TestFalse(TEXT("Uncollected supply has no consumption record"), bConsumed);
	TestTrue(TEXT("First consumer commits exclusively"), FOstrelServerStore::WriteLootClaim(Directory, KeyA, Error));
	// Writing is not idempotent: the same key fails the second time, which is how a caller learns
	// that someone else already has the supply.
	TestFalse(TEXT("A second consumer cannot commit the same supply"), FOstrelServerStore::WriteLootClaim(Directory, KeyA, Error));
	TestTrue(TEXT("Fresh reader adopts the persisted claim"), FOstrelServerStore::ValidateLootClaim(Directory, KeyA, bConsumed, Error));
	TestTrue(TEXT("Consumed supply stays consumed after reopening"), bConsumed);

	TArray<TFuture<bool>> Consumers;
	for (int32 Index = 0; Index < ConcurrentConsumers; ++Index)
	{
		// Each task owns copies of both strings and its own error text, so the pool threads share
		// no string with each other or with the test.
		Consumers.Add(Async(EAsyncExecution::ThreadPool,
			[Directory = FString(Directory), Key = FString(KeyB)]()
			{
				FString TaskError;
				return FOstrelServerStore::WriteLootClaim(Directory, Key, TaskError);
			}));
	}
	int32 Winners = 0;
	for (TFuture<bool>& Consumer : Consumers)
	{
		// Get blocks until its task has finished, so after this loop no writer is still running
		// when the claim files are counted.
		Winners += Consumer.Get() ? 1 : 0;
	}
	TestEqual(TEXT("Concurrent consumers have exactly one durable winner"), Winners, 1);

	// Each key differs from KeyA in a single part: the level, the index (1 instead of 0) or the
	// sign of the seed.
	for (const FString& Key : {MakeClaimKey(-123, TEXT("Poolrooms"), 0), MakeClaimKey(-123, TEXT("Level0"), 1), MakeClaimKey(123, TEXT("Level0"), 0)})
	{
		TestTrue(TEXT("Independent stable identities read successfully"), FOstrelServerStore::ValidateLootClaim(Directory, Key, bConsumed, Error));
		TestFalse(TEXT("Different levels, ordinals and world seeds remain unclaimed"), bConsumed);
	}
	// KeyA and KeyB account for the two files. The refused writers and the reads of unclaimed keys
	// must have added none.
	const int32 Records = CountClaimFiles(Directory);
	TestEqual(TEXT("Only the two consumed identities create records"), Records, 2);
	if (Records == 2)
	{
		// Repeats the store's naming, the SHA-1 of the key plus the extension. If the two drift
		// apart, this writes an unrelated file, KeyA still reads well and the next check fails.
		const FString ClaimPath = FPaths::Combine(Directory, FSHA1::HashStringUtf8(KeyA).ToString() + TEXT(".claim"));
		FFileHelper::SaveStringToFile(TEXT("corrupt"), *ClaimPath);
		// Damage has to be a failed read, not an unconsumed result, or a caller would hand the
		// supply out again.
		TestFalse(TEXT("Corrupt claims cannot recreate supply"), FOstrelServerStore::ValidateLootClaim(Directory, KeyA, bConsumed, Error));
		TestFalse(TEXT("Corrupt claims cannot be overwritten"), FOstrelServerStore::WriteLootClaim(Directory, KeyA, Error));
		IFileManager::Get().Delete(*ClaimPath);
	}

	OstrelChecks::FCheckWorld World(true);
	AOstrelPlayer* Player = World ? Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass())) : nullptr;
	if (!TestNotNull(TEXT("Collector spawned"), Player))
	{
		return true;
	}
	Player->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	UOstrelItem* Item = NewObject<UOstrelItem>(GetTransientPackage());
	Item->ItemId = FName(TEXT("durable_supply"));
	// Each call makes another actor carrying the same item and the same claim key, which is how
	// the duplicate further down comes about.
	const auto SpawnClaimedPickup = [&World, Player, Item, &Directory, &KeyD]()
	{
		AOstrelItemPickup* Pickup =
			World->SpawnActor<AOstrelItemPickup>(Player->GetActorLocation(), FRotator::ZeroRotator, FActorSpawnParameters());
		if (Pickup)
		{
			Pickup->SetLootClaim(Directory, KeyD);
			Pickup->InitializePickup(Item, 1, -1.0f);
		}
		return Pickup;
	};

	AOstrelItemPickup* First = SpawnClaimedPickup();
	if (!TestNotNull(TEXT("Claimed supply spawned"), First))
	{
		return true;
	}
	// With no slots the item cannot be accepted, so the refusal has to come before the claim is
	// written or the supply would be lost.
	Player->Inventory->MaxSlots = 0;
	TestFalse(TEXT("Full inventory cannot consume world supply"), First->TryPickup(Player));
	TestTrue(TEXT("Full-inventory claim can still be read"), FOstrelServerStore::ValidateLootClaim(Directory, KeyD, bConsumed, Error));
	TestFalse(TEXT("Rejected full inventory leaves no durable consumption"), bConsumed);
	// Two slots leave space after the first grant, so the later refusal of the duplicate cannot be
	// blamed on a full inventory.
	Player->Inventory->MaxSlots = 2;
	TestTrue(TEXT("Pickup grants only after committing its claim"), First->TryPickup(Player));
	TestTrue(TEXT("Successful collection has a persisted record"), FOstrelServerStore::ValidateLootClaim(Directory, KeyD, bConsumed, Error));
	TestTrue(TEXT("Successful pickup was consumed durably"), bConsumed);

	AOstrelItemPickup* Duplicate = SpawnClaimedPickup();
	// Has to be registered before the attempt, because a logged error that was not announced fails
	// the test.
	AddExpectedError(TEXT("Generated loot consumption refused: Loot has already been consumed."));
	TestFalse(TEXT("A duplicate actor cannot grant consumed supply"), Duplicate && Duplicate->TryPickup(Player));
	// Both actors carry the same Item object, so a second grant would show up here as 2.
	TestEqual(TEXT("Only one copy reaches inventory"), Player->Inventory->CountItemsOfType(Item), 1);
	return true;
}
