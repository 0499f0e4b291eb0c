/*
 * Plays four silent sources and compares the gains the audio thread applies with the volumes each
 * stage sets. The constructor builds the sources and starts the first stage. Update then works as
 * a small state machine: it waits for the mix to settle, queues a reading, polls its done flag on
 * later calls, checks the result and starts the next stage. The reading travels from the audio
 * thread to the game thread in a shared sample. The order of the class list gives each gain its
 * meaning, so the list and the sample must keep the same order.
 */
#include "Ostrel_Grove/Checks/OstrelAudioMixProbe.h"

#include "Audio/AudioDevice.h"
#include "Automation/AutomationTestBase.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Package.h"
#include "Engine/Assets/SoundClass.h"
#include "Engine/Assets/SoundWaveProcedural.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

namespace
{
// 8 s of 16-bit silence at 16 kHz.
constexpr int32 SilenceBytes = 256000;
constexpr float GainTolerance = 0.02f;
constexpr float SentinelTolerance = 0.001f;
constexpr float PreferenceTolerance = 0.0001f;
} // namespace

// Ambience rises while effects falls, and the two differ at every stage, so swapped classes would
// fail: in the middle stage 0.35 and 0.6 lie 0.25 apart, against a tolerance of 0.02.
const FOstrelAudioMixProbeCommand::FStage FOstrelAudioMixProbeCommand::Stages[] = {{0.0f, 1.0f}, {0.35f, 0.6f}, {1.0f, 0.0f}};

FOstrelAudioMixProbeCommand::FOstrelAudioMixProbeCommand(FAutomationTestBase* InTest, UWorld* InWorld, UOstrelGameUserSettings* InSettings,
	UOstrelAudioSubsystem* InSubsystem, USoundClass* AmbienceClass, USoundClass* EffectsClass)
	: Test(InTest), World(InWorld), Settings(InSettings), Subsystem(InSubsystem), Device(InWorld->GetAudioDevice())
{
	SavedAmbienceVolume = InSettings->AmbienceVolume;
	SavedEffectsVolume = InSettings->EffectsVolume;
	SavedVoiceIncomingVolume = InSettings->VoiceIncomingVolume;
	SavedMenuMusicVolume = InSettings->MenuMusicVolume;
	// The personal classes take indices 0 and 1, and the loop below appends the sentinels at 2 and
	// 3. QueueSample, CheckStage and Finish rely on these positions.
	Classes = {AmbienceClass, EffectsClass};
	ProbeActor = InWorld->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		USoundClass* SoundClass = nullptr;
		if (Index >= 2)
		{
			SoundClass = NewObject<USoundClass>(GetTransientPackage());
			if (FAudioDevice* AudioDevice = Device.GetAudioDevice())
			{
				AudioDevice->RegisterSoundClass(SoundClass);
			}
			Classes.Add(SoundClass);
		}
		AddSource(SoundClass, Index);
	}
	// Comes last, so the settling time of the first stage counts from after the sources were told
	// to play.
	SetVolumes(Stages[0]);
}

// Indices 0 and 1 are routed by the subsystem, with the flag true for effects, and get a null
// SoundClass here. Indices 2 and 3 take their sentinel class as a direct override.
void FOstrelAudioMixProbeCommand::AddSource(USoundClass* SoundClass, int32 Index)
{
	AActor* Owner = ProbeActor.Get();
	if (!Owner)
	{
		return;
	}
	USoundWaveProcedural* Wave = NewObject<USoundWaveProcedural>(Owner);
	Wave->SetSampleRate(16000);
	Wave->NumChannels = 1;
	Wave->bLooping = true;
	Wave->Duration = INDEFINITELY_LOOPING_DURATION;
	const TArray<uint8> Silence = [] {
		TArray<uint8> Bytes;
		Bytes.SetNumZeroed(SilenceBytes);
		return Bytes;
	}();
	Wave->QueueAudio(Silence.GetData(), Silence.Num());
	UAudioComponent* Source = NewObject<UAudioComponent>(Owner);
	// Registering the component must not start it; the explicit Play below does, once the routing
	// is in place.
	Source->bAutoActivate = false;
	// UI sounds go on playing while the game is paused, so a pause does not stop the source.
	Source->bIsUISound = true;
	Source->SetSound(Wave);
	if (Index < 2)
	{
		UOstrelAudioSubsystem::RouteAudioComponent(Source, Index == 1);
	}
	else
	{
		Source->SoundClassOverride = SoundClass;
	}
	Source->RegisterComponent();
	Source->Play(0.0f);
	Sources.Add(Source);
}

// The player's two category volumes as the settings set them: the stored values, then the personal mix applied.
void FOstrelAudioMixProbeCommand::SetVolumes(const FStage& Volumes)
{
	UOstrelGameUserSettings* UserSettings = Settings.Get();
	UOstrelAudioSubsystem* Audio = Subsystem.Get();
	if (UserSettings && Audio)
	{
		UserSettings->AmbienceVolume = Volumes.Ambience;
		UserSettings->EffectsVolume = Volumes.Effects;
		Audio->ApplyPersonalMix(World.Get());
	}
	LastVolumeChange = FPlatformTime::Seconds();
}

