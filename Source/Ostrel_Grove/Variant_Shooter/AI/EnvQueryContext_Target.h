#pragma once

#include "Engine/AI/EnvQueryContext.h"

#include "EnvQueryContext_Target.generated.h"

// The enemy a shooter enemy is fighting, for its environment queries: its current enemy, or the controller itself
// while it has none.
UCLASS()
class UEnvQueryContext_Target : public UEnvQueryContext
{
	GENERATED_BODY()

public:
	UEnvQueryContext_Target() = default;

	void ProvideContext(FEnvQueryInstance& QueryInstance, FEnvQueryContextData& ContextData) const override;
};
