#pragma once

#include "Engine/Assets/MaterialInterface.h"

#include "Material.generated.h"

// A material asset. Its shading graph stays with the renderer; what the game sees are its parameters with their
// defaults, read from the content file:
//   {"Class": "/Script/Engine.Material", "Properties": {"ScalarParameters": {"EmissiveMultiplier": 1.0},
//    "VectorParameters": {"BaseColor": {"R": 1, "G": 0.9, "B": 0.7, "A": 1}}}}
UCLASS(BlueprintType)
class UMaterial : public UMaterialInterface
{
	GENERATED_BODY()

public:
	UMaterial() = default;

	UPROPERTY(EditAnywhere)
	TMap<FName, float> ScalarParameters;
	UPROPERTY(EditAnywhere)
	TMap<FName, FLinearColor> VectorParameters;

	UMaterial* GetMaterial() override { return this; }
	const UMaterial* GetMaterial() const override { return this; }
	bool GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue) const override;
	bool GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue) const override;
};
