// The player state's identity and profile fields, their writers and events, and its chat and voice components.

#include "CoreUObject/GarbageCollection.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/Framework/OstrelPlayerStateEventRecorder.h"

#include <gtest/gtest.h>

namespace
{
// Each test drives one player state spawned in a bare game world, with no network, through its
// writers and then reads back the getters and the recorded events. The spawned actor has
// authority, so writes are accepted until a test changes its role. The fields form two groups,
// identity and server profile, and each group has its own event. The event lists are compared
// whole, so order and number of events count as much as their names.
class OstrelPlayerStateTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		State = Cast<AOstrelPlayerState>(World->SpawnActor(AOstrelPlayerState::StaticClass()));
		ASSERT_NE(State, nullptr);
	}

	void TearDown() override
	{
		// The world is torn down before garbage is collected, so that its actors are no longer
		// held and can be freed. The recorder outlives both steps, because members are destroyed
		// after TearDown.
		World->DestroyWorld(false);
		CollectGarbage();
	}

	std::vector<std::string> Events() const { return Recorder.EventsOf(State); }

	FPlayerStateEventRecorder Recorder;
	UWorld* World = nullptr;
	AOstrelPlayerState* State = nullptr;
};

using FEvents = std::vector<std::string>;

TEST_F(OstrelPlayerStateTest, StartsEmptyReplicatedAndOwnsOneChatAndOneVoice)
{
	EXPECT_TRUE(State->GetIsReplicated());
	EXPECT_TRUE(State->GetAccountId().IsEmpty());
	EXPECT_TRUE(State->GetAuthenticatedDisplayName().IsEmpty());
	EXPECT_FALSE(State->IsLoginDatabaseValidated());
	EXPECT_FALSE(State->HasAuthenticatedProfile());
	EXPECT_TRUE(State->GetProfileId().IsEmpty());
	EXPECT_TRUE(State->GetSaveSlotId().IsEmpty());
	EXPECT_TRUE(State->GetLastKnownLevelId().IsEmpty());
	EXPECT_FALSE(State->HasServerProfileSnapshot());

	TArray<UOstrelChat*> Chats;
	State->GetComponents(Chats);
	TArray<UOstrelVoiceChat*> Voices;
	State->GetComponents(Voices);
	ASSERT_EQ(Chats.Num(), 1);
	ASSERT_EQ(Voices.Num(), 1);
	EXPECT_EQ(Chats[0]->GetFName(), FName(TEXT("Chat")));
	EXPECT_EQ(Voices[0]->GetFName(), FName(TEXT("Voice")));
	// Finding the same object by name shows that the component is the actor's default subobject
	// and not a second one that happens to share the class.
	EXPECT_EQ(State->GetDefaultSubobjectByName(FName(TEXT("Chat"))), Chats[0]);
	EXPECT_EQ(State->GetDefaultSubobjectByName(FName(TEXT("Voice"))), Voices[0]);
}

TEST_F(OstrelPlayerStateTest, ReplicatesExactlyTheSevenFieldsInOrderAfterTheEngines)
{
	// The engine class's own list gives the offset at which this class's entries must begin, so
	// the test does not depend on how many the engine has.
	TArray<FLifetimeProperty> Engine;
	GetDefault<APlayerState>()->GetLifetimeReplicatedProps(Engine);
	TArray<FLifetimeProperty> Ours;
	State->GetLifetimeReplicatedProps(Ours);
	// Fatal on purpose, since the loop below indexes seven entries past the engine's. With N
	// engine entries, AccountId must sit at N and bServerProfileLoaded at N + 6.
	ASSERT_EQ(Ours.Num(), Engine.Num() + 7);

	const TCHAR* const Expected[] = {TEXT("AccountId"), TEXT("AuthenticatedDisplayName"), TEXT("bLoginDatabaseValidated"), TEXT("ProfileId"),
		TEXT("SaveSlotId"), TEXT("LastKnownLevelId"), TEXT("bServerProfileLoaded")};
	// Runs parallel to Expected: the first three fields share the identity notify, the last four
	// the snapshot notify.
	const TCHAR* const Notify[] = {TEXT("OnRep_AuthenticatedProfile"), TEXT("OnRep_AuthenticatedProfile"), TEXT("OnRep_AuthenticatedProfile"),
		TEXT("OnRep_ServerProfileSnapshot"), TEXT("OnRep_ServerProfileSnapshot"), TEXT("OnRep_ServerProfileSnapshot"),
		TEXT("OnRep_ServerProfileSnapshot")};
	for (int32 Index = 0; Index < 7; ++Index)
	{
		const FLifetimeProperty& Entry = Ours[Engine.Num() + Index];
		const FProperty* Property = AOstrelPlayerState::StaticClass()->FindPropertyByName(FName(Expected[Index]));
		ASSERT_NE(Property, nullptr) << Index;
		// An entry carries an index and no name, so it is matched through the property found by
		// name.
		EXPECT_EQ(Entry.RepIndex, Property->RepIndex) << Index;
		// COND_None means the field is sent to every connection the actor replicates to, not just
		// to the owner.
		EXPECT_EQ(Entry.Condition, COND_None) << Index;
		EXPECT_EQ(Property->RepNotifyFunc, FName(Notify[Index])) << Index;
	}
}

