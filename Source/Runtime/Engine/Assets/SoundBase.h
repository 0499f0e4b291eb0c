#pragma once

#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/Assets/SoundAttenuation.h"
#include "Engine/Assets/SoundClass.h"

#include "SoundBase.generated.h"

// Anything that can be played as a sound. Duration is in seconds at pitch 1.
UCLASS(Abstract, BlueprintType)
class USoundBase : public UObject
{
	GENERATED_BODY()

public:
	USoundBase() = default;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float Duration = 0.0f;
	// The class the sound plays in unless its audio component names another.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<USoundClass> SoundClassObject;
	// How the sound fades with distance unless its audio component names other settings; none: heard everywhere.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<USoundAttenuation> AttenuationSettings;

	virtual float GetDuration() const { return Duration; }
	// A looping sound plays until it is stopped.
	virtual bool IsLooping() const { return false; }
};
