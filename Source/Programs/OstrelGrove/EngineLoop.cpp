/*
 * Paces frames against a running deadline rather than a fixed sleep, so a slightly late frame
 * shortens the next wait and the average rate holds. Each pass checks for exit, then the time
 * limit, then ticks and waits.
 */
#include "EngineLoop.h"

#include "Core/Logging.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformProcess.h"
#include "Core/PlatformTime.h"
#include "ExitSignals.h"

#include <csignal>

// A rate of zero or less, or NaN, fails the comparison and gives 30 frames per second.
FEngineLoop::FEngineLoop(double InFramesPerSecond) : FrameSeconds(InFramesPerSecond > 0.0 ? 1.0 / InFramesPerSecond : 1.0 / 30.0) {}

int64 FEngineLoop::Run(TFunctionRef<void(double DeltaSeconds)> Tick, TFunction<void(double Until)> Wait)
{
	const double StartTime = FPlatformTime::Seconds();
	double LastFrameTime = StartTime;
	double NextFrameTime = StartTime;
	int64 Frames = 0;
	while (!ShouldExit())
	{
		const double Now = FPlatformTime::Seconds();
		if (TimeLimit > 0.0 && Now - StartTime >= TimeLimit)
		{
			UE_LOG(LogInit, Display, TEXT("Time limit of %.3f s reached after %lld frames."), TimeLimit, Frames);
			break;
		}
		Tick(Now - LastFrameTime);
		LastFrameTime = Now;
		++Frames;

		// At 30 per second, a frame ending 10 ms past its deadline gets no wait, and the next has
		// about 23 ms instead of 33.
		NextFrameTime += FrameSeconds;
		const double Remaining = NextFrameTime - FPlatformTime::Seconds();
		if (Remaining > 0.0 && Wait)
		{
			Wait(NextFrameTime);
		}
		else if (Remaining > 0.0)
		{
			FPlatformProcess::Sleep(static_cast<float>(Remaining));
		}
		else if (Remaining < -FrameSeconds)
		{
			// A long frame is not made up with a burst of short ones.
			NextFrameTime = FPlatformTime::Seconds();
		}
	}
	return Frames;
}

bool FEngineLoop::ShouldExit()
{
	const int32 Signal = FExitSignals::ConsumeSignal();
	if (Signal == SIGINT)
	{
		RequestEngineExit(TEXT("SIGINT"));
	}
	else if (Signal == SIGTERM)
	{
		RequestEngineExit(TEXT("SIGTERM"));
	}
	else if (Signal == SIGHUP)
	{
		RequestEngineExit(TEXT("SIGHUP"));
	}
	return IsEngineExitRequested();
}
