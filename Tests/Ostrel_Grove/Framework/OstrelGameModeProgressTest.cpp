/*
 * Checks how the game mode turns a player's state into numbered saves and a profile reply back
 * into player state. One path runs from pawn, inventory and generator through a snapshot to a
 * record file and a post; the other hands a built reply to HandleProfileResponse and looks at the
 * life, revision, items and placement that follow. The two fixtures build on each other: the first
 * has a player with a life and a revision, the second takes both away so that a profile has to
 * grant them. Those two map entries link the paths, because no snapshot is made without them.
 */
#include "Ostrel_Grove/Framework/OstrelGameModePersistenceTestFixture.h"

#include "Core/Json/JsonSerializer.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Http/HttpResponse.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

#include <fstream>

namespace
{
// The tests rely on this item's stack limit of 10: a stored count of 12 comes back as 10, and 14
// added units need more than one stack.
const TCHAR* const AlmondWaterPath = TEXT("/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater");

// A living player in a seeded world (seed 4242), standing in a Level 0 theme of 800-unit rooms.
class FGameModeProgressTest : public FOstrelGameModePersistenceTest
{
protected:
	void SetUp() override
	{
		FOstrelGameModePersistenceTest::SetUp();
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		// The seed and its ready flag are set by hand, which is enough for a snapshot. The test
		// that travels for real calls SeedWorld itself.
		Generator->WorldSeed = 4242;
		Generator->bWorldSeedReady = true;
		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->RoomSize = 800.0f;
		// This entry is how the generator knows which level the pawn is in; without it no snapshot
		// is taken.
		FPlayerThemeState State;
		State.PlayerPawn = Pawn;
		State.CurrentTheme = Theme;
		Generator->PlayerThemeStates.Add(State);

		// Life 3 and revision 40 are the starting point for the numbers below: a save takes the
		// stored revision plus one, so the first body carries 41.
		GameMode->PlayerLifeIds.Add(PC, 3);
		GameMode->PlayerSaveRevisions.Add(PC, 40);
		Pawn->SetActorLocation(FVector(120.0, -80.0, 92.0));
		// Without an answer the first save stays in flight and its record stays on disk, so tests
		// can count the files and see later saves wait behind it.
		Fake->SetRouteReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::NeverAnswer());
	}

	// The body of the newest save post.
	TSharedPtr<FJsonObject> LastSaveBody() const
	{
		// The result is null when nothing was posted or the content does not parse, so callers
		// first assert the body or the number of posts.
		const FFakeHttpRequestRecord* Post = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("save")));
		TSharedPtr<FJsonObject> Body;
		if (Post)
		{
			FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Post->GetContentAsString()), Body);
		}
		return Body;
	}

	// Hands the game mode a profile reply as the HTTP client would.
	void ReplyToProfile(int32 Code, const FString& Content, bool bConnected = true)
	{
		// Stays null for a lost connection, in which case the code and content are not used.
		FHttpResponsePtr Response;
		if (bConnected)
		{
			FHttpTransportReply Reply;
			Reply.bConnected = true;
			Reply.ResponseCode = Code;
			// The body is passed as UTF-8 bytes, the form in which it would arrive over the wire.
			for (const char Byte : Content.ToUtf8())
			{
				Reply.Content.Add(static_cast<uint8>(Byte));
			}
			Response = MakeShared<FHttpResponse>(URL(TEXT("profile")), std::move(Reply));
		}
		// Called directly and not through the transport, so its effects can be checked on return
		// without pumping.
		GameMode->HandleProfileResponse(PC, TEXT("Ann"), Response, bConnected);
	}

	AOstrelLevelGenerator* Generator = nullptr;
	UOstrelLevelTheme* Theme = nullptr;
};

