// Audio components: defaults, play/stop/pause, fades and the end of a sound as ticked time passes.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/Components/AudioTestTypes.h"
#include "Runtime/Engine/TestContentDir.h"

#include "Engine/Components/AudioComponent.h"
#include "Engine/Assets/SoundWave.h"
#include "CoreUObject/Package.h"

namespace
{
// Drives audio components in a ticking test world and checks the playback state they report. The
// fixture spawns an owner actor with a root, starts play and makes sounds that carry just a length
// and a loop flag. A test then plays, fades, pauses or swaps a sound, lets time pass with
// TickSeconds and reads position, volume and state back. Steps of 1/8 s let a test land exactly on
// the moment a sound or fade ends. The test of sounds loaded from content uses no fixture and
// writes its own files instead.
class AudioComponentTest : public FEngineWorldTest
{
protected:
	// The base SetUp has to run first, since the spawn needs its World. The root is set and
	// registered before any test attaches a component to it through GetRootComponent. A failed
	// assert here makes gtest skip the test body, so the tests use Owner without checking it
	// again.
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		ASSERT_NE(Owner, nullptr);
		USceneComponent* Root = NewObject<USceneComponent>(Owner);
		Owner->SetRootComponent(Root);
		Root->RegisterComponent();
		StartPlay();
	}

	// The wave gets no samples. Playback position and end follow from the length and the loop
	// flag, so a test can ask for any length without making audio data.
	USoundWave* NewSound(float Duration, bool bLooping = false)
	{
		USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
		Wave->Duration = Duration;
		Wave->bLooping = bLooping;
		return Wave;
	}

	// A registered component of the owner that does not start by itself.
	UAudioComponent* NewAudio(USoundBase* Sound)
	{
		UAudioComponent* Audio = NewObject<UAudioComponent>(Owner);
		Audio->SetupAttachment(Owner->GetRootComponent());
		// This has to be cleared before RegisterComponent, because registering starts an
		// auto-activated sound at once. Cleared later, a test would begin with its sound already
		// playing.
		Audio->bAutoActivate = false;
		Audio->SetSound(Sound);
		Audio->RegisterComponent();
		return Audio;
	}

	// Frames of 1/8 s, which add up without rounding.
	void TickSeconds(float Seconds) { TickFrames(static_cast<int32>(std::lround(Seconds * 8.0f)), 0.125f); }

	// Null until SetUp fills it. gtest builds a new fixture object for each test, so no actor is
	// carried over from one test to the next.
	AActor* Owner = nullptr;
};

TEST_F(AudioComponentTest, DefaultsMatchTheEngine)
{
	// This component is never registered and has no sound, so it stays stopped even though
	// auto-activation is on by default.
	const UAudioComponent* Audio = NewObject<UAudioComponent>(GetTransientPackage());
	EXPECT_TRUE(Audio->bAutoActivate);
	EXPECT_FLOAT_EQ(Audio->VolumeMultiplier, 1.0f);
	EXPECT_FLOAT_EQ(Audio->PitchMultiplier, 1.0f);
	EXPECT_FLOAT_EQ(Audio->VolumeModulationMin, 1.0f);
	EXPECT_FLOAT_EQ(Audio->VolumeModulationMax, 1.0f);
	EXPECT_TRUE(Audio->bAllowSpatialization);
	EXPECT_FALSE(Audio->bIsUISound);
	EXPECT_FALSE(Audio->bOverrideAttenuation);
	EXPECT_FALSE(Audio->bAutoDestroy);
	EXPECT_TRUE(Audio->AttenuationOverrides.bAttenuate);
	EXPECT_TRUE(Audio->AttenuationOverrides.bSpatialize);
	EXPECT_FLOAT_EQ(Audio->AttenuationOverrides.FalloffDistance, 3600.0f);
	EXPECT_TRUE(Audio->AttenuationOverrides.AttenuationShapeExtents.Equals(FVector(400.0, 0.0, 0.0), 0.0));
	EXPECT_FALSE(Audio->IsPlaying());
	EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::Stopped);
}

