/*
 * A property marker with an unknown specifier, which the error must quote.
 */
#pragma once
#include "CoreUObject/Object.h"
#include "UnknownSpecifier.generated.h"

UCLASS()
class UBadSpecifier : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywher)
	int32 Value = 0;
};
