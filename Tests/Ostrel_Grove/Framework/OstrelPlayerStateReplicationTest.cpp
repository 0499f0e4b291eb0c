// A dedicated server and a client in one process: the player state's identity and profile reach the client, raise
// their events there, and cannot be written from the client.

#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/Framework/OstrelPlayerNetFixture.h"
#include "Ostrel_Grove/Framework/OstrelPlayerStateEventRecorder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Each test writes to ServerState, ticks both worlds until a condition on ClientState holds, then
// checks the client's values and its recorded events. The recorder hooks functions of the class,
// which the server and client objects share in this process, so events are told apart by the
// object that raised them. Where nothing should happen there is no arrival to wait for, so those
// checks tick for a fixed time instead. Clearing the recorder before a write ties the events found
// afterwards to that write.
class OstrelPlayerStateReplicationTest : public FOstrelPlayerNetFixture
{
protected:
	void SetUp() override
	{
		FOstrelPlayerNetFixture::SetUp();
		// The recorder is built with the fixture, before the join, so anything raised while
		// joining is dropped here.
		Recorder.Clear();
	}

	// True if the event was raised at least once. Repeats and other events do not affect the
	// answer, so tests that care about them look at the list itself.
	bool ClientRaised(const char* Event) const
	{
		const std::vector<std::string> Events = Recorder.EventsOf(ClientState);
		return std::find(Events.begin(), Events.end(), Event) != Events.end();
	}

	FPlayerStateEventRecorder Recorder;
};

TEST_F(OstrelPlayerStateReplicationTest, IdentityAndProfileReachTheClientAndRaiseTheirEvents)
{
	ASSERT_FALSE(ClientState->HasAuthority());
	ServerState->SetAuthenticatedProfile(TEXT("acc-7f3"), TEXT("Wanderer"), true);
	// The wait watches the flag alone, and the id and name are read with no further ticks, so they
	// must arrive no later than the flag.
	ASSERT_TRUE(RunUntil([this] { return ClientState->IsLoginDatabaseValidated(); }));
	EXPECT_EQ(ClientState->GetAccountId(), FString(TEXT("acc-7f3")));
	EXPECT_EQ(ClientState->GetAuthenticatedDisplayName(), FString(TEXT("Wanderer")));
	EXPECT_TRUE(ClientRaised("Authenticated"));
	EXPECT_FALSE(ClientRaised("Snapshot"));
	EXPECT_FALSE(ClientState->HasServerProfileSnapshot());

	// Without this the "Authenticated" from the first half would still be listed and fail the last
	// check.
	Recorder.Clear();
	ServerState->SetServerProfileSnapshot(TEXT("profile-1"), TEXT("slot-1"), TEXT("Poolrooms"));
	ASSERT_TRUE(RunUntil([this] { return ClientState->HasServerProfileSnapshot(); }));
	EXPECT_EQ(ClientState->GetProfileId(), FString(TEXT("profile-1")));
	EXPECT_EQ(ClientState->GetSaveSlotId(), FString(TEXT("slot-1")));
	EXPECT_EQ(ClientState->GetLastKnownLevelId(), FString(TEXT("Poolrooms")));
	EXPECT_TRUE(ClientRaised("Snapshot"));
	EXPECT_FALSE(ClientRaised("Authenticated"));
}

