#pragma once

#include "Core/Math/Quat.h"
#include "CoreUObject/Object.h"
#include "Engine/Assets/Skeleton.h"

#include "AnimationAsset.generated.h"

// Anything a skeletal mesh can play.
UCLASS(Abstract, BlueprintType)
class UAnimationAsset : public UObject
{
	GENERATED_BODY()

public:
	UAnimationAsset() = default;

	// The skeleton the clip animates; a mesh plays it only when it shares that skeleton.
	UPROPERTY(EditAnywhere)
	TObjectPtr<USkeleton> Skeleton;

	USkeleton* GetSkeleton() const { return Skeleton; }

	// Seconds at play rate 1.
	virtual float GetPlayLength() const { return 0.0f; }
	// Multiplies the play rate of whatever plays it.
	virtual float GetRateScale() const { return 1.0f; }
	// The bone's local rotation Time seconds into the clip; false where the clip does not move that bone.
	virtual bool GetBoneRotation(FName BoneName, float Time, FQuat& OutRotation) const { return false; }
};
