/*
 * Sets the default intensity, and records recapture requests by flag and running count.
 */
#include "Engine/Components/SkyLightComponent.h"

USkyLightComponent::USkyLightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	Intensity = 1.0f;
}

void USkyLightComponent::RecaptureSky()
{
	bCaptureStale = true;
	++RecaptureCount;
}
