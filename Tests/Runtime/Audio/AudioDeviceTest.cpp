// A world's audio device: what it reads of the playing components (volume, fades, pitch, attenuation by distance
// and stereo placement, sound classes and mixes), components going away mid-play, concurrency and recordings.

#include "Runtime/Audio/AudioTestFixture.h"

#include "Audio/WavFile.h"
#include "Core/Paths.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "Engine/Assets/SoundConcurrency.h"
#include "Engine/Assets/SoundMix.h"
#include "Engine/Assets/SoundWaveProcedural.h"
#include "Engine/Components/AudioComponent.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <cmath>

namespace
{
using AudioTest::FRendered;

// Gives every test a looping tone of 440 Hz and amplitude 0.5. At 48 kHz its 2 s are 96000 frames,
// more than these tests render, so ExpectTone can index the samples without wrapping.
class AudioDeviceTest : public FAudioWorldTest
{
protected:
	void SetUp() override
	{
		FAudioWorldTest::SetUp();
		Tone = AudioTest::NewTone(440.0f, 2.0f, true);
	}

	// The rendered left channel against the tone from its first frame, scaled by Gain.
	void ExpectTone(const FRendered& Out, float Gain, const char* What) const
	{
		// The comparison starts at the tone's frame 0, so it holds only for the first block
		// rendered after Play.
		for (int32 Frame = 0; Frame < Out.NumFrames(); ++Frame)
		{
			ASSERT_NEAR(Out.Left(Frame), AudioTest::SampleAt(*Tone, Frame) * Gain, 1e-5f) << What << " frame " << Frame;
		}
	}

