/*
 * Exercises a journal that keeps server operations on disk until a reply settles them, working on
 * real files in a temporary folder. Tests commit an operation, look at the post handed to a
 * recording sender, feed a reply back by hand, and then compare the folder, the pending list and
 * the retry state. Time enters through Tick as plain seconds, so retries are checked without
 * waiting. A restart is played by building a second outbox over the same folder and calling
 * RecoverServerPersistence on it. The list of posts belongs to the fixture and outlives each
 * outbox, so tests that restart clear it in between.
 */
#include "Ostrel_Grove/Persistence/OstrelServerOutbox.h"

#include "Core/Guid.h"
#include "Core/Logging.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

using PlatformTest::FScopedTempDir;
using PlatformTest::ListNames;
using PlatformTest::ReadRawText;
using PlatformTest::WriteRawText;

namespace
{
// A fresh id for each operation keeps the record files of one test apart. The hyphenated text
// doubles as the stem of the file name that RecordFile builds.
FString NewOperationId()
{
	return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
}

// A record file as the outbox writes it.
std::string RecordText(const std::string& Operation, const std::string& Account, const std::string& Body)
{
	// Nothing is escaped here: a body holding quotes must arrive with a backslash before each of
	// them, as it stands inside a JSON string. The line ends, tabs and member order matter,
	// because tests compare the file byte for byte.
	return "{\r\n\t\"operation\": \"" + Operation + "\",\r\n\t\"account\": \"" + Account + "\",\r\n\t\"body\": \"" + Body + "\"\r\n}";
}

// The account database as the outbox's sender sees it: every post is recorded; a test answers them by hand.
class ServerOutboxTest : public ::testing::Test
{
protected:
	// The sender captures the fixture itself and reads bSenderStarts on each call, so a test can
	// change that flag after the outbox is built. The outbox must not send once the fixture is
	// gone; tests hold it in a local for that reason.
	std::unique_ptr<FOstrelServerOutbox> MakeOutbox()
	{
		auto Outbox = std::make_unique<FOstrelServerOutbox>(Temp.Path());
		Outbox->SetSender(
			[this](const FOstrelOutboxPost& Post)
			{
				// Recorded before the result is returned, so a request that could not start still
				// counts in Posts.
				Posts.push_back(Post);
				return bSenderStarts;
			});
		return Outbox;
	}

	std::filesystem::path PersistenceFolder() const { return Temp.Native() / "ServerPersistence"; }
	std::filesystem::path RecordFile(const FString& Id) const { return PersistenceFolder() / (Id.ToUtf8() + ".json"); }

	// Keeps the posting order and any repeats, so comparing with a list of one id also proves that
	// nothing was posted twice.
	std::vector<std::string> PostedIds() const
	{
		std::vector<std::string> Ids;
		for (const FOstrelOutboxPost& Post : Posts)
		{
			Ids.push_back(Post.OperationId.ToUtf8());
		}
		return Ids;
	}

	// Answers every post made so far with Code, as the service would.
	void AnswerAll(FOstrelServerOutbox& Outbox, int32 Code, const FString& Content = FString())
	{
		// A reply can make the outbox post a waiting save at once, and the sender then appends to
		// Posts. Looping over a copy keeps the iterators valid, and posts made during the loop
		// stay unanswered.
		const std::vector<FOstrelOutboxPost> Answered = Posts;
		for (const FOstrelOutboxPost& Post : Answered)
		{
			Outbox.HandleServerOperationResponse(Post.OperationId, Post.bIsDeath, true, Code, Content);
		}
	}

