/*
 * Creates instances at run time and wraps the inherited lookups in getters that return a value
 * instead of success or failure.
 */
#include "Engine/Assets/MaterialInstanceDynamic.h"

#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter)
{
	return Create(ParentMaterial, InOuter, NAME_None);
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name)
{
	UObject* Outer = InOuter ? InOuter : GetTransientPackage();
	UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(Outer, Name);
	Instance->Parent = ParentMaterial;
	return Instance;
}

float UMaterialInstanceDynamic::K2_GetScalarParameterValue(FName ParameterName) const
{
	// A failed lookup leaves Value as it is, so this initial 0 is the result for an unknown
	// parameter.
	float Value = 0.0f;
	GetScalarParameterValue(ParameterName, Value);
	return Value;
}

FLinearColor UMaterialInstanceDynamic::K2_GetVectorParameterValue(FName ParameterName) const
{
	// The fallback's alpha is 0 too, so it is transparent black.
	FLinearColor Value(0.0f, 0.0f, 0.0f, 0.0f);
	GetVectorParameterValue(ParameterName, Value);
	return Value;
}
