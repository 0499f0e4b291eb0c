/*
 * Gives each game instance two sound classes and one mix, and keeps them attached to the audio
 * device of the world in play. A one-shot goes from the spawners to RouteAudioComponent, which
 * picks its class, and on to ApplyPersonalMix, which binds the device if needed and sends the
 * volumes that changed. The bound device and the two applied volumes form one state: they are
 * reset together, so a new device receives both volumes afresh.
 */
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"

#include "Audio/AudioDevice.h"
#include "Audio/AudioDeviceManager.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/SoundAttenuation.h"
#include "Engine/Assets/SoundClass.h"
#include "Engine/Assets/SoundMix.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

namespace
{
// The user's value clamped to 0..1, or the fallback without settings or a number.
float ReadVolume(const UOstrelGameUserSettings* Settings, float UOstrelGameUserSettings::*Field, float Fallback)
{
	const float Value = Settings ? Settings->*Field : Fallback;
	// A value of 1.7 becomes 1, but a NaN or infinity yields the fallback instead of an end of the
	// range.
	return FMath::IsFinite(Value) ? FMath::Clamp(Value, 0.0f, 1.0f) : Fallback;
}

FSoundClassAdjuster MakePersonalAdjuster(USoundClass* SoundClass)
{
	// Everything is neutral here; the player's volume arrives later as an override on the class,
	// so the mix by itself changes nothing.
	FSoundClassAdjuster Adjuster;
	Adjuster.SoundClassObject = SoundClass;
	Adjuster.VolumeAdjuster = 1.0f;
	Adjuster.PitchAdjuster = 1.0f;
	Adjuster.LowPassFilterFrequency = 20000.0f;
	Adjuster.bApplyToChildren = true;
	Adjuster.VoiceCenterChannelVolumeAdjuster = 1.0f;
	return Adjuster;
}
} // namespace

void UOstrelAudioSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Made even if the next call returns early for want of a world or device, so the getters and
	// routed components have real classes.
	EnsurePersonalMix();
	ApplyPersonalMix(GetWorld());
}

void UOstrelAudioSubsystem::Deinitialize()
{
	// Released first, while the mix and classes are still there to be taken off the device.
	ReleasePersonalMix();
	Super::Deinitialize();
}

void UOstrelAudioSubsystem::EnsurePersonalMix()
{
	// The mix is the last of the three objects to be made, so its presence stands for all of them.
	if (PersonalMix)
	{
		return;
	}
	AmbienceClass = NewObject<USoundClass>(this, FName(TEXT("PersonalAmbience")), RF_Transient);
	EffectsClass = NewObject<USoundClass>(this, FName(TEXT("PersonalEffects")), RF_Transient);
	PersonalMix = NewObject<USoundMix>(this, FName(TEXT("PersonalAudioMix")), RF_Transient);
	PersonalMix->FadeInTime = VolumeFadeTime;
	PersonalMix->FadeOutTime = VolumeFadeTime;
	// A negative duration sets no end, so the mix stays until ReleasePersonalMix pops it.
	PersonalMix->Duration = -1.0f;
	PersonalMix->SoundClassEffects = {MakePersonalAdjuster(AmbienceClass), MakePersonalAdjuster(EffectsClass)};
}

void UOstrelAudioSubsystem::ApplyPersonalMix(UWorld* World)
{
	if (!World || World->GetNetMode() == NM_DedicatedServer || !FAudioDeviceManager::Get())
	{
		return;
	}
	const FAudioDeviceHandle WorldDevice = World->GetAudioDevice();
	FAudioDevice* Device = WorldDevice.GetAudioDevice();
	if (!Device)
	{
		return;
	}
	EnsurePersonalMix();
	// Also true when the bound device has gone, as its handle is then no longer valid.
	if (!BoundDevice.IsValid() || !(BoundDevice == WorldDevice))
	{
		// Besides clearing the old device, this sets the applied volumes to -1. No volume in 0..1
		// equals that, so both overrides below are sent to the new device.
		ReleasePersonalMix();
		BoundDevice = WorldDevice;
		Device->RegisterSoundClass(AmbienceClass);
		Device->RegisterSoundClass(EffectsClass);
		Device->PushSoundMixModifier(PersonalMix);
	}
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	const float Ambience = ReadVolume(Settings, &UOstrelGameUserSettings::AmbienceVolume, DefaultAmbienceVolume);
	const float Effects = ReadVolume(Settings, &UOstrelGameUserSettings::EffectsVolume, DefaultEffectsVolume);
	// Sending an override only on a change lets this run for each routed sound without restarting
	// the fade. With 0.7 applied, another 0.7 does nothing, while 0.4 starts one fade of 0.1 s.
	if (Ambience != AppliedAmbienceVolume)
	{
		Device->SetSoundMixClassOverride(PersonalMix, AmbienceClass, Ambience, 1.0f, VolumeFadeTime, true);
	}
	if (Effects != AppliedEffectsVolume)
	{
		Device->SetSoundMixClassOverride(PersonalMix, EffectsClass, Effects, 1.0f, VolumeFadeTime, true);
	}
	AppliedAmbienceVolume = Ambience;
	AppliedEffectsVolume = Effects;
}