	FScopedTempDir Temp;
	std::vector<FOstrelOutboxPost> Posts;
	// What the sender returns: false stands for a request that could not be started, after which
	// the outbox schedules a retry instead of marking the operation as in flight.
	bool bSenderStarts = true;
};

// Watches the folder while one record is committed, to prove the order of steps: the text goes
// into a ".pending" file and takes its final name by a rename, so the ".json" name does not appear
// with half a record in it.
TEST_F(ServerOutboxTest, RecordIsWrittenThroughItsPendingNameWithMembersInOrder)
{
	// A watch can be placed only on a folder that exists, so the test makes it before the outbox
	// does.
	ASSERT_TRUE(std::filesystem::create_directories(PersistenceFolder()));
	// Non-blocking, so that the read loop below ends with an error once the queued events are used
	// up, instead of hanging.
	const int Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	ASSERT_GE(Watch, 0);
	ASSERT_GE(inotify_add_watch(Watch, PersistenceFolder().c_str(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO), 0);

	const auto Outbox = MakeOutbox();
	const FString Id = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(Id, TEXT("save"), TEXT("Zo\u00eb"), TEXT("{\"revision\":1}")));

	std::vector<std::string> Events;
	// One read can return several events of different sizes, each a header followed by its name.
	// The alignment is needed because the buffer is then read through inotify_event pointers.
	alignas(inotify_event) char Buffer[4096];
	ssize_t Length = 0;
	while ((Length = read(Watch, Buffer, sizeof(Buffer))) > 0)
	{
		for (char* Cursor = Buffer; Cursor < Buffer + Length;)
		{
			const auto* Event = reinterpret_cast<const inotify_event*>(Cursor);
			// Three kinds are watched, so what is neither a create nor a move away is taken as a
			// move in.
			const char* Kind = (Event->mask & IN_CREATE) ? "create " : (Event->mask & IN_MOVED_FROM) ? "from " : "to ";
			Events.push_back(std::string(Kind) + (Event->len ? Event->name : ""));
			// len counts the name with its null padding, so this step lands on the next header.
			// The name itself ends at its first null.
			Cursor += sizeof(inotify_event) + Event->len;
		}
	}
	close(Watch);
	const std::string Name = Id.ToUtf8() + ".json";
	// One rename gives two events because both names lie in the watched folder. A record written
	// straight to its final name would show up here as a create of the ".json" file.
	EXPECT_EQ(Events, (std::vector<std::string>{"create " + Name + ".pending", "from " + Name + ".pending", "to " + Name}));

	// The body is kept as a JSON string rather than a nested object, so its quotes carry
	// backslashes in the file, while the post carries them bare.
	EXPECT_EQ(ReadRawText(RecordFile(Id)), RecordText("save", "Zo\xc3\xab", "{\\\"revision\\\":1}"))
		<< "UTF-8 without a byte-order mark, operation, account, body";
	EXPECT_EQ(ListNames(PersistenceFolder()), std::vector<std::string>{Name});
}

// The operation name picks the path: a save goes to the path given to SetSavePath, a death to
// "death". The id travels beside the body in the post, not inside it.
TEST_F(ServerOutboxTest, PostCarriesOnlyTheBodyToThePathOfItsOperation)
{
	const auto Outbox = MakeOutbox();
	Outbox->SetSavePath(TEXT("progress/save"));
	const FString SaveId = NewOperationId();
	const FString DeathId = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(SaveId, TEXT("save"), TEXT("acc-1"), TEXT("{\"a\":1}")));
	ASSERT_TRUE(Outbox->CommitServerOperation(DeathId, TEXT("death"), TEXT("acc-1"), TEXT("{\"b\":2}")));
	// Both posts are out at once: a death does not wait for the unanswered save of the same
	// account.
	ASSERT_EQ(Posts.size(), 2u);
	EXPECT_EQ(Posts[0].OperationId.ToUtf8(), SaveId.ToUtf8());
	EXPECT_EQ(Posts[0].RelativePath.ToUtf8(), "progress/save");
	EXPECT_EQ(Posts[0].Body.ToUtf8(), "{\"a\":1}");
	EXPECT_FALSE(Posts[0].bIsDeath);
	EXPECT_EQ(Posts[1].RelativePath.ToUtf8(), "death");
	EXPECT_TRUE(Posts[1].bIsDeath);
	EXPECT_TRUE(Outbox->IsInFlight(SaveId));
	EXPECT_TRUE(Outbox->HasPendingOperationForAccount(TEXT("ACC-1"))) << "account ids compare ignoring letter case";
	EXPECT_FALSE(Outbox->HasPendingOperationForAccount(TEXT("acc-2")));
}

