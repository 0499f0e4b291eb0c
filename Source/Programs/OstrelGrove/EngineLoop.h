#pragma once

#include "Core/CoreTypes.h"
#include "Core/Function.h"

// The process's frame loop: one Tick per frame at a fixed rate, sleeping out the rest of each frame, until an engine
// exit is requested (SIGINT and SIGTERM request one) or the optional time limit has passed. Time is
// FPlatformTime::Seconds, so a test clock drives it.
class FEngineLoop
{
public:
	explicit FEngineLoop(double InFramesPerSecond = 30.0);

	// Ends the loop once this many seconds have passed since it started; 0 means no limit.
	void SetTimeLimit(double InSeconds) { TimeLimit = InSeconds; }
	// Returns the number of frames run. DeltaSeconds is the time since the previous frame (0 for the first). Wait,
	// when given, spends the rest of each frame in place of a sleep, returning by its Until.
	int64 Run(TFunctionRef<void(double DeltaSeconds)> Tick, TFunction<void(double Until)> Wait = nullptr);

private:
	// Turns a received exit signal into an engine exit request; true when an exit is requested.
	static bool ShouldExit();

	double FrameSeconds;
	double TimeLimit = 0.0;
};