TEST_F(OstrelPlayerStateTest, AnyTraceOfIdentityCountsAsAnAuthenticatedProfile)
{
	struct FCase
	{
		const TCHAR* AccountId;
		const TCHAR* DisplayName;
		bool bValidated;
		bool bExpected;
	};
	// One state is reused for all rows, so each write must fully replace the last. The final row
	// shows it: the row before leaves the flag true, and blank text with false must bring the
	// answer back to false. It also shows that whitespace is trimmed before the emptiness test.
	const FCase Cases[] = {
		{TEXT(""), TEXT(""), false, false},
		{TEXT(""), TEXT("Wanderer"), false, true},
		{TEXT("acc-1"), TEXT(""), false, true},
		{TEXT(""), TEXT(""), true, true},
		{TEXT("   "), TEXT("\t"), false, false},
	};
	for (const FCase& Case : Cases)
	{
		State->SetAuthenticatedProfile(Case.AccountId, Case.DisplayName, Case.bValidated);
		EXPECT_EQ(State->HasAuthenticatedProfile(), Case.bExpected) << "'" << FString(Case.AccountId).ToUtf8() << "' '"
																	<< FString(Case.DisplayName).ToUtf8() << "' " << Case.bValidated;
	}
}

TEST_F(OstrelPlayerStateTest, AuthenticatedProfileIsStoredTrimmedAndNamesThePlayer)
{
	// A different starting name makes the change to "Wanderer" visible below.
	State->SetPlayerName(TEXT("Player"));
	State->SetAuthenticatedProfile(TEXT("  acc-7f3 \t"), TEXT(" Wanderer  "), true);

	EXPECT_EQ(State->GetAccountId(), FString(TEXT("acc-7f3")));
	EXPECT_EQ(State->GetAuthenticatedDisplayName(), FString(TEXT("Wanderer")));
	EXPECT_TRUE(State->IsLoginDatabaseValidated());
	EXPECT_EQ(State->GetPlayerName(), FString(TEXT("Wanderer")));
	// The recorder was not cleared first, so this also requires that spawning and SetPlayerName
	// raised neither event.
	EXPECT_EQ(Events(), (FEvents{"Authenticated"}));
	EXPECT_FALSE(State->HasServerProfileSnapshot());
}

TEST_F(OstrelPlayerStateTest, AnEmptyDisplayNameKeepsTheEnginePlayerName)
{
	State->SetPlayerName(TEXT("Player"));
	// The three spaces trim to nothing, so there is no name to pass on to the engine, yet the
	// account id is still stored and the event still raised.
	State->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("   "), false);

	EXPECT_EQ(State->GetPlayerName(), FString(TEXT("Player")));
	EXPECT_TRUE(State->GetAuthenticatedDisplayName().IsEmpty());
	EXPECT_EQ(State->GetAccountId(), FString(TEXT("acc-1")));
	EXPECT_EQ(Events(), (FEvents{"Authenticated"}));
}

TEST_F(OstrelPlayerStateTest, ProfileSnapshotIsStoredTrimmedAndMarksTheProfileLoaded)
{
	State->SetServerProfileSnapshot(TEXT(" profile-1 "), TEXT("\tslot-2"), TEXT("Poolrooms \n"));

	EXPECT_EQ(State->GetProfileId(), FString(TEXT("profile-1")));
	EXPECT_EQ(State->GetSaveSlotId(), FString(TEXT("slot-2")));
	EXPECT_EQ(State->GetLastKnownLevelId(), FString(TEXT("Poolrooms")));
	EXPECT_TRUE(State->HasServerProfileSnapshot());
	// The groups are independent: a loaded snapshot does not count as identity, just as identity
	// alone does not mark a snapshot loaded.
	EXPECT_FALSE(State->HasAuthenticatedProfile());
	EXPECT_EQ(Events(), (FEvents{"Snapshot"}));
}

