#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"

#include <memory>

class FProceduralAudioQueue;

// One playing sound as the game thread last saw it: plain values and shared sample data only, so the audio
// thread never reaches a game object.
struct FMixerSourceParams
{
	// The play it belongs to (a new id at every Play); a source whose id stops arriving is dropped.
	uint64 SourceId = 0;
	// Samples of a recorded wave, or the queue of a procedural one.
	std::shared_ptr<const TArray<int16>> PCM;
	std::shared_ptr<FProceduralAudioQueue> Procedural;
	int32 SampleRate = 0;
	int32 NumChannels = 1;
	bool bLooping = false;
	bool bPaused = false;
	// Seconds into the sound where a source first heard starts.
	float StartTime = 0.0f;
	// The component's volume and fade times the distance attenuation.
	float Volume = 1.0f;
	float Pitch = 1.0f;
	// Stereo placement (1 and 1 in the middle or for a sound heard everywhere).
	float LeftGain = 1.0f;
	float RightGain = 1.0f;
	// The sound class it plays in; 0 for none.
	uint32 ClassId = 0;
};

// A sound class's own properties and its place in the class tree.
struct FMixerClassParams
{
	uint32 ClassId = 0;
	uint32 ParentId = 0;
	float Volume = 1.0f;
	float Pitch = 1.0f;
};

// One adjustment of a mix, by class id.
struct FMixerClassAdjuster
{
	uint32 ClassId = 0;
	float Volume = 1.0f;
	float Pitch = 1.0f;
	bool bApplyToChildren = false;
};

struct FMixerMixParams
{
	uint32 MixId = 0;
	float FadeInTime = 0.0f;
	float FadeOutTime = 0.0f;
	// Seconds until it fades out by itself; negative: until popped.
	float Duration = -1.0f;
	TArray<FMixerClassAdjuster> Adjusters;
};

// What the game thread hands the mixer each frame.
struct FMixerFrame
{
	TArray<FMixerSourceParams> Sources;
	TArray<FMixerClassParams> Classes;
};
