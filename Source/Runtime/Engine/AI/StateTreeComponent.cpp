#include "Engine/AI/StateTreeComponent.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/Actor.h"

UStateTreeComponent::UStateTreeComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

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
	GetExecutionContext();
	bIsRunning = true;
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
	bIsRunning = false;
	if (Context)
	{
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

void UStateTreeComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	StopLogic(TEXT("End play"));
	Super::EndPlay(EndPlayReason);
}
