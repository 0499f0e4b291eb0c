// The microphone check block of the settings: its button, meter and status over a fake microphone, the meter timer,
// and every way a running check ends (the button, the deadline, the game losing the focus, a section switch and the
// block going away).

#include "Ostrel_Grove/UI/OstrelMicrophoneCheck.h"

#include "Core/PlatformTime.h"
#include "Ostrel_Grove/Checks/OstrelMicrophoneCheckFakes.h"
#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"
#include "Slate/Application/SlateApplication.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The block under test gets its captures from a factory over one shared fake microphone. A test
// sets in that state how the microphone will behave, works the button or the application, and
// reads the model, the texts and the fake's counters. Time moves only through RunFor.
class OstrelMicrophoneCheckTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// By default the microphone opens but delivers nothing, so input is detected only in a
		// test that asks for it.
		Microphone->Availability = EOstrelMicrophoneAvailability::NoData;
		Block = SNew(SOstrelMicrophoneCheck).CaptureFactory(OstrelMicrophoneChecks::MakeFakeCaptureFactory(Microphone));
	}
	void TearDown() override
	{
		Block.Reset();
		// The Slate application is shared between tests and one of them leaves it inactive. No
		// check could start in the next test without this.
		FSlateApplication::Get().SetApplicationActive(true);
	}

	// Lets the block's meter timer run for a while, frame by frame.
	void RunFor(double Seconds)
	{
		// The clock moves before the tick, so each frame sees its new time. The small margin stops
		// rounding in Elapsed from adding a frame: 0.1 s gives exactly five frames of 0.02 s.
		for (double Elapsed = 0.0; Elapsed < Seconds - 1e-9; Elapsed += 0.02)
		{
			Clock.Advance(0.02);
			Block->Tick(FGeometry(), FPlatformTime::Seconds(), 0.02f);
		}
	}

	FTestClock Clock{200.0};
	// The fixture holds its own reference, so the counters can still be read after the block has
	// gone.
	TSharedRef<FOstrelFakeMicrophoneState> Microphone = MakeShared<FOstrelFakeMicrophoneState>();
	TSharedPtr<SOstrelMicrophoneCheck> Block;
};

TEST(OstrelMicrophoneMeterTest, TheMeterIsLogarithmicOverSixtyDecibels)
{
	struct FCase
	{
		float Level;
		float Fill;
	};
	for (const FCase& Case : {FCase{0.0f, 0.0f}, FCase{0.0005f, 0.0f}, FCase{0.001f, 0.0f}, FCase{0.0316f, 0.5f}, FCase{1.0f, 1.0f}, FCase{4.0f, 1.0f},
			 FCase{-1.0f, 0.0f}})
	{
		// A level is turned into decibels and the range from -60 to 0 is spread over the meter.
		// 0.0316 is about -30 dB and fills half; 0.001 is -60 dB and fills nothing; 4.0 lies above
		// 0 dB and is held at full. Zero and negative levels have no logarithm and must give an
		// empty meter.
		EXPECT_NEAR(SOstrelMicrophoneCheck::MeterFillForLevel(Case.Level), Case.Fill, 1e-3f) << Case.Level;
	}
}

TEST_F(OstrelMicrophoneCheckTest, TheButtonStartsAndStopsACheck)
{
	EXPECT_EQ(Block->GetButtonText().ToString(), TEXT("Check microphone"));
	EXPECT_EQ(Block->GetStatusText().ToString(), TEXT("Microphone is not being tested. Choose Check microphone to start."));
	EXPECT_TRUE(Block->OnButtonClicked().IsEventHandled());
	ASSERT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Listening);
	EXPECT_TRUE(Block->IsMeterTimerRunning());
	EXPECT_EQ(Block->GetButtonText().ToString(), TEXT("Stop microphone check"));
	EXPECT_EQ(Block->GetStatusText().ToString(), TEXT("Listening locally. No input detected yet.  10 seconds remaining."));
	RunFor(2.5);
	// After 2.5 s there are 7.5 s left, and the text rounds up to 8, so it does not show 0 while
	// the check is still running.
	EXPECT_EQ(Block->GetStatusText().ToString(), TEXT("Listening locally. No input detected yet.  8 seconds remaining."));

	Block->OnButtonClicked();
	EXPECT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Stopped);
	EXPECT_EQ(Block->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::User);
	EXPECT_EQ(Microphone->StopCount, 1) << "the microphone is released";
	EXPECT_EQ(Block->GetButtonText().ToString(), TEXT("Check microphone"));
	EXPECT_EQ(Block->GetStatusText().ToString(),
		TEXT("Check stopped. No input was detected. Check your Windows default input and permissions if you spoke during the check."));
	// A few frames are run before the timer is looked at, so it may end on its next tick and need
	// not end within the click.
	RunFor(0.1);
	EXPECT_FALSE(Block->IsMeterTimerRunning()) << "the timer ends with the check";
}

