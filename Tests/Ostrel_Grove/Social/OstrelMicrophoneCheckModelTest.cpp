// The microphone check model's clock, meter and default microphone, driven by the checks' fake microphone.

#include "Audio/VoiceModule.h"
#include "Ostrel_Grove/Checks/OstrelMicrophoneCheckFakes.h"
#include "Ostrel_Grove/Social/OstrelMicrophoneCheckModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Drives the microphone check model with made-up clock values and a scripted microphone, so that
// deadlines, levels and decay can be compared with exact figures. Fake is shared between the test
// and the factory inside Model: a test sets what the next read will find, calls Tick with a time
// in seconds, then looks at the model's state and the fake's counters. Start has to succeed before
// Tick has anything to measure. The last test leaves the fake out and goes through the voice
// module's own capture factory.
class OstrelMicrophoneCheckModelTest : public ::testing::Test
{
protected:
	// Has to stay above Model: members are initialised in declaration order, and Model's
	// initialiser reads Fake.
	TSharedRef<FOstrelFakeMicrophoneState> Fake = MakeShared<FOstrelFakeMicrophoneState>();
	FOstrelMicrophoneCheckModel Model{OstrelMicrophoneChecks::MakeFakeCaptureFactory(Fake)};

	// The next tick reads one block of Value samples.
	void FeedBlock(int16 Value)
	{
		Fake->Availability = EOstrelMicrophoneAvailability::Ready;
		// 1,280 bytes hold 640 int16 samples, and the read is set to return all that is waiting.
		Fake->AvailableBytes = 1280;
		Fake->BytesPerRead = 1280;
		Fake->SampleValue = Value;
	}
	// Not the same as FeedBlock(0): a block of zeros is real input and drops the level to 0 at
	// once, while no data lets the meter decay from its last level.
	void FeedSilence()
	{
		Fake->Availability = EOstrelMicrophoneAvailability::NoData;
		Fake->AvailableBytes = 0;
	}
};

TEST_F(OstrelMicrophoneCheckModelTest, ABadClockOrDurationFailsWithoutOpeningAnything)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Infinity = std::numeric_limits<double>::infinity();
	struct FCase
	{
		const char* Name;
		double Now;
		double Duration;
	};
	// In the last case neighbouring doubles near 1e17 lie 16 apart, so 1e17 + 1.0 is 1e17 again
	// and the check would end at the moment it starts.
	const FCase Cases[] = {
		{"no duration", 5.0, 0.0},
		{"negative duration", 5.0, -1.0},
		{"endless duration", 5.0, Infinity},
		{"duration not a number", 5.0, NaN},
		{"now not a number", NaN, 10.0},
		{"now infinite", Infinity, 10.0},
		{"an end lost to rounding", 1e17, 1.0},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Model.Start(Case.Now, Case.Duration)) << Case.Name;
		EXPECT_EQ(Model.GetState(), EOstrelMicrophoneCheckState::Failed) << Case.Name;
		EXPECT_EQ(Model.GetStopReason(), EOstrelMicrophoneStopReason::ClockInvalid) << Case.Name;
	}
	// The times are checked before the factory is called, so a refused start creates no capture.
	EXPECT_EQ(Fake->CreatedCount, 0);
}

