/*
 * Stores the events of one run in order and answers queries by scanning them, so counts and
 * message lists are worked out on each call and cannot drift from Entries.
 */
#include "Automation/AutomationExecutionInfo.h"

const TCHAR* LexToString(EAutomationEventType Type)
{
	switch (Type)
	{
	case EAutomationEventType::Info:
		return TEXT("Info");
	case EAutomationEventType::Warning:
		return TEXT("Warning");
	case EAutomationEventType::Error:
		return TEXT("Error");
	}
	// Reached only by a value outside the three enumerators.
	return TEXT("Unknown");
}

void FAutomationTestExecutionInfo::Clear()
{
	Entries.Reset();
	bRunReturnedTrue = true;
	// Success has to be earned: a run that has been cleared but not completed reads as
	// unsuccessful.
	bSuccessful = false;
	Duration = 0.0;
}

void FAutomationTestExecutionInfo::AddEvent(EAutomationEventType Type, const FString& Message, const FString& Context)
{
	Entries.Add(FAutomationEvent{Type, Message, Context});
}

TArray<FString> FAutomationTestExecutionInfo::GetMessages(EAutomationEventType Type) const
{
	TArray<FString> Messages;
	for (const FAutomationEvent& Entry : Entries)
	{
		if (Entry.Type == Type)
		{
			Messages.Add(Entry.Message);
		}
	}
	return Messages;
}

int32 FAutomationTestExecutionInfo::CountOf(EAutomationEventType Type) const
{
	int32 Count = 0;
	for (const FAutomationEvent& Entry : Entries)
	{
		Count += Entry.Type == Type ? 1 : 0;
	}
	return Count;
}
