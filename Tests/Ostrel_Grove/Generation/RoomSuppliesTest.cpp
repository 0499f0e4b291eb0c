// Room supplies: one fresh roll per cell, layer and level generation; uncollected supplies of unloaded rooms sleep as
// records and come back unchanged; a dedicated server's supplies carry durable claims that keep taken ones away and
// stop the server when the claim store cannot be read; a player standing on the spot takes a supply at once.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <memory>

namespace
{
// Fixture that calls the supply roll directly on hand-made room records, so no room has to be
// streamed in. Saved data goes to a temporary directory, and world seed 123 makes positions and
// claim keys repeatable.
class RoomSuppliesTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(Saved.IsValid());
		// The switch has to be in place before the base SetUp runs, so that everything asking for
		// the saved directory gets the temporary one.
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString(TEXT("-SavedDir=")) + Saved.Path());
		FLevelGeneratorTest::SetUp();
		Water = NewObject<UOstrelItem>(GetTransientPackage(), TEXT("SupplyWater"));
		Water->ItemId = FName(TEXT("supply_water"));
		Water->MaxStackSize = 10;
		Stone = NewObject<UOstrelItem>(GetTransientPackage(), TEXT("SupplyStone"));
		Stone->ItemId = FName(TEXT("supply_stone"));
		Generator->WorldSeed = 123;
		UseSupplies();
	}

	// One water per room, in every room: the generator's copies of the theme's item settings.
	void UseSupplies() const
	{
		FOstrelItemCache& Items = Generator->ThemeCache.Items;
		Items.bSpawnItems = true;
		Items.ItemSpawnChancePerRoom = 1.0f;
		Items.ItemSpawnChanceMultiplier = 1.0f;
		Items.MaxItemsPerRoom = 1;
		Items.SpawnableItems = {{TSoftObjectPtr<UOstrelItem>(Water), 1.0f}};
	}

	void TearDown() override
	{
		// The base class is torn down first, while the command line still points to the temporary
		// directory. The directory itself goes last, with the fixture's members.
		FLevelGeneratorTest::TearDown();
		CommandLine.reset();
	}

	// A room record of the cell on the active layer with one wide walkable floor whose top is at FloorZ.
	FRoomData MakeRoom(int32 X, int32 Y, double FloorZ) const
	{
		FRoomData Room;
		Room.GridX = X;
		Room.GridY = Y;
		Room.LayerIndex = Generator->GetActiveLayerIndex();
		UBoxComponent* Floor = NewObject<UBoxComponent>(Generator);
		Floor->SetBoxExtent(FVector(50000.0, 50000.0, 10.0));
		// The box centre lies one half-height below the requested top: for FloorZ 10000 it sits at
		// 9990 and its upper face at 10000. The half-width of 50000 puts floor under all the cells
		// used here.
		Floor->SetWorldLocation(FVector(0.0, 0.0, FloorZ - 10.0));
		Floor->SetCollisionProfileName(TEXT("BlockAll"));
		// The tag marks the box as generated floor, and the blocking profile lets collision
		// queries find it.
		Floor->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
		Floor->RegisterComponent();
		Room.CollisionBoxes.Add(Floor);
		return Room;
	}

	// The room corner is a plain multiple of the room size, so cell 6 starts at X = 6 * RoomSize.
	// The active layer also matters here and must match the room record.
	void Roll(int32 X, int32 Y, FRoomData& Room, double FloorZ = 0.0) const
	{
		Generator->SpawnRoomSupplies(X, Y, FVector(X * Generator->RoomSize, Y * Generator->RoomSize, FloorZ), 2.0f, Room);
	}

	// Returns null for no supply and for more than one, so a null check on the result also
	// verifies the count.
	static AOstrelItemPickup* Only(const FRoomData& Room)
	{
		return Room.GeneratedSupplies.Num() == 1 ? Cast<AOstrelItemPickup>(Room.GeneratedSupplies[0].Get()) : nullptr;
	}

	int32 LivePickups() const
	{
		// The generator's list holds weak pointers, and a destroyed actor can stay reachable for a
		// while. Entries that are stale or already being destroyed are not counted.
		int32 Count = 0;
		for (const TWeakObjectPtr<AOstrelItemPickup>& Pickup : Generator->SpawnedItemPickups)
		{
			Count += Pickup.IsValid() && !Pickup->IsActorBeingDestroyed() ? 1 : 0;
		}
		return Count;
	}

	// Follows the saved directory, so claims written by a test land where the generator looks for
	// them.
	FString ClaimDirectory() const { return FOstrelServerStore::GetLootClaimDirectory(FPaths::ProjectSavedDir()); }

	PlatformTest::FScopedTempDir Saved;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
	UOstrelItem* Water = nullptr;
	UOstrelItem* Stone = nullptr;
};