// Each row commits one operation, answers it once and checks where it ended up. Accepted and
// Conflict both delete the record; the other replies keep it and schedule another try.
TEST_F(ServerOutboxTest, RepliesDecideBetweenRemovalAndRetry)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Operation;
		bool bConnected;
		int32 Code;
		const TCHAR* Content;
		EOstrelOutboxResult Result;
		// Stays 0 unless a death is accepted with a usable life_id.
		int64 NewLifeId;
	};
	// For a save, 200 and 409 settle the matter, and even 201 is retried. A death answered with
	// 200 must also bring life_id as a whole number above 0, so 0, 2.5, the text "3" and a body
	// that does not parse are retried. A death answered with 409 reports no new life although its
	// body names life 3.
	const FCase Cases[] = {
		{"save 200", TEXT("save"), true, 200, TEXT(""), EOstrelOutboxResult::Accepted, 0},
		{"save 409", TEXT("save"), true, 409, TEXT(""), EOstrelOutboxResult::Conflict, 0},
		{"save 500", TEXT("save"), true, 500, TEXT(""), EOstrelOutboxResult::Retrying, 0},
		{"save 201", TEXT("save"), true, 201, TEXT(""), EOstrelOutboxResult::Retrying, 0},
		{"save no connection", TEXT("save"), false, 0, TEXT(""), EOstrelOutboxResult::Retrying, 0},
		{"death with a new life", TEXT("death"), true, 200, TEXT("{\"life_id\":3}"), EOstrelOutboxResult::Accepted, 3},
		{"death without a life", TEXT("death"), true, 200, TEXT("{}"), EOstrelOutboxResult::Retrying, 0},
		{"death with life 0", TEXT("death"), true, 200, TEXT("{\"life_id\":0}"), EOstrelOutboxResult::Retrying, 0},
		{"death with a fractional life", TEXT("death"), true, 200, TEXT("{\"life_id\":2.5}"), EOstrelOutboxResult::Retrying, 0},
		{"death with a text life", TEXT("death"), true, 200, TEXT("{\"life_id\":\"3\"}"), EOstrelOutboxResult::Retrying, 0},
		{"death with a broken reply", TEXT("death"), true, 200, TEXT("life 3"), EOstrelOutboxResult::Retrying, 0},
		{"death 409", TEXT("death"), true, 409, TEXT("{\"life_id\":3}"), EOstrelOutboxResult::Conflict, 0},
	};
	for (const FCase& Case : Cases)
	{
		// Records kept by earlier rows remain in the folder, but a new outbox does not load them
		// unless recovery is called. A save here is therefore not held behind, or merged into, an
		// older one of the same account.
		const auto Outbox = MakeOutbox();
		const FString Id = NewOperationId();
		const bool bIsDeath = FString(Case.Operation) == TEXT("death");
		ASSERT_TRUE(Outbox->CommitServerOperation(Id, Case.Operation, TEXT("acc-1"), TEXT("{}")));
		const FOstrelOutboxCompletion Completion =
			Outbox->HandleServerOperationResponse(Id, bIsDeath, Case.bConnected, Case.Code, Case.Content);
		EXPECT_EQ(Completion.Result, Case.Result) << Case.Name;
		EXPECT_EQ(Completion.bIsDeath, bIsDeath) << Case.Name;
		EXPECT_EQ(Completion.NewLifeId, Case.NewLifeId) << Case.Name;
		// The file, the pending list and the retry timer must agree: an operation is either kept
		// in all three or gone from all three.
		const bool bKept = Case.Result == EOstrelOutboxResult::Retrying;
		EXPECT_EQ(std::filesystem::exists(RecordFile(Id)), bKept) << Case.Name;
		EXPECT_EQ(Outbox->GetPendingOperations().Contains(Id), bKept) << Case.Name;
		EXPECT_EQ(Outbox->IsRetryScheduled(Id), bKept) << Case.Name;
		EXPECT_FALSE(Outbox->IsInFlight(Id)) << Case.Name;
		EXPECT_FALSE(Outbox->IsPersistenceBlocked()) << Case.Name;
	}
}

TEST_F(ServerOutboxTest, FailedPostIsRetriedEveryTwoSecondsWithOneRequestInFlight)
{
	const auto Outbox = MakeOutbox();
	// Retry times count from the last tick, so the clock is set to 100 before the first failure.
	// The first retry is then due at 102.
	Outbox->Tick(100.0);
	const FString Id = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(Id, TEXT("save"), TEXT("acc-1"), TEXT("{}")));
	Outbox->SendServerOperation(Id);
	EXPECT_EQ(Posts.size(), 1u) << "a second send while the first is outstanding does nothing";

	// In the first round the failure arrives at 100, so the tick at 101.999 posts nothing, the one
	// at 102 posts, and the one at 107 finds the request still in flight. The second round starts
	// from 107, which makes its retry due at 109.
	double Now = 100.0;
	for (int Attempt = 1; Attempt <= 5; ++Attempt)
	{
		Outbox->HandleServerOperationResponse(Id, false, true, 500, FString());
		Outbox->Tick(Now + 1.999);
		EXPECT_EQ(Posts.size(), static_cast<size_t>(Attempt)) << "too early, attempt " << Attempt;
		Now += 2.0;
		Outbox->Tick(Now);
		ASSERT_EQ(Posts.size(), static_cast<size_t>(Attempt + 1)) << "retried without limit, attempt " << Attempt;
		Outbox->Tick(Now + 5.0);
		EXPECT_EQ(Posts.size(), static_cast<size_t>(Attempt + 1)) << "a retry fires once";
		Now += 5.0;
	}
	Outbox->HandleServerOperationResponse(Id, false, true, 200, FString());
	Outbox->Tick(Now + 10.0);
	// The first post and five retries; the accepted reply leaves no timer behind for this late
	// tick.
	EXPECT_EQ(Posts.size(), 6u);
	EXPECT_TRUE(ListNames(PersistenceFolder()).empty());
	EXPECT_FALSE(Outbox->HasPendingOperationForAccount(TEXT("acc-1")));
}