TEST_F(OstrelMicrophoneCheckTest, HeardInputFillsTheMeterAndTheCheckEndsAtItsDeadline)
{
	Microphone->Availability = EOstrelMicrophoneAvailability::Ready;
	Microphone->AvailableBytes = 1600;
	Microphone->BytesPerRead = 1600;
	Microphone->SampleValue = 16000;
	Block->OnButtonClicked();
	RunFor(1.0);
	EXPECT_TRUE(Block->GetModel().IsInputDetected());
	// More than half full means a level above roughly 0.0316, well clear of the bottom of the
	// scale.
	EXPECT_GT(SOstrelMicrophoneCheck::MeterFillForLevel(Block->GetModel().GetLevel()), 0.5f);
	// Only the start is compared because the remaining seconds follow it.
	EXPECT_TRUE(Block->GetStatusText().ToString().StartsWith(TEXT("Input detected. Speak normally and watch the meter.  ")));
	// Together with the first second this makes 10.1 s, just past the ten-second deadline.
	RunFor(9.1);
	EXPECT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Stopped);
	EXPECT_EQ(Block->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::Completed);
	EXPECT_FALSE(Block->IsMeterTimerRunning());
	EXPECT_EQ(Block->GetStatusText().ToString(), TEXT("Check stopped. Input was detected; microphone released."));
}

TEST_F(OstrelMicrophoneCheckTest, AMicrophoneThatDoesNotOpenOrFailsSaysSo)
{
	// A microphone that refuses to open ends the check within the click: no timer starts and the
	// button offers a new check at once.
	Microphone->bStartSucceeds = false;
	Block->OnButtonClicked();
	EXPECT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Unavailable);
	EXPECT_FALSE(Block->IsMeterTimerRunning());
	EXPECT_TRUE(Block->GetStatusText().ToString().StartsWith(TEXT("Could not open the microphone.")));
	EXPECT_EQ(Block->GetButtonText().ToString(), TEXT("Check microphone"));

	Microphone->bStartSucceeds = true;
	// Here the capture opens and fails afterwards. The block notices that only when its timer
	// polls the microphone, so frames have to run before the state is read.
	Microphone->Availability = EOstrelMicrophoneAvailability::Failed;
	Block->OnButtonClicked();
	RunFor(0.1);
	EXPECT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Failed);
	EXPECT_TRUE(Block->GetStatusText().ToString().StartsWith(TEXT("The microphone stopped responding.")));
}

TEST_F(OstrelMicrophoneCheckTest, LosingTheFocusStopsTheCheckAndNoneStartsWithoutIt)
{
	Block->OnButtonClicked();
	// No frame is run after this line: losing the focus must itself stop the check, without
	// waiting for the meter timer.
	FSlateApplication::Get().SetApplicationActive(false);
	EXPECT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Stopped);
	EXPECT_EQ(Block->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::AppDeactivated);
	// Starting a check creates a new capture, so an unchanged count shows that the click did not
	// get as far as the microphone.
	const int32 Opened = Microphone->CreatedCount;
	Block->OnButtonClicked();
	EXPECT_EQ(Microphone->CreatedCount, Opened) << "no check starts while the game is in the background";
	FSlateApplication::Get().SetApplicationActive(true);
	EXPECT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Stopped) << "coming back does not restart it";
}

TEST_F(OstrelMicrophoneCheckTest, SwitchingSectionOrDiscardingTheBlockEndsTheCheck)
{
	// The block is not placed inside this panel, so a section switch must reach a running check
	// wherever its widget is.
	const TSharedRef<SOstrelSettingsSections> Panel = OstrelSettingsPanel::BuildSettingsPanel();
	// The section is chosen before the check starts, so the switch below is a real change from 3
	// to 1.
	Panel->OnTabClicked(3);
	Block->OnButtonClicked();
	ASSERT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Listening);
	Panel->OnTabClicked(1);
	EXPECT_EQ(Block->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::Navigation);

	Block->OnButtonClicked();
	// The stop reason of the previous round is also Navigation. This makes sure that a new check
	// is running, so the reason read below belongs to the key press.
	ASSERT_EQ(Block->GetModel().GetState(), EOstrelMicrophoneCheckState::Listening);
	Panel->OnPreviewKeyDown(FGeometry(), FKeyEvent(EKeys::PageDown, FModifierKeysState(), 0, false));
	EXPECT_EQ(Block->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::Navigation);

	Block->OnButtonClicked();
	// The count is taken while the check runs, so the one further stop can come only from dropping
	// the block.
	const int32 Stops = Microphone->StopCount;
	Block.Reset();
	EXPECT_EQ(Microphone->StopCount, Stops + 1);
	EXPECT_EQ(Microphone->DestroyedCount, Microphone->CreatedCount) << "the microphone goes with the block";
	// The block no longer listens to the focus.
	FSlateApplication::Get().SetApplicationActive(false);
}
} // namespace
