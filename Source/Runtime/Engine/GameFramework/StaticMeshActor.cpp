/*
 * Builds an actor whose root is a static mesh component, set by default to the collision profile
 * that blocks everything.
 */
#include "Engine/GameFramework/StaticMeshActor.h"

#include "Engine/Components/StaticMeshComponent.h"

AStaticMeshActor::AStaticMeshActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("StaticMeshComponent0"));
	StaticMeshComponent->SetCollisionProfileName(FName(TEXT("BlockAll")));
	SetRootComponent(StaticMeshComponent);
}
