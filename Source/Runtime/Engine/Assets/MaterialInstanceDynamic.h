#pragma once

#include "Engine/Assets/MaterialInstance.h"

#include "MaterialInstanceDynamic.generated.h"

// A material instance made at run time whose parameters the game changes (glow, darkening, water animation).
UCLASS(BlueprintType)
class UMaterialInstanceDynamic : public UMaterialInstance
{
	GENERATED_BODY()

public:
	UMaterialInstanceDynamic() = default;

	// A new instance of ParentMaterial, owned by InOuter (the transient package when null).
	static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter);
	static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name);

	void SetScalarParameterValue(FName ParameterName, float Value) { SetScalarParameterValueInternal(ParameterName, Value); }
	void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value) { SetVectorParameterValueInternal(ParameterName, Value); }
	// The value in effect (own, else the parent chain's); 0 and black when nothing in the chain has it.
	float K2_GetScalarParameterValue(FName ParameterName) const;
	FLinearColor K2_GetVectorParameterValue(FName ParameterName) const;
	// Drops every value set on the instance, so that the parent's show again.
	void ClearParameterValues() { ClearParameterValuesInternal(); }

	using UMaterialInstance::GetScalarParameterValue;
	using UMaterialInstance::GetVectorParameterValue;
};
