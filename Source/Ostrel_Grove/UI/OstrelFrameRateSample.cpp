/*
 * Turns a clock and a frame counter into a rate by measuring one window after another, with the
 * last published value standing until the next window completes or a reset.
 */
#include "Ostrel_Grove/UI/OstrelFrameRateSample.h"

#include <cmath>

void FFrameRateSample::StartWindow(double Now, uint64 Frame)
{
	bStarted = true;
	LastSeconds = Now;
	LastFrameCounter = Frame;
}

void FFrameRateSample::Update(double Now, uint64 Frame)
{
	if (!std::isfinite(Now))
	{
		Reset();
		return;
	}
	if (!bStarted || Now < LastSeconds || Frame < LastFrameCounter || Now - LastSeconds > MaxWindowSeconds)
	{
		Reset();
		StartWindow(Now, Frame);
		return;
	}
	// 30 frames in 0.5 s give 60 FPS and 16.7 ms. Requiring a changed counter avoids a division by
	// zero.
	if (Now - LastSeconds >= MinWindowSeconds && Frame != LastFrameCounter)
	{
		const double Frames = static_cast<double>(Frame - LastFrameCounter);
		const double Elapsed = Now - LastSeconds;
		FramesPerSecond = Frames / Elapsed;
		FrameMilliseconds = Elapsed * 1000.0 / Frames;
		bValid = true;
		StartWindow(Now, Frame);
	}
}

FString FFrameRateSample::GetCounterText() const
{
	return bValid ? FString::Printf(TEXT("%.0f FPS  /  %.1f ms"), FramesPerSecond, FrameMilliseconds) : FString(TEXT("FPS / frame time · sampling…"));
}
