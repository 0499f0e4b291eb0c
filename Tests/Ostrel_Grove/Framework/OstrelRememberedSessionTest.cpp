#include "Core/UserDataProtection.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelRememberedSession.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace
{
const FString Origin = TEXT("https://accounts.test/ostrel");

std::vector<uint8> ReadBytes(const std::filesystem::path& File)
{
	std::ifstream Stream(File, std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

unsigned Mode(const std::filesystem::path& Path)
{
	struct stat Info{};
	stat(Path.c_str(), &Info);
	return Info.st_mode & 0777;
}
} // namespace

// The remembered sign-in file in a temporary per-user folder: sealed for the user, bound to its service, and never a
// session when anything about it is wrong.
class OstrelRememberedSessionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(Temp.IsValid());
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString::Printf(TEXT("-UserDir=%s"), *Temp.Path("User")));
		Path = GetRememberedSessionPath();
	}

	static FString Token(TCHAR Fill = 'k')
	{
		FString Result = TEXT("Ab0-_");
		while (Result.Len() < 43)
		{
			Result.AppendChar(Fill);
		}
		return Result;
	}

	static FDateTime InAnHour() { return FDateTime::UtcNow() + FTimespan::FromHours(1); }

	bool Save(const FString& InToken = Token(), const FString& Name = TEXT("Ann")) const
	{
		return SaveRememberedSession(Path, Origin, InToken, Name, InAnHour());
	}

	bool Load(const FString& ExpectedOrigin = Origin)
	{
		LoadedToken = TEXT("stale");
		LoadedName = TEXT("stale");
		const bool bLoaded = LoadRememberedSession(Path, ExpectedOrigin, LoadedToken, LoadedName);
		if (!bLoaded)
		{
			EXPECT_TRUE(LoadedToken.IsEmpty());
			EXPECT_TRUE(LoadedName.IsEmpty());
		}
		return bLoaded;
	}

	std::filesystem::path File() const { return std::filesystem::path(Path.ToUtf8()); }

	PlatformTest::FScopedTempDir Temp;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
	FString Path;
	FString LoadedToken;
	FString LoadedName;
};

TEST_F(OstrelRememberedSessionTest, SavedSessionLoadsBackForItsOriginAndIsPrivate)
{
	EXPECT_EQ(Path, Temp.Path("User/Pellow/Ostrel/Auth/remembered-session.bin"));
	ASSERT_TRUE(Save());
	EXPECT_EQ(Mode(File()), 0600u);
	EXPECT_EQ(Mode(File().parent_path()), 0700u);
	EXPECT_EQ(Mode(std::filesystem::path(FUserDataProtection::GetKeyPath().ToUtf8())), 0600u);
	ASSERT_TRUE(Load());
	EXPECT_EQ(LoadedToken, Token());
	EXPECT_EQ(LoadedName, FString(TEXT("Ann")));
	// Letter case of the origin does not matter; anything else does.
	EXPECT_TRUE(Load(TEXT("HTTPS://ACCOUNTS.TEST/OSTREL")));
	EXPECT_FALSE(Load(TEXT("https://accounts.test/ostrel/")));
	EXPECT_FALSE(Load(TEXT("https://other.test/ostrel")));
	EXPECT_FALSE(Load(TEXT("http://accounts.test/ostrel")));
}

TEST_F(OstrelRememberedSessionTest, FileHoldsNoTokenOrNameInClear)
{
	ASSERT_TRUE(Save(Token(), TEXT("Visible Name")));
	const std::vector<uint8> Bytes = ReadBytes(File());
	const std::string Text(Bytes.begin(), Bytes.end());
	EXPECT_EQ(Text.find(Token().ToUtf8()), std::string::npos);
	EXPECT_EQ(Text.find("Visible Name"), std::string::npos);
	EXPECT_EQ(Text.find("origin"), std::string::npos);
	// Two saves of the same session are sealed differently.
	ASSERT_TRUE(Save(Token(), TEXT("Visible Name")));
	EXPECT_NE(ReadBytes(File()), Bytes);
}

