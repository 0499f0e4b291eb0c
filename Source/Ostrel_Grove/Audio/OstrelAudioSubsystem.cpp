#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"

#include "Engine/Assets/SoundAttenuation.h"
#include "Engine/Assets/SoundClass.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/World/WorldSettings.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/World.h"

UAudioComponent* UOstrelAudioSubsystem::SpawnRoutedSoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound,
	const FVector& Location, const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime,
	USoundAttenuation* AttenuationSettings, bool bAutoDestroy)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	AActor* Holder = World ? World->GetWorldSettings(false, false) : nullptr;
	if (!Sound || !Holder || World->GetNetMode() == NM_DedicatedServer)
	{
		return nullptr;
	}
	UAudioComponent* Component = NewObject<UAudioComponent>(Holder);
	Component->SetSound(Sound);
	Component->SetVolumeMultiplier(VolumeMultiplier);
	Component->SetPitchMultiplier(PitchMultiplier);
	Component->bAutoDestroy = bAutoDestroy;
	if (AttenuationSettings)
	{
		Component->bOverrideAttenuation = true;
		Component->AttenuationOverrides = AttenuationSettings->Attenuation;
	}
	Component->SetWorldLocationAndRotation(Location, Rotation);
	Component->RegisterComponent();
	Component->Play(StartTime);
	return Component;
}

UAudioComponent* UOstrelAudioSubsystem::SpawnEffectAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
	const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime, USoundAttenuation* AttenuationSettings)
{
	return SpawnRoutedSoundAtLocation(WorldContextObject, Sound, Location, Rotation, VolumeMultiplier, PitchMultiplier, StartTime, AttenuationSettings, true);
}

UAudioComponent* UOstrelAudioSubsystem::PlayEffectAtLocation(
	const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location, float VolumeMultiplier, float PitchMultiplier)
{
	return SpawnEffectAtLocation(WorldContextObject, Sound, Location, FRotator::ZeroRotator, VolumeMultiplier, PitchMultiplier, 0.0f, nullptr);
}

void UOstrelAudioSubsystem::RouteAudioComponent(UAudioComponent* Component, bool bEffects)
{
	UWorld* World = Component ? Component->GetWorld() : nullptr;
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	UOstrelAudioSubsystem* Subsystem = GameInstance ? GameInstance->GetSubsystem<UOstrelAudioSubsystem>() : nullptr;
	if (!Subsystem || World->GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	Subsystem->EnsurePersonalSoundClasses();
	Component->SoundClassOverride = bEffects ? Subsystem->PersonalEffectsClass : Subsystem->PersonalAmbienceClass;
}

void UOstrelAudioSubsystem::EnsurePersonalSoundClasses()
{
	if (!PersonalEffectsClass)
	{
		PersonalEffectsClass = NewObject<USoundClass>(this, FName(TEXT("PersonalEffects")));
	}
	if (!PersonalAmbienceClass)
	{
		PersonalAmbienceClass = NewObject<USoundClass>(this, FName(TEXT("PersonalAmbience")));
	}
}
