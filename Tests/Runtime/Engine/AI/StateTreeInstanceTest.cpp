// A state tree made from an asset: states entered and left on their tasks' status and on conditions, sustained
// parents, every task left once, instance data bound from the context and from other nodes, and assets that do not
// build refused with their reason.

#include "Engine/AI/StateTree.h"
#include "Engine/AI/StateTreeComponent.h"
#include "Engine/AI/StateTreeEngineNodes.h"
#include "Engine/AI/StateTreeExecutionContext.h"
#include "Engine/AI/StateTreeInstance.h"
#include "Runtime/Engine/AI/StateTreeTestNodes.h"
#include "Runtime/Engine/EngineTestFixture.h"

#include <utility>

namespace
{
// Describes a test task whose label equals its node id, so log entries and binding paths use the
// same name. With TicksToFinish 0 the task keeps running; with 2 it finishes on its second tick,
// as a failure if bFails is set.
FStateTreeNodeDesc Task(const TCHAR* Id, int32 TicksToFinish = 0, bool bFails = false)
{
	FStateTreeNodeDesc Node;
	Node.Id = FName(Id);
	Node.Node = TEXT("FStateTreeTestTask");
	Node.Values.Add(FName(TEXT("Label")), Id);
	Node.Values.Add(FName(TEXT("TicksToFinish")), FString::FromInt(TicksToFinish));
	Node.Values.Add(FName(TEXT("bFinishFails")), bFails ? TEXT("true") : TEXT("false"));
	return Node;
}

// Holds when the named node's bFinishFails equals bRight.
FStateTreeNodeDesc FailsFlagIs(const TCHAR* Source, bool bRight)
{
	FStateTreeNodeDesc Node;
	Node.Node = TEXT("FStateTreeCompareBoolCondition");
	Node.Values.Add(FName(TEXT("bRight")), bRight ? TEXT("true") : TEXT("false"));
	// The path is a node id and a field, such as "Gate.bFinishFails", so the condition follows the
	// task's live instance data rather than a value fixed in the asset.
	Node.Bindings.Add(FName(TEXT("bLeft")), FString(Source) + TEXT(".bFinishFails"));
	return Node;
}

// A null Parent leaves the parent name empty, which makes the state a root.
FStateTreeStateDesc State(const TCHAR* Name, const TCHAR* Parent, TArray<FStateTreeNodeDesc> Tasks)
{
	FStateTreeStateDesc Desc;
	Desc.Name = FName(Name);
	Desc.Parent = Parent ? FName(Parent) : FName();
	Desc.Tasks = std::move(Tasks);
	return Desc;
}

// Without conditions the transition depends on its trigger alone, and on whether the target can be
// entered.
FStateTreeTransitionDesc To(const TCHAR* Target, EStateTreeTransitionTrigger Trigger, TArray<FStateTreeNodeDesc> Conditions = {})
{
	FStateTreeTransitionDesc Transition;
	Transition.Target = FName(Target);
	Transition.Trigger = Trigger;
	Transition.Conditions = std::move(Conditions);
	return Transition;
}

// Each test fills Tree->States, calls Build, then drives Instance through Start, Tick and Stop.
// The order in States matters, because children are tried in that order when a parent is entered.
class StateTreeInstanceTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		// The log is shared between tests, so entries left by an earlier one would end up in the
		// strings compared here.
		FStateTreeTestLog::Events().Reset();
		Tree = NewObject<UStateTree>();
	}

	void Build()
	{
		FString Error;
		// ASSERT_TRUE needs a void function, and its failure returns from Build only, not from the
		// calling test.
		ASSERT_TRUE(Instance.Init(*Tree, Error)) << Error.ToUtf8();
	}

	// Joins the active states from the root down, as in "Root/Work"; the result is empty when
	// nothing is active.
	std::string Active() const
	{
		TArray<FString> Names;
		for (const FName& Name : Instance.GetActiveStateNames())
		{
			Names.Add(Name.ToString());
		}
		return FString::Join(Names, TEXT("/")).ToUtf8();
	}

	std::string Log() const { return FString::Join(FStateTreeTestLog::Events(), TEXT(" ")).ToUtf8(); }

	UStateTree* Tree = nullptr;
	// The instance outlives the contexts, which leave the tasks still active when they go.
	FStateTreeInstance Instance;
	// Has no owner, which is enough for trees that bind nothing from the context.
	FStateTreeExecutionContext Context;
};

