#pragma once

#include "CoreUObject/Object.h"

#include "StateTreeTypes.generated.h"

// What a running state tree node reports.
UENUM()
enum class EStateTreeRunStatus : uint8
{
	Running,
	Stopped,
	Succeeded,
	Failed,
	Unset,
};

// How a state was reached: entered anew, or kept through a transition that landed on it again.
UENUM()
enum class EStateTreeStateChangeType : uint8
{
	None,
	Changed,
	Sustained,
};

// The transition a node's state is entered or left through.
USTRUCT()
struct FStateTreeTransitionResult
{
	GENERATED_BODY()

	UPROPERTY()
	EStateTreeStateChangeType ChangeType = EStateTreeStateChangeType::Changed;
	UPROPERTY()
	EStateTreeRunStatus CurrentRunStatus = EStateTreeRunStatus::Running;
};
