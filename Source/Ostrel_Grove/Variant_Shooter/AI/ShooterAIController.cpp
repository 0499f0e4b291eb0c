/*
 * Ties a state tree's lifetime to the possession and death of a shooter enemy. OnPossess starts
 * the tree and listens for the pawn's death, and OnPawnDeath takes everything down again.
 * Perception events pass straight through to whichever listener holds the relays.
 */
#include "Ostrel_Grove/Variant_Shooter/AI/ShooterAIController.h"

#include "Engine/AI/AIPerceptionComponent.h"
#include "Engine/AI/StateTreeAIComponent.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterNPC.h"

AShooterAIController::AShooterAIController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	StateTreeAI = CreateDefaultSubobject<UStateTreeAIComponent>(TEXT("StateTreeAI"));
	// The tree waits for OnPossess, since its tasks need the pawn; a pawn that is not an
	// AShooterNPC never starts it.
	StateTreeAI->bStartLogicAutomatically = false;
	AIPerception = CreateDefaultSubobject<UAIPerceptionComponent>(TEXT("AIPerception"));
	AIPerception->OnTargetPerceptionUpdated.AddDynamic(this, &AShooterAIController::OnPerceptionUpdated);
	AIPerception->OnTargetPerceptionForgotten.AddDynamic(this, &AShooterAIController::OnPerceptionForgotten);
}

void AShooterAIController::OnPossess(APawn* InPawn)
{
	Super::OnPossess(InPawn);
	AShooterNPC* NPC = Cast<AShooterNPC>(InPawn);
	if (!NPC)
	{
		return;
	}
	NPC->Tags.Add(TeamTag);
	NPC->OnPawnDeath.AddUniqueDynamic(this, &AShooterAIController::OnPawnDeath);
	StateTreeAI->StartLogic();
}

void AShooterAIController::OnPawnDeath()
{
	// Movement and the tree stop while the pawn is still possessed; the controller destroys itself
	// last.
	StopMovement();
	StateTreeAI->StopLogic(TEXT("Pawn died"));
	UnPossess();
	Destroy();
}

void AShooterAIController::OnPerceptionUpdated(AActor* Actor, FAIStimulus Stimulus)
{
	// With no sensing task bound, the event is dropped.
	PerceptionUpdatedRelay.ExecuteIfBound(Actor, Stimulus);
}

void AShooterAIController::OnPerceptionForgotten(AActor* Actor)
{
	PerceptionForgottenRelay.ExecuteIfBound(Actor);
}
