/*
 * Turns a material's named parameters into the plain values a surface is drawn with. Resolve
 * starts from the struct's defaults, lets found parameters overwrite them, adds the water set
 * where one marker parameter exists, and clamps last.
 */
#include "Render/RenderMaterial.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInterface.h"

namespace
{
void ReadScalar(const UMaterialInterface& Material, const TCHAR* Name, float& InOutValue)
{
	// The returned success flag is dropped: InOutValue goes in holding the default, which stands
	// when the parameter is missing.
	Material.GetScalarParameterValue(FMaterialParameterInfo(Name), InOutValue);
}

void ReadVector(const UMaterialInterface& Material, const TCHAR* Name, FLinearColor& InOutValue)
{
	Material.GetVectorParameterValue(FMaterialParameterInfo(Name), InOutValue);
}
} // namespace

FRenderMaterial FRenderMaterial::Resolve(const UMaterialInterface* Material)
{
	FRenderMaterial Result;
	if (!Material)
	{
		return Result;
	}
	ReadVector(*Material, TEXT("BaseColor"), Result.BaseColor);
	ReadScalar(*Material, TEXT("Roughness"), Result.Roughness);
	ReadScalar(*Material, TEXT("Metallic"), Result.Metallic);
	ReadScalar(*Material, TEXT("Specular"), Result.Specular);
	ReadScalar(*Material, TEXT("Opacity"), Result.Opacity);

	FLinearColor EmissiveColor(0.0f, 0.0f, 0.0f, 1.0f);
	float EmissiveMultiplier = 1.0f;
	ReadVector(*Material, TEXT("EmissiveColor"), EmissiveColor);
	ReadScalar(*Material, TEXT("EmissiveMultiplier"), EmissiveMultiplier);
	// A negative multiplier counts as 0, so a surface cannot take light away; alpha is then reset
	// because the product may have scaled it.
	Result.Emissive = EmissiveColor * FMath::Max(EmissiveMultiplier, 0.0f);
	Result.Emissive.A = 1.0f;

	float WaterOpacity = 1.0f;
	if (Material->GetScalarParameterValue(FMaterialParameterInfo(TEXT("WaterOpacity")), WaterOpacity))
	{
		Result.bWater = true;
		Result.Opacity = WaterOpacity;
		// Copied before the tint overwrites BaseColor, so water without a deep colour falls back
		// to the material's own base colour.
		Result.DeepColor = Result.BaseColor;
		ReadVector(*Material, TEXT("WaterTintColor"), Result.BaseColor);
		ReadVector(*Material, TEXT("DeepWaterColor"), Result.DeepColor);
		ReadScalar(*Material, TEXT("WaveSpeed"), Result.WaveSpeed);
		ReadScalar(*Material, TEXT("WaveScale"), Result.WaveScale);
		ReadScalar(*Material, TEXT("NormalIntensity"), Result.NormalIntensity);
		ReadScalar(*Material, TEXT("FresnelPower"), Result.FresnelPower);
	}
	Result.Distant = FRenderDistantLight::FromMaterial(Material);
	// Clamped after the water branch so that WaterOpacity is covered too.
	Result.Roughness = FMath::Clamp(Result.Roughness, 0.02f, 1.0f);
	Result.Metallic = FMath::Clamp(Result.Metallic, 0.0f, 1.0f);
	Result.Opacity = FMath::Clamp(Result.Opacity, 0.0f, 1.0f);
	return Result;
}
