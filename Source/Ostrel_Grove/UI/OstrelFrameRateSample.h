#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

// Frames per second and frame time measured from the engine's frame counter over windows of at least half a
// second, so the counter shown in play is steady. A window that runs backwards or lasts over 3 s (a hitch, a paused
// application) is thrown away and a new one opened; a clock that is not a number resets everything.
struct FFrameRateSample
{
	static constexpr double MinWindowSeconds = 0.5;
	static constexpr double MaxWindowSeconds = 3.0;

	double FramesPerSecond = 0.0;
	double FrameMilliseconds = 0.0;
	// A value has been published since the last reset.
	bool bValid = false;
	// A measuring window is open.
	bool bStarted = false;
	double LastSeconds = 0.0;
	uint64 LastFrameCounter = 0;

	// One step, once per tick of the owner: Now is the platform clock in seconds, Frame the engine's frame number.
	void Update(double Now, uint64 Frame);
	void Reset() { *this = FFrameRateSample(); }
	// "60 FPS  /  16.7 ms" once a value was published, the sampling text until then.
	FString GetCounterText() const;

private:
	void StartWindow(double Now, uint64 Frame);
};
