#include "Engine/Components/CameraComponent.h"

UCameraComponent::UCameraComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// A camera is live from the start; a view target is seen through its first active one.
	bAutoActivate = true;
}
