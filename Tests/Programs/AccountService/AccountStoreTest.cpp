/*
 * Exercises FAccountStore directly, with no service in front of it: accounts, sessions, saved
 * progress, deaths and reopening from disk. The tests open a store on the fixture's temporary
 * folder, make accounts through Create or the store itself, and check what later lookups return.
 * Time is passed in as a millisecond argument, so expiry is tested by handing over Now plus an
 * offset instead of waiting. Sessions go in and are looked up by DigestToken of a token, while the
 * test keeps the token itself. Where the files on disk matter, an inner block closes the store
 * first.
 */
#include "AccountStore.h"

#include "AccountServiceFixture.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

namespace AccountServiceTest
{
using namespace AccountService;

class AccountServiceStoreTest : public ::testing::Test
{
protected:
	// Milliseconds since the Unix epoch, 2026-09-21T14:13:20Z. The cast comes before the
	// multiplication because the product does not fit in 32 bits.
	static constexpr int64_t Now = int64_t(1790000000) * 1000;

	// The name doubles as the display name, so it must pass the rules for both. EXPECT is used
	// since ASSERT cannot appear in a function that returns a value; after a failure the test goes
	// on with whatever Account holds.
	FAccount Create(FAccountStore& Store, const std::string& Username)
	{
		FAccount Account;
		EXPECT_EQ(Store.CreateAccount(Username, Username, HashPassword("password", 1000), Now, Account), ECreateAccountResult::Created);
		return Account;
	}

