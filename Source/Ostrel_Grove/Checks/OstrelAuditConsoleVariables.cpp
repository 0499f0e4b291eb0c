/*
 * Set records each change with the value and priority read back afterwards, and RestoreAll undoes
 * a change only while both still match.
 */
#include "Ostrel_Grove/Checks/OstrelAuditConsoleVariables.h"

namespace
{
EConsoleVariableFlags GetPriority(const IConsoleVariable& Variable)
{
	// The flags hold other bits as well; the mask keeps only the priority.
	return static_cast<EConsoleVariableFlags>(Variable.GetFlags() & ECVF_SetByMask);
}
} // namespace

FOstrelAuditConsoleVariables::~FOstrelAuditConsoleVariables()
{
	RestoreAll();
}

bool FOstrelAuditConsoleVariables::Set(const TCHAR* Name, const TCHAR* Value)
{
	IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
	if (!Variable)
	{
		return false;
	}
	FChange Change;
	Change.Name = Name;
	Change.PreviousValue = Variable->GetString();
	Variable->Set(Value, GetPriority(*Variable));
	Change.ValueAfter = Variable->GetString();
	Change.PriorityAfter = GetPriority(*Variable);
	Changes.Add(Change);
	return true;
}

void FOstrelAuditConsoleVariables::RestoreAll()
{
	// With A set to B and then C, going backwards restores B and then A. Going forwards, the first
	// record would find C instead of B and be skipped, leaving B.
	for (int32 Index = Changes.Num() - 1; Index >= 0; --Index)
	{
		const FChange& Change = Changes[Index];
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Change.Name);
		if (Variable && Variable->GetString() == Change.ValueAfter && GetPriority(*Variable) == Change.PriorityAfter)
		{
			Variable->Set(*Change.PreviousValue, Change.PriorityAfter);
		}
	}
	Changes.Reset();
}
