/*
 * Runs FEngineLoop with small frame callbacks and checks what ends it and how it paces itself.
 * Most tests advance an FTestClock inside the callback, so frame counts are exact; the last one
 * sleeps in real time and accepts a range.
 */
#include "EngineLoop.h"

#include "Core/Logging.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "ExitSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace
{
TEST(EngineLoop, TimeLimitEndsTheLoop)
{
	FExitRequestCapture Exits;
	FTestClock Clock(50.0);
	FEngineLoop Loop(30.0);
	Loop.SetTimeLimit(1.0);
	TArray<double> Deltas;
	const int64 Frames = Loop.Run([&](double DeltaSeconds) {
		Deltas.Add(DeltaSeconds);
		Clock.Advance(0.25);
	});
	// Frames start at 0, 0.25, 0.5 and 0.75 s, and the limit is reached at 1.0 s. The first has no
	// predecessor, so its delta is 0.
	EXPECT_EQ(Frames, 4);
	EXPECT_EQ(Deltas, (TArray<double>{0.0, 0.25, 0.25, 0.25}));
}

TEST(EngineLoop, ExitRequestEndsTheLoopAfterTheCurrentFrame)
{
	FExitRequestCapture Exits;
	FTestClock Clock(50.0);
	FEngineLoop Loop(30.0);
	int32 Frames = 0;
	const int64 Ran = Loop.Run([&](double) {
		Clock.Advance(1.0 / 30.0);
		if (++Frames == 3)
		{
			FPlatformMisc::RequestExitWithStatus(false, 7, TEXT("EngineLoopTest"));
		}
	});
	EXPECT_EQ(Ran, 3);
	EXPECT_EQ(Exits.GetLastRequest().ReturnCode, 7);
}

TEST(EngineLoop, TerminationSignalRequestsAnOrderlyExit)
{
	FExitRequestCapture Exits;
	FLogCapture Log;
	FTestClock Clock(50.0);
	FExitSignals::Install();
	FEngineLoop Loop(30.0);
	int32 Frames = 0;
	const int64 Ran = Loop.Run([&](double) {
		Clock.Advance(1.0 / 30.0);
		if (++Frames == 2)
		{
			// raise returns only after the handler has run, so the request is already made when
			// this second frame ends.
			std::raise(SIGTERM);
		}
	});
	EXPECT_EQ(Ran, 2);
	EXPECT_TRUE(IsEngineExitRequested());
	EXPECT_TRUE(Log.Contains(TEXT("Engine exit requested (reason: SIGTERM)")));
}

TEST(EngineLoop, SleepsOutTheRestOfEachFrame)
{
	FExitRequestCapture Exits;
	FEngineLoop Loop(30.0);
	// At 30 frames a second, 0.3 s has room for about nine frames.
	Loop.SetTimeLimit(0.3);
	const auto Start = std::chrono::steady_clock::now();
	const int64 Frames = Loop.Run([](double) {});
	const double Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	// A loop that did not sleep would run thousands of frames; a slow machine may run fewer than nine.
	EXPECT_LE(Frames, 10);
	EXPECT_GE(Frames, 2);
	EXPECT_GE(Elapsed, 0.3);
}
} // namespace
