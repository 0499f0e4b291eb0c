/*
 * Checks the IFileManager singleton against real files in a temporary directory owned by the
 * fixture. Tests arrange state and verify results through std::filesystem and raw text helpers, so
 * the file manager is not used to judge its own work. Engine calls take paths from Path(), while
 * the independent checks take the same relative names through Native(). The parameterised race
 * forks two processes that commit different content to one name, and the parent checks that
 * exactly one commit took effect.
 */
#include "Core/FileManager.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using PlatformTest::FScopedTempDir;
using PlatformTest::ListNames;
using PlatformTest::ReadRawText;
using PlatformTest::ToUtf8List;
using PlatformTest::WriteRawText;
namespace fs = std::filesystem;

// Shared fixture: each test gets its own fixture object, so relative names such as "tree" or
// "a.txt" can be reused between tests without clashing.
class FileManager : public testing::Test
{
protected:
	// A fatal failure here makes GoogleTest skip the test body, so no test runs on paths under an
	// invalid directory.
	void SetUp() override { ASSERT_TRUE(Temp.IsValid()); }

	// Calls of the form *Path("x") pass a pointer into a temporary string. It lives until the end
	// of the full expression, so the pointer must not be stored for later use.
	FString Path(const std::string& Relative) const { return Temp.Path(Relative); }
	fs::path Native(const std::string& Relative) const { return Temp.Native() / Relative; }
	// Mode 0444 drops the write bit even for the owner. POSIX decides on removal by the
	// directory's permissions, not the file's, so a refusal to delete such a file has to come from
	// the file manager itself.
	void MakeReadOnly(const std::string& Relative) const { chmod(Native(Relative).c_str(), 0444); }

	IFileManager& Files = IFileManager::Get();
	FScopedTempDir Temp;
};

TEST_F(FileManager, MakeDirectoryTreeAndSingleLevel)
{
	EXPECT_FALSE(Files.MakeDirectory(*Path("a/b/c"))) << "without Tree the parent must exist";
	// The trailing slash must not matter: the next checks find the same directory with and without
	// it.
	EXPECT_TRUE(Files.MakeDirectory(*Path("a/b/c/"), true));
	EXPECT_TRUE(fs::is_directory(Native("a/b/c")));
	EXPECT_TRUE(Files.MakeDirectory(*Path("a/b/c"), true)) << "an existing directory is success";
	// Works without the tree flag because the earlier call already created the parent "a".
	EXPECT_TRUE(Files.MakeDirectory(*Path("a/d")));
	WriteRawText(Native("file"), "x");
	// A regular file on the path is an error, both as the final name and as a parent in the tree
	// form below.
	EXPECT_FALSE(Files.MakeDirectory(*Path("file")));
	EXPECT_FALSE(Files.MakeDirectory(*Path("file/sub"), true));
	EXPECT_FALSE(Files.MakeDirectory(TEXT("")));
}

TEST_F(FileManager, DeleteTreatsMissingAsSuccessUnlessRequired)
{
	EXPECT_TRUE(Files.Delete(*Path("missing.json")));
	EXPECT_TRUE(Files.Delete(*Path("no/such/dir/missing.json")));
	// The second argument turns a missing file into a failure; by default the caller only cares
	// that the file is gone afterwards.
	EXPECT_FALSE(Files.Delete(*Path("missing.json"), true, false, true));

	WriteRawText(Native("record.json"), "{}");
	EXPECT_TRUE(Files.Delete(*Path("record.json"), true));
	EXPECT_FALSE(fs::exists(Native("record.json")));

	fs::create_directory(Native("dir"));
	EXPECT_FALSE(Files.Delete(*Path("dir"), false, true, true)) << "Delete removes files, not directories";
	EXPECT_TRUE(fs::exists(Native("dir")));
}

