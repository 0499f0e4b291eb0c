#pragma once

#include "Core/CoreTypes.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Ostrel_Grove/Social/OstrelMicrophoneCheckModel.h"

class FAutomationTestBase;

// The counters and scripted answers that a check shares with every fake microphone made for it. The counters
// outlive the captures, so a check can read them after the model has destroyed every one.
struct FOstrelFakeMicrophoneState
{
	int32 CreatedCount = 0;
	int32 StartCount = 0;
	int32 StopCount = 0;
	int32 DestroyedCount = 0;
	int32 QueryCount = 0;
	int32 ReadCount = 0;
	uint32 AvailableBytes = 0;
	uint32 BytesPerRead = 0;
	uint32 LargestReadCapacity = 0;
	bool bStartSucceeds = true;
	bool bReadSucceeds = true;
	int16 SampleValue = 0;
	EOstrelMicrophoneAvailability Availability = EOstrelMicrophoneAvailability::NoData;
};

// A microphone that answers what its state says and counts every call.
class FOstrelFakeMicrophoneCapture : public IOstrelMicrophoneCapture
{
public:
	explicit FOstrelFakeMicrophoneCapture(TSharedRef<FOstrelFakeMicrophoneState> InState);
	~FOstrelFakeMicrophoneCapture() override;

	bool Start() override;
	EOstrelMicrophoneAvailability QueryAvailable(uint32& OutAvailableBytes) override;
	// Reports BytesPerRead as read and fills every whole sample slot within that many bytes (and the capacity) with
	// SampleValue.
	bool Read(uint8* Buffer, uint32 Capacity, uint32& OutBytesRead) override;
	void Stop() override;

private:
	TSharedRef<FOstrelFakeMicrophoneState> State;
};

namespace OstrelMicrophoneChecks
{
// Each call makes one fake microphone on State.
FOstrelMicrophoneCheckModel::FCaptureFactory MakeFakeCaptureFactory(const TSharedRef<FOstrelFakeMicrophoneState>& State);
// A machine without a microphone: every call gives nothing.
FOstrelMicrophoneCheckModel::FCaptureFactory MakeMissingDevice();

// One failing-device step: scripts the fake, starts a check at 10 s, ticks at 10.1 s and expects the check to have
// failed, released its microphone and cleared its meter, without a read where the device's answer was already bad.
void DescribeFailureStep(FAutomationTestBase& Check, FOstrelMicrophoneCheckModel& Model, FOstrelFakeMicrophoneState& State,
	const FString& Label, uint32 AvailableBytes, uint32 BytesPerRead, bool bReadSucceeds, EOstrelMicrophoneAvailability Availability);
// One menu-exit step: the running check was stopped for navigation and released and destroyed its microphone,
// ExpectedCount being the number of microphones stopped and destroyed so far.
void DescribeMenuExitStep(FAutomationTestBase& Check, const FOstrelMicrophoneCheckModel& Model, const FOstrelFakeMicrophoneState& State,
	const FString& Label, int32 ExpectedCount);
} // namespace OstrelMicrophoneChecks
