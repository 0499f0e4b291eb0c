/*
 * Passes construction on to the base class without further setup.
 */
#include "Engine/NavMovementComponent.h"

UNavMovementComponent::UNavMovementComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
