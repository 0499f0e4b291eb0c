/*
 * Covers path handling in two parts. The first feeds fixed texts to the joining, collapsing,
 * splitting and comparing functions. The second checks the project, saved and user folders against
 * a temporary directory, replacing the command line to select each override. The command line and
 * working directory belong to the whole process, so changes to them are confined to a scope or
 * undone by hand.
 */
#include "Core/Paths.h"

#include "Core/PlatformProcess.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
using PlatformTest::FScopedCommandLine;
using PlatformTest::FScopedTempDir;

struct FTextCase
{
	FString Actual;
	const char* Expected;
};

// The index in the failure message is the zero-based position in the caller's list, the only hint
// as to which entry failed. A mismatch does not stop the remaining cases.
void ExpectAll(std::initializer_list<FTextCase> Cases)
{
	int32 Index = 0;
	for (const FTextCase& Case : Cases)
	{
		EXPECT_EQ(Case.Actual.ToUtf8(), Case.Expected) << "case " << Index;
		++Index;
	}
}

TEST(Paths, CombineJoinsWithSingleSlashes)
{
	const FString Saved(TEXT("/srv/Saved/"));
	// Slashes on either side of a join merge into one, and an empty part adds none, so "a", "" and
	// "c" give "a/c". A lone "/" stays as the root.
	ExpectAll({
		{FPaths::Combine(TEXT("a"), TEXT("b")), "a/b"},
		{FPaths::Combine(TEXT("a/"), TEXT("b")), "a/b"},
		{FPaths::Combine(TEXT("a/"), TEXT("/b")), "a/b"},
		{FPaths::Combine(TEXT("a"), TEXT("/b")), "a/b"},
		{FPaths::Combine(TEXT(""), TEXT("b")), "b"},
		{FPaths::Combine(TEXT("a"), TEXT(""), TEXT("c")), "a/c"},
		{FPaths::Combine(Saved, TEXT("ServerPersistence"), FString(TEXT("X.json"))), "/srv/Saved/ServerPersistence/X.json"},
		{FPaths::Combine(TEXT("/"), TEXT("etc")), "/etc"},
	});
}

struct FCollapseCase
{
	const TCHAR* Input;
	bool bExpected;
	const char* Output;
};

TEST(Paths, CollapseRelativeDirectoriesRefusesClimbingAboveTheStart)
{
	// Each ".." removes the folder before it, so "a/b/../c" becomes "a/c", and a trailing slash in
	// the input survives. When there is no folder left to remove, the call returns false and the
	// path keeps its original text, even if part of it could have been collapsed: "a/../../b"
	// comes back whole.
	const FCollapseCase Cases[] = {
		{TEXT("a/b/../c"), true, "a/c"},
		{TEXT("a/./b"), true, "a/b"},
		{TEXT("./a"), true, "a"},
		{TEXT("/a/b/.."), true, "/a"},
		{TEXT("a/b/../"), true, "a/"},
		{TEXT("/a/.."), true, "/"},
		{TEXT("a/.."), true, ""},
		{TEXT("a//b"), true, "a/b"},
		{TEXT("/srv/Saved/../Saved/Logs/"), true, "/srv/Saved/Logs/"},
		{TEXT("../a"), false, "../a"},
		{TEXT("a/../../b"), false, "a/../../b"},
		{TEXT("/.."), false, "/.."},
		{TEXT("/a/../../etc/passwd"), false, "/a/../../etc/passwd"},
	};
	for (const FCollapseCase& Case : Cases)
	{
		FString Path(Case.Input);
		EXPECT_EQ(FPaths::CollapseRelativeDirectories(Path), Case.bExpected) << FString(Case.Input).ToUtf8();
		EXPECT_EQ(Path.ToUtf8(), Case.Output) << FString(Case.Input).ToUtf8();
	}
}

TEST(Paths, NameParts)
{
	// Only the last dot of the file name starts the extension; a dot in a folder name, as in
	// "/dir.d/file", does not count. SetExtension adds an extension where there is none, while
	// ChangeExtension leaves such a path as it is.
	ExpectAll({
		{FPaths::GetExtension(TEXT("/x/ABC.json.pending")), "pending"},
		{FPaths::GetExtension(TEXT("/x/ABC.json"), true), ".json"},
		{FPaths::GetExtension(TEXT("/dir.d/file")), ""},
		{FPaths::GetCleanFilename(TEXT("/x/y/ABC.json")), "ABC.json"},
		{FPaths::GetCleanFilename(TEXT("C:\\x\\y.txt")), "y.txt"},
		{FPaths::GetCleanFilename(TEXT("/x/y/")), ""},
		{FPaths::GetBaseFilename(TEXT("/x/ABC.json")), "ABC"},
		{FPaths::GetBaseFilename(TEXT("/x/ABC.json.pending")), "ABC.json"},
		{FPaths::GetBaseFilename(TEXT("/x.d/ABC.json"), false), "/x.d/ABC"},
		{FPaths::GetBaseFilename(TEXT("/x.d/README")), "README"},
		{FPaths::GetPath(TEXT("a/b/c.txt")), "a/b"},
		{FPaths::GetPath(TEXT("c.txt")), ""},
		{FPaths::GetPath(TEXT("/c.txt")), "/"},
		{FPaths::GetPath(TEXT("a/b/")), "a/b"},
		{FPaths::SetExtension(TEXT("a/b.txt"), TEXT("json")), "a/b.json"},
		{FPaths::SetExtension(TEXT("a.d/b"), TEXT(".json")), "a.d/b.json"},
		{FPaths::SetExtension(TEXT("a/b.txt"), TEXT("")), "a/b"},
		{FPaths::ChangeExtension(TEXT("a/b.txt"), TEXT("json")), "a/b.json"},
		{FPaths::ChangeExtension(TEXT("a.d/b"), TEXT("json")), "a.d/b"},
	});
}

