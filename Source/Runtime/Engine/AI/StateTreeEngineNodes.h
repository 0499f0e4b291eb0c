#pragma once

#include "Engine/AI/StateTreeNodeBase.h"

#include "StateTreeEngineNodes.generated.h"

// The general nodes every state tree may use beside a game's own.

USTRUCT()
struct FStateTreeDelayTaskInstanceData
{
	GENERATED_BODY()

	// Seconds to wait, give or take RandomDeviation (drawn on entry).
	UPROPERTY(EditAnywhere, Category = "Parameter")
	float Duration = 1.0f;
	UPROPERTY(EditAnywhere, Category = "Parameter")
	float RandomDeviation = 0.0f;
	UPROPERTY()
	float RemainingTime = 0.0f;
};

// Waits, then succeeds.
USTRUCT()
struct FStateTreeDelayTask : public FStateTreeTaskCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeDelayTaskInstanceData;

	const UScriptStruct* GetInstanceDataType() const override;
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override;
};

USTRUCT()
struct FStateTreeCompareBoolConditionInstanceData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Input")
	bool bLeft = false;
	UPROPERTY(EditAnywhere, Category = "Parameter")
	bool bRight = true;
	// Holds when the two differ instead.
	UPROPERTY(EditAnywhere, Category = "Parameter")
	bool bInvert = false;
};

// Holds when the two values are equal (or, inverted, when they differ).
USTRUCT()
struct FStateTreeCompareBoolCondition : public FStateTreeConditionCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeCompareBoolConditionInstanceData;

	const UScriptStruct* GetInstanceDataType() const override;
	bool TestCondition(FStateTreeExecutionContext& Context) const override;
};
