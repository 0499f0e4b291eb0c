/*
 * Feeds hand-written GPU events to the report's formatter and compares the lines it returns word
 * for word. An event is a name, a depth and a time in milliseconds, and those inside another
 * follow it at a greater depth. Shares are of the frame time passed to the formatter, not of the
 * events' sum.
 */
#include "Render/GPUProfileReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A frame of 10 ms: the base pass, the translucency with two water draws and glass between them, the tone mapping.
TArray<FGPUProfileEvent> FakeFrame()
{
	// The events at depth 0 add up to only 7.2 ms, so a share taken of their sum instead of the
	// frame's 10 ms would show.
	return {
		{TEXT("BasePass"), 0, 4.0},
		{TEXT("Translucency"), 0, 3.0},
		{TEXT("SLW_SingleLayerWater"), 1, 1.0},
		{TEXT("Glass"), 1, 0.25},
		{TEXT("SLW_SingleLayerWater"), 1, 0.5},
		{TEXT("Tonemap"), 0, 0.2},
	};
}

std::vector<std::string> Lines(const TArray<FGPUProfileEvent>& Events, const TCHAR* Root, float Threshold)
{
	std::vector<std::string> Result;
	for (const FString& Line : FGPUProfileReport::Format(Events, 10.0, {Root, Threshold}))
	{
		Result.push_back(Line.ToUtf8());
	}
	return Result;
}
} // namespace

TEST(GPUProfileReport, ShowsTheEventsUnderTheRootAboveTheThresholdWithTheirShareOfTheFrame)
{
	const struct
	{
		const TCHAR* Root;
		// A percentage of the frame, inclusive: the glass takes 0.25 of 10 ms and still shows at
		// 2.5.
		float Threshold;
		// Events of one name under one parent share a line even with another between them: 1.0 +
		// 0.5 ms gives 1.500 ms.
		std::vector<std::string> Expected;
	} Cases[] = {
		{TEXT("*"), 0.0f,
			{"GPU profile of one frame: 10.000 ms on the GPU; events under '*' taking at least 0.0% of it:",
				" 40.0%    4.000 ms  BasePass", " 30.0%    3.000 ms  Translucency",
				" 15.0%    1.500 ms    SLW_SingleLayerWater (2 times)", "  2.5%    0.250 ms    Glass",
				"  2.0%    0.200 ms  Tonemap"}},
		// The water capture's root: the water's draws alone, as the shown events' top.
		{TEXT("*SLW*"), 0.0f,
			{"GPU profile of one frame: 10.000 ms on the GPU; events under '*SLW*' taking at least 0.0% of it:",
				" 15.0%    1.500 ms  SLW_SingleLayerWater (2 times)"}},
		// Under the threshold an event goes with what lies inside it.
		{TEXT("*"), 20.0f,
			{"GPU profile of one frame: 10.000 ms on the GPU; events under '*' taking at least 20.0% of it:",
				" 40.0%    4.000 ms  BasePass", " 30.0%    3.000 ms  Translucency"}},
		{TEXT("translucency"), 2.5f,
			{"GPU profile of one frame: 10.000 ms on the GPU; events under 'translucency' taking at least 2.5% of it:",
				" 30.0%    3.000 ms  Translucency", " 15.0%    1.500 ms    SLW_SingleLayerWater (2 times)",
				"  2.5%    0.250 ms    Glass"}},
		{TEXT("*SLW*"), 20.0f,
			{"GPU profile of one frame: 10.000 ms on the GPU; events under '*SLW*' taking at least 20.0% of it:",
				"No GPU event of the frame matches '*SLW*' above the threshold."}},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Lines(FakeFrame(), Case.Root, Case.Threshold), Case.Expected) << FString(Case.Root).ToUtf8() << " " << Case.Threshold;
	}
}

TEST(GPUProfileReport, AnEventThatSkipsDepthsIsTakenAsTheChildOfTheLastOpenOne)
{
	// Depth 4 right after depth 0 is shown as depth 1, and depth -2 as the top level.
	const TArray<FGPUProfileEvent> Events = {{TEXT("Translucency"), 0, 3.0}, {TEXT("SLW_SingleLayerWater"), 4, 1.0}, {TEXT("Tonemap"), -2, 0.2}};
	EXPECT_EQ(Lines(Events, TEXT("*"), 0.0f),
		(std::vector<std::string>{"GPU profile of one frame: 10.000 ms on the GPU; events under '*' taking at least 0.0% of it:",
			" 30.0%    3.000 ms  Translucency", " 10.0%    1.000 ms    SLW_SingleLayerWater", "  2.0%    0.200 ms  Tonemap"}));
}
