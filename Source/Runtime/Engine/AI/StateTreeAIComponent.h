#pragma once

#include "Engine/AI/StateTreeComponent.h"

#include "StateTreeAIComponent.generated.h"

// The state tree of an AI controller: its tasks read the controller and its pawn.
UCLASS(BlueprintType)
class UStateTreeAIComponent : public UStateTreeComponent
{
	GENERATED_BODY()

public:
	explicit UStateTreeAIComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
