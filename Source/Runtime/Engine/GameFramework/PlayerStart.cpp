/*
 * Builds a start spot whose root is an unmoving collision capsule with radius 40 and half height
 * 92, so 184 units tall.
 */
#include "Engine/GameFramework/PlayerStart.h"

#include "Engine/Components/CapsuleComponent.h"

APlayerStart::APlayerStart(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(TEXT("CollisionCapsule"));
	CapsuleComponent->InitCapsuleSize(40.0f, 92.0f);
	CapsuleComponent->SetMobility(EComponentMobility::Static);
	RootComponent = CapsuleComponent.Get();
}
