/*
 * Passes construction to the base class and adds no setup.
 */
#include "Engine/ExponentialHeightFogComponent.h"

UExponentialHeightFogComponent::UExponentialHeightFogComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
