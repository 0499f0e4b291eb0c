#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

// What a voice capture reports when asked for its state or its data.
namespace EVoiceCaptureState
{
enum Type : uint8
{
	UnInitialized,
	NotCapturing,
	Ok,
	NoData,
	Stopping,
	BufferTooSmall,
	Error,
};
} // namespace EVoiceCaptureState

// A microphone delivering signed 16-bit samples at the rate and channel count it was initialised with. The device
// fills its own buffer; the game thread drains it with GetVoiceData.
class IVoiceCapture
{
public:
	virtual ~IVoiceCapture() = default;

	// Opens nothing yet: remembers the device (empty for the default one) and the format.
	virtual bool Init(const FString& DeviceName, int32 SampleRate, int32 NumChannels) = 0;
	// Stops and releases the device.
	virtual void Shutdown() = 0;
	// Opens the device and starts capturing; false when the device cannot be opened.
	virtual bool Start() = 0;
	virtual void Stop() = 0;
	virtual bool IsCapturing() = 0;
	// Ok with the number of bytes waiting, NoData when none wait, Error when the device failed.
	virtual EVoiceCaptureState::Type GetCaptureState(uint32& OutAvailableVoiceData) const = 0;
	// Copies up to InVoiceBufferSize waiting bytes, whole samples only; OutAvailableVoiceData is the count copied.
	virtual EVoiceCaptureState::Type GetVoiceData(uint8* OutVoiceBuffer, uint32 InVoiceBufferSize, uint32& OutAvailableVoiceData) = 0;
};
