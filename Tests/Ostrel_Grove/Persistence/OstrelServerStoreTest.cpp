/*
 * Checks the on-disk store for a world's seed and for loot claims by calling its functions on real
 * files and comparing exact bytes and error texts. For the world anchor, the first seed written is
 * the one later callers get, and a file that does not pass is refused and left as it is. A claim
 * goes from a key to a hashed file name, then to a file that can be created once and may carry a
 * player's save, and last to an acknowledgement beside it. Migration walks the claim folder and
 * hands back the saves that have no acknowledgement. Both halves are raced between forked
 * processes, and claims between threads too, to prove that one writer wins.
 */
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

#include "Core/Guid.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Paths.h"
#include "Ostrel_Grove/Persistence/ForkedRace.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using PlatformTest::FScopedTempDir;
using PlatformTest::ListNames;
using PlatformTest::ReadRawText;
using PlatformTest::WriteRawText;

namespace
{
TEST(ServerStorePathsTest, FilesLiveUnderTheSavedFolder)
{
	// ProjectSavedDir takes its folder from this command line, so the scoped object has to stay
	// alive until both paths have been asked for.
	const PlatformTest::FScopedCommandLine CommandLine(TEXT("-server -SavedDir=/srv/ostrel/Saved"));
	EXPECT_EQ(FOstrelServerStore::GetWorldAnchorPath(FPaths::ProjectSavedDir()).ToUtf8(), "/srv/ostrel/Saved/ServerState/World.json");
	EXPECT_EQ(FOstrelServerStore::GetLootClaimDirectory(FPaths::ProjectSavedDir()).ToUtf8(), "/srv/ostrel/Saved/ServerState/LootClaims");
}

// Shared by all refusals of an existing anchor, whether the JSON, the version, the seed or the
// size is at fault.
constexpr const TCHAR* InvalidAnchorText = TEXT("World anchor is invalid or uses an unsupported version.");

class WorldAnchorTest : public ::testing::Test
{
protected:
	// Names the same file as AnchorPath, in the form the direct file checks need, while AnchorPath
	// gives the store its string.
	std::filesystem::path AnchorFile() const { return Temp.Native() / "ServerState" / "World.json"; }
	FString AnchorPath() const { return Temp.Path("ServerState/World.json"); }

	FScopedTempDir Temp;
};

TEST_F(WorldAnchorTest, FirstStartWritesTheCandidateExactlyAndLaterStartsAdoptIt)
{
	ASSERT_TRUE(Temp.IsValid());
	int32 Seed = 0;
	// Not empty at the start, so the later check shows that a success clears old error text.
	FString Error = TEXT("stale");
	ASSERT_TRUE(FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath(), 42, Seed, Error)) << Error.ToUtf8();
	EXPECT_EQ(Seed, 42);
	EXPECT_TRUE(Error.IsEmpty());
	// The closing newline belongs to the format, as do the missing spaces; a change in either
	// would show here.
	EXPECT_EQ(ReadRawText(AnchorFile()), "{\"version\":1,\"seed\":42}\n");
	// Also proves that the temporary file used for the first write is gone.
	EXPECT_EQ(ListNames(AnchorFile().parent_path()), std::vector<std::string>{"World.json"});

	// The candidate 7 is ignored once an anchor exists: the call returns the stored 42 and leaves
	// the file alone.
	ASSERT_TRUE(FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath(), 7, Seed, Error));
	EXPECT_EQ(Seed, 42);
	EXPECT_EQ(ReadRawText(AnchorFile()), "{\"version\":1,\"seed\":42}\n");
}

TEST_F(WorldAnchorTest, NegativeCandidateIsWrittenAsSignedDecimal)
{
	int32 Seed = 0;
	FString Error;
	// The lowest int32 is written as a subtraction because C++ reads the digits before it applies
	// the minus, and 2147483648 does not fit an int.
	ASSERT_TRUE(FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath(), -2147483647 - 1, Seed, Error));
	EXPECT_EQ(Seed, -2147483647 - 1);
	EXPECT_EQ(ReadRawText(AnchorFile()), "{\"version\":1,\"seed\":-2147483648}\n");
}

TEST_F(WorldAnchorTest, AcceptedFilesGiveTheirSeedWhateverTheCandidate)
{
	struct FCase
	{
		std::string Text;
		int32 Seed;
	};
	// An anchor is judged by its meaning and not by its layout. Member order, white space, line
	// ends and extra members make no difference, 1.0 and 3.0 count as whole numbers, and both ends
	// of the int32 range are accepted.
	const FCase Cases[] = {
		{"{\"version\":1,\"seed\":-7}", -7},
		{"{\"version\":1,\"seed\":-7}\n", -7},
		{"{\r\n\t\"seed\" : 5 ,\n  \"version\": 1, \"world\": \"old\", \"extra\": [1, 2]\r\n}\r\n", 5},
		{"{\"version\":1.0,\"seed\":3.0}", 3},
		{"{\"version\":1,\"seed\":2147483647}", 2147483647},
		{"{\"version\":1,\"seed\":-2147483648}", -2147483647 - 1},
	};
	for (const FCase& Case : Cases)
	{
		WriteRawText(AnchorFile(), Case.Text);
		int32 Seed = 0;
		FString Error;
		// The candidate 99 is in none of the files, so a seed taken from the wrong source would
		// stand out.
		EXPECT_TRUE(FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath(), 99, Seed, Error)) << Case.Text;
		EXPECT_EQ(Seed, Case.Seed) << Case.Text;
		EXPECT_EQ(ReadRawText(AnchorFile()), Case.Text) << "an existing anchor is never rewritten";
	}
}

