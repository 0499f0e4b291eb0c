#pragma once

#include "Core/Array.h"
#include "Core/String.h"

enum class EAutomationEventType : uint8
{
	Info,
	Warning,
	Error,
};

const TCHAR* LexToString(EAutomationEventType Type);

// One entry of a check's report. Context names the log category for lines captured from the log.
struct FAutomationEvent
{
	EAutomationEventType Type = EAutomationEventType::Info;
	FString Message;
	FString Context;
};

// What one run of a check recorded, in the order it happened.
struct FAutomationTestExecutionInfo
{
	TArray<FAutomationEvent> Entries;
	// The body's own verdict: false when it stopped at a failed precondition.
	bool bRunReturnedTrue = true;
	bool bSuccessful = false;
	double Duration = 0.0;

	void Clear();
	void AddEvent(EAutomationEventType Type, const FString& Message, const FString& Context = FString());
	int32 GetErrorTotal() const { return CountOf(EAutomationEventType::Error); }
	int32 GetWarningTotal() const { return CountOf(EAutomationEventType::Warning); }
	// The messages of one kind, in order; tests and reports read these.
	TArray<FString> GetMessages(EAutomationEventType Type) const;

private:
	int32 CountOf(EAutomationEventType Type) const;
};
