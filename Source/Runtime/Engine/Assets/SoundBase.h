#pragma once

#include "CoreUObject/Object.h"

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

	virtual float GetDuration() const { return Duration; }
	// A looping sound plays until it is stopped.
	virtual bool IsLooping() const { return false; }
};
