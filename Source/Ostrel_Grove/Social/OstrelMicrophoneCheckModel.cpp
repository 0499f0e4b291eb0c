/*
 * Measures how loud the microphone is for a limited time and keeps the result for a caller to
 * read. Start opens a capture and sets the deadline; each Tick then checks the clock, the deadline
 * and the device, in that order, and turns at most one block of samples into a level. Whatever
 * ends a check also closes the device and sets the level to zero, while the reason and the input
 * flag stay readable until the next Start. The data sits in a shared FState, which a global list
 * knows weakly, so StopAll can reach models it does not own.
 */
#include "Ostrel_Grove/Social/OstrelMicrophoneCheckModel.h"

#include "Audio/VoiceModule.h"
#include "Core/Array.h"
#include "Core/Threading.h"

#include <algorithm>
#include <cmath>

struct FOstrelMicrophoneCheckModel::FState
{
	FCaptureFactory CaptureFactory;
	std::unique_ptr<IOstrelMicrophoneCapture> Capture;
	EOstrelMicrophoneCheckState State = EOstrelMicrophoneCheckState::Idle;
	EOstrelMicrophoneStopReason StopReason = EOstrelMicrophoneStopReason::None;
	double EndTime = 0.0;
	double LastTickTime = 0.0;
	float Level = 0.0f;
	bool bInputDetected = false;
	TArray<uint8> ReadBuffer;

	// Closes the microphone when the last reference to the state goes, even if nobody called Stop.
	~FState() { ReleaseCapture(); }

	void ReleaseCapture()
	{
		// A null Capture means the device is already closed, so repeated calls do nothing.
		if (Capture)
		{
			Capture->Stop();
			Capture.reset();
		}
	}

	// Ends the check with State and Reason, the microphone released and the meter at rest.
	void End(EOstrelMicrophoneCheckState NewState, EOstrelMicrophoneStopReason Reason)
	{
		ReleaseCapture();
		State = NewState;
		StopReason = Reason;
		Level = 0.0f;
	}

	// Only a listening check changes state, so a second stop keeps the first reason.
	void Stop(EOstrelMicrophoneStopReason Reason)
	{
		ReleaseCapture();
		Level = 0.0f;
		if (State == EOstrelMicrophoneCheckState::Listening)
		{
			State = EOstrelMicrophoneCheckState::Stopped;
			StopReason = Reason;
		}
	}

	// Lowers the level by elapsed time, not by number of ticks, so the meter falls equally fast at
	// any frame rate: after 0.1 s a level of 0.5 becomes 0.5 * exp(-0.8), about 0.22.
	void Decay(double Elapsed)
	{
		Level *= static_cast<float>(std::exp(-8.0 * std::min(Elapsed, 10.0)));
		// An exponential fall would never quite reach zero, so tiny values snap to it.
		if (Level < 0.0001f)
		{
			Level = 0.0f;
		}
	}

	// False when the device gave something no microphone would.
	bool ReadBlock(uint32 Available, double Elapsed);
};

namespace
{
// The list holds weak references so that it never keeps a model, or its microphone, alive. It has
// no lock; the functions that use it check for the game thread.
TArray<TWeakPtr<FOstrelMicrophoneCheckModel::FState>>& LiveModels()
{
	static TArray<TWeakPtr<FOstrelMicrophoneCheckModel::FState>> Models;
	return Models;
}

void DropDeadModels()
{
	LiveModels().RemoveAll([](const TWeakPtr<FOstrelMicrophoneCheckModel::FState>& Model) { return !Model.IsValid(); });
}

// NumBytes must hold at least one sample, or the division below is zero by zero; ReadBlock handles
// an empty read before calling. Samples of 16384 and -16384 scale to 0.5 and -0.5 and give a level
// of 0.5.
float RootMeanSquare(const uint8* Bytes, uint32 NumBytes)
{
	const int16* Samples = reinterpret_cast<const int16*>(Bytes);
	const uint32 NumSamples = NumBytes / sizeof(int16);
	double SumOfSquares = 0.0;
	for (uint32 Index = 0; Index < NumSamples; ++Index)
	{
		const double Sample = Samples[Index] / 32768.0;
		SumOfSquares += Sample * Sample;
	}
	return static_cast<float>(std::clamp(std::sqrt(SumOfSquares / NumSamples), 0.0, 1.0));
}

// The engine's voice capture seen as the check's microphone.
class FEngineMicrophoneCapture : public IOstrelMicrophoneCapture
{
public:
	explicit FEngineMicrophoneCapture(TSharedPtr<IVoiceCapture> InCapture) : Capture(std::move(InCapture)) {}
	~FEngineMicrophoneCapture() override { Stop(); }

