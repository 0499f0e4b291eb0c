/*
 * Limits the barn door values as they are set: an angle of 120 is stored as 88, a length of -5 as
 * 0.
 */
#include "Engine/Components/RectLightComponent.h"

#include "Core/Math/MathUtility.h"

URectLightComponent::URectLightComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

void URectLightComponent::SetBarnDoorAngle(float NewValue)
{
	BarnDoorAngle = FMath::Clamp(NewValue, 0.0f, MaxBarnDoorAngle);
}

void URectLightComponent::SetBarnDoorLength(float NewValue)
{
	BarnDoorLength = FMath::Max(NewValue, 0.0f);
}
