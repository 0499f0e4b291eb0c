#pragma once

#include "Automation/AutomationTestBase.h"

// Stands in for a running check where a test drives a check's probe or latent command itself: it collects what they
// record, as the check would.
class FCheckRecorder : public FAutomationTestBase
{
public:
	FCheckRecorder(const TCHAR* InName, EAutomationTestFlags InFlags) : FAutomationTestBase(InName, false), Flags(InFlags) {}
	EAutomationTestFlags GetTestFlags() const override { return Flags; }
	FString GetBeautifiedTestName() const override { return FString(TEXT("Tests.")) + GetTestName(); }
	uint32 GetRequiredDeviceNum() const override { return 1; }
	void GetTests(TArray<FString>& OutBeautifiedNames, TArray<FString>& OutTestCommands) const override {}
	bool RunTest(const FString& Parameters) override { return true; }

	TArray<FString> Errors() const { return GetExecutionInfo().GetMessages(EAutomationEventType::Error); }
	TArray<FString> Infos() const { return GetExecutionInfo().GetMessages(EAutomationEventType::Info); }

private:
	EAutomationTestFlags Flags;
};