TEST_F(WorldAnchorTest, UntrustedFilesAreRefusedAndLeftUntouched)
{
	// The seeds 2147483648 and -2147483649 lie one step beyond each end of int32. Other rows have
	// a wrong version, a fraction, text or null for a number, a missing member, no object at all,
	// JSON that breaks off, or a second value after the object.
	const std::string Cases[] = {
		"{\"version\":2,\"seed\":1}",
		"{\"version\":1,\"seed\":1.5}",
		"{\"version\":1,\"seed\":2147483648}",
		"{\"version\":1,\"seed\":-2147483649}",
		"{\"version\":1,\"seed\":\"7\"}",
		"{\"version\":\"1\",\"seed\":7}",
		"{\"seed\":7}",
		"{\"version\":1}",
		"{\"version\":1,\"seed\":null}",
		"[1,7]",
		"7",
		"not json",
		"",
		"{\"version\":1,\"seed\":7",
		"{\"version\":1,\"seed\":7}{}",
	};
	for (const std::string& Text : Cases)
	{
		WriteRawText(AnchorFile(), Text);
		// 123 is neither the candidate nor a seed in any row, so it survives only if a refusal
		// leaves the output alone.
		int32 Seed = 123;
		FString Error;
		EXPECT_FALSE(FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath(), 42, Seed, Error)) << Text;
		EXPECT_EQ(Error.ToUtf8(), FString(InvalidAnchorText).ToUtf8()) << Text;
		EXPECT_EQ(Seed, 123) << "a refused anchor gives no seed: " << Text;
		// Falling back to the candidate would give an existing world another seed, so a damaged
		// anchor has to be an error and not a first start.
		EXPECT_EQ(ReadRawText(AnchorFile()), Text) << "a refused anchor is never replaced";
	}
}

TEST_F(WorldAnchorTest, AnchorOverTheSizeLimitIsRefusedEvenWhenItParses)
{
	// Whitespace after the object is valid JSON, so only the size tells this anchor apart from a sound one.
	const std::string Anchor = "{\"version\":1,\"seed\":7}";
	// The limit itself is still allowed: a file of exactly this size passes and one more byte is
	// refused.
	const size_t Limit = static_cast<size_t>(FOstrelServerStore::MaxWorldAnchorBytes);
	const struct
	{
		size_t Size;
		bool bAccepted;
	} Cases[] = {{Limit, true}, {Limit + 1, false}, {50u * 1024 * 1024, false}};
	for (const auto& Case : Cases)
	{
		// Pads the file to the exact size. The anchor text is 22 bytes, so the first row adds
		// Limit minus 22 spaces.
		WriteRawText(AnchorFile(), Anchor + std::string(Case.Size - Anchor.size(), ' '));
		int32 Seed = 123;
		FString Error;
		EXPECT_EQ(FOstrelServerStore::ReadWorldAnchor(AnchorPath(), Seed, Error), Case.bAccepted) << Case.Size;
		EXPECT_EQ(Seed, Case.bAccepted ? 7 : 123) << Case.Size;
		EXPECT_EQ(Error.ToUtf8(), Case.bAccepted ? "" : FString(InvalidAnchorText).ToUtf8()) << Case.Size;
	}
}

TEST_F(WorldAnchorTest, StorageFailuresNameTheirStep)
{
	int32 Seed = 0;
	FString Error;
	// Reading does not create anything: without a file, ReadWorldAnchor fails, where
	// LoadOrCreateWorldAnchor would write the candidate.
	EXPECT_FALSE(FOstrelServerStore::ReadWorldAnchor(AnchorPath(), Seed, Error));
	EXPECT_EQ(Error.ToUtf8(), "World anchor cannot be read.");

	// A file where the folder should be.
	WriteRawText(Temp.Native() / "Blocked", "x");
	EXPECT_FALSE(FOstrelServerStore::LoadOrCreateWorldAnchor(Temp.Path("Blocked/World.json"), 42, Seed, Error));
	EXPECT_EQ(Error.ToUtf8(), "World storage directory cannot be created.");

	// The anchor's own name fits the file system, its temporary sibling's does not.
	const std::string LongName(230, 'w');
	const FString LongPath = Temp.Path("ServerState/" + LongName);
	EXPECT_FALSE(FOstrelServerStore::LoadOrCreateWorldAnchor(LongPath, 42, Seed, Error));
	EXPECT_EQ(Error.ToUtf8(), "World anchor cannot be written.");
	// The folder was created before the write failed, so it can be listed and must be empty.
	EXPECT_TRUE(ListNames(Temp.Native() / "ServerState").empty()) << "a failed first write leaves nothing behind";
}

