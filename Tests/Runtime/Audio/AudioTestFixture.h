#pragma once

#include "Audio/AudioDevice.h"
#include "Audio/AudioMixer.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace AudioTest
{
// A 16-bit sine wave at 48 kHz (the mixer's own rate, so that pitch 1 plays sample for sample).
USoundWave* NewTone(float Frequency, float Duration, bool bLooping = false, int32 SampleRate = FAudioMixer::OutputSampleRate);

// Stereo blocks rendered from a mixer or device: Left(i) and Right(i) read frame i of the last render.
struct FRendered
{
	std::vector<float> Samples;
	float Left(int32 Frame) const { return Samples[static_cast<size_t>(Frame) * 2]; }
	float Right(int32 Frame) const { return Samples[static_cast<size_t>(Frame) * 2 + 1]; }
	int32 NumFrames() const { return static_cast<int32>(Samples.size() / 2); }
	// The largest magnitude of either channel.
	float Peak() const;
};

FRendered Render(FAudioMixer& Mixer, int32 NumFrames);
FRendered Render(FAudioDevice& Device, int32 NumFrames);
// The wave's sample at a frame, as the mixer scales it.
float SampleAt(const USoundWave& Wave, int32 Frame);
} // namespace AudioTest

// A private game world with one actor holding audio components, and a manual audio device (no audio thread: the test
// renders blocks itself) whose listener stands at the origin looking along X.
class FAudioWorldTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// A registered component of the holder for the sound, at a place, not yet playing.
	UAudioComponent* NewComponent(USoundBase* Sound, const FVector& Location = FVector::ZeroVector);
	void TickWorld(float DeltaSeconds);
	// Hands the world's state to the mixer and renders the next block.
	AudioTest::FRendered UpdateAndRender(int32 NumFrames);

	UWorld* World = nullptr;
	AActor* Holder = nullptr;
	std::unique_ptr<FAudioDevice> Device;
};
