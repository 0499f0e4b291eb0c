/*
 * Only constructs the component; the defaults stand with the class's fields.
 */
#include "Engine/Components/ExponentialHeightFogComponent.h"

UExponentialHeightFogComponent::UExponentialHeightFogComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
