#pragma once

#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Engine/Assets/AnimationAsset.h"

#include "AnimSequence.generated.h"

// One bone's keyed local rotation over a clip: the keys are spread evenly over its length and the last blends back
// into the first, as a cycle does. The rotation replaces the bone's reference rotation while the clip plays.
USTRUCT(BlueprintType)
struct FAnimBoneTrack
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName BoneName;
	UPROPERTY(EditAnywhere)
	TArray<FRotator> RotationKeys;
};

// A keyed animation clip: its length, its rate, and the bone tracks that pose a mesh as it plays:
//   {"Class": "/Script/Engine.AnimSequence", "Properties": {"SequenceLength": 1.2, "RateScale": 1.0,
//    "BoneTracks": [{"BoneName": "LeftUpLeg", "RotationKeys": ["(Pitch=0,Yaw=0,Roll=20)", "(Pitch=0,Yaw=0,Roll=-20)"]}]}}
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
	UPROPERTY(EditAnywhere)
	TArray<FAnimBoneTrack> BoneTracks;

	float GetPlayLength() const override { return SequenceLength; }
	float GetRateScale() const override { return RateScale; }
	bool GetBoneRotation(FName BoneName, float Time, FQuat& OutRotation) const override;
};
