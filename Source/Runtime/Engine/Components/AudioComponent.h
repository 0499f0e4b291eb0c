#pragma once

#include "CoreUObject/ScriptDelegates.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Assets/SoundAttenuation.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/SoundClass.h"
#include "Engine/Assets/SoundConcurrency.h"

#include "AudioComponent.generated.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnAudioFinished);

UENUM()
enum class EAudioComponentPlayState : uint8
{
	Playing,
	Stopped,
	Paused,
	FadingIn,
	FadingOut,
};

// A sound playing at a place in the world (or, as a UI sound, everywhere). The component keeps the playback state
// (active, paused, position, fades) as ticked time passes; the audio device of its world reads it every frame and
// hands what it read to its mixer.
UCLASS(BlueprintType)
class UAudioComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit UAudioComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
	~UAudioComponent() override;

	// The playback rate follows the pitch multiplier within these limits.
	static constexpr float MinPitch = 0.4f;
	static constexpr float MaxPitch = 2.0f;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TObjectPtr<USoundBase> Sound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float VolumeMultiplier = 1.0f;
	// The random volume spread of each play; setting the volume multiplier resets both to 1.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float VolumeModulationMin = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float VolumeModulationMax = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PitchMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bAllowSpatialization = true;
	// Heard the same everywhere: not placed in the world.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bIsUISound = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bOverrideAttenuation = false;
	// Used instead of the sound's own attenuation when bOverrideAttenuation is set.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSoundAttenuationSettings AttenuationOverrides;
	// Used instead of the sound's own attenuation unless bOverrideAttenuation is set.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<USoundAttenuation> AttenuationSettings;
	// Limits how many sounds under the same settings play at once (the audio device refuses more).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<USoundConcurrency> ConcurrencySettings;
	// Destroyed once it finishes playing (one-shot sounds spawned at a place).
	UPROPERTY(EditAnywhere)
	bool bAutoDestroy = false;
	UPROPERTY(EditAnywhere)
	bool bStopWhenOwnerDestroyed = true;
	// The class this component's sound plays in, instead of the sound's own.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<USoundClass> SoundClassOverride;

	// Sent when playback ends: the sound ran out, a fade-out finished, or Stop was called while playing.
	UPROPERTY(BlueprintAssignable)
	FOnAudioFinished OnAudioFinished;

	// Restarts playback from StartTime seconds at full fade volume. Without a sound nothing plays.
	void Play(float StartTime = 0.0f);
	void Stop();
	// Plays from StartTime with the fade volume rising from 0 to FadeVolumeLevel over FadeInDuration seconds.
	void FadeIn(float FadeInDuration, float FadeVolumeLevel = 1.0f, float StartTime = 0.0f);
	// Moves the fade volume to FadeVolumeLevel over FadeOutDuration seconds and then stops; a duration of 0 or less
	// stops at once. Nothing happens when it is not playing. Fades are linear in volume.
	void FadeOut(float FadeOutDuration, float FadeVolumeLevel);
	// Moves the fade volume to AdjustVolumeLevel over AdjustVolumeDuration seconds and keeps playing.
	void AdjustVolume(float AdjustVolumeDuration, float AdjustVolumeLevel);
	void SetPaused(bool bPause);
	bool IsPlaying() const { return IsActive(); }
	bool GetIsPaused() const { return bIsPaused; }
	EAudioComponentPlayState GetPlayState() const;

	// Stops what plays; the new sound starts when the old one was playing.
	void SetSound(USoundBase* NewSound);
	void SetVolumeMultiplier(float NewVolumeMultiplier)
	{
		VolumeMultiplier = NewVolumeMultiplier;
		VolumeModulationMin = 1.0f;
		VolumeModulationMax = 1.0f;
	}
	void SetPitchMultiplier(float NewPitchMultiplier) { PitchMultiplier = NewPitchMultiplier; }
	void SetUISound(bool bInUISound) { bIsUISound = bInUISound; }
	void AdjustAttenuation(const FSoundAttenuationSettings& InAttenuationSettings);

	// Seconds into the sound.
	float GetPlaybackTime() const { return PlaybackTime; }
	// The fade's current factor on the volume (1 without a fade).
	float GetFadeVolume() const { return FadeVolume; }
	// What the mixer plays: VolumeMultiplier times the fade volume, 0 while stopped or paused.
	float GetEffectiveVolume() const;
	float GetEffectivePitch() const;
	// The attenuation to hear the sound by: the overrides, the component's settings or the sound's; none for a
	// sound heard everywhere.
	const FSoundAttenuationSettings* GetAttenuationSettingsToApply() const;
	// The class override, else the sound's own class.
	USoundClass* GetSoundClass() const;
	// Names the current play (a new one at every Play); 0 while stopped.
	uint64 GetPlayId() const { return PlayId; }
	// Every component now playing, on any world, in the order they started (game thread only).
	static const TArray<UAudioComponent*>& GetPlayingComponents();

	void Activate(bool bReset = false) override;
	void Deactivate() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	void OnUnregister() override;

private:
	void StartFade(float Duration, float TargetLevel, bool bStopWhenDone);
	void AdvanceFade(float DeltaTime);
	// Ends playback; a finished sound tells its listeners and, with bAutoDestroy, destroys its component.
	enum class EStopKind : uint8
	{
		Restart,
		Finished,
		Unregistered,
	};
	void StopInternal(EStopKind Kind);

	uint64 PlayId = 0;
	float PlaybackTime = 0.0f;
	float FadeVolume = 1.0f;
	float FadeStartVolume = 1.0f;
	float FadeTargetVolume = 1.0f;
	float FadeDuration = 0.0f;
	float FadeElapsed = 0.0f;
	bool bFading = false;
	bool bFadingIn = false;
	bool bStopWhenFadeDone = false;
	bool bIsPaused = false;
};
