// The mixer's rendering of known tones, sample by sample: volume, pitch and rate conversion, looping, start time,
// stereo placement, pausing, sources that stop arriving, procedural queues, classes and recording.

#include "Runtime/Audio/AudioTestFixture.h"

#include "Audio/AudioMixer.h"
#include "Engine/Assets/SoundWaveProcedural.h"

#include <cmath>

namespace
{
using AudioTest::FRendered;

// A ramp whose sample n is n × 50 (up to 600 frames): easy to predict after any step through it.
std::shared_ptr<const TArray<int16>> Ramp(int32 NumFrames, int32 NumChannels = 1)
{
	auto Samples = std::make_shared<TArray<int16>>();
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		for (int32 Channel = 0; Channel < NumChannels; ++Channel)
		{
			// The second channel is the negative of the first, so swapped or blended channels show
			// up. At 600 frames the last value is 599 × 50 = 29950; from frame 656 on it would no
			// longer fit in 16 bits.
			Samples->Add(static_cast<int16>(Frame * 50 * (Channel == 0 ? 1 : -1)));
		}
	}
	return Samples;
}

// A mono ramp at the mixer's own rate with all else at its defaults, which the tests rely on to
// mean full volume, pitch 1 and no looping. The id tells one play from another.
FMixerSourceParams RampSource(uint64 SourceId, int32 NumFrames)
{
	FMixerSourceParams Params;
	Params.SourceId = SourceId;
	Params.PCM = Ramp(NumFrames);
	Params.SampleRate = FAudioMixer::OutputSampleRate;
	return Params;
}

// A frame lists everything that plays, so submitting this one also stops any other source the
// mixer had.
FMixerFrame OneSource(const FMixerSourceParams& Params)
{
	FMixerFrame Frame;
	Frame.Sources.Add(Params);
	return Frame;
}

// The output difference between two neighbouring ramp samples: frame 10 of the ramp is 500 /
// 32768, or 10 × Unit.
constexpr float Unit = 50.0f / 32768.0f;

TEST(AudioMixerTest, VolumePitchAndRateScaleAndStepThroughTheSamples)
{
	// Step is Pitch × SampleRate / 48000, so 24000 Hz at pitch 2 gives 1. At step 0.5, output
	// frame 3 falls between samples 1 and 2 and must read 1.5 × Unit.
	const struct
	{
		const char* Name;
		float Volume;
		float Pitch;
		int32 SampleRate;
		// Frame i of the output plays ramp position i × Step.
		double Step;
	} Cases[] = {
		{"unity", 1.0f, 1.0f, 48000, 1.0},
		{"half volume", 0.5f, 1.0f, 48000, 1.0},
		{"octave up", 1.0f, 2.0f, 48000, 2.0},
		{"half rate plays slower, interpolated", 1.0f, 1.0f, 24000, 0.5},
		{"half rate at double pitch", 0.25f, 2.0f, 24000, 1.0},
	};
	for (const auto& Case : Cases)
	{
		// A fresh mixer makes each case a new source, which starts at its volume with no ramp from
		// an earlier gain.
		FAudioMixer Mixer;
		FMixerSourceParams Params = RampSource(1, 600);
		Params.Volume = Case.Volume;
		Params.Pitch = Case.Pitch;
		Params.SampleRate = Case.SampleRate;
		Mixer.SubmitFrame(OneSource(Params));
		const FRendered Out = AudioTest::Render(Mixer, 200);
		for (int32 Frame = 0; Frame < 200; ++Frame)
		{
			const float Expected = static_cast<float>(Frame * Case.Step) * Unit * Case.Volume;
			ASSERT_NEAR(Out.Left(Frame), Expected, 1e-6f) << Case.Name << " frame " << Frame;
			ASSERT_NEAR(Out.Right(Frame), Expected, 1e-6f) << Case.Name << " frame " << Frame;
		}
	}
}

