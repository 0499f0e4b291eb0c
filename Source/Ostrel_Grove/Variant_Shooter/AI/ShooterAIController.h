#pragma once

#include "Core/Delegate.h"
#include "Core/Name.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/AI/AIController.h"
#include "Engine/AI/AISense.h"

#include "ShooterAIController.generated.h"

class UAIPerceptionComponent;
class UStateTreeAIComponent;

DECLARE_DELEGATE_TwoParams(FShooterPerceptionUpdatedDelegate, AActor*, const FAIStimulus&);
DECLARE_DELEGATE_OneParam(FShooterPerceptionForgottenDelegate, AActor*);

// The controller of a shooter enemy: a state tree decides what it does, its perception feeds the tree's sensing task
// through two relays, and it goes with its enemy's death.
UCLASS(Abstract)
class AShooterAIController : public AAIController
{
	GENERATED_BODY()

public:
	explicit AShooterAIController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION()
	void OnPerceptionUpdated(AActor* Actor, FAIStimulus Stimulus);
	UFUNCTION()
	void OnPerceptionForgotten(AActor* Actor);
	UFUNCTION()
	void OnPawnDeath();

	void SetCurrentEnemy(AActor* Target) { CurrentEnemy = Target; }
	AActor* GetCurrentEnemy() const { return CurrentEnemy.Get(); }

	UStateTreeAIComponent* GetStateTreeAI() const { return StateTreeAI; }
	UAIPerceptionComponent* GetAIPerception() const { return AIPerception; }

	// Bound by the sensing task while it runs: one listener each.
	FShooterPerceptionUpdatedDelegate PerceptionUpdatedRelay;
	FShooterPerceptionForgottenDelegate PerceptionForgottenRelay;

	UPROPERTY(EditAnywhere, Category = "Team")
	FName TeamTag = FName(TEXT("Enemy"));

protected:
	void OnPossess(APawn* InPawn) override;

private:
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UStateTreeAIComponent> StateTreeAI;
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UAIPerceptionComponent> AIPerception;

	TWeakObjectPtr<AActor> CurrentEnemy;
};
