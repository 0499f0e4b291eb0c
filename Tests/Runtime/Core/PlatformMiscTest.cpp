/*
 * Covers exit requests, environment variables, sleeping and the user settings folder. Exit
 * requests are tested under a capture object that records them, and also in a forked child where a
 * forced one really ends the process. The user folder tests change environment variables, which
 * the fixture saves before each test and restores after it.
 */
#include "Core/PlatformMisc.h"

#include "Core/Paths.h"
#include "Core/PlatformTime.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
TEST(PlatformMisc, ExitRequestsAreCapturedInsteadOfEndingTheProcess)
{
	{
		// While this object lives, even a forced exit returns to the caller. Leaving the block
		// clears the request flag and the exit code, which the checks after it rely on.
		FExitRequestCapture Capture;
		EXPECT_FALSE(IsEngineExitRequested());
		FPlatformMisc::RequestExitWithStatus(true, 1, TEXT("World anchor"));
		// Still running: the forced exit was recorded.
		ASSERT_TRUE(Capture.WasRequested());
		EXPECT_TRUE(Capture.GetLastRequest().bForce);
		EXPECT_EQ(Capture.GetLastRequest().ReturnCode, 1);
		EXPECT_EQ(Capture.GetLastRequest().CallSite.ToUtf8(), "World anchor");
		EXPECT_TRUE(IsEngineExitRequested());
		EXPECT_EQ(FPlatformMisc::GetRequestedExitCode(), 1);

		// An unforced request is recorded as a second entry and does not replace the first.
		FPlatformMisc::RequestExit(false);
		EXPECT_EQ(Capture.GetRequests().Num(), 2);
		EXPECT_FALSE(Capture.GetLastRequest().bForce);
		EXPECT_EQ(Capture.GetLastRequest().ReturnCode, 1) << "RequestExit keeps the status set before";
	}
	EXPECT_FALSE(IsEngineExitRequested()) << "a capture must not leak its request into later tests";
	EXPECT_EQ(FPlatformMisc::GetRequestedExitCode(), 0);
}

TEST(PlatformMisc, RequestEngineExitSetsTheFlagTheMainLoopPolls)
{
	FExitRequestCapture Capture;
	RequestEngineExit(TEXT("SIGTERM"));
	EXPECT_TRUE(IsEngineExitRequested());
	RequestEngineExit(FString(TEXT("again")));
	EXPECT_TRUE(IsEngineExitRequested());
}

// Makes the request in a forked child and reports how the child ended. The result is Code if the
// request ended it, 100 if it ran on with the flag and code recorded, 101 if it ran on without
// them, and -1 if it did not exit normally. A tested Code should therefore differ from 100 and
// 101.
int ExitStatusOfChild(bool bForce, uint8 Code)
{
	const pid_t Child = fork();
	if (Child == 0)
	{
		FPlatformMisc::RequestExitWithStatus(bForce, Code);
		// Reached only when the request did not end the process.
		_exit(IsEngineExitRequested() && FPlatformMisc::GetRequestedExitCode() == Code ? 100 : 101);
	}
	int Status = 0;
	waitpid(Child, &Status, 0);
	// WEXITSTATUS has a meaning only when WIFEXITED holds; a child killed by a signal has no exit
	// code.
	return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

TEST(PlatformMisc, ForcedExitWithoutCaptureEndsTheProcessWithTheStatus)
{
	EXPECT_EQ(ExitStatusOfChild(true, 3), 3);
	EXPECT_EQ(ExitStatusOfChild(false, 4), 100) << "an unforced request only asks the main loop to stop";
}

TEST(PlatformMisc, EnvironmentVariables)
{
	// 0xE9 lies outside ASCII, so the round trip also checks the text conversion in both
	// directions.
	FPlatformMisc::SetEnvironmentVar(TEXT("OSTREL_PLATFORM_TEST"), TEXT("v\xE9"));
	EXPECT_TRUE(FPlatformMisc::GetEnvironmentVariable(TEXT("OSTREL_PLATFORM_TEST")).Equals(TEXT("v\xE9")));
	FPlatformMisc::SetEnvironmentVar(TEXT("OSTREL_PLATFORM_TEST"), TEXT(""));
	EXPECT_TRUE(FPlatformMisc::GetEnvironmentVariable(TEXT("OSTREL_PLATFORM_TEST")).IsEmpty());
	EXPECT_TRUE(FPlatformMisc::GetEnvironmentVariable(TEXT("")).IsEmpty());
}

TEST(PlatformProcess, SleepIsRealEvenUnderATestClockAndProcessIdIsOurs)
{
	FTestClock Clock(5.0);
	const auto Start = std::chrono::steady_clock::now();
	// The sleep of 0.02 s is measured with the real steady clock and must last at least 20 ms,
	// while the test clock stays at 5.0.
	FPlatformProcess::Sleep(0.02f);
	EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(20));
	EXPECT_EQ(FPlatformTime::Seconds(), 5.0);
	EXPECT_EQ(FPlatformProcess::GetCurrentProcessId(), static_cast<uint32>(getpid()));
	EXPECT_TRUE(FPlatformProcess::BaseDir().EndsWith(TEXT("/")));
	EXPECT_FALSE(FPaths::IsRelative(FPlatformProcess::BaseDir()));
}

class PlatformProcessUserDir : public testing::Test
{
protected:
	void SetUp() override
	{
		SavedDataHome = FPlatformMisc::GetEnvironmentVariable(TEXT("XDG_DATA_HOME"));
		SavedHome = FPlatformMisc::GetEnvironmentVariable(TEXT("HOME"));
	}
	// Runs even after a failed assertion, so the changed variables do not reach later tests.
	void TearDown() override
	{
		FPlatformMisc::SetEnvironmentVar(TEXT("XDG_DATA_HOME"), *SavedDataHome);
		FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), *SavedHome);
	}
	FString SavedDataHome;
	FString SavedHome;
	// As a member it is built before SetUp and destroyed after TearDown, so it spans the test's
	// own call to Set. Its text names no user folder, which lets the environment decide at first.
	PlatformTest::FScopedCommandLine CommandLine{FString(TEXT("-server"))};
};

TEST_F(PlatformProcessUserDir, UserSettingsDirFollowsOverrideThenXdgThenHome)
{
	FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), TEXT("/home/ostrel"));
	FPlatformMisc::SetEnvironmentVar(TEXT("XDG_DATA_HOME"), TEXT("/data/xdg"));
	EXPECT_EQ(FPlatformProcess::UserSettingsDir().ToUtf8(), "/data/xdg/");
	FPlatformMisc::SetEnvironmentVar(TEXT("XDG_DATA_HOME"), TEXT("relative/xdg"));
	EXPECT_EQ(FPlatformProcess::UserSettingsDir().ToUtf8(), "/home/ostrel/.local/share/") << "a relative XDG folder is ignored";
	FPlatformMisc::SetEnvironmentVar(TEXT("XDG_DATA_HOME"), TEXT(""));
	EXPECT_EQ(FPlatformProcess::UserSettingsDir().ToUtf8(), "/home/ostrel/.local/share/");
	// HOME is still set at this point, so the result shows that the command line wins over it.
	FCommandLine::Set(TEXT("-UserDir=/tmp/ostrel-user"));
	EXPECT_EQ(FPlatformProcess::UserSettingsDir().ToUtf8(), "/tmp/ostrel-user/");
}
} // namespace
