/*
 * Drives the game mode's outgoing operations from commit to reply: an operation is written to a
 * record file, posted through a scripted HTTP transport as the hand-driven clock moves, and its
 * file is kept or removed according to the answer. The tests compare the request log with the
 * files on disk, because only the two together show that an operation is neither lost nor sent
 * twice. A scripted reply has to be in place before the pump in which its post is answered. The
 * last two tests begin with a disturbed store, one with a foreign file in the folder and one where
 * the folder cannot exist.
 */
#include "Ostrel_Grove/Framework/OstrelGameModePersistenceTestFixture.h"

#include "Ostrel_Grove/Persistence/OstrelServerOutbox.h"

#include <fstream>

namespace
{
using FGameModeOutboxTest = FOstrelGameModePersistenceTest;

const FString SaveBody = TEXT("{\"account_id\":\"acc-1\",\"revision\":1}");

TEST_F(FGameModeOutboxTest, SaveIsPostedWithTheServerKeyAndATenSecondTimeOut)
{
	Fake->AddReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(200, TEXT("{\"success\":true}")));
	const FString Id = NewId();
	ASSERT_TRUE(GameMode->CommitServerOperation(Id, TEXT("save"), TEXT("acc-1"), SaveBody));
	EXPECT_TRUE(std::filesystem::exists(RecordFile(Id))) << "durable before the reply";
	// Committed as "acc-1" and asked for as "ACC-1", so the account lookup must ignore letter
	// case.
	EXPECT_TRUE(GameMode->HasPendingRecordForAccount(TEXT("ACC-1")));

	Pump(0.1);
	// Has to stop the test when nothing was posted, because the record fetched next is
	// dereferenced without a null check.
	ASSERT_EQ(Posts(TEXT("save")), 1);
	const FFakeHttpRequestRecord* Post = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("save")));
	EXPECT_EQ(Post->GetHeader(TEXT("X-Server-Key")), FString(ServerKey));
	EXPECT_EQ(Post->GetHeader(TEXT("Content-Type")), FString(TEXT("application/json")));
	EXPECT_DOUBLE_EQ(Post->TimeoutSeconds, 10.0);
	EXPECT_EQ(Post->GetContentAsString().ToUtf8(), SaveBody.ToUtf8()) << "only the body travels";

	EXPECT_FALSE(std::filesystem::exists(RecordFile(Id)));
	EXPECT_FALSE(GameMode->HasPendingRecordForAccount(TEXT("acc-1")));
	EXPECT_FALSE(GameMode->IsPersistenceBlocked());
}

TEST_F(FGameModeOutboxTest, FailedPostIsRetriedEveryTwoSecondsWithOneRequestInFlight)
{
	// The first reply is slow, so a retry asked for while it is outstanding must not post again.
	Fake->AddReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(500).After(3.0));
	// Queued replies are used in order, one per post. The first failure arrives at about 3.0 s, so
	// the second post is due at about 5.0 s and is looked for at 4.8 and 5.2 s; it fails at once,
	// which puts the third at about 7.0 s, looked for at 6.9 and 7.3 s.
	Fake->AddReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(500));
	Fake->AddReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(200, TEXT("{}")));
	const FString Id = NewId();
	ASSERT_TRUE(GameMode->CommitServerOperation(Id, TEXT("save"), TEXT("acc-1"), SaveBody));
	Pump(1.0);
	GameMode->SendServerOperation(Id);
	EXPECT_EQ(Posts(TEXT("save")), 1);
	EXPECT_EQ(Fake->GetNumPending(), 1);

	Pump(2.0 + 1.8);
	EXPECT_EQ(Posts(TEXT("save")), 1) << "the retry waits 2.0 s after the failed reply";
	Pump(0.4);
	ASSERT_EQ(Posts(TEXT("save")), 2);
	Pump(1.7);
	EXPECT_EQ(Posts(TEXT("save")), 2);
	Pump(0.4);
	ASSERT_EQ(Posts(TEXT("save")), 3);

	const TArray<FFakeHttpRequestRecord>& Log = Fake->GetRequestLog();
	// Only the second and third posts start one retry interval apart, since the first reply took 3
	// s. The tolerance of 0.1 covers two pump steps of 0.05 s.
	EXPECT_NEAR(Log[2].StartSeconds - Log[1].StartSeconds, 2.0, 0.1);
	for (const FFakeHttpRequestRecord& Request : Log)
	{
		EXPECT_EQ(Request.GetContentAsString().ToUtf8(), SaveBody.ToUtf8()) << "every attempt posts the same body";
	}
	Pump(0.1);
	EXPECT_FALSE(std::filesystem::exists(RecordFile(Id)));
	Pump(5.0);
	EXPECT_EQ(Posts(TEXT("save")), 3) << "a confirmed operation is not posted again";
}

