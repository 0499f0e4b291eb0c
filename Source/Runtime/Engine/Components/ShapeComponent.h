#pragma once

#include "Engine/Components/PrimitiveComponent.h"

#include "ShapeComponent.generated.h"

// A primitive with a simple analytic shape (capsule, box, sphere), used for collision rather than drawing.
UCLASS(Abstract)
class UShapeComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	explicit UShapeComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
