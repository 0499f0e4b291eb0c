#pragma once

#include "CoreUObject/Object.h"

#include "PhysicalMaterial.generated.h"

// Surface properties a primitive can override; hits that ask for physical materials hand it back.
UCLASS(BlueprintType)
class UPhysicalMaterial : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere)
	float Friction = 0.7f;
	UPROPERTY(EditAnywhere)
	float Restitution = 0.3f;
	UPROPERTY(EditAnywhere)
	float Density = 1.0f;
};