TEST_F(WorldAnchorTest, RacingProcessesAgreeOnOneSeed)
{
	constexpr int ProcessCount = 8;
	const FString Path = AnchorPath();
	// A child can hand back no more than one byte, so it reports the seed as its distance from
	// 100. Child 3 offers 103, and if it wins, every child returns 3. 255 marks a failed call.
	const std::vector<int> Seeds = OstrelTest::RunForkedRace(ProcessCount,
		[&Path](int Index) -> uint8
		{
			int32 Seed = -1;
			FString Error;
			return FOstrelServerStore::LoadOrCreateWorldAnchor(Path, 100 + Index, Seed, Error) ? static_cast<uint8>(Seed - 100) : 255;
		});
	ASSERT_EQ(Seeds.size(), static_cast<size_t>(ProcessCount));
	for (const int Seed : Seeds)
	{
		EXPECT_EQ(Seed, Seeds[0]) << "every process runs the same world";
	}
	// If all children failed they would still agree, on 255. The two range checks rule that out
	// before the file is compared.
	ASSERT_GE(Seeds[0], 0);
	ASSERT_LT(Seeds[0], ProcessCount);
	EXPECT_EQ(ReadRawText(AnchorFile()), "{\"version\":1,\"seed\":" + std::to_string(100 + Seeds[0]) + "}\n");
	EXPECT_EQ(ListNames(AnchorFile().parent_path()), std::vector<std::string>{"World.json"}) << "no temporary file remains";
}

// The texts tell two kinds of defeat apart: this one means that a claim was already there when the
// writer looked, the next two mean that another writer got in first at the final step.
constexpr const TCHAR* ConsumedText = TEXT("Loot has already been consumed.");
constexpr const TCHAR* PlainRaceText = TEXT("Loot claim could not be committed or was consumed concurrently.");
constexpr const TCHAR* RecordRaceText = TEXT("Claim record commit failed or another consumer won.");
constexpr const TCHAR* MismatchText = TEXT("Loot claim is unreadable or its identity does not match.");

// LifeId and Revision are pasted in without quotes, so a caller can produce a number of the wrong
// kind, such as 0.5, or text, by passing "0" with its own quotes.
FString MakeSaveBody(const TCHAR* AccountId, const TCHAR* LifeId, const TCHAR* Revision)
{
	return FString::Printf(TEXT("{\"account_id\":\"%s\",\"life_id\":%s,\"revision\":%s}"), AccountId, LifeId, Revision);
}

class LootClaimTest : public ::testing::Test
{
protected:
	FString ClaimDirectory() const { return Temp.Path("ServerState/LootClaims"); }
	std::filesystem::path ClaimFolder() const { return Temp.Native() / "ServerState" / "LootClaims"; }
	std::filesystem::path ClaimFile(const FString& Key) const
	{
		return std::filesystem::path(FOstrelServerStore::MakeClaimFilePath(ClaimDirectory(), Key).ToUtf8());
	}

	// Reads the claim state; the flag starts true so a read that forgets to set it is caught.
	bool ReadClaimed(const FString& Key, bool& bOutClaimed, FString& OutError) const
	{
		bOutClaimed = true;
		return FOstrelServerStore::ValidateLootClaim(ClaimDirectory(), Key, bOutClaimed, OutError);
	}

	FScopedTempDir Temp;
	// Comes out as "2:-123:6:Level0:-10:20:0", the text that tests below expect inside claim
	// files.
	const FString KeyA = FOstrelServerStore::MakeLootClaimKey(-123, TEXT("Level0"), -10, 20, 0);
};

TEST(LootClaimKeyTest, KeysCarryEveryPartOfTheSupplyIdentity)
{
	// The 6 is the length of "Level0", just as "Unassigned" gives 10 below. Signs are kept, so a
	// negative world seed or position makes a key of its own.
	EXPECT_EQ(FOstrelServerStore::MakeLootClaimKey(-5, TEXT("Level0"), 3, -2, 1).ToUtf8(), "2:-5:6:Level0:3:-2:1");
	EXPECT_EQ(FOstrelServerStore::MakeLootClaimKey(-123, TEXT("Level0"), -10, 20, 0).ToUtf8(), "2:-123:6:Level0:-10:20:0");
	EXPECT_EQ(FOstrelServerStore::MakeLootClaimKey(0, TEXT("Unassigned"), 0, 0, 0).ToUtf8(), "2:0:10:Unassigned:0:0:0");
	// The length keeps a level id holding ':' from being read as another supply.
	EXPECT_NE(FOstrelServerStore::MakeLootClaimKey(1, TEXT("A:1"), 2, 3, 4).ToUtf8(),
		FOstrelServerStore::MakeLootClaimKey(1, TEXT("A"), 1, 2, 3).ToUtf8());
}