TEST_F(RoomSuppliesTest, ACellRollsOnceAndItsSupplyRestsOnTheFloorInsideTheRoomBand)
{
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	AOstrelItemPickup* Pickup = Only(Room);
	ASSERT_NE(Pickup, nullptr);
	EXPECT_EQ(LivePickups(), 1);
	EXPECT_EQ(Pickup->ItemData.Get(), Water);
	EXPECT_EQ(Pickup->StackCount, 1);
	// A durability of -1 is what a freshly rolled supply carries. The restore test below uses 17
	// to tell a kept supply from a new one.
	EXPECT_FLOAT_EQ(Pickup->Durability, -1.0f);
	EXPECT_TRUE(Pickup->GetClaimKey().IsEmpty()) << "only a dedicated server claims supplies";
	const FVector Location = Pickup->GetActorLocation();
	EXPECT_NEAR(Location.Z, 2.0, 1e-3) << "two centimetres above the floor";
	const double Size = Generator->RoomSize;
	// The supply stays 15 percent of a room away from each side, so in cell 6 its X lies between
	// 6.15 and 6.85 room sizes. The small tolerance absorbs rounding.
	EXPECT_GE(Location.X, 6.0 * Size + 0.15 * Size - 1e-3);
	EXPECT_LE(Location.X, 6.0 * Size + 0.85 * Size + 1e-3);
	EXPECT_GE(Location.Y, 0.15 * Size - 1e-3);
	EXPECT_LE(Location.Y, 0.85 * Size + 1e-3);
	EXPECT_DOUBLE_EQ(Pickup->GetActorRotation().Pitch, 0.0);

	Roll(6, 0, Room);
	EXPECT_EQ(Room.GeneratedSupplies.Num(), 1) << "a loaded cell never rolls twice";
	EXPECT_EQ(LivePickups(), 1);

	// After a level change the same cell rolls the same supply again.
	const FVector First = Location;
	Generator->ClearLevel();
	// The actor is only marked for destruction here, so the old pointer can still be asked about
	// it.
	EXPECT_TRUE(Pickup->IsActorBeingDestroyed()) << "clearing the level removes its supplies";
	EXPECT_TRUE(Generator->SpawnedItemPickups.IsEmpty());
	FRoomData Again = MakeRoom(6, 0, 0.0);
	// The position depends on seed, cell and layer and not on earlier rolls, so clearing the level
	// and rolling again gives the same spot.
	Roll(6, 0, Again);
	ASSERT_NE(Only(Again), nullptr);
	EXPECT_TRUE(Only(Again)->GetActorLocation().Equals(First, 1e-6));

	// The same cell of another layer has its own roll.
	Generator->SetActiveLayer(1);
	FRoomData Upper = MakeRoom(6, 0, 10000.0);
	Roll(6, 0, Upper, 10000.0);
	Generator->RestoreActiveLayer();
	ASSERT_NE(Only(Upper), nullptr);
	EXPECT_NEAR(Only(Upper)->GetActorLocation().Z, 10002.0, 1e-3);
	// One supply lives on each layer, so the second roll did not replace the first.
	EXPECT_EQ(LivePickups(), 2);
}