TEST_F(OstrelMicrophoneCheckModelTest, TheCountdownRoundsUpAndEndsAtTheDeadline)
{
	// The requested 30 s are cut to 10 s, which puts the deadline at 110.0 for the figures below.
	ASSERT_TRUE(Model.Start(100.0, 30.0));
	struct FCase
	{
		double Now;
		int32 Seconds;
	};
	// At 100.8 there are 9.2 s left, shown as 10; at 109.5 the last half second still shows 1. A
	// time past the deadline gives 0, and 50.0, before the start, is held at 10 instead of 60.
	const FCase Cases[] = {{100.0, 10}, {100.8, 10}, {101.0, 9}, {109.5, 1}, {110.0, 0}, {150.0, 0}, {50.0, 10}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Model.GetSecondsRemaining(Case.Now), Case.Seconds) << Case.Now;
	}
	EXPECT_EQ(Model.GetSecondsRemaining(std::numeric_limits<double>::quiet_NaN()), 0);

	Model.Tick(109.99);
	EXPECT_EQ(Model.GetState(), EOstrelMicrophoneCheckState::Listening) << "a 30 s request runs 10 s";
	Model.Tick(110.0);
	EXPECT_EQ(Model.GetState(), EOstrelMicrophoneCheckState::Stopped);
	EXPECT_EQ(Model.GetStopReason(), EOstrelMicrophoneStopReason::Completed);
	EXPECT_EQ(Model.GetSecondsRemaining(105.0), 0) << "a stopped check counts nothing";
	EXPECT_EQ(Fake->StopCount, 1);
}

TEST_F(OstrelMicrophoneCheckModelTest, InputCountsFromALevelOfFiveThousandths)
{
	// A constant block of value v has the level v / 32,768: 164 gives 0.00500, 160 gives 0.00488.
	ASSERT_TRUE(Model.Start(0.0, 10.0));
	FeedBlock(160);
	Model.Tick(0.05);
	EXPECT_NEAR(Model.GetLevel(), 160.0 / 32768.0, 1e-6);
	EXPECT_FALSE(Model.IsInputDetected());
	FeedBlock(164);
	Model.Tick(0.1);
	EXPECT_TRUE(Model.IsInputDetected());
	FeedBlock(0);
	Model.Tick(0.15);
	EXPECT_EQ(Model.GetLevel(), 0.0f);
	EXPECT_TRUE(Model.IsInputDetected()) << "once heard, it stays heard until the next start";
	// Starting again clears the detection even though the first check is still listening.
	ASSERT_TRUE(Model.Start(1.0, 10.0));
	EXPECT_FALSE(Model.IsInputDetected());
}

TEST_F(OstrelMicrophoneCheckModelTest, DuringSilenceTheMeterFallsByEToTheMinusEightASecond)
{
	ASSERT_TRUE(Model.Start(0.0, 10.0));
	FeedBlock(16384);
	Model.Tick(0.05);
	ASSERT_NEAR(Model.GetLevel(), 0.5f, 1e-6);
	FeedSilence();
	// Decay follows the time between ticks, not their number: 0.25 s after the block leaves 0.5 *
	// e^-2, about 0.068, and the next 0.5 s bring it to 0.5 * e^-6, about 0.0012.
	Model.Tick(0.30);
	EXPECT_NEAR(Model.GetLevel(), 0.5 * std::exp(-8.0 * 0.25), 1e-6);
	Model.Tick(0.80);
	EXPECT_NEAR(Model.GetLevel(), 0.5 * std::exp(-8.0 * 0.75), 1e-6);

	// A read that gives nothing decays too.
	Fake->Availability = EOstrelMicrophoneAvailability::Ready;
	Fake->AvailableBytes = 640;
	Fake->BytesPerRead = 0;
	Model.Tick(0.90);
	EXPECT_NEAR(Model.GetLevel(), 0.5 * std::exp(-8.0 * 0.85), 1e-6);
	EXPECT_EQ(Model.GetState(), EOstrelMicrophoneCheckState::Listening);

	FeedSilence();
	// 1.15 s after the block the formula gives about 0.00005, under the cutoff, so the level can
	// be compared with 0 exactly.
	Model.Tick(1.2);
	EXPECT_EQ(Model.GetLevel(), 0.0f) << "below 0.0001 the meter rests at 0";
}