// Sending by hand while a retry is waiting posts at once and drops the timer, so one operation
// does not have a request and a timer side by side.
TEST_F(ServerOutboxTest, PostMadeBeforeItsRetryIsDueReplacesTheRetry)
{
	const auto Outbox = MakeOutbox();
	Outbox->Tick(100.0);
	const FString Id = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(Id, TEXT("save"), TEXT("acc-1"), TEXT("{}")));
	Outbox->HandleServerOperationResponse(Id, false, true, 500, FString());
	ASSERT_TRUE(Outbox->IsRetryScheduled(Id));

	Outbox->SendServerOperation(Id);
	EXPECT_EQ(Posts.size(), 2u);
	EXPECT_FALSE(Outbox->IsRetryScheduled(Id));
	Outbox->HandleServerOperationResponse(Id, false, true, 200, FString());
	// The dropped retry was due at 102, so a timer left over would fire at this tick.
	Outbox->Tick(110.0);
	EXPECT_EQ(Posts.size(), 2u) << "the superseded retry must not post a confirmed operation";
}

TEST_F(ServerOutboxTest, RequestThatCannotStartIsRetriedLikeAFailedConnection)
{
	bSenderStarts = false;
	const auto Outbox = MakeOutbox();
	const FString Id = NewOperationId();
	// The commit still succeeds, because its result speaks for the record on disk and not for the
	// request.
	ASSERT_TRUE(Outbox->CommitServerOperation(Id, TEXT("death"), TEXT("acc-1"), TEXT("{}")));
	EXPECT_FALSE(Outbox->IsInFlight(Id));
	EXPECT_TRUE(Outbox->IsRetryScheduled(Id));
	bSenderStarts = true;
	// The retry was set before any tick was made, and a first tick at 2 seconds is enough to fire
	// it.
	Outbox->Tick(2.0);
	// The refused start is one of the two, as the sender records a post before it answers.
	EXPECT_EQ(Posts.size(), 2u);
	EXPECT_TRUE(Outbox->IsInFlight(Id));
}

TEST_F(ServerOutboxTest, RecordThatCannotBeMadeDurableBlocksTheStore)
{
	// A regular file at the folder's path makes the folder impossible to create, even for a
	// process running as root.
	WriteRawText(PersistenceFolder(), "a file where the folder belongs");
	const auto Outbox = MakeOutbox();
	EXPECT_FALSE(Outbox->CommitServerOperation(NewOperationId(), TEXT("save"), TEXT("acc-1"), TEXT("{}")));
	EXPECT_TRUE(Outbox->IsPersistenceBlocked());
	EXPECT_TRUE(Posts.empty());
	// An operation that did not reach the disk is neither posted nor listed, so memory holds
	// nothing that a restart would lose.
	EXPECT_TRUE(Outbox->GetPendingOperations().IsEmpty());
	// The Claims path is free and could be created, so this refusal comes from the block and not
	// from the storage. That the folder is still absent afterwards shows that the block is checked
	// before the disk is touched.
	EXPECT_FALSE(Outbox->CommitLootClaimSave(Temp.Path("Claims"), TEXT("2:1:6:Level0:0:0:0"), TEXT("acc-1"),
		TEXT("{\"account_id\":\"acc-1\",\"life_id\":0,\"revision\":1}")))
		<< "no pickup is committed once the store is blocked";
	EXPECT_FALSE(std::filesystem::exists(Temp.Native() / "Claims"));
}

