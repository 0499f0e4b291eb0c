#pragma once

#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "CoreUObject/Object.h"

#include "AIPerceptionTypes.generated.h"

// One thing a sense noticed of an actor: where and how strongly, and whether it was sensed or lost.
USTRUCT(BlueprintType)
struct FAIStimulus
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadWrite)
	float Age = 0.0f;
	UPROPERTY(BlueprintReadWrite)
	float Strength = 1.0f;
	// Where the stimulus came from, and where the one who sensed it was.
	UPROPERTY(BlueprintReadWrite)
	FVector StimulusLocation = FVector::ZeroVector;
	UPROPERTY(BlueprintReadWrite)
	FVector ReceiverLocation = FVector::ZeroVector;
	UPROPERTY(BlueprintReadWrite)
	FName Tag;
	UPROPERTY(BlueprintReadWrite)
	bool bSuccessfullySensed = true;

	bool WasSuccessfullySensed() const { return bSuccessfullySensed; }
};
