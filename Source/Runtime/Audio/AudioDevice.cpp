/*
 * Turns game objects into plain values that the mixer can use on another thread. State that is
 * read afresh each update (listener, playing sources, sound classes) travels as one frame built by
 * Update, while mix pushes, overrides and volume changes travel as queued commands. The two routes
 * meet only in the mixer, where ids taken from the game objects link sources, classes and mixes.
 * The constructor picks the output that drives the mixer, and the destructor stops it before the
 * members are destroyed.
 */
#include "Audio/AudioDevice.h"

#include "Audio/SoundAttenuationGain.h"
#include "Audio/WavFile.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/SoundConcurrency.h"
#include "Engine/Assets/SoundMix.h"
#include "Engine/Assets/SoundWaveProcedural.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"

namespace
{
// Copies the mix into values that a queued command can own, so the audio thread does not read the
// USoundMix itself. Adjusters with no class set are left out, as there is no id to apply them to.
FMixerMixParams MakeMixParams(const USoundMix& SoundMix)
{
	FMixerMixParams Params;
	Params.MixId = SoundMix.GetAudioId();
	Params.FadeInTime = SoundMix.FadeInTime;
	Params.FadeOutTime = SoundMix.FadeOutTime;
	Params.Duration = SoundMix.Duration;
	for (const FSoundClassAdjuster& Adjuster : SoundMix.SoundClassEffects)
	{
		if (Adjuster.SoundClassObject)
		{
			Params.Adjusters.Add({Adjuster.SoundClassObject->GetAudioId(), Adjuster.VolumeAdjuster, Adjuster.PitchAdjuster, Adjuster.bApplyToChildren});
		}
	}
	return Params;
}
} // namespace

FAudioDevice::FAudioDevice(UWorld* InWorld, uint32 InDeviceID, EAudioOutputKind OutputKind) : World(InWorld), DeviceID(InDeviceID)
{
	// Output stays null for a manual device, which is why the other methods test it before use.
	if (OutputKind == EAudioOutputKind::Manual)
	{
		return;
	}
	if (OutputKind == EAudioOutputKind::Platform)
	{
		auto Platform = std::make_unique<FSdlAudioOutput>();
		// The platform output is kept only once it has started. On failure it is destroyed at the
		// end of this block and the silent output takes over the same mixer.
		if (Platform->Start(Mixer))
		{
			Output = std::move(Platform);
			return;
		}
	}
	Output = std::make_unique<FSilentAudioOutput>();
	Output->Start(Mixer);
}

FAudioDevice::~FAudioDevice()
{
	if (Output)
	{
		Output->Stop();
	}
}

UWorld* FAudioDevice::GetWorld() const
{
	return World.Get();
}

void FAudioDevice::Update()
{
	UWorld* CurrentWorld = World.Get();
	if (!CurrentWorld)
	{
		return;
	}
	// The listener comes first because the gains computed for each source below depend on its
	// position and rotation.
	UpdateListener();
	FMixerFrame Frame;
	for (UAudioComponent* Component : UAudioComponent::GetPlayingComponents())
	{
		if (Component && Component->GetWorld() == CurrentWorld)
		{
			AddSourceParams(*Component, Frame);
		}
	}
	// Classes are held weakly, so registering one does not keep it alive. Entries whose class has
	// gone are dropped here, before the loop reads the rest.
	RegisteredClasses.RemoveAll([](const TWeakObjectPtr<USoundClass>& SoundClass) { return !SoundClass.IsValid(); });
	// Registered classes enter the frame even when no playing sound uses them. Those already added
	// through a source are skipped by AddClassParams.
	for (const TWeakObjectPtr<USoundClass>& SoundClass : RegisteredClasses)
	{
		AddClassParams(SoundClass.Get(), Frame);
	}
	Mixer.SubmitFrame(std::move(Frame));
}

void FAudioDevice::SetListener(const FVector& Location, const FRotator& Rotation)
{
	ListenerLocation = Location;
	ListenerRotation = Rotation;
}

void FAudioDevice::UpdateListener()
{
	// World is used without a check, so call this only after confirming that it is still alive, as
	// Update does.
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		const APlayerController* Controller = It->Get();
		if (Controller && Controller->IsLocalController())
		{
			Controller->GetPlayerViewPoint(ListenerLocation, ListenerRotation);
			return;
		}
	}
}