TEST_F(OstrelPlayerStateTest, RecordingALevelMarksANeverAppliedProfileLoaded)
{
	// No snapshot has been applied yet, so the level write itself must set the loaded flag,
	// leaving the profile id empty.
	State->SetLastKnownLevelId(TEXT("  Level0 "));

	EXPECT_TRUE(State->HasServerProfileSnapshot());
	EXPECT_EQ(State->GetLastKnownLevelId(), FString(TEXT("Level0")));
	EXPECT_TRUE(State->GetProfileId().IsEmpty());
	EXPECT_EQ(Events(), (FEvents{"Snapshot"}));

	State->SetServerProfileSnapshot(TEXT("profile-1"), TEXT("slot-1"), TEXT("Level0"));
	// On a full snapshot the same call replaces the level alone and must leave the profile and
	// slot ids as they were.
	State->SetLastKnownLevelId(TEXT("LevelFun"));
	EXPECT_EQ(State->GetProfileId(), FString(TEXT("profile-1")));
	EXPECT_EQ(State->GetSaveSlotId(), FString(TEXT("slot-1")));
	EXPECT_EQ(State->GetLastKnownLevelId(), FString(TEXT("LevelFun")));
}

TEST_F(OstrelPlayerStateTest, ClearingForgetsEverythingRaisesBothEventsOnceAndKeepsThePlayerName)
{
	State->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), true);
	State->SetServerProfileSnapshot(TEXT("profile-1"), TEXT("slot-1"), TEXT("Level0"));
	// Drops the two events raised by the setup, so the list below belongs to the clear.
	Recorder.Clear();

	State->ClearAuthenticatedProfile();

	// One event per group, identity first, although seven fields were reset.
	EXPECT_EQ(Events(), (FEvents{"Authenticated", "Snapshot"}));
	EXPECT_FALSE(State->HasAuthenticatedProfile());
	EXPECT_FALSE(State->IsLoginDatabaseValidated());
	EXPECT_TRUE(State->GetAccountId().IsEmpty());
	EXPECT_TRUE(State->GetAuthenticatedDisplayName().IsEmpty());
	EXPECT_TRUE(State->GetProfileId().IsEmpty());
	EXPECT_TRUE(State->GetSaveSlotId().IsEmpty());
	EXPECT_TRUE(State->GetLastKnownLevelId().IsEmpty());
	EXPECT_FALSE(State->HasServerProfileSnapshot());
	// The engine's player name was set from the display name by the first write, and clearing the
	// identity does not undo that.
	EXPECT_EQ(State->GetPlayerName(), FString(TEXT("Wanderer")));
}

TEST_F(OstrelPlayerStateTest, AMachineWithoutAuthorityCannotWriteTheFields)
{
	State->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), true);
	State->SetServerProfileSnapshot(TEXT("profile-1"), TEXT("slot-1"), TEXT("Level0"));
	Recorder.Clear();
	// The role is lowered after the fields are filled, because the setup writes need authority.
	// From here the object stands where a client's copy would.
	State->SetRole(ROLE_SimulatedProxy);

	State->SetAuthenticatedProfile(TEXT("forged"), TEXT("Impostor"), true);
	State->SetServerProfileSnapshot(TEXT("p"), TEXT("s"), TEXT("LevelBang"));
	State->SetLastKnownLevelId(TEXT("TheHub"));
	// Clearing is a write too: had it gone through, the values checked below would be empty rather
	// than forged.
	State->ClearAuthenticatedProfile();

	EXPECT_TRUE(Events().empty());
	EXPECT_EQ(State->GetAccountId(), FString(TEXT("acc-1")));
	EXPECT_EQ(State->GetAuthenticatedDisplayName(), FString(TEXT("Wanderer")));
	// The engine's name is checked as well, since an accepted identity write would have changed it
	// to "Impostor".
	EXPECT_EQ(State->GetPlayerName(), FString(TEXT("Wanderer")));
	EXPECT_EQ(State->GetProfileId(), FString(TEXT("profile-1")));
	EXPECT_EQ(State->GetLastKnownLevelId(), FString(TEXT("Level0")));
	EXPECT_TRUE(State->HasServerProfileSnapshot());
}
} // namespace
