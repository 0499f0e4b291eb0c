/*
 * Hands the object initializer on to the base class and adds nothing.
 */
#include "Engine/CameraComponent.h"

UCameraComponent::UCameraComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
