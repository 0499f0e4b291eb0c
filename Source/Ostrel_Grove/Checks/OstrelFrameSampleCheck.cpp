// Feature check of the frame-rate sampler behind the on-screen frame counter: results only from windows of half a
// second, measured rather than smoothed, and safe resets on suspensions, clock or counter going back, windows
// without frames and clocks that are not numbers.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Ostrel_Grove/UI/OstrelFrameRateSample.h"

#include <limits>

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelFrameSampleTest, "Ostrel.Foundation.FrameSample", OstrelChecks::EditorCheckFlags)

bool FOstrelFrameSampleTest::RunTest(const FString& Parameters)
{
	FFrameRateSample Sample;
	Sample.Update(100.0, 1000);
	TestTrue(TEXT("First sample opens a window"), Sample.bStarted && Sample.LastSeconds == 100.0 && Sample.LastFrameCounter == 1000);

	Sample.Update(100.25, 1015);
	TestFalse(TEXT("Short samples do not flicker a partial result"), Sample.bValid);

	Sample.Update(100.5, 1030);
	TestTrue(TEXT("Half-second sample becomes readable"), Sample.bValid);
	TestEqual(TEXT("60 frames per second"), Sample.FramesPerSecond, 60.0, 0.0001);
	TestEqual(TEXT("60 FPS is approximately 16.7 ms"), Sample.FrameMilliseconds, 16.666666666666668, 1e-8);

	Sample.Update(101.0, 1045);
	TestEqual(TEXT("Slowdown is measured rather than smoothed away"), Sample.FramesPerSecond, 30.0, 0.0001);

	Sample.Update(110.0, 1100);
	TestFalse(TEXT("Resume after long suspension clears stale results"), Sample.bValid);
	Sample.Update(110.5, 1130);
	TestEqual(TEXT("Resume begins a fresh interval"), Sample.FramesPerSecond, 60.0, 0.0001);

	Sample.Update(109.0, 1131);
	TestFalse(TEXT("Clock reversal resets safely"), Sample.bValid);
	Sample.Update(109.5, 5);
	TestFalse(TEXT("Frame counter reset does not underflow"), Sample.bValid);
	Sample.Update(110.0, 5);
	TestFalse(TEXT("No frames avoids division by zero"), Sample.bValid);
	Sample.Update(std::numeric_limits<double>::quiet_NaN(), 6);
	TestFalse(TEXT("Invalid clock clears results"), Sample.bValid);

	Sample.Update(120.0, 6);
	Sample.Update(120.5, 36);
	TestTrue(TEXT("Valid sampling recovers"), Sample.bValid);
	Sample.Reset();
	TestFalse(TEXT("Disabling clears previous results"), Sample.bValid);
	return true;
}
