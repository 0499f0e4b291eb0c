#pragma once

#include "Core/Array.h"
#include "Core/String.h"

// One timed GPU event of a profiled frame: its name, how deep it lies in the events begun before it ended (0 for a
// pass of the frame), and how long the GPU took over it.
struct FGPUProfileEvent
{
	FString Name;
	int32 Depth = 0;
	double Milliseconds = 0.0;
};

// The log lines of a profiled frame, as the profilegpu settings ask for them: r.ProfileGPU.Root names (a wildcard)
// the events shown with what happened inside them; r.ProfileGPU.ThresholdPercent leaves out every event that took
// less than that share of the frame, with its inner events. Events of one name under the same parent (the water's
// draws) are shown once, summed.
class FGPUProfileReport
{
public:
	struct FSettings
	{
		FString Root = TEXT("*");
		float ThresholdPercent = 0.0f;
	};
	// The settings from the console variables.
	static FSettings ReadSettings();

	// Events in the order they began (a parent before its inner events).
	static TArray<FString> Format(const TArray<FGPUProfileEvent>& Events, double FrameMilliseconds, const FSettings& Settings);
};
