/*
 * Builds a runnable tree from its asset and drives it. Init turns the descriptions into flat
 * arrays of states and nodes that refer to each other by index, then resolves parents, targets and
 * bindings. At run time ActivePath holds the active states from root to leaf; Tick runs their
 * tasks, looks for a transition that fires and hands its target to MoveTo, which selects a new
 * path, exits what is left and enters what is new. Bindings are copied into a node's instance data
 * just before it is entered, ticked or tested.
 */
#include "Engine/AI/StateTreeInstance.h"

#include "CoreUObject/ObjectProperties.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/ScriptStruct.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/AI/StateTreeExecutionContext.h"
#include "Engine/AI/StateTreeNodeBase.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"

#include <new>

namespace
{
// Allocates and constructs a struct known only by its reflection. The memory is raw and aligned,
// so it has to go back through DeleteStruct, which frees it with the same alignment; size and
// alignment are raised to at least 1.
void* NewStruct(const UScriptStruct& Struct)
{
	const size_t Alignment = static_cast<size_t>(FMath::Max(Struct.GetMinAlignment(), 1));
	void* Memory = ::operator new(static_cast<size_t>(FMath::Max(Struct.GetStructureSize(), 1)), std::align_val_t(Alignment));
	Struct.InitializeStruct(Memory);
	return Memory;
}

void DeleteStruct(const UScriptStruct* Struct, void* Memory)
{
	// A node without instance data has neither a struct nor memory for it, so there is nothing to
	// free.
	if (Struct && Memory)
	{
		Struct->DestroyStruct(Memory);
		::operator delete(Memory, std::align_val_t(static_cast<size_t>(FMath::Max(Struct->GetMinAlignment(), 1))));
	}
}

FStateTreeTransitionResult Changed(EStateTreeRunStatus Status)
{
	FStateTreeTransitionResult Result;
	Result.ChangeType = EStateTreeStateChangeType::Changed;
	Result.CurrentRunStatus = Status;
	return Result;
}

// A task's status folded into its state's: a failure stands, then a success.
EStateTreeRunStatus Fold(EStateTreeRunStatus State, EStateTreeRunStatus Task)
{
	// A state with several tasks is done as soon as one of them is: Running with Succeeded gives
	// Succeeded, and a Failed from a later task turns that into Failed. Failed never turns back.
	if (State == EStateTreeRunStatus::Failed || Task == EStateTreeRunStatus::Failed)
	{
		return EStateTreeRunStatus::Failed;
	}
	return State == EStateTreeRunStatus::Succeeded || Task == EStateTreeRunStatus::Succeeded ? EStateTreeRunStatus::Succeeded
																							: EStateTreeRunStatus::Running;
}
} // namespace

FStateTreeInstance::~FStateTreeInstance()
{
	DestroyNodes();
}

// Frees the memory that NewStruct made, which the arrays would not do themselves. The execution
// context holds plain pointers to these nodes and their data, so active tasks must be exited
// before this runs.
void FStateTreeInstance::DestroyNodes()
{
	for (FNode& Node : Nodes)
	{
		DeleteStruct(Node.DataStruct, Node.Data);
		DeleteStruct(Node.NodeStruct, Node.NodeMemory);
	}
	Nodes.Empty();
	States.Empty();
	ActivePath.Empty();
}