TEST_F(FileManager, ReadOnlyFilesAreDeletedOnlyWhenAsked)
{
	WriteRawText(Native("locked.json"), "{}");
	MakeReadOnly("locked.json");
	EXPECT_TRUE(Files.IsReadOnly(*Path("locked.json")));
	EXPECT_FALSE(Files.Delete(*Path("locked.json"), false, false, true));
	EXPECT_TRUE(fs::exists(Native("locked.json")));
	// The third argument permits deletion of a read-only file; the call above differs in that flag
	// and had to leave the file in place.
	EXPECT_TRUE(Files.Delete(*Path("locked.json"), false, true));
	EXPECT_FALSE(fs::exists(Native("locked.json")));
	// A missing file reports as not read-only instead of keeping the earlier answer.
	EXPECT_FALSE(Files.IsReadOnly(*Path("locked.json")));
}

TEST_F(FileManager, DeleteDirectoryTreeRemovesLinksWithoutFollowingThem)
{
	WriteRawText(Native("keep/precious.txt"), "keep");
	WriteRawText(Native("tree/a/b/file.txt"), "x");
	// The link sits inside the tree but points outside it. A recursive delete that followed it
	// would wipe keep/precious.txt, which is read back below.
	fs::create_directory_symlink(Native("keep"), Native("tree/a/link"));
	EXPECT_FALSE(Files.DeleteDirectory(*Path("tree"))) << "a directory with content needs Tree";
	EXPECT_TRUE(Files.DeleteDirectory(*Path("tree"), true, true));
	EXPECT_FALSE(fs::exists(Native("tree")));
	EXPECT_EQ(ReadRawText(Native("keep/precious.txt")), "keep");
	// The tree is already gone here, so this is the missing-directory case: success by default,
	// failure once the second argument requires it to exist.
	EXPECT_TRUE(Files.DeleteDirectory(*Path("tree")));
	EXPECT_FALSE(Files.DeleteDirectory(*Path("tree"), true));
	// A file is refused even with the tree flag, so a wrong path cannot remove a file through this
	// call.
	EXPECT_FALSE(Files.DeleteDirectory(*Path("keep/precious.txt"), false, true));
}

TEST_F(FileManager, MoveWithReplaceOverwritesAndCreatesTheTargetDirectory)
{
	WriteRawText(Native("X.json.pending"), "new");
	WriteRawText(Native("Store/X.json"), "old");
	// The destination comes first and the source second. Replacing is the default, so "old" gives
	// way to "new" and the pending name disappears.
	EXPECT_TRUE(Files.Move(*Path("Store/X.json"), *Path("X.json.pending")));
	EXPECT_EQ(ReadRawText(Native("Store/X.json")), "new");
	EXPECT_FALSE(fs::exists(Native("X.json.pending")));

	WriteRawText(Native("a.txt"), "a");
	EXPECT_TRUE(Files.Move(*Path("deep/new/dir/a.txt"), *Path("a.txt")));
	EXPECT_EQ(ReadRawText(Native("deep/new/dir/a.txt")), "a");
}

TEST_F(FileManager, MoveWithoutReplaceRefusesAnExistingTarget)
{
	WriteRawText(Native("winner"), "first");
	WriteRawText(Native("loser.tmp"), "second");
	// The third argument set to false forbids replacing. Both files must keep their content, so
	// the caller can still decide what to do with the source.
	EXPECT_FALSE(Files.Move(*Path("winner"), *Path("loser.tmp"), false, false, false, true));
	EXPECT_EQ(ReadRawText(Native("winner")), "first");
	EXPECT_EQ(ReadRawText(Native("loser.tmp")), "second");

	EXPECT_TRUE(Files.Move(*Path("fresh"), *Path("loser.tmp"), false, false, false, true));
	EXPECT_EQ(ReadRawText(Native("fresh")), "second");
	// Permission to replace does not help when the source is missing.
	EXPECT_FALSE(Files.Move(*Path("other"), *Path("missing"), true, false, false, true));
}