TEST_F(FGameModeProgressTest, SnapshotPostsTheNextRevisionWithThePlayersPose)
{
	// A maximum of zero leaves nothing to divide by when stamina is turned into a percentage; the
	// save must then say 100.
	Pawn->MaxStamina = 0.0f;
	Pawn->CurrentSanity = 25.0f;
	GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
	GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
	Pump(0.1);

	ASSERT_EQ(Posts(TEXT("save")), 1) << "the second save waits on disk for the first one's reply";
	EXPECT_EQ(GameMode->PlayerSaveRevisions.FindRef(PC), 42) << "two bodies in one frame carry consecutive revisions";
	const TSharedPtr<FJsonObject> Body = LastSaveBody();
	ASSERT_TRUE(Body.IsValid());
	// The revision is taken when a body is built, not when it is posted: the first call moved 40
	// to 41, the second moved 41 to 42, and only the first body has been sent.
	EXPECT_EQ(Body->GetNumberField(TEXT("revision")), 41.0);
	EXPECT_EQ(Body->GetNumberField(TEXT("life_id")), 3.0);
	EXPECT_EQ(Body->GetStringField(TEXT("account_id")).ToUtf8(), "acc-1");
	EXPECT_EQ(Body->GetStringField(TEXT("last_level_id")).ToUtf8(), "Level0");
	EXPECT_EQ(Body->GetNumberField(TEXT("stamina")), 100.0) << "no maximum reads as full";
	EXPECT_EQ(Body->GetNumberField(TEXT("sanity")), 25.0);
	const TSharedPtr<FJsonObject> Checkpoint = Body->GetObjectField(TEXT("checkpoint"));
	ASSERT_TRUE(Checkpoint.IsValid());
	EXPECT_EQ(Checkpoint->GetNumberField(TEXT("world_seed")), 4242.0);
	EXPECT_EQ(Checkpoint->GetNumberField(TEXT("x")), 120.0);
	EXPECT_EQ(Checkpoint->GetNumberField(TEXT("room_size")), 800.0);
	// The second save gets a record of its own because the first is already in flight and its body
	// must not change.
	EXPECT_EQ(CountRecordFiles(), 2u);
	EXPECT_TRUE(GameMode->HasPendingRecordForAccount(TEXT("acc-1")));
}

// Each case takes away one precondition from an otherwise complete setup, so a missing save can be
// traced to that one cause. The blank address shows that an address of spaces counts as none.
TEST_F(FGameModeProgressTest, NoSnapshotWithoutALifeASeededWorldOrAValidatedSession)
{
	struct FCase
	{
		// The actions capture the fixture and not its pointers, because every round replaces the
		// controller, pawn and generator before the action runs.
		const char* Name;
		TFunction<void()> Break;
	};
	const FCase Cases[] = {
		{"no life", [this]() { GameMode->PlayerLifeIds.Remove(PC); }},
		{"no revision", [this]() { GameMode->PlayerSaveRevisions.Remove(PC); }},
		{"unseeded world", [this]() { Generator->bWorldSeedReady = false; }},
		{"session not validated", [this]() { GameMode->AuthenticatedSessions.FindChecked(PC).bLoginDatabaseValidated = false; }},
		{"no account database", [this]() { GameMode->LoginDatabaseURL = TEXT("  "); }},
		{"pawn in no level", [this]() { Generator->PlayerThemeStates.Empty(); }},
	};
	for (const FCase& Case : Cases)
	{
		// The framework has already run SetUp once, so each round first takes that world down; the
		// last one is left to the framework. The temporary folder and the request log carry over
		// between rounds, which works because no case may write or post anything.
		TearDown();
		SetUp();
		Case.Break();
		GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
		Pump(0.1);
		EXPECT_EQ(Posts(TEXT("save")), 0) << Case.Name;
		EXPECT_EQ(CountRecordFiles(), 0u) << Case.Name;
	}
}

TEST_F(FGameModeProgressTest, PositionThatCouldNotBeRestoredIsNeverSaved)
{
	const FLogCapture Log;
	// An x of 200,000,000 units is far outside what a restore would accept, so the snapshot must
	// be refused when it is taken and not discovered at the next login.
	Pawn->SetActorLocation(FVector(2e8, 0.0, 92.0));
	GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
	EXPECT_TRUE(Log.Contains(TEXT("Your server position could not be saved safely.")));
	EXPECT_EQ(CountRecordFiles(), 0u);
	// A refused snapshot uses up no revision; the next valid one would still be 41.
	EXPECT_EQ(GameMode->PlayerSaveRevisions.FindRef(PC), 40);
}