TEST_F(StateTreeInstanceTest, StatesFollowTheirTasksStatusWhileTheRootStaysSustained)
{
	FStateTreeStateDesc Work = State(TEXT("Work"), TEXT("Root"), {Task(TEXT("Work"), 2)});
	Work.Transitions.Add(To(TEXT("Rest"), EStateTreeTransitionTrigger::OnStateSucceeded));
	FStateTreeStateDesc Rest = State(TEXT("Rest"), TEXT("Root"), {Task(TEXT("Rest"), 1, true)});
	// Listed before the failure transition on purpose: Rest's task fails, so this one must be
	// passed over although it comes first.
	Rest.Transitions.Add(To(TEXT("Rest"), EStateTreeTransitionTrigger::OnStateSucceeded));
	Rest.Transitions.Add(To(TEXT("Work"), EStateTreeTransitionTrigger::OnStateFailed));
	Tree->States = {State(TEXT("Root"), nullptr, {Task(TEXT("Root"))}), Work, Rest};
	Build();
	Instance.Start(Context);
	EXPECT_EQ(Active(), "Root/Work");
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Work");
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Rest") << "Work succeeded on its second tick";
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Work") << "Rest failed, which only its failure transition takes";
	// Root is entered once and never left, since both children share it. A state entered during a
	// tick is not ticked until the next: Rest:Enter is followed by Root:Tick, and only then
	// Rest:Tick.
	EXPECT_EQ(Log(), "Root:Enter Work:Enter Root:Tick Work:Tick Root:Tick Work:Tick Work:Exit Rest:Enter Root:Tick Rest:Tick Rest:Exit "
					 "Work:Enter");
}

TEST_F(StateTreeInstanceTest, EnterConditionsChooseTheChildAndTickConditionsMoveBetweenThem)
{
	// Gate's bFinishFails is the switch the conditions read; its task never finishes.
	FStateTreeStateDesc Locked = State(TEXT("Locked"), TEXT("Root"), {Task(TEXT("Locked"))});
	// Locked stands before Open in the tree, so only this condition keeps it from being chosen at
	// the start.
	Locked.EnterConditions.Add(FailsFlagIs(TEXT("Gate"), true));
	FStateTreeStateDesc Open = State(TEXT("Open"), TEXT("Root"), {Task(TEXT("Open"))});
	Open.Transitions.Add(To(TEXT("Locked"), EStateTreeTransitionTrigger::OnTick, {FailsFlagIs(TEXT("Gate"), true)}));
	Tree->States = {State(TEXT("Root"), nullptr, {Task(TEXT("Gate"))}), Locked, Open};
	Build();
	Instance.Start(Context);
	EXPECT_EQ(Active(), "Root/Open") << "the gate is open, so Locked's condition fails and the next child is taken";
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Open");
	// Changes the running task's data in place, without a rebuild. The cast holds only because
	// Gate is a test task. The next tick then satisfies both Open's transition and Locked's enter
	// condition.
	static_cast<FStateTreeTestTaskInstanceData*>(Instance.FindInstanceData(FName(TEXT("Gate"))))->bFinishFails = true;
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Locked");
	// A transition whose target cannot be entered is not taken.
	Instance.Stop(Context);
	// Indices follow the array above: 0 is Root, 1 is Locked, 2 is Open. With the gate's flag true
	// from the start, Open can no longer be entered, so Locked's unconditional transition fires
	// each tick with nowhere to go.
	Tree->States[2].EnterConditions.Add(FailsFlagIs(TEXT("Gate"), false));
	Tree->States[1].Transitions.Add(To(TEXT("Open"), EStateTreeTransitionTrigger::OnTick));
	// Replaces the "false" that Task stored under this key, as a map keeps one value per key.
	Tree->States[0].Tasks[0].Values.Add(FName(TEXT("bFinishFails")), TEXT("true"));
	Build();
	Instance.Start(Context);
	ASSERT_EQ(Active(), "Root/Locked");
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Locked");
}

