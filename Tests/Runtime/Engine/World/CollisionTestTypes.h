#pragma once

#include "Core/Array.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/PrimitiveComponent.h"

#include "CollisionTestTypes.generated.h"

// Counts the overlap events of its components and of itself, as game actors bind them.
UCLASS()
class ACollisionTestOverlapActor : public AActor
{
	GENERATED_BODY()

public:
	explicit ACollisionTestOverlapActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION()
	void OnBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
		bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	void NotifyActorBeginOverlap(AActor* OtherActor) override;
	void NotifyActorEndOverlap(AActor* OtherActor) override;

	// Binds OnBegin/OnEnd to the component's events.
	void Watch(UPrimitiveComponent* Component);

	int32 ComponentBegins = 0;
	int32 ComponentEnds = 0;
	int32 ActorBegins = 0;
	int32 ActorEnds = 0;
	TArray<AActor*> BeginOthers;
	// Given up at the first begin, as a pickup taken on touch gives up its collision.
	UPrimitiveComponent* UnregisterOnBegin = nullptr;
};