TEST_F(AudioComponentTest, AutoActivatedSoundStartsWhenRegistered)
{
	// Built by hand because NewAudio switches auto-activation off. The sound is set before
	// registering, as registering is the moment when playback starts.
	UAudioComponent* Auto = NewObject<UAudioComponent>(Owner);
	Auto->SetupAttachment(Owner->GetRootComponent());
	Auto->SetSound(NewSound(5.0f));
	Auto->RegisterComponent();
	EXPECT_TRUE(Auto->IsPlaying());

	UAudioComponent* Manual = NewAudio(NewSound(5.0f));
	EXPECT_FALSE(Manual->IsPlaying()) << "not auto-activated";
	// For a component that did not start by itself, Activate and Deactivate work as play and stop.
	Manual->Activate();
	EXPECT_TRUE(Manual->IsPlaying());
	Manual->Deactivate();
	EXPECT_FALSE(Manual->IsPlaying());
}

// A one-shot lasts its duration divided by the effective pitch. The 2 s sound at pitch 0.5 takes 2
// / 0.5 = 4 s. Pitch 10 is cut to 2 and gives 2 / 2 = 1 s, the same as the case with pitch 2.
TEST_F(AudioComponentTest, OneShotEndsAfterItsDurationAtItsPitch)
{
	struct FCase
	{
		float Pitch;
		float SecondsToEnd;
	};
	// The rate follows the pitch within [0.4, 2].
	const FCase Cases[] = {{1.0f, 2.0f}, {2.0f, 1.0f}, {10.0f, 1.0f}, {0.5f, 4.0f}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Pitch);
		UAudioComponent* Audio = NewAudio(NewSound(2.0f));
		Audio->SetPitchMultiplier(Case.Pitch);
		Audio->Play();
		// Stops half a second short, to show that the sound does not end early. At pitch 0.5 that
		// is 3.5 s of ticking and a position of 3.5 * 0.5 = 1.75 s in the 2 s sound.
		TickSeconds(Case.SecondsToEnd - 0.5f);
		EXPECT_TRUE(Audio->IsPlaying());
		EXPECT_NEAR(Audio->GetPlaybackTime(), (Case.SecondsToEnd - 0.5f) * Audio->GetEffectivePitch(), 1e-4);
		// These four frames bring the position exactly to the duration. The sound must end on that
		// tick and not on the next, so reaching the duration already counts as the end.
		TickSeconds(0.5f);
		EXPECT_FALSE(Audio->IsPlaying());
		EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::Stopped);
		EXPECT_FLOAT_EQ(Audio->GetEffectiveVolume(), 0.0f);
	}
}

TEST_F(AudioComponentTest, LoopKeepsPlayingAndStartTimeCounts)
{
	UAudioComponent* Loop = NewAudio(NewSound(1.0f, true));
	// The argument is the position in the sound to start from, and it is reported back before any
	// tick.
	Loop->Play(0.5f);
	EXPECT_FLOAT_EQ(Loop->GetPlaybackTime(), 0.5f);
	TickSeconds(2.25f);
	EXPECT_TRUE(Loop->IsPlaying());
	// The position wraps at the length: 0.5 + 2.25 = 2.75 s, less two full rounds of 1 s, leaves
	// 0.75 s.
	EXPECT_NEAR(Loop->GetPlaybackTime(), 0.75f, 1e-4);
	Loop->Stop();
	EXPECT_FALSE(Loop->IsPlaying());
	// Stop throws the position away, where pausing keeps it.
	EXPECT_FLOAT_EQ(Loop->GetPlaybackTime(), 0.0f);
}

TEST_F(AudioComponentTest, FadeInRisesToItsLevel)
{
	UAudioComponent* Audio = NewAudio(NewSound(10.0f));
	Audio->SetVolumeMultiplier(0.5f);
	// The second argument is the level the fade aims for. It is kept apart from the volume
	// multiplier, so the fade starts at 0 while the multiplier stays at 0.5.
	Audio->FadeIn(1.0f, 0.8f);
	EXPECT_TRUE(Audio->IsPlaying());
	EXPECT_FLOAT_EQ(Audio->GetFadeVolume(), 0.0f);
	EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::FadingIn);
	TickSeconds(0.5f);
	// Halfway through the fade the level is 0.8 * 0.5 = 0.4. The effective volume is multiplier
	// times fade level, 0.5 * 0.4 = 0.2.
	EXPECT_NEAR(Audio->GetFadeVolume(), 0.4f, 1e-5);
	EXPECT_NEAR(Audio->GetEffectiveVolume(), 0.2f, 1e-5);
	// Goes half a second past the end of the fade, to show that the level holds at 0.8 instead of
	// climbing on and that the state turns from FadingIn to Playing.
	TickSeconds(1.0f);
	EXPECT_NEAR(Audio->GetFadeVolume(), 0.8f, 1e-6);
	EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::Playing);

	Audio->FadeIn(0.0f, 0.3f);
	EXPECT_FLOAT_EQ(Audio->GetFadeVolume(), 0.3f) << "no duration: at the level at once";
	EXPECT_FALSE(NewAudio(nullptr)->IsPlaying());
	UAudioComponent* Silent = NewAudio(nullptr);
	Silent->FadeIn(1.0f);
	EXPECT_FALSE(Silent->IsPlaying()) << "nothing to fade in";
}