TEST_F(FileManager, MoveOntoAReadOnlyTargetNeedsEvenIfReadOnly)
{
	WriteRawText(Native("target"), "old");
	MakeReadOnly("target");
	WriteRawText(Native("source"), "new");
	// Replacing is allowed here, but the read-only target still blocks the move until the fourth
	// argument is set as well.
	EXPECT_FALSE(Files.Move(*Path("target"), *Path("source"), true, false, false, true));
	EXPECT_EQ(ReadRawText(Native("target")), "old");
	EXPECT_TRUE(Files.Move(*Path("target"), *Path("source"), true, true, false, true));
	EXPECT_EQ(ReadRawText(Native("target")), "new");
}

// Selects the commit path that RunRacer takes; it is also the parameter type of the race test.
enum class ERaceMethod
{
	// The persistence pattern: write an own temporary file, then move it onto the name without replacing.
	MoveWithoutReplace,
	// The helper gets the final name directly, so the racer prepares no temporary file of its own.
	DurableWriteWithoutReplace,
};

// Each child waits for the start signal and commits its own content onto the shared name without replacing; a
// loser deletes its temporary file. Exit status: 0 won, 1 lost, 2 could not run.
int RunRacer(ERaceMethod Method, const FString& Directory, const FString& Dest, int32 Child, int StartSignal)
{
	// The content carries the child index, for example {"seed":1}, so the parent can tell from the
	// file whose commit survived.
	const FString Content = FString::Printf(TEXT("{\"seed\":%d}"), Child);
	// The index in the name keeps the children off each other's temporary file. It is written
	// before the wait, so that only the move itself competes.
	const FString Temp = FPaths::Combine(Directory, FString::Printf(TEXT("World.json.%d.tmp"), Child));
	if (Method == ERaceMethod::MoveWithoutReplace && !FFileHelper::SaveStringToFile(Content, *Temp))
	{
		return 2;
	}
	char Go = 0;
	// No byte is ever sent: read returns 0 at end of file once every write end is closed. Only a
	// negative result is an error.
	if (read(StartSignal, &Go, 1) < 0)
	{
		return 2;
	}
	if (Method == ERaceMethod::DurableWriteWithoutReplace)
	{
		return FFileHelper::SaveStringToFileDurably(Content, *Dest, FFileHelper::EEncodingOptions::AutoDetect, nullptr,
				   FILEWRITE_NoReplaceExisting)
				   ? 0
				   : 1;
	}
	const bool bWon = IFileManager::Get().Move(*Dest, *Temp, false, false, false, true);
	// After a win the temporary file has already moved away, and deleting a missing file counts as
	// success. After a loss this removes the leftover that the parent's directory listing would
	// otherwise find.
	IFileManager::Get().Delete(*Temp, false, false, true);
	return bWon ? 0 : 1;
}

// Adds the commit method as a parameter to the fixture, so the same race runs once for each listed
// method.
class FileManagerRace : public FileManager, public testing::WithParamInterface<ERaceMethod>
{
};

