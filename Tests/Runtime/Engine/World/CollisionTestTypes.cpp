/*
 * Counts overlap events arriving by two routes: component delegates bound in Watch, and the
 * actor's own notify overrides. Tests compare the counters after each move.
 */
#include "Runtime/Engine/World/CollisionTestTypes.h"

ACollisionTestOverlapActor::ACollisionTestOverlapActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

void ACollisionTestOverlapActor::OnBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	++ComponentBegins;
	BeginOthers.Add(OtherActor);
	if (UPrimitiveComponent* Component = UnregisterOnBegin)
	{
		// Cleared before unregistering, because that can end the overlap and run OnEnd from inside
		// this call; a nested begin then finds nothing left to unregister.
		UnregisterOnBegin = nullptr;
		Component->UnregisterComponent();
	}
}

void ACollisionTestOverlapActor::OnEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 OtherBodyIndex)
{
	++ComponentEnds;
}

void ACollisionTestOverlapActor::NotifyActorBeginOverlap(AActor* OtherActor)
{
	Super::NotifyActorBeginOverlap(OtherActor);
	++ActorBegins;
}

void ACollisionTestOverlapActor::NotifyActorEndOverlap(AActor* OtherActor)
{
	Super::NotifyActorEndOverlap(OtherActor);
	++ActorEnds;
}

void ACollisionTestOverlapActor::Watch(UPrimitiveComponent* Component)
{
	// Binding does not replay overlaps that have already begun, so it has to precede the move
	// under test.
	Component->OnComponentBeginOverlap.AddDynamic(this, &ACollisionTestOverlapActor::OnBegin);
	Component->OnComponentEndOverlap.AddDynamic(this, &ACollisionTestOverlapActor::OnEnd);
}
