#pragma once

#include "Core/Array.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/Assets/SoundClass.h"

#include "SoundMix.generated.h"

// How a mix changes one sound class while it is active.
USTRUCT(BlueprintType)
struct FSoundClassAdjuster
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<USoundClass> SoundClassObject;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float VolumeAdjuster = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PitchAdjuster = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float LowPassFilterFrequency = 20000.0f;
	// The adjustment also reaches the classes below this one.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bApplyToChildren = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float VoiceCenterChannelVolumeAdjuster = 1.0f;
};

// A set of class adjustments pushed onto an audio device: it fades in over FadeInTime when pushed and out over
// FadeOutTime when popped (or when Duration seconds have passed, unless Duration is negative).
UCLASS(BlueprintType)
class USoundMix : public UObject
{
	GENERATED_BODY()

public:
	USoundMix();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FadeInTime = 0.2f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FadeOutTime = 0.2f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Duration = -1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TArray<FSoundClassAdjuster> SoundClassEffects;

	uint32 GetAudioId() const { return AudioId; }

private:
	uint32 AudioId = 0;
};
