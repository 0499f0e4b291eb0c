/*
 * Gives a volume a plain scene component as its root and turns ticking off by default.
 */
#include "Engine/GameFramework/Volume.h"

#include "Engine/Components/SceneComponent.h"

AVolume::AVolume(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("RootComponent"));
	PrimaryActorTick.bCanEverTick = false;
}