// Works in two passes, because a binding, parent or target may name something listed further down.
// A failure at any point drops everything built so far and explains itself in OutError.
bool FStateTreeInstance::Init(const UStateTree& Tree, FString& OutError)
{
	DestroyNodes();
	const auto Fail = [this, &OutError](const FString& Error)
	{
		DestroyNodes();
		OutError = Error;
		return false;
	};
	// The states and their nodes first, so bindings and targets can name any of them.
	for (const FStateTreeStateDesc& Desc : Tree.States)
	{
		// Parents and targets are found by name, so a second state of the same name could not be
		// reached.
		if (FindState(Desc.Name) != INDEX_NONE)
		{
			return Fail(FString::Printf(TEXT("State '%s' is named twice."), *Desc.Name.ToString()));
		}
		FState& State = States.AddDefaulted_GetRef();
		State.Name = Desc.Name;
		for (const FStateTreeNodeDesc& Task : Desc.Tasks)
		{
			int32 Index = INDEX_NONE;
			if (!AddNode(Task, true, Index, OutError))
			{
				return Fail(OutError);
			}
			States.Last().Tasks.Add(Index);
		}
		for (const FStateTreeNodeDesc& Condition : Desc.EnterConditions)
		{
			int32 Index = INDEX_NONE;
			if (!AddNode(Condition, false, Index, OutError))
			{
				return Fail(OutError);
			}
			States.Last().EnterConditions.Add(Index);
		}
		for (const FStateTreeTransitionDesc& TransitionDesc : Desc.Transitions)
		{
			FTransition Transition;
			Transition.Trigger = TransitionDesc.Trigger;
			for (const FStateTreeNodeDesc& Condition : TransitionDesc.Conditions)
			{
				int32 Index = INDEX_NONE;
				if (!AddNode(Condition, false, Index, OutError))
				{
					return Fail(OutError);
				}
				Transition.Conditions.Add(Index);
			}
			States.Last().Transitions.Add(Transition);
		}
	}
	if (States.IsEmpty())
	{
		return Fail(TEXT("The tree has no states."));
	}
	// Then the hierarchy, the targets and the bindings.
	for (int32 Index = 0; Index < States.Num(); ++Index)
	{
		// The first pass added one state for each description, so the same index fits both arrays.
		const FStateTreeStateDesc& Desc = Tree.States[Index];
		if (!Desc.Parent.IsNone())
		{
			const int32 Parent = FindState(Desc.Parent);
			// Catches a state that is its own parent; longer loops are found after this pass.
			if (Parent == INDEX_NONE || Parent == Index)
			{
				return Fail(FString::Printf(TEXT("State '%s' names no state as its parent ('%s')."), *Desc.Name.ToString(), *Desc.Parent.ToString()));
			}
			States[Index].Parent = Parent;
			// Children are gathered in the order of the asset, which is the order SelectPath tries
			// them in.
			States[Parent].Children.Add(Index);
		}
		for (int32 Transition = 0; Transition < Desc.Transitions.Num(); ++Transition)
		{
			const int32 Target = FindState(Desc.Transitions[Transition].Target);
			if (Target == INDEX_NONE)
			{
				return Fail(FString::Printf(TEXT("A transition of state '%s' goes to no state ('%s')."), *Desc.Name.ToString(),
					*Desc.Transitions[Transition].Target.ToString()));
			}
			States[Index].Transitions[Transition].Target = Target;
			if (!ResolveBindings(Desc.Transitions[Transition].Conditions, States[Index].Transitions[Transition].Conditions, OutError))
			{
				return Fail(OutError);
			}
		}
		if (!ResolveBindings(Desc.Tasks, States[Index].Tasks, OutError) || !ResolveBindings(Desc.EnterConditions, States[Index].EnterConditions, OutError))
		{
			return Fail(OutError);
		}
	}
	// Start and the restart in Tick both move to index 0, so the root has to be there.
	if (States[0].Parent != INDEX_NONE)
	{
		return Fail(TEXT("The first state must be the root (no parent)."));
	}
	// A parent that is its own ancestor would never lead to a leaf.
	for (int32 Index = 0; Index < States.Num(); ++Index)
	{
		int32 Steps = 0;
		for (int32 Up = States[Index].Parent; Up != INDEX_NONE; Up = States[Up].Parent)
		{
			// A chain without a loop has fewer ancestors than there are states. With three states
			// where A and B are each other's parent, the walk from A goes B, A, B, A and fails on
			// step 4.
			if (++Steps > States.Num())
			{
				return Fail(FString::Printf(TEXT("State '%s' is its own ancestor."), *States[Index].Name.ToString()));
			}
		}
	}
	return true;
}

