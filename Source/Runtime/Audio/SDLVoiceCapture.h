/*
 * Holds the stored format and two separate pieces of SDL state: the open device and this object's
 * hold on the audio subsystem.
 */
#pragma once

#include "Audio/VoiceCapture.h"

#include <SDL2/SDL_audio.h>

// The platform microphone through SDL's capture devices. A machine without one fails Start cleanly.
class FSDLVoiceCapture : public IVoiceCapture
{
public:
	~FSDLVoiceCapture() override;

	bool Init(const FString& DeviceName, int32 SampleRate, int32 NumChannels) override;
	void Shutdown() override;
	bool Start() override;
	void Stop() override;
	bool IsCapturing() override { return Device != 0; }
	EVoiceCaptureState::Type GetCaptureState(uint32& OutAvailableVoiceData) const override;
	EVoiceCaptureState::Type GetVoiceData(uint8* OutVoiceBuffer, uint32 InVoiceBufferSize, uint32& OutAvailableVoiceData) override;

private:
	FString DeviceName;
	int32 SampleRate = 0;
	int32 NumChannels = 0;
	// Set only after SDL_InitSubSystem succeeds, so that Shutdown gives back exactly one
	// reference.
	bool bAudioSubsystemStarted = false;
	// Zero means no device is open; the capture state follows from this.
	SDL_AudioDeviceID Device = 0;
};
