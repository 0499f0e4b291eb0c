/*
 * Keeps the mapping contexts applied for a local player, at most one entry per context, in the
 * order they were first added. Priorities play no part in storage; they count when
 * GetAppliedContextsByPriority builds the sorted copy that UEnhancedPlayerInput walks each frame.
 */
#include "Engine/Input/EnhancedInputSubsystems.h"

#include "Engine/Input/InputMappingContext.h"

#include <algorithm>

void UEnhancedInputLocalPlayerSubsystem::AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
	const FModifyContextOptions& Options)
{
	if (!MappingContext)
	{
		return;
	}
	for (FAppliedInputContext& Applied : AppliedInputContexts)
	{
		if (Applied.Context == MappingContext)
		{
			// Updated in place, so the entry keeps its old position, which decides ties between
			// equal priorities.
			Applied.Priority = Priority;
			return;
		}
	}
	FAppliedInputContext Applied;
	Applied.Context = const_cast<UInputMappingContext*>(MappingContext);
	Applied.Priority = Priority;
	AppliedInputContexts.Add(Applied);
}

void UEnhancedInputLocalPlayerSubsystem::RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options)
{
	for (int32 Index = 0; Index < AppliedInputContexts.Num(); ++Index)
	{
		if (AppliedInputContexts[Index].Context == MappingContext)
		{
			// Stopping here is enough because AddMappingContext never stores a context twice.
			AppliedInputContexts.RemoveAt(Index);
			return;
		}
	}
}

void UEnhancedInputLocalPlayerSubsystem::ClearAllMappings()
{
	AppliedInputContexts.Reset();
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext) const
{
	int32 Priority = 0;
	return HasMappingContext(MappingContext, Priority);
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const
{
	for (const FAppliedInputContext& Applied : AppliedInputContexts)
	{
		// A null argument never matches, not even an entry whose Context is null. On a miss
		// OutFoundPriority keeps the caller's value.
		if (MappingContext && Applied.Context == MappingContext)
		{
			OutFoundPriority = Applied.Priority;
			return true;
		}
	}
	return false;
}

TArray<FAppliedInputContext> UEnhancedInputLocalPlayerSubsystem::GetAppliedContextsByPriority() const
{
	TArray<FAppliedInputContext> Sorted;
	for (const FAppliedInputContext& Applied : AppliedInputContexts)
	{
		// EvaluateActions dereferences Context without a check, so null entries must be dropped
		// here.
		if (Applied.Context)
		{
			Sorted.Add(Applied);
		}
	}
	// With A at 0, B at 1 and C at 0, added in that order, the result is B, A, C.
	std::stable_sort(Sorted.begin(), Sorted.end(), [](const FAppliedInputContext& A, const FAppliedInputContext& B) { return A.Priority > B.Priority; });
	return Sorted;
}

void UEnhancedInputLocalPlayerSubsystem::Deinitialize()
{
	AppliedInputContexts.Reset();
	Super::Deinitialize();
}
