// Generated supplies survive room streaming on the server: one roll per cell; an unloaded room's uncollected supply
// becomes one small dormant record and returns exactly as it was; consumed supplies never return, not even when the
// claim was taken while the room slept; layers are independent; another player's presence keeps a room of their
// layer loaded; clearing the level empties the dormant store.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
const TCHAR* const SupplyPath = TEXT("/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater");
// Repeated because each pass compares with the state taken before the first unload, so small drift
// or leftover records would add up and show.
constexpr int32 StreamingCycles = 20;

// A room record of the cell and layer standing on one wide walkable floor whose top is at FloorZ.
FRoomData MakeRoom(AOstrelLevelGenerator& Generator, int32 GridX, int32 LayerIndex, double FloorZ)
{
	// GridY keeps its default, and the callers rely on that being row 0 when they look the room up
	// by key.
	FRoomData Room;
	Room.GridX = GridX;
	Room.LayerIndex = LayerIndex;
	UBoxComponent* Floor = NewObject<UBoxComponent>(&Generator);
	// The extent is half the size, so the box is 20 units thick. With FloorZ 10000 its centre sits
	// at 9990 and its top at 10000.
	Floor->SetBoxExtent(FVector(50000.0, 50000.0, 10.0));
	Floor->SetWorldLocation(FVector(0.0, 0.0, FloorZ - 10.0));
	Floor->SetCollisionProfileName(TEXT("BlockAll"));
	Floor->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
	Floor->RegisterComponent();
	Room.CollisionBoxes.Add(Floor);
	return Room;
}

// Puts the room back among the loaded ones and lets the unload pass run at once.
void UnloadIfUnwanted(AOstrelLevelGenerator& Generator, const FRoomData& Room)
{
	// The map stores a copy and replaces an entry with the same key. The caller's record is
	// therefore untouched by the unload and still lists the supplies of the previous stay.
	Generator.LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(Room.GridX, Room.GridY, Room.LayerIndex), Room);
	Generator.UpdateRoomUnloadSet(false);
}

// Entries are weak and may outlast their actor, and an actor being destroyed may still resolve, so
// both conditions are tested.
int32 LivePickups(const AOstrelLevelGenerator& Generator)
{
	int32 Count = 0;
	for (const TWeakObjectPtr<AOstrelItemPickup>& Pickup : Generator.SpawnedItemPickups)
	{
		Count += Pickup.IsValid() && !Pickup->IsActorBeingDestroyed() ? 1 : 0;
	}
	return Count;
}

// Takes the first live entry in array order and is used where one live pickup is expected. Returns
// null when there is none.
AOstrelItemPickup* FirstLivePickup(const AOstrelLevelGenerator& Generator)
{
	for (const TWeakObjectPtr<AOstrelItemPickup>& Pickup : Generator.SpawnedItemPickups)
	{
		if (Pickup.IsValid() && !Pickup->IsActorBeingDestroyed())
		{
			return Pickup.Get();
		}
	}
	return nullptr;
}

bool SameTransform(const FTransform& A, const FTransform& B)
{
	return A.GetLocation().Equals(B.GetLocation(), Tolerance) && A.GetScale3D().Equals(B.GetScale3D(), Tolerance) &&
		   A.Rotator().Equals(B.Rotator(), Tolerance);
}

// A null pointer counts as gone. The actor must not have been garbage collected yet, because
// IsValid reads the object's own flags.
bool IsGone(const AActor* Actor)
{
	return !IsValid(Actor) || Actor->IsActorBeingDestroyed();
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLootStreamingTest, "Ostrel.Foundation.LootStreaming", OstrelChecks::EditorCheckFlags)

