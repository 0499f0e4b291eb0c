#pragma once

#include "Core/CoreTypes.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class FAudioMixer;

// Where a device's mixed blocks go. Its audio thread (its own or the platform's) calls the mixer's Render from Start
// until Stop returns; Stop waits for that thread, so the mixer may be destroyed right after it.
class IAudioOutput
{
public:
	virtual ~IAudioOutput() = default;
	virtual bool Start(FAudioMixer& Mixer) = 0;
	virtual void Stop() = 0;
	// True for a real sound device, false for one that only mixes.
	virtual bool IsAudible() const = 0;
};

// Mixes in real time on a thread of its own and throws the blocks away: a device where no sound device opens, which
// still plays every source through (sounds end, procedural queues drain, recordings fill) as an audible one would.
class FSilentAudioOutput : public IAudioOutput
{
public:
	static constexpr int32 BlockFrames = 1024;

	~FSilentAudioOutput() override;
	bool Start(FAudioMixer& Mixer) override;
	void Stop() override;
	bool IsAudible() const override { return false; }
	bool IsRunning() const { return Thread.joinable(); }

private:
	void Run(FAudioMixer& Mixer);

	std::thread Thread;
	std::mutex Lock;
	std::condition_variable Wake;
	bool bStopRequested = false;
};

// Plays through SDL2 audio: the default output device, 48 kHz stereo float, mixed in SDL's callback thread.
class FSdlAudioOutput : public IAudioOutput
{
public:
	~FSdlAudioOutput() override;
	// False (and nothing held) when SDL has no audio device to open.
	bool Start(FAudioMixer& Mixer) override;
	void Stop() override;
	bool IsAudible() const override { return true; }

private:
	uint32 DeviceId = 0;
	bool bSubsystemStarted = false;
};
