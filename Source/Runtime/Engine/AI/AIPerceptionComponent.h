#pragma once

#include "Core/Map.h"
#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/AI/AIPerceptionTypes.h"
#include "Engine/Components/ActorComponent.h"

#include "AIPerceptionComponent.generated.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorPerceptionUpdatedDelegate, AActor*, Actor, FAIStimulus, Stimulus);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FActorPerceptionForgetUpdatedDelegate, AActor*, Actor);

// What an AI controller knows of the actors its senses reported: each sensed actor's last stimulus. Senses report
// through RegisterStimulus; an actor is forgotten when its knowledge expires (ForgetActor).
UCLASS(BlueprintType)
class UAIPerceptionComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UAIPerceptionComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(BlueprintAssignable)
	FActorPerceptionUpdatedDelegate OnTargetPerceptionUpdated;
	UPROPERTY(BlueprintAssignable)
	FActorPerceptionForgetUpdatedDelegate OnTargetPerceptionForgotten;

	// A sense noticed (or lost) the actor: the stimulus is kept and the update broadcast.
	void RegisterStimulus(AActor* Source, const FAIStimulus& Stimulus);
	// The actor's knowledge expired: it is dropped and the forgetting broadcast. Nothing for an actor not known.
	void ForgetActor(AActor* Actor);
	void ForgetAll();

	bool IsActorKnown(const AActor* Actor) const;
	// The last stimulus of a known actor; false for one not known.
	bool GetLastStimulus(const AActor* Actor, FAIStimulus& OutStimulus) const;
	TArray<AActor*> GetKnownActors() const;

private:
	TMap<TWeakObjectPtr<AActor>, FAIStimulus> KnownActors;
};
