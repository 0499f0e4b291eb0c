#pragma once

#include "Engine/GameFramework/Actor.h"

#include "Volume.generated.h"

// An actor that stands for a region of space; its box is its bounds.
UCLASS(Abstract)
class AVolume : public AActor
{
	GENERATED_BODY()

public:
	explicit AVolume(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