TEST_F(OstrelMicrophoneCheckModelTest, AReadIsBoundedByWhatTheDeviceSaysIsWaiting)
{
	ASSERT_TRUE(Model.Start(0.0, 10.0));
	Fake->Availability = EOstrelMicrophoneAvailability::Ready;
	Fake->AvailableBytes = 640;
	Fake->BytesPerRead = 640;
	Fake->SampleValue = 3276;
	Model.Tick(0.05);
	// The fake keeps the largest capacity it was offered, so a fixed buffer bigger than the 640
	// waiting bytes would show up here.
	EXPECT_EQ(Fake->LargestReadCapacity, 640u);
	EXPECT_NEAR(Model.GetLevel(), 0.1f, 1e-4);
	Fake->AvailableBytes = 32000;
	Fake->BytesPerRead = 32000;
	Model.Tick(0.1);
	EXPECT_EQ(Fake->LargestReadCapacity, 32000u);
	EXPECT_EQ(Model.GetState(), EOstrelMicrophoneCheckState::Listening) << "32,000 bytes is the largest plausible block";
}

TEST_F(OstrelMicrophoneCheckModelTest, AStartWhileListeningOpensAFreshMicrophone)
{
	ASSERT_TRUE(Model.Start(0.0, 10.0));
	FeedBlock(16384);
	Model.Tick(0.05);
	ASSERT_TRUE(Model.Start(1.0, 10.0));
	// The second start creates a new capture and lets the old one go; the replacement is not
	// reported as a stop, so the reason stays None.
	EXPECT_EQ(Fake->CreatedCount, 2);
	EXPECT_EQ(Fake->DestroyedCount, 1);
	EXPECT_EQ(Model.GetLevel(), 0.0f);
	EXPECT_EQ(Model.GetStopReason(), EOstrelMicrophoneStopReason::None);
}

TEST_F(OstrelMicrophoneCheckModelTest, CopiesOfAModelShareOneCheck)
{
	FOstrelMicrophoneCheckModel Copy = Model;
	ASSERT_TRUE(Copy.Start(0.0, 10.0));
	EXPECT_EQ(Model.GetState(), EOstrelMicrophoneCheckState::Listening);
	// Static, so it reaches the running check without being handed either model.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	EXPECT_EQ(Model.GetStopReason(), EOstrelMicrophoneStopReason::Navigation);
	EXPECT_EQ(Fake->StopCount, 1) << "one check, stopped once";
}

// A capture of the voice module that cannot open its device, as on a machine without a microphone.
class FDeviceLessCapture : public IVoiceCapture
{
public:
	// Init succeeds and Start refuses, so the failure comes only when the device is opened.
	bool Init(const FString&, int32, int32) override { return true; }
	void Shutdown() override {}
	bool Start() override { return false; }
	void Stop() override {}
	bool IsCapturing() override { return false; }
	EVoiceCaptureState::Type GetCaptureState(uint32& OutAvailableVoiceData) const override
	{
		OutAvailableVoiceData = 0;
		return EVoiceCaptureState::NotCapturing;
	}
	EVoiceCaptureState::Type GetVoiceData(uint8*, uint32, uint32& OutAvailableVoiceData) override
	{
		OutAvailableVoiceData = 0;
		return EVoiceCaptureState::NotCapturing;
	}
};

TEST(OstrelMicrophoneCheckDefaultCaptureTest, WithoutAMicrophoneTheCheckIsUnavailable)
{
	FVoiceModule::Get().SetCaptureFactory([] { return TSharedPtr<IVoiceCapture>(MakeShared<FDeviceLessCapture>()); });
	FOstrelMicrophoneCheckModel Model;
	EXPECT_FALSE(Model.Start(0.0, 10.0));
	EXPECT_EQ(Model.GetState(), EOstrelMicrophoneCheckState::Unavailable);
	EXPECT_EQ(Model.GetStopReason(), EOstrelMicrophoneStopReason::CaptureFailed);
	// The factory belongs to the shared module and would carry over into later tests. The checks
	// above are EXPECT_, so a failed one still reaches this reset.
	FVoiceModule::Get().SetCaptureFactory(nullptr);
}
} // namespace