TEST_P(FileManagerRace, TwoProcessesCommittingWithoutReplaceHaveExactlyOneWinner)
{
	// The outcome depends on scheduling, so one round proves little; each round starts in a new
	// directory where the name is still free.
	constexpr int32 Rounds = 40;
	for (int32 Round = 0; Round < Rounds; ++Round)
	{
		const std::string RoundDir = "round" + std::to_string(Round);
		fs::create_directory(Native(RoundDir));
		const FString Directory = Path(RoundDir);
		const FString Dest = FPaths::Combine(Directory, TEXT("World.json"));
		int Pipe[2];
		ASSERT_EQ(pipe(Pipe), 0);
		pid_t Children[2];
		for (int32 Child = 0; Child < 2; ++Child)
		{
			Children[Child] = fork();
			ASSERT_GE(Children[Child], 0);
			if (Children[Child] == 0)
			{
				// The child inherited a copy of the write end. If it stayed open, the child's own
				// read would never reach end of file and the round would hang.
				close(Pipe[1]);
				// _exit ends the child without fixture teardown or exit handlers. Returning
				// instead would let the child carry on with the parent's part of the test.
				_exit(RunRacer(GetParam(), Directory, Dest, Child, Pipe[0]));
			}
		}
		close(Pipe[0]);
		// Closing the write end releases both children at once.
		close(Pipe[1]);
		int32 Winners = 0;
		int32 Losers = 0;
		int32 WinnerIndex = -1;
		for (int32 Child = 0; Child < 2; ++Child)
		{
			int Status = 0;
			ASSERT_EQ(waitpid(Children[Child], &Status, 0), Children[Child]);
			// WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal
			// must fail here first.
			ASSERT_TRUE(WIFEXITED(Status));
			const int Code = WEXITSTATUS(Status);
			ASSERT_NE(Code, 2) << "child could not prepare its move in round " << Round;
			// Each comparison adds 0 or 1. Exit codes 1 and 0 from children 0 and 1 give one
			// winner, one loser and WinnerIndex 1, so the file must hold {"seed":1}.
			Winners += Code == 0;
			Losers += Code == 1;
			WinnerIndex = Code == 0 ? Child : WinnerIndex;
		}
		ASSERT_EQ(Winners, 1) << "round " << Round;
		ASSERT_EQ(Losers, 1) << "round " << Round;
		EXPECT_EQ(ReadRawText(Native(RoundDir + "/World.json")), "{\"seed\":" + std::to_string(WinnerIndex) + "}");
		EXPECT_EQ(ListNames(Native(RoundDir)), std::vector<std::string>{"World.json"}) << "no temporary file may remain";
	}
}

// The lambda supplies the last part of each test name; GoogleTest requires these to be unique and
// free of punctuation and spaces.
INSTANTIATE_TEST_SUITE_P(FileManager, FileManagerRace,
	testing::Values(ERaceMethod::MoveWithoutReplace, ERaceMethod::DurableWriteWithoutReplace),
	[](const testing::TestParamInfo<ERaceMethod>& Info)
	{ return Info.param == ERaceMethod::MoveWithoutReplace ? std::string("MoveWithoutReplace") : std::string("DurableWrite"); });

TEST_F(FileManager, CopyGoesThroughATemporaryFileAndHonoursReplace)
{
	WriteRawText(Native("src.txt"), "payload");
	EXPECT_EQ(Files.Copy(*Path("out/dst.txt"), *Path("src.txt")), COPY_OK);
	EXPECT_EQ(ReadRawText(Native("out/dst.txt")), "payload");
	WriteRawText(Native("src.txt"), "second");
	// With replacing forbidden the old payload must survive, although the source now holds
	// different text.
	EXPECT_EQ(Files.Copy(*Path("out/dst.txt"), *Path("src.txt"), false), COPY_Fail);
	EXPECT_EQ(ReadRawText(Native("out/dst.txt")), "payload");
	EXPECT_EQ(Files.Copy(*Path("out/dst.txt"), *Path("src.txt")), COPY_OK);
	EXPECT_EQ(ReadRawText(Native("out/dst.txt")), "second");
	EXPECT_EQ(Files.Copy(*Path("out/x.txt"), *Path("missing.txt")), COPY_Fail);
	// The complete listing shows that neither the refused copy nor the one with a missing source
	// left a temporary or partial file.
	EXPECT_EQ(ListNames(Native("out")), std::vector<std::string>{"dst.txt"});
}

TEST_F(FileManager, FileSizeAndExistence)
{
	WriteRawText(Native("five.bin"), "12345");
	WriteRawText(Native("empty.bin"), "");
	EXPECT_EQ(Files.FileSize(*Path("five.bin")), 5);
	EXPECT_EQ(Files.FileSize(*Path("empty.bin")), 0);
	// Missing files and directories give -1, which keeps them apart from an existing empty file
	// with size 0.
	EXPECT_EQ(Files.FileSize(*Path("missing.bin")), -1);
	EXPECT_EQ(Files.FileSize(*Temp.Path()), -1);
	EXPECT_TRUE(Files.FileExists(*Path("five.bin")));
	EXPECT_FALSE(Files.FileExists(*Temp.Path()));
	EXPECT_TRUE(Files.DirectoryExists(*Temp.Path()));
}

