#pragma once

#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/SubclassOf.h"

#include "AISense.generated.h"

class AActor;
class UWorld;

// A kind of perception (sight, hearing). Stimuli name the sense they came from by its class.
UCLASS(Abstract)
class UAISense : public UObject
{
	GENERATED_BODY()
};

UCLASS()
class UAISense_Sight : public UAISense
{
	GENERATED_BODY()
};

UCLASS()
class UAISense_Hearing : public UAISense
{
	GENERATED_BODY()

public:
	// A sound made at NoiseLocation: every perception component of the world that hears it (within its hearing
	// range times Loudness, and within MaxRange when that is positive) perceives Instigator at the location.
	static void ReportNoiseEvent(UWorld* World, const FVector& NoiseLocation, float Loudness = 1.0f, AActor* Instigator = nullptr,
		float MaxRange = 0.0f);
};

// What a perceiver noticed of one actor through one sense.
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
	TSubclassOf<UAISense> Type;
	// False when the stimulus reports that the actor was lost (out of sight).
	UPROPERTY(BlueprintReadWrite)
	bool bSuccessfullySensed = true;

	bool WasSuccessfullySensed() const { return bSuccessfullySensed; }
};
