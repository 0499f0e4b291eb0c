/*
 * Stands in for a real microphone: the captures answer the check model from a shared state object
 * and count its calls there. A test scripts the state, hands the model a factory, drives it with
 * its own clock values and then reads the counters. The factory and its captures hold references
 * to one state, so counts add up over successive captures and remain after a capture is gone. The
 * two step helpers at the end assert on those running counts, which makes the order of steps in a
 * test matter.
 */
#include "Ostrel_Grove/Checks/OstrelMicrophoneCheckFakes.h"

#include "Automation/AutomationTestBase.h"

#include <algorithm>
#include <cstring>

FOstrelFakeMicrophoneCapture::FOstrelFakeMicrophoneCapture(TSharedRef<FOstrelFakeMicrophoneState> InState) : State(std::move(InState))
{
	++State->CreatedCount;
}

FOstrelFakeMicrophoneCapture::~FOstrelFakeMicrophoneCapture()
{
	++State->DestroyedCount;
}

bool FOstrelFakeMicrophoneCapture::Start()
{
	++State->StartCount;
	return State->bStartSucceeds;
}

EOstrelMicrophoneAvailability FOstrelFakeMicrophoneCapture::QueryAvailable(uint32& OutAvailableBytes)
{
	++State->QueryCount;
	OutAvailableBytes = State->AvailableBytes;
	return State->Availability;
}

bool FOstrelFakeMicrophoneCapture::Read(uint8* Buffer, uint32 Capacity, uint32& OutBytesRead)
{
	++State->ReadCount;
	State->LargestReadCapacity = std::max(State->LargestReadCapacity, Capacity);
	OutBytesRead = State->BytesPerRead;
	// The reported size is not capped but the filled size is, so a script can claim too much
	// without writing past the buffer: with Capacity 1280 and BytesPerRead 1282, the call reports
	// 1282 and fills 1280.
	const uint32 Filled = std::min(Capacity, State->BytesPerRead);
	// A null buffer is skipped. An odd size leaves its last byte alone: with 1279 the last sample
	// starts at offset 1276 and byte 1278 stays as it was.
	for (uint32 Offset = 0; Buffer && Offset + sizeof(int16) <= Filled; Offset += sizeof(int16))
	{
		std::memcpy(Buffer + Offset, &State->SampleValue, sizeof(int16));
	}
	return State->bReadSucceeds;
}

void FOstrelFakeMicrophoneCapture::Stop()
{
	++State->StopCount;
}

namespace OstrelMicrophoneChecks
{
FOstrelMicrophoneCheckModel::FCaptureFactory MakeFakeCaptureFactory(const TSharedRef<FOstrelFakeMicrophoneState>& State)
{
	// The lambda copies the shared reference, so the state lives at least as long as the factory.
	return [State]() -> std::unique_ptr<IOstrelMicrophoneCapture> { return std::make_unique<FOstrelFakeMicrophoneCapture>(State); };
}

FOstrelMicrophoneCheckModel::FCaptureFactory MakeMissingDevice()
{
	return []() -> std::unique_ptr<IOstrelMicrophoneCapture> { return nullptr; };
}

void DescribeFailureStep(FAutomationTestBase& Check, FOstrelMicrophoneCheckModel& Model, FOstrelFakeMicrophoneState& State,
	const FString& Label, uint32 AvailableBytes, uint32 BytesPerRead, bool bReadSucceeds, EOstrelMicrophoneAvailability Availability)
{
	State.AvailableBytes = AvailableBytes;
	State.BytesPerRead = BytesPerRead;
	State.bReadSucceeds = bReadSucceeds;
	State.Availability = Availability;
	// Earlier steps have already raised these counters, so the checks below compare against a
	// snapshot and not against fixed totals.
	const int32 StopsBefore = State.StopCount;
	const int32 ReadsBefore = State.ReadCount;

	Check.TestTrue(Label + TEXT(" starts"), Model.Start(10.0, 10.0));
	Model.Tick(10.1);
	Check.TestTrue(Label + TEXT(" reports a capture error"), Model.GetState() == EOstrelMicrophoneCheckState::Failed);
	Check.TestEqual(Label + TEXT(" releases immediately"), State.StopCount, StopsBefore + 1);
	Check.TestEqual(Label + TEXT(" clears the level"), Model.GetLevel(), 0.0f, 0.0001f);
	// These answers are bad at the query, before a buffer is involved; an odd count, for example,
	// would split a 16-bit sample. A step whose fault lies in the read itself, such as 1280 bytes
	// offered and 1279 returned, is not held to the no-read rule.
	const bool bInvalidAnswer = AvailableBytes > FOstrelMicrophoneCheckModel::MaxBlockBytes || AvailableBytes % 2 != 0 ||
		Availability == EOstrelMicrophoneAvailability::Failed;
	if (bInvalidAnswer)
	{
		Check.TestEqual(Label + TEXT(" never reads invalid size/state"), State.ReadCount, ReadsBefore);
	}
}

void DescribeMenuExitStep(FAutomationTestBase& Check, const FOstrelMicrophoneCheckModel& Model, const FOstrelFakeMicrophoneState& State,
	const FString& Label, int32 ExpectedCount)
{
	Check.TestTrue(Label + TEXT(" stops the active check"), Model.GetState() == EOstrelMicrophoneCheckState::Stopped);
	Check.TestTrue(Label + TEXT(" records a hidden-menu stop"), Model.GetStopReason() == EOstrelMicrophoneStopReason::Navigation);
	Check.TestEqual(Label + TEXT(" releases the capture immediately"), State.StopCount, ExpectedCount);
	Check.TestEqual(Label + TEXT(" destroys the capture"), State.DestroyedCount, ExpectedCount);
}
} // namespace OstrelMicrophoneChecks