// Pins the file name for one key. If the hash, its input or its letter case changed, claims
// already on disk would not be found, and a claim that is not found leaves its supply available
// again.
TEST(LootClaimKeyTest, ClaimFileIsTheUppercaseSha1OfTheKeyBytes)
{
	// sha1("2:-5:6:Level0:3:-2:1"), computed outside the game.
	EXPECT_EQ(FOstrelServerStore::MakeClaimFilePath(TEXT("/srv/claims"), TEXT("2:-5:6:Level0:3:-2:1")).ToUtf8(),
		"/srv/claims/5DFFE6545C513FD55F3B06D1A4B9C7297A09A2D8.claim");
	// A slash at the end of the directory must not change the path, or one supply could be looked
	// up under two spellings.
	EXPECT_EQ(FOstrelServerStore::MakeClaimFilePath(TEXT("/srv/claims/"), TEXT("2:-5:6:Level0:3:-2:1")).ToUtf8(),
		"/srv/claims/5DFFE6545C513FD55F3B06D1A4B9C7297A09A2D8.claim");
}

TEST_F(LootClaimTest, FirstConsumerClaimsOnceAndEveryReaderSeesIt)
{
	bool bClaimed = false;
	FString Error;
	ASSERT_TRUE(ReadClaimed(KeyA, bClaimed, Error)) << "absent storage leaves the supply available";
	EXPECT_FALSE(bClaimed);

	ASSERT_TRUE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), KeyA, Error)) << Error.ToUtf8();
	EXPECT_EQ(ReadRawText(ClaimFile(KeyA)), "2:-123:6:Level0:-10:20:0") << "a plain claim holds its key and nothing else";
	// Even the same key from the same caller is refused: a claim is not a lock that its owner may
	// take twice.
	EXPECT_FALSE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), KeyA, Error));
	EXPECT_EQ(Error.ToUtf8(), FString(ConsumedText).ToUtf8());

	ASSERT_TRUE(ReadClaimed(KeyA, bClaimed, Error));
	EXPECT_TRUE(bClaimed);
	EXPECT_TRUE(Error.IsEmpty());

	// Each of these differs from KeyA in a single part: the level, the last number, or the sign of
	// the first one.
	const FString Others[] = {
		FOstrelServerStore::MakeLootClaimKey(-123, TEXT("Poolrooms"), -10, 20, 0),
		FOstrelServerStore::MakeLootClaimKey(-123, TEXT("Level0"), -10, 20, 1),
		FOstrelServerStore::MakeLootClaimKey(123, TEXT("Level0"), -10, 20, 0),
	};
	for (const FString& Other : Others)
	{
		ASSERT_TRUE(ReadClaimed(Other, bClaimed, Error)) << Other.ToUtf8();
		EXPECT_FALSE(bClaimed) << "other levels, supplies and worlds stay unclaimed: " << Other.ToUtf8();
	}
	// Just the file for KeyA exists, so asking about the other supplies created nothing.
	EXPECT_EQ(ListNames(ClaimFolder()).size(), 1u);
}

TEST_F(LootClaimTest, ClaimFileContentDecidesWhetherItIsTrusted)
{
	struct FCase
	{
		std::string Content;
		bool bReadable;
	};
	// A plain claim must be the key and nothing more, compared without regard to letter case, so
	// "LEVEL0" passes. A different last number, an extra newline, an empty file or a JSON object
	// that holds just the key is a mismatch.
	const FCase Cases[] = {
		{"2:-123:6:Level0:-10:20:0", true},
		{"2:-123:6:LEVEL0:-10:20:0", true},
		{"2:-123:6:Level0:-10:20:1", false},
		{"corrupt", false},
		{"", false},
		{"2:-123:6:Level0:-10:20:0\n", false},
		{"{\"key\":\"2:-123:6:Level0:-10:20:0\"}", false},
	};
	for (const FCase& Case : Cases)
	{
		WriteRawText(ClaimFile(KeyA), Case.Content);
		bool bClaimed = false;
		FString Error;
		EXPECT_EQ(ReadClaimed(KeyA, bClaimed, Error), Case.bReadable) << Case.Content;
		// A damaged claim gives false here as well as an error, so the flag means something only
		// when the call succeeded. A caller that looked at the flag alone would take the supply
		// for available.
		EXPECT_EQ(bClaimed, Case.bReadable) << Case.Content;
		EXPECT_EQ(Error.ToUtf8(), Case.bReadable ? "" : FString(MismatchText).ToUtf8()) << Case.Content;
		// The rows with a sound claim are refused here too, as already consumed, so the content
		// stays the same in every case.
		EXPECT_FALSE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), KeyA, Error)) << "a damaged claim is never rewritten";
		EXPECT_EQ(ReadRawText(ClaimFile(KeyA)), Case.Content);
	}
}

TEST_F(LootClaimTest, InvalidIdentitiesAreRefusedBeforeAnyFileIsTouched)
{
	const FString InvalidText = TEXT("Invalid loot claim identity or storage directory.");
	struct FCase
	{
		FString Directory;
		FString Key;
	};
	// An empty directory, an empty key, and a key one character over the limit of 4096.
	const FCase Cases[] = {
		{FString(), KeyA},
		{ClaimDirectory(), FString()},
		{ClaimDirectory(), FString::ChrN(4097, u'k')},
	};
	for (const FCase& Case : Cases)
	{
		// Starts true, so the check below proves that a refused call resets it.
		bool bClaimed = true;
		FString Error;
		EXPECT_FALSE(FOstrelServerStore::ValidateLootClaim(Case.Directory, Case.Key, bClaimed, Error));
		EXPECT_FALSE(bClaimed);
		EXPECT_EQ(Error.ToUtf8(), InvalidText.ToUtf8());
		EXPECT_FALSE(FOstrelServerStore::WriteLootClaim(Case.Directory, Case.Key, Error));
		EXPECT_EQ(Error.ToUtf8(), InvalidText.ToUtf8());
	}
	FString Error;
	EXPECT_TRUE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), FString::ChrN(4096, u'k'), Error)) << "4096 characters is still a key";
}