TEST_F(FGameModeProgressTest, SnapshotThatCannotBeStoredEndsTheConnection)
{
	// The file takes the folder's name, so the record cannot be written. The player is then
	// disconnected, since anything done after this point could be lost.
	std::ofstream(Temp.Native() / "ServerPersistence") << "a file where the folder should be";
	const FLogCapture Log;
	GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
	EXPECT_TRUE(Log.Contains(TEXT("Server storage is unavailable. Progress cannot safely continue.")));
	EXPECT_TRUE(GameMode->bPersistenceBlocked);
}

TEST_F(FGameModeProgressTest, LevelSnapshotKeepsTheTrimmedLevelOnThePlayerState)
{
	// A level that is blank after trimming and a null controller are both ignored without leaving
	// a record.
	GameMode->RecordPlayerLevelSnapshot(PC, TEXT("   "));
	GameMode->RecordPlayerLevelSnapshot(nullptr, TEXT("Level2"));
	EXPECT_EQ(CountRecordFiles(), 0u);

	// The trimmed id has to reach both the player state and the saved body; otherwise a later
	// profile would name a level with spaces in it.
	GameMode->RecordPlayerLevelSnapshot(PC, TEXT("  Level2 "));
	EXPECT_EQ(PlayerState->GetLastKnownLevelId().ToUtf8(), "Level2");
	Pump(0.1);
	const TSharedPtr<FJsonObject> Body = LastSaveBody();
	ASSERT_TRUE(Body.IsValid());
	EXPECT_EQ(Body->GetStringField(TEXT("last_level_id")).ToUtf8(), "Level2");
}

TEST_F(FGameModeProgressTest, ProfileRepliesThatCannotBeAppliedEndTheConnection)
{
	struct FCase
	{
		bool bConnected;
		int32 Code;
		const TCHAR* Content;
		const TCHAR* Text;
	};
	// The rows follow a reply inward: connection, status code, JSON shape, field values, then the
	// level. "[1]" is valid JSON but an array, so it counts as an invalid profile. Stamina is a
	// percentage, which puts 100.5 just out of range.
	const FCase Cases[] = {
		{false, 0, TEXT(""), TEXT("Server progress could not be loaded. Please reconnect later.")},
		{true, 503, TEXT("{}"), TEXT("Server progress could not be loaded.")},
		{true, 200, TEXT("[1]"), TEXT("Server progress was invalid.")},
		{true, 200, TEXT("{\"life_id\":1,\"revision\":0,\"stamina\":100.5,\"sanity\":0,\"inventory\":[]}"),
			TEXT("Server inventory could not be loaded.")},
		// No level registry or theme answers this level on this server.
		{true, 200, TEXT("{\"level_id\":\"NoSuchLevel\",\"life_id\":1,\"revision\":0,\"stamina\":100,\"sanity\":0,\"inventory\":[]}"),
			TEXT("Your saved world is unavailable. Please reconnect after server maintenance.")},
	};
	for (const FCase& Case : Cases)
	{
		// SetUp gave the player life 3, which has to go first or the final check would find that
		// old entry.
		GameMode->PlayerLifeIds.Remove(PC);
		// A new capture for each case keeps a message from an earlier row from satisfying this
		// one.
		const FLogCapture Log;
		ReplyToProfile(Case.Code, Case.Content, Case.bConnected);
		EXPECT_TRUE(Log.Contains(FString(TEXT("Ostrel connection ended: ")) + Case.Text)) << FString(Case.Text).ToUtf8();
		EXPECT_FALSE(GameMode->PlayerLifeIds.Contains(PC)) << "a refused profile gives no life";
	}
}

TEST_F(FGameModeProgressTest, ProfileIdentityReachesThePlayerStateEvenWhenTheReplyIsRefused)
{
	// The life id of -1 gets the reply refused, yet the ids and the level must already be on the
	// player state. They are therefore applied whether or not the rest of the profile is accepted.
	ReplyToProfile(200, TEXT("{\"id\":\"P-7\",\"save_slot\":\"S-2\",\"level_id\":\"Level3\",\"life_id\":-1}"));
	EXPECT_EQ(PlayerState->GetProfileId().ToUtf8(), "P-7");
	EXPECT_EQ(PlayerState->GetSaveSlotId().ToUtf8(), "S-2");
	EXPECT_EQ(PlayerState->GetLastKnownLevelId().ToUtf8(), "Level3");
}