TEST_F(RoomSuppliesTest, ItemListsDecideWhetherACellCountsAsRolled)
{
	FOstrelItemCache& Items = Generator->ThemeCache.Items;
	// This must be a copy: Items refers to the live cache, and its list is emptied next.
	const TMap<TSoftObjectPtr<UOstrelItem>, float> Listed = Items.SpawnableItems;
	FRoomData Room = MakeRoom(2, 3, 0.0);

	Items.SpawnableItems.Empty();
	Roll(2, 3, Room);
	EXPECT_FALSE(Generator->RolledSupplyCells.Contains(FOstrelStreamingCell{2, 3, 0})) << "nothing to roll leaves the cell unrolled";

	// The empty list left no mark, so this call really reaches the roll. A list with entries uses
	// up the cell's roll even when no entry can win.
	Items.SpawnableItems = {{TSoftObjectPtr<UOstrelItem>(Water), 0.0f}, {TSoftObjectPtr<UOstrelItem>(Stone), -2.0f}};
	Roll(2, 3, Room);
	EXPECT_TRUE(Generator->RolledSupplyCells.Contains(FOstrelStreamingCell{2, 3, 0}));
	EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty()) << "weights of zero or below give nothing";

	Items.SpawnableItems = Listed;
	Roll(2, 3, Room);
	EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty()) << "the cell's roll was taken";

	// A chance of zero is a roll that gave nothing, so this cell is marked too.
	Items.ItemSpawnChancePerRoom = 0.0f;
	FRoomData Other = MakeRoom(4, 4, 0.0);
	Roll(4, 4, Other);
	EXPECT_TRUE(Other.GeneratedSupplies.IsEmpty());
	EXPECT_TRUE(Generator->RolledSupplyCells.Contains(FOstrelStreamingCell{4, 4, 0}));
}

TEST_F(RoomSuppliesTest, SuppliesStayOutOfTheWaterUnlessTheThemeAllowsIt)
{
	Theme->bSpawnWater = true;
	Theme->WaterHeight = 50.0f;
	Generator->ApplyTheme();
	// Applying the theme fills the cache anew, so the test's item settings have to be written
	// again.
	UseSupplies();
	ASSERT_TRUE(Generator->bLevelHasWater);
	FRoomData Room = MakeRoom(5, 5, 0.0);
	Roll(5, 5, Room);
	EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty()) << "every probe finds the floor 50 cm under water";

	// Clearing forgets which cells have rolled, so cell (5, 5) gets a fresh roll with the changed
	// setting.
	Generator->ClearLevel();
	Generator->ThemeCache.Items.bItemsCanSpawnInWater = true;
	FRoomData Wet = MakeRoom(5, 5, 0.0);
	Roll(5, 5, Wet);
	EXPECT_EQ(Wet.GeneratedSupplies.Num(), 1);
}

TEST_F(RoomSuppliesTest, AnUnloadedSupplyComesBackExactlyAsItWasLeft)
{
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	AOstrelItemPickup* Pickup = Only(Room);
	ASSERT_NE(Pickup, nullptr);
	// None of these values is one that a fresh roll would give, so a supply that was rolled again
	// instead of restored fails the checks below.
	Pickup->StackCount = 2;
	Pickup->Durability = 17.0f;
	Pickup->bCanPickup = false;
	Pickup->SetActorScale3D(FVector(1.5, 1.0, 0.5));
	const FTransform Left = Pickup->GetRootComponent()->GetComponentTransform();

	// A stack a player dropped belongs to no room.
	AOstrelItemPickup* Dropped = World->SpawnActor<AOstrelItemPickup>(FVector(4900.0, 400.0, 2.0), FRotator::ZeroRotator);
	ASSERT_NE(Dropped, nullptr);
	Dropped->InitializePickup(Water, 1, 9.0f);

	// Several rounds reveal a transform that drifts a little with each save and restore.
	for (int32 Cycle = 0; Cycle < 5; ++Cycle)
	{
		Generator->StashRoomSupplies(Room);
		EXPECT_TRUE(Pickup->IsActorBeingDestroyed());
		EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty());
		EXPECT_TRUE(Generator->SpawnedItemPickups.IsEmpty());
		// The pointer leads into the map and holds only until the next roll removes the entry, so
		// it is fetched again in each round.
		const TArray<FOstrelDormantSupply>* Records = Generator->DormantSupplies.Find(FOstrelStreamingCell{6, 0, 0});
		ASSERT_NE(Records, nullptr);
		EXPECT_EQ(Records->Num(), 1);
		EXPECT_FALSE(Dropped->IsActorBeingDestroyed());

		Roll(6, 0, Room);
		// Stashing destroyed the former actor. The restored supply is a new one, and the pointer
		// has to be replaced before the next round.
		Pickup = Only(Room);
		ASSERT_NE(Pickup, nullptr) << "cycle " << Cycle;
		EXPECT_FALSE(Generator->DormantSupplies.Contains(FOstrelStreamingCell{6, 0, 0}));
		EXPECT_TRUE(Pickup->GetRootComponent()->GetComponentTransform().Equals(Left, 1e-4));
		EXPECT_EQ(Pickup->StackCount, 2);
		EXPECT_FLOAT_EQ(Pickup->Durability, 17.0f);
		EXPECT_FALSE(Pickup->bCanPickup);
		EXPECT_EQ(LivePickups(), 1);
	}

	// A supply taken while loaded leaves nothing to restore.
	Pickup->Destroy();
	Generator->StashRoomSupplies(Room);
	Roll(6, 0, Room);
	EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty());
	EXPECT_FALSE(Generator->DormantSupplies.Contains(FOstrelStreamingCell{6, 0, 0}));
}

