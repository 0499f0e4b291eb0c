#pragma once
#include "CoreUObject/Object.h"
#include "UnbalancedMarker.generated.h"

UCLASS()
class UBadParens : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, meta = (ClampMin = "0")
	int32 Value = 0;
};
