#pragma once

#include "CoreUObject/Object.h"

#include "EnvQueryItemType.generated.h"

// The kind of the items a query or context deals in.
UCLASS(Abstract)
class UEnvQueryItemType : public UObject
{
	GENERATED_BODY()

public:
	UEnvQueryItemType() = default;
};
