/*
 * Runs the playback state of a sound on ticked time and lists the playing components for the audio
 * devices. Play and StopInternal are the two ends of a play: the first resets the state, activates
 * the component and lists it, the second undoes this. Each tick moves the fade before the
 * position, and either one can end the play. The remaining setters store values that the getters
 * combine on demand.
 */
#include "Engine/Components/AudioComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/Actor.h"

#include <cmath>

namespace
{
// Touched on the game thread only: the audio devices read it there and hand copies to their mixers.
TArray<UAudioComponent*>& PlayingComponents()
{
	static TArray<UAudioComponent*> Components;
	return Components;
}

// Ids start at 1, which leaves 0 free to mean stopped.
uint64 NextPlayId()
{
	static uint64 LastPlayId = 0;
	return ++LastPlayId;
}
} // namespace

UAudioComponent::UAudioComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bAutoActivate = true;
	PrimaryComponentTick.bCanEverTick = true;
	// Ticks only while playing: activation turns the tick on.
	PrimaryComponentTick.bStartWithTickEnabled = false;
}

UAudioComponent::~UAudioComponent()
{
	// The list holds raw pointers, so a component must leave it before its memory goes.
	PlayingComponents().Remove(this);
}

const TArray<UAudioComponent*>& UAudioComponent::GetPlayingComponents()
{
	return PlayingComponents();
}

void UAudioComponent::Play(float StartTime)
{
	if (IsActive())
	{
		// A restart skips OnAudioFinished and bAutoDestroy, so a one-shot component survives being
		// played again.
		StopInternal(EStopKind::Restart);
	}
	if (!Sound)
	{
		return;
	}
	PlaybackTime = FMath::Max(StartTime, 0.0f);
	FadeVolume = 1.0f;
	bFading = false;
	bFadingIn = false;
	bStopWhenFadeDone = false;
	bIsPaused = false;
	// Calls the base version because this class's Activate would lead back into Play.
	Super::Activate(true);
	PlayId = NextPlayId();
	PlayingComponents().AddUnique(this);
}

void UAudioComponent::Stop()
{
	if (IsActive())
	{
		StopInternal(EStopKind::Finished);
	}
}

void UAudioComponent::FadeIn(float FadeInDuration, float FadeVolumeLevel, float StartTime)
{
	Play(StartTime);
	// Play leaves the component inactive when there is no sound.
	if (!IsActive())
	{
		return;
	}
	if (FadeInDuration > 0.0f)
	{
		// Set before StartFade, which takes the current volume as its starting point.
		FadeVolume = 0.0f;
		StartFade(FadeInDuration, FadeVolumeLevel, false);
		// Set after StartFade, which clears this flag.
		bFadingIn = true;
	}
	else
	{
		FadeVolume = FMath::Max(FadeVolumeLevel, 0.0f);
	}
}

void UAudioComponent::FadeOut(float FadeOutDuration, float FadeVolumeLevel)
{
	if (!IsActive())
	{
		return;
	}
	if (FadeOutDuration <= 0.0f)
	{
		Stop();
		return;
	}
	StartFade(FadeOutDuration, FadeVolumeLevel, true);
}

void UAudioComponent::AdjustVolume(float AdjustVolumeDuration, float AdjustVolumeLevel)
{
	if (!IsActive())
	{
		return;
	}
	// Applied at once: AdvanceFade divides by the duration, so a fade needs one above zero.
	if (AdjustVolumeDuration <= 0.0f)
	{
		bFading = false;
		FadeVolume = FMath::Max(AdjustVolumeLevel, 0.0f);
		return;
	}
	// Replaces a running fade-out as well, so the sound then plays on.
	StartFade(AdjustVolumeDuration, AdjustVolumeLevel, false);
}

void UAudioComponent::SetPaused(bool bPause)
{
	if (IsActive())
	{
		bIsPaused = bPause;
	}
}

EAudioComponentPlayState UAudioComponent::GetPlayState() const
{
	if (!IsActive())
	{
		return EAudioComponentPlayState::Stopped;
	}
	if (bIsPaused)
	{
		return EAudioComponentPlayState::Paused;
	}
	if (bFading && bStopWhenFadeDone)
	{
		return EAudioComponentPlayState::FadingOut;
	}
	if (bFading && bFadingIn)
	{
		return EAudioComponentPlayState::FadingIn;
	}
	return EAudioComponentPlayState::Playing;
}

void UAudioComponent::SetSound(USoundBase* NewSound)
{
	const bool bWasPlaying = IsActive();
	if (bWasPlaying)
	{
		StopInternal(EStopKind::Restart);
	}
	Sound = NewSound;
	if (bWasPlaying)
	{
		Play();
	}
}

