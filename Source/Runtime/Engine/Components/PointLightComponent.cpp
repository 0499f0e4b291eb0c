/*
 * Passes construction on to the base; falloff defaults are member initialisers.
 */
#include "Engine/Components/PointLightComponent.h"

UPointLightComponent::UPointLightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