// A commit refuses what recovery could not accept later: an id that is not a GUID, an operation
// other than save or death, or an empty account.
TEST_F(ServerOutboxTest, UnrecoverableRecordsAreNeverWritten)
{
	struct FCase
	{
		FString Id;
		const TCHAR* Operation;
		const TCHAR* Account;
	};
	// Each row breaks one rule. The id becomes part of a file name, so "../../escape" would
	// otherwise lead out of the persistence folder.
	const FCase Cases[] = {
		{TEXT("../../escape"), TEXT("save"), TEXT("acc-1")},
		{TEXT("not-a-guid"), TEXT("save"), TEXT("acc-1")},
		{NewOperationId(), TEXT("account"), TEXT("acc-1")},
		{NewOperationId(), TEXT("save"), TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		// A new outbox starts unblocked, so the block seen below is the work of this row alone.
		const auto Outbox = MakeOutbox();
		EXPECT_FALSE(Outbox->CommitServerOperation(Case.Id, Case.Operation, Case.Account, TEXT("{}"))) << Case.Id.ToUtf8();
		EXPECT_TRUE(Outbox->IsPersistenceBlocked());
	}
	EXPECT_TRUE(Posts.empty());
	// Not even the folder was made, so the arguments are checked before any work on disk.
	EXPECT_FALSE(std::filesystem::exists(PersistenceFolder()));
	EXPECT_TRUE(ListNames(Temp.Native()).empty());
}

TEST_F(ServerOutboxTest, ConfirmedRecordThatCannotBeRemovedStaysPendingAndBlocks)
{
	const auto Outbox = MakeOutbox();
	const FString Id = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(Id, TEXT("save"), TEXT("acc-1"), TEXT("{}")));
	std::filesystem::remove(RecordFile(Id));
	// Removing a path also works on an empty directory, so a folder with something in it is put
	// under the record's name. A plain removal then has to fail.
	std::filesystem::create_directories(RecordFile(Id) / "in-the-way");
	FLogCapture Capture;
	// The service has accepted the save, yet the result is RemovalFailed: a record still on disk
	// would be posted again after a restart, so the operation may not count as finished.
	EXPECT_EQ(Outbox->HandleServerOperationResponse(Id, false, true, 200, FString()).Result, EOstrelOutboxResult::RemovalFailed);
	EXPECT_TRUE(Outbox->IsPersistenceBlocked());
	EXPECT_TRUE(Outbox->GetPendingOperations().Contains(Id));
	EXPECT_TRUE(Outbox->HasPendingOperationForAccount(TEXT("acc-1")));
	EXPECT_TRUE(Capture.Contains(TEXT("new logins blocked"), ELogVerbosity::Error));
	// Far beyond the two seconds of a retry, so a timer set by the failed removal would show here.
	Outbox->Tick(100.0);
	EXPECT_EQ(Posts.size(), 1u) << "not posted again in this process";
	const FString Later = NewOperationId();
	// A blocked store still takes a save, unlike a pickup claim. Nothing of this account is in
	// flight any more, so the save gets its own file and is posted at once.
	ASSERT_TRUE(Outbox->CommitServerOperation(Later, TEXT("save"), TEXT("acc-1"), TEXT("{}")));
	EXPECT_TRUE(std::filesystem::exists(RecordFile(Later))) << "a newer save never joins a record that is never posted again";
	EXPECT_EQ(Posts.size(), 2u);
}

