#pragma once

#include "CoreUObject/Object.h"

#include "SoundClass.generated.h"

// The volume and pitch a sound class gives its sounds before any mix adjusts them.
USTRUCT(BlueprintType)
struct FSoundClassProperties
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Volume = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Pitch = 1.0f;
};

// A group of sounds whose volume is set together (music, ambience, effects); an audio component joins one by its
// sound class override. A class under a parent also takes the parent's properties and, where a mix says so, the
// mix's adjustment of the parent.
UCLASS(BlueprintType)
class USoundClass : public UObject
{
	GENERATED_BODY()

public:
	USoundClass();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSoundClassProperties Properties;
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundClass> ParentClass;

	// Names this class to the audio thread, which never touches the object itself. Unique for the process.
	uint32 GetAudioId() const { return AudioId; }

private:
	uint32 AudioId = 0;
};
