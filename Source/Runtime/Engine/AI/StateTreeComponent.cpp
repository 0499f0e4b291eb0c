/*
 * Binds a state tree's life to its component's: begin play can start it, each component tick
 * advances it and end play stops it. Starting builds the instance from the asset if needed, then
 * enters the first states through an execution context that is kept across restarts.
 */
#include "Engine/AI/StateTreeComponent.h"

#include "Core/Logging.h"
#include "Engine/AI/StateTree.h"
#include "Engine/GameFramework/Actor.h"

UStateTreeComponent::UStateTreeComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryComponentTick.bCanEverTick = true;
}

FStateTreeExecutionContext& UStateTreeComponent::GetExecutionContext()
{
	if (!Context)
	{
		Context = std::make_unique<FStateTreeExecutionContext>(GetOwner());
	}
	return *Context;
}

void UStateTreeComponent::StartLogic()
{
	if (bIsRunning)
	{
		return;
	}
	FStateTreeExecutionContext& Running = GetExecutionContext();
	bIsRunning = true;
	FString Error;
	// Built once: a restart reuses the nodes and the instance data they hold.
	if (StateTree && !Instance.IsInitialized() && !Instance.Init(*StateTree, Error))
	{
		UE_LOG(LogTemp, Error, TEXT("%s cannot run state tree %s: %s"), *GetName(), *StateTree->GetName(), *Error);
		return;
	}
	Instance.Start(Running);
}

void UStateTreeComponent::RestartLogic()
{
	StopLogic(TEXT("Restart"));
	StartLogic();
}

void UStateTreeComponent::StopLogic(const FString& Reason)
{
	if (!bIsRunning)
	{
		return;
	}
	// Cleared before the tasks exit, so a task that stops the logic from its own exit returns at
	// once.
	bIsRunning = false;
	if (Context)
	{
		Instance.Stop(*Context);
		// Also leaves tasks that were entered in the context directly, outside the instance's
		// path.
		Context->ExitAllStates();
	}
	UE_LOG(LogTemp, Verbose, TEXT("%s stopped its state tree: %s"), *GetName(), *Reason);
}

void UStateTreeComponent::BeginPlay()
{
	Super::BeginPlay();
	if (bStartLogicAutomatically)
	{
		StartLogic();
	}
}

void UStateTreeComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (bIsRunning && Context && Instance.IsInitialized())
	{
		Instance.Tick(*Context, DeltaTime);
	}
}

void UStateTreeComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	StopLogic(TEXT("End play"));
	Super::EndPlay(EndPlayReason);
}
