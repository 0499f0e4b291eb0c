#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/AI/StateTreeNodeBase.h"
#include "Engine/GameFramework/Pawn.h"

#include "StateTreeTestNodes.generated.h"

// Every enter, tick and exit of the test tasks, as "<Label>:<Step>".
struct FStateTreeTestLog
{
	static TArray<FString>& Events();
};

USTRUCT()
struct FStateTreeTestTaskInstanceData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FString Label;
	// After this many ticks the task reports Finish; 0 runs for ever.
	UPROPERTY(EditAnywhere)
	int32 TicksToFinish = 0;
	UPROPERTY(EditAnywhere)
	bool bFinishFails = false;
	UPROPERTY(EditAnywhere)
	int32 Ticks = 0;
	UPROPERTY(EditAnywhere)
	float Number = 0.0f;
	UPROPERTY(EditAnywhere)
	TObjectPtr<APawn> Pawn;
};

// Logs its life and finishes when its instance data says.
USTRUCT()
struct FStateTreeTestTask : public FStateTreeTaskCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeTestTaskInstanceData;

	const UScriptStruct* GetInstanceDataType() const override { return FInstanceDataType::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};
