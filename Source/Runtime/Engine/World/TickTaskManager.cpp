/*
 * Runs the registered tick functions of one frame in group order. StartFrame marks the functions
 * that may run, then Queue walks each one's prerequisites and files it in a group list.
 * RunTickGroup empties one list, and EndFrame clears what is left and closes the frame. Each
 * function carries its own Manager, QueueIndex and frame marks, so these methods must keep those
 * fields in step with Registered and Groups.
 */
#include "Engine/World/TickTaskManager.h"

#include "Core/Logging.h"
#include "Engine/World/TickFunction.h"

namespace
{
// Interval functions are due when their time has come up to rounding: frame deltas that add up to the interval
// (ten frames of 0.1 s for 1 s) must not wait one frame longer because of the last bit of a float.
constexpr double DueTolerance = 1e-6;
} // namespace

FTickTaskManager::~FTickTaskManager()
{
	// Functions can outlive the manager; a Manager pointer left behind would be called through by
	// the next AddTickFunction.
	for (FTickFunction* TickFunction : Registered)
	{
		TickFunction->Manager = nullptr;
		TickFunction->QueueIndex = INDEX_NONE;
	}
}

void FTickTaskManager::AddTickFunction(FTickFunction* TickFunction)
{
	if (TickFunction->Manager == this)
	{
		return;
	}
	if (TickFunction->Manager)
	{
		TickFunction->Manager->RemoveTickFunction(TickFunction);
	}
	TickFunction->Manager = this;
	Registered.Add(TickFunction);
}

void FTickTaskManager::RemoveTickFunction(FTickFunction* TickFunction)
{
	if (TickFunction->Manager != this)
	{
		return;
	}
	if (TickFunction->QueueIndex != INDEX_NONE)
	{
		// The slot is nulled rather than removed, so the QueueIndex of the functions behind it
		// stays right.
		Groups[TickFunction->ActualGroup][TickFunction->QueueIndex] = nullptr;
		TickFunction->QueueIndex = INDEX_NONE;
	}
	Registered.Remove(TickFunction);
	TickFunction->Manager = nullptr;
}

bool FTickTaskManager::ShouldRunThisFrame(const FTickFunction& TickFunction) const
{
	if (!TickFunction.bEnabled || Frame.TickType == LEVELTICK_TimeOnly)
	{
		return false;
	}
	if (Frame.bDedicatedServer && !TickFunction.bAllowTickOnDedicatedServer)
	{
		return false;
	}
	if ((Frame.bPaused || Frame.TickType == LEVELTICK_PauseTick) && !TickFunction.bTickEvenWhenPaused)
	{
		return false;
	}
	if (Frame.TickType == LEVELTICK_ViewportsOnly && !TickFunction.bTickEvenWhenPaused)
	{
		return false;
	}
	return TickFunction.TickInterval <= 0.0f || Frame.GameTimeSeconds + DueTolerance >= TickFunction.NextDueGameTime;
}

void FTickTaskManager::StartFrame(const FFrameSettings& Settings)
{
	check(!bInFrame);
	Frame = Settings;
	++FrameNumber;
	bInFrame = true;
	// All candidates are marked before the first is queued, because Queue must know whether a
	// prerequisite later in the set also runs this frame.
	for (FTickFunction* TickFunction : Registered)
	{
		if (ShouldRunThisFrame(*TickFunction))
		{
			TickFunction->CandidateFrame = FrameNumber;
		}
	}
	for (FTickFunction* TickFunction : Registered)
	{
		if (TickFunction->CandidateFrame == FrameNumber)
		{
			Queue(TickFunction);
		}
	}
}

void FTickTaskManager::Queue(FTickFunction* TickFunction)
{
	if (TickFunction->VisitedFrame == FrameNumber)
	{
		// When two functions wait for each other, the second meets the first still being visited
		// and goes on without it, so the second is filed first.
		if (TickFunction->bVisiting)
		{
			UE_LOG(LogTemp, Warning, TEXT("Tick prerequisites form a cycle through %s; the cycle is broken there this frame."),
				*TickFunction->DiagnosticMessage());
		}
		return;
	}
	TickFunction->VisitedFrame = FrameNumber;
	TickFunction->bVisiting = true;
	ETickingGroup Group = TickFunction->TickGroup;
	// A prerequisite that does not run this frame neither delays nor moves the function. One that
	// ended up in TG_PostPhysics pulls a TG_PrePhysics function into TG_PostPhysics with it.
	for (const FTickPrerequisite& Prerequisite : TickFunction->Prerequisites)
	{
		FTickFunction* Before = Prerequisite.Get();
		if (Before && Before->Manager == this && Before->CandidateFrame == FrameNumber)
		{
			Queue(Before);
			if (Before->QueueIndex != INDEX_NONE && Before->ActualGroup > Group)
			{
				Group = Before->ActualGroup;
			}
		}
	}
	TickFunction->bVisiting = false;
	TickFunction->ActualGroup = Group < TG_MAX ? Group : TG_LastDemotable;
	TickFunction->QueueIndex = Groups[TickFunction->ActualGroup].Add(TickFunction);
}

void FTickTaskManager::RunTickGroup(ETickingGroup Group)
{
	if (!bInFrame || Group >= TG_MAX)
	{
		return;
	}
	// Indexed, not iterated: a tick may unregister functions, which nulls their slots in place.
	TArray<FTickFunction*>& List = Groups[Group];
	for (int32 Index = 0; Index < List.Num(); ++Index)
	{
		FTickFunction* TickFunction = List[Index];
		if (!TickFunction)
		{
			continue;
		}
		// Cleared before the call, so a function that unregisters itself while it runs does not
		// write to the list.
		TickFunction->QueueIndex = INDEX_NONE;
		List[Index] = nullptr;
		if (TickFunction->bEnabled)
		{
			Execute(*TickFunction);
		}
	}
	List.Reset();
}

void FTickTaskManager::Execute(FTickFunction& TickFunction)
{
	float DeltaTime = Frame.DeltaSeconds;
	if (TickFunction.TickInterval > 0.0f)
	{
		if (TickFunction.LastTickGameTimeSeconds >= 0.0 && !Frame.bPaused)
		{
			DeltaTime = static_cast<float>(Frame.GameTimeSeconds - TickFunction.LastTickGameTimeSeconds);
		}
		// Keeps the cadence when frames overshoot the interval, without a burst of catch-up runs after a long frame.
		const double Next = TickFunction.NextDueGameTime + TickFunction.TickInterval;
		// With an interval of 0.5 and a due time of 1.0, a run at 1.2 sets 1.5, but a run at 3.0
		// sets 3.5.
		TickFunction.NextDueGameTime = Next > Frame.GameTimeSeconds + DueTolerance ? Next : Frame.GameTimeSeconds + TickFunction.TickInterval;
	}
	TickFunction.LastTickGameTimeSeconds = Frame.GameTimeSeconds;
	TickFunction.ExecuteTick(DeltaTime, Frame.TickType);
}

void FTickTaskManager::EndFrame()
{
	for (TArray<FTickFunction*>& List : Groups)
	{
		for (FTickFunction* TickFunction : List)
		{
			if (TickFunction)
			{
				// Functions whose group was not run still hold an index; left set, it would point
				// RemoveTickFunction into an emptied list.
				TickFunction->QueueIndex = INDEX_NONE;
			}
		}
		List.Reset();
	}
	bInFrame = false;
}