TEST_F(LootClaimTest, StorageFailuresNameTheirStep)
{
	WriteRawText(Temp.Native() / "Blocked", "x");
	FString Error;
	// A file stands where a parent folder is needed. The two functions word this failure
	// differently, which tells a maintainer which of them ran into it.
	EXPECT_FALSE(FOstrelServerStore::WriteLootClaim(Temp.Path("Blocked/Claims"), KeyA, Error));
	EXPECT_EQ(Error.ToUtf8(), "Loot claim directory cannot be created.");
	EXPECT_FALSE(FOstrelServerStore::CommitClaimRecord(Temp.Path("Blocked/Claims/x.claim"), TEXT("x"), Error));
	EXPECT_EQ(Error.ToUtf8(), "Claim storage cannot be created.");

	// The final name fits the file system, its temporary sibling's does not.
	const FString LongPath = Temp.Path("Claims/" + std::string(230, 'c'));
	EXPECT_FALSE(FOstrelServerStore::CommitClaimRecord(LongPath, TEXT("x"), Error));
	EXPECT_EQ(Error.ToUtf8(), "Claim record cannot be written.");
	// The parent folder was created on the way, and the failed write left no file in it.
	EXPECT_TRUE(ListNames(Temp.Native() / "Claims").empty());
}

// Outcome codes a racing child reports.
enum : uint8
{
	RaceWon,
	RaceLostConcurrently,
	RaceFoundConsumed,
	// Takes in every text that the tests do not know, so a new or reworded error fails a race test
	// instead of passing for an ordinary defeat.
	RaceOtherError,
};

// Turns a result into one byte, because an error text cannot come back from a forked child. The
// caller names the text for a lost race, since WriteLootClaim and CommitClaimRecord each have
// their own.
uint8 ClassifyRace(bool bWon, const FString& Error, const TCHAR* ConcurrentText)
{
	if (bWon)
	{
		return RaceWon;
	}
	if (Error.Equals(ConcurrentText))
	{
		return RaceLostConcurrently;
	}
	return Error.Equals(ConsumedText) ? RaceFoundConsumed : RaceOtherError;
}

TEST_F(LootClaimTest, EightRacingWritersHaveExactlyOneDurableWinner)
{
	const FString Directory = ClaimDirectory();
	const FString Key = FOstrelServerStore::MakeLootClaimKey(-123, TEXT("Level0"), -10, 20, 9);
	const std::vector<int> Outcomes = OstrelTest::RunForkedRace(8,
		[&Directory, &Key](int) -> uint8
		{
			// Each child has its own copy of the parent's memory after the fork, so the claim file
			// is what the writers share and what must decide between them.
			FString Error;
			const bool bWon = FOstrelServerStore::WriteLootClaim(Directory, Key, Error);
			return ClassifyRace(bWon, Error, PlainRaceText);
		});
	ASSERT_EQ(Outcomes.size(), 8u);
	int Winners = 0;
	for (const int Outcome : Outcomes)
	{
		Winners += Outcome == RaceWon ? 1 : 0;
		// A writer that checked before the winner committed loses at the rename; one that checked after finds the
		// claim. Both are refusals, and nothing else may happen.
		EXPECT_TRUE(Outcome == RaceWon || Outcome == RaceLostConcurrently || Outcome == RaceFoundConsumed) << Outcome;
	}
	EXPECT_EQ(Winners, 1);
	EXPECT_EQ(ListNames(ClaimFolder()), std::vector<std::string>{ClaimFile(Key).filename().string()}) << "no temporary file remains";
	// All eight write the same bytes, so this shows that the claim is whole but not who wrote it.
	// The race of records below gives each writer its own text for that.
	EXPECT_EQ(ReadRawText(ClaimFile(Key)), Key.ToUtf8());
}

// Threads share one process id, which forked writers do not. Temporary names that differed by
// process id alone would collide here and nowhere else.
TEST_F(LootClaimTest, EightRacingThreadsOfOneServerHaveExactlyOneWinner)
{
	const FString Directory = ClaimDirectory();
	// Atomic because the workers count at the same time; the assertions themselves wait until all
	// of them have ended.
	std::atomic<int> Winners{0};
	std::atomic<int> OtherErrors{0};
	std::vector<std::thread> Workers;
	for (int Index = 0; Index < 8; ++Index)
	{
		// Each worker has its own copies of directory and key, as separate pickups would.
		Workers.emplace_back(
			[&Winners, &OtherErrors, Directory, Key = KeyA]()
			{
				FString Error;
				const uint8 Outcome = ClassifyRace(FOstrelServerStore::WriteLootClaim(Directory, Key, Error), Error, PlainRaceText);
				Winners += Outcome == RaceWon ? 1 : 0;
				OtherErrors += Outcome == RaceOtherError ? 1 : 0;
			});
	}
	// The workers hold references to the counters above, and destroying a thread that was not
	// joined ends the program, so every one is joined before anything is checked.
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
	EXPECT_EQ(Winners.load(), 1);
	EXPECT_EQ(OtherErrors.load(), 0);
	EXPECT_EQ(ListNames(ClaimFolder()).size(), 1u) << "no temporary file remains";
}