// Adds one task or condition with its instance data and gives back its index. A node whose values
// are refused is already in Nodes by then; the caller's Fail frees it.
bool FStateTreeInstance::AddNode(const FStateTreeNodeDesc& Desc, bool bTask, int32& OutIndex, FString& OutError)
{
	const UScriptStruct* NodeStruct = FindStructByName(Desc.Node);
	const UScriptStruct* Base = bTask ? FStateTreeTaskBase::StaticStruct() : FStateTreeConditionBase::StaticStruct();
	// This check is what allows the later casts of the node to a task or a condition.
	if (!NodeStruct || !NodeStruct->IsChildOf(Base))
	{
		OutError = FString::Printf(TEXT("'%s' is no state tree %s."), *Desc.Node, bTask ? TEXT("task") : TEXT("condition"));
		return false;
	}
	FNode& Node = Nodes.AddDefaulted_GetRef();
	Node.Id = Desc.Id;
	Node.NodeStruct = NodeStruct;
	Node.NodeMemory = NewStruct(*NodeStruct);
	// The node has to exist first, since the type of its instance data comes from a virtual call
	// on it.
	Node.DataStruct = static_cast<const FStateTreeNodeBase*>(Node.NodeMemory)->GetInstanceDataType();
	if (Node.DataStruct)
	{
		Node.Data = NewStruct(*Node.DataStruct);
	}
	for (const TPair<FName, FString>& Value : Desc.Values)
	{
		// Values are written here once and not again on entry, so a task entered a second time
		// finds what its last run left unless its EnterState sets it. A value for a node without
		// instance data is an error.
		FProperty* Property = Node.DataStruct ? Node.DataStruct->FindPropertyByName(Value.Key) : nullptr;
		if (!Property || !Property->ImportText_InContainer(*Value.Value, Node.Data, nullptr, 0))
		{
			OutError = FString::Printf(TEXT("'%s' takes no value '%s' for '%s'."), *Desc.Node, *Value.Value, *Value.Key.ToString());
			return false;
		}
	}
	// An index stays right while Nodes grows; a pointer to the element might not.
	OutIndex = Nodes.Num() - 1;
	return true;
}

// Descs and Indices run in parallel: the node built from Descs[Each] is Nodes[Indices[Each]]. All
// nodes must have been added, since a source may belong to any state.
bool FStateTreeInstance::ResolveBindings(const TArray<FStateTreeNodeDesc>& Descs, const TArray<int32>& Indices, FString& OutError)
{
	for (int32 Each = 0; Each < Descs.Num(); ++Each)
	{
		const FStateTreeNodeDesc& Desc = Descs[Each];
		FNode& Node = Nodes[Indices[Each]];
		for (const TPair<FName, FString>& Binding : Desc.Bindings)
		{
			FBinding Resolved;
			Resolved.Target = Node.DataStruct ? Node.DataStruct->FindPropertyByName(Binding.Key) : nullptr;
			FString SourceName;
			FString SourceField;
			// "Sight.Target" splits into the node id "Sight" and the field "Target"; text without
			// a dot is refused.
			if (!Resolved.Target || !Binding.Value.Split(TEXT("."), &SourceName, &SourceField))
			{
				OutError = FString::Printf(TEXT("'%s' cannot bind '%s' to '%s'."), *Desc.Node, *Binding.Key.ToString(), *Binding.Value);
				return false;
			}
			if (SourceName == TEXT("Context"))
			{
				const TPair<const TCHAR*, EBindingSource> Sources[] = {
					{TEXT("Owner"), EBindingSource::Owner}, {TEXT("Pawn"), EBindingSource::Pawn}, {TEXT("Controller"), EBindingSource::Controller}};
				const TPair<const TCHAR*, EBindingSource>* Found = nullptr;
				for (const TPair<const TCHAR*, EBindingSource>& Source : Sources)
				{
					Found = SourceField == Source.Key ? &Source : Found;
				}
				// The context's sources are objects, so a number or text field cannot take one.
				if (!Found || !Resolved.Target->ContainsObjectReference())
				{
					OutError = FString::Printf(TEXT("'%s' cannot take '%s' for '%s'."), *Desc.Node, *Binding.Value, *Binding.Key.ToString());
					return false;
				}
				Resolved.Source = Found->Value;
			}
			else
			{
				Resolved.Source = EBindingSource::Node;
				// Ids are not checked for duplicates; the first node added with the id is the
				// source.
				Resolved.SourceNode = Nodes.IndexOfByPredicate([&SourceName](const FNode& Other) { return Other.Id == FName(*SourceName); });
				const FNode* Source = Resolved.SourceNode != INDEX_NONE ? &Nodes[Resolved.SourceNode] : nullptr;
				Resolved.SourceProperty = Source && Source->DataStruct ? Source->DataStruct->FindPropertyByName(FName(*SourceField)) : nullptr;
				if (!Resolved.SourceProperty)
				{
					OutError = FString::Printf(TEXT("'%s' binds '%s' to '%s', which no node has."), *Desc.Node, *Binding.Key.ToString(), *Binding.Value);
					return false;
				}
			}
			Node.Bindings.Add(Resolved);
		}
	}
	return true;
}

