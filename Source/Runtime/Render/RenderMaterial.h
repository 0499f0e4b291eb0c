#pragma once

#include "Core/Math/Color.h"
#include "Render/DistantLighting.h"

class UMaterialInterface;

// What the renderer draws a surface with, read from a material's parameters by their names in the content files:
// "BaseColor", "EmissiveColor" times "EmissiveMultiplier", "Roughness", "Metallic", "Specular", "Opacity"; a material
// with "WaterOpacity" is a water surface, tinted by "WaterTintColor" and "DeepWaterColor" and moved by "WaveSpeed",
// "WaveScale" and "NormalIntensity". Values a material does not have keep the defaults below.
struct FRenderMaterial
{
	FLinearColor BaseColor = FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
	FLinearColor Emissive = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	float Roughness = 0.5f;
	float Metallic = 0.0f;
	float Specular = 0.5f;
	float Opacity = 1.0f;

	bool bWater = false;
	FLinearColor DeepColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	float WaveSpeed = 0.0f;
	float WaveScale = 1.0f;
	float NormalIntensity = 0.0f;
	float FresnelPower = 5.0f;

	FRenderDistantLight Distant;

	// Null draws the engine's default grey.
	static FRenderMaterial Resolve(const UMaterialInterface* Material);

	// Drawn after the opaque surfaces, blended over them.
	bool IsTranslucent() const { return bWater || Opacity < 1.0f; }
};