TEST_F(LootClaimTest, EightRacingRecordCommitsHaveOneWinnerAndSevenRefusals)
{
	const FString FinalPath = FOstrelServerStore::MakeClaimFilePath(ClaimDirectory(), KeyA);
	const std::vector<int> Outcomes = OstrelTest::RunForkedRace(8,
		[&FinalPath](int Index) -> uint8
		{
			FString Error;
			// The text names its writer, so the surviving file can be matched with the child that
			// reported the win.
			const bool bWon = FOstrelServerStore::CommitClaimRecord(FinalPath, FString::Printf(TEXT("writer %d"), Index), Error);
			return ClassifyRace(bWon, Error, RecordRaceText);
		});
	ASSERT_EQ(Outcomes.size(), 8u);
	int Winner = -1;
	for (size_t Index = 0; Index < Outcomes.size(); ++Index)
	{
		if (Outcomes[Index] == RaceWon)
		{
			EXPECT_EQ(Winner, -1) << "a second winner";
			Winner = static_cast<int>(Index);
		}
		else
		{
			// There is one way to lose here. CommitClaimRecord does not report an existing claim
			// as consumed, so a late writer gets the same text as one beaten at the last moment.
			EXPECT_EQ(Outcomes[Index], RaceLostConcurrently) << "writer " << Index;
		}
	}
	// Stops the test when nobody won; the next check would otherwise look for the text "writer
	// -1".
	ASSERT_GE(Winner, 0);
	EXPECT_EQ(ReadRawText(ClaimFile(KeyA)), "writer " + std::to_string(Winner)) << "the winner's bytes are the claim";
	EXPECT_EQ(ListNames(ClaimFolder()).size(), 1u) << "no temporary file remains";
}

TEST_F(LootClaimTest, ConsumedClaimRecordCarriesTheSaveInMemberOrder)
{
	const FString TransactionId = TEXT("0A1B2C3D-0000-4000-8000-00000000000F");
	const FString Body = MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("2"));
	FString Error;
	ASSERT_TRUE(FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), KeyA, TransactionId, TEXT("test-account"), Body, Error))
		<< Error.ToUtf8();
	// A claim with a save is a JSON record instead of the bare key. The save body sits in it as a
	// string, so its quotes are escaped, and the account is stored beside it.
	EXPECT_EQ(ReadRawText(ClaimFile(KeyA)), "{\r\n\t\"version\": 1,\r\n\t\"key\": \"2:-123:6:Level0:-10:20:0\",\r\n"
											"\t\"id\": \"0A1B2C3D-0000-4000-8000-00000000000F\",\r\n\t\"account\": \"test-account\",\r\n"
											"\t\"body\": \"{\\\"account_id\\\":\\\"test-account\\\",\\\"life_id\\\":0,\\\"revision\\\":2}\"\r\n}");
	bool bClaimed = false;
	// Readers accept both forms, so a supply counts as taken whether or not its claim carries a
	// save.
	ASSERT_TRUE(ReadClaimed(KeyA, bClaimed, Error));
	EXPECT_TRUE(bClaimed);

	// The body "{}" would not pass as a save either, yet the answer is that the loot is consumed:
	// an existing claim is reported before the save is looked at.
	EXPECT_FALSE(FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), KeyA, FGuid::NewGuid().ToString(), TEXT("other-account"),
		TEXT("{}"), Error));
	EXPECT_EQ(Error.ToUtf8(), FString(ConsumedText).ToUtf8());
	EXPECT_FALSE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), KeyA, Error));
	EXPECT_EQ(Error.ToUtf8(), FString(ConsumedText).ToUtf8());
}