TEST_F(OstrelRememberedSessionTest, SessionsThatAreNeverSaved)
{
	struct FCase
	{
		const char* Name;
		FString Origin;
		FString Token;
		FDateTime Expiry;
	};
	const FDateTime Later = InAnHour();
	const std::vector<FCase> Cases = {
		{"42 characters", Origin, Token().LeftChop(1), Later},
		{"44 characters", Origin, Token() + TEXT("k"), Later},
		{"dot", Origin, Token().LeftChop(1) + TEXT("."), Later},
		{"plus", Origin, Token().LeftChop(1) + TEXT("+"), Later},
		{"slash", Origin, Token().LeftChop(1) + TEXT("/"), Later},
		{"letter outside ASCII", Origin, Token().LeftChop(1) + TEXT("\u00e9"), Later},
		{"plain http", TEXT("http://accounts.test/ostrel"), Token(), Later},
		{"expired a second ago", Origin, Token(), FDateTime::UtcNow() - FTimespan::FromSeconds(1)},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(SaveRememberedSession(Path, Case.Origin, Case.Token, TEXT("Ann"), Case.Expiry)) << Case.Name;
		EXPECT_FALSE(std::filesystem::exists(File())) << Case.Name;
	}
}

TEST_F(OstrelRememberedSessionTest, DamagedFilesAreNeverASession)
{
	ASSERT_TRUE(Save());
	const std::vector<uint8> Good = ReadBytes(File());
	std::vector<uint8> Flipped = Good;
	Flipped[Flipped.size() / 2] ^= 0x01;
	const std::vector<std::pair<const char*, std::vector<uint8>>> Cases = {
		{"three bytes", {1, 2, 3}},
		{"empty", {}},
		{"truncated", std::vector<uint8>(Good.begin(), Good.end() - 1)},
		{"one byte changed", Flipped},
		{"too large", std::vector<uint8>(16385, 7)},
		{"clear-text record", std::vector<uint8>(Good.size(), 'x')},
	};
	for (const auto& [Name, Bytes] : Cases)
	{
		PlatformTest::WriteRawBytes(File(), Bytes);
		EXPECT_FALSE(Load()) << Name;
	}
	PlatformTest::WriteRawBytes(File(), Good);
	EXPECT_TRUE(Load());
}

TEST_F(OstrelRememberedSessionTest, AnotherUsersKeyOpensNothing)
{
	ASSERT_TRUE(Save());
	// A new key, as on another account or machine.
	std::filesystem::remove(std::filesystem::path(FUserDataProtection::GetKeyPath().ToUtf8()));
	EXPECT_FALSE(Load());
}

TEST_F(OstrelRememberedSessionTest, KeyThatOthersMayReadIsNotUsed)
{
	ASSERT_TRUE(Save());
	const std::filesystem::path Key(FUserDataProtection::GetKeyPath().ToUtf8());
	std::filesystem::permissions(Key, std::filesystem::perms::group_read, std::filesystem::perm_options::add);
	EXPECT_FALSE(Load());
	EXPECT_FALSE(Save());
}

// The sealed file is held to the key's rule: one that others may read is not used; a folder others may enter is
// tightened back to this user's alone.
TEST_F(OstrelRememberedSessionTest, FileOrFolderThatOthersMayReachIsHeldToTheKeysRule)
{
	const struct
	{
		const char* Name;
		unsigned FileMode;
		unsigned FolderMode;
		bool bLoads;
	} Cases[] = {
		{"private", 0600, 0700, true},
		{"file readable by all", 0644, 0700, false},
		{"file writable by the group", 0620, 0700, false},
		{"folder open to all", 0600, 0777, true},
		{"folder readable by the group", 0600, 0750, true},
	};
	for (const auto& Case : Cases)
	{
		ASSERT_TRUE(Save()) << Case.Name;
		std::filesystem::permissions(File(), static_cast<std::filesystem::perms>(Case.FileMode));
		std::filesystem::permissions(File().parent_path(), static_cast<std::filesystem::perms>(Case.FolderMode));
		EXPECT_EQ(Load(), Case.bLoads) << Case.Name;
		EXPECT_EQ(Mode(File().parent_path()), Case.bLoads ? 0700u : Case.FolderMode) << Case.Name << ": the folder after the load";
	}
	// A link in the file's place is not followed.
	ASSERT_TRUE(Save());
	std::filesystem::rename(File(), File().string() + ".real");
	std::filesystem::create_symlink(File().string() + ".real", File());
	EXPECT_FALSE(Load());
}

