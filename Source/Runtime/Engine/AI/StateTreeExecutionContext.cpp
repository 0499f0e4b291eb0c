/*
 * Keeps the list of active tasks and runs each node with CurrentNode pointing at it, so the node
 * can find its instance data and make weak handles. Tasks stay listed from entry to exit, while a
 * condition gets a temporary entry for one test. Each run puts the previous CurrentNode back,
 * which lets a node run another from inside its own call.
 */
#include "Engine/AI/StateTreeExecutionContext.h"

FStateTreeExecutionContext::~FStateTreeExecutionContext()
{
	ExitAllStates();
}

EStateTreeRunStatus FStateTreeExecutionContext::EnterNode(const FStateTreeTaskBase& Task, void* InstanceData, const FStateTreeTransitionResult& Transition)
{
	const int32 Existing = FindActive(Task);
	TSharedPtr<FStateTreeActiveNode> Active;
	if (Existing != INDEX_NONE)
	{
		// The entry is reused, so weak handles made earlier stay valid and the passed InstanceData
		// is ignored.
		Active = ActiveNodes[Existing];
	}
	else
	{
		Active = MakeShared<FStateTreeActiveNode>();
		Active->Node = &Task;
		Active->InstanceData = InstanceData;
		// Listed before EnterState runs and whatever it returns, so a task that fails on entry
		// still has to be exited.
		ActiveNodes.Add(Active);
	}
	const TSharedPtr<FStateTreeActiveNode> Previous = CurrentNode;
	CurrentNode = Active;
	const EStateTreeRunStatus Status = Task.EnterState(*this, Transition);
	CurrentNode = Previous;
	return Status;
}

EStateTreeRunStatus FStateTreeExecutionContext::TickState(const FStateTreeTaskBase& Task, float DeltaTime)
{
	const int32 Index = FindActive(Task);
	if (Index == INDEX_NONE)
	{
		return EStateTreeRunStatus::Failed;
	}
	const TSharedPtr<FStateTreeActiveNode> Previous = CurrentNode;
	CurrentNode = ActiveNodes[Index];
	const EStateTreeRunStatus Status = Task.Tick(*this, DeltaTime);
	CurrentNode = Previous;
	return Status;
}

void FStateTreeExecutionContext::ExitState(const FStateTreeTaskBase& Task, const FStateTreeTransitionResult& Transition)
{
	const int32 Index = FindActive(Task);
	if (Index == INDEX_NONE)
	{
		return;
	}
	const TSharedPtr<FStateTreeActiveNode> Previous = CurrentNode;
	CurrentNode = ActiveNodes[Index];
	// The task is still listed here, so it can read its instance data while it exits.
	Task.ExitState(*this, Transition);
	CurrentNode = Previous;
	// The node's weak handles expire with the last strong reference.
	ActiveNodes.RemoveAt(FindActive(Task));
}

void FStateTreeExecutionContext::ExitAllStates()
{
	while (!ActiveNodes.IsEmpty())
	{
		const FStateTreeNodeBase* Node = ActiveNodes.Last()->Node;
		// The cast holds because the list is filled by EnterNode, which takes tasks.
		ExitState(*static_cast<const FStateTreeTaskBase*>(Node));
	}
}

bool FStateTreeExecutionContext::TestNode(const FStateTreeConditionBase& Condition, void* InstanceData)
{
	const TSharedPtr<FStateTreeActiveNode> Previous = CurrentNode;
	// Not added to ActiveNodes, so a weak handle made during the test expires when the test ends.
	CurrentNode = MakeShared<FStateTreeActiveNode>();
	CurrentNode->Node = &Condition;
	CurrentNode->InstanceData = InstanceData;
	const bool bResult = Condition.TestCondition(*this);
	CurrentNode = Previous;
	return bResult;
}

bool FStateTreeExecutionContext::IsNodeActive(const FStateTreeNodeBase& Node) const
{
	return FindActive(Node) != INDEX_NONE;
}

void* FStateTreeExecutionContext::FindInstanceData(const FStateTreeNodeBase& Node) const
{
	// Checked first because a condition under test is not in ActiveNodes. GetInstanceData
	// dereferences the result, so it needs a node that is running or active.
	if (CurrentNode && CurrentNode->Node == &Node)
	{
		return CurrentNode->InstanceData;
	}
	const int32 Index = FindActive(Node);
	return Index != INDEX_NONE ? ActiveNodes[Index]->InstanceData : nullptr;
}

int32 FStateTreeExecutionContext::FindActive(const FStateTreeNodeBase& Node) const
{
	for (int32 Index = 0; Index < ActiveNodes.Num(); ++Index)
	{
		if (ActiveNodes[Index]->Node == &Node)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}