// A server killed at each step of a commit: before the rename (pending only), after it (record only), and during a
// second write of the same id (both). Every record is posted exactly once, and none is left to post again.
TEST_F(ServerOutboxTest, RecoveryAfterACrashAtEachStepLosesAndRepeatsNothing)
{
	const FString FinalOnly = NewOperationId();
	const FString PendingOnly = NewOperationId();
	const FString Both = NewOperationId();
	// This id has nothing but a pending file that breaks off, so no commit ever finished for it.
	// It must disappear without being posted.
	const FString Torn = NewOperationId();
	{
		const auto Crashed = MakeOutbox();
		// With the sender refusing, nothing goes in flight and no reply is owed, which leaves just
		// the files for the next outbox.
		bSenderStarts = false;
		// Of three players, as saves of one player would share a record.
		for (const FString& Id : {FinalOnly, PendingOnly, Both})
		{
			ASSERT_TRUE(Crashed->CommitServerOperation(Id, TEXT("save"), TEXT("acc-") + Id, TEXT("{\"body\":\"") + Id + TEXT("\"}")));
		}
		bSenderStarts = true;
	}
	// The refused starts were recorded as well and would be mistaken for posts of the restarted
	// outbox.
	Posts.clear();
	const std::filesystem::path PendingOnlyFile = RecordFile(PendingOnly);
	// Takes the rename back, which leaves what a kill just before it leaves: a whole record under
	// the pending name alone.
	std::filesystem::rename(PendingOnlyFile, PendingOnlyFile.string() + ".pending");
	// The finished ".json" beside this file wins. If recovery took the pending text instead, the
	// post would carry "superseded" and fail the body check below.
	WriteRawText(RecordFile(Both).string() + ".pending", RecordText("save", "acc-1", "superseded"));
	// Cut off inside a string, so it cannot be parsed as JSON.
	WriteRawText(RecordFile(Torn).string() + ".pending", "{\r\n\t\"operation\": \"sa");

	const auto Restarted = MakeOutbox();
	Restarted->RecoverServerPersistence();
	// Leftover pending files, even a torn one, are an expected result of a crash and do not block
	// the store, whereas an invalid ".json" does.
	EXPECT_FALSE(Restarted->IsPersistenceBlocked());
	std::vector<std::string> Expected = {FinalOnly.ToUtf8(), PendingOnly.ToUtf8(), Both.ToUtf8()};
	// The order in which recovery posts is not part of the test, so both lists are sorted before
	// they are compared.
	std::sort(Expected.begin(), Expected.end());
	std::vector<std::string> Posted = PostedIds();
	std::sort(Posted.begin(), Posted.end());
	EXPECT_EQ(Posted, Expected);
	for (const FOstrelOutboxPost& Post : Posts)
	{
		EXPECT_EQ(Post.Body.ToUtf8(), "{\"body\":\"" + Post.OperationId.ToUtf8() + "\"}") << "the committed body is posted";
	}
	// Expected is sorted by now, so these names are too. Comparing the whole folder also proves
	// that no ".pending" file is left.
	std::vector<std::string> Files;
	for (const std::string& Id : Expected)
	{
		Files.push_back(Id + ".json");
	}
	EXPECT_EQ(ListNames(PersistenceFolder()), Files) << "interrupted commits finished, superseded and torn writes gone";

	AnswerAll(*Restarted, 200);
	EXPECT_TRUE(ListNames(PersistenceFolder()).empty());
	Posts.clear();
	const auto AfterConfirmation = MakeOutbox();
	AfterConfirmation->RecoverServerPersistence();
	EXPECT_TRUE(Posts.empty()) << "a confirmed record is never posted again";
}

TEST_F(ServerOutboxTest, RecordsLeftByAnEarlierRunAreLoadedAndPosted)
{
	const FString Id = NewOperationId();
	// Written without line breaks, with a capital letter in the operation and with an extra
	// member, to show that recovery goes by member names and not by the exact layout the outbox
	// writes.
	WriteRawText(RecordFile(Id), "{\"operation\":\"Save\",\"account\":\"acc-1\",\"body\":\"{}\",\"note\":1}");
	const auto Outbox = MakeOutbox();
	Outbox->RecoverServerPersistence();
	ASSERT_EQ(PostedIds(), std::vector<std::string>{Id.ToUtf8()}) << "\"Save\" is a save whatever its letter case";
	// No SetSavePath call was made, so this is the path a save takes by default.
	EXPECT_EQ(Posts[0].RelativePath.ToUtf8(), "save");
	EXPECT_FALSE(Outbox->IsPersistenceBlocked());
	EXPECT_TRUE(Outbox->HasPendingOperationForAccount(TEXT("acc-1"))) << "the player's profile waits for this save";
}

TEST_F(ServerOutboxTest, InvalidJournalFilesBlockTheStoreButTheValidOnesArePosted)
{
	const FString Valid = NewOperationId();
	WriteRawText(RecordFile(Valid), RecordText("death", "acc-1", "{}"));
	// One defect for each row: a file name that is no GUID, an unknown operation, an empty
	// account, a missing body, a body that is an object instead of text, and an array where the
	// record should be.
	const std::vector<std::pair<std::string, std::string>> Invalid = {
		{"notes.json", RecordText("save", "acc-1", "{}")},
		{NewOperationId().ToUtf8() + ".json", RecordText("account", "acc-1", "{}")},
		{NewOperationId().ToUtf8() + ".json", RecordText("save", "", "{}")},
		{NewOperationId().ToUtf8() + ".json", "{\"operation\":\"save\",\"account\":\"acc-1\"}"},
		{NewOperationId().ToUtf8() + ".json", "{\"operation\":\"save\",\"account\":\"acc-1\",\"body\":{}}"},
		{NewOperationId().ToUtf8() + ".json", "[]"},
	};
	for (const auto& [Name, Text] : Invalid)
	{
		WriteRawText(PersistenceFolder() / Name, Text);
	}
	FLogCapture Capture;
	const auto Outbox = MakeOutbox();
	Outbox->RecoverServerPersistence();
	EXPECT_TRUE(Outbox->IsPersistenceBlocked());
	// The block does not hold back the valid record, which is posted in the same recovery.
	ASSERT_EQ(PostedIds(), std::vector<std::string>{Valid.ToUtf8()});
	EXPECT_TRUE(Posts[0].bIsDeath);
	for (const auto& [Name, Text] : Invalid)
	{
		// Each bad file must have its own error, so recovery has to go on past the first one it
		// meets.
		EXPECT_TRUE(Capture.Contains(FString::FromUtf8("Invalid persistence journal: " + Name + "; new logins blocked"), ELogVerbosity::Error))
			<< Name;
		EXPECT_EQ(ReadRawText(PersistenceFolder() / Name), Text) << "an invalid journal is left for the operator";
	}
}

