#pragma once

#include "Engine/GameFramework/Actor.h"

#include "Info.generated.h"

// An actor that holds information rather than sitting in the scene: no root component, no tick by default.
UCLASS(Abstract, NotPlaceable)
class AInfo : public AActor
{
	GENERATED_BODY()

public:
	explicit AInfo(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
