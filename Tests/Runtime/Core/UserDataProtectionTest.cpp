/*
 * Seals bytes with a per-user key file and checks that they open again with their description,
 * that a changed or shortened blob is refused, and that the key must be a private file of its own.
 * The fixture points the user folder into a temporary one through the command line. The key
 * appears there with the first Protect call, so tests that look at or move the key file seal
 * something first.
 */
#include "Core/UserDataProtection.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace
{
// Per-user sealing in a temporary per-user folder.
class UserDataProtectionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(Temp.IsValid());
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString::Printf(TEXT("-UserDir=%s"), *Temp.Path("User")));
	}

	static TArray<uint8> Bytes(const char* Text) { return TArray<uint8>(reinterpret_cast<const uint8*>(Text), static_cast<int32>(std::strlen(Text))); }
	std::filesystem::path KeyFile() const { return std::filesystem::path(FUserDataProtection::GetKeyPath().ToUtf8()); }

	PlatformTest::FScopedTempDir Temp;
	// Declared after Temp because members are destroyed in reverse order, and the -UserDir switch
	// points into that folder.
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
};

// Permission bits of the path itself: lstat does not follow a link. A path that cannot be read
// gives 0, as Info starts zeroed.
unsigned Mode(const std::filesystem::path& Path)
{
	struct stat Info{};
	lstat(Path.c_str(), &Info);
	return Info.st_mode & 0777;
}

TEST_F(UserDataProtectionTest, SealedBytesOpenAgainWithTheirDescription)
{
	TArray<uint8> Blob;
	ASSERT_TRUE(FUserDataProtection::Protect(Bytes("secret text"), TEXT("Test sign-in"), Blob));
	EXPECT_EQ(KeyFile(), std::filesystem::path(Temp.Path("User/DataProtection/user.key").ToUtf8()));
	EXPECT_EQ(Mode(KeyFile()), 0600u);
	EXPECT_EQ(Mode(KeyFile().parent_path()), 0700u);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(Blob.GetData()), Blob.Num()).find("secret"), std::string::npos);
	TArray<uint8> Plain;
	FString Description;
	ASSERT_TRUE(FUserDataProtection::Unprotect(Blob, Plain, &Description));
	EXPECT_EQ(Plain, Bytes("secret text"));
	EXPECT_EQ(Description, FString(TEXT("Test sign-in")));
}

TEST_F(UserDataProtectionTest, AnyChangeToTheBlobIsRefused)
{
	TArray<uint8> Blob;
	ASSERT_TRUE(FUserDataProtection::Protect(Bytes("secret text"), TEXT("Desc"), Blob));
	for (int32 Index = 0; Index < Blob.Num(); ++Index)
	{
		TArray<uint8> Changed = Blob;
		// Flips one bit, in a different byte on each pass, so no part of the blob may go
		// unchecked.
		Changed[Index] ^= 0x20;
		// Filled beforehand to show that a refused open empties the output instead of leaving old
		// bytes in it.
		TArray<uint8> Plain = Bytes("left over");
		EXPECT_FALSE(FUserDataProtection::Unprotect(Changed, Plain)) << Index;
		EXPECT_TRUE(Plain.IsEmpty()) << Index;
	}
	TArray<uint8> Short(Blob.GetData(), Blob.Num() - 1);
	TArray<uint8> Plain;
	EXPECT_FALSE(FUserDataProtection::Unprotect(Short, Plain));
}

TEST_F(UserDataProtectionTest, KeyThatIsNotPrivatelyThisUsersProtectsNothing)
{
	TArray<uint8> Blob;
	ASSERT_TRUE(FUserDataProtection::Protect(Bytes("secret"), TEXT(""), Blob));
	TArray<uint8> Plain;
	// A link in place of the key is never followed.
	const std::filesystem::path Moved = Temp.Native() / "elsewhere.key";
	std::filesystem::rename(KeyFile(), Moved);
	// The link leads to the very same key bytes, so the refusal can only come from the link.
	std::filesystem::create_symlink(Moved, KeyFile());
	EXPECT_FALSE(FUserDataProtection::Unprotect(Blob, Plain));
	TArray<uint8> Other;
	// Sealing must fail as well, not make a new key or write through the link.
	EXPECT_FALSE(FUserDataProtection::Protect(Bytes("secret"), TEXT(""), Other));
	EXPECT_TRUE(Other.IsEmpty());
	// A folder others may enter is made private again.
	std::filesystem::remove(KeyFile());
	std::filesystem::rename(Moved, KeyFile());
	// The mode goes from 0700 to 0701; Unprotect itself sets it back and still opens the blob.
	std::filesystem::permissions(KeyFile().parent_path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
	EXPECT_TRUE(FUserDataProtection::Unprotect(Blob, Plain));
	EXPECT_EQ(Mode(KeyFile().parent_path()), 0700u);
}
} // namespace
