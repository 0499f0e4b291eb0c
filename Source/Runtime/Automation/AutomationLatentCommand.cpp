/*
 * Times latent commands from their first update, not from their construction, so waiting in the
 * queue does not count.
 */
#include "Automation/AutomationLatentCommand.h"

#include "Core/PlatformTime.h"

double IAutomationLatentCommand::GetCurrentRunTime() const
{
	return bStarted ? FPlatformTime::Seconds() - StartTime : 0.0;
}

bool IAutomationLatentCommand::InternalUpdate()
{
	if (!bStarted)
	{
		bStarted = true;
		StartTime = FPlatformTime::Seconds();
	}
	return Update();
}

bool FFunctionLatentCommand::Update()
{
	// An empty predicate counts as done at once.
	return !LatentPredicate || LatentPredicate();
}

bool FDelayedFunctionLatentCommand::Update()
{
	if (GetCurrentRunTime() < Delay)
	{
		return false;
	}
	if (Callback)
	{
		Callback();
	}
	return true;
}
