// The frame-rate sample behind the in-play counter: its half-second windows, the restarts on a hitch or a clock or
// frame counter that runs backwards, the reset on a clock that is not a number, and the counter text.

#include "Ostrel_Grove/UI/OstrelFrameRateSample.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The first Update only opens the window; a later one publishes when enough time has passed and
// then opens the next window from its own time and frame. Here 30 frames in 0.5 s give 60 FPS, and
// 1000 / 60 gives 16.67 ms.
TEST(OstrelFrameRateSampleTest, AHalfSecondWindowPublishesRateAndFrameTime)
{
	FFrameRateSample Sample;
	EXPECT_EQ(Sample.GetCounterText(), TEXT("FPS / frame time · sampling…"));
	Sample.Update(10.0, 100);
	EXPECT_TRUE(Sample.bStarted);
	EXPECT_FALSE(Sample.bValid);

	Sample.Update(10.4, 124);
	EXPECT_FALSE(Sample.bValid) << "0.4 s is not yet a window";
	EXPECT_EQ(Sample.LastSeconds, 10.0) << "the window keeps growing";

	Sample.Update(10.5, 130);
	ASSERT_TRUE(Sample.bValid);
	EXPECT_NEAR(Sample.FramesPerSecond, 60.0, 1e-9);
	EXPECT_NEAR(Sample.FrameMilliseconds, 16.6667, 1e-3);
	EXPECT_EQ(Sample.GetCounterText(), TEXT("60 FPS  /  16.7 ms"));
	EXPECT_EQ(Sample.LastSeconds, 10.5);
	EXPECT_EQ(Sample.LastFrameCounter, 130u);

	// A full second passes while the frame counter stays at 130, so the window must stay open from
	// 10.5. Once the counter reaches 160, 30 frames over 1.0 s give 30 FPS.
	Sample.Update(11.5, 130);
	EXPECT_EQ(Sample.LastSeconds, 10.5) << "no frame passed: nothing to publish";
	Sample.Update(11.5, 160);
	EXPECT_NEAR(Sample.FramesPerSecond, 30.0, 1e-9);
	EXPECT_EQ(Sample.GetCounterText(), TEXT("30 FPS  /  33.3 ms"));
}

TEST(OstrelFrameRateSampleTest, HitchesAndBackwardsClocksRestartTheWindow)
{
	struct FCase
	{
		const char* Name;
		double Now;
		uint64 Frame;
	};
	const FCase Cases[] = {
		{"a gap of more than 3 s", 13.6, 400},
		{"the clock runs backwards", 10.4, 400},
		{"the frame counter runs backwards", 11.0, 100},
	};
	for (const FCase& Case : Cases)
	{
		FFrameRateSample Sample;
		Sample.Update(10.0, 200);
		Sample.Update(10.5, 230);
		ASSERT_TRUE(Sample.bValid) << Case.Name;
		// Each case is measured from the window opened at 10.5 s and frame 230: 13.6 is 3.1 s
		// later, 10.4 lies before it, and frame 100 is below 230 although its clock gap is an
		// ordinary 0.5 s.
		Sample.Update(Case.Now, Case.Frame);
		EXPECT_FALSE(Sample.bValid) << Case.Name;
		EXPECT_EQ(Sample.FramesPerSecond, 0.0) << Case.Name;
		EXPECT_EQ(Sample.GetCounterText(), TEXT("FPS / frame time · sampling…")) << Case.Name;
		EXPECT_TRUE(Sample.bStarted) << Case.Name;
		// The update that broke the old window becomes the start of the new one, so sampling goes
		// on without another opening call.
		EXPECT_EQ(Sample.LastSeconds, Case.Now) << Case.Name;
		EXPECT_EQ(Sample.LastFrameCounter, Case.Frame) << Case.Name;
	}

	FFrameRateSample AtLimit;
	AtLimit.Update(10.0, 0);
	AtLimit.Update(13.0, 90);
	EXPECT_TRUE(AtLimit.bValid) << "exactly 3 s is still a window";
	EXPECT_NEAR(AtLimit.FramesPerSecond, 30.0, 1e-9);
}

TEST(OstrelFrameRateSampleTest, AClockThatIsNotANumberResetsEverything)
{
	// Unlike a hitch, a non-finite time must not become the next window's start: any difference
	// taken from NaN is NaN again. The sample therefore goes back to its unstarted state.
	for (const double Bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
	{
		FFrameRateSample Sample;
		Sample.Update(10.0, 0);
		Sample.Update(10.5, 30);
		Sample.Update(Bad, 60);
		EXPECT_FALSE(Sample.bValid);
		EXPECT_FALSE(Sample.bStarted);
		EXPECT_EQ(Sample.LastSeconds, 0.0);
		EXPECT_EQ(Sample.LastFrameCounter, 0u);
		EXPECT_EQ(Sample.FrameMilliseconds, 0.0);
	}
}
} // namespace
