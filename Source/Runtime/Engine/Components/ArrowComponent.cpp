/*
 * Sets the arrow's defaults: no collision, a profile name to match, hidden in game.
 */
#include "Engine/Components/ArrowComponent.h"

UArrowComponent::UArrowComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	BodyInstance.Settings.CollisionEnabled = ECollisionEnabled::NoCollision;
	BodyInstance.ProfileName = FName(TEXT("NoCollision"));
	SetHiddenInGame(true);
}