// A 409 is final for a save, because posting the same stale body again could not succeed. A 201
// keeps the record just as a 404 or a lost connection does, so success is not read from the whole
// 2xx range.
TEST_F(FGameModeOutboxTest, ConflictRetiresASaveAndOtherCodesKeepIt)
{
	struct FCase
	{
		FFakeHttpReply Reply;
		bool bRemoved;
	};
	const FCase Cases[] = {
		{FFakeHttpReply::Respond(409, TEXT("{\"reason\":\"stale\"}")), true},
		{FFakeHttpReply::Respond(404), false},
		{FFakeHttpReply::Respond(201), false},
		{FFakeHttpReply::NoConnection(), false},
	};
	for (const FCase& Case : Cases)
	{
		Fake->AddReply(TEXT("POST"), URL(TEXT("save")), Case.Reply);
		const FString Id = NewId();
		ASSERT_TRUE(GameMode->CommitServerOperation(Id, TEXT("save"), TEXT("acc-1"), SaveBody));
		Pump(0.1);
		EXPECT_EQ(std::filesystem::exists(RecordFile(Id)), !Case.bRemoved) << Case.Reply.ResponseCode;
		EXPECT_EQ(GameMode->HasPendingRecordForAccount(TEXT("acc-1")), !Case.bRemoved) << Case.Reply.ResponseCode;
		// Retire what is left before the next case.
		if (!Case.bRemoved)
		{
			Fake->AddReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(200));
		}
		// Runs past the 2 s retry, so a kept record meets the 200 queued above. That also uses the
		// reply up, and the next case starts with an empty queue and an empty folder.
		Pump(2.5);
		EXPECT_FALSE(std::filesystem::exists(RecordFile(Id)));
	}
}

TEST_F(FGameModeOutboxTest, ServerKeyIsNeverSentOverPlainHttp)
{
	GameMode->LoginDatabaseURL = TEXT("http://db.test/ostrel");
	const FLogCapture Log;
	const FString Id = NewId();
	ASSERT_TRUE(GameMode->CommitServerOperation(Id, TEXT("save"), TEXT("acc-1"), SaveBody));
	// Long enough for the first attempt and two retries at 2 s intervals, so a report on each
	// attempt would be counted more than once.
	Pump(4.5);
	// The whole log is checked because Posts counts only addresses under the https ServiceURL and
	// would miss a post to the http one.
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
	EXPECT_EQ(Log.Count(TEXT("is not https")), 1) << "held posts are reported once, not on every retry";
	EXPECT_TRUE(std::filesystem::exists(RecordFile(Id))) << "the operation waits on disk for a safe address";

	GameMode->LoginDatabaseURL = ServiceURL;
	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(200));
	// Nothing is committed or sent by hand here; the running retry picks up the corrected address
	// by itself.
	Pump(2.5);
	EXPECT_EQ(Posts(TEXT("save")), 1);
	EXPECT_FALSE(std::filesystem::exists(RecordFile(Id)));
}

TEST_F(FGameModeOutboxTest, RecoveryPostsWhatAnEarlierRunLeftAndBlocksOnAForeignFile)
{
	const FString Left = NewId();
	{
		// This outbox writes into the same saved folder as the game mode and is destroyed at the
		// end of the scope, so the record file is all that passes from one run to the next.
		FOstrelServerOutbox EarlierRun(Temp.Path());
		ASSERT_TRUE(EarlierRun.CommitServerOperation(Left, TEXT("save"), TEXT("acc-2"), SaveBody));
	}
	// The folder exists by now because the commit above created it; a file stream does not create
	// directories. The temporary stream closes at the end of the statement, so the file is
	// complete before recovery reads it.
	std::ofstream(PersistenceFolder() / "notes.json") << "{}";
	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(200));

	const FLogCapture Log;
	GameMode->RecoverServerPersistence();
	EXPECT_TRUE(GameMode->bPersistenceBlocked);
	EXPECT_TRUE(Log.Contains(TEXT("Invalid persistence journal: notes.json; new logins blocked"), ELogVerbosity::Error));
	Pump(0.1);
	EXPECT_EQ(Posts(TEXT("save")), 1) << "the valid record is still posted";
	EXPECT_FALSE(std::filesystem::exists(RecordFile(Left)));
	EXPECT_TRUE(std::filesystem::exists(PersistenceFolder() / "notes.json"));
}

TEST_F(FGameModeOutboxTest, StoreThatCannotBeWrittenBlocksPersistence)
{
	// A plain file holding the folder's name makes it impossible to create the folder, which fails
	// the commit without depending on file permissions.
	std::ofstream(Temp.Native() / "ServerPersistence") << "a file where the folder should be";
	EXPECT_FALSE(GameMode->CommitServerOperation(NewId(), TEXT("save"), TEXT("acc-1"), SaveBody));
	EXPECT_TRUE(GameMode->bPersistenceBlocked);
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
	EXPECT_FALSE(GameMode->HasPendingRecordForAccount(TEXT("acc-1")));
	EXPECT_FALSE(GameMode->CommitLootClaimWithSave(PC, Temp.Path("Claims"), TEXT("2:1:6:Level0:0:0:0")))
		<< "no pickup is taken while the store is blocked";
}
} // namespace
