#include "Render/DistantLighting.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Render/RenderScene.h"

namespace
{
constexpr float Pi = 3.14159265358979f;
// The share of the light around the viewer a distant surface shows: its average cosine to the lights and what comes
// back from its room.
constexpr float DistantShare = 0.4f;
// The light is taken at the floor under the viewer's eyes (cm below them), as the floors and walls of a room get it.
constexpr double ViewerEyeHeight = 170.0;
} // namespace

FRenderDistantLight FRenderDistantLight::FromMaterial(const UMaterialInterface* Material)
{
	FRenderDistantLight Result;
	float Enabled = 0.0f;
	if (!Material || !Material->GetScalarParameterValue(FMaterialParameterInfo(TEXT("DistantLightEnabled")), Enabled) || !FMath::IsFinite(Enabled))
	{
		return Result;
	}
	Result.Light = FMath::Clamp(Enabled, 0.0f, 1.0f);
	Material->GetScalarParameterValue(FMaterialParameterInfo(TEXT("BlendStart")), Result.BlendStart);
	Material->GetScalarParameterValue(FMaterialParameterInfo(TEXT("BlendEnd")), Result.BlendEnd);
	return Result;
}

FRenderDistantLight FRenderDistantLight::Resolve(const UPrimitiveComponent& Primitive, const FRenderDistantLight& MaterialDistant)
{
	const TArray<float>& Data = Primitive.GetCustomPrimitiveData();
	if (!Data.IsValidIndex(LightDataSlot))
	{
		return MaterialDistant;
	}
	const float Start = Data[BlendStartDataSlot];
	const float End = Data[BlendEndDataSlot];
	const float Light = Data[LightDataSlot];
	// Data that only reaches the light slot on the way to a later one (the wall fade) holds no range there.
	if (!FMath::IsFinite(Start) || !FMath::IsFinite(End) || !FMath::IsFinite(Light) || End <= Start)
	{
		return MaterialDistant;
	}
	FRenderDistantLight Result;
	Result.BlendStart = Start;
	Result.BlendEnd = End;
	Result.Light = FMath::Clamp(Light, 0.0f, 1.0f);
	return Result;
}

FLinearColor FRenderDistantLight::ComputeIlluminance(const TArray<FRenderLight>& Lights, const FVector& ViewLocation)
{
	const FVector Floor = ViewLocation - FVector(0.0, 0.0, ViewerEyeHeight);
	FLinearColor Sum(0.0f, 0.0f, 0.0f, 0.0f);
	for (const FRenderLight& Light : Lights)
	{
		if (!(Light.Candelas > 0.0f) || !FMath::IsFinite(Light.Candelas))
		{
			continue;
		}
		// The surfaces' own falloff: the inverse square law, windowed to the light's reach.
		const double DistanceSquared = FMath::Max(FVector::DistSquared(Light.Position, Floor), 1.0);
		const double Ratio = DistanceSquared / (static_cast<double>(Light.Radius) * Light.Radius);
		const double Window = FMath::Clamp(1.0 - Ratio * Ratio, 0.0, 1.0);
		// Candelas over square metres give lux; distances are in centimetres.
		Sum = Sum + Light.Color * static_cast<float>(Light.Candelas * 10000.0 * Window * Window / DistanceSquared);
	}
	FLinearColor Result = Sum * (DistantShare / Pi);
	Result.A = 1.0f;
	return Result;
}
