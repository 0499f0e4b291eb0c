#pragma once

#include "CoreUObject/Object.h"

#include "SoundConcurrency.generated.h"

USTRUCT(BlueprintType)
struct FSoundConcurrencySettings
{
	GENERATED_BODY()

	// Sounds that may play at once under these settings; a new one beyond them is refused.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 MaxCount = 16;
};

// Limits how many sounds of a kind play at once; sounds that name the same asset count together.
UCLASS(BlueprintType)
class USoundConcurrency : public UObject
{
	GENERATED_BODY()

public:
	USoundConcurrency() = default;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSoundConcurrencySettings Concurrency;
};
