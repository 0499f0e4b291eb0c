/*
 * Passes the object initializer on to the base class constructor.
 */
#include "Engine/LightComponent.h"

ULightComponent::ULightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
