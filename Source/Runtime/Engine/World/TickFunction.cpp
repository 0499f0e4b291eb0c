/*
 * Holds a tick function's settings, enabled state and prerequisites, and hands it to the tick
 * manager of the level's world. Registration passes a raw pointer to the manager, and the Manager
 * field decides whether there is anything to unregister.
 */
#include "Engine/World/TickFunction.h"

#include "CoreUObject/Object.h"
#include "Engine/World/Level.h"
#include "Engine/World/TickTaskManager.h"
#include "Engine/World/World.h"

// Members that the assignment skips keep their in-class defaults, so a copy starts unregistered
// and without prerequisites.
FTickFunction::FTickFunction(const FTickFunction& Other)
{
	*this = Other;
}

FTickFunction& FTickFunction::operator=(const FTickFunction& Other)
{
	// Only the settings travel; registration, prerequisites and schedule belong to the original.
	TickGroup = Other.TickGroup;
	EndTickGroup = Other.EndTickGroup;
	bTickEvenWhenPaused = Other.bTickEvenWhenPaused;
	bCanEverTick = Other.bCanEverTick;
	bStartWithTickEnabled = Other.bStartWithTickEnabled;
	bAllowTickOnDedicatedServer = Other.bAllowTickOnDedicatedServer;
	bHighPriority = Other.bHighPriority;
	bRunOnAnyThread = Other.bRunOnAnyThread;
	TickInterval = Other.TickInterval;
	return *this;
}

FTickFunction::~FTickFunction()
{
	// The manager works with this object's address, so it has to let go before the memory does.
	UnRegisterTickFunction();
}

void FTickFunction::RegisterTickFunction(ULevel* Level)
{
	if (!bCanEverTick || !Level || !Level->OwningWorld)
	{
		return;
	}
	if (!bEnableExplicitlySet)
	{
		bEnabled = bStartWithTickEnabled;
	}
	Level->OwningWorld->GetTickTaskManager().AddTickFunction(this);
}

void FTickFunction::UnRegisterTickFunction()
{
	if (Manager)
	{
		Manager->RemoveTickFunction(this);
	}
}

void FTickFunction::SetTickFunctionEnable(bool bInEnabled)
{
	// Only a change from off to on resets the schedule; enabling an enabled function leaves its
	// due time alone.
	if (bInEnabled && !bEnabled)
	{
		// A re-enabled interval function runs on the next frame, then keeps its interval.
		NextDueGameTime = -std::numeric_limits<double>::infinity();
	}
	bEnabled = bInEnabled;
	bEnableExplicitlySet = true;
}

void FTickFunction::AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
	// A function waiting for itself could never be ordered, so that request is dropped.
	if (!TargetObject || &TargetTickFunction == this)
	{
		return;
	}
	const FTickPrerequisite Prerequisite{FWeakObjectPtr(TargetObject), &TargetTickFunction};
	if (!Prerequisites.Contains(Prerequisite))
	{
		Prerequisites.Add(Prerequisite);
	}
}

void FTickFunction::RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
	Prerequisites.Remove(FTickPrerequisite{FWeakObjectPtr(TargetObject), &TargetTickFunction});
}

void FTickFunction::UpdateTickIntervalAndCoolDown(float NewTickInterval)
{
	TickInterval = NewTickInterval;
	// With a last run at 10.0 and a new interval of 0.5, the next is due at 10.5. Before the first
	// run the stored time is -1, and the due time is left unchanged.
	if (LastTickGameTimeSeconds >= 0.0)
	{
		NextDueGameTime = LastTickGameTimeSeconds + NewTickInterval;
	}
}
