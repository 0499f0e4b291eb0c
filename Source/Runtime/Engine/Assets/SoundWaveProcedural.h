#pragma once

#include "Core/Array.h"
#include "Engine/Assets/SoundWave.h"

#include <memory>
#include <mutex>

#include "SoundWaveProcedural.generated.h"

// The duration to give a procedural sound that plays for as long as it is fed.
constexpr float INDEFINITELY_LOOPING_DURATION = 10000.0f;

// Samples queued by the game thread and taken by the audio thread, guarded by its own lock.
class FProceduralAudioQueue
{
public:
	// Appends whole 16-bit samples (a trailing odd byte is kept until its other half arrives).
	void Queue(const uint8* AudioData, int32 NumBytes);
	// Moves up to MaxSamples samples into OutSamples; the count moved.
	int32 Take(int16* OutSamples, int32 MaxSamples);
	int32 GetAvailableByteCount() const;
	void Reset();

private:
	mutable std::mutex Lock;
	TArray<uint8> Bytes;
	// Bytes before this offset were already taken; compacted once they pass half the buffer.
	int32 ReadOffset = 0;
};

// A sound fed while it plays: 16-bit PCM queued from the game thread (decoded voice, generated tones) at the wave's
// sample rate and channel count. It plays silence while nothing is queued and never finishes by itself before its
// Duration.
UCLASS(BlueprintType)
class USoundWaveProcedural : public USoundWave
{
	GENERATED_BODY()

public:
	USoundWaveProcedural();

	void SetSampleRate(int32 InSampleRate) { SampleRate = InSampleRate; }
	void QueueAudio(const uint8* AudioData, int32 BufferSize);
	int32 GetAvailableAudioByteCount() const;
	// Drops everything queued and not yet played.
	void ResetAudio();

	// What the mixer reads from; it keeps the queue while it plays, even if the sound goes.
	std::shared_ptr<FProceduralAudioQueue> GetAudioQueue() const { return AudioQueue; }

private:
	std::shared_ptr<FProceduralAudioQueue> AudioQueue = std::make_shared<FProceduralAudioQueue>();
};
