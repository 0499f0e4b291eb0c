/*
 * Adds nothing to the base class beyond a constructor that forwards.
 */
#include "Engine/Movement/NavMovementComponent.h"

UNavMovementComponent::UNavMovementComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