// Adds a directory of near misses: "ajson" lacks the dot, "b.JSON" differs in case,
// "c.json.pending" continues after the extension, and "dir.json" is a directory with a file-like
// name.
class FileManagerListing : public FileManager
{
protected:
	void SetUp() override
	{
		FileManager::SetUp();
		for (const char* Name : {"b.JSON", "a.json", "c.json.pending", "notes.txt", "ajson"})
		{
			WriteRawText(Native(std::string("Store/") + Name), "x");
		}
		fs::create_directories(Native("Store/dir.json"));
		WriteRawText(Native("Store/sub/deep.json"), "x");
	}
};

TEST_F(FileManagerListing, FindFilesMatchesWildcardsAndReturnsSortedNames)
{
	using FNames = std::vector<std::string>;
	struct FCase
	{
		const char* Wildcard;
		bool bFiles;
		bool bDirectories;
		FNames Expected;
	};
	// Each row gives the pattern, whether files and directories are wanted, and the names expected
	// in order. "?" stands for exactly one character, so "?.json" skips dir.json even though
	// directories are requested.
	const FCase Cases[] = {
		{"Store/*.json", true, false, {"a.json", "b.JSON"}},
		{"Store/*.json", false, true, {"dir.json"}},
		{"Store/*.json.pending", true, false, {"c.json.pending"}},
		{"Store/?.json", true, true, {"a.json", "b.JSON"}},
		{"Store/*", false, true, {"dir.json", "sub"}},
		{"Store/", true, false, {"a.json", "ajson", "b.JSON", "c.json.pending", "notes.txt"}},
		{"Store/a.json", true, false, {"a.json"}},
		{"Missing/*.json", true, true, {}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FString> Found;
		Files.FindFiles(Found, *Path(Case.Wildcard), Case.bFiles, Case.bDirectories);
		EXPECT_EQ(ToUtf8List(Found), Case.Expected) << Case.Wildcard;
	}

	TArray<FString> Appended{FString(TEXT("kept"))};
	// This overload takes a directory and an extension instead of a wildcard path.
	Files.FindFiles(Appended, *Path("Store"), TEXT(".txt"));
	EXPECT_EQ(ToUtf8List(Appended), (FNames{"kept", "notes.txt"})) << "FindFiles appends, as the engine's does";
}

TEST_F(FileManagerListing, FindFilesRecursiveReturnsFullPaths)
{
	// Unlike the appending call above, the recursive search empties the array first, so "cleared"
	// must not appear in the result.
	TArray<FString> Found{FString(TEXT("cleared"))};
	Files.FindFilesRecursive(Found, *Path("Store"), TEXT("*.json"), true, false);
	const std::string Root = Temp.Native().string();
	EXPECT_EQ(ToUtf8List(Found), (std::vector<std::string>{Root + "/Store/a.json", Root + "/Store/b.JSON", Root + "/Store/sub/deep.json"}));
}

TEST_F(FileManager, TimeStampsReadBackInUtc)
{
	WriteRawText(Native("stamp.txt"), "x");
	// The stamp has a sub-second part, so storing or reading only whole seconds would fail the
	// exact comparison.
	const FDateTime Stamp(2026, 10, 22, 3, 5, 7, 250);
	EXPECT_TRUE(Files.SetTimeStamp(*Path("stamp.txt"), Stamp));
	EXPECT_EQ(Files.GetTimeStamp(*Path("stamp.txt")), Stamp);
	// A missing file yields the minimum time, so callers can recognise it without a separate error
	// result.
	EXPECT_EQ(Files.GetTimeStamp(*Path("missing.txt")), FDateTime::MinValue());
	EXPECT_FALSE(Files.SetTimeStamp(*Path("missing.txt"), Stamp));
}
} // namespace
