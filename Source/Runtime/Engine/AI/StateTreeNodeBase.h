#pragma once

#include "Engine/AI/StateTreeTypes.h"

#include "StateTreeNodeBase.generated.h"

struct FStateTreeExecutionContext;
class UScriptStruct;

// A node of a state tree: a task or a condition. Nodes are constant; what they change lives in their instance data
// (the node's FInstanceDataType), which the execution context hands them.
USTRUCT()
struct FStateTreeNodeBase
{
	GENERATED_BODY()

	FStateTreeNodeBase() = default;
	virtual ~FStateTreeNodeBase() = default;

	// The struct of the node's instance data, which a tree made from an asset creates for it; null for a node
	// without any.
	virtual const UScriptStruct* GetInstanceDataType() const { return nullptr; }
};

// A task runs while its state is active: entered when the state is, left when it is.
USTRUCT()
struct FStateTreeTaskBase : public FStateTreeNodeBase
{
	GENERATED_BODY()

	virtual EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
	{
		return EStateTreeRunStatus::Running;
	}
	// Every frame while the state is active; a task that is done reports how it ended.
	virtual EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const { return EStateTreeRunStatus::Running; }
	virtual void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const {}
};

// The base of the tasks a game writes.
USTRUCT()
struct FStateTreeTaskCommonBase : public FStateTreeTaskBase
{
	GENERATED_BODY()
};

// A condition a transition or state tests.
USTRUCT()
struct FStateTreeConditionBase : public FStateTreeNodeBase
{
	GENERATED_BODY()

	virtual bool TestCondition(FStateTreeExecutionContext& Context) const { return false; }
};

// The base of the conditions a game writes.
USTRUCT()
struct FStateTreeConditionCommonBase : public FStateTreeConditionBase
{
	GENERATED_BODY()
};
