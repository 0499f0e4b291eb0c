/*
 * Runs a short local microphone test and shows it as a button, a level bar and a status line. The
 * widget owns a model that holds the state of the check; the texts and the bar are bound to
 * lambdas that read the model whenever Slate evaluates them, so nothing pushes updates to them. A
 * click starts or stops the model, and Tick then advances it at a limited rate until it leaves the
 * listening state. Start, Tick and the countdown all use the platform clock, so their times can be
 * compared.
 */
#include "Ostrel_Grove/UI/OstrelMicrophoneCheck.h"

#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SProgressBar.h"
#include "Slate/Widgets/STextBlock.h"

#include <cmath>

namespace
{
using namespace OstrelSettingsRows;

const FLinearColor MeterFillColor(0.75f, 0.66f, 0.35f, 1.0f);
// 1 / ln 1000: the meter spans 60 dB.
constexpr float MeterScale = 0.14476483f;
} // namespace

SOstrelMicrophoneCheck::~SOstrelMicrophoneCheck()
{
	Model->Stop(EOstrelMicrophoneStopReason::Navigation);
	// The application can already be gone during shutdown. While it exists the handler has to be
	// removed, because its lambda holds a raw pointer to this widget and a later focus change
	// would call into freed memory.
	if (FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().OnApplicationActivationStateChanged().Remove(ActivationHandle);
	}
}

void SOstrelMicrophoneCheck::Construct(const FArguments& InArgs)
{
	// The model comes first: the activation handler and the bound texts below dereference it
	// without a null check.
	Model = MakeShared<FOstrelMicrophoneCheckModel>(InArgs._CaptureFactory);
	ActivationHandle = FSlateApplication::Get().OnApplicationActivationStateChanged().AddLambda([this](bool bIsActive) { HandleActivationChanged(bIsActive); });

	const TSharedRef<STextBlock> Status = MakeText(TAttribute<FText>::CreateLambda([this] { return GetStatusText(); }), false, 12.0f);
	ChildSlot[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[MakeText(FText::FromString(TEXT("Check your microphone")), true, 16.0f)]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 4.0f)
			  [MakeText(FText::FromString(TEXT("Uses the same default microphone as in-game voice for 10 seconds. Only this meter uses the input; nothing is "
											   "sent, played back or saved. Your voice preferences stay unchanged.")),
				  false, 12.0f)]
		+ SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Left).Padding(0.0f, 4.0f)
			  [SNew(SButton)
					  .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
					  .ContentPadding(FMargin(12.0f, 8.0f))
					  .OnClicked_Lambda([this] { return OnButtonClicked(); })
						  [MakeText(TAttribute<FText>::CreateLambda([this] { return GetButtonText(); }), false, 14.0f, false)]]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 4.0f)[SNew(SBox).HeightOverride(12.0f)
																	[SNew(SProgressBar)
																			.Style(&OstrelMenuStyle::GetCardBrushes())
																			.FillColorAndOpacity(MeterFillColor)
																			.Percent_Lambda([this] { return TOptional<float>(MeterFillForLevel(Model->GetLevel())); })]]
		+ SVerticalBox::Slot().AutoHeight()[Status]];
}

// Maps a linear level to a bar fraction. A level of 0.1 has a natural log of about -2.303, which
// scales to -0.333 and fills the bar to 0.667; 0.01 fills it to 0.333. The floor of 0.001 keeps
// zero away from the logarithm, and the clamp holds levels above 1 at a full bar.
float SOstrelMicrophoneCheck::MeterFillForLevel(float Level)
{
	return FMath::Clamp(1.0f + std::log(FMath::Max(Level, 0.001f)) * MeterScale, 0.0f, 1.0f);
}

FReply SOstrelMicrophoneCheck::OnButtonClicked()
{
	// Stopping leaves the timer flag set; the next due Tick sees that the model no longer listens
	// and clears it.
	if (Model->GetState() == EOstrelMicrophoneCheckState::Listening)
	{
		Model->Stop(EOstrelMicrophoneStopReason::User);
		return FReply::Handled();
	}
	// A check needs the game in front: losing the focus stops it.
	if (FSlateApplication::Get().IsActive())
	{
		const double Now = FPlatformTime::Seconds();
		// Start is evaluated first, so it is tried even while the timer still runs from a check
		// stopped less than one interval ago. In that case the pending tick time is kept;
		// otherwise the first tick comes one interval from now.
		if (Model->Start(Now, CheckSeconds) && !bMeterTimerRunning)
		{
			bMeterTimerRunning = true;
			NextMeterSeconds = Now + MeterIntervalSeconds;
		}
	}
	return FReply::Handled();
}

void SOstrelMicrophoneCheck::Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime)
{
	const double Now = FPlatformTime::Seconds();
	if (!bMeterTimerRunning || Now < NextMeterSeconds)
	{
		return;
	}
	// The next time is counted from now, not from the missed due time, so a 200 ms frame causes
	// one model tick instead of four catch-up ticks.
	NextMeterSeconds = Now + MeterIntervalSeconds;
	Model->Tick(Now);
	// Read after the model's tick, so a check that has just ended, for whatever reason, also ends
	// the timer.
	bMeterTimerRunning = Model->GetState() == EOstrelMicrophoneCheckState::Listening;
}

void SOstrelMicrophoneCheck::HandleActivationChanged(bool bIsActive)
{
	// Coming back does not restart a check.
	if (!bIsActive)
	{
		Model->Stop(EOstrelMicrophoneStopReason::AppDeactivated);
	}
}

// Tests the same state as OnButtonClicked, so the label matches what a click will do.
FText SOstrelMicrophoneCheck::GetButtonText() const
{
	return FText::FromString(Model->GetState() == EOstrelMicrophoneCheckState::Listening ? TEXT("Stop microphone check") : TEXT("Check microphone"));
}

FText SOstrelMicrophoneCheck::GetStatusText() const
{
	switch (Model->GetState())
	{
	case EOstrelMicrophoneCheckState::Listening:
	{
		// Computed afresh at each evaluation, so the countdown does not depend on the meter
		// interval.
		const int32 Seconds = Model->GetSecondsRemaining(FPlatformTime::Seconds());
		const TCHAR* const Heard = Model->IsInputDetected() ? TEXT("Input detected. Speak normally and watch the meter.") : TEXT("Listening locally. No input detected yet.");
		return FText::FromString(FString::Printf(TEXT("%s  %d seconds remaining."), Heard, Seconds));
	}
	case EOstrelMicrophoneCheckState::Stopped:
		return FText::FromString(Model->IsInputDetected()
				? TEXT("Check stopped. Input was detected; microphone released.")
				: TEXT("Check stopped. No input was detected. Check your Windows default input and permissions if you spoke during the check."));
	case EOstrelMicrophoneCheckState::Unavailable:
		return FText::FromString(TEXT("Could not open the microphone. Check Windows input and microphone permissions. If you changed or reconnected the device, "
									  "restart the game."));
	case EOstrelMicrophoneCheckState::Failed:
		return FText::FromString(TEXT("The microphone stopped responding. The check has stopped; check Windows input settings. If you changed or reconnected the "
									  "device, restart the game."));
	// Covers the states without a text of their own, so the line is never blank.
	default:
		return FText::FromString(TEXT("Microphone is not being tested. Choose Check microphone to start."));
	}
}