	USoundWave* Tone = nullptr;
};

TEST_F(AudioDeviceTest, APlayingComponentIsMixedAtItsVolumeAndStopsBeingMixedWhenStopped)
{
	UAudioComponent* Audio = NewComponent(Tone);
	EXPECT_EQ(UpdateAndRender(256).Peak(), 0.0f) << "nothing plays before Play";
	Audio->SetVolumeMultiplier(0.5f);
	Audio->Play();
	ExpectTone(UpdateAndRender(256), 0.5f, "half volume");
	Audio->Stop();
	// The block right after Stop goes unchecked; exact silence is required of the one after it.
	UpdateAndRender(256);
	EXPECT_EQ(UpdateAndRender(256).Peak(), 0.0f);
}

TEST_F(AudioDeviceTest, AFadeInRaisesTheMixedVolumeAsTheWorldTicks)
{
	UAudioComponent* Audio = NewComponent(Tone);
	Audio->FadeIn(1.0f, 1.0f);
	EXPECT_EQ(UpdateAndRender(64).Peak(), 0.0f) << "a fade-in starts from silence";
	// World time drives the fade: half of the 1 s fade-in gives gain 0.5, so the peak is 0.5 × 0.5
	// = 0.25.
	TickWorld(0.5f);
	// A gain change is ramped over one block. This short block takes the ramp, so the next one is
	// measured at a steady gain; its 4800 frames span 44 periods of the tone, enough to meet its
	// crest.
	UpdateAndRender(64);
	const float Half = UpdateAndRender(4800).Peak();
	EXPECT_NEAR(Half, 0.25f, 0.01f) << "half the tone's 0.5 amplitude half way through";
	TickWorld(0.5f);
	UpdateAndRender(64);
	EXPECT_NEAR(UpdateAndRender(4800).Peak(), 0.5f, 0.01f);
}

TEST_F(AudioDeviceTest, PitchIsReadFromTheComponent)
{
	UAudioComponent* Audio = NewComponent(Tone);
	Audio->SetPitchMultiplier(2.0f);
	Audio->Play();
	const FRendered Out = UpdateAndRender(200);
	for (int32 Frame = 0; Frame < 200; ++Frame)
	{
		// At pitch 2 each output frame moves two frames through the tone, so output frame 100 is
		// tone frame 200.
		ASSERT_NEAR(Out.Left(Frame), AudioTest::SampleAt(*Tone, Frame * 2), 1e-5f) << Frame;
	}
}

TEST_F(AudioDeviceTest, DistanceToTheListenerAttenuatesAndPlacesASpatialSound)
{
	// Full volume up to 400 from the listener, then a linear fall to nothing at 1400. At 900 the
	// gain is 1 - (900 - 400) / 1000 = 0.5, and at 650 it is 0.75. The listener looks along X, so
	// positive Y is to the right.
	FSoundAttenuationSettings Settings;
	Settings.AttenuationShapeExtents = FVector(400.0, 0.0, 0.0);
	Settings.FalloffDistance = 1000.0f;
	const struct
	{
		const char* Name;
		FVector Location;
		bool bUISound;
		float Left;
		float Right;
	} Cases[] = {
		{"inside the radius, ahead", FVector(300.0, 0.0, 0.0), false, 1.0f, 1.0f},
		{"half way through the falloff", FVector(900.0, 0.0, 0.0), false, 0.5f, 0.5f},
		{"beyond the falloff", FVector(1500.0, 0.0, 0.0), false, 0.0f, 0.0f},
		{"to the right, inside", FVector(0.0, 300.0, 0.0), false, 0.0f, 1.0f},
		{"to the left, a quarter into the falloff", FVector(0.0, -650.0, 0.0), false, 0.75f, 0.0f},
		{"a UI sound is heard everywhere", FVector(5000.0, 0.0, 0.0), true, 1.0f, 1.0f},
	};
	for (const auto& Case : Cases)
	{
		UAudioComponent* Audio = NewComponent(Tone, Case.Location);
		Audio->AdjustAttenuation(Settings);
		Audio->SetUISound(Case.bUISound);
		Audio->Play();
		const FRendered Out = UpdateAndRender(100);
		for (int32 Frame = 1; Frame < 100; Frame += 7)
		{
			const float Sample = AudioTest::SampleAt(*Tone, Frame);
			ASSERT_NEAR(Out.Left(Frame), Sample * Case.Left, 1e-4f) << Case.Name;
			ASSERT_NEAR(Out.Right(Frame), Sample * Case.Right, 1e-4f) << Case.Name;
		}
		// Without this the tone would still sound in the next case's block and spoil its expected
		// gains.
		Audio->Stop();
	}
}

TEST_F(AudioDeviceTest, ClassesAndMixesAdjustTheComponentsPlayingInThem)
{
	USoundClass* Ambience = NewObject<USoundClass>(GetTransientPackage());
	USoundClass* Hum = NewObject<USoundClass>(GetTransientPackage());
	// The mix names only the parent class while the component plays in the child, so the volume
	// can change only if the adjuster is passed down.
	Hum->ParentClass = Ambience;
	USoundMix* Mix = NewObject<USoundMix>(GetTransientPackage());
	// With no fade-in the adjuster counts in full from the next update.
	Mix->FadeInTime = 0.0f;
	FSoundClassAdjuster Adjuster;
	Adjuster.SoundClassObject = Ambience;
	Adjuster.VolumeAdjuster = 0.5f;
	Adjuster.bApplyToChildren = true;
	Mix->SoundClassEffects = {Adjuster};
	UAudioComponent* Audio = NewComponent(Tone);
	Audio->SoundClassOverride = Hum;
	Audio->Play();
	ExpectTone(UpdateAndRender(128), 1.0f, "no mix yet");
	Device->PushSoundMixModifier(Mix);
	UpdateAndRender(128);
	EXPECT_NEAR(UpdateAndRender(4800).Peak(), 0.25f, 0.005f) << "the parent's adjuster reaches the child class";
	// The override replaces the mix's 0.5 for the class with volume 0, so the same component must
	// fall silent.
	Device->SetSoundMixClassOverride(Mix, Ambience, 0.0f, 1.0f, 0.0f, true);
	UpdateAndRender(128);
	EXPECT_EQ(UpdateAndRender(128).Peak(), 0.0f);
	// The sound's own class is used without an override.
	Tone->SoundClassObject = Ambience;
	Audio->SoundClassOverride = nullptr;
	Device->PopSoundMixModifier(Mix);
	Ambience->Properties.Volume = 0.5f;
	// Only the mix's fade-in was set to zero, so 0.2 s is rendered after the pop before measuring.
	// What remains is the class's own volume: 0.5 × 0.5 = 0.25.
	UpdateAndRender(9600);
	EXPECT_NEAR(UpdateAndRender(4800).Peak(), 0.25f, 0.005f);
}

TEST_F(AudioDeviceTest, ComponentsAndSoundsGoingAwayMidPlayLeaveTheMixerSilentNotBroken)
{
	UAudioComponent* Destroyed = NewComponent(Tone);
	Destroyed->Play();
	USoundWave* Collected = AudioTest::NewTone(220.0f, 1.0f, true);
	UAudioComponent* Forgotten = NewComponent(Collected);
	Forgotten->Play();
	UpdateAndRender(256);
	// The two components cover two cases: one whose sound is left alone, and one whose sound is
	// marked as garbage as well. No update runs between here and the first render below.
	Destroyed->DestroyComponent();
	Forgotten->DestroyComponent();
	Collected->MarkAsGarbage();
	CollectGarbage();
	// The mixer still holds the last frame's samples: it renders them safely until the next update drops them.
	EXPECT_GT(AudioTest::Render(*Device, 256).Peak(), 0.0f);
	UpdateAndRender(256);
	EXPECT_EQ(UpdateAndRender(256).Peak(), 0.0f);
	// Only the pointer's value is looked up; the object itself may already have been collected and
	// must not be dereferenced.
	EXPECT_FALSE(UAudioComponent::GetPlayingComponents().Contains(Destroyed));
}

TEST_F(AudioDeviceTest, AProceduralWavePlaysQueuedSamplesThroughItsComponent)
{
	USoundWaveProcedural* Wave = NewObject<USoundWaveProcedural>(GetTransientPackage());
	Wave->SetSampleRate(16000);
	Wave->NumChannels = 1;
	TArray<int16> Samples;
	for (int32 Index = 0; Index < 1600; ++Index)
	{
		// A constant level reads the same after rate conversion, so the expected output is 8192 /
		// 32768 = 0.25 at any frame.
		Samples.Add(8192);
	}
	// The queue counts bytes, two for each sample: 1600 samples are 3200 bytes.
	Wave->QueueAudio(reinterpret_cast<const uint8*>(Samples.GetData()), Samples.Num() * 2);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 3200);
	UAudioComponent* Audio = NewComponent(Wave);
	Audio->Play();
	// 0.1 s at 16 kHz is 4800 frames at 48 kHz.
	const FRendered Out = UpdateAndRender(4000);
	EXPECT_NEAR(Out.Left(100), 0.25f, 1e-6f);
	EXPECT_NEAR(Out.Right(3999), 0.25f, 1e-6f);
	// 4000 output frames use about 4000 / 3 = 1333 samples; 1300 leaves some slack for how the
	// mixer reads ahead.
	EXPECT_LT(Wave->GetAvailableAudioByteCount(), 3200 - 2 * 1300);
	// About 267 samples are left, which last some 800 output frames, so frame 3000 is well past
	// the end.
	EXPECT_EQ(UpdateAndRender(4000).Left(3000), 0.0f) << "silent once the queue ran dry";
	Wave->QueueAudio(reinterpret_cast<const uint8*>(Samples.GetData()), 100);
	Wave->ResetAudio();
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 0);
	EXPECT_TRUE(Audio->IsPlaying()) << "an empty queue does not end the sound";
}