void FAudioDevice::AddSourceParams(UAudioComponent& Component, FMixerFrame& Frame)
{
	// Only wave sounds can be mixed; a component with another kind of sound, or none, adds nothing
	// to the frame.
	const USoundWave* Wave = Cast<USoundWave>(Component.Sound);
	if (!Wave)
	{
		return;
	}
	// This reference points into the Sources array, so nothing may be added to that array while it
	// is in use. The AddClassParams call below grows only Classes.
	FMixerSourceParams& Params = Frame.Sources.AddDefaulted_GetRef();
	Params.SourceId = Component.GetPlayId();
	// A procedural wave hands over its queue, which supplies samples as they are made; other waves
	// share their finished sample data.
	if (const USoundWaveProcedural* Procedural = Cast<USoundWaveProcedural>(Wave))
	{
		Params.Procedural = Procedural->GetAudioQueue();
	}
	else
	{
		Params.PCM = Wave->GetSharedPCMData();
	}
	Params.SampleRate = Wave->SampleRate;
	Params.NumChannels = Wave->NumChannels;
	Params.bLooping = Wave->IsLooping();
	Params.bPaused = Component.GetIsPaused();
	Params.StartTime = Component.GetPlaybackTime();
	Params.Volume = Component.GetEffectiveVolume();
	Params.Pitch = Component.GetEffectivePitch();
	// UI sounds skip attenuation altogether, so they keep their full volume and are not panned by
	// position.
	const FSoundAttenuationSettings* Attenuation = Component.bIsUISound ? nullptr : Component.GetAttenuationSettingsToApply();
	if (Attenuation)
	{
		const FTransform& Transform = Component.GetComponentTransform();
		// Distance scales the component's own volume: 0.8 with an attenuation gain of 0.5 gives
		// 0.4. Panning is separate and sets only the left and right gains.
		Params.Volume *= AudioSpatialization::ComputeAttenuationGain(*Attenuation, Transform, ListenerLocation);
		if (Attenuation->bSpatialize && Component.bAllowSpatialization)
		{
			AudioSpatialization::ComputeStereoGains(Transform.GetLocation(), ListenerLocation, ListenerRotation, Params.LeftGain, Params.RightGain);
		}
	}
	if (const USoundClass* SoundClass = Component.GetSoundClass())
	{
		Params.ClassId = SoundClass->GetAudioId();
		AddClassParams(SoundClass, Frame);
	}
}

void FAudioDevice::AddClassParams(const USoundClass* SoundClass, FMixerFrame& Frame) const
{
	// The class and its parents, each once (a broken tree that loops ends at the first repeat).
	for (const USoundClass* Class = SoundClass; Class;)
	{
		const uint32 Id = Class->GetAudioId();
		// Finding the class means an earlier walk has already dealt with its parents too, so the
		// whole walk can stop. If A and B share parent P, A adds A and P, then B adds only itself
		// and stops at P.
		if (Frame.Classes.ContainsByPredicate([Id](const FMixerClassParams& Params) { return Params.ClassId == Id; }))
		{
			return;
		}
		const USoundClass* Parent = Class->ParentClass;
		// A parent id of 0 marks the top of a tree.
		Frame.Classes.Add({Id, Parent ? Parent->GetAudioId() : 0u, Class->Properties.Volume, Class->Properties.Pitch});
		Class = Parent;
	}
}

void FAudioDevice::RegisterSoundClass(USoundClass* SoundClass)
{
	if (SoundClass && !IsSoundClassRegistered(SoundClass))
	{
		RegisteredClasses.Add(SoundClass);
	}
}

void FAudioDevice::UnregisterSoundClass(USoundClass* SoundClass)
{
	// Expired entries compare equal to null, so passing null removes those.
	RegisteredClasses.RemoveAll([SoundClass](const TWeakObjectPtr<USoundClass>& Registered) { return Registered.Get() == SoundClass; });
}

bool FAudioDevice::IsSoundClassRegistered(const USoundClass* SoundClass) const
{
	return SoundClass && RegisteredClasses.ContainsByPredicate([SoundClass](const TWeakObjectPtr<USoundClass>& Registered) { return Registered.Get() == SoundClass; });
}

void FAudioDevice::PushSoundMixModifier(USoundMix* SoundMix)
{
	if (SoundMix)
	{
		Mixer.EnqueueCommand([this, Params = MakeMixParams(*SoundMix)] { Mixer.GetMixState().PushMix(Params); });
	}
}

void FAudioDevice::PopSoundMixModifier(USoundMix* SoundMix)
{
	if (SoundMix)
	{
		Mixer.EnqueueCommand([this, MixId = SoundMix->GetAudioId()] { Mixer.GetMixState().PopMix(MixId); });
	}
}

