/*
 * Writes a trace of the test task's life to one shared log and lets instance data decide when the
 * task ends and with which status. The methods are const, so the counter they change lives in the
 * instance data they fetch from the context. Entering resets it, and each tick raises it before
 * testing the limit.
 */
#include "Runtime/Engine/AI/StateTreeTestNodes.h"

#include "Engine/AI/StateTreeExecutionContext.h"

TArray<FString>& FStateTreeTestLog::Events()
{
	// One list for the whole process: entries outlive a test unless someone empties it.
	static TArray<FString> Log;
	return Log;
}

EStateTreeRunStatus FStateTreeTestTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	Data.Ticks = 0;
	FStateTreeTestLog::Events().Add(Data.Label + TEXT(":Enter"));
	return EStateTreeRunStatus::Running;
}

EStateTreeRunStatus FStateTreeTestTask::Tick(FStateTreeExecutionContext& Context, float DeltaTime) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	++Data.Ticks;
	FStateTreeTestLog::Events().Add(Data.Label + TEXT(":Tick"));
	if (Data.TicksToFinish > 0 && Data.Ticks >= Data.TicksToFinish)
	{
		return Data.bFinishFails ? EStateTreeRunStatus::Failed : EStateTreeRunStatus::Succeeded;
	}
	return EStateTreeRunStatus::Running;
}

void FStateTreeTestTask::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FStateTreeTestLog::Events().Add(Context.GetInstanceData(*this).Label + TEXT(":Exit"));
}