bool FOstrelAudioMixProbeCommand::Update()
{
	// Tested on every call before anything is used, since CheckStage reads the settings without a
	// null test of its own. Returning true ends the command.
	if (!World.IsValid() || !Device.IsValid() || !Settings.IsValid() || !Subsystem.IsValid())
	{
		Test->AddError(TEXT("The probe's world, audio device, settings or audio subsystem went away before it finished."));
		return true;
	}
	// No pending sample means the stage is still settling; a pending one means a reading is on its
	// way.
	if (!Pending)
	{
		if (FPlatformTime::Seconds() - LastVolumeChange >= SettleSeconds)
		{
			QueueSample();
		}
		return false;
	}
	// The acquire pairs with the release half of the exchange in QueueSample, which makes the
	// gains visible here.
	if (!Pending->bDone.load(std::memory_order_acquire))
	{
		return false;
	}
	CheckStage(*Pending);
	Pending.reset();
	// CheckStage needs the old stage number, so it is raised only now. After stage 2 it becomes 3,
	// which ends the probe before Stages is read out of range.
	if (++Stage > LastStage)
	{
		Finish();
		return true;
	}
	SetVolumes(Stages[Stage]);
	return false;
}

void FOstrelAudioMixProbeCommand::QueueSample()
{
	Pending = std::make_shared<FOstrelAudioMixProbeSample>();
	TArray<uint32> ClassIds;
	for (const TWeakObjectPtr<USoundClass>& SoundClass : Classes)
	{
		// The ids are collected on the game thread, so the audio thread touches no weak pointer. A
		// class that is gone still takes a slot, which keeps the later indices aligned.
		ClassIds.Add(SoundClass.IsValid() ? SoundClass->GetAudioId() : 0u);
	}
	FAudioDevice* AudioDevice = Device.GetAudioDevice();
	// The device runs the command on its own audio thread, which lives no longer than the device.
	AudioDevice->RunCommandOnAudioThread([AudioDevice, Sample = Pending, ClassIds] {
		for (int32 Index = 0; Index < ClassIds.Num() && Index < 4; ++Index)
		{
			Sample->Gains[Index] = AudioDevice->GetSoundClassCurrentProperties(ClassIds[Index]).Volume;
		}
		// The command holds its own reference to the sample, so this write stays valid even if the
		// probe has been destroyed meanwhile.
		Sample->bDone.exchange(1, std::memory_order_acq_rel);
	});
}

void FOstrelAudioMixProbeCommand::CheckStage(const FOstrelAudioMixProbeSample& Sample)
{
	const FStage& Expected = Stages[Stage];
	Test->TestEqual(TEXT("Audio thread applies the actual ambience gain"), Sample.Gains[0], Expected.Ambience, GainTolerance);
	Test->TestEqual(TEXT("Audio thread applies the actual effects gain"), Sample.Gains[1], Expected.Effects, GainTolerance);
	Test->TestEqual(TEXT("Voice sentinel remains independent of ambience/effects"), Sample.Gains[2], 1.0f, SentinelTolerance);
	Test->TestEqual(TEXT("Menu-music sentinel remains independent of ambience/effects"), Sample.Gains[3], 1.0f, SentinelTolerance);
	for (const TWeakObjectPtr<UAudioComponent>& Source : Sources)
	{
		Test->TestTrue(TEXT("Existing silent sources stay active while the mix changes"), Source.IsValid() && Source->IsActive());
	}
	const UOstrelGameUserSettings* UserSettings = Settings.Get();
	Test->TestEqual(TEXT("Category changes preserve voice preference"), UserSettings->VoiceIncomingVolume, SavedVoiceIncomingVolume,
		PreferenceTolerance);
	Test->TestEqual(TEXT("Category changes preserve menu music preference"), UserSettings->MenuMusicVolume, SavedMenuMusicVolume,
		PreferenceTolerance);
	Test->AddInfo(FString::Printf(TEXT("Native audio-thread mix stage %d: ambience %.3f, effects %.3f, voice %.3f, menu %.3f"), Stage,
		Sample.Gains[0], Sample.Gains[1], Sample.Gains[2], Sample.Gains[3]));
}

void FOstrelAudioMixProbeCommand::Finish()
{
	SetVolumes({SavedAmbienceVolume, SavedEffectsVolume});
	for (const TWeakObjectPtr<UAudioComponent>& Source : Sources)
	{
		if (Source.IsValid())
		{
			Source->Stop();
		}
	}
	if (FAudioDevice* AudioDevice = Device.GetAudioDevice())
	{
		// Starts at 2 because the probe registered only the sentinels.
		for (int32 Index = 2; Index < Classes.Num(); ++Index)
		{
			AudioDevice->UnregisterSoundClass(Classes[Index].Get());
		}
	}
	if (AActor* Owner = ProbeActor.Get())
	{
		Owner->Destroy();
	}
}
