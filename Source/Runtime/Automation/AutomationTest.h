#pragma once

// Everything a check file needs: the check base, the framework, latent commands and the declaration macro.
#include "Automation/AutomationLatentCommand.h"
#include "Automation/AutomationTestBase.h"
#include "Automation/AutomationTestFlags.h"
#include "Automation/AutomationTestFramework.h"
#include "Core/SharedPointer.h"

// Declares a simple check class and its one static registration object; the file then defines
// `bool TClass::RunTest(const FString& Parameters)`. The source file and line are those of this declaration.
#define IMPLEMENT_SIMPLE_AUTOMATION_TEST(TClass, PrettyName, TFlags)                                                             \
	class TClass : public FAutomationTestBase                                                                                  \
	{                                                                                                                          \
	public:                                                                                                                    \
		explicit TClass(const FString& InName) : FAutomationTestBase(InName, false) {}                                         \
		EAutomationTestFlags GetTestFlags() const override { return static_cast<EAutomationTestFlags>(TFlags); }               \
		FString GetBeautifiedTestName() const override { return FString(TEXT(PrettyName)); }                                   \
		uint32 GetRequiredDeviceNum() const override { return 1; }                                                             \
		FString GetTestSourceFileName() const override { return FString(__FILE__); }                                           \
		int32 GetTestSourceFileLine() const override { return __LINE__; }                                                      \
		void GetTests(TArray<FString>& OutBeautifiedNames, TArray<FString>& OutTestCommands) const override                    \
		{                                                                                                                      \
			OutBeautifiedNames.Add(GetBeautifiedTestName());                                                                   \
			OutTestCommands.Add(FString());                                                                                    \
		}                                                                                                                      \
		bool RunTest(const FString& Parameters) override;                                                                      \
	};                                                                                                                         \
	namespace                                                                                                                  \
	{                                                                                                                          \
	TClass TClass##AutomationTestInstance(TEXT(#TClass));                                                                      \
	}