TEST(Paths, NormalisingAndRelativity)
{
	FString File(TEXT("C:\\Saved\\Logs\\a.log"));
	FPaths::NormalizeFilename(File);
	EXPECT_EQ(File.ToUtf8(), "C:/Saved/Logs/a.log");
	FString Directory(TEXT("/srv/Saved\\"));
	FPaths::NormalizeDirectoryName(Directory);
	EXPECT_EQ(Directory.ToUtf8(), "/srv/Saved");
	// The trailing slash is normally dropped, but the root must keep its slash or the path would
	// become empty.
	FString Root(TEXT("/"));
	FPaths::NormalizeDirectoryName(Root);
	EXPECT_EQ(Root.ToUtf8(), "/");

	EXPECT_FALSE(FPaths::IsRelative(TEXT("/srv")));
	EXPECT_TRUE(FPaths::IsRelative(TEXT("srv/x")));
	EXPECT_TRUE(FPaths::IsRelative(TEXT("./x")));
	EXPECT_TRUE(FPaths::IsRelative(TEXT("")));
}

TEST(Paths, ConvertRelativePathToFullUsesTheWorkingDirectory)
{
	const FString Cwd = FString::FromUtf8(std::filesystem::current_path().string());
	EXPECT_EQ(FPaths::ConvertRelativePathToFull(TEXT("a/../b")).ToUtf8(), FPaths::Combine(Cwd, TEXT("b")).ToUtf8());
	EXPECT_EQ(FPaths::ConvertRelativePathToFull(TEXT("/srv/a/./../b/")).ToUtf8(), "/srv/b/");
	// The second form resolves against the given base instead of the working directory. The base
	// counts as a folder, so ".." removes "x", and the backslash is turned into a slash: the
	// result is "/srv/y/z".
	EXPECT_EQ(FPaths::ConvertRelativePathToFull(TEXT("/srv/x"), TEXT("../y\\z")).ToUtf8(), "/srv/y/z");
}

TEST(Paths, MakePathRelativeToAndIsUnderDirectory)
{
	FString Path(TEXT("/a/b/c.txt"));
	EXPECT_TRUE(FPaths::MakePathRelativeTo(Path, TEXT("/a/d/")));
	EXPECT_EQ(Path.ToUtf8(), "../b/c.txt");
	Path = TEXT("/a/b/c.txt");
	// The base is cut at its last slash, so "/a/d/e.txt" means the folder "/a/d/" and gives the
	// same answer as above. One step up reaches "/a/", hence "../b/c.txt".
	EXPECT_TRUE(FPaths::MakePathRelativeTo(Path, TEXT("/a/d/e.txt")));
	EXPECT_EQ(Path.ToUtf8(), "../b/c.txt");
	Path = TEXT("/a/b/");
	EXPECT_TRUE(FPaths::MakePathRelativeTo(Path, TEXT("/a/")));
	EXPECT_EQ(Path.ToUtf8(), "b/");

	// A directory counts as under itself. The match must end at a folder boundary, which rules out
	// "SavedOther", and ".." is resolved first, so "/srv/Saved/../../etc/passwd" is judged as
	// "/etc/passwd". Case matters here.
	EXPECT_TRUE(FPaths::IsUnderDirectory(TEXT("/srv/Saved/x.json"), TEXT("/srv/Saved")));
	EXPECT_TRUE(FPaths::IsUnderDirectory(TEXT("/srv/Saved"), TEXT("/srv/Saved/")));
	EXPECT_FALSE(FPaths::IsUnderDirectory(TEXT("/srv/SavedOther/x"), TEXT("/srv/Saved")));
	EXPECT_FALSE(FPaths::IsUnderDirectory(TEXT("/srv/Saved/../../etc/passwd"), TEXT("/srv/Saved")));
	EXPECT_FALSE(FPaths::IsUnderDirectory(TEXT("/srv/saved/x"), TEXT("/srv/Saved")));
}

class PathsFolders : public testing::Test
{
protected:
	// The test framework builds a new fixture object for each test, so every test gets its own
	// directory.
	FScopedTempDir Temp;
};