bool FOstrelLootStreamingTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	UOstrelItem* Supply = LoadAsset<UOstrelItem>(SupplyPath);
	if (!TestNotNull(TEXT("Survival supply is an authored restorable asset"), Supply) || !Generator)
	{
		return true;
	}
	TestFalse(TEXT("Supply has a world mesh"), Supply->WorldMesh.IsNull());
	TestFalse(TEXT("Supply has an inventory icon"), Supply->Icon.IsNull());
	// A reference into the generator's own cache, so the settings below take effect on it
	// directly.
	FOstrelItemCache& Items = Generator->ThemeCache.Items;
	Items.bSpawnItems = true;
	// A certain chance, a limit of one and a single candidate make the roll predictable: a cell's
	// first roll gives one pickup of this supply.
	Items.ItemSpawnChancePerRoom = 1.0f;
	Items.ItemSpawnChanceMultiplier = 1.0f;
	Items.MaxItemsPerRoom = 1;
	Items.SpawnableItems = {{TSoftObjectPtr<UOstrelItem>(Supply), 1.0f}};
	// With radius 1 around cell (0, 0), cell 6 lies far outside the wanted area and the unload
	// pass drops it unless a player holds it.
	Generator->RenderRadius = 1;
	Generator->SetStreamingCentre(0, 0);

	// The first roll, and a second call that must not roll again.
	FRoomData RoomA = MakeRoom(*Generator, 6, 0, 0.0);
	Generator->SpawnRoomSupplies(6, 0, FVector::ZeroVector, 0.0f, RoomA);
	TestEqual(TEXT("First roll creates one pickup"), LivePickups(*Generator), 1);
	Generator->SpawnRoomSupplies(6, 0, FVector::ZeroVector, 0.0f, RoomA);
	TestEqual(TEXT("A loaded cell never duplicates its roll"), LivePickups(*Generator), 1);

	AOstrelItemPickup* Pickup = FirstLivePickup(*Generator);
	if (!Pickup)
	{
		return true;
	}
	// Values a fresh roll would not be expected to give, so a restored pickup can be told from a
	// newly rolled one.
	Pickup->StackCount = 2;
	Pickup->Durability = 17.0f;
	Pickup->bCanPickup = false;
	const FTransform Left = Pickup->GetActorTransform();
	// Spawned directly in the world and not through the generator, so it is missing from
	// SpawnedItemPickups and the unload pass must leave it alone.
	AOstrelItemPickup* Dropped = World->SpawnActor<AOstrelItemPickup>(FVector(-3000.0, -3000.0, 2.0), FRotator::ZeroRotator);
	if (Dropped)
	{
		Dropped->InitializePickup(Supply, 1, 9.0f);
	}

	const FOstrelStreamingCell CellA{6, 0, 0};
	for (int32 Cycle = 0; Cycle < StreamingCycles && Pickup; ++Cycle)
	{
		UnloadIfUnwanted(*Generator, RoomA);
		TestFalse(TEXT("Distant room is unloaded"), Generator->LoadedRooms.Contains(AOstrelLevelGenerator::MakeRoomKey(6, 0, 0)));
		TestTrue(TEXT("Unloaded supply actor is destroyed"), IsGone(Pickup));
		TestTrue(TEXT("Live generated actor references remain bounded"), Generator->SpawnedItemPickups.IsEmpty());
		// Points into the map, so it is valid only until the restore below removes the entry.
		const TArray<FOstrelDormantSupply>* Records = Generator->DormantSupplies.Find(CellA);
		TestTrue(TEXT("One lightweight record preserves uncollected supply"), Records && Records->Num() == 1);
		TestFalse(TEXT("Player-dropped supply is not owned by room streaming"), IsGone(Dropped));

		// RoomA still lists the destroyed actor, since the unload worked on the map's copy.
		// Emptying the list makes the record look like a newly built room.
		RoomA.GeneratedSupplies.Empty();
		// The same call that rolled the cell the first time now finds a dormant record and
		// restores it instead.
		Generator->SpawnRoomSupplies(6, 0, FVector::ZeroVector, 0.0f, RoomA);
		TestEqual(TEXT("Return restores exactly one actor"), LivePickups(*Generator), 1);
		TestFalse(TEXT("Restored record leaves dormant storage"), Generator->DormantSupplies.Contains(CellA));
		// The previous actor is destroyed, so the pointer is fetched again for the next pass and
		// for the consumption step after the loop.
		Pickup = FirstLivePickup(*Generator);
		if (!Pickup)
		{
			break;
		}
		TestTrue(TEXT("Restored supply retains its authoritative transform"), SameTransform(Pickup->GetActorTransform(), Left));
		TestEqual(TEXT("Restored stack is not rerolled"), Pickup->StackCount, 2);
		TestEqual(TEXT("Restored condition is not repaired"), Pickup->Durability, 17.0f, Tolerance);
		TestFalse(TEXT("Restored interaction availability is preserved"), Pickup->bCanPickup);
	}

	// A supply consumed while loaded leaves nothing behind.
	if (Pickup)
	{
		// Destroyed while its room is loaded, so the unload below finds nothing to put to sleep.
		Pickup->Destroy();
	}
	UnloadIfUnwanted(*Generator, RoomA);
	RoomA.GeneratedSupplies.Empty();
	Generator->SpawnRoomSupplies(6, 0, FVector::ZeroVector, 0.0f, RoomA);
	// Zero also shows that the cell is remembered as rolled: with a certain chance, a new roll
	// would have produced a pickup.
	TestEqual(TEXT("Consumed/destroyed supply is never restored"), LivePickups(*Generator), 0);

	// The same cell one layer up, with a claim, kept loaded by a player there and then taken while it sleeps.
	Generator->SetActiveLayer(1);
	FRoomData RoomB = MakeRoom(*Generator, 6, 1, 10000.0);
	// Same X and Y as the cell emptied on layer 0. A pickup appears only if the history of rolls
	// is kept per layer.
	Generator->SpawnRoomSupplies(6, 0, FVector(0.0, 0.0, 10000.0), 0.0f, RoomB);
	TestEqual(TEXT("Another level layer has independent supply"), LivePickups(*Generator), 1);
	AOstrelItemPickup* Claimed = FirstLivePickup(*Generator);
	{
		// The block keeps the claim directory alive for as long as the pickup, the dormant record
		// and the restore need it.
		const FCheckStorage Storage(TEXT("Automation/LootStreaming"));
		const FString Key = FOstrelServerStore::MakeLootClaimKey(123, TEXT("OtherLevel"), 6, 0, 0);
		if (Claimed)
		{
			Claimed->SetLootClaim(Storage.GetDirectory(), Key);
		}
		// An X of 6.5 tiles is the middle of cell 6; with a tile size of 1000 it would be 6500.
		AOstrelPlayer* Player =
			World->SpawnActor<AOstrelPlayer>(FVector(6.5 * Generator->RoomSize, 0.0, 10000.0), FRotator::ZeroRotator);
		if (Player)
		{
			// The player is entered in both lists: the pawn list gives the position and the theme
			// state gives the layer, here 1.
			Generator->AllPlayerPawns.Add(Player);
			FPlayerThemeState State;
			State.PlayerPawn = Player;
			State.LayerIndex = 1;
			Generator->PlayerThemeStates.Add(State);
		}
		UnloadIfUnwanted(*Generator, RoomB);
		TestTrue(TEXT("Another nearby player keeps their own layer's supplies loaded"),
			Generator->LoadedRooms.Contains(AOstrelLevelGenerator::MakeRoomKey(6, 0, 1)));
		TestFalse(TEXT("Retained supply actor remains live"), IsGone(Claimed));

		// The streaming centre is still cell (0, 0), so once this player is gone nothing holds the
		// room.
		Generator->AllPlayerPawns.Empty();
		Generator->PlayerThemeStates.Empty();
		// The room is still among the loaded ones from the previous pass, so it is not added
		// again.
		Generator->UpdateRoomUnloadSet(false);
		FString Error;
		// Written straight to the store after the supply went to sleep. The dormant record cannot
		// know of it, so the restore has to read the claim again.
		TestTrue(TEXT("Durable claim commits while representation is dormant"),
			FOstrelServerStore::WriteLootClaim(Storage.GetDirectory(), Key, Error));
		RoomB.GeneratedSupplies.Empty();
		Generator->SpawnRoomSupplies(6, 0, FVector(0.0, 0.0, 10000.0), 0.0f, RoomB);
		TestEqual(TEXT("Durable consumption prevents dormant actor recreation"), LivePickups(*Generator), 0);
		TestFalse(TEXT("Claimed dormant representation is discarded"), Generator->DormantSupplies.Contains(FOstrelStreamingCell{6, 0, 1}));
	}

	// Level teardown with a supply asleep.
	FRoomData RoomC = MakeRoom(*Generator, 9, 1, 0.0);
	// Cell 9 has not been rolled before, so this gives a fresh supply to put to sleep.
	Generator->SpawnRoomSupplies(9, 0, FVector::ZeroVector, 0.0f, RoomC);
	// Called directly instead of through the unload pass, so RoomC never has to be among the
	// loaded rooms.
	Generator->StashRoomSupplies(RoomC);
	// Without this check the last one would also pass on a store that had been empty all along.
	TestFalse(TEXT("Teardown starts with an uncollected dormant supply"), Generator->DormantSupplies.IsEmpty());
	Generator->RestoreActiveLayer();
	Generator->SetGeneratorInitialized(true);
	Generator->ClearLevel();
	TestTrue(TEXT("Level teardown clears dormant storage"), Generator->DormantSupplies.IsEmpty());
	return true;
}
