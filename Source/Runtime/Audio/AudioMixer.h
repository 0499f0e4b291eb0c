#pragma once

#include "Audio/AudioMixerTypes.h"
#include "Audio/SoundMixState.h"
#include "Core/Function.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

// The software mixer of one audio device. The game thread hands it frames of source state and commands under a lock;
// the audio thread renders interleaved stereo float blocks at OutputSampleRate, applying first whatever was handed
// over since the last block. Nothing else is shared between the two threads.
class FAudioMixer
{
public:
	static constexpr int32 OutputSampleRate = 48000;
	static constexpr int32 OutputChannels = 2;

	// ---- Game thread (any thread but the audio thread) ----
	// Replaces the sources and classes to play; the latest frame wins.
	void SubmitFrame(FMixerFrame Frame);
	// Runs on the audio thread before the next block, in the order queued.
	void EnqueueCommand(TFunction<void()> Command);
	// Keeps a copy of every block rendered from now on, until StopRecording hands them over (16-bit, stereo). Room for
	// ExpectedSeconds is made here, so that the audio thread does not grow the buffer while it records.
	void StartRecording(float ExpectedSeconds = 0.0f);
	TArray<int16> StopRecording();
	bool IsRecording() const { return bRecording.load(); }

	// ---- Audio thread ----
	// Mixes NumFrames frames into Out (2 × NumFrames floats, overwritten).
	void Render(float* Out, int32 NumFrames);
	FSoundMixState& GetMixState() { return MixState; }
	const FSoundMixState& GetMixState() const { return MixState; }
	// Scales everything the device plays.
	void SetPrimaryVolume(float Volume) { PrimaryVolume = Volume; }
	float GetPrimaryVolume() const { return PrimaryVolume; }
	int32 GetNumSources() const { return static_cast<int32>(Sources.size()); }
	// Frames rendered so far.
	int64 GetRenderedFrames() const { return RenderedFrames.load(); }

private:
	struct FSource
	{
		FMixerSourceParams Params;
		// Frame position in the sound (in the staged samples for a procedural one).
		double Position = 0.0;
		float LastLeft = 0.0f;
		float LastRight = 0.0f;
		bool bRendered = false;
		bool bFinished = false;
		// Samples taken from a procedural queue and not yet played past.
		TArray<int16> Staged;
	};

	void ApplyPending();
	void ApplyFrame(const FMixerFrame& Frame);
	void RenderSource(FSource& Source, float* Out, int32 NumFrames);
	// Moves a recorded source on by Frames without mixing it.
	static void SkipSilentBlock(FSource& Source, double Frames, int32 NumSourceFrames, bool bLoop);
	// Takes enough procedural samples for the block; the frames staged.
	int32 StageProcedural(FSource& Source, double Step, int32 NumFrames);
	void Record(const float* Out, int32 NumFrames);

	std::mutex PendingLock;
	bool bHasPendingFrame = false;
	FMixerFrame PendingFrame;
	TArray<TFunction<void()>> PendingCommands;

	std::atomic<bool> bRecording{false};
	std::mutex RecordLock;
	TArray<int16> Recorded;

	// Audio thread state.
	std::unordered_map<uint64, FSource> Sources;
	FSoundMixState MixState;
	float PrimaryVolume = 1.0f;
	std::atomic<int64> RenderedFrames{0};
};