int32 FStateTreeInstance::FindState(FName Name) const
{
	return States.IndexOfByPredicate([Name](const FState& State) { return State.Name == Name; });
}

const FStateTreeNodeBase& FStateTreeInstance::GetNode(int32 Index) const
{
	return *static_cast<const FStateTreeNodeBase*>(Nodes[Index].NodeMemory);
}

// Copies each bound field into the node's instance data. A source node's data outlives its time in
// an active state, so a read after it has left gives the value it last held.
void FStateTreeInstance::ApplyBindings(FStateTreeExecutionContext& Context, const FNode& Node) const
{
	UObject* Owner = Context.GetOwner();
	for (const FBinding& Binding : Node.Bindings)
	{
		void* Target = Binding.Target->ContainerPtrToValuePtr<void>(Node.Data);
		if (Binding.Source == EBindingSource::Node)
		{
			const FNode& Source = Nodes[Binding.SourceNode];
			const void* Value = Binding.SourceProperty->ContainerPtrToValuePtr<void>(Source.Data);
			const FObjectPropertyBase* ObjectTarget = CastField<FObjectPropertyBase>(Binding.Target);
			const FObjectPropertyBase* ObjectSource = CastField<FObjectPropertyBase>(Binding.SourceProperty);
			if (ObjectTarget && ObjectSource)
			{
				UObject* Object = ObjectSource->GetObjectPropertyValue(Value);
				// An object of the wrong class becomes null, so the field never holds something
				// its type does not allow.
				ObjectTarget->SetObjectPropertyValue(Target, Object && Object->IsA(ObjectTarget->PropertyClass) ? Object : nullptr);
				continue;
			}
			// Plain values travel as their text, so a number reaches a field of another numeric type too.
			FString Text;
			Binding.SourceProperty->ExportTextItem_Direct(Text, Value, nullptr, nullptr, 0);
			Binding.Target->ImportText_Direct(*Text, Target, nullptr, 0);
			continue;
		}
		UObject* Object = Owner;
		if (Binding.Source == EBindingSource::Pawn)
		{
			const AController* Controller = Cast<AController>(Owner);
			// A controller gives the pawn it has, a pawn gives itself, and any other owner gives
			// null.
			Object = Controller ? static_cast<UObject*>(Controller->GetPawn()) : static_cast<UObject*>(Cast<APawn>(Owner));
		}
		else if (Binding.Source == EBindingSource::Controller)
		{
			const APawn* Pawn = Cast<APawn>(Owner);
			Object = Pawn ? static_cast<UObject*>(Pawn->GetController()) : static_cast<UObject*>(Cast<AController>(Owner));
		}
		if (const FObjectPropertyBase* ObjectTarget = CastField<FObjectPropertyBase>(Binding.Target))
		{
			// Null is written too, so a pawn or controller that is gone does not linger in the
			// field from an earlier run.
			ObjectTarget->SetObjectPropertyValue(Target, Object && Object->IsA(ObjectTarget->PropertyClass) ? Object : nullptr);
		}
	}
}

// An empty list holds. Testing stops at the first condition that fails, so the bindings of those
// after it are not refreshed.
bool FStateTreeInstance::ConditionsHold(FStateTreeExecutionContext& Context, const TArray<int32>& Conditions) const
{
	for (const int32 Index : Conditions)
	{
		ApplyBindings(Context, Nodes[Index]);
		if (!Context.TestCondition(static_cast<const FStateTreeConditionBase&>(GetNode(Index)), Nodes[Index].Data))
		{
			return false;
		}
	}
	return true;
}