// A player's saves go out one post at a time; a newer save replaces the one still waiting on disk, so a burst of changes
// is two posts and two records, with nothing lost in between. Deaths, pickups and other players never wait.
TEST_F(ServerOutboxTest, SavesOfOnePlayerWaitForItsPostAndMergeWhileWaiting)
{
	const auto Outbox = MakeOutbox();
	const FString First = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(First, TEXT("save"), TEXT("acc-1"), TEXT("{\"revision\":1}")));
	const FString Second = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(Second, TEXT("save"), TEXT("acc-1"), TEXT("{\"revision\":2}")));
	// This id gets no file of its own. The save takes over the waiting record, which keeps the id
	// of Second but now holds this body and the account as spelled here; "ACC-1" and "acc-1" count
	// as one player.
	ASSERT_TRUE(Outbox->CommitServerOperation(NewOperationId(), TEXT("save"), TEXT("ACC-1"), TEXT("{\"revision\":3}")));
	EXPECT_EQ(PostedIds(), std::vector<std::string>{First.ToUtf8()}) << "the later saves wait for the first one's reply";
	EXPECT_EQ(ReadRawText(RecordFile(Second)), RecordText("save", "ACC-1", "{\\\"revision\\\":3}")) << "the newest save replaced the waiting one";

	const FString Other = NewOperationId();
	const FString Death = NewOperationId();
	ASSERT_TRUE(Outbox->CommitServerOperation(Other, TEXT("save"), TEXT("acc-2"), TEXT("{}")));
	ASSERT_TRUE(Outbox->CommitServerOperation(Death, TEXT("death"), TEXT("acc-1"), TEXT("{}")));
	const FString ClaimDirectory = Temp.Path("ServerState/LootClaims");
	// Posted at once although a save and a death of the same account are still unanswered.
	ASSERT_TRUE(Outbox->CommitLootClaimSave(ClaimDirectory, FOstrelServerStore::MakeLootClaimKey(1, TEXT("Level0"), 0, 0, 0), TEXT("acc-1"),
		TEXT("{\"account_id\":\"acc-1\",\"life_id\":0,\"revision\":4}")));
	ASSERT_EQ(Posts.size(), 4u);
	EXPECT_EQ(Posts[1].OperationId.ToUtf8(), Other.ToUtf8());
	EXPECT_EQ(Posts[2].OperationId.ToUtf8(), Death.ToUtf8());
	EXPECT_TRUE(Posts[3].Body.Contains(TEXT("\"revision\":4"))) << "a pickup's save is never held or merged";
	// First, Second, Other and Death each have a file here; the pickup's save lives in the claim
	// folder instead.
	EXPECT_EQ(ListNames(PersistenceFolder()).size(), 4u);

	// The account's last post answered: the waiting save goes, with the newest body.
	Outbox->HandleServerOperationResponse(First, false, true, 200, FString());
	Outbox->HandleServerOperationResponse(Death, true, true, 200, TEXT("{\"life_id\":2}"));
	// The save and the death are answered, but one post of this account is still open, so the
	// waiting save stays where it is.
	EXPECT_EQ(Posts.size(), 4u) << "still waiting for the pickup's post";
	// This reply frees the account, and the waiting save is posted from within the call, without a
	// tick.
	Outbox->HandleServerOperationResponse(Posts[3].OperationId, false, true, 200, FString());
	ASSERT_EQ(Posts.size(), 5u);
	EXPECT_EQ(Posts[4].OperationId.ToUtf8(), Second.ToUtf8());
	EXPECT_EQ(Posts[4].Body.ToUtf8(), "{\"revision\":3}");

	// A failed save takes newer ones in while it waits for its retry, and keeps its retry time.
	Outbox->Tick(50.0);
	Outbox->HandleServerOperationResponse(Second, false, true, 500, FString());
	ASSERT_TRUE(Outbox->CommitServerOperation(NewOperationId(), TEXT("save"), TEXT("acc-1"), TEXT("{\"revision\":5}")));
	EXPECT_EQ(Posts.size(), 5u) << "not posted before its retry";
	// The failure came with the clock at 50, so the retry is due now and carries the body that was
	// merged in meanwhile.
	Outbox->Tick(52.0);
	ASSERT_EQ(Posts.size(), 6u);
	EXPECT_EQ(Posts[5].OperationId.ToUtf8(), Second.ToUtf8());
	EXPECT_EQ(Posts[5].Body.ToUtf8(), "{\"revision\":5}");
	Outbox->HandleServerOperationResponse(Second, false, true, 200, FString());
	Outbox->HandleServerOperationResponse(Other, false, true, 200, FString());
	EXPECT_TRUE(ListNames(PersistenceFolder()).empty());
}

