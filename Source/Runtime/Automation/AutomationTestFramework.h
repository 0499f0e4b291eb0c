#pragma once

#include "Automation/AutomationExecutionInfo.h"
#include "Automation/AutomationLatentCommand.h"
#include "Automation/AutomationTestFlags.h"
#include "Core/Array.h"
#include "Core/Logging.h"
#include "Core/Map.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

#include <memory>
#include <mutex>

class FAutomationTestBase;

DECLARE_LOG_CATEGORY_EXTERN(LogAutomationTest, Log, All);

// One runnable entry of a registered check, as listed.
struct FAutomationTestInfo
{
	FString DisplayName;
	// The class name the check is registered under.
	FString TestName;
	FString TestParameter;
	EAutomationTestFlags TestFlags = EAutomationTestFlags::None;
	uint32 NumParticipantsRequired = 1;
	FString SourceFile;
	int32 SourceFileLine = 0;
};

// Owns the registry of checks and runs one check at a time on the game thread: the body first, then its latent
// commands once per frame (ExecuteLatentCommands) until the queue is empty or the latent time-out passes. While a check
// runs, the log is captured into its report: errors fail it and warnings are recorded, unless declared as expected.
class FAutomationTestFramework
{
public:
	static FAutomationTestFramework& Get();

	// Refuses, with a warning, a name that is already registered: the first registration stays.
	bool RegisterAutomationTest(const FString& InTestNameToRegister, FAutomationTestBase* InTestToRegister);
	// With OnlyIfTest, removes the entry only when it is that object.
	bool UnregisterAutomationTest(const FString& InTestNameToUnregister, const FAutomationTestBase* OnlyIfTest = nullptr);
	bool ContainsTest(const FString& InTestName) const;
	FAutomationTestBase* FindTest(const FString& InTestName) const;

	// Every runnable entry of every registered check, sorted by display name (ignoring case).
	void GetValidTestNames(TArray<FAutomationTestInfo>& OutTestInfo) const;

	// Runs the body of the check registered as InTestName with Parameters. False when there is no such check or
	// another check is still running.
	bool StartTestByName(const FString& InTestName, const FString& Parameters = FString());
	// Updates the queued latent commands for this frame; true once none is left (or they timed out).
	bool ExecuteLatentCommands();
	// Ends the current check: drops latent commands it left, stops the log capture and settles expected messages.
	// Returns whether it passed; OutExecutionInfo receives its report.
	bool StopTest(FAutomationTestExecutionInfo& OutExecutionInfo);
	FAutomationTestBase* GetCurrentTest() const { return CurrentTest; }

	void EnqueueLatentCommand(TSharedPtr<IAutomationLatentCommand> NewCommand);
	int32 GetNumLatentCommands() const { return LatentCommands.Num(); }

	// Longest time, in platform seconds, that one check's latent commands may take together before it fails.
	void SetLatentCommandTimeout(double Seconds) { LatentCommandTimeout = Seconds; }
	double GetLatentCommandTimeout() const { return LatentCommandTimeout; }

private:
	class FCheckLogDevice;

	FAutomationTestFramework();
	~FAutomationTestFramework();

	mutable std::recursive_mutex RegistryLock;
	TMap<FString, FAutomationTestBase*> Tests;

	FAutomationTestBase* CurrentTest = nullptr;
	std::unique_ptr<FCheckLogDevice> LogDevice;
	TArray<TSharedPtr<IAutomationLatentCommand>> LatentCommands;
	double TestStartTime = 0.0;
	double LatentStartTime = 0.0;
	bool bLatentStarted = false;
	double LatentCommandTimeout = 300.0;
};