TEST_F(OstrelRememberedSessionTest, NameIsCutToItsFirst128Characters)
{
	FString Long;
	for (int32 Index = 0; Index < 130; ++Index)
	{
		Long.AppendChar(static_cast<TCHAR>('a' + Index % 26));
	}
	ASSERT_TRUE(Save(Token(), Long));
	ASSERT_TRUE(Load());
	EXPECT_EQ(LoadedName, Long.Left(128));
	ASSERT_TRUE(Save(Token(), FString()));
	ASSERT_TRUE(Load());
	EXPECT_TRUE(LoadedName.IsEmpty());
}

TEST_F(OstrelRememberedSessionTest, ExpiredRecordIsRefusedAtLoad)
{
	ASSERT_TRUE(SaveRememberedSession(Path, Origin, Token(), TEXT("Ann"), FDateTime::UtcNow() + FTimespan::FromMilliseconds(50)));
	std::this_thread::sleep_for(std::chrono::milliseconds(80));
	EXPECT_FALSE(Load());
}

TEST_F(OstrelRememberedSessionTest, LeftoverTemporaryFileIsIgnoredAndDeletedWithTheSession)
{
	ASSERT_TRUE(Save());
	const std::filesystem::path Leftover = File().string() + ".tmp";
	PlatformTest::WriteRawBytes(Leftover, {9, 9, 9});
	EXPECT_TRUE(Load());
	DeleteRememberedSession(Path);
	EXPECT_FALSE(std::filesystem::exists(File()));
	EXPECT_FALSE(std::filesystem::exists(Leftover));
	// Nothing there is no error.
	DeleteRememberedSession(Path);
}

// At start, the game instance takes up the remembered sign-in of its configured service, or deletes one it cannot use.
TEST_F(OstrelRememberedSessionTest, GameInstanceStartRestoresOrForgets)
{
	UOstrelGameInstance* Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	Instance->LoginApiBaseURL = Origin + TEXT("/");
	ASSERT_TRUE(Save());
	Instance->Init();
	EXPECT_EQ(Instance->AuthSessionToken, Token());
	EXPECT_EQ(Instance->AuthPlayerDisplayName, FString(TEXT("Ann")));

	UOstrelGameInstance* Elsewhere = NewObject<UOstrelGameInstance>(GetTransientPackage());
	Elsewhere->LoginApiBaseURL = TEXT("https://other.test/ostrel");
	Elsewhere->Init();
	EXPECT_FALSE(Elsewhere->HasAuthSession());
	EXPECT_FALSE(std::filesystem::exists(File()));

	// Unattended runs and dedicated servers neither read nor delete it.
	ASSERT_TRUE(Save());
	for (const TCHAR* Switch : {TEXT("-unattended"), TEXT("-server")})
	{
		PlatformTest::FScopedCommandLine Switched(FString::Printf(TEXT("-UserDir=%s %s"), *Temp.Path("User"), Switch));
		UOstrelGameInstance* Automated = NewObject<UOstrelGameInstance>(GetTransientPackage());
		Automated->LoginApiBaseURL = Origin;
		Automated->Init();
		EXPECT_FALSE(Automated->HasAuthSession()) << FString(Switch).ToUtf8();
		Automated->ClearAuthSession();
		EXPECT_TRUE(std::filesystem::exists(File())) << FString(Switch).ToUtf8();
	}
}
