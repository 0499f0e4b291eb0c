/*
 * Passes construction on to the base; defaults are the member initialisers.
 */
#include "Engine/Components/LightComponent.h"

ULightComponent::ULightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
