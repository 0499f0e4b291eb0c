#pragma once

#include "Core/Delegate.h"
#include "Core/SharedPointer.h"
#include "Ostrel_Grove/Social/OstrelMicrophoneCheckModel.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SCompoundWidget.h"

// The Sound & chat page's microphone check: a button that listens to the default microphone locally for ten seconds,
// a level meter and a status line. The check runs only while this block exists and the game has the focus; it ends
// at its deadline, by the button, when the game loses the focus, when a menu leaves the settings and when the block
// goes.
class SOstrelMicrophoneCheck : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SOstrelMicrophoneCheck) {}
	// Empty in the game: the check opens the same default microphone in-game voice uses.
	SLATE_ARGUMENT(FOstrelMicrophoneCheckModel::FCaptureFactory, CaptureFactory)
	SLATE_END_ARGS()

	static constexpr double CheckSeconds = 10.0;
	static constexpr double MeterIntervalSeconds = 0.05;

	SOstrelMicrophoneCheck() = default;
	~SOstrelMicrophoneCheck() override;
	void Construct(const FArguments& InArgs);

	// The meter timer: advances a listening check every MeterIntervalSeconds of the platform clock.
	void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;

	FReply OnButtonClicked();
	FText GetButtonText() const;
	FText GetStatusText() const;
	bool IsMeterTimerRunning() const { return bMeterTimerRunning; }
	const FOstrelMicrophoneCheckModel& GetModel() const { return *Model; }
	// The meter's fill for a level: empty at 0.001 (-60 dB) and below, full at 1 (0 dB), logarithmic between.
	static float MeterFillForLevel(float Level);

private:
	void HandleActivationChanged(bool bIsActive);

	TSharedPtr<FOstrelMicrophoneCheckModel> Model;
	bool bMeterTimerRunning = false;
	double NextMeterSeconds = 0.0;
	FDelegateHandle ActivationHandle;
};