TEST_F(FGameModeProgressTest, EmptyPublicAddressLookupIsReported)
{
	// An address of spaces counts as empty, so no request is made and the public address stays
	// unresolved.
	GameMode->ServerPublicIPResolveURL = TEXT("  ");
	const FLogCapture Log;
	GameMode->ResolveServerPublicIP();
	EXPECT_TRUE(Log.Contains(TEXT("MasterServer: ServerPublicIPResolveURL is empty - all connections will be rejected"), ELogVerbosity::Error));
	EXPECT_FALSE(GameMode->bPublicIPResolved);
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
}
TEST_F(FGameModeProgressTest, PickupIsCommittedWithTheTakersSaveOnceAndNeverForTheDead)
{
	const FString ClaimDirectory = FOstrelServerStore::GetLootClaimDirectory(Temp.Path());
	const FString Key = FOstrelServerStore::MakeLootClaimKey(4242, TEXT("Level0"), 2, -1, 0);
	// Claim and save are committed as one step, so a crash cannot leave the supply taken without
	// the save that lists it, or the other way round.
	ASSERT_TRUE(GameMode->CommitLootClaimWithSave(PC, ClaimDirectory, Key));
	bool bClaimed = false;
	FString Error;
	// There are two answers here: the return value says whether the claim could be checked, and
	// bClaimed says whether the supply is taken.
	ASSERT_TRUE(FOstrelServerStore::ValidateLootClaim(ClaimDirectory, Key, bClaimed, Error)) << Error.ToUtf8();
	EXPECT_TRUE(bClaimed);
	EXPECT_EQ(CountRecordFiles(), 0u) << "the claim record is the durable copy";
	Pump(0.1);
	ASSERT_EQ(Posts(TEXT("save")), 1);
	EXPECT_EQ(LastSaveBody()->GetNumberField(TEXT("revision")), 41.0);

	// The body is built before the claim is tried, so this refusal still moves the revision from
	// 41 to 42. Revisions can therefore skip a number but are not used twice.
	EXPECT_FALSE(GameMode->CommitLootClaimWithSave(PC, ClaimDirectory, Key)) << "a supply is taken once";
	GameMode->DeadPlayerPawns.Add(Pawn);
	// The key differs from the first in its last number, so the refusal comes from the dead pawn
	// and not from an existing claim. It happens before a body is built, which is why the revision
	// stays at 42.
	EXPECT_FALSE(GameMode->CommitLootClaimWithSave(PC, ClaimDirectory, FOstrelServerStore::MakeLootClaimKey(4242, TEXT("Level0"), 2, -1, 1)));
	EXPECT_EQ(GameMode->PlayerSaveRevisions.FindRef(PC), 42) << "only the refused claim's body was built";
}