	bool Start() override { return Capture && Capture->Start(); }
	EOstrelMicrophoneAvailability QueryAvailable(uint32& OutAvailableBytes) override
	{
		OutAvailableBytes = 0;
		if (!Capture)
		{
			return EOstrelMicrophoneAvailability::Failed;
		}
		switch (Capture->GetCaptureState(OutAvailableBytes))
		{
		case EVoiceCaptureState::Ok:
			return EOstrelMicrophoneAvailability::Ready;
		case EVoiceCaptureState::NoData:
			return EOstrelMicrophoneAvailability::NoData;
		// Any state other than Ok and NoData counts as a failure, which makes Tick end the check.
		default:
			return EOstrelMicrophoneAvailability::Failed;
		}
	}
	bool Read(uint8* Buffer, uint32 Capacity, uint32& OutBytesRead) override
	{
		OutBytesRead = 0;
		return Capture && Capture->GetVoiceData(Buffer, Capacity, OutBytesRead) == EVoiceCaptureState::Ok;
	}
	void Stop() override
	{
		if (Capture)
		{
			Capture->Stop();
			Capture->Shutdown();
			// Dropping the pointer makes a second Stop, such as the destructor's, do nothing.
			// Start then returns false, so each check needs a new capture object.
			Capture.Reset();
		}
	}

private:
	TSharedPtr<IVoiceCapture> Capture;
};
} // namespace

bool FOstrelMicrophoneCheckModel::FState::ReadBlock(uint32 Available, double Elapsed)
{
	// Tick has already refused an Available above MaxBlockBytes, so the read below fits in this
	// buffer.
	ReadBuffer.SetNum(static_cast<int32>(MaxBlockBytes));
	uint32 Read = 0;
	if (!Capture->Read(ReadBuffer.GetData(), Available, Read) || Read > Available || Read % sizeof(int16) != 0)
	{
		return false;
	}
	// An empty read is silence, not a fault: the meter falls and the check goes on.
	if (Read == 0)
	{
		Decay(Elapsed);
		return true;
	}
	Level = RootMeanSquare(ReadBuffer.GetData(), Read);
	// The flag is only ever set here and stays set through later silence until the next Start. The
	// threshold of 0.005 is about 164 on the 16-bit scale.
	if (Level >= InputDetectedLevel)
	{
		bInputDetected = true;
	}
	return true;
}

FOstrelMicrophoneCheckModel::FOstrelMicrophoneCheckModel(FCaptureFactory CaptureFactory) : State(MakeShared<FState>())
{
	check(IsInGameThread());
	State->CaptureFactory = CaptureFactory ? std::move(CaptureFactory) : FCaptureFactory(&CreateDefaultCapture);
	DropDeadModels();
	LiveModels().Add(TWeakPtr<FState>(State));
}

std::unique_ptr<IOstrelMicrophoneCapture> FOstrelMicrophoneCheckModel::CreateDefaultCapture()
{
	FVoiceModule& Voice = FVoiceModule::Get();
	if (!Voice.IsVoiceEnabled())
	{
		return nullptr;
	}
	// 16000 samples a second of two bytes each make 32000 bytes, so MaxBlockBytes is one second of
	// this capture.
	TSharedPtr<IVoiceCapture> Capture = Voice.CreateVoiceCapture(FString(), 16000, 1);
	return Capture ? std::make_unique<FEngineMicrophoneCapture>(std::move(Capture)) : nullptr;
}