TEST_F(RoomSuppliesTest, StreamingStashesTheSuppliesOfUnloadedRoomsAndClearingForgetsThem)
{
	// With a radius of one, cell (6, 0) is out of range and becomes due for unloading.
	Generator->RenderRadius = 1;
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	AOstrelItemPickup* Pickup = Only(Room);
	ASSERT_NE(Pickup, nullptr);
	const int64 Key = AOstrelLevelGenerator::MakeRoomKey(6, 0, 0);
	// The record is entered under its key by hand, so the unload pass treats it like a streamed
	// room and has to stash its supplies itself.
	Generator->LoadedRooms.Add(Key, Room);
	Generator->UpdateRoomUnloadSet(false);
	EXPECT_FALSE(Generator->LoadedRooms.Contains(Key));
	EXPECT_TRUE(Pickup->IsActorBeingDestroyed());
	ASSERT_TRUE(Generator->DormantSupplies.Contains(FOstrelStreamingCell{6, 0, 0}));

	Generator->ClearLevel();
	EXPECT_TRUE(Generator->DormantSupplies.IsEmpty());
	// Both the sleeping records and the roll marks must go. A mark left behind would keep the cell
	// empty in the next level.
	EXPECT_TRUE(Generator->RolledSupplyCells.IsEmpty());
}

TEST_F(RoomSuppliesTest, ADedicatedServerClaimsEverySupplyAndNeverReturnsATakenOne)
{
	// The net mode must be set before the roll, because a supply gets its claim key when it
	// spawns.
	World->SetNetMode(NM_DedicatedServer);
	Theme->LevelId = EOstrelLevelId::Custom;
	Theme->CustomLevelId = FName(TEXT("OtherLevel"));
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	AOstrelItemPickup* Pickup = Only(Room);
	ASSERT_NE(Pickup, nullptr);
	// The key holds the world seed 123, then the level name preceded by its length (10 letters in
	// OtherLevel), then the cell. A changed format would no longer match claims already on disk.
	EXPECT_EQ(Pickup->GetClaimKey().ToUtf8(), "2:123:10:OtherLevel:6:0:0");
	EXPECT_EQ(Pickup->GetClaimDirectory(), FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("ServerState"), TEXT("LootClaims")));

	// Taken while its room sleeps: the record goes and the supply never comes back.
	Generator->StashRoomSupplies(Room);
	FString Error;
	// Writing the claim by hand stands for a collected supply. The restore has to check the store
	// again and not trust the record alone.
	ASSERT_TRUE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), TEXT("2:123:10:OtherLevel:6:0:0"), Error)) << Error.ToUtf8();
	Roll(6, 0, Room);
	EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty());
	EXPECT_FALSE(Generator->DormantSupplies.Contains(FOstrelStreamingCell{6, 0, 0}));

	// Nor after a level change or a restart: the claimed slot of the same roll stays empty.
	Generator->ClearLevel();
	FRoomData Again = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Again);
	EXPECT_TRUE(Again.GeneratedSupplies.IsEmpty());
	// A claimed result still uses up the roll, so the cell is not tried again while the level
	// lasts.
	EXPECT_TRUE(Generator->RolledSupplyCells.Contains(FOstrelStreamingCell{6, 0, 0}));
}