// Every inventory change is on disk at once with the stacks the inventory holds, so a crash loses none that the player
// saw; while the first save is in flight the later ones replace each other in one waiting record, so a client cannot
// make the server flood the account service.
TEST_F(FGameModeProgressTest, InventoryChangesAreDurableAtOnceAndWaitingSavesAreMerged)
{
	UOstrelItem* Water = LoadObject<UOstrelItem>(nullptr, AlmondWaterPath);
	ASSERT_NE(Water, nullptr);
	// The inventory starts saving its changes when its pawn begins play.
	Pawn->DispatchBeginPlay();
	ASSERT_EQ(Pawn->Inventory->AddItem(Water, 3, -1.0f), EInventoryResult::Success);
	Pump(0.1);
	ASSERT_EQ(Posts(TEXT("save")), 1);
	TSharedPtr<FJsonObject> Body = LastSaveBody();
	ASSERT_TRUE(Body.IsValid());
	TArray<TSharedPtr<FJsonValue>> Entries = Body->GetArrayField(TEXT("inventory"));
	ASSERT_EQ(Entries.Num(), 1);
	const TSharedPtr<FJsonObject> Entry = Entries[0]->AsObject();
	EXPECT_EQ(Entry->GetStringField(TEXT("asset")).ToUtf8(), FString(AlmondWaterPath).ToUtf8());
	EXPECT_EQ(Entry->GetStringField(TEXT("id")).ToUtf8(), Pawn->Inventory->Items[0].UniqueId.ToString(EGuidFormats::DigitsWithHyphens).ToUtf8());
	EXPECT_EQ(Entry->GetNumberField(TEXT("count")), 3.0);
	EXPECT_EQ(Entry->GetNumberField(TEXT("durability")), 0.0) << "stored profiles accept durability from 0 only";

	// The units the newest save on disk lists, as a restart would post it.
	const auto UnitsOnDisk = [this]()
	{
		// Records are compared by revision because a directory lists its files in no fixed order.
		// A result of -1 means that no readable save was found, which keeps that apart from a save
		// with an empty inventory, 0.
		double NewestRevision = -1.0;
		int32 Units = -1;
		for (const auto& File : std::filesystem::directory_iterator(PersistenceFolder()))
		{
			std::ifstream Stream(File.path());
			const std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
			TSharedPtr<FJsonObject> Record;
			TSharedPtr<FJsonObject> Saved;
			// Two parses are needed because the record stores the save's JSON as a string in its
			// "body" field. The order of the conditions matters: each document is read only after
			// its own parse succeeded.
			if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Text.c_str())), Record) ||
				!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Record->GetStringField(TEXT("body"))), Saved) ||
				Saved->GetNumberField(TEXT("revision")) < NewestRevision)
			{
				continue;
			}
			NewestRevision = Saved->GetNumberField(TEXT("revision"));
			Units = 0;
			for (const TSharedPtr<FJsonValue>& Value : Saved->GetArrayField(TEXT("inventory")))
			{
				Units += static_cast<int32>(Value->AsObject()->GetNumberField(TEXT("count")));
			}
		}
		return Units;
	};
	// Starting from 3 units, pass 0 must leave 4 on disk and pass 19 must leave 23. Nothing is
	// pumped inside the loop, so the record has to be written within the AddItem call itself.
	for (int32 Index = 0; Index < 20; ++Index)
	{
		Pawn->Inventory->AddItem(Water, 1, -1.0f);
		ASSERT_EQ(UnitsOnDisk(), 4 + Index) << "change " << Index << " is on disk before anything else runs";
		// A second kind of inventory change that leaves the number of units alone, so the newest
		// record must still list the same total.
		Pawn->Inventory->SwapSlots(0, 1);
	}
	// The service has not answered yet, so the first save is still in flight and the rest wait in one record.
	Pump(1.0);
	EXPECT_EQ(CountRecordFiles(), 2u) << "one record in flight, one waiting with the last change";
	EXPECT_EQ(Posts(TEXT("save")), 1) << "the waiting save is posted once the first is answered";
	EXPECT_EQ(UnitsOnDisk(), 23);
}

// The same player joining: the game instance's registry knows Level 0, and the generator's travel is a recorder.
class FGameModeProfileTest : public FGameModeProgressTest
{
protected:
	void SetUp() override
	{
		FGameModeProgressTest::SetUp();
		// The base fixture's life and revision would hide a profile that failed to grant its own.
		GameMode->PlayerLifeIds.Remove(PC);
		GameMode->PlayerSaveRevisions.Remove(PC);
		// The level id is what lets the registry match this theme to the "Level0" in a profile.
		Theme->LevelId = EOstrelLevelId::Level0;
		UOstrelLevelRegistry* Registry = NewObject<UOstrelLevelRegistry>(GetTransientPackage());
		FOstrelLevelRegistryEntry Entry;
		Entry.Theme = Theme;
		Registry->Levels.Add(Entry);
		GameInstance = NewObject<UOstrelGameInstance>();
		// Rooted so that garbage collection leaves it alone while the fixture uses it; TearDown
		// removes the root again.
		GameInstance->AddToRoot();
		GameInstance->LoadedLevelRegistry = Registry;
		World->SetGameInstance(GameInstance);
		// Takes the place of the real travel, so a test can see whether a placement was asked for
		// and decide its outcome. A null checkpoint means a fresh arrival. The result is read at
		// the time of the call, so a test can set it any time before the reply.
		GameMode->PlacePlayerArrival = [this](UOstrelLevelTheme* Placed, APawn* Arriving, const FOstrelStanceCheckpoint* Checkpoint)
		{
			EXPECT_EQ(Placed, Theme);
			EXPECT_EQ(Arriving, Pawn);
			bPlacedFromCheckpoint = Checkpoint != nullptr;
			++Placements;
			return bPlacementSucceeds;
		};
	}

