/*
 * Answers parameter lookups from the material's own maps, which ends the search that an instance
 * passes up its parent chain; a miss leaves OutValue untouched.
 */
#include "Engine/Assets/Material.h"

bool UMaterial::GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue) const
{
	if (const float* Value = ScalarParameters.Find(ParameterInfo.Name))
	{
		OutValue = *Value;
		return true;
	}
	return false;
}

bool UMaterial::GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue) const
{
	if (const FLinearColor* Value = VectorParameters.Find(ParameterInfo.Name))
	{
		OutValue = *Value;
		return true;
	}
	return false;
}