TEST(AudioMixerTest, LoopingWrapsAndAOneShotFallsSilentAtItsEnd)
{
	for (const bool bLooping : {true, false})
	{
		FAudioMixer Mixer;
		FMixerSourceParams Params = RampSource(1, 100);
		Params.bLooping = bLooping;
		Mixer.SubmitFrame(OneSource(Params));
		const FRendered Out = AudioTest::Render(Mixer, 250);
		for (int32 Frame = 0; Frame < 250; ++Frame)
		{
			// Looping, output frame 100 is ramp frame 0 again and frame 249 is ramp frame 49; a
			// one-shot is silent from frame 100 on.
			const float Expected = bLooping || Frame < 100 ? (Frame % 100) * Unit : 0.0f;
			ASSERT_NEAR(Out.Left(Frame), Expected, 1e-6f) << (bLooping ? "looping" : "one-shot") << " frame " << Frame;
		}
		EXPECT_LT(AudioTest::Render(Mixer, 10).Peak(), bLooping ? 1.0f : 1e-9f);
	}
}

TEST(AudioMixerTest, ANewSourceStartsAtItsStartTimeAndKeepsItsPlaceAfterwards)
{
	FAudioMixer Mixer;
	// 400 Hz: 0.5 s in is frame 200, and each output frame moves 1/120 of a frame on.
	FMixerSourceParams Params = RampSource(1, 600);
	Params.SampleRate = 400;
	Params.StartTime = 0.5f;
	Mixer.SubmitFrame(OneSource(Params));
	// The 12 frames rendered here move the source on by 12 / 120 = 0.1 of a frame, which the next
	// check sees as 200.1.
	EXPECT_NEAR(AudioTest::Render(Mixer, 12).Left(0), 200 * Unit, 1e-6f);
	// Later frames of the same play carry a later start time; the mixer's own position holds.
	Params.StartTime = 0.9f;
	// Were the new start time obeyed, the source would jump to frame 0.9 × 400 = 360.
	Mixer.SubmitFrame(OneSource(Params));
	EXPECT_NEAR(AudioTest::Render(Mixer, 1).Left(0), 200.1f * Unit, 1e-5f);
	// A new play of the sound starts again at its start time.
	Params.SourceId = 2;
	Params.StartTime = 0.0f;
	Mixer.SubmitFrame(OneSource(Params));
	EXPECT_NEAR(AudioTest::Render(Mixer, 1).Left(0), 0.0f, 1e-6f);
}

TEST(AudioMixerTest, StereoGainsPlaceMonoAndKeepStereoChannelsApart)
{
	FAudioMixer Mixer;
	FMixerSourceParams Mono = RampSource(1, 100);
	Mono.LeftGain = 1.0f;
	Mono.RightGain = 0.25f;
	FMixerSourceParams Stereo = RampSource(2, 100);
	Stereo.PCM = Ramp(100, 2);
	Stereo.NumChannels = 2;
	FMixerFrame Frame;
	Frame.Sources = {Mono};
	Mixer.SubmitFrame(Frame);
	FRendered Out = AudioTest::Render(Mixer, 50);
	EXPECT_NEAR(Out.Left(10), 10 * Unit, 1e-6f);
	EXPECT_NEAR(Out.Right(10), 10 * Unit * 0.25f, 1e-6f);
	// A second mixer keeps the mono source and its gains out of the stereo check.
	FAudioMixer StereoMixer;
	Frame.Sources = {Stereo};
	StereoMixer.SubmitFrame(Frame);
	Out = AudioTest::Render(StereoMixer, 50);
	EXPECT_NEAR(Out.Left(10), 10 * Unit, 1e-6f);
	EXPECT_NEAR(Out.Right(10), -10 * Unit, 1e-6f);
}

// A paused source does not advance, unlike one at volume 0. The 100 frames rendered during the
// pause are not skipped, and the sound returns at full gain without a ramp.
TEST(AudioMixerTest, APausedSourceIsSilentAndResumesWhereItStopped)
{
	FAudioMixer Mixer;
	FMixerSourceParams Params = RampSource(1, 600);
	Mixer.SubmitFrame(OneSource(Params));
	AudioTest::Render(Mixer, 100);
	Params.bPaused = true;
	Mixer.SubmitFrame(OneSource(Params));
	EXPECT_EQ(AudioTest::Render(Mixer, 100).Peak(), 0.0f);
	Params.bPaused = false;
	Mixer.SubmitFrame(OneSource(Params));
	EXPECT_NEAR(AudioTest::Render(Mixer, 1).Left(0), 100 * Unit, 1e-6f);
}

