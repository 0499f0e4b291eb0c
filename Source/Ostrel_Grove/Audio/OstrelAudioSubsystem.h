#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/GameFramework/GameInstanceSubsystem.h"

#include "OstrelAudioSubsystem.generated.h"

class UAudioComponent;
class USoundAttenuation;
class USoundBase;
class USoundClass;

// The game's own sound output: one-shot sounds placed in the world for the player who hears them.
UCLASS()
class UOstrelAudioSubsystem : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UOstrelAudioSubsystem() = default;

	// A sound spawned at a place and played from StartTime; none without a sound or a world, and on a dedicated
	// server, where nobody listens. With bAutoDestroy the component goes when the sound has finished.
	static UAudioComponent* SpawnRoutedSoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
		const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime, USoundAttenuation* AttenuationSettings,
		bool bAutoDestroy);
	// A one-shot effect placed and started as asked; it goes when it has finished.
	static UAudioComponent* SpawnEffectAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
		const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime, USoundAttenuation* AttenuationSettings);
	// A one-shot effect at a place.
	static UAudioComponent* PlayEffectAtLocation(
		const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location, float VolumeMultiplier, float PitchMultiplier);
	// Puts a component in the player's own effects (bEffects) or ambience class, so the player's volume settings
	// apply to it. Nothing for a null component, without a world, game instance or this subsystem, and on a
	// dedicated server.
	static void RouteAudioComponent(UAudioComponent* Component, bool bEffects);

	USoundClass* GetPersonalEffectsClass() const { return PersonalEffectsClass; }
	USoundClass* GetPersonalAmbienceClass() const { return PersonalAmbienceClass; }

private:
	// Made once, on the first sound routed.
	void EnsurePersonalSoundClasses();

	UPROPERTY()
	TObjectPtr<USoundClass> PersonalEffectsClass;
	UPROPERTY()
	TObjectPtr<USoundClass> PersonalAmbienceClass;
};