// A save is checked before the claim is made, since a claim with an unusable save would take the
// supply and leave nothing that could be posted.
TEST_F(LootClaimTest, MalformedSavesCannotConsumeLoot)
{
	const FString Key = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 1);
	struct FCase
	{
		FString TransactionId;
		FString AccountId;
		FString Body;
	};
	const FString Id = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	// Each row breaks one rule. The account must be given and must match the one in the body,
	// life_id must be a whole number from 0 up, revision a whole number from 1 up, and the
	// transaction id a GUID other than the default one.
	const FCase Cases[] = {
		{Id, TEXT("test-account"), MakeSaveBody(TEXT("test-account"), TEXT("-1"), TEXT("1"))},
		{Id, TEXT("test-account"), MakeSaveBody(TEXT("test-account"), TEXT("0.5"), TEXT("1"))},
		{Id, TEXT("test-account"), MakeSaveBody(TEXT("other-account"), TEXT("0"), TEXT("1"))},
		{Id, TEXT("test-account"), MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("0"))},
		{Id, TEXT("test-account"), MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("1.5"))},
		{Id, TEXT("test-account"), MakeSaveBody(TEXT("test-account"), TEXT("\"0\""), TEXT("1"))},
		{Id, TEXT("test-account"), TEXT("{}")},
		{Id, TEXT("test-account"), TEXT("not json")},
		{Id, TEXT("test-account"), FString()},
		{Id, FString(), MakeSaveBody(TEXT(""), TEXT("0"), TEXT("1"))},
		{TEXT("not-a-guid"), TEXT("test-account"), MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("1"))},
		{FGuid().ToString(), TEXT("test-account"), MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("1"))},
	};
	for (const FCase& Case : Cases)
	{
		FString Error;
		EXPECT_FALSE(FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), Key, Case.TransactionId, Case.AccountId, Case.Body, Error))
			<< Case.Body.ToUtf8();
		EXPECT_EQ(Error.ToUtf8(), "Invalid claim save record.") << Case.Body.ToUtf8();
	}
	EXPECT_FALSE(std::filesystem::exists(ClaimFolder())) << "nothing is written for a refused save";

	FString Error;
	// The key is the one all the refused saves used, so this success also shows that none of them
	// took the supply.
	EXPECT_TRUE(FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), Key, Id, TEXT("TEST-account"),
		MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("1")), Error))
		<< "account ids compare ignoring letter case";
}

TEST_F(LootClaimTest, AcknowledgementIsExactIdempotentAndNeverRestocks)
{
	const FString TransactionId = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	FString Error;
	ASSERT_TRUE(FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), KeyA, TransactionId, TEXT("test-account"),
		MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("2")), Error));

	// A valid GUID that is not the one in the record is refused, so a reply to one save cannot
	// settle another.
	EXPECT_FALSE(FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory(), KeyA, FGuid::NewGuid().ToString(), Error));
	EXPECT_EQ(Error.ToUtf8(), "Claim acknowledgement identity is invalid.");
	const std::filesystem::path AckFile = ClaimFile(KeyA).string() + ".ack";
	EXPECT_FALSE(std::filesystem::exists(AckFile));

	// Ids are compared without regard to letter case, but the file keeps the spelling it was
	// given.
	ASSERT_TRUE(FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory(), KeyA, TransactionId.ToLower(), Error)) << Error.ToUtf8();
	EXPECT_EQ(ReadRawText(AckFile), TransactionId.ToLower().ToUtf8());
	// The upper-case id matches the lower-case text already in the file, so a reply handled twice
	// counts as a success.
	EXPECT_TRUE(FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory(), KeyA, TransactionId, Error)) << "repeated acknowledgement";
	EXPECT_TRUE(Error.IsEmpty());

	bool bClaimed = false;
	ASSERT_TRUE(ReadClaimed(KeyA, bClaimed, Error));
	EXPECT_TRUE(bClaimed) << "an acknowledged supply stays consumed";

	// With foreign text in the acknowledgement, even the right id fails: an existing file is
	// compared and not simply taken as done.
	WriteRawText(AckFile, "another id");
	EXPECT_FALSE(FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory(), KeyA, TransactionId, Error));

	const FString PlainKey = FOstrelServerStore::MakeLootClaimKey(1, TEXT("Level0"), 0, 0, 0);
	// Made without a save, so the file holds no transaction id to compare with.
	ASSERT_TRUE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), PlainKey, Error));
	EXPECT_FALSE(FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory(), PlainKey, TransactionId, Error));
	EXPECT_EQ(Error.ToUtf8(), "Claim acknowledgement identity is invalid.") << "a plain claim has no save to acknowledge";
}

TEST_F(LootClaimTest, MigrationHandsBackOnlyUnacknowledgedSaves)
{
	const FString PendingId = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	const FString DoneId = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	const FString PendingKey = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 0);
	const FString DoneKey = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 1);
	const FString PendingBody = MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("3"));
	FString Error;
	// Three claims are set up: one with a save still open, one with its save acknowledged, and one
	// plain. Migration must return the first and pass over the others without an error.
	ASSERT_TRUE(FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), PendingKey, PendingId, TEXT("test-account"), PendingBody, Error));
	ASSERT_TRUE(FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), DoneKey, DoneId, TEXT("test-account"),
		MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("4")), Error));
	ASSERT_TRUE(FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory(), DoneKey, DoneId, Error));
	ASSERT_TRUE(FOstrelServerStore::WriteLootClaim(ClaimDirectory(), KeyA, Error));

	TArray<TSharedPtr<FJsonObject>> Operations;
	ASSERT_TRUE(FOstrelServerStore::MigrateLegacyClaims(ClaimDirectory(), Operations, Error)) << Error.ToUtf8();
	ASSERT_EQ(Operations.Num(), 1);
	FString Text;
	// Written out as compact text, so one comparison covers the members, their order and their
	// types.
	FJsonSerializer::Serialize(Operations[0], TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
	// claim_key and claim_directory come with the save because WriteClaimAcknowledgement needs
	// both of them, together with the id, once the save has been accepted.
	const FString Expected = FString::Printf(TEXT("{\"id\":\"%s\",\"operation\":\"save\",\"account\":\"test-account\",\"body\":"
												  "\"{\\\"account_id\\\":\\\"test-account\\\",\\\"life_id\\\":0,\\\"revision\\\":3}\","
												  "\"claim_key\":\"2:12:6:Level0:3:4:0\",\"claim_directory\":\"%s\"}"),
		*PendingId, *ClaimDirectory());
	EXPECT_EQ(Text.ToUtf8(), Expected.ToUtf8());

	ASSERT_TRUE(FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory(), PendingKey, PendingId, Error));
	// The array still holds the result of the first call. It must be emptied and not added to, or
	// the old save would be posted again.
	ASSERT_TRUE(FOstrelServerStore::MigrateLegacyClaims(ClaimDirectory(), Operations, Error));
	EXPECT_EQ(Operations.Num(), 0) << "acknowledged saves are never replayed";

	// A missing folder is a success with no saves, which is the state of a new server.
	ASSERT_TRUE(FOstrelServerStore::MigrateLegacyClaims(Temp.Path("Missing"), Operations, Error)) << "no claims yet";
	EXPECT_EQ(Operations.Num(), 0);
}

