#pragma once

#include "CoreUObject/Object.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/AI/AISense.h"

#include "AISenseConfig.generated.h"

// Which actors a sense reports by their attitude to the perceiver. Without teams every actor counts as neutral.
USTRUCT(BlueprintType)
struct FAISenseAffiliationFilter
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bDetectEnemies = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bDetectNeutrals = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bDetectFriendlies = false;
};

// The settings of one sense on one perception component.
UCLASS(Abstract)
class UAISenseConfig : public UObject
{
	GENERATED_BODY()

public:
	virtual TSubclassOf<UAISense> GetSenseImplementation() const { return nullptr; }
	float GetMaxAge() const { return MaxAge; }
	void SetMaxAge(float NewMaxAge) { MaxAge = NewMaxAge; }

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FAISenseAffiliationFilter DetectionByAffiliation;

protected:
	// Seconds a stimulus is remembered after it was last sensed; 0 forever.
	UPROPERTY(EditAnywhere)
	float MaxAge = 0.0f;
};

UCLASS()
class UAISenseConfig_Sight : public UAISenseConfig
{
	GENERATED_BODY()

public:
	TSubclassOf<UAISense> GetSenseImplementation() const override { return UAISense_Sight::StaticClass(); }

	// An actor comes into sight within SightRadius and stays seen until LoseSightRadius.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SightRadius = 3000.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float LoseSightRadius = 3500.0f;
	// Half angle of the view cone around the perceiver's facing.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PeripheralVisionAngleDegrees = 90.0f;
	// A seen actor still within this distance of where it was last seen stays seen without a line of sight.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AutoSuccessRangeFromLastSeenLocation = -1.0f;
};

UCLASS()
class UAISenseConfig_Hearing : public UAISenseConfig
{
	GENERATED_BODY()

public:
	TSubclassOf<UAISense> GetSenseImplementation() const override { return UAISense_Hearing::StaticClass(); }

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float HearingRange = 3000.0f;
};
