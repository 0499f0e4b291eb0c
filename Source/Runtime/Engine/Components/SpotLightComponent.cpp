/*
 * Turns the stored cone angles into usable ones at read time.
 */
#include "Engine/Components/SpotLightComponent.h"

#include "Core/Math/MathUtility.h"

USpotLightComponent::USpotLightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

float USpotLightComponent::GetHalfConeAngle() const
{
	return FMath::Clamp(OuterConeAngle, 1.0f, 89.0f);
}

float USpotLightComponent::GetCosHalfConeAngle() const
{
	return FMath::Cos(FMath::DegreesToRadians(GetHalfConeAngle()));
}

float USpotLightComponent::GetInnerHalfConeAngle() const
{
	// Limited by the clamped outer angle: inner 50 with outer 44 gives 43.999, and the limit never
	// drops below 0.999.
	return FMath::Clamp(InnerConeAngle, 0.0f, GetHalfConeAngle() - 0.001f);
}
