/*
 * Records a microphone by letting SDL queue samples on its own and draining that queue on request.
 * Init only stores the format, Start brings up SDL audio and opens the device, and GetCaptureState
 * and GetVoiceData then poll the queue. Stop closes the device but leaves SDL audio running, so a
 * later Start is cheaper; Shutdown releases both.
 */
#include "Audio/SDLVoiceCapture.h"

#include "Audio/AlsaErrorSilencer.h"

#include <SDL2/SDL.h>

#include <string>

FSDLVoiceCapture::~FSDLVoiceCapture()
{
	Shutdown();
}

bool FSDLVoiceCapture::Init(const FString& InDeviceName, int32 InSampleRate, int32 InNumChannels)
{
	if (InSampleRate <= 0 || InNumChannels <= 0 || InNumChannels > 2)
	{
		return false;
	}
	DeviceName = InDeviceName;
	SampleRate = InSampleRate;
	NumChannels = InNumChannels;
	return true;
}

void FSDLVoiceCapture::Shutdown()
{
	// The device has to be closed before the audio subsystem it belongs to is released.
	Stop();
	if (bAudioSubsystemStarted)
	{
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		bAudioSubsystemStarted = false;
	}
}

bool FSDLVoiceCapture::Start()
{
	if (Device != 0)
	{
		return true;
	}
	// A zero rate means Init has not succeeded yet, so there is no format to ask for.
	if (SampleRate <= 0)
	{
		return false;
	}
	if (!bAudioSubsystemStarted)
	{
		AlsaErrorSilencer::Silence();
		if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
		{
			return false;
		}
		bAudioSubsystemStarted = true;
	}
	SDL_AudioSpec Wanted{};
	Wanted.freq = SampleRate;
	Wanted.format = AUDIO_S16SYS;
	Wanted.channels = static_cast<Uint8>(NumChannels);
	Wanted.samples = 512;
	// No callback: the samples queue up in SDL and GetVoiceData dequeues them.
	Wanted.callback = nullptr;
	const std::string Name = TCHAR_TO_UTF8(*DeviceName);
	SDL_AudioSpec Obtained{};
	// A null name picks SDL's default device, and the 1 asks for capture. The final 0 allows no
	// format changes, so SDL converts to the wanted format itself and Obtained needs no check.
	Device = SDL_OpenAudioDevice(DeviceName.IsEmpty() ? nullptr : Name.c_str(), 1, &Wanted, &Obtained, 0);
	if (Device == 0)
	{
		return false;
	}
	// SDL opens devices paused; nothing is queued until this call.
	SDL_PauseAudioDevice(Device, 0);
	return true;
}

void FSDLVoiceCapture::Stop()
{
	if (Device != 0)
	{
		SDL_CloseAudioDevice(Device);
		Device = 0;
	}
}

EVoiceCaptureState::Type FSDLVoiceCapture::GetCaptureState(uint32& OutAvailableVoiceData) const
{
	OutAvailableVoiceData = 0;
	if (Device == 0)
	{
		return EVoiceCaptureState::NotCapturing;
	}
	if (SDL_GetAudioDeviceStatus(Device) == SDL_AUDIO_STOPPED)
	{
		return EVoiceCaptureState::Error;
	}
	OutAvailableVoiceData = SDL_GetQueuedAudioSize(Device);
	return OutAvailableVoiceData > 0 ? EVoiceCaptureState::Ok : EVoiceCaptureState::NoData;
}

EVoiceCaptureState::Type FSDLVoiceCapture::GetVoiceData(uint8* OutVoiceBuffer, uint32 InVoiceBufferSize, uint32& OutAvailableVoiceData)
{
	OutAvailableVoiceData = 0;
	if (Device == 0)
	{
		return EVoiceCaptureState::NotCapturing;
	}
	const uint32 BytesPerFrame = static_cast<uint32>(NumChannels) * sizeof(int16);
	// Rounds down to whole frames so that channels never swap places between reads: for stereo,
	// 1023 bytes become 1020.
	const uint32 Wanted = InVoiceBufferSize - InVoiceBufferSize % BytesPerFrame;
	if (!OutVoiceBuffer || Wanted == 0)
	{
		return EVoiceCaptureState::BufferTooSmall;
	}
	OutAvailableVoiceData = SDL_DequeueAudio(Device, OutVoiceBuffer, Wanted);
	return OutAvailableVoiceData > 0 ? EVoiceCaptureState::Ok : EVoiceCaptureState::NoData;
}