TEST_F(LootClaimTest, MigrationStopsAtTheFirstUntrustedClaim)
{
	const FString Id = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	const FString KeyB = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 0);
	const FString KeyC = FOstrelServerStore::MakeLootClaimKey(12, TEXT("Level0"), 3, 4, 1);
	const FString Body = MakeSaveBody(TEXT("test-account"), TEXT("0"), TEXT("3"));
	// Makes a genuine record for KeyB in a scratch folder. The cases below can then plant bytes
	// that are right in themselves and vary just the name or the neighbouring files.
	const std::string RecordB = [&]
	{
		FString Error;
		const FString Directory = Temp.Path("Scratch");
		FOstrelServerStore::ConsumeLootClaim(Directory, KeyB, Id, TEXT("test-account"), Body, Error);
		return ReadRawText(std::filesystem::path(FOstrelServerStore::MakeClaimFilePath(Directory, KeyB).ToUtf8()));
	}();
	// The lambda ignores the result of the commit, so this check is what stops the test if no
	// record was made.
	ASSERT_FALSE(RecordB.empty());

	struct FCase
	{
		const char* Name;
		// Runs after the folder has been wiped, right before the migration, so the cases do not
		// see each other's files.
		std::function<void()> Arrange;
		std::string Error;
	};
	const FCase Cases[] = {
		{"plain claim under another key's name", [&] { WriteRawText(ClaimFile(KeyA), "2:1:6:Level0:0:0:0"); },
			"Legacy claim identity is invalid."},
		{"record under another key's name", [&] { WriteRawText(ClaimFile(KeyC), RecordB); }, "Claim save is invalid."},
		{"record with a damaged body", [&] { WriteRawText(ClaimFile(KeyB), "{\"version\":1}"); }, "Claim save is invalid."},
		{"two records with one transaction",
			[&]
			{
				// Both records are valid under their own names; what they share is the
				// transaction. The second has the id in lower case, so the duplicate is found only
				// if letter case is ignored.
				WriteRawText(ClaimFile(KeyB), RecordB);
				FString Error;
				FOstrelServerStore::ConsumeLootClaim(ClaimDirectory(), KeyC, Id.ToLower(), TEXT("test-account"), Body, Error);
			},
			"Duplicate claim transaction identity."},
		{"acknowledgement of another transaction",
			[&]
			{
				// The record is sound and the acknowledgement holds a well-formed id, but of
				// another transaction. Counting it as done would lose the save, so it is an error.
				WriteRawText(ClaimFile(KeyB), RecordB);
				WriteRawText(ClaimFile(KeyB).string() + ".ack", "0A1B2C3D-0000-4000-8000-00000000000F");
			},
			"Claim acknowledgement is invalid."},
		{"unreadable claim",
			[&]
			{
				// A link to a missing target appears in the folder but cannot be opened, even by
				// root, so it fails at reading and not at checking the content.
				std::filesystem::create_directories(ClaimFolder());
				std::filesystem::create_symlink(Temp.Native() / "nowhere", ClaimFile(KeyA));
			},
			"Claim save cannot be read."},
	};
	for (const FCase& Case : Cases)
	{
		std::error_code Ignored;
		// The folder may be missing here, which is not an error for remove_all, and the error code
		// keeps other failures from throwing.
		std::filesystem::remove_all(ClaimFolder(), Ignored);
		Case.Arrange();
		TArray<TSharedPtr<FJsonObject>> Operations;
		FString Error;
		EXPECT_FALSE(FOstrelServerStore::MigrateLegacyClaims(ClaimDirectory(), Operations, Error)) << Case.Name;
		EXPECT_EQ(Error.ToUtf8(), Case.Error) << Case.Name;
		// A failed migration hands back nothing, even where one of the planted records is valid,
		// so a caller cannot go on with part of the saves.
		EXPECT_EQ(Operations.Num(), 0) << Case.Name;
	}
}
} // namespace
