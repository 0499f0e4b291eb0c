#pragma once

#include "Automation/AutomationTestFlags.h"
#include "Automation/AutomationTestFramework.h"
#include "Core/Array.h"
#include "Core/String.h"

// Lists checks and runs the ones a filter selects, one at a time, as part of the process's frame loop: Tick once per
// frame until it returns true, then end the process with GetExitCode(). Results go to the log (LogAutomationTest).
class FAutomationCheckRunner
{
public:
	// ProcessContext is the one context bit of this process: editor for the check tool, client or server otherwise.
	FAutomationCheckRunner(FAutomationTestFramework& InFramework, EAutomationTestFlags InProcessContext);

	// "<name> 0x<flags, 8 upper-case hex digits> <source file>:<line>", e.g.
	// "Ostrel.Foundation.LootClaims 0x02000001 Source/Ostrel_Grove/Tests/OstrelFoundationTests.cpp:2337".
	static FString FormatListLine(const FAutomationTestInfo& Info);
	// One line per listed entry, sorted by name.
	TArray<FString> ListChecks() const;

	// The entry whose name equals Filter, when there is one; otherwise every entry below Filter at a dot boundary
	// ("A.B" selects "A.B.C", never "A.BC"; "A.B." works too). Letter case is ignored; an empty filter selects nothing.
	static TArray<FAutomationTestInfo> SelectChecks(const TArray<FAutomationTestInfo>& Available, const FString& Filter);

	// Selects the checks to run. False, with the reason logged, when the filter selects none.
	bool Start(const FString& Filter);
	// Runs check bodies and this frame's latent commands; true once every selected check has ended.
	bool Tick();
	bool IsFinished() const { return bFinished; }
	// 0 only when at least one check ran and every check that ran passed; skipped checks neither pass nor fail.
	int32 GetExitCode() const;

	int32 GetNumPassed() const { return NumPassed; }
	int32 GetNumFailed() const { return NumFailed; }
	int32 GetNumSkipped() const { return NumSkipped; }

	static const TCHAR* GetContextName(EAutomationTestFlags ProcessContext);

private:
	// Starts the next selected check that may run here; false when none is left.
	bool StartNextCheck();
	void FinishCurrentCheck();
	void ReportEntries(const FAutomationTestExecutionInfo& Report) const;

	FAutomationTestFramework& Framework;
	EAutomationTestFlags ProcessContext;
	TArray<FAutomationTestInfo> Selected;
	int32 NextIndex = 0;
	const FAutomationTestInfo* Current = nullptr;
	bool bStarted = false;
	bool bFinished = false;
	int32 NumPassed = 0;
	int32 NumFailed = 0;
	int32 NumSkipped = 0;
};