TEST_F(AudioComponentTest, FadeOutStopsAtTheEnd)
{
	// At 10 s the sound is far longer than the time ticked here, so the stop further down can come
	// only from the fade.
	UAudioComponent* Audio = NewAudio(NewSound(10.0f));
	Audio->Play();
	TickSeconds(1.0f);
	Audio->FadeOut(1.0f, 0.0f);
	EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::FadingOut);
	TickSeconds(0.5f);
	EXPECT_TRUE(Audio->IsPlaying());
	// The fade is linear from 1 to 0 over one second, so half a second leaves 0.5.
	EXPECT_NEAR(Audio->GetFadeVolume(), 0.5f, 1e-5);
	TickSeconds(0.5f);
	EXPECT_FALSE(Audio->IsPlaying());

	Audio->FadeOut(1.0f, 0.0f);
	EXPECT_FALSE(Audio->IsPlaying()) << "fading out a stopped sound does nothing";
	Audio->Play();
	Audio->FadeOut(0.0f, 0.0f);
	EXPECT_FALSE(Audio->IsPlaying()) << "no duration: stopped at once";

	// Adjusting the volume fades without stopping.
	Audio->Play();
	// The target is above zero, so reaching it is no end. The fade takes 1 s and the test ticks 2
	// s, so a component that stopped after any fade would fail here.
	Audio->AdjustVolume(1.0f, 0.2f);
	TickSeconds(2.0f);
	EXPECT_TRUE(Audio->IsPlaying());
	EXPECT_NEAR(Audio->GetFadeVolume(), 0.2f, 1e-6);
	EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::Playing);
}

TEST_F(AudioComponentTest, PauseHoldsThePlace)
{
	UAudioComponent* Audio = NewAudio(NewSound(2.0f));
	Audio->Play();
	TickSeconds(0.5f);
	Audio->SetPaused(true);
	EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::Paused);
	EXPECT_TRUE(Audio->IsPlaying()) << "a paused sound is still active";
	EXPECT_FLOAT_EQ(Audio->GetEffectiveVolume(), 0.0f);
	// Five seconds is more than the 1.5 s the sound has left. A clock that ran on during the pause
	// would have ended it.
	TickSeconds(5.0f);
	EXPECT_NEAR(Audio->GetPlaybackTime(), 0.5f, 1e-5);
	Audio->SetPaused(false);
	// The 0.5 s before the pause and these 1.5 s make up the whole 2 s, so the paused time must
	// not count at all.
	TickSeconds(1.5f);
	EXPECT_FALSE(Audio->IsPlaying());
}

TEST_F(AudioComponentTest, SetSoundRestartsOnlyWhatPlayed)
{
	UAudioComponent* Audio = NewAudio(NewSound(2.0f));
	USoundWave* Other = NewSound(4.0f);
	// On a stopped component SetSound just swaps the sound. Playback needs its own call to Play.
	Audio->SetSound(Other);
	EXPECT_FALSE(Audio->IsPlaying());
	Audio->Play();
	TickSeconds(1.0f);
	// As long as the sound it replaces, so the old position of 1 s would be valid in it too. The 0
	// expected below therefore shows a real restart.
	USoundWave* Third = NewSound(4.0f);
	Audio->SetSound(Third);
	EXPECT_TRUE(Audio->IsPlaying());
	EXPECT_EQ(Audio->Sound, Third);
	EXPECT_FLOAT_EQ(Audio->GetPlaybackTime(), 0.0f) << "the new sound starts from its beginning";
}