	void TearDown() override
	{
		// The world lets go of the game instance before it is unrooted, and the base TearDown
		// comes last because it destroys the world and collects garbage.
		World->SetGameInstance(nullptr);
		GameInstance->RemoveFromRoot();
		FGameModeProgressTest::TearDown();
	}

	static FString Profile(const FString& Checkpoint)
	{
		// The checkpoint is inserted as raw JSON, so passing null gives a JSON null and not a
		// string.
		return TEXT("{\"level_id\":\"Level0\",\"life_id\":5,\"revision\":9,\"stamina\":50,\"sanity\":25,\"inventory\":[],")
			   TEXT("\"checkpoint\":") + Checkpoint + TEXT("}");
	}

	static FString CheckpointOfSeed(int32 Seed)
	{
		// Only the seed varies. 4242 matches the generator's world; any other value describes a
		// checkpoint from a different one.
		return FString::Printf(TEXT("{\"world_seed\":%d,\"generation_version\":2,\"stance\":\"crouched\",\"x\":100,\"y\":200,\"z\":92,")
							   TEXT("\"yaw\":90,\"room_size\":800}"), Seed);
	}

	UOstrelGameInstance* GameInstance = nullptr;
	int32 Placements = 0;
	bool bPlacedFromCheckpoint = false;
	bool bPlacementSucceeds = true;
};

TEST_F(FGameModeProfileTest, ProfileGivesTheLifeTheRevisionAndTheVitalsAfterAFreshArrival)
{
	// With a maximum of 200 the stored 25 percent must become 50 points, which a restore that
	// copied the number unchanged would miss.
	Pawn->MaxSanity = 200.0f;
	ReplyToProfile(200, Profile(TEXT("null")));
	EXPECT_EQ(Placements, 1);
	EXPECT_FALSE(bPlacedFromCheckpoint) << "a null checkpoint is no checkpoint";
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 5);
	EXPECT_EQ(GameMode->PlayerSaveRevisions.FindRef(PC), 9);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 50.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 50.0f) << "percent of the player's own maximum";
	EXPECT_EQ(PlayerState->GetLastKnownLevelId().ToUtf8(), "Level0") << "level_id stands in for last_level_id";

	GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
	Pump(0.1);
	ASSERT_EQ(Posts(TEXT("save")), 1);
	// Saving goes on from the profile's revision 9, so the next body is 10 and the service does
	// not see it as stale.
	EXPECT_EQ(LastSaveBody()->GetNumberField(TEXT("revision")), 10.0);
	EXPECT_EQ(LastSaveBody()->GetNumberField(TEXT("life_id")), 5.0);
}

TEST_F(FGameModeProfileTest, ProfileItemsAreRestoredIntoTheInventoryAndUnsoundOnesRefused)
{
	// Written in upper case because it is compared as text with the printed form of the restored
	// identity.
	const FString Id = TEXT("0A1B2C3D-0000-4000-8000-00000000BEEF");
	const auto ProfileWith = [](const FString& Inventory)
	{
		return TEXT("{\"level_id\":\"Level0\",\"life_id\":5,\"revision\":9,\"stamina\":50,\"sanity\":25,\"inventory\":[") + Inventory +
			   TEXT("],\"checkpoint\":null}");
	};
	const auto EntryOf = [](const FString& Guid, int32 Count)
	{
		return FString::Printf(TEXT("{\"asset\":\"%s\",\"id\":\"%s\",\"count\":%d,\"durability\":0}"), AlmondWaterPath, *Guid, Count);
	};

	// A count above the kind's stack limit is cut to it; the stored identity is kept.
	ReplyToProfile(200, ProfileWith(EntryOf(Id, 12)));
	ASSERT_EQ(Pawn->Inventory->Items.Num(), 1);
	EXPECT_EQ(Pawn->Inventory->Items[0].UniqueId.ToString(EGuidFormats::DigitsWithHyphens).ToUtf8(), Id.ToUtf8());
	EXPECT_EQ(Pawn->Inventory->Items[0].StackCount, 10);
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 5);

	GameMode->PlayerLifeIds.Remove(PC);
	const FLogCapture Log;
	// Both entries are sound alone, but they share one identity, and that refuses the whole list.
	// The ten units from the first profile must still be there afterwards.
	ReplyToProfile(200, ProfileWith(EntryOf(Id, 1) + TEXT(",") + EntryOf(Id, 2)));
	EXPECT_TRUE(Log.Contains(TEXT("Ostrel connection ended: Inventory could not be restored.")));
	EXPECT_FALSE(GameMode->PlayerLifeIds.Contains(PC));
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(Pawn->Inventory->Items[0].ItemData.Get()), 10) << "a refused restore changes nothing";
}