// From a full identity and profile, a change of any one field raises its own group's event on the client only.
TEST_F(OstrelPlayerStateReplicationTest, EachFieldRaisesItsGroupsEventOnTheClient)
{
	ServerState->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), true);
	ServerState->SetServerProfileSnapshot(TEXT("profile-1"), TEXT("slot-1"), TEXT("Level0"));
	// Both groups must have arrived, so that the setup's own events are not mistaken for those of
	// the first case.
	ASSERT_TRUE(RunUntil([this] { return ClientState->HasServerProfileSnapshot() && ClientState->IsLoginDatabaseValidated(); }));

	struct FCase
	{
		const char* Field;
		std::function<void(AOstrelPlayerState&)> Change;
		std::function<bool(const AOstrelPlayerState&)> Arrived;
		const char* Event;
	};
	// The cases build on each other, so their order matters: the account goes from acc-1 to acc-2,
	// then the name changes with acc-2 kept, then the flag drops with both kept. The snapshot rows
	// likewise carry profile-2 and then slot-2 forward. Each row therefore differs from the state
	// before it in one field, and the event can be traced to that field.
	const FCase Cases[] = {
		{"AccountId", [](AOstrelPlayerState& S) { S.SetAuthenticatedProfile(TEXT("acc-2"), TEXT("Wanderer"), true); },
			[](const AOstrelPlayerState& S) { return S.GetAccountId() == TEXT("acc-2"); }, "Authenticated"},
		{"AuthenticatedDisplayName", [](AOstrelPlayerState& S) { S.SetAuthenticatedProfile(TEXT("acc-2"), TEXT("Drifter"), true); },
			[](const AOstrelPlayerState& S) { return S.GetAuthenticatedDisplayName() == TEXT("Drifter"); }, "Authenticated"},
		{"bLoginDatabaseValidated", [](AOstrelPlayerState& S) { S.SetAuthenticatedProfile(TEXT("acc-2"), TEXT("Drifter"), false); },
			[](const AOstrelPlayerState& S) { return !S.IsLoginDatabaseValidated(); }, "Authenticated"},
		{"ProfileId", [](AOstrelPlayerState& S) { S.SetServerProfileSnapshot(TEXT("profile-2"), TEXT("slot-1"), TEXT("Level0")); },
			[](const AOstrelPlayerState& S) { return S.GetProfileId() == TEXT("profile-2"); }, "Snapshot"},
		{"SaveSlotId", [](AOstrelPlayerState& S) { S.SetServerProfileSnapshot(TEXT("profile-2"), TEXT("slot-2"), TEXT("Level0")); },
			[](const AOstrelPlayerState& S) { return S.GetSaveSlotId() == TEXT("slot-2"); }, "Snapshot"},
		{"LastKnownLevelId", [](AOstrelPlayerState& S) { S.SetLastKnownLevelId(TEXT("LevelFun")); },
			[](const AOstrelPlayerState& S) { return S.GetLastKnownLevelId() == TEXT("LevelFun"); }, "Snapshot"},
	};
	for (const FCase& Case : Cases)
	{
		Recorder.Clear();
		Case.Change(*ServerState);
		ASSERT_TRUE(RunUntil([&] { return Case.Arrived(*ClientState); })) << Case.Field;
		// Arrived may hold before a stray event of the other group shows up, so a few more ticks
		// run before the list is read.
		RunFor(0.1);
		const std::vector<std::string> Events = Recorder.EventsOf(ClientState);
		EXPECT_TRUE(ClientRaised(Case.Event)) << Case.Field;
		// This holds for an empty list too, which is why the check above is also needed. Together
		// they demand at least one event and none of the other group.
		EXPECT_TRUE(std::all_of(Events.begin(), Events.end(), [&](const std::string& Name) { return Name == Case.Event; })) << Case.Field;
	}

	// The loaded flag alone: after clearing, recording an empty level changes nothing but the flag.
	ServerState->ClearAuthenticatedProfile();
	ASSERT_TRUE(RunUntil([this] { return !ClientState->HasServerProfileSnapshot() && ClientState->GetAccountId().IsEmpty(); }));
	// The wait covers two of the cleared fields; the extra ticks let the rest and their events
	// land before the recorder is emptied.
	RunFor(0.1);
	Recorder.Clear();
	ServerState->SetLastKnownLevelId(FString());
	ASSERT_TRUE(RunUntil([this] { return ClientState->HasServerProfileSnapshot(); }));
	// Comparing the whole list also proves the event came exactly once, which ClientRaised cannot
	// show.
	EXPECT_EQ(Recorder.EventsOf(ClientState), std::vector<std::string>{"Snapshot"});
	Recorder.Clear();
	// The level is already empty and the flag already set, so this second identical call leaves no
	// difference to send.
	ServerState->SetLastKnownLevelId(FString());
	RunFor(0.2);
	EXPECT_TRUE(Recorder.EventsOf(ClientState).empty()) << "nothing changed, so nothing is raised on the client";
}

// The client's copy builds its own "Chat" and "Voice" at construction; replication must find those, never add more.
TEST_F(OstrelPlayerStateReplicationTest, TheClientsCopyKeepsExactlyOneChatAndOneVoice)
{
	ServerState->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), true);
	ASSERT_TRUE(RunUntil([this] { return ClientState->GetAccountId() == TEXT("acc-1"); }));
	RunFor(0.2);

	// The server's copy goes through the same checks as the client's; the authority value in the
	// messages tells which one failed.
	for (const AOstrelPlayerState* State : {ServerState, ClientState})
	{
		TArray<UOstrelChat*> Chats;
		State->GetComponents(Chats);
		TArray<UOstrelVoiceChat*> Voices;
		State->GetComponents(Voices);
		ASSERT_EQ(Chats.Num(), 1) << State->HasAuthority();
		ASSERT_EQ(Voices.Num(), 1) << State->HasAuthority();
		EXPECT_EQ(Chats[0]->GetFName(), FName(TEXT("Chat")));
		EXPECT_EQ(Voices[0]->GetFName(), FName(TEXT("Voice")));
		EXPECT_TRUE(Chats[0]->GetIsReplicated());
		EXPECT_EQ(State->GetDefaultSubobjectByName(FName(TEXT("Chat"))), Chats[0]);
	}
	// The instance list is checked apart from the class counts above, so an extra component of
	// another class put there would fail too.
	EXPECT_TRUE(ClientState->GetInstanceComponents().IsEmpty());
}

TEST_F(OstrelPlayerStateReplicationTest, AClientCannotWriteItsOwnIdentity)
{
	// The flag starts false so that a forged true would be visible on either side.
	ServerState->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), false);
	ASSERT_TRUE(RunUntil([this] { return ClientState->GetAccountId() == TEXT("acc-1"); }));
	Recorder.Clear();

	ClientState->SetAuthenticatedProfile(TEXT("acc-admin"), TEXT("Impostor"), true);
	ClientState->SetServerProfileSnapshot(TEXT("p"), TEXT("s"), TEXT("TheHub"));
	// Gives a forged value time to reach the server, if it were ever sent, before both sides are
	// read.
	RunFor(0.2);

	EXPECT_EQ(ClientState->GetAccountId(), FString(TEXT("acc-1")));
	EXPECT_FALSE(ClientState->IsLoginDatabaseValidated());
	EXPECT_FALSE(ClientState->HasServerProfileSnapshot());
	// A refused write must be silent as well: the client raises no event for values it did not
	// take.
	EXPECT_TRUE(Recorder.EventsOf(ClientState).empty());
	EXPECT_EQ(ServerState->GetAccountId(), FString(TEXT("acc-1")));
	EXPECT_FALSE(ServerState->IsLoginDatabaseValidated());
	EXPECT_FALSE(ServerState->HasServerProfileSnapshot());
}
} // namespace