TEST_F(PathsFolders, SavedDirOverrideIsReadAgainOnEveryCall)
{
	ASSERT_TRUE(Temp.IsValid());
	const std::string Root = Temp.Native().string();
	{
		FScopedCommandLine CommandLine(FString::FromUtf8("-server -SavedDir=" + Root + "/Saved"));
		EXPECT_EQ(FPaths::ProjectSavedDir().ToUtf8(), Root + "/Saved/");
		EXPECT_EQ(FPaths::ProjectLogDir().ToUtf8(), Root + "/Saved/Logs/");
		EXPECT_EQ(FPaths::GeneratedConfigDir().ToUtf8(), Root + "/Saved/Config/");

		// Set replaces the whole command line, so options from earlier steps no longer apply. The
		// quotes keep the blank inside the value.
		FCommandLine::Set(*FString::FromUtf8("-SavedDir=\"" + Root + "/with blank/\" -log"));
		EXPECT_EQ(FPaths::ProjectSavedDir().ToUtf8(), Root + "/with blank/");

		// With no -SavedDir present, the saved folder follows the user folder.
		FCommandLine::Set(*FString::FromUtf8("-UserDir=" + Root + "/User"));
		EXPECT_EQ(FPaths::ProjectUserDir().ToUtf8(), Root + "/User/");
		EXPECT_EQ(FPaths::ProjectSavedDir().ToUtf8(), Root + "/User/Saved/");
		EXPECT_EQ(FPlatformProcess::UserSettingsDir().ToUtf8(), Root + "/User/");

		FCommandLine::Set(*FString::FromUtf8("-ProjectDir=" + Root + "/Project/sub/.."));
		EXPECT_EQ(FPaths::ProjectDir().ToUtf8(), Root + "/Project/");
		EXPECT_EQ(FPaths::ProjectConfigDir().ToUtf8(), Root + "/Project/Config/");
		EXPECT_EQ(FPaths::ProjectContentDir().ToUtf8(), Root + "/Project/Content/");
		EXPECT_EQ(FPaths::ProjectSavedDir().ToUtf8(), Root + "/Project/Saved/");
	}
	// With no override at all, the saved folder falls back to the project folder.
	FScopedCommandLine Empty(TEXT(""));
	EXPECT_EQ(FPaths::ProjectSavedDir().ToUtf8(), (FPaths::ProjectDir() + TEXT("Saved/")).ToUtf8());
}

TEST_F(PathsFolders, RelativeSavedDirIsTakenFromTheWorkingDirectory)
{
	// The working directory is changed for the whole process. It is put back before the fixture,
	// and with it the temporary directory, is destroyed.
	const std::filesystem::path Previous = std::filesystem::current_path();
	std::filesystem::current_path(Temp.Native());
	{
		FScopedCommandLine CommandLine(TEXT("-SavedDir=Run/../Saved"));
		EXPECT_EQ(FPaths::ProjectSavedDir().ToUtf8(), Temp.Native().string() + "/Saved/");
	}
	std::filesystem::current_path(Previous);
}

TEST_F(PathsFolders, ProjectDirIsTheNearestFolderHoldingConfigAndContent)
{
	FScopedCommandLine CommandLine(TEXT(""));
	const FString ProjectDir = FPaths::ProjectDir();
	ASSERT_TRUE(ProjectDir.EndsWith(TEXT("/")));
	// The test binary lives in a build tree inside the project when the project has its folders.
	const std::filesystem::path Binary = FPlatformProcess::BaseDir().ToUtf8();
	// Walks from the binary's folder towards the root and stops at the first folder holding both
	// Config and Content. BaseDir ends in a slash, so the first step up only drops that slash.
	for (std::filesystem::path Folder = Binary; !Folder.empty(); Folder = Folder.parent_path())
	{
		if (std::filesystem::is_directory(Folder / "Config") && std::filesystem::is_directory(Folder / "Content"))
		{
			// Appending an empty part adds the trailing slash that ProjectDir also has.
			EXPECT_EQ(ProjectDir.ToUtf8(), (Folder / "").string());
			return;
		}
		// The parent of the root is the root itself, so the loop condition alone would never end
		// the walk for an absolute path.
		if (Folder == Folder.parent_path())
		{
			break;
		}
	}
	GTEST_SKIP() << "the test binary is not inside a project folder";
}

TEST_F(PathsFolders, FileAndDirectoryExistence)
{
	PlatformTest::WriteRawText(Temp.Native() / "File.txt", "x");
	EXPECT_TRUE(FPaths::FileExists(Temp.Path("File.txt")));
	// A directory is not a file, and below a file is not a directory, although both exist.
	EXPECT_FALSE(FPaths::FileExists(Temp.Path()));
	EXPECT_TRUE(FPaths::DirectoryExists(Temp.Path()));
	EXPECT_FALSE(FPaths::DirectoryExists(Temp.Path("File.txt")));
	EXPECT_FALSE(FPaths::FileExists(Temp.Path("Missing.txt")));
}
} // namespace
