#pragma once

#include "Engine/Assets/SoundBase.h"

#include <memory>

#include "SoundWave.generated.h"

// A sound asset of PCM samples. The stand-in content synthesises them from a tone description in the "Sound"
// section of the content file (read by the importer registered with the asset loader):
//   {"Class": "/Script/Engine.SoundWave", "Properties": {"Duration": 1.5, "bLooping": true},
//    "Sound": {"SampleRate": 22050, "NumChannels": 1, "Frequency": 220, "Amplitude": 0.25}}
// Every field of "Sound" is optional; a sound must have a positive Duration of at most MaxDuration seconds.
UCLASS(BlueprintType)
class USoundWave : public USoundBase
{
	GENERATED_BODY()

public:
	USoundWave();

	static constexpr float MaxDuration = 600.0f;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bLooping = false;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 NumChannels = 1;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 SampleRate = 22050;

	bool IsLooping() const override { return bLooping; }

	// Interleaved 16-bit samples, NumChannels per frame.
	const TArray<int16>& GetPCMData() const { return *PCMData; }
	// The same samples for the mixer, which keeps them while it plays even if the sound is resynthesised or goes.
	std::shared_ptr<const TArray<int16>> GetSharedPCMData() const { return PCMData; }
	// Fills the samples with a sine tone of Duration seconds; false with the reason for values out of range
	// (nothing changes then).
	bool SynthesizeTone(float Frequency, float Amplitude, FString& OutError);
	// Reads the "Sound" section of a content file and synthesises the samples; false with the reason when malformed.
	bool ImportFromJson(const FString& JsonText, FString& OutError);

private:
	std::shared_ptr<const TArray<int16>> PCMData = std::make_shared<const TArray<int16>>();
};
