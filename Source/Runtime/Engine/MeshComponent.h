#pragma once

#include "Engine/PrimitiveComponent.h"

#include "MeshComponent.generated.h"

// A primitive drawn from a mesh asset; the mesh kinds (static, skeletal) derive from it.
UCLASS(Abstract)
class UMeshComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	explicit UMeshComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
