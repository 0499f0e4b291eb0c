/*
 * Supplies a timed wait and a boolean test for state trees. The nodes are const and keep what
 * changes in instance data fetched from the context, so the wait counts down there.
 */
#include "Engine/AI/StateTreeEngineNodes.h"

#include "Core/Math/MathUtility.h"
#include "Engine/AI/StateTreeExecutionContext.h"

const UScriptStruct* FStateTreeDelayTask::GetInstanceDataType() const
{
	return FInstanceDataType::StaticStruct();
}

EStateTreeRunStatus FStateTreeDelayTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	// With Duration 0.2 and RandomDeviation 0.5, a draw of -0.4 gives -0.2, clamped to 0; the task
	// then succeeds on its first tick.
	Data.RemainingTime = FMath::Max(0.0f, Data.Duration + FMath::FRandRange(-Data.RandomDeviation, Data.RandomDeviation));
	return EStateTreeRunStatus::Running;
}

EStateTreeRunStatus FStateTreeDelayTask::Tick(FStateTreeExecutionContext& Context, float DeltaTime) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	Data.RemainingTime -= DeltaTime;
	return Data.RemainingTime <= 0.0f ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Running;
}

const UScriptStruct* FStateTreeCompareBoolCondition::GetInstanceDataType() const
{
	return FInstanceDataType::StaticStruct();
}

bool FStateTreeCompareBoolCondition::TestCondition(FStateTreeExecutionContext& Context) const
{
	const FInstanceDataType& Data = Context.GetInstanceData(*this);
	// False against true is unequal, so it holds only when inverted.
	return (Data.bLeft == Data.bRight) != Data.bInvert;
}
