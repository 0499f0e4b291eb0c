/*
 * Passes construction on to the base; defaults make it unbound and enabled.
 */
#include "Engine/Components/PostProcessComponent.h"

UPostProcessComponent::UPostProcessComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