TEST_F(AudioComponentTest, AttenuationOverrideAndUiSound)
{
	UAudioComponent* Stalker = NewAudio(NewSound(3.0f, true));
	FSoundAttenuationSettings Settings;
	Settings.bAttenuate = true;
	Settings.bSpatialize = true;
	Settings.FalloffDistance = 2000.0f;
	Settings.AttenuationShapeExtents = FVector(600.0, 0.0, 0.0);
	// Does two things: it takes over the given values and raises bOverrideAttenuation. The test
	// checks both.
	Stalker->AdjustAttenuation(Settings);
	EXPECT_TRUE(Stalker->bOverrideAttenuation);
	EXPECT_FLOAT_EQ(Stalker->AttenuationOverrides.FalloffDistance, 2000.0f);
	EXPECT_TRUE(Stalker->AttenuationOverrides.AttenuationShapeExtents.Equals(FVector(600.0, 0.0, 0.0), 0.0));

	// The gaze distortion: a silent UI sound that the game brings up.
	UAudioComponent* Gaze = NewAudio(NewSound(3.0f, true));
	Gaze->SetUISound(true);
	// A multiplier of 0 mutes the sound without affecting its right to play. After Play, raising
	// the multiplier is enough to make it heard, with no second Play.
	Gaze->SetVolumeMultiplier(0.0f);
	EXPECT_FALSE(Gaze->IsPlaying());
	Gaze->Play();
	EXPECT_FLOAT_EQ(Gaze->GetEffectiveVolume(), 0.0f);
	Gaze->SetVolumeMultiplier(0.25f);
	Gaze->SetPitchMultiplier(1.3f);
	EXPECT_FLOAT_EQ(Gaze->GetEffectiveVolume(), 0.25f);
	// 1.3 lies within the pitch range [0.4, 2], so it comes back unchanged.
	EXPECT_FLOAT_EQ(Gaze->GetEffectivePitch(), 1.3f);
}

TEST_F(AudioComponentTest, SettingTheVolumeResetsItsModulation)
{
	UAudioComponent* Hum = NewAudio(NewSound(3.0f, true));
	Hum->VolumeModulationMin = 0.6f;
	Hum->VolumeModulationMax = 0.8f;
	// Writing the field directly leaves the modulation range alone.
	Hum->VolumeMultiplier = 0.5f;
	EXPECT_FLOAT_EQ(Hum->VolumeModulationMin, 0.6f);
	// The setter puts both ends of the range back to 1, even though the multiplier is already 0.5.
	// Code that wants a modulation range has to set it after this call.
	Hum->SetVolumeMultiplier(0.5f);
	EXPECT_FLOAT_EQ(Hum->VolumeMultiplier, 0.5f);
	EXPECT_FLOAT_EQ(Hum->VolumeModulationMin, 1.0f);
	EXPECT_FLOAT_EQ(Hum->VolumeModulationMax, 1.0f);
}

TEST_F(AudioComponentTest, FinishedOneShotDestroysItselfAndUnregisteringStops)
{
	UAudioComponent* OneShot = NewAudio(NewSound(0.5f));
	OneShot->bAutoDestroy = true;
	OneShot->Play();
	// Twice the length of the sound, so the end and the destruction that follows it both fall
	// within these frames.
	TickSeconds(1.0f);
	EXPECT_FALSE(OneShot->IsPlaying());
	EXPECT_TRUE(OneShot->IsBeingDestroyed());

	// Unregistering stops it without destroying it, so that it can be registered again.
	UAudioComponent* Loop = NewAudio(NewSound(1.0f, true));
	// Set on purpose: the stop caused by unregistering must not count as the end that makes a
	// component destroy itself.
	Loop->bAutoDestroy = true;
	Loop->Play();
	Loop->UnregisterComponent();
	EXPECT_FALSE(Loop->IsPlaying());
	EXPECT_FALSE(Loop->IsBeingDestroyed());
	Loop->RegisterComponent();
	// NewAudio switched auto-activation off, so registering again does not resume the sound and
	// Play has to be called. It starts from 0, and 1.5 s in a 1 s loop gives 0.5 s.
	Loop->Play();
	TickSeconds(1.5f);
	EXPECT_TRUE(Loop->IsPlaying());
	EXPECT_NEAR(Loop->GetPlaybackTime(), 0.5f, 1e-5) << "ticking again";
}

