/*
 * Checks text and byte files against the real file system: the exact bytes written per encoding,
 * decoding on load, write flags, and what is left on disk after a failed save. The fixture gives
 * each test its own temporary directory, and raw read and write helpers bypass the code under
 * test, so a matching mistake in saving and loading can't hide. Failed writes are provoked in a
 * child process with a small file size limit. Directory listings then show whether a temporary
 * file was left behind.
 */
#include "Core/FileHelper.h"

#include "Core/FileManager.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using PlatformTest::FScopedTempDir;
using PlatformTest::ListNames;
using PlatformTest::ReadRawBytes;
using PlatformTest::ReadRawText;
using PlatformTest::WriteRawBytes;
using PlatformTest::WriteRawText;
using EEncoding = FFileHelper::EEncodingOptions;
using FBytes = std::vector<uint8>;
namespace fs = std::filesystem;

class FileHelper : public testing::Test
{
protected:
	// A fatal failure here keeps the test body from running, so no test works on an invalid
	// directory.
	void SetUp() override { ASSERT_TRUE(Temp.IsValid()); }

	FString Path(const std::string& Relative) const { return Temp.Path(Relative); }
	fs::path Native(const std::string& Relative) const { return Temp.Native() / Relative; }

	// Runs Body in a child process whose file size limit is Limit bytes, so writes beyond it fail as on a full disk.
	// Returns the child's result: 1 when Body returned true, 0 when false.
	int RunWithFileSizeLimit(rlim_t Limit, bool (*Body)(const FString&), const FString& Argument) const
	{
		// The limit has to be set in a child because it applies to the whole process, and a
		// lowered hard limit can't normally be raised again.
		const pid_t Child = fork();
		if (Child == 0)
		{
			// By default this signal kills the process at the limit. Ignored, it lets the write
			// return an error that the save code can handle.
			std::signal(SIGXFSZ, SIG_IGN);
			const rlimit Small{Limit, Limit};
			setrlimit(RLIMIT_FSIZE, &Small);
			// Leaves without running the exit handlers or flushing the stream buffers inherited
			// from the test process.
			_exit(Body(Argument) ? 1 : 0);
		}
		int Status = 0;
		waitpid(Child, &Status, 0);
		// A child that died from a signal gives -1, which matches neither expected result, so a
		// crash isn't taken for a failed save.
		return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	}

	FScopedTempDir Temp;
};

struct FEncodingCase
{
	const char* Name;
	FString Text;
	EEncoding Encoding;
	FBytes Expected;
};

TEST_F(FileHelper, SaveStringToFileWritesEachEncodingByteForByte)
{
	const FString Accent = FString::FromUtf8("\xC3\xA9");
	const FString AccentAndEuro = FString::FromUtf8("\xC3\xA9\xE2\x82\xAC");
	// AutoDetect writes pure ASCII as plain bytes and anything else as little-endian UTF-16 with a
	// byte order mark: U+00E9 becomes FF FE E9 00. Character 127 is the upper edge of the ASCII
	// range. In the ANSI case U+00E9 fits in one byte, while the euro sign, U+20AC, doesn't and
	// turns into '?'.
	const FEncodingCase Cases[] = {
		{"ascii auto", TEXT("{\"version\":1,\"seed\":-7}\n"),
			EEncoding::AutoDetect,
			{'{', '"', 'v', 'e', 'r', 's', 'i', 'o', 'n', '"', ':', '1', ',', '"', 's', 'e', 'e', 'd', '"', ':', '-', '7', '}', '\n'}},
		{"accent auto", Accent, EEncoding::AutoDetect, {0xFF, 0xFE, 0xE9, 0x00}},
		{"delete char is still ascii", FString::Chr(127), EEncoding::AutoDetect, {0x7F}},
		{"utf8 without bom", Accent, EEncoding::ForceUTF8WithoutBOM, {0xC3, 0xA9}},
		{"utf8 with bom", Accent, EEncoding::ForceUTF8, {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}},
		{"unicode", TEXT("a"), EEncoding::ForceUnicode, {0xFF, 0xFE, 'a', 0x00}},
		{"ansi", AccentAndEuro, EEncoding::ForceAnsi, {0xE9, '?'}},
		{"empty auto", FString(), EEncoding::AutoDetect, {}},
	};
	for (const FEncodingCase& Case : Cases)
	{
		const std::string File = std::string("enc/") + Case.Name + ".txt";
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Case.Text, *Path(File), Case.Encoding)) << Case.Name;
		EXPECT_EQ(ReadRawBytes(Native(File)), Case.Expected) << Case.Name;
	}
}

struct FDecodeCase
{
	const char* Name;
	FBytes Bytes;
	const char* ExpectedUtf8;
};

