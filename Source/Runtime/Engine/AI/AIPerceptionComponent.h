#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/AI/AISense.h"
#include "Engine/AI/AISenseConfig.h"
#include "Engine/Components/ActorComponent.h"

#include "AIPerceptionComponent.generated.h"

class APawn;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorPerceptionUpdatedDelegate, AActor*, Actor, FAIStimulus, Stimulus);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FActorPerceptionForgetUpdatedDelegate, AActor*, Actor);

// What its owner perceives of the world's pawns. Sight is tested every tick against the pawns of the world's
// controllers: within the sight radius (the lose-sight radius once seen), inside the view cone and with a clear line
// on the visibility channel. Hearing takes the noises reported through UAISense_Hearing::ReportNoiseEvent. Every
// change (an actor coming into or leaving sight, a noise heard) is broadcast through OnTargetPerceptionUpdated, and
// each sensed actor's last stimulus is kept until the actor is forgotten (ForgetActor).
UCLASS(BlueprintType)
class UAIPerceptionComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UAIPerceptionComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Adds the sense or replaces the configuration of the same sense.
	void ConfigureSense(UAISenseConfig& Config);
	UAISenseConfig* GetSenseConfig(TSubclassOf<UAISense> Sense) const;
	void SetDominantSense(TSubclassOf<UAISense> Sense) { DominantSense = Sense; }
	TSubclassOf<UAISense> GetDominantSense() const { return DominantSense; }
	// Takes changed sense settings into use: the actors in sight are tested afresh against them.
	void RequestStimuliListenerUpdate();
	// The actors now in sight, in the order they were first seen.
	void GetCurrentlyPerceivedActors(TSubclassOf<UAISense> Sense, TArray<AActor*>& OutActors) const;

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

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnRegister() override;
	void OnUnregister() override;

	// The noise reached this component: a hearing stimulus when it has hearing and the noise is within range.
	void HandleNoise(const FVector& NoiseLocation, float Loudness, AActor* Instigator, float MaxRange);
	static const TArray<TWeakObjectPtr<UAIPerceptionComponent>>& GetRegisteredComponents();

private:
	struct FSeenActor
	{
		TWeakObjectPtr<AActor> Actor;
		FVector LastSeenLocation = FVector::ZeroVector;
	};

	void UpdateSight();
	bool CanSee(const UAISenseConfig_Sight& Sight, const APawn& Target, const FSeenActor* Seen) const;
	bool PassesAffiliation(const UAISenseConfig& Config) const;
	void Broadcast(AActor* Actor, TSubclassOf<UAISense> Sense, const FVector& Location, bool bSensed);

	// The senses it has: set by designers (shared configurations from content) or through ConfigureSense.
	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<UAISenseConfig>> SensesConfig;
	UPROPERTY()
	TSubclassOf<UAISense> DominantSense;
	TArray<FSeenActor> SeenActors;
	TMap<TWeakObjectPtr<AActor>, FAIStimulus> KnownActors;
};
