#pragma once

#include "CoreUObject/Object.h"

#include "AudioTestTypes.generated.h"

// Counts the end-of-playback notifications of the audio components bound to it.
UCLASS()
class UAudioTestFinishedListener : public UObject
{
	GENERATED_BODY()

public:
	UAudioTestFinishedListener() = default;

	UFUNCTION()
	void HandleFinished() { ++FinishedCount; }

	int32 FinishedCount = 0;
};
