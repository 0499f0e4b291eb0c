#pragma once

#include "Core/Math/Color.h"
#include "CoreUObject/Object.h"

#include "MaterialInterface.generated.h"

class UMaterial;

// Names one parameter of a material.
USTRUCT(BlueprintType)
struct FMaterialParameterInfo
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name;

	FMaterialParameterInfo() = default;
	FMaterialParameterInfo(FName InName) : Name(InName) {}
	FMaterialParameterInfo(const TCHAR* InName) : Name(InName) {}
};

// Anything a surface can be drawn with: a material or an instance of one. Parameters are looked up by name; an
// instance answers with its own value where it sets one and its parent's otherwise.
UCLASS(Abstract, BlueprintType)
class UMaterialInterface : public UObject
{
	GENERATED_BODY()

public:
	UMaterialInterface() = default;

	// The material at the root of the parent chain; null for an instance without one.
	virtual UMaterial* GetMaterial() { return nullptr; }
	virtual const UMaterial* GetMaterial() const { return nullptr; }

	// False (and OutValue untouched) when no material in the chain has the parameter.
	virtual bool GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue) const { return false; }
	virtual bool GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue) const { return false; }
};