bool FOstrelMicrophoneCheckModel::Start(double Now, double Duration)
{
	check(IsInGameThread());
	FState& S = *State;
	// A running check gives up its device before the factory is asked for another.
	S.ReleaseCapture();
	S.Level = 0.0f;
	S.bInputDetected = false;
	S.StopReason = EOstrelMicrophoneStopReason::None;
	if (!std::isfinite(Now) || !std::isfinite(Duration) || Duration <= 0.0)
	{
		S.End(EOstrelMicrophoneCheckState::Failed, EOstrelMicrophoneStopReason::ClockInvalid);
		return false;
	}
	S.LastTickTime = Now;
	// The duration is capped: starting at 100 with a duration of 30 ends at 110, not 130.
	S.EndTime = Now + std::min(Duration, MaxDurationSeconds);
	// With a huge Now, adding a few seconds can round back to the same number; such a check would
	// have no time to run, so it is refused.
	if (!std::isfinite(S.EndTime) || S.EndTime <= Now)
	{
		S.End(EOstrelMicrophoneCheckState::Failed, EOstrelMicrophoneStopReason::ClockInvalid);
		return false;
	}
	S.Capture = S.CaptureFactory();
	// Listening is entered only with a capture that has started, which is why Tick uses Capture
	// without a null check.
	if (S.Capture && S.Capture->Start())
	{
		S.State = EOstrelMicrophoneCheckState::Listening;
		return true;
	}
	S.End(EOstrelMicrophoneCheckState::Unavailable, EOstrelMicrophoneStopReason::CaptureFailed);
	return false;
}

void FOstrelMicrophoneCheckModel::Tick(double Now)
{
	check(IsInGameThread());
	FState& S = *State;
	if (S.State != EOstrelMicrophoneCheckState::Listening)
	{
		return;
	}
	// This comes before the deadline test because a NaN would pass that comparison as "not yet
	// over". Two ticks with the same time are allowed.
	if (!std::isfinite(Now) || Now < S.LastTickTime)
	{
		S.End(EOstrelMicrophoneCheckState::Failed, EOstrelMicrophoneStopReason::ClockInvalid);
		return;
	}
	if (Now >= S.EndTime)
	{
		S.End(EOstrelMicrophoneCheckState::Stopped, EOstrelMicrophoneStopReason::Completed);
		return;
	}
	const double Elapsed = Now - S.LastTickTime;
	S.LastTickTime = Now;
	uint32 Available = 0;
	const EOstrelMicrophoneAvailability Availability = S.Capture->QueryAvailable(Available);
	// An odd byte count would split a 16-bit sample, and a backlog above one block would not fit
	// the read buffer; both end the check.
	if (Availability == EOstrelMicrophoneAvailability::Failed || Available > MaxBlockBytes || Available % sizeof(int16) != 0)
	{
		S.End(EOstrelMicrophoneCheckState::Failed, EOstrelMicrophoneStopReason::CaptureFailed);
		return;
	}
	if (Availability != EOstrelMicrophoneAvailability::Ready || Available == 0)
	{
		S.Decay(Elapsed);
		return;
	}
	if (!S.ReadBlock(Available, Elapsed))
	{
		S.End(EOstrelMicrophoneCheckState::Failed, EOstrelMicrophoneStopReason::CaptureFailed);
	}
}

void FOstrelMicrophoneCheckModel::Stop(EOstrelMicrophoneStopReason Reason)
{
	check(IsInGameThread());
	State->Stop(Reason);
}

void FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason Reason)
{
	check(IsInGameThread());
	// A capture's Stop may run any code, a new check included: walk a copy of the list.
	const TArray<TWeakPtr<FState>> Models = LiveModels();
	for (const TWeakPtr<FState>& Weak : Models)
	{
		// The pinned reference keeps the state alive while its Stop runs, even if the model that
		// owns it is destroyed meanwhile.
		if (const TSharedPtr<FState> Live = Weak.Pin())
		{
			Live->Stop(Reason);
		}
	}
	DropDeadModels();
}

int32 FOstrelMicrophoneCheckModel::GetSecondsRemaining(double Now) const
{
	if (State->State != EOstrelMicrophoneCheckState::Listening || !std::isfinite(Now))
	{
		return 0;
	}
	// Rounds up, so 9.2 s left shows as 10 and zero appears only once the deadline is reached,
	// even if no Tick has ended the check yet.
	return static_cast<int32>(std::ceil(std::min(std::max(State->EndTime - Now, 0.0), MaxDurationSeconds)));
}

EOstrelMicrophoneCheckState FOstrelMicrophoneCheckModel::GetState() const
{
	return State->State;
}

EOstrelMicrophoneStopReason FOstrelMicrophoneCheckModel::GetStopReason() const
{
	return State->StopReason;
}

float FOstrelMicrophoneCheckModel::GetLevel() const
{
	return State->Level;
}

bool FOstrelMicrophoneCheckModel::IsInputDetected() const
{
	return State->bInputDetected;
}
