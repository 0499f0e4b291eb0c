/*
 * Passes overlap notifications on to the actor's delegates, with this actor first.
 */
#include "Engine/GameFramework/Actor.h"

void AActor::NotifyActorBeginOverlap(AActor* OtherActor)
{
	OnActorBeginOverlap.Broadcast(this, OtherActor);
}

void AActor::NotifyActorEndOverlap(AActor* OtherActor)
{
	OnActorEndOverlap.Broadcast(this, OtherActor);
}
