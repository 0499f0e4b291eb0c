#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/GameFramework/GameInstanceSubsystem.h"
#include "Engine/World/AudioDeviceHandle.h"

#include "OstrelAudioSubsystem.generated.h"

class UAudioComponent;
class USoundAttenuation;
class USoundBase;
class USoundClass;
class USoundConcurrency;
class USoundMix;

// The player's own sound mix: world sound split into ambience and effects, each at the volume the player chose,
// and the spawners every one-shot world sound of the game plays through. The two classes and the mix live as long as
// the game instance; they are bound to the audio device of the world being played and move with a travel to another
// device. Voice and menu music are not routed here; the overall volume acts on the whole device.
UCLASS()
class UOstrelAudioSubsystem : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UOstrelAudioSubsystem() = default;

	// Used where the user settings are missing or hold no number.
	static constexpr float DefaultAmbienceVolume = 0.7f;
	static constexpr float DefaultEffectsVolume = 1.0f;
	// The time a volume change fades over.
	static constexpr float VolumeFadeTime = 0.1f;

	bool ShouldCreateSubsystem(UObject* Outer) const override { return true; }
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Makes the two classes and the mix once.
	void EnsurePersonalMix();
	// Binds the classes and the mix to the world's audio device (moving them from another device) and applies the
	// player's ambience and effects volumes where they changed. Nothing for a null world, on a dedicated server,
	// where sound is off or the world has no device.
	void ApplyPersonalMix(UWorld* World);
	// The binding step of ApplyPersonalMix, under the name the audio checks use.
	void BindToWorldAudioDevice(UWorld* World) { ApplyPersonalMix(World); }
	// Takes the mix and the classes off the bound device and forgets the applied volumes.
	void ReleasePersonalMix();

	// A sound spawned at a place like the engine's sound at a location, destroyed when it finishes, in the player's
	// effects (bEffects) or ambience; none without a sound, context or world, where sound is off, the world plays no
	// audio, on a dedicated server, or when the device refuses it.
	static UAudioComponent* SpawnRoutedSoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
		const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime, USoundAttenuation* AttenuationSettings,
		USoundConcurrency* ConcurrencySettings, bool bEffects);
	// A one-shot effect placed and started as asked.
	static UAudioComponent* SpawnEffectAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
		const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime, USoundAttenuation* AttenuationSettings,
		USoundConcurrency* ConcurrencySettings = nullptr);
	// A one-shot effect at a place.
	static UAudioComponent* PlayEffectAtLocation(
		const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location, float VolumeMultiplier, float PitchMultiplier);
	// Puts a component in the player's own effects (bEffects) or ambience class, so the player's volume settings
	// apply to it, and binds the mix to its world's device. Nothing for a null component, without a world, game
	// instance or this subsystem, and on a dedicated server.
	static void RouteAudioComponent(UAudioComponent* Component, bool bEffects);

	USoundClass* GetPersonalAmbienceClass() const { return AmbienceClass; }
	USoundClass* GetPersonalEffectsClass() const { return EffectsClass; }
	USoundMix* GetPersonalMix() const { return PersonalMix; }
	const FAudioDeviceHandle& GetBoundAudioDevice() const { return BoundDevice; }
	// -1 until a volume was applied to the bound device.
	float GetAppliedAmbienceVolume() const { return AppliedAmbienceVolume; }
	float GetAppliedEffectsVolume() const { return AppliedEffectsVolume; }

private:
	UPROPERTY(Transient)
	TObjectPtr<USoundClass> AmbienceClass;
	UPROPERTY(Transient)
	TObjectPtr<USoundClass> EffectsClass;
	UPROPERTY(Transient)
	TObjectPtr<USoundMix> PersonalMix;

	FAudioDeviceHandle BoundDevice;
	float AppliedAmbienceVolume = -1.0f;
	float AppliedEffectsVolume = -1.0f;
};
