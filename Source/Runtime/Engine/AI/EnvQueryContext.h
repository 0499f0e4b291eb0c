#pragma once

#include "CoreUObject/Object.h"
#include "Engine/AI/EnvQueryTypes.h"

#include "EnvQueryContext.generated.h"

// Names what a query measures against (its querier, a target...): the data it provides for one query.
UCLASS(Abstract)
class UEnvQueryContext : public UObject
{
	GENERATED_BODY()

public:
	UEnvQueryContext() = default;

	virtual void ProvideContext(FEnvQueryInstance& QueryInstance, FEnvQueryContextData& ContextData) const {}
};