// What a save lists is what the next profile brings back: the same stacks, identities and conditions.
TEST_F(FGameModeProfileTest, SavedStacksComeBackWithTheNextProfile)
{
	UOstrelItem* Water = LoadObject<UOstrelItem>(nullptr, AlmondWaterPath);
	ASSERT_NE(Water, nullptr);
	ReplyToProfile(200, Profile(TEXT("null")));
	// With a stack limit of 10, 14 units become stacks of 10 and 4, so the round trip has to keep
	// more than one identity and count in order.
	ASSERT_EQ(Pawn->Inventory->AddItem(Water, 14, -1.0f), EInventoryResult::Success);
	// A copy, because the live array is emptied below to stand for the restart.
	const TArray<FOstrelItemInstance> Held = Pawn->Inventory->Items;
	GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
	Pump(0.1);
	const TSharedPtr<FJsonObject> Saved = LastSaveBody();
	ASSERT_TRUE(Saved.IsValid());

	// The server restarts: the inventory is gone until the profile, built from that save, is applied.
	Pawn->Inventory->ClearInventory();
	GameMode->PlayerLifeIds.Remove(PC);
	GameMode->PlayerSaveRevisions.Remove(PC);
	const TSharedRef<FJsonObject> Reply = MakeShared<FJsonObject>();
	Reply->SetStringField(TEXT("level_id"), TEXT("Level0"));
	Reply->SetNumberField(TEXT("life_id"), 5);
	Reply->SetNumberField(TEXT("revision"), Saved->GetNumberField(TEXT("revision")));
	Reply->SetNumberField(TEXT("stamina"), 50);
	Reply->SetNumberField(TEXT("sanity"), 25);
	// The saved array goes back unchanged, which shows that a profile accepts exactly the entry
	// format a save writes. The reply has no checkpoint field at all, so the player arrives fresh.
	Reply->SetArrayField(TEXT("inventory"), Saved->GetArrayField(TEXT("inventory")));
	FString Content;
	FJsonSerializer::Serialize(Reply, TJsonWriterFactory<>::Create(&Content));
	ReplyToProfile(200, Content);

	ASSERT_EQ(Pawn->Inventory->Items.Num(), Held.Num());
	for (int32 Slot = 0; Slot < Held.Num(); ++Slot)
	{
		EXPECT_EQ(Pawn->Inventory->Items[Slot].UniqueId, Held[Slot].UniqueId);
		EXPECT_EQ(Pawn->Inventory->Items[Slot].StackCount, Held[Slot].StackCount);
		EXPECT_EQ(Pawn->Inventory->Items[Slot].ItemData.Get(), Water);
		EXPECT_FLOAT_EQ(Pawn->Inventory->Items[Slot].Durability, Held[Slot].Durability);
	}
	// The unit added here has to join the restored stacks, for a total of 14 + 1 = 15.
	EXPECT_EQ(Pawn->Inventory->AddItem(Water, 1, -1.0f), EInventoryResult::Success) << "restored identities are known again";
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(Water), 15);
}

TEST_F(FGameModeProfileTest, CheckpointOfThisWorldIsRestoredAndOneOfAnotherIsRefused)
{
	ReplyToProfile(200, Profile(CheckpointOfSeed(4242)));
	EXPECT_EQ(Placements, 1);
	EXPECT_TRUE(bPlacedFromCheckpoint);

	GameMode->PlayerLifeIds.Remove(PC);
	const FLogCapture Log;
	// A seed that differs by one is already another world. The profile is refused before any
	// placement is tried, so the count stays at 1.
	ReplyToProfile(200, Profile(CheckpointOfSeed(4243)));
	EXPECT_TRUE(Log.Contains(TEXT("Your saved world is unavailable. Please reconnect after server maintenance.")));
	EXPECT_EQ(Placements, 1);
	EXPECT_FALSE(GameMode->PlayerLifeIds.Contains(PC));
}

