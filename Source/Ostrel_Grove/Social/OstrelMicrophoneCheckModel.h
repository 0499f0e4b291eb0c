#pragma once

#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/SharedPointer.h"

#include <memory>

// How the settings panel's microphone check stands.
enum class EOstrelMicrophoneCheckState : uint8
{
	Idle = 0,
	Listening = 1,
	// Ended normally or on request.
	Stopped = 2,
	// The microphone could not be opened.
	Unavailable = 3,
	// The capture or the clock misbehaved during the check.
	Failed = 4,
};

enum class EOstrelMicrophoneStopReason : uint8
{
	None = 0,
	User = 1,
	// The ten seconds ran out.
	Completed = 2,
	// A menu hid the settings, or the check's block went away.
	Navigation = 3,
	AppDeactivated = 4,
	CaptureFailed = 5,
	ClockInvalid = 6,
};

enum class EOstrelMicrophoneAvailability : uint8
{
	Ready = 0,
	NoData = 1,
	Failed = 2,
};

// The microphone as the check sees it: signed 16-bit mono samples.
class IOstrelMicrophoneCapture
{
public:
	virtual ~IOstrelMicrophoneCapture() = default;
	// Opens the device; true when capture runs.
	virtual bool Start() = 0;
	virtual EOstrelMicrophoneAvailability QueryAvailable(uint32& OutAvailableBytes) = 0;
	virtual bool Read(uint8* Buffer, uint32 Capacity, uint32& OutBytesRead) = 0;
	// Closes the device.
	virtual void Stop() = 0;
};

// The logic of the settings panel's microphone check: for up to ten seconds it listens to the default microphone,
// drives a level meter and remembers whether any input was heard. Nothing is sent, played or saved. Every live model
// is known to StopAll, which the menus call when they hide the settings, so a forgotten check never keeps the
// microphone open. The caller passes its own monotonic clock (seconds) to every call. Game thread only.
class FOstrelMicrophoneCheckModel
{
public:
	using FCaptureFactory = TFunction<std::unique_ptr<IOstrelMicrophoneCapture>()>;

	static constexpr double MaxDurationSeconds = 10.0;
	static constexpr float InputDetectedLevel = 0.005f;
	static constexpr uint32 MaxBlockBytes = 32000;

	// An empty factory opens the engine's default voice capture. Construction never opens a microphone.
	explicit FOstrelMicrophoneCheckModel(FCaptureFactory CaptureFactory = nullptr);

	// Starts a new check from a clean meter, whatever state it was in.
	bool Start(double Now, double Duration);
	// Advances a listening check: the deadline, the clock's sanity, and one drain of the microphone.
	void Tick(double Now);
	void Stop(EOstrelMicrophoneStopReason Reason);
	// Stops every live model.
	static void StopAll(EOstrelMicrophoneStopReason Reason);
	int32 GetSecondsRemaining(double Now) const;

	EOstrelMicrophoneCheckState GetState() const;
	EOstrelMicrophoneStopReason GetStopReason() const;
	float GetLevel() const;
	bool IsInputDetected() const;

	// The engine's default microphone, or nothing where voice is unavailable.
	static std::unique_ptr<IOstrelMicrophoneCapture> CreateDefaultCapture();

	// What a model holds, shared so that the list of live models can know it weakly.
	struct FState;

private:
	TSharedPtr<FState> State;
};