TEST_F(AudioComponentTest, ListenersHearEveryEndOfPlaybackButNotARestart)
{
	UAudioTestFinishedListener* Listener = NewObject<UAudioTestFinishedListener>(GetTransientPackage());
	UAudioComponent* Audio = NewAudio(NewSound(1.0f));
	Audio->OnAudioFinished.AddDynamic(Listener, &UAudioTestFinishedListener::HandleFinished);
	Audio->Play();
	// The second Play replaces a run that is still going. Listeners must not be told, or a restart
	// would look like a finished sound.
	Audio->Play();
	EXPECT_EQ(Listener->FinishedCount, 0) << "restarting is no end";
	TickSeconds(1.0f);
	EXPECT_EQ(Listener->FinishedCount, 1) << "ran out";
	// The sound has already run out, so this Stop ends nothing and must not notify a second time.
	Audio->Stop();
	EXPECT_EQ(Listener->FinishedCount, 1) << "stopping a stopped sound";
	Audio->Play();
	Audio->Stop();
	EXPECT_EQ(Listener->FinishedCount, 2) << "stopped";
	Audio->Play();
	Audio->FadeOut(0.5f, 0.0f);
	// The fade is over at 0.5 s, halfway through the 1 s sound, so the third notification comes
	// from the fade and not from the sound running out.
	TickSeconds(0.5f);
	EXPECT_EQ(Listener->FinishedCount, 3) << "faded out";
}

TEST(SoundWaveTest, ContentSoundsAreSynthesisedAndBadOnesRefused)
{
	FTestContentDir Content;
	const FString Hum = Content.Write("Audio/S_Hum", R"({"Class": "/Script/Engine.SoundWave",
		"Properties": {"Duration": 0.5, "bLooping": true},
		"Sound": {"SampleRate": 8000, "NumChannels": 2, "Frequency": 120, "Amplitude": 0.5}})");
	const USoundWave* Wave = LoadObject<USoundWave>(nullptr, *Hum);
	ASSERT_NE(Wave, nullptr);
	EXPECT_FLOAT_EQ(Wave->GetDuration(), 0.5f);
	EXPECT_TRUE(Wave->IsLooping());
	EXPECT_EQ(Wave->SampleRate, 8000);
	// Num counts single sample values over both channels: 0.5 s * 8000 per second * 2 channels =
	// 8000.
	EXPECT_EQ(Wave->GetPCMData().Num(), 8000) << "half a second of two channels";
	int32 Loudest = 0;
	for (const int16 Sample : Wave->GetPCMData())
	{
		// Widened to 32 bits before Abs, because the magnitude of -32768 does not fit into an
		// int16.
		Loudest = FMath::Max(Loudest, FMath::Abs(static_cast<int32>(Sample)));
	}
	// Half of the 16-bit full scale of 32768 is 16384. The tolerance leaves room for rounding and
	// for samples that miss the exact peak.
	EXPECT_NEAR(Loudest, 16384, 40) << "not silent, at the asked amplitude";

	// Each entry breaks one rule: a zero or an excessive duration, an amplitude of 2, text for a
	// number, a fractional channel count, an array in place of an object. Loading has to give
	// null, not a sound with repaired values.
	const char* Broken[] = {
		R"({"Class": "/Script/Engine.SoundWave", "Properties": {"Duration": 0}})",
		R"({"Class": "/Script/Engine.SoundWave", "Properties": {"Duration": 1}, "Sound": {"Amplitude": 2}})",
		R"({"Class": "/Script/Engine.SoundWave", "Properties": {"Duration": 1}, "Sound": {"SampleRate": "fast"}})",
		R"({"Class": "/Script/Engine.SoundWave", "Properties": {"Duration": 1}, "Sound": {"NumChannels": 1.5}})",
		R"({"Class": "/Script/Engine.SoundWave", "Properties": {"Duration": 100000}})",
		R"({"Class": "/Script/Engine.SoundWave", "Properties": {"Duration": 1}, "Sound": [1, 2]})",
	};
	int32 Index = 0;
	for (const char* Json : Broken)
	{
		// The counter gives each case a path of its own, so no case can meet the file of an
		// earlier one.
		const FString Path = Content.Write("Audio/S_Broken" + std::to_string(Index++), Json);
		EXPECT_EQ(LoadObject<USoundWave>(nullptr, *Path), nullptr) << Json;
	}
}
TEST_F(AudioComponentTest, AttenuationAndClassComeFromTheComponentBeforeTheSound)
{
	USoundWave* Wave = NewSound(1.0f);
	UAudioComponent* Audio = NewAudio(Wave);
	EXPECT_EQ(Audio->GetAttenuationSettingsToApply(), nullptr) << "heard everywhere without any settings";
	EXPECT_EQ(Audio->GetSoundClass(), nullptr);
	USoundAttenuation* SoundsOwn = NewObject<USoundAttenuation>(GetTransientPackage());
	USoundAttenuation* ComponentsOwn = NewObject<USoundAttenuation>(GetTransientPackage());
	USoundClass* SoundClass = NewObject<USoundClass>(GetTransientPackage());
	USoundClass* Override = NewObject<USoundClass>(GetTransientPackage());
	Wave->AttenuationSettings = SoundsOwn;
	Wave->SoundClassObject = SoundClass;
	// Compares addresses: the component hands out the settings inside the asset and not a copy of
	// them.
	EXPECT_EQ(Audio->GetAttenuationSettingsToApply(), &SoundsOwn->Attenuation);
	EXPECT_EQ(Audio->GetSoundClass(), SoundClass);
	// The sound keeps its own settings and class, so the changed results below show which side
	// wins and not just that a value was set.
	Audio->AttenuationSettings = ComponentsOwn;
	Audio->SoundClassOverride = Override;
	EXPECT_EQ(Audio->GetAttenuationSettingsToApply(), &ComponentsOwn->Attenuation);
	EXPECT_EQ(Audio->GetSoundClass(), Override);
	FSoundAttenuationSettings Adjusted;
	Adjusted.FalloffDistance = 10.0f;
	// The adjusted values win over both assets. The order is the component's override, then its
	// asset, then the asset of the sound, and null if there is none.
	Audio->AdjustAttenuation(Adjusted);
	ASSERT_NE(Audio->GetAttenuationSettingsToApply(), nullptr);
	EXPECT_FLOAT_EQ(Audio->GetAttenuationSettingsToApply()->FalloffDistance, 10.0f);
	EXPECT_NE(SoundClass->GetAudioId(), Override->GetAudioId()) << "every class has an id of its own";
}