TEST_F(FGameModeProfileTest, FailedPlacementLeavesNoLifeToSnapshot)
{
	bPlacementSucceeds = false;
	struct FCase
	{
		FString Checkpoint;
		const TCHAR* Text;
	};
	// The same failed placement is reported differently depending on whether a checkpoint was
	// being restored, since a lost checkpoint cannot be solved by reconnecting.
	const FCase Cases[] = {
		{CheckpointOfSeed(4242), TEXT("Your checkpoint no longer has a safe floor or clear space. Server recovery is required.")},
		{TEXT("null"), TEXT("A safe online arrival could not be prepared. Please reconnect.")},
	};
	for (const FCase& Case : Cases)
	{
		const FLogCapture Log;
		ReplyToProfile(200, Profile(Case.Checkpoint));
		EXPECT_TRUE(Log.Contains(Case.Text)) << FString(Case.Text).ToUtf8();
		EXPECT_FALSE(GameMode->PlayerLifeIds.Contains(PC));
		EXPECT_FALSE(GameMode->PlayerSaveRevisions.Contains(PC));
	}
	// With no life and no revision this writes nothing, so a player who was never placed cannot
	// overwrite the progress stored for the account.
	GameMode->CommitPlayerProgressSnapshot(PC, TEXT("Level0"));
	EXPECT_EQ(CountRecordFiles(), 0u);
}
TEST_F(FGameModeProfileTest, WithoutAStandInAJoiningPlayerTravelsThroughTheGenerator)
{
	GameMode->PlacePlayerArrival = nullptr;
	Generator->PlayerThemeStates.Empty();
	Generator->CurrentTheme = Theme;
	Generator->ApplyTheme();
	Generator->SeedWorld(4242);
	// Starts far from the saved spot and high in the air, so the position checked below can only
	// come from the restore.
	Pawn->SetActorLocation(FVector(10.0, 20.0, 5000.0));
	ReplyToProfile(200, Profile(CheckpointOfSeed(4242)));
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 5);
	// Back where it was saved, crouched, and walking on the floor under it.
	EXPECT_EQ(Pawn->GetActorLocation().X, 100.0);
	EXPECT_EQ(Pawn->GetActorLocation().Y, 200.0);
	// A crouched pawn's centre is about 65 units above the floor, against 98 for the standing
	// arrival further down, so the height also shows that the stance was applied before the pawn
	// was set down.
	EXPECT_NEAR(Pawn->GetActorLocation().Z, Generator->GetLayerFloorZ(0) + 65.0, 2.5);
	EXPECT_TRUE(Pawn->bIsCrouched);
	EXPECT_TRUE(Pawn->GetCharacterMovement()->IsMovingOnGround());
	EXPECT_DOUBLE_EQ(PC->GetControlRotation().Yaw, 90.0);
	FGuid Instance;
	uint32 Revision = 0;
	EXPECT_TRUE(Generator->GetPlayerArrivalFence(Pawn, Instance, Revision)) << "the restore began an arrival";

	// Without a checkpoint the player arrives fresh, standing on a floor of the level.
	GameMode->PlayerLifeIds.Remove(PC);
	ReplyToProfile(200, Profile(TEXT("null")));
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 5);
	EXPECT_NEAR(Pawn->GetActorLocation().Z, Generator->GetLayerFloorZ(0) + 96.0 + 2.0, 1e-3);
	uint32 Fresh = 0;
	EXPECT_TRUE(Generator->GetPlayerArrivalFence(Pawn, Instance, Fresh));
	// A new arrival must carry a higher number than the one before, so that the two can be told
	// apart.
	EXPECT_GT(Fresh, Revision);

	// A level the travel cannot arrive in.
	GameMode->PlayerLifeIds.Remove(PC);
	Theme->RoomSize = 0.0f;
	const FLogCapture Log;
	ReplyToProfile(200, Profile(TEXT("null")));
	EXPECT_TRUE(Log.Contains(TEXT("A safe online arrival could not be prepared. Please reconnect.")));
	EXPECT_FALSE(GameMode->PlayerLifeIds.Contains(PC));
}
} // namespace
