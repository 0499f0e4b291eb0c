#pragma once

#include "Core/Array.h"
#include "Core/SharedPointer.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/AI/StateTreeNodeBase.h"

class UObject;

// One node of a running tree with its instance data, alive from its entry until its exit.
struct FStateTreeActiveNode
{
	const FStateTreeNodeBase* Node = nullptr;
	void* InstanceData = nullptr;
};

// A handle on the node that made it, for callbacks that outlive the call they were set up in (a perception event
// some frames later): its instance data is reached only while that node is still active.
struct FStateTreeWeakExecutionContext
{
	FStateTreeWeakExecutionContext() = default;
	explicit FStateTreeWeakExecutionContext(const TSharedPtr<FStateTreeActiveNode>& InNode) : ActiveNode(InNode) {}

	// Null once the node has left its state.
	template <typename T>
	T* GetInstanceDataPtr() const
	{
		const TSharedPtr<FStateTreeActiveNode> Pinned = ActiveNode.Pin();
		return Pinned ? static_cast<T*>(Pinned->InstanceData) : nullptr;
	}
	bool IsValid() const { return ActiveNode.IsValid(); }

private:
	TWeakPtr<FStateTreeActiveNode> ActiveNode;
};

// Runs the nodes of one tree for its owner (the AI controller of the tree's component): enters and leaves the tasks
// of active states, tests conditions, and hands each node its instance data.
struct FStateTreeExecutionContext
{
	explicit FStateTreeExecutionContext(UObject* InOwner = nullptr) : Owner(InOwner) {}
	~FStateTreeExecutionContext();
	FStateTreeExecutionContext(const FStateTreeExecutionContext&) = delete;
	FStateTreeExecutionContext& operator=(const FStateTreeExecutionContext&) = delete;

	UObject* GetOwner() const { return Owner.Get(); }

	// Enters the task's state with that instance data, which must outlive the task's active time. A task entered
	// again (a sustained state) keeps its data.
	template <typename TaskType>
	EStateTreeRunStatus EnterState(const TaskType& Task, typename TaskType::FInstanceDataType& InstanceData,
		const FStateTreeTransitionResult& Transition = FStateTreeTransitionResult())
	{
		return EnterNode(Task, &InstanceData, Transition);
	}
	// Enters a task whose instance data is only known by its reflected struct (a tree made from an asset).
	EStateTreeRunStatus EnterState(const FStateTreeTaskBase& Task, void* InstanceData, const FStateTreeTransitionResult& Transition)
	{
		return EnterNode(Task, InstanceData, Transition);
	}
	// Ticks an active task; a task that is not active reports failure.
	EStateTreeRunStatus TickState(const FStateTreeTaskBase& Task, float DeltaTime);
	bool TestCondition(const FStateTreeConditionBase& Condition, void* InstanceData) { return TestNode(Condition, InstanceData); }
	// Leaves the task's state; nothing for a task that is not active.
	void ExitState(const FStateTreeTaskBase& Task, const FStateTreeTransitionResult& Transition = FStateTreeTransitionResult());
	// Leaves every active task, the last entered first.
	void ExitAllStates();
	template <typename ConditionType>
	bool TestCondition(const ConditionType& Condition, typename ConditionType::FInstanceDataType& InstanceData)
	{
		return TestNode(Condition, &InstanceData);
	}
	bool IsNodeActive(const FStateTreeNodeBase& Node) const;

	// ---- For the node being run ----
	template <typename NodeType>
	typename NodeType::FInstanceDataType& GetInstanceData(const NodeType& Node) const
	{
		return *static_cast<typename NodeType::FInstanceDataType*>(FindInstanceData(Node));
	}
	// A weak handle on the node being run.
	FStateTreeWeakExecutionContext MakeWeakExecutionContext() const { return FStateTreeWeakExecutionContext(CurrentNode); }

private:
	EStateTreeRunStatus EnterNode(const FStateTreeTaskBase& Task, void* InstanceData, const FStateTreeTransitionResult& Transition);
	bool TestNode(const FStateTreeConditionBase& Condition, void* InstanceData);
	void* FindInstanceData(const FStateTreeNodeBase& Node) const;
	int32 FindActive(const FStateTreeNodeBase& Node) const;

	TWeakObjectPtr<UObject> Owner;
	TArray<TSharedPtr<FStateTreeActiveNode>> ActiveNodes;
	TSharedPtr<FStateTreeActiveNode> CurrentNode;
};