TEST_F(AudioDeviceTest, ConcurrencySettingsRefuseSoundsBeyondTheirCount)
{
	USoundConcurrency* Concurrency = NewObject<USoundConcurrency>(GetTransientPackage());
	Concurrency->Concurrency.MaxCount = 2;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		// The limit applies when a component is made, not when it is played: with two playing, the
		// third request returns null, while a request without concurrency settings still succeeds.
		UAudioComponent* Audio = Device->CreateComponent(Tone, Holder, nullptr, Concurrency);
		ASSERT_NE(Audio, nullptr);
		EXPECT_FALSE(Audio->IsPlaying()) << "made, not started";
		Audio->Play();
	}
	EXPECT_EQ(Device->CreateComponent(Tone, Holder, nullptr, Concurrency), nullptr);
	EXPECT_NE(Device->CreateComponent(Tone, Holder, nullptr, nullptr), nullptr);
	EXPECT_EQ(Device->CreateComponent(nullptr, Holder, nullptr, nullptr), nullptr);
}

TEST_F(AudioDeviceTest, ARecordingIsWrittenAsAWavFileThatReadsBackAsMixed)
{
	PlatformTest::FScopedTempDir Dir;
	const FString Filename = Dir.Path("mix.wav");
	UAudioComponent* Audio = NewComponent(Tone);
	Audio->SetVolumeMultiplier(0.5f);
	Audio->Play();
	// Recording starts before the only block is rendered, so the file holds exactly that block:
	// 1000 frames × 2 channels = 2000 samples, whatever length is passed here.
	Device->StartRecording(0.5f);
	const FRendered Out = UpdateAndRender(1000);
	FString Error;
	ASSERT_TRUE(Device->StopRecording(Filename, Error)) << Error.ToUtf8();
	FWavFile Wav;
	ASSERT_TRUE(FWavFile::Read(Filename, Wav, Error)) << Error.ToUtf8();
	EXPECT_EQ(Wav.SampleRate, 48000);
	EXPECT_EQ(Wav.NumChannels, 2);
	ASSERT_EQ(Wav.Samples.Num(), 2000);
	for (int32 Frame = 0; Frame < 1000; Frame += 37)
	{
		// Even indices are the left channel. Rounding to 16 bits costs less than the one step
		// allowed.
		EXPECT_NEAR(Wav.Samples[Frame * 2] / 32767.0f, Out.Left(Frame), 1.0f / 32767.0f) << Frame;
	}
	Error.Reset();
	EXPECT_FALSE(Device->StopRecording(Dir.Path("again.wav"), Error)) << "nothing is being recorded any more";
	EXPECT_FALSE(Error.IsEmpty());
}
} // namespace