TEST_F(ServerOutboxTest, PickupSaveIsDurableAsItsClaimAndRetiredByItsAcknowledgement)
{
	// Recovery is not told where claims are kept, so they must lie in this folder below the
	// outbox's root for the restarted outbox to find them.
	const FString ClaimDirectory = Temp.Path("ServerState/LootClaims");
	const FString Key = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 0);
	const FString Body = TEXT("{\"account_id\":\"acc-1\",\"life_id\":0,\"revision\":5}");
	FString OperationId;
	{
		const auto Crashed = MakeOutbox();
		ASSERT_TRUE(Crashed->CommitLootClaimSave(ClaimDirectory, Key, TEXT("acc-1"), Body));
		ASSERT_EQ(Posts.size(), 1u);
		// The outbox makes up the id of a pickup's save itself, so the test learns it from the
		// post.
		OperationId = Posts[0].OperationId;
		EXPECT_EQ(Posts[0].Body.ToUtf8(), Body.ToUtf8());
		EXPECT_FALSE(std::filesystem::exists(PersistenceFolder())) << "the claim record is the durable copy";
		EXPECT_FALSE(Crashed->CommitLootClaimSave(ClaimDirectory, Key, TEXT("acc-1"), Body)) << "a supply is taken once";
	}

	Posts.clear();
	const auto Restarted = MakeOutbox();
	Restarted->RecoverServerPersistence();
	ASSERT_EQ(PostedIds(), std::vector<std::string>{OperationId.ToUtf8()}) << "an unacknowledged pickup save is posted again";
	EXPECT_EQ(Posts[0].Body.ToUtf8(), Body.ToUtf8());
	EXPECT_EQ(Restarted->HandleServerOperationResponse(OperationId, false, true, 200, FString()).Result, EOstrelOutboxResult::Accepted);
	const std::string ClaimFile = FOstrelServerStore::MakeClaimFilePath(ClaimDirectory, Key).ToUtf8();
	// The acknowledgement is a file beside the claim that holds the operation id. The claim itself
	// stays, so the save is not posted again and the supply remains taken.
	EXPECT_EQ(ReadRawText(ClaimFile + ".ack"), OperationId.ToUtf8());

	Posts.clear();
	const auto AfterConfirmation = MakeOutbox();
	AfterConfirmation->RecoverServerPersistence();
	EXPECT_TRUE(Posts.empty());
	bool bClaimed = false;
	FString Error;
	ASSERT_TRUE(FOstrelServerStore::ValidateLootClaim(ClaimDirectory, Key, bClaimed, Error));
	EXPECT_TRUE(bClaimed);
}

TEST_F(ServerOutboxTest, FailedClaimRecoveryBlocksTheStoreAndPostsNothing)
{
	WriteRawText(RecordFile(NewOperationId()), RecordText("save", "acc-1", "{}"));
	const FString ClaimDirectory = Temp.Path("ServerState/LootClaims");
	// The content is not the key from which the file name was derived, so the claim cannot be
	// matched to its supply.
	WriteRawText(std::filesystem::path(FOstrelServerStore::MakeClaimFilePath(ClaimDirectory, TEXT("2:1:6:Level0:0:0:0")).ToUtf8()),
		"another key");
	FLogCapture Capture;
	const auto Outbox = MakeOutbox();
	Outbox->RecoverServerPersistence();
	EXPECT_TRUE(Outbox->IsPersistenceBlocked());
	// The sound save record is held back too. A failed claim recovery stops all posting, whereas
	// an invalid journal file stops just itself.
	EXPECT_TRUE(Posts.empty());
	EXPECT_TRUE(Capture.Contains(TEXT("Loot save recovery failed: Legacy claim identity is invalid.; new logins blocked"),
		ELogVerbosity::Error));
}
} // namespace
