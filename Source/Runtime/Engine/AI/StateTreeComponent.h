#pragma once

#include "Engine/AI/StateTreeExecutionContext.h"
#include "Engine/AI/StateTreeInstance.h"
#include "Engine/Components/ActorComponent.h"

#include <memory>

#include "StateTreeComponent.generated.h"

class UStateTree;

// Runs a state tree for its owner. The tree's states and tasks are designer data (StateTree); the component starts
// and stops its logic, ticks the running tree and owns the execution context its tasks run in, so stopping leaves
// every active task.
UCLASS(BlueprintType)
class UStateTreeComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UStateTreeComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Starts at begin play when set; otherwise the owner calls StartLogic.
	UPROPERTY(EditAnywhere)
	bool bStartLogicAutomatically = true;
	// The tree to run; without one (or with one that does not build) the logic runs no tasks.
	UPROPERTY(EditAnywhere)
	TObjectPtr<UStateTree> StateTree;

	virtual void StartLogic();
	virtual void RestartLogic();
	// Leaves every active task; Reason names why for the log.
	virtual void StopLogic(const FString& Reason);
	bool IsRunning() const { return bIsRunning; }
	// The context the tree's tasks run in (for the owner the component's owner, or its controller).
	FStateTreeExecutionContext& GetExecutionContext();

	// The running tree's active states, root first.
	TArray<FName> GetActiveStateNames() const { return Instance.GetActiveStateNames(); }
	const FStateTreeInstance& GetInstance() const { return Instance; }

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	// Declared first so that it goes last: the context leaves the tasks still active while their nodes live.
	FStateTreeInstance Instance;
	std::unique_ptr<FStateTreeExecutionContext> Context;
	bool bIsRunning = false;
};