TEST_F(StateTreeInstanceTest, StoppingLeavesEveryActiveTaskOnceLeafFirst)
{
	Tree->States = {State(TEXT("Root"), nullptr, {Task(TEXT("A")), Task(TEXT("B"))}), State(TEXT("Leaf"), TEXT("Root"), {Task(TEXT("C"))})};
	Build();
	Instance.Start(Context);
	// Drops the enter entries, leaving only what stopping writes.
	FStateTreeTestLog::Events().Reset();
	Instance.Stop(Context);
	// The second stop finds nothing active and must add no entries.
	Instance.Stop(Context);
	// The exact reverse of entering: the leaf's task first, then the root's tasks from last to
	// first.
	EXPECT_EQ(Log(), "C:Exit B:Exit A:Exit");
	EXPECT_EQ(Active(), "");
	// Started again, it enters from the root as new.
	Instance.Start(Context);
	// The log was not reset, so the three exits still stand in front of the new entries.
	EXPECT_EQ(Log(), "C:Exit B:Exit A:Exit A:Enter B:Enter C:Enter");
}

TEST_F(StateTreeInstanceTest, InstanceDataIsBoundFromTheContextAndFromOtherNodesEachTimeANodeRuns)
{
	APawn* Pawn = Spawn<APawn>();
	ASSERT_NE(Pawn, nullptr);
	FStateTreeExecutionContext PawnContext(Pawn);
	FStateTreeNodeDesc Counter = Task(TEXT("Counter"));
	FStateTreeNodeDesc Reader = Task(TEXT("Reader"));
	Reader.Bindings.Add(FName(TEXT("Pawn")), TEXT("Context.Pawn"));
	Reader.Bindings.Add(FName(TEXT("Number")), TEXT("Counter.Ticks"));
	// Counter must come before Reader: tasks tick in this order, and the binding is copied when
	// Reader runs. Swapped, Reader would lag one tick behind.
	Tree->States = {State(TEXT("Root"), nullptr, {Counter, Reader})};
	Build();
	Instance.Start(PawnContext);
	// This pointer is read again after ticks, a stop and a second start, so the test also relies
	// on the instance data staying at the same address.
	const FStateTreeTestTaskInstanceData* Read = static_cast<FStateTreeTestTaskInstanceData*>(Instance.FindInstanceData(FName(TEXT("Reader"))));
	ASSERT_NE(Read, nullptr);
	EXPECT_EQ(Read->Pawn, Pawn);
	for (int32 Frame = 1; Frame <= 3; ++Frame)
	{
		Instance.Tick(PawnContext, 0.1f);
		EXPECT_FLOAT_EQ(Read->Number, static_cast<float>(Frame)) << "the counter ticks first, the reader then reads its count";
	}
	// A controller owner gives its pawn; an owner that is neither gives nothing.
	Instance.Stop(PawnContext);
	// A state tree object serves as an owner that is neither a pawn nor a controller.
	FStateTreeExecutionContext Nobody(NewObject<UStateTree>());
	Instance.Start(Nobody);
	// The pawn from the first run must be overwritten with null, not left in place.
	EXPECT_EQ(Read->Pawn, nullptr);
}

