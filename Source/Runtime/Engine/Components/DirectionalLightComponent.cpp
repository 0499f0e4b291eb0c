/*
 * Starts a directional light at an intensity of 10 lux.
 */
#include "Engine/Components/DirectionalLightComponent.h"

UDirectionalLightComponent::UDirectionalLightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	Intensity = 10.0f;
}
