/*
 * Replaces the inherited starting Intensity with 5000 for local lights.
 */
#include "Engine/Components/LocalLightComponent.h"

ULocalLightComponent::ULocalLightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	Intensity = 5000.0f;
}