void FAudioDevice::SetSoundMixClassOverride(USoundMix* SoundMix, USoundClass* SoundClass, float Volume, float Pitch, float FadeInTime, bool bApplyToChildren)
{
	if (!SoundMix || !SoundClass)
	{
		return;
	}
	// The ids are read here on the game thread and captured by value, so neither object has to
	// outlive the call for the command to work.
	Mixer.EnqueueCommand([this, MixId = SoundMix->GetAudioId(), ClassId = SoundClass->GetAudioId(), Volume, Pitch, FadeInTime, bApplyToChildren] {
		Mixer.GetMixState().SetClassOverride(MixId, ClassId, Volume, Pitch, FadeInTime, bApplyToChildren);
	});
}

void FAudioDevice::ClearSoundMixClassOverride(USoundMix* SoundMix, USoundClass* SoundClass, float FadeOutTime)
{
	if (!SoundMix || !SoundClass)
	{
		return;
	}
	Mixer.EnqueueCommand([this, MixId = SoundMix->GetAudioId(), ClassId = SoundClass->GetAudioId(), FadeOutTime] {
		Mixer.GetMixState().ClearClassOverride(MixId, ClassId, FadeOutTime);
	});
}

void FAudioDevice::SetTransientPrimaryVolume(float Volume)
{
	// The limited value is kept for the getter and also sent to the mixer, so both agree: 1.7
	// becomes 1, and so does NaN. The mixer applies it only when the queued command runs.
	TransientPrimaryVolume = FMath::IsFinite(Volume) ? FMath::Clamp(Volume, 0.0f, 1.0f) : 1.0f;
	Mixer.EnqueueCommand([this, Level = TransientPrimaryVolume] { Mixer.SetPrimaryVolume(Level); });
}

UAudioComponent* FAudioDevice::CreateComponent(USoundBase* Sound, AActor* Owner, USoundAttenuation* AttenuationSettings, USoundConcurrency* ConcurrencySettings)
{
	UWorld* CurrentWorld = World.Get();
	if (!Sound || !CurrentWorld)
	{
		return nullptr;
	}
	if (ConcurrencySettings)
	{
		// Counts the sounds playing in this world that share the same settings object. At the
		// limit the new sound is refused and the older ones play on: with MaxCount 3, a fourth
		// request returns null. A MaxCount of 0 or less still allows one.
		int32 Playing = 0;
		for (const UAudioComponent* Component : UAudioComponent::GetPlayingComponents())
		{
			Playing += Component->GetWorld() == CurrentWorld && Component->ConcurrencySettings == ConcurrencySettings ? 1 : 0;
		}
		if (Playing >= FMath::Max(ConcurrencySettings->Concurrency.MaxCount, 1))
		{
			return nullptr;
		}
	}
	AActor* Holder = Owner ? Owner : CurrentWorld->GetWorldSettings(false, false);
	if (!Holder)
	{
		return nullptr;
	}
	UAudioComponent* Component = NewObject<UAudioComponent>(Holder);
	// Must be set before RegisterComponent, so that registering does not start the sound; the
	// caller decides when it plays.
	Component->bAutoActivate = false;
	Component->SetSound(Sound);
	Component->AttenuationSettings = AttenuationSettings;
	Component->ConcurrencySettings = ConcurrencySettings;
	Component->RegisterComponent();
	return Component;
}

void FAudioDevice::RunCommandOnAudioThread(TFunction<void()> Command)
{
	Mixer.EnqueueCommand(std::move(Command));
}

void FAudioDevice::StartRecording(float ExpectedSeconds)
{
	Mixer.StartRecording(ExpectedSeconds);
}

bool FAudioDevice::StopRecording(const FString& Filename, FString& OutError)
{
	// Tested first because stopping an idle mixer yields no samples, and that empty result would
	// otherwise go on to the file writer.
	if (!Mixer.IsRecording())
	{
		OutError = TEXT("No recording was started.");
		return false;
	}
	const TArray<int16> Samples = Mixer.StopRecording();
	return FWavFile::Write(Filename, FAudioMixer::OutputSampleRate, FAudioMixer::OutputChannels, Samples, OutError);
}

FSoundClassProperties FAudioDevice::GetSoundClassCurrentProperties(uint32 SoundClassId) const
{
	// Reads the mix state directly instead of through the queue, so a call from another thread
	// could collide with commands that are changing it.
	return Mixer.GetMixState().GetClassProperties(SoundClassId);
}
