#pragma once

#include "CoreUObject/Object.h"

#include "AnimationAsset.generated.h"

// Anything a skeletal mesh can play.
UCLASS(Abstract, BlueprintType)
class UAnimationAsset : public UObject
{
	GENERATED_BODY()

public:
	UAnimationAsset() = default;

	// Seconds at play rate 1.
	virtual float GetPlayLength() const { return 0.0f; }
	// Multiplies the play rate of whatever plays it.
	virtual float GetRateScale() const { return 1.0f; }
};