void UOstrelAudioSubsystem::ReleasePersonalMix()
{
	// A device that went with its world has nothing left to take off.
	if (FAudioDevice* Device = BoundDevice.GetAudioDevice())
	{
		// The reverse of binding: the mix goes before the classes it refers to.
		Device->PopSoundMixModifier(PersonalMix);
		Device->UnregisterSoundClass(AmbienceClass);
		Device->UnregisterSoundClass(EffectsClass);
	}
	// Reset even when the device is already gone, so the next apply binds from scratch.
	BoundDevice.Reset();
	AppliedAmbienceVolume = -1.0f;
	AppliedEffectsVolume = -1.0f;
}

void UOstrelAudioSubsystem::RouteAudioComponent(UAudioComponent* Component, bool bEffects)
{
	UWorld* World = Component ? Component->GetWorld() : nullptr;
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	UOstrelAudioSubsystem* Subsystem = GameInstance ? GameInstance->GetSubsystem<UOstrelAudioSubsystem>() : nullptr;
	// A subsystem is found only through a world, so World is not null once the first test has
	// passed.
	if (!Subsystem || World->GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	Subsystem->EnsurePersonalMix();
	// Takes effect for a sound about to start, which is why the spawner routes before it plays.
	Component->SoundClassOverride = bEffects ? Subsystem->EffectsClass : Subsystem->AmbienceClass;
	Subsystem->ApplyPersonalMix(World);
}

UAudioComponent* UOstrelAudioSubsystem::SpawnRoutedSoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound,
	const FVector& Location, const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime,
	USoundAttenuation* AttenuationSettings, USoundConcurrency* ConcurrencySettings, bool bEffects)
{
	UWorld* World = Sound && WorldContextObject && FAudioDeviceManager::Get() ? WorldContextObject->GetWorld() : nullptr;
	if (!World || !World->AllowAudioPlayback() || World->GetNetMode() == NM_DedicatedServer)
	{
		return nullptr;
	}
	// Held by the world rather than the actor that asked, so a one-shot outlives an actor destroyed as it plays.
	FAudioDevice* Device = World->GetAudioDevice().GetAudioDevice();
	UAudioComponent* Component = Device ? Device->CreateComponent(Sound, nullptr, AttenuationSettings, ConcurrencySettings) : nullptr;
	if (!Component)
	{
		return nullptr;
	}
	Component->SetWorldLocationAndRotation(Location, Rotation);
	Component->SetVolumeMultiplier(VolumeMultiplier);
	Component->SetPitchMultiplier(PitchMultiplier);
	const FSoundAttenuationSettings* Attenuation = Component->GetAttenuationSettingsToApply();
	// Without attenuation settings the sound is not spatialised, although it has a location.
	Component->bAllowSpatialization = Attenuation && Attenuation->bSpatialize;
	Component->bIsUISound = !World->IsGameWorld();
	// The component destroys itself when the sound ends, so a caller must not rely on the returned
	// pointer after that.
	Component->bAutoDestroy = true;
	Component->bStopWhenOwnerDestroyed = false;
	RouteAudioComponent(Component, bEffects);
	Component->Play(StartTime);
	return Component;
}

UAudioComponent* UOstrelAudioSubsystem::SpawnEffectAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
	const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime, USoundAttenuation* AttenuationSettings,
	USoundConcurrency* ConcurrencySettings)
{
	return SpawnRoutedSoundAtLocation(WorldContextObject, Sound, Location, Rotation, VolumeMultiplier, PitchMultiplier, StartTime,
		AttenuationSettings, ConcurrencySettings, true);
}

UAudioComponent* UOstrelAudioSubsystem::PlayEffectAtLocation(
	const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location, float VolumeMultiplier, float PitchMultiplier)
{
	// Passes no attenuation or concurrency of its own, starts at the beginning and, through
	// SpawnEffectAtLocation, lands in the effects class.
	return SpawnEffectAtLocation(WorldContextObject, Sound, Location, FRotator::ZeroRotator, VolumeMultiplier, PitchMultiplier, 0.0f, nullptr);
}