// Searches depth first for a path from the root through State to a leaf, taking the first child
// that works at each level. The outermost call needs an empty OutPath. After a false result
// OutPath may hold a partial path and must not be used.
bool FStateTreeInstance::SelectPath(FStateTreeExecutionContext& Context, int32 State, TArray<int32>& OutPath) const
{
	if (!ConditionsHold(Context, States[State].EnterConditions))
	{
		return false;
	}
	// True only in the outermost call, as the recursive ones come with their parent already in the
	// path.
	if (OutPath.IsEmpty())
	{
		// The ancestors stand as they are; only the target and what it selects below are tested.
		for (int32 Up = States[State].Parent; Up != INDEX_NONE; Up = States[Up].Parent)
		{
			// Inserting at the front puts the root first: for a state under B under A, the path
			// becomes [B], then [A, B], and the state is added after them.
			OutPath.Insert(Up, 0);
		}
	}
	OutPath.Add(State);
	// A path has to end in a leaf: a state with children of which none can be selected fails as a
	// whole.
	if (States[State].Children.IsEmpty())
	{
		return true;
	}
	for (const int32 Child : States[State].Children)
	{
		const int32 Depth = OutPath.Num();
		if (SelectPath(Context, Child, OutPath))
		{
			return true;
		}
		// Removes what the failed child added, so that its sibling starts from the same path.
		OutPath.SetNum(Depth);
	}
	return false;
}

// Enters parents before children and tasks in listed order, from depth FirstChanged down. Every
// task is entered even when an earlier one has failed, which matches ExitFrom exiting them all.
void FStateTreeInstance::EnterPath(FStateTreeExecutionContext& Context, const TArray<int32>& Path, int32 FirstChanged)
{
	for (int32 Depth = FirstChanged; Depth < Path.Num(); ++Depth)
	{
		FState& State = States[Path[Depth]];
		// Clears the result of the state's last run, which would otherwise count as completed at
		// once.
		State.Status = EStateTreeRunStatus::Running;
		for (const int32 Task : State.Tasks)
		{
			ApplyBindings(Context, Nodes[Task]);
			const EStateTreeRunStatus Status =
				Context.EnterState(static_cast<const FStateTreeTaskBase&>(GetNode(Task)), Nodes[Task].Data, Changed(EStateTreeRunStatus::Running));
			// A task may finish on entry; its state is then not ticked, and the next Tick looks at
			// its transitions.
			State.Status = Fold(State.Status, Status);
		}
	}
}

// Undoes EnterPath in reverse, leaf first and last task first, so a task exits before those
// entered ahead of it. Each task is told the status its state ended with.
void FStateTreeInstance::ExitFrom(FStateTreeExecutionContext& Context, int32 FirstLeft, const TArray<int32>& NewPath)
{
	for (int32 Depth = ActivePath.Num() - 1; Depth >= FirstLeft; --Depth)
	{
		const FState& State = States[ActivePath[Depth]];
		for (int32 Task = State.Tasks.Num() - 1; Task >= 0; --Task)
		{
			Context.ExitState(static_cast<const FStateTreeTaskBase&>(GetNode(State.Tasks[Task])), Changed(State.Status));
		}
	}
	// The minimum keeps SetNum from lengthening the path when FirstLeft lies beyond its end.
	ActivePath.SetNum(FMath::Min(FirstLeft, ActivePath.Num()));
}

void FStateTreeInstance::MoveTo(FStateTreeExecutionContext& Context, int32 Target)
{
	TArray<int32> NewPath;
	// The new path is chosen before anything is exited, so when none can be selected the active
	// states carry on untouched.
	if (!SelectPath(Context, Target, NewPath))
	{
		return;
	}
	// States above the target that stay active are sustained; the target and below are left and entered anew.
	const int32 TargetDepth = NewPath.Find(Target);
	int32 Kept = 0;
	// With [Root, Fight, Shoot] active and Fight as target, TargetDepth is 1 and Kept stops at 1:
	// Root stays, Shoot and Fight exit, and Fight is entered again. Target 0 keeps nothing, so the
	// whole tree restarts.
	while (Kept < TargetDepth && Kept < ActivePath.Num() && ActivePath[Kept] == NewPath[Kept])
	{
		++Kept;
	}
	ExitFrom(Context, Kept, NewPath);
	EnterPath(Context, NewPath, Kept);
	ActivePath = NewPath;
}

