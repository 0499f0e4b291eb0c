/*
 * Gives a volume a plain scene component as its root and turns ticking off.
 */
#include "Engine/Volume.h"

#include "Engine/SceneComponent.h"

AVolume::AVolume(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("RootComponent"));
	PrimaryActorTick.bCanEverTick = false;
}
