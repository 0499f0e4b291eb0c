#pragma once

#include "Automation/AutomationTest.h"
#include "Core/Function.h"

// A check whose body is given at construction, registered while it exists, for tests of the framework.
class FScriptedCheck : public FAutomationTestBase
{
public:
	using FBody = TFunction<bool(FScriptedCheck&)>;

	FScriptedCheck(const FString& InClassName, const FString& InDisplayName, EAutomationTestFlags InFlags, FBody InBody)
		: FAutomationTestBase(InClassName, false), DisplayName(InDisplayName), Flags(InFlags), Body(std::move(InBody))
	{
	}

	EAutomationTestFlags GetTestFlags() const override { return Flags; }
	FString GetBeautifiedTestName() const override { return DisplayName; }
	uint32 GetRequiredDeviceNum() const override { return 1; }
	void GetTests(TArray<FString>& OutBeautifiedNames, TArray<FString>& OutTestCommands) const override
	{
		OutBeautifiedNames.Add(DisplayName);
		OutTestCommands.Add(FString());
	}
	bool RunTest(const FString& Parameters) override { return Body ? Body(*this) : true; }

private:
	FString DisplayName;
	EAutomationTestFlags Flags;
	FBody Body;
};

inline constexpr EAutomationTestFlags EditorCheckFlags = EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter;

// Runs a registered check as the runner does: the body, then its latent commands once per frame, then the verdict.
// Fails the calling test (via the returned report being unsuccessful) when the latent work outlasts MaxFrames.
inline FAutomationTestExecutionInfo RunCheckToCompletion(const FString& ClassName, int32 MaxFrames = 100)
{
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	FAutomationTestExecutionInfo Report;
	if (!Framework.StartTestByName(ClassName))
	{
		Report.AddEvent(EAutomationEventType::Error, TEXT("not started"));
		return Report;
	}
	for (int32 Frame = 0; Frame < MaxFrames && !Framework.ExecuteLatentCommands(); ++Frame)
	{
	}
	Framework.StopTest(Report);
	return Report;
}

// Runs Body as the body of a temporary check and returns its report.
inline FAutomationTestExecutionInfo RunScriptedCheck(FScriptedCheck::FBody Body)
{
	FScriptedCheck Check(TEXT("FScriptedTemporaryCheck"), TEXT("Scripted.Temporary"), EditorCheckFlags, std::move(Body));
	return RunCheckToCompletion(Check.GetTestName());
}