TEST_F(FileHelper, LoadFileToStringDetectsByteOrderMarks)
{
	// Without a mark the bytes are read as UTF-8. The surrogate case holds the units D83D and
	// DE00, which combine to U+1F600, or F0 9F 98 80 in UTF-8. With an odd length, the last byte
	// can't form a unit and is dropped without failing the load.
	const FDecodeCase Cases[] = {
		{"utf8 bom", {0xEF, 0xBB, 0xBF, 'h', 'i'}, "hi"},
		{"utf16le bom", {0xFF, 0xFE, 'h', 0x00, 0xE9, 0x00}, "h\xC3\xA9"},
		{"utf16be bom", {0xFE, 0xFF, 0x00, 'h', 0x00, 0xE9}, "h\xC3\xA9"},
		{"utf16le surrogate pair", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
		{"plain utf8", {0xC3, 0xA9, '!'}, "\xC3\xA9!"},
		{"odd trailing byte", {0xFF, 0xFE, 'h', 0x00, 'x'}, "h"},
		{"bom only", {0xFF, 0xFE}, ""},
		{"empty", {}, ""},
	};
	for (const FDecodeCase& Case : Cases)
	{
		const std::string File = std::string("dec/") + Case.Name;
		WriteRawBytes(Native(File), Case.Bytes);
		// Starting with text in the string proves that the "bom only" and "empty" files clear it
		// and still count as a successful load.
		FString Loaded(TEXT("stale"));
		ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *Path(File))) << Case.Name;
		EXPECT_EQ(Loaded.ToUtf8(), Case.ExpectedUtf8) << Case.Name;
	}
}

TEST_F(FileHelper, EveryEncodingReadsBackAsWritten)
{
	const FString Text = FString::FromUtf8("Ostrel \xC3\x9C\xC3\xAF \xE2\x9C\x93 \xF0\x9F\x98\x80\r\nline");
	// ForceAnsi can't take part, since it replaces characters it has no byte for. The text also
	// holds \r\n, so a save or load that converted line endings would fail the comparison.
	for (const EEncoding Encoding : {EEncoding::AutoDetect, EEncoding::ForceUnicode, EEncoding::ForceUTF8, EEncoding::ForceUTF8WithoutBOM})
	{
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *Path("round.txt"), Encoding));
		FString Loaded;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *Path("round.txt")));
		EXPECT_TRUE(Loaded.Equals(Text, ESearchCase::CaseSensitive)) << static_cast<int>(Encoding);
	}
}

TEST_F(FileHelper, LoadFailsCleanlyOnMissingFilesAndDirectories)
{
	FString Text(TEXT("untouched"));
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, *Path("missing.txt")));
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, *Temp.Path()));
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, TEXT("")));
	// A failed load leaves the caller's string alone, so a default set beforehand survives; the
	// array below follows the same rule.
	EXPECT_EQ(Text.ToUtf8(), "untouched");
	TArray<uint8> Bytes{1, 2};
	EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, *Path("missing.bin")));
	EXPECT_EQ(Bytes.Num(), 2);
}

TEST_F(FileHelper, LoadFileToStringArraySplitsEveryLineEnding)
{
	// \r\n counts as one break, a lone \r or \n as one each. The blank line stays as an empty
	// entry, but the final newline adds none, which gives five lines.
	WriteRawText(Native("lines.txt"), "a\r\nb\n\nc\rd\n");
	TArray<FString> Lines;
	ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *Path("lines.txt")));
	EXPECT_EQ(PlatformTest::ToUtf8List(Lines), (std::vector<std::string>{"a", "b", "", "c", "d"}));
}

TEST_F(FileHelper, LoadFileToArrayReadsExactBytes)
{
	// Zero bytes at the start and end would be lost if the data were handled as a terminated
	// string.
	const FBytes Bytes = {0x00, 0xFF, 0x10, 0x00};
	WriteRawBytes(Native("raw.bin"), Bytes);
	TArray<uint8> Loaded;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Loaded, *Path("raw.bin")));
	EXPECT_EQ(Loaded.GetStdVector(), Bytes);
}

TEST_F(FileHelper, SavesCreateParentsReplaceWholeFilesAndLeaveNoTemporaryFile)
{
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("first, longer content"), *Path("Saved/ServerState/World.json")));
	// Shorter than the first text, so leftover bytes would show if the file were overwritten
	// without being truncated.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("second"), *Path("Saved/ServerState/World.json")));
	EXPECT_EQ(ReadRawText(Native("Saved/ServerState/World.json")), "second");
	EXPECT_EQ(ListNames(Native("Saved/ServerState")), std::vector<std::string>{"World.json"});

	TArray<uint8> Bytes{1, 2, 3};
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Path("Saved/blob.bin")));
	EXPECT_EQ(ReadRawBytes(Native("Saved/blob.bin")), (FBytes{1, 2, 3}));

	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("x"), *Path("Saved"))) << "a directory is not replaced by a file";
	WriteRawText(Native("plainfile"), "x");
	// The parent is an ordinary file, so the directory for the child can't be created and the save
	// has to report failure.
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("x"), *Path("plainfile/child.txt")));
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("x"), TEXT("")));
}

