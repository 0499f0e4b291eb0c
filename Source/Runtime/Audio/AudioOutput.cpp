/*
 * Drives a mixer either from a thread of its own, paced by the clock, or from SDL's audio
 * callback. Both outputs ignore a Start while they are running, and both destructors call Stop,
 * which may be called repeatedly. The mixer is held by reference or raw pointer, so it has to stay
 * alive until Stop has returned.
 */
#include "Audio/AudioOutput.h"

#include "Audio/AlsaErrorSilencer.h"
#include "Audio/AudioLog.h"
#include "Audio/AudioMixer.h"

#include <SDL.h>

#include <chrono>
#include <vector>

FSilentAudioOutput::~FSilentAudioOutput()
{
	Stop();
}

bool FSilentAudioOutput::Start(FAudioMixer& Mixer)
{
	if (Thread.joinable())
	{
		return true;
	}
	bStopRequested = false;
	Thread = std::thread([this, &Mixer] { Run(Mixer); });
	return true;
}

void FSilentAudioOutput::Stop()
{
	{
		// Setting the flag under the lock keeps the wake-up from falling between the thread's
		// check of the flag and its sleep, where it would be missed.
		std::lock_guard Guard(Lock);
		bStopRequested = true;
	}
	Wake.notify_all();
	if (Thread.joinable())
	{
		Thread.join();
	}
}

void FSilentAudioOutput::Run(FAudioMixer& Mixer)
{
	using FClock = std::chrono::steady_clock;
	// 1024 frames at 48000 Hz last about 21.3 ms.
	const auto BlockTime = std::chrono::duration_cast<FClock::duration>(
		std::chrono::duration<double>(static_cast<double>(BlockFrames) / FAudioMixer::OutputSampleRate));
	std::vector<float> Block(static_cast<size_t>(BlockFrames) * FAudioMixer::OutputChannels);
	auto Deadline = FClock::now();
	std::unique_lock Guard(Lock);
	while (!bStopRequested)
	{
		// Rendering runs unlocked, so that Stop can set its flag in the meantime.
		Guard.unlock();
		Mixer.Render(Block.data(), BlockFrames);
		Guard.lock();
		Deadline += BlockTime;
		// A thread held up for long catches up by at most one block instead of racing through the backlog.
		Deadline = std::max(Deadline, FClock::now() - BlockTime);
		Wake.wait_until(Guard, Deadline, [this] { return bStopRequested; });
	}
}

namespace
{
void SdlAudioCallback(void* UserData, Uint8* Stream, int Length)
{
	// SDL gives the length in bytes, and a stereo float frame takes 8: 8192 bytes are 1024 frames.
	const int32 NumFrames = Length / static_cast<int32>(sizeof(float) * FAudioMixer::OutputChannels);
	static_cast<FAudioMixer*>(UserData)->Render(reinterpret_cast<float*>(Stream), NumFrames);
}
} // namespace

FSdlAudioOutput::~FSdlAudioOutput()
{
	Stop();
}

bool FSdlAudioOutput::Start(FAudioMixer& Mixer)
{
	if (DeviceId != 0)
	{
		return true;
	}
	AlsaErrorSilencer::Silence();
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
	{
		UE_LOG(LogAudio, Log, TEXT("SDL audio is not available: %s"), UTF8_TO_TCHAR(SDL_GetError()));
		return false;
	}
	bSubsystemStarted = true;
	SDL_AudioSpec Wanted{};
	Wanted.freq = FAudioMixer::OutputSampleRate;
	Wanted.format = AUDIO_F32SYS;
	Wanted.channels = FAudioMixer::OutputChannels;
	Wanted.samples = 1024;
	Wanted.callback = &SdlAudioCallback;
	Wanted.userdata = &Mixer;
	SDL_AudioSpec Obtained{};
	// No format changes allowed: SDL converts to whatever the hardware takes.
	DeviceId = SDL_OpenAudioDevice(nullptr, 0, &Wanted, &Obtained, 0);
	if (DeviceId == 0)
	{
		UE_LOG(LogAudio, Log, TEXT("No sound output device opens: %s"), UTF8_TO_TCHAR(SDL_GetError()));
		// Gives back the subsystem started above, as no device is there to close.
		Stop();
		return false;
	}
	// SDL opens a device paused; the callbacks begin here.
	SDL_PauseAudioDevice(DeviceId, 0);
	return true;
}

void FSdlAudioOutput::Stop()
{
	if (DeviceId != 0)
	{
		// Returns once the callback has finished for good.
		SDL_CloseAudioDevice(DeviceId);
		DeviceId = 0;
	}
	// Tracked apart from the device, because the subsystem can be up without a device having
	// opened.
	if (bSubsystemStarted)
	{
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		bSubsystemStarted = false;
	}
}
