#pragma once

#include "Engine/Assets/AnimationAsset.h"

#include "AnimSequence.generated.h"

// A keyed animation clip. Its poses stay with the renderer; what playback needs is its length and rate:
//   {"Class": "/Script/Engine.AnimSequence", "Properties": {"SequenceLength": 1.2, "RateScale": 1.0}}
UCLASS(BlueprintType)
class UAnimSequence : public UAnimationAsset
{
	GENERATED_BODY()

public:
	UAnimSequence() = default;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SequenceLength = 0.0f;
	// Multiplies the component's play rate.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float RateScale = 1.0f;

	float GetPlayLength() const override { return SequenceLength; }
	float GetRateScale() const override { return RateScale; }
};