TEST_F(AudioComponentTest, EveryPlayHasItsOwnIdAndOnlyPlayingComponentsAreListed)
{
	UAudioComponent* Audio = NewAudio(NewSound(0.5f));
	// An id of 0 stands for a component that is not playing, so a real play must never get it.
	EXPECT_EQ(Audio->GetPlayId(), 0u);
	EXPECT_FALSE(UAudioComponent::GetPlayingComponents().Contains(Audio));
	Audio->Play();
	const uint64 First = Audio->GetPlayId();
	EXPECT_NE(First, 0u);
	EXPECT_TRUE(UAudioComponent::GetPlayingComponents().Contains(Audio));
	// Starting at 0.25 s leaves 0.25 s of the 0.5 s sound, so the half second ticked below runs
	// past its end.
	Audio->Play(0.25f);
	EXPECT_NE(Audio->GetPlayId(), First) << "a restart is a new play for the mixer";
	// Counts the entries instead of asking Contains, because a restart that listed the component
	// twice would go unnoticed otherwise.
	EXPECT_EQ(UAudioComponent::GetPlayingComponents().FilterByPredicate([Audio](const UAudioComponent* Each) { return Each == Audio; }).Num(), 1);
	TickSeconds(0.5f);
	EXPECT_FALSE(Audio->IsPlaying());
	EXPECT_EQ(Audio->GetPlayId(), 0u);
	EXPECT_FALSE(UAudioComponent::GetPlayingComponents().Contains(Audio)) << "a sound that ran out is no longer listed";
	Audio->Play();
	// Destroyed in the middle of playing. The entry must go at once, or the list would keep
	// pointing at a destroyed component.
	Audio->DestroyComponent();
	EXPECT_FALSE(UAudioComponent::GetPlayingComponents().Contains(Audio));
}
} // namespace