TEST(AudioMixerTest, VolumeChangesRampOverOneBlockAndASourceLeftOutStops)
{
	FAudioMixer Mixer;
	FMixerSourceParams Params = RampSource(1, 600);
	Params.bLooping = true;
	Mixer.SubmitFrame(OneSource(Params));
	AudioTest::Render(Mixer, 100);
	Params.Volume = 0.0f;
	Mixer.SubmitFrame(OneSource(Params));
	const FRendered Ramped = AudioTest::Render(Mixer, 100);
	// No jump: the gain falls step by step to nothing at the block's end.
	EXPECT_NEAR(Ramped.Left(0), 100 * Unit * 0.99f, 1e-5f);
	// In a block of 100 frames the gain at frame i is 1 - (i + 1) / 100: 0.99 at frame 0, 0.5 at
	// frame 49 and 0 at frame 99. The ramp position keeps moving meanwhile, from 100 to 149.
	EXPECT_NEAR(Ramped.Left(49), 149 * Unit * 0.5f, 1e-5f);
	EXPECT_NEAR(Ramped.Left(99), 0.0f, 1e-6f);
	Params.Volume = 1.0f;
	Mixer.SubmitFrame(OneSource(Params));
	AudioTest::Render(Mixer, 10);
	EXPECT_EQ(Mixer.GetNumSources(), 1);
	// An empty frame names no source, so the next render drops the one that was playing.
	Mixer.SubmitFrame(FMixerFrame());
	EXPECT_EQ(AudioTest::Render(Mixer, 10).Peak(), 0.0f);
	EXPECT_EQ(Mixer.GetNumSources(), 0);
}

TEST(AudioMixerTest, ASourceTurnedDownKeepsTimeAndComesBackWhereItWouldBe)
{
	for (const bool bLooping : {true, false})
	{
		FAudioMixer Mixer;
		FMixerSourceParams Params = RampSource(1, 300);
		Params.bLooping = bLooping;
		Params.Volume = 0.0f;
		Mixer.SubmitFrame(OneSource(Params));
		// Nothing is heard, but the position must still move on by 250 frames.
		EXPECT_EQ(AudioTest::Render(Mixer, 250).Peak(), 0.0f);
		Params.Volume = 1.0f;
		Mixer.SubmitFrame(OneSource(Params));
		// The gain rises over the block from frame 250 of the ramp on.
		const FRendered Out = AudioTest::Render(Mixer, 100);
		EXPECT_NEAR(Out.Left(0), 250 * Unit * 0.01f, 1e-6f) << bLooping;
		EXPECT_NEAR(Out.Left(49), 299 * Unit * 0.5f, 1e-6f) << bLooping;
		// Frame 99 stands at position 250 + 99 = 349, past the 300-frame ramp: a loop is at 49
		// with its gain fully risen, a one-shot has ended.
		EXPECT_NEAR(Out.Left(99), bLooping ? 49 * Unit : 0.0f, 1e-6f) << "past the end: " << (bLooping ? "wrapped" : "finished");
		// A new play kept silent past its end finishes (a one-shot) or wraps (a loop) as if heard.
		Params.SourceId = 2;
		Params.Volume = 0.0f;
		Mixer.SubmitFrame(OneSource(Params));
		AudioTest::Render(Mixer, 400);
		Params.Volume = 1.0f;
		Mixer.SubmitFrame(OneSource(Params));
		// After 400 silent frames the loop is at position 100 and can be heard again, while the
		// one-shot ended at 300 and must not restart when its volume returns.
		EXPECT_EQ(AudioTest::Render(Mixer, 10).Peak() > 0.0f, bLooping) << bLooping;
	}
}

