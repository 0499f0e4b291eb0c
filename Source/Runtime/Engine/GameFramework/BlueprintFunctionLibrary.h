#pragma once

#include "CoreUObject/Object.h"

#include "BlueprintFunctionLibrary.generated.h"

// The base of classes that only hold static functions.
UCLASS(Abstract)
class UBlueprintFunctionLibrary : public UObject
{
	GENERATED_BODY()

public:
	UBlueprintFunctionLibrary() = default;
};