	// GoogleTest builds a new fixture object per test, so no test sees another's accounts. A store
	// declared in a test body is destroyed before this member.
	FTempDir Dir;
};

TEST_F(AccountServiceStoreTest, AccountNamesAreUniqueIgnoringCaseAndChecked)
{
	FAccountStore Store(Dir.Path());
	const FAccount Mira = Create(Store, "Mira");
	FAccount Other;

	EXPECT_EQ(Store.CreateAccount("mira", "Someone", "hash", Now, Other), ECreateAccountResult::UsernameTaken);
	EXPECT_EQ(Store.CreateAccount("m", "M", "hash", Now, Other), ECreateAccountResult::InvalidUsername);
	EXPECT_EQ(Store.CreateAccount("mira'; DROP TABLE accounts; --", "x", "hash", Now, Other), ECreateAccountResult::InvalidUsername);
	EXPECT_EQ(Store.CreateAccount("oren", "", "hash", Now, Other), ECreateAccountResult::InvalidDisplayName);
	EXPECT_EQ(Store.CreateAccount("oren", "Bad\nName", "hash", Now, Other), ECreateAccountResult::InvalidDisplayName);
	EXPECT_EQ(Store.CreateAccount("oren", " Oren", "hash", Now, Other), ECreateAccountResult::InvalidDisplayName);
	// The literal is split because a hex escape takes in as many hex digits as follow: unsplit,
	// the 'e' of "en" would become part of it. The byte 0xff cannot occur in UTF-8.
	EXPECT_EQ(Store.CreateAccount("oren", "Or\xff" "en", "hash", Now, Other), ECreateAccountResult::InvalidDisplayName);
	// 0xc0 0xaf is an overlong two-byte form of '/', which UTF-8 forbids although the bit pattern
	// looks like a regular sequence.
	EXPECT_EQ(Store.CreateAccount("oren", "Or\xc0\xaf" "en", "hash", Now, Other), ECreateAccountResult::InvalidDisplayName);
	// These three bytes would encode U+D800, a surrogate, which is not a valid character in UTF-8.
	EXPECT_EQ(Store.CreateAccount("oren", "\xed\xa0\x80", "hash", Now, Other), ECreateAccountResult::InvalidDisplayName);
	// Well-formed two-byte and three-byte characters pass. Success here also shows that none of
	// the refused attempts above reserved the name "oren".
	EXPECT_EQ(Store.CreateAccount("oren", "M\xc3\xafra \xe2\x9c\x93", "hash", Now, Other), ECreateAccountResult::Created);

	std::string Hash;
	const std::optional<FAccount> Found = Store.FindAccountByUsername("MIRA", Hash);
	ASSERT_TRUE(Found);
	EXPECT_EQ(Found->AccountId, Mira.AccountId);
	EXPECT_TRUE(VerifyPassword("password", Hash));
	EXPECT_EQ(Mira.AccountId.size(), 36u);
}

TEST_F(AccountServiceStoreTest, SessionsAreFoundOnlyByTheirKindAndUntilTheyExpire)
{
	FAccountStore Store(Dir.Path());
	const FAccount Mira = Create(Store, "mira");
	const std::string Token = NewToken();
	Store.StoreSession(DigestToken(Token), ESessionKind::SignIn, Mira.AccountId, Now + 1000);

	// The end time is exclusive: with an end of Now + 1000 the session is found at Now + 999 and
	// no longer at Now + 1000.
	EXPECT_TRUE(Store.FindSession(DigestToken(Token), ESessionKind::SignIn, Now + 999));
	EXPECT_FALSE(Store.FindSession(DigestToken(Token), ESessionKind::Server, Now));
	EXPECT_FALSE(Store.FindSession(DigestToken(NewToken()), ESessionKind::SignIn, Now));
	// This lookup has to come before the next one: it is the one that meets the session as
	// expired, and the next goes back to a time at which it was found before.
	EXPECT_FALSE(Store.FindSession(DigestToken(Token), ESessionKind::SignIn, Now + 1000));
	// An expired session is gone for good, also if the clock were to go back.
	EXPECT_FALSE(Store.FindSession(DigestToken(Token), ESessionKind::SignIn, Now));
}

TEST_F(AccountServiceStoreTest, RevokingOneSessionOrAllOfAnAccount)
{
	FAccountStore Store(Dir.Path());
	const FAccount Mira = Create(Store, "mira");
	const FAccount Oren = Create(Store, "oren");
	const std::string First = NewToken();
	const std::string Second = NewToken();
	const std::string Others = NewToken();
	Store.StoreSession(DigestToken(First), ESessionKind::SignIn, Mira.AccountId, Now + 1000);
	Store.StoreSession(DigestToken(Second), ESessionKind::Server, Mira.AccountId, Now + 1000);
	Store.StoreSession(DigestToken(Others), ESessionKind::SignIn, Oren.AccountId, Now + 1000);

	EXPECT_TRUE(Store.RevokeSession(DigestToken(First)));
	EXPECT_FALSE(Store.RevokeSession(DigestToken(First)));
	// The count covers what was still there to revoke. First is already gone, so only Second is
	// counted, although it is of the other kind.
	EXPECT_EQ(Store.RevokeAccountSessions(Mira.AccountId), 1);
	EXPECT_FALSE(Store.FindSession(DigestToken(Second), ESessionKind::Server, Now));
	EXPECT_TRUE(Store.FindSession(DigestToken(Others), ESessionKind::SignIn, Now));
}

// Past its cap, a new session of an account revokes that account's oldest of the same kind, and nothing else.
TEST_F(AccountServiceStoreTest, NewSessionPastTheCapRevokesTheOldestOfItsKind)
{
	FAccountStore Store(Dir.Path());
	const FAccount Mira = Create(Store, "mira");
	const FAccount Oren = Create(Store, "oren");
	const std::string OrensSignIn = NewToken();
	const std::string MirasServer = NewToken();
	// The last argument is the cap, here 3 sessions of this kind for the account. The Server
	// session below is stored without that argument.
	Store.StoreSession(DigestToken(OrensSignIn), ESessionKind::SignIn, Oren.AccountId, Now + 1000, 3);
	Store.StoreSession(DigestToken(MirasServer), ESessionKind::Server, Mira.AccountId, Now + 1000);
	std::vector<std::string> SignIns;
	// The five ends are Now + 1000, 1001, 1002, 1003 and 1003. The fourth store pushes out index 0
	// and the fifth index 1, which leaves 2, 3 and 4. The tie between 3 and 4 does not decide who
	// leaves here.
	for (int Index = 0; Index < 5; ++Index)
	{
		SignIns.push_back(NewToken());
		// Later sign-ins end later; the last two share their end and are told apart by when they were stored.
		Store.StoreSession(DigestToken(SignIns.back()), ESessionKind::SignIn, Mira.AccountId, Now + 1000 + std::min(Index, 3), 3);
	}
	for (int Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(Store.FindSession(DigestToken(SignIns[Index]), ESessionKind::SignIn, Now).has_value(), Index >= 2) << "sign-in " << Index;
	}
	EXPECT_TRUE(Store.FindSession(DigestToken(OrensSignIn), ESessionKind::SignIn, Now)) << "another account's";
	EXPECT_TRUE(Store.FindSession(DigestToken(MirasServer), ESessionKind::Server, Now)) << "another kind";
}

TEST_F(AccountServiceStoreTest, TokensAreNotStoredInClear)
{
	const std::string Token = NewToken();
	{
		// The block closes the store before its files are read, so the search does not depend on
		// what an open store has yet to write.
		FAccountStore Store(Dir.Path());
		const FAccount Mira = Create(Store, "mira");
		Store.StoreSession(DigestToken(Token), ESessionKind::SignIn, Mira.AccountId, Now + 1000);
	}
	std::string Contents;
	for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
	{
		std::ifstream In(Entry.path(), std::ios::binary);
		Contents.append(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}
	// Without this check the searches below would pass on an empty folder and prove nothing.
	EXPECT_FALSE(Contents.empty());
	EXPECT_EQ(Contents.find(Token), std::string::npos);
	EXPECT_EQ(Contents.find("password\""), std::string::npos);
}

TEST_F(AccountServiceStoreTest, EverythingSurvivesReopening)
{
	const std::string Token = NewToken();
	// Declared outside the block because the account id is needed again after the first store is
	// closed.
	FAccount Mira;
	{
		FAccountStore Store(Dir.Path());
		Mira = Create(Store, "mira");
		Store.StoreSession(DigestToken(Token), ESessionKind::Server, Mira.AccountId, Now + 1000);
		// The 1 is the life the save belongs to and the 6 its revision. A first save is accepted
		// at 6, so revisions need not begin at 1.
		FSaveRequest Save{Mira.AccountId, 1, 6, FreshLifeRecord()};
		Save.Record["last_level_id"] = "Level3";
		ASSERT_EQ(Store.SaveProgress(Save, Now).Outcome, ESaveOutcome::Saved);
	}
	FAccountStore Reopened(Dir.Path());
	std::string Hash;
	EXPECT_TRUE(Reopened.FindAccountByUsername("mira", Hash));
	EXPECT_TRUE(Reopened.FindSession(DigestToken(Token), ESessionKind::Server, Now));
	const FProgress Progress = Reopened.LoadProgress(Mira.AccountId);
	EXPECT_EQ(Progress.Revision, 6);
	EXPECT_EQ(Progress.Record["last_level_id"], "Level3");
}

TEST_F(AccountServiceStoreTest, DeathIsIdempotentPerEventAndResetsTheRecord)
{
	FAccountStore Store(Dir.Path());
	const FAccount Mira = Create(Store, "mira");
	// Revision 9 and a changed stamina make the reset visible: both must be gone once the death is
	// recorded.
	FSaveRequest Save{Mira.AccountId, 1, 9, FreshLifeRecord()};
	Save.Record["stamina"] = 12;
	ASSERT_EQ(Store.SaveProgress(Save, Now).Outcome, ESaveOutcome::Saved);

	// Event E1 ends life 1 and starts life 2. Its repeat gets the same answer, not life 3, even
	// though it still names life 1. E2 is a new event for life 1, which is no longer current, so
	// it conflicts.
	const FDeathResult First = Store.RecordDeath({Mira.AccountId, "E1", 1}, Now);
	const FDeathResult Again = Store.RecordDeath({Mira.AccountId, "E1", 1}, Now);
	const FDeathResult Stale = Store.RecordDeath({Mira.AccountId, "E2", 1}, Now);
	const FDeathResult Unknown = Store.RecordDeath({"nobody", "E3", 1}, Now);

	EXPECT_EQ(First.Outcome, EDeathOutcome::NewLife);
	EXPECT_EQ(First.NewLifeId, 2);
	EXPECT_EQ(Again.Outcome, EDeathOutcome::NewLife);
	EXPECT_EQ(Again.NewLifeId, 2);
	EXPECT_EQ(Stale.Outcome, EDeathOutcome::Conflict);
	EXPECT_EQ(Unknown.Outcome, EDeathOutcome::UnknownAccount);
	const FProgress Progress = Store.LoadProgress(Mira.AccountId);
	EXPECT_EQ(Progress.LifeId, 2);
	// Revisions start over with each new life, so the 9 saved in life 1 does not carry into life
	// 2.
	EXPECT_EQ(Progress.Revision, 0);
	EXPECT_EQ(Progress.Record, FreshLifeRecord());
}

TEST_F(AccountServiceStoreTest, ResetKeepsTheAccountAndChangesItsPassword)
{
	FAccountStore Store(Dir.Path());
	FAccount First;
	FAccount Second;
	ASSERT_EQ(Store.CreateOrResetAccount("player", "Player", HashPassword("first-pass", 1000), Now, First), ECreateAccountResult::Created);
	// Created is also the answer when the account already exists, so the result does not tell a
	// reset from a creation; the equal ids below do.
	ASSERT_EQ(Store.CreateOrResetAccount("player", "Player Two", HashPassword("second-pass", 1000), Now, Second),
		ECreateAccountResult::Created);

	EXPECT_EQ(First.AccountId, Second.AccountId);
	EXPECT_EQ(Second.DisplayName, "Player Two");
	std::string Hash;
	Store.FindAccountByUsername("player", Hash);
	EXPECT_FALSE(VerifyPassword("first-pass", Hash));
	EXPECT_TRUE(VerifyPassword("second-pass", Hash));
}

TEST_F(AccountServiceStoreTest, AFolderThatIsAFileIsAClearError)
{
	const std::filesystem::path File = Dir.Path() / "not-a-folder";
	// The unnamed stream is destroyed at the end of this statement, so the file is written and
	// closed before the store tries to use it as a folder.
	std::ofstream(File) << "x";

	EXPECT_THROW(FAccountStore Store(File), FStoreError);
}
} // namespace AccountServiceTest