void UAudioComponent::AdjustAttenuation(const FSoundAttenuationSettings& InAttenuationSettings)
{
	bOverrideAttenuation = true;
	AttenuationOverrides = InAttenuationSettings;
}

float UAudioComponent::GetEffectiveVolume() const
{
	return IsActive() && !bIsPaused ? FMath::Max(VolumeMultiplier * FadeVolume, 0.0f) : 0.0f;
}

float UAudioComponent::GetEffectivePitch() const
{
	return FMath::Clamp(PitchMultiplier, MinPitch, MaxPitch);
}

const FSoundAttenuationSettings* UAudioComponent::GetAttenuationSettingsToApply() const
{
	if (bOverrideAttenuation)
	{
		return &AttenuationOverrides;
	}
	// The component's own asset comes before the sound's; null when neither is set.
	const USoundAttenuation* Settings = AttenuationSettings ? AttenuationSettings.Get() : (Sound ? Sound->AttenuationSettings.Get() : nullptr);
	return Settings ? &Settings->Attenuation : nullptr;
}

USoundClass* UAudioComponent::GetSoundClass() const
{
	if (SoundClassOverride)
	{
		return SoundClassOverride;
	}
	return Sound ? Sound->SoundClassObject.Get() : nullptr;
}

void UAudioComponent::Activate(bool bReset)
{
	if (bReset || ShouldActivate())
	{
		Play();
	}
}

void UAudioComponent::Deactivate()
{
	Stop();
}

void UAudioComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	// A pause holds the fade as well as the position.
	if (!IsActive() || bIsPaused || DeltaTime <= 0.0f)
	{
		return;
	}
	AdvanceFade(DeltaTime);
	// The fade may just have stopped the sound.
	if (!IsActive() || !Sound)
	{
		return;
	}
	// The position follows the clamped pitch: a multiplier of 3 counts as 2, so a tick of 0.5 s
	// moves it by 1 s.
	PlaybackTime += DeltaTime * GetEffectivePitch();
	const float Duration = Sound->GetDuration();
	// Without a positive length there is no end to reach or wrap at, so the sound runs until it is
	// stopped.
	if (Duration <= 0.0f)
	{
		return;
	}
	if (Sound->IsLooping())
	{
		// Keeps the overshoot: 10.5 s into a 10 s loop becomes 0.5 s.
		PlaybackTime = std::fmod(PlaybackTime, Duration);
	}
	else if (PlaybackTime >= Duration)
	{
		StopInternal(EStopKind::Finished);
	}
}

void UAudioComponent::OnUnregister()
{
	Super::OnUnregister();
	// One-shot sounds may outlive the actor that started them.
	if (IsActive() && (!GetOwner() || bStopWhenOwnerDestroyed))
	{
		StopInternal(EStopKind::Unregistered);
	}
}

void UAudioComponent::StartFade(float Duration, float TargetLevel, bool bStopWhenDone)
{
	// Starts from the current volume, so a fade that interrupts another does not jump.
	FadeStartVolume = FadeVolume;
	FadeTargetVolume = FMath::Max(TargetLevel, 0.0f);
	FadeDuration = Duration;
	FadeElapsed = 0.0f;
	bFading = true;
	bFadingIn = false;
	bStopWhenFadeDone = bStopWhenDone;
}

void UAudioComponent::AdvanceFade(float DeltaTime)
{
	if (!bFading)
	{
		return;
	}
	FadeElapsed += DeltaTime;
	const float Alpha = FMath::Min(FadeElapsed / FadeDuration, 1.0f);
	// From 1 to 0 over 2 s, 0.5 s in: Alpha is 0.25 and the volume 0.75.
	FadeVolume = FadeStartVolume + (FadeTargetVolume - FadeStartVolume) * Alpha;
	if (Alpha < 1.0f)
	{
		return;
	}
	bFading = false;
	bFadingIn = false;
	if (bStopWhenFadeDone)
	{
		StopInternal(EStopKind::Finished);
	}
}

void UAudioComponent::StopInternal(EStopKind Kind)
{
	// Calls the base version because this class's Deactivate comes back here through Stop.
	Super::Deactivate();
	PlayingComponents().Remove(this);
	PlayId = 0;
	PlaybackTime = 0.0f;
	FadeVolume = 1.0f;
	bFading = false;
	bFadingIn = false;
	bStopWhenFadeDone = false;
	bIsPaused = false;
	if (Kind == EStopKind::Restart)
	{
		return;
	}
	// Sent after the reset, so listeners find the component stopped and unlisted.
	OnAudioFinished.Broadcast();
	// Unregistering is already taking the component out of the world (or re-registering it).
	if (Kind == EStopKind::Finished && bAutoDestroy && !IsBeingDestroyed())
	{
		DestroyComponent();
	}
}