TEST_F(FileHelper, WriteFlagsReadOnlyNoReplaceAndAppend)
{
	WriteRawText(Native("locked.ini"), "old");
	chmod(Native("locked.ini").c_str(), 0444);
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("new"), *Path("locked.ini")));
	EXPECT_EQ(ReadRawText(Native("locked.ini")), "old");
	EXPECT_TRUE(FFileHelper::SaveStringToFile(TEXT("new"), *Path("locked.ini"), EEncoding::AutoDetect, nullptr, FILEWRITE_EvenIfReadOnly));
	EXPECT_EQ(ReadRawText(Native("locked.ini")), "new");
	EXPECT_TRUE(IFileManager::Get().IsReadOnly(*Path("locked.ini"))) << "a replaced file keeps its permissions";

	// The file exists, so NoReplaceExisting refuses the save even though the read-only flag alone
	// would allow it.
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("again"), *Path("locked.ini"), EEncoding::AutoDetect, nullptr,
		FILEWRITE_NoReplaceExisting | FILEWRITE_EvenIfReadOnly));
	EXPECT_EQ(ReadRawText(Native("locked.ini")), "new");

	// The file doesn't exist yet, so the first append also has to create it.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("a"), *Path("log.txt"), EEncoding::AutoDetect, nullptr, FILEWRITE_Append));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("b"), *Path("log.txt"), EEncoding::AutoDetect, nullptr, FILEWRITE_Append));
	EXPECT_EQ(ReadRawText(Native("log.txt")), "ab");

	WriteRawText(Native("secret.bin"), "x");
	chmod(Native("secret.bin").c_str(), 0600);
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("y"), *Path("secret.bin")));
	struct stat Info{};
	ASSERT_EQ(stat(Native("secret.bin").c_str(), &Info), 0);
	// The mask drops the file type bits. A replacement created with default permissions would
	// typically be readable by other users, so the 0600 has to be carried over from the old file.
	EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

// Has the signature RunWithFileSizeLimit expects for its function pointer. The text is 4096 ASCII
// characters and so 4096 bytes, over the 1024 limit and well under 1 << 20.
bool SaveLargeText(const FString& Filename)
{
	return FFileHelper::SaveStringToFile(FString::ChrN(4096, u'x'), *Filename);
}

bool SaveLargeTextDurably(const FString& Filename)
{
	return FFileHelper::SaveStringToFileDurably(FString::ChrN(4096, u'x'), *Filename);
}

TEST_F(FileHelper, AFailedWriteKeepsTheOldFileAndRemovesItsTemporaryFile)
{
	WriteRawText(Native("Store/settings.ini"), "old settings");
	// The expected 0 means the child ran to its end and the save returned false; the old text must
	// then still be there in full.
	EXPECT_EQ(RunWithFileSizeLimit(1024, SaveLargeText, Path("Store/settings.ini")), 0);
	EXPECT_EQ(ReadRawText(Native("Store/settings.ini")), "old settings");
	EXPECT_EQ(RunWithFileSizeLimit(1024, SaveLargeTextDurably, Path("Store/settings.ini")), 0);
	EXPECT_EQ(ReadRawText(Native("Store/settings.ini")), "old settings");
	EXPECT_EQ(ListNames(Native("Store")), std::vector<std::string>{"settings.ini"});
	// With room for 1048576 bytes the same durable save succeeds, so the earlier failures come
	// from the size and not from running in a child.
	EXPECT_EQ(RunWithFileSizeLimit(1 << 20, SaveLargeTextDurably, Path("Store/settings.ini")), 1) << "the limit alone is not the fault";
}

TEST_F(FileHelper, DurableWritesCommitThroughATemporaryName)
{
	ASSERT_TRUE(FFileHelper::SaveStringToFileDurably(TEXT("{\"a\":1}"), *Path("Auth/New/remembered-session.bin")));
	EXPECT_EQ(ReadRawText(Native("Auth/New/remembered-session.bin")), "{\"a\":1}");
	// The last argument names the temporary file explicitly. After the commit only the final name
	// may remain in the directory.
	ASSERT_TRUE(FFileHelper::SaveStringToFileDurably(FString::FromUtf8("\xC3\xA9"), *Path("Auth/New/remembered-session.bin"),
		EEncoding::ForceUTF8WithoutBOM, *Path("Auth/New/remembered-session.bin.tmp")));
	EXPECT_EQ(ReadRawBytes(Native("Auth/New/remembered-session.bin")), (FBytes{0xC3, 0xA9}));
	EXPECT_EQ(ListNames(Native("Auth/New")), std::vector<std::string>{"remembered-session.bin"});

	// A stale temporary file from an earlier crash is simply overwritten.
	WriteRawText(Native("Auth/New/remembered-session.bin.tmp"), "stale");
	TArray<uint8> Bytes{9};
	// The byte version takes the temporary name as its third argument. The single name listed
	// afterwards shows that the stale file was used up by the commit and not left beside the
	// result.
	ASSERT_TRUE(FFileHelper::SaveArrayToFileDurably(Bytes, *Path("Auth/New/remembered-session.bin"), *Path("Auth/New/remembered-session.bin.tmp")));
	EXPECT_EQ(ReadRawBytes(Native("Auth/New/remembered-session.bin")), (FBytes{9}));
	EXPECT_EQ(ListNames(Native("Auth/New")), std::vector<std::string>{"remembered-session.bin"});
}
} // namespace
