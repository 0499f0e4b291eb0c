#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Engine/AI/StateTree.h"
#include "Engine/AI/StateTreeTypes.h"

class FObjectPropertyBase;
class FProperty;
class UObject;
class UScriptStruct;
struct FStateTreeExecutionContext;
struct FStateTreeNodeBase;

// A state tree asset running for one owner: the nodes and instance data made from the asset, the states that are
// active (a path from the root down), and the moves between them. States selected again by a transition above them
// stay active untouched (sustained); the target and what lies below it are left and entered anew.
class FStateTreeInstance
{
public:
	FStateTreeInstance() = default;
	~FStateTreeInstance();
	FStateTreeInstance(const FStateTreeInstance&) = delete;
	FStateTreeInstance& operator=(const FStateTreeInstance&) = delete;

	// Makes the nodes of the tree, while it is stopped. False with the reason when a struct is no node of its kind, a field or value does
	// not fit its instance data, a binding names nothing, or a parent or target is no state; nothing runs then.
	bool Init(const UStateTree& Tree, FString& OutError);
	bool IsInitialized() const { return !States.IsEmpty(); }

	// Selects and enters the states from the root down.
	void Start(FStateTreeExecutionContext& Context);
	// Ticks the active tasks root first, then takes the first transition that fires, from the leaf up.
	void Tick(FStateTreeExecutionContext& Context, float DeltaTime);
	// Leaves every active state, the leaf first.
	void Stop(FStateTreeExecutionContext& Context);

	// The active states' names, root first.
	TArray<FName> GetActiveStateNames() const;
	// The instance data of the node with that id, null for none.
	void* FindInstanceData(FName NodeId) const;

private:
	enum class EBindingSource : uint8
	{
		Owner,
		Pawn,
		Controller,
		Node,
	};
	struct FBinding
	{
		FProperty* Target = nullptr;
		EBindingSource Source = EBindingSource::Owner;
		int32 SourceNode = INDEX_NONE;
		FProperty* SourceProperty = nullptr;
	};
	struct FNode
	{
		FName Id;
		const UScriptStruct* NodeStruct = nullptr;
		void* NodeMemory = nullptr;
		const UScriptStruct* DataStruct = nullptr;
		void* Data = nullptr;
		TArray<FBinding> Bindings;
	};
	struct FTransition
	{
		EStateTreeTransitionTrigger Trigger = EStateTreeTransitionTrigger::OnStateCompleted;
		int32 Target = INDEX_NONE;
		TArray<int32> Conditions;
	};
	struct FState
	{
		FName Name;
		int32 Parent = INDEX_NONE;
		TArray<int32> Children;
		TArray<int32> Tasks;
		TArray<int32> EnterConditions;
		TArray<FTransition> Transitions;
		// How its tasks have ended so far while it is active.
		EStateTreeRunStatus Status = EStateTreeRunStatus::Running;
	};

	bool AddNode(const FStateTreeNodeDesc& Desc, bool bTask, int32& OutIndex, FString& OutError);
	bool ResolveBindings(const TArray<FStateTreeNodeDesc>& Descs, const TArray<int32>& Indices, FString& OutError);
	int32 FindState(FName Name) const;
	const FStateTreeNodeBase& GetNode(int32 Index) const;
	void ApplyBindings(FStateTreeExecutionContext& Context, const FNode& Node) const;
	bool ConditionsHold(FStateTreeExecutionContext& Context, const TArray<int32>& Conditions) const;
	// The path from the root through State and down through the first children whose conditions hold, or empty
	// when State's own conditions (or its ancestors') fail or no leaf can be reached.
	bool SelectPath(FStateTreeExecutionContext& Context, int32 State, TArray<int32>& OutPath) const;
	void EnterPath(FStateTreeExecutionContext& Context, const TArray<int32>& Path, int32 FirstChanged);
	void ExitFrom(FStateTreeExecutionContext& Context, int32 FirstLeft, const TArray<int32>& NewPath);
	void MoveTo(FStateTreeExecutionContext& Context, int32 Target);
	bool Fires(const FTransition& Transition, const FState& State, FStateTreeExecutionContext& Context) const;
	void DestroyNodes();

	TArray<FNode> Nodes;
	TArray<FState> States;
	TArray<int32> ActivePath;
};
