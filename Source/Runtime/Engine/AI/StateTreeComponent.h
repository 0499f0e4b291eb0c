#pragma once

#include "Engine/AI/StateTreeExecutionContext.h"
#include "Engine/Components/ActorComponent.h"

#include <memory>

#include "StateTreeComponent.generated.h"

// Runs a state tree for its owner. The tree's states and tasks are designer data; the component starts and stops its
// logic and owns the execution context its tasks run in, so stopping leaves every active task.
UCLASS(BlueprintType)
class UStateTreeComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UStateTreeComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Starts at begin play when set; otherwise the owner calls StartLogic.
	UPROPERTY(EditAnywhere)
	bool bStartLogicAutomatically = true;

	virtual void StartLogic();
	virtual void RestartLogic();
	// Leaves every active task; Reason names why for the log.
	virtual void StopLogic(const FString& Reason);
	bool IsRunning() const { return bIsRunning; }
	// The context the tree's tasks run in (for the owner the component's owner, or its controller).
	FStateTreeExecutionContext& GetExecutionContext();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	std::unique_ptr<FStateTreeExecutionContext> Context;
	bool bIsRunning = false;
};