TEST_F(RoomSuppliesTest, AnUnreadableClaimStopsTheServerAndSpawnsNothing)
{
	World->SetNetMode(NM_DedicatedServer);
	// The key is built from the same seed, level and cell as the coming roll, so the damaged file
	// lies exactly where the roll looks.
	const FString Key = FOstrelServerStore::MakeLootClaimKey(123, Theme->GetStableLevelId(), 6, 0, 0);
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("not this claim"), *FOstrelServerStore::MakeClaimFilePath(ClaimDirectory(), Key)));
	// The tick is switched on first, so that finding it off at the end proves the failure did it.
	Generator->SetActorTickEnabled(true);
	ASSERT_TRUE(Generator->IsActorTickEnabled());

	// The capture has to exist before the roll, so that the exit request is recorded in it.
	const FExitRequestCapture Exits;
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty());
	ASSERT_TRUE(Exits.WasRequested());
	// The server asks for an ordinary shutdown, not a forced one, and reports failure through
	// return code 1.
	EXPECT_FALSE(Exits.GetLastRequest().bForce);
	EXPECT_EQ(Exits.GetLastRequest().ReturnCode, 1);
	EXPECT_FALSE(Generator->IsActorTickEnabled());
}

TEST_F(RoomSuppliesTest, AnUnreadableClaimOfADormantSupplyStopsTheServerAndKeepsTheRecord)
{
	World->SetNetMode(NM_DedicatedServer);
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	AOstrelItemPickup* Pickup = Only(Room);
	ASSERT_NE(Pickup, nullptr);
	// The key is copied before stashing, which destroys the pickup that carries it.
	const FString Key = Pickup->GetClaimKey();
	Generator->StashRoomSupplies(Room);
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("damaged"), *FOstrelServerStore::MakeClaimFilePath(ClaimDirectory(), Key)));

	const FExitRequestCapture Exits;
	Roll(6, 0, Room);
	EXPECT_TRUE(Room.GeneratedSupplies.IsEmpty());
	EXPECT_EQ(Exits.GetLastRequest().ReturnCode, 1);
	EXPECT_FALSE(Generator->IsActorTickEnabled());
	// A readable claim deletes the record, but an unreadable one says nothing about whether the
	// supply was taken. The record therefore stays, and the supply is neither lost nor handed out
	// twice.
	EXPECT_TRUE(Generator->DormantSupplies.Contains(FOstrelStreamingCell{6, 0, 0}));
}

TEST_F(RoomSuppliesTest, AListenServersSuppliesRestoreWithoutAnyClaimCheck)
{
	World->SetNetMode(NM_ListenServer);
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	ASSERT_NE(Only(Room), nullptr);
	// Without a claim key there is nothing to look up, so the restore below cannot fail on the
	// claim store.
	EXPECT_TRUE(Only(Room)->GetClaimKey().IsEmpty());
	Generator->StashRoomSupplies(Room);
	const FExitRequestCapture Exits;
	Roll(6, 0, Room);
	EXPECT_NE(Only(Room), nullptr);
	EXPECT_FALSE(Exits.WasRequested());
}

TEST_F(RoomSuppliesTest, APlayerStandingWhereASupplyAppearsTakesIt)
{
	FRoomData Room = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Room);
	ASSERT_NE(Only(Room), nullptr);
	// The first roll only finds out where the supply will appear. After clearing, the same seed
	// and cell give the same spot, and the player can be placed there beforehand.
	const FVector Spot = Only(Room)->GetActorLocation();
	Generator->ClearLevel();

	// The player is spawned 90 above the spot, so that the body and not the feet is centred there
	// and the capsule overlaps the supply.
	AOstrelPlayer* Player = World->SpawnActor<AOstrelPlayer>(Spot + FVector(0.0, 0.0, 90.0), FRotator::ZeroRotator);
	ASSERT_NE(Player, nullptr);
	Player->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	ASSERT_TRUE(Player->CanAcceptGameplayInput());
	FRoomData Again = MakeRoom(6, 0, 0.0);
	Roll(6, 0, Again);
	// The overlap fires while the supply is still being spawned, so its item has to be set before
	// that point or the player would receive nothing.
	EXPECT_EQ(Player->Inventory->CountItemsOfType(Water), 1) << "the overlap of the appearing supply knows its item";
	// A supply taken during its own spawn must not be entered in the room's list afterwards, or a
	// later stash would deal with an item the player already holds.
	EXPECT_TRUE(Again.GeneratedSupplies.IsEmpty());
	EXPECT_EQ(LivePickups(), 0);
}
} // namespace