// Does nothing while states are active. If no path can be selected the path stays empty, and Tick
// tries again each frame.
void FStateTreeInstance::Start(FStateTreeExecutionContext& Context)
{
	if (IsInitialized() && ActivePath.IsEmpty())
	{
		MoveTo(Context, 0);
	}
}

// Keeps the nodes and their data, so Start can follow without another Init.
void FStateTreeInstance::Stop(FStateTreeExecutionContext& Context)
{
	ExitFrom(Context, 0, TArray<int32>());
}

// Checks the state's status first, so conditions are tested only for a trigger that matches.
// OnTick asks nothing of the status and depends on its conditions alone.
bool FStateTreeInstance::Fires(const FTransition& Transition, const FState& State, FStateTreeExecutionContext& Context) const
{
	switch (Transition.Trigger)
	{
	case EStateTreeTransitionTrigger::OnStateCompleted:
		if (State.Status == EStateTreeRunStatus::Running)
		{
			return false;
		}
		break;
	case EStateTreeTransitionTrigger::OnStateSucceeded:
		if (State.Status != EStateTreeRunStatus::Succeeded)
		{
			return false;
		}
		break;
	case EStateTreeTransitionTrigger::OnStateFailed:
		if (State.Status != EStateTreeRunStatus::Failed)
		{
			return false;
		}
		break;
	case EStateTreeTransitionTrigger::OnTick:
		break;
	}
	return ConditionsHold(Context, Transition.Conditions);
}

// Ticks tasks from the root down, then looks for a transition from the leaf up, so a child's
// transition goes before its parent's. At most one move happens per call.
void FStateTreeInstance::Tick(FStateTreeExecutionContext& Context, float DeltaTime)
{
	if (ActivePath.IsEmpty())
	{
		// States entered here get their first task tick on the next call.
		Start(Context);
		return;
	}
	bool bAnyCompleted = false;
	for (const int32 Index : ActivePath)
	{
		FState& State = States[Index];
		// A state that has completed is not ticked again until it is entered anew, though it stays
		// active.
		if (State.Status == EStateTreeRunStatus::Running)
		{
			for (const int32 Task : State.Tasks)
			{
				ApplyBindings(Context, Nodes[Task]);
				// The loop goes on after a task completes, so the state's other tasks still get
				// this frame and a later failure can override a success.
				State.Status = Fold(State.Status, Context.TickState(static_cast<const FStateTreeTaskBase&>(GetNode(Task)), DeltaTime));
			}
		}
		bAnyCompleted = bAnyCompleted || State.Status != EStateTreeRunStatus::Running;
	}
	for (int32 Depth = ActivePath.Num() - 1; Depth >= 0; --Depth)
	{
		const FState& State = States[ActivePath[Depth]];
		for (const FTransition& Transition : State.Transitions)
		{
			if (Fires(Transition, State, Context))
			{
				MoveTo(Context, Transition.Target);
				// MoveTo may have replaced ActivePath, so the loop must not go on. This also holds
				// when the target could not be selected: no other transition is tried this frame.
				return;
			}
		}
	}
	// A finished state that leads nowhere starts the tree over.
	if (bAnyCompleted)
	{
		// One completed state anywhere on the path is enough, even while a child of it is still
		// running.
		MoveTo(Context, 0);
	}
}

TArray<FName> FStateTreeInstance::GetActiveStateNames() const
{
	TArray<FName> Names;
	for (const int32 Index : ActivePath)
	{
		Names.Add(States[Index].Name);
	}
	return Names;
}

// Null for an unknown id and for a node without instance data. The node need not be active, and
// the pointer is good until the nodes are destroyed.
void* FStateTreeInstance::FindInstanceData(FName NodeId) const
{
	const FNode* Node = Nodes.FindByPredicate([NodeId](const FNode& Each) { return Each.Id == NodeId; });
	return Node ? Node->Data : nullptr;
}