TEST_F(StateTreeInstanceTest, TheDelayTaskWaitsItsDurationThenSucceeds)
{
	FStateTreeNodeDesc Delay;
	Delay.Node = TEXT("FStateTreeDelayTask");
	// Falls between two and three ticks of 0.1: after 0.2 the task still waits, and at 0.3 it has
	// succeeded.
	Delay.Values.Add(FName(TEXT("Duration")), TEXT("0.25"));
	FStateTreeStateDesc Wait = State(TEXT("Wait"), TEXT("Root"), {Delay});
	Wait.Transitions.Add(To(TEXT("Done"), EStateTreeTransitionTrigger::OnStateSucceeded));
	Tree->States = {State(TEXT("Root"), nullptr, {}), Wait, State(TEXT("Done"), TEXT("Root"), {Task(TEXT("Done"))})};
	Build();
	Instance.Start(Context);
	Instance.Tick(Context, 0.1f);
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Wait");
	Instance.Tick(Context, 0.1f);
	EXPECT_EQ(Active(), "Root/Done");
}

TEST_F(StateTreeInstanceTest, AnAssetThatDoesNotBuildIsRefusedWithItsReason)
{
	FStateTreeNodeDesc Unknown;
	Unknown.Node = TEXT("FNoSuchTask");
	FStateTreeNodeDesc ConditionAsTask;
	// A node type that exists but is a condition, so being a known name is not enough to serve as
	// a task.
	ConditionAsTask.Node = TEXT("FStateTreeCompareBoolCondition");
	// Starts from a valid task, so the added field is the one thing that can be refused; the next
	// two cases work likewise.
	FStateTreeNodeDesc BadValue = Task(TEXT("Bad"));
	BadValue.Values.Add(FName(TEXT("NoSuchField")), TEXT("1"));
	FStateTreeNodeDesc BadBinding = Task(TEXT("Bad"));
	BadBinding.Bindings.Add(FName(TEXT("Number")), TEXT("Nobody.Ticks"));
	FStateTreeNodeDesc ContextIntoNumber = Task(TEXT("Bad"));
	// The source exists this time, but a pawn reference does not fit a numeric field.
	ContextIntoNumber.Bindings.Add(FName(TEXT("Number")), TEXT("Context.Pawn"));
	FStateTreeStateDesc Orphan = State(TEXT("Orphan"), TEXT("Nowhere"), {});
	FStateTreeStateDesc Lost = State(TEXT("Lost"), TEXT("Root"), {});
	Lost.Transitions.Add(To(TEXT("Nowhere"), EStateTreeTransitionTrigger::OnTick));
	const struct
	{
		TArray<FStateTreeStateDesc> States;
		// A fragment the error must contain, so the text around it is free to change.
		const TCHAR* Reason;
	} Cases[] = {
		{{}, TEXT("no states")},
		{{State(TEXT("Root"), nullptr, {Unknown})}, TEXT("'FNoSuchTask' is no state tree task")},
		{{State(TEXT("Root"), nullptr, {ConditionAsTask})}, TEXT("is no state tree task")},
		{{State(TEXT("Root"), nullptr, {BadValue})}, TEXT("for 'NoSuchField'")},
		{{State(TEXT("Root"), nullptr, {BadBinding})}, TEXT("which no node has")},
		{{State(TEXT("Root"), nullptr, {ContextIntoNumber})}, TEXT("cannot take 'Context.Pawn'")},
		{{State(TEXT("Root"), nullptr, {}), Orphan}, TEXT("names no state as its parent")},
		{{State(TEXT("Root"), nullptr, {}), Lost}, TEXT("goes to no state")},
		{{State(TEXT("Root"), nullptr, {}), State(TEXT("Root"), nullptr, {})}, TEXT("named twice")},
	};
	// One Instance goes through all the cases, so each refusal must leave it uninitialised.
	for (const auto& Case : Cases)
	{
		Tree->States = Case.States;
		// Fresh for each case, so a reason from the previous one cannot satisfy the check.
		FString Error;
		EXPECT_FALSE(Instance.Init(*Tree, Error)) << FString(Case.Reason).ToUtf8();
		EXPECT_TRUE(Error.Contains(Case.Reason)) << Error.ToUtf8();
		EXPECT_FALSE(Instance.IsInitialized());
	}
}
} // namespace
