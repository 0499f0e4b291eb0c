#pragma once

#include "CoreUObject/Object.h"

#include "SoundClass.generated.h"

// A group of sounds whose volume is set together (music, ambience, effects); an audio component joins one by its
// sound class override.
UCLASS(BlueprintType)
class USoundClass : public UObject
{
	GENERATED_BODY()

public:
	USoundClass() = default;
};
