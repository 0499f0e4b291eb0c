#pragma once

#include "Engine/Assets/AnimationAsset.h"

#include "AnimMontage.generated.h"

// An animation played on demand over a mesh's running animation (a weapon's firing motion): its length and rate.
UCLASS(BlueprintType)
class UAnimMontage : public UAnimationAsset
{
	GENERATED_BODY()

public:
	UAnimMontage() = default;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SequenceLength = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float RateScale = 1.0f;

	float GetPlayLength() const override { return SequenceLength; }
	float GetRateScale() const override { return RateScale; }
};
