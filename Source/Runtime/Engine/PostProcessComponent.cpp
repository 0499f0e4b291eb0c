/*
 * Passes construction on to the parent class with no further setup.
 */
#include "Engine/PostProcessComponent.h"

UPostProcessComponent::UPostProcessComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
