// One 1024-frame block of the mixer with N voices, each in a sound class under an active mix with a fading override,
// as the player's personal mix plays them.

#include "Audio/AudioMixer.h"
#include "Engine/Assets/SoundWaveProcedural.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int32 BlockFrames = 1024;
constexpr uint32 ClassId = 1;
constexpr uint32 ParentClassId = 2;
constexpr uint32 MixId = 3;

// The kind fixes both the sample rate and the source: Recorded plays PCM at the mixer's output
// rate, Resampled plays 16 kHz PCM, and Procedural draws 16 kHz samples from a queue of its own
// per voice.
enum class EVoiceKind
{
	Recorded,
	Resampled,
	Procedural,
};

// Makes one second of sound, so a whole-number frequency such as 440 Hz ends on a full cycle and
// loops without a jump. The peak of 8000 is about a quarter of the int16 range.
std::shared_ptr<const TArray<int16>> Tone(int32 SampleRate, float Frequency)
{
	auto Samples = std::make_shared<TArray<int16>>();
	for (int32 Frame = 0; Frame < SampleRate; ++Frame)
	{
		Samples->Add(static_cast<int16>(std::lround(std::sin(6.283185307 * Frequency * Frame / SampleRate) * 8000.0)));
	}
	return Samples;
}

void MixVoices(benchmark::State& State, EVoiceKind Kind)
{
	const int32 NumVoices = static_cast<int32>(State.range(0));
	FAudioMixer Mixer;
	FMixerFrame Frame;
	Frame.Classes = {{ClassId, ParentClassId, 0.8f, 1.0f}, {ParentClassId, 0, 1.0f, 1.0f}};
	std::vector<std::shared_ptr<FProceduralAudioQueue>> Queues;
	const int32 SampleRate = Kind == EVoiceKind::Recorded ? FAudioMixer::OutputSampleRate : 16000;
	const std::shared_ptr<const TArray<int16>> Samples = Tone(SampleRate, 440.0f);
	for (int32 Voice = 0; Voice < NumVoices; ++Voice)
	{
		FMixerSourceParams& Params = Frame.Sources.AddDefaulted_GetRef();
		Params.SourceId = static_cast<uint64>(Voice + 1);
		Params.SampleRate = SampleRate;
		Params.bLooping = true;
		Params.Volume = 0.5f;
		// Pitch rises with the index, from 1.0 for voice 0 to 1.255 for voice 255, so voices
		// sharing the same PCM do not step through it in lockstep.
		Params.Pitch = 1.0f + 0.001f * Voice;
		Params.LeftGain = 1.0f;
		Params.RightGain = 0.5f;
		Params.ClassId = ClassId;
		if (Kind == EVoiceKind::Procedural)
		{
			// Queues keeps its own reference so the timed loop can refill each voice after the
			// frame is submitted.
			Queues.push_back(std::make_shared<FProceduralAudioQueue>());
			Params.Procedural = Queues.back();
		}
		else
		{
			Params.PCM = Samples;
		}
	}
	Mixer.SubmitFrame(Frame);
	// The mix and its override act on the parent class, while the voices name only the child, so
	// they are reached through the parent link in Frame.Classes. The lambda holds Mixer by
	// reference, which is valid because both live until this function ends.
	Mixer.EnqueueCommand([&Mixer] {
		Mixer.GetMixState().PushMix({MixId, 0.1f, 0.1f, -1.0f, {{ParentClassId, 0.9f, 1.0f, true}}});
		Mixer.GetMixState().SetClassOverride(MixId, ParentClassId, 0.5f, 1.0f, 100.0f, true);
	});
	std::vector<float> Out(static_cast<size_t>(BlockFrames) * FAudioMixer::OutputChannels);
	// A block's worth of 16 kHz samples for each procedural voice, queued as the game thread would.
	const int32 QueuedBytes = (BlockFrames / 3 + 4) * 2;
	for (auto _ : State)
	{
		if (Kind == EVoiceKind::Procedural)
		{
			State.PauseTiming();
			for (const std::shared_ptr<FProceduralAudioQueue>& Queue : Queues)
			{
				// QueuedBytes is (341 + 4) * 2 = 690, or 345 samples, well inside the 16000 that
				// Tone made. Refilling happens with the clock paused, so only Render is timed.
				Queue->Queue(reinterpret_cast<const uint8*>(Samples->GetData()), QueuedBytes);
			}
			State.ResumeTiming();
		}
		Mixer.Render(Out.data(), BlockFrames);
		benchmark::DoNotOptimize(Out.data());
	}
	// Items are voice-frames: 16 voices give 16384 per iteration, which keeps rates comparable
	// between voice counts.
	State.SetItemsProcessed(State.iterations() * NumVoices * BlockFrames);
}

void BM_MixRecordedVoices(benchmark::State& State)
{
	MixVoices(State, EVoiceKind::Recorded);
}
void BM_MixResampledVoices(benchmark::State& State)
{
	MixVoices(State, EVoiceKind::Resampled);
}
void BM_MixProceduralVoices(benchmark::State& State)
{
	MixVoices(State, EVoiceKind::Procedural);
}
} // namespace

BENCHMARK(BM_MixRecordedVoices)->Arg(1)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_MixResampledVoices)->Arg(1)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_MixProceduralVoices)->Arg(1)->Arg(16)->Arg(64)->Arg(256);