TEST(AudioMixerTest, AProceduralSourcePlaysWhatIsQueuedAndWaitsWithoutSkipping)
{
	FAudioMixer Mixer;
	auto Queue = std::make_shared<FProceduralAudioQueue>();
	FMixerSourceParams Params;
	Params.SourceId = 1;
	Params.Procedural = Queue;
	Params.SampleRate = FAudioMixer::OutputSampleRate;
	Mixer.SubmitFrame(OneSource(Params));
	EXPECT_EQ(AudioTest::Render(Mixer, 64).Peak(), 0.0f) << "nothing queued yet";
	const std::shared_ptr<const TArray<int16>> First = Ramp(50);
	Queue->Queue(reinterpret_cast<const uint8*>(First->GetData()), First->Num() * 2);
	FRendered Out = AudioTest::Render(Mixer, 100);
	// Frame 49 is left out: the mixer still has that last sample to give once more are queued, as
	// the checks below show.
	for (int32 Frame = 0; Frame < 49; ++Frame)
	{
		ASSERT_NEAR(Out.Left(Frame), Frame * Unit, 1e-6f) << Frame;
	}
	EXPECT_EQ(Out.Left(60), 0.0f) << "silence while the queue is empty";
	// More samples carry on from the last one played, none lost.
	const int16 Next[] = {2450, 2500, 2550, 2600};
	Queue->Queue(reinterpret_cast<const uint8*>(Next), sizeof(Next));
	Out = AudioTest::Render(Mixer, 4);
	EXPECT_NEAR(Out.Left(0), 49 * Unit, 1e-6f);
	// Frame 0 was the first batch's last sample, 2450; this is the equal first sample of the new
	// batch, and 2500 follows. A lost sample would put 50 × Unit here already.
	EXPECT_NEAR(Out.Left(1), 49 * Unit, 1e-6f);
	EXPECT_NEAR(Out.Left(2), 50 * Unit, 1e-6f);
	EXPECT_EQ(Queue->GetAvailableByteCount(), 0);
}

TEST(AudioMixerTest, ClassVolumesAndThePrimaryVolumeScaleTheirSources)
{
	FAudioMixer Mixer;
	FMixerSourceParams Params = RampSource(1, 600);
	Params.ClassId = 7;
	FMixerFrame Frame = OneSource(Params);
	// Each entry is the class id, its parent's id, volume and pitch. Class 7 hangs under class 8,
	// whose parent id 0 means none.
	Frame.Classes = {{7, 8, 0.5f, 1.0f}, {8, 0, 0.5f, 2.0f}};
	Mixer.SubmitFrame(Frame);
	// The change goes through the mixer's command queue and must be in force by the block rendered
	// next.
	Mixer.EnqueueCommand([&Mixer] { Mixer.SetPrimaryVolume(0.5f); });
	const FRendered Out = AudioTest::Render(Mixer, 20);
	// Class 0.5 × parent 0.5 × primary 0.5; the parent's pitch 2 doubles the step.
	EXPECT_NEAR(Out.Left(5), 10 * Unit * 0.125f, 1e-6f);
}

TEST(AudioMixerTest, ARecordingKeepsEveryRenderedBlockAsSixteenBitStereo)
{
	FAudioMixer Mixer;
	Mixer.SubmitFrame(OneSource(RampSource(1, 600)));
	// These 10 frames come before the recording and must not be in it, so it opens at ramp frame
	// 10.
	AudioTest::Render(Mixer, 10);
	Mixer.StartRecording();
	const FRendered First = AudioTest::Render(Mixer, 30);
	const FRendered Second = AudioTest::Render(Mixer, 30);
	const TArray<int16> Recorded = Mixer.StopRecording();
	AudioTest::Render(Mixer, 30);
	// Two blocks of 30 frames in stereo make 120 samples; the block rendered after the stop adds
	// nothing.
	ASSERT_EQ(Recorded.Num(), 120);
	// Rounding matters: 500 / 32768 × 32767 is about 499.98, which would be cut to 499 without it.
	EXPECT_EQ(Recorded[0], static_cast<int16>(std::lround(First.Left(0) * 32767.0f)));
	EXPECT_EQ(Recorded[0], 500) << "frame 10 of the ramp";
	// Index 119, the last sample: the right channel of the second block's last frame.
	EXPECT_EQ(Recorded[60 + 2 * 29 + 1], static_cast<int16>(std::lround(Second.Right(29) * 32767.0f)));
	EXPECT_FALSE(Mixer.IsRecording());
}
} // namespace
