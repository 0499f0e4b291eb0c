/*
 * Passes construction on to the parent class with no further setup.
 */
#include "Engine/PointLightComponent.h"

UPointLightComponent::UPointLightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
