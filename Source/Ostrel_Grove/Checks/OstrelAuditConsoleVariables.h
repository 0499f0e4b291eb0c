#pragma once

#include "Core/Array.h"
#include "Core/ConsoleManager.h"
#include "Core/String.h"

// The console variables an audit changed, each with what it held before, so the audit's end puts back only its own
// changes: a variable that another part of the game set since keeps the newer value.
class FOstrelAuditConsoleVariables
{
public:
	// Puts back whatever is still the audit's own.
	~FOstrelAuditConsoleVariables();

	// Sets the variable at the priority it already has and records the change; false when no such variable exists.
	bool Set(const TCHAR* Name, const TCHAR* Value);
	// Newest change first, so a variable set twice ends with the value it had before the first; forgets the record.
	void RestoreAll();

	struct FChange
	{
		FString Name;
		FString PreviousValue;
		// What the variable read back after the change, and the priority that held it then.
		FString ValueAfter;
		EConsoleVariableFlags PriorityAfter = ECVF_SetByConstructor;
	};
	const TArray<FChange>& GetChanges() const { return Changes; }

private:
	TArray<FChange> Changes;
};
