/*
 * Checks how a web address is handed to the system opener. The fixture puts a small script named
 * xdg-open at the front of PATH; it records what it was given, and the test polls for that record.
 * A second test leaves PATH without an opener and expects an error and a log line instead.
 */
#include "Core/Logging.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformProcess.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
// Opening a web page: "xdg-open" from PATH gets the address as one argument, never through a shell.
class PlatformProcessLaunchURLTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(Temp.IsValid());
		SavedPath = FPlatformMisc::GetEnvironmentVariable(TEXT("PATH"));
	}
	void TearDown() override { FPlatformMisc::SetEnvironmentVar(TEXT("PATH"), *SavedPath); }

	// A stand-in opener that writes its argument count and each argument on its own line.
	void InstallOpener()
	{
		const std::filesystem::path Script = Temp.Native() / "bin" / "xdg-open";
		// The script writes to a ".part" file and renames it at the end, so the record appears
		// only once it is complete and a waiting reader cannot see half of it.
		PlatformTest::WriteRawText(Script, "#!/bin/sh\necho \"$#\" >\"" + Record().string() + ".part\"\nfor a in \"$@\"; do echo \"$a\" >>\"" +
											  Record().string() + ".part\"; done\nmv \"" + Record().string() + ".part\" \"" + Record().string() + "\"\n");
		// The script can be started by name only with its execute permission set.
		std::filesystem::permissions(Script, std::filesystem::perms::owner_all);
		// The script's folder comes first so that it is found before an installed xdg-open. The
		// old PATH stays behind it because the script itself needs mv.
		UsePath(Temp.Path("bin") + TEXT(":") + SavedPath);
	}
	void UsePath(const FString& Path) { FPlatformMisc::SetEnvironmentVar(TEXT("PATH"), *Path); }

	std::filesystem::path Record() const { return Temp.Native() / "opened.txt"; }

	std::vector<std::string> WaitForRecord() const
	{
		// The opener may still be running when LaunchURL returns. This waits up to 500 times 10
		// ms, about five seconds; if no record appears, the stream does not open and the list
		// comes back empty.
		for (int32 Attempt = 0; Attempt < 500 && !std::filesystem::exists(Record()); ++Attempt)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		std::vector<std::string> Lines;
		std::ifstream Stream(Record());
		for (std::string Line; std::getline(Stream, Line);)
		{
			Lines.push_back(Line);
		}
		return Lines;
	}

	PlatformTest::FScopedTempDir Temp;
	FString SavedPath;
};

TEST_F(PlatformProcessLaunchURLTest, AddressGoesToTheOpenerAsOneArgument)
{
	InstallOpener();
	// A shell would split this text at the blank and act on "&", ";", "$(...)" and the backquotes.
	// An argument count of 1 with the text unchanged shows that no shell saw it, and neither does
	// a file named "nope" appear.
	const TCHAR* Address = TEXT("https://a.test/approve?code=x y&z=$(touch nope);`id`");
	// Preset so that the check below proves a successful launch clears the text.
	FString Error = TEXT("unset");
	FPlatformProcess::LaunchURL(Address, nullptr, &Error);
	EXPECT_TRUE(Error.IsEmpty());
	EXPECT_EQ(WaitForRecord(), (std::vector<std::string>{"1", FString(Address).ToUtf8()}));
	EXPECT_FALSE(std::filesystem::exists("nope"));
}

TEST_F(PlatformProcessLaunchURLTest, WithoutAnOpenerTheAddressIsLoggedForThePlayer)
{
	// This folder is never created and is the whole of PATH, so even an installed opener cannot be
	// found.
	UsePath(Temp.Path("empty"));
	FLogCapture Log;
	FString Error;
	FPlatformProcess::LaunchURL(TEXT("https://a.test/approve?code=abc"), nullptr, &Error);
	EXPECT_FALSE(Error.IsEmpty());
	EXPECT_TRUE(Log.Contains(TEXT("Open this address in your web browser: https://a.test/approve?code=abc")));
}
} // namespace
