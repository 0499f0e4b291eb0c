#pragma once

#include "Core/Math/Color.h"
#include "Engine/Components/PrimitiveComponent.h"

#include "ArrowComponent.generated.h"

// An arrow along the component's forward direction that shows designers which way something faces. It has no
// collision and is hidden in game.
UCLASS(BlueprintType)
class UArrowComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	explicit UArrowComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere)
	FColor ArrowColor = FColor(255, 0, 0, 255);
	UPROPERTY(EditAnywhere)
	float ArrowSize = 1.0f;
	UPROPERTY(EditAnywhere)
	float ArrowLength = 80.0f;
};
