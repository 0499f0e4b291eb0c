#include "Automation/AutomationTestFramework.h"

#include "Automation/AutomationTestBase.h"
#include "Core/PlatformTime.h"

#include <algorithm>

DEFINE_LOG_CATEGORY(LogAutomationTest);

namespace
{
// Checks register during static initialisation, possibly before LogAutomationTest itself is constructed, so the
// registry logs through a category that is built on first use.
const FLogCategoryBase& RegistryLogCategory()
{
	static const FLogCategoryBase Category(TEXT("LogAutomationTest"), ELogVerbosity::Log);
	return Category;
}
} // namespace

// Feeds every line logged while a check runs into that check's report.
class FAutomationTestFramework::FCheckLogDevice : public FOutputDevice
{
public:
	explicit FCheckLogDevice(FAutomationTestBase& InTest) : Test(InTest) {}
	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
	{
		Test.RecordLogLine(Message, Verbosity, Category);
	}

private:
	FAutomationTestBase& Test;
};

FAutomationTestFramework& FAutomationTestFramework::Get()
{
	static FAutomationTestFramework Instance;
	return Instance;
}

FAutomationTestFramework::FAutomationTestFramework()
{
	// Built first, the log outlives the framework, so the destructor can still detach a running check's capture.
	static_cast<void>(GLog);
}

FAutomationTestFramework::~FAutomationTestFramework()
{
	if (LogDevice)
	{
		GLog->RemoveOutputDevice(LogDevice.get());
	}
}

bool FAutomationTestFramework::RegisterAutomationTest(const FString& InTestNameToRegister, FAutomationTestBase* InTestToRegister)
{
	std::lock_guard<std::recursive_mutex> Guard(RegistryLock);
	if (!InTestToRegister || InTestNameToRegister.IsEmpty())
	{
		return false;
	}
	if (Tests.Contains(InTestNameToRegister))
	{
		LogPrivate::Write(RegistryLogCategory(), ELogVerbosity::Warning,
			FString::Printf(TEXT("Automation check class '%s' is already registered; the second registration is refused."),
				*InTestNameToRegister));
		return false;
	}
	Tests.Add(InTestNameToRegister, InTestToRegister);
	return true;
}

bool FAutomationTestFramework::UnregisterAutomationTest(const FString& InTestNameToUnregister, const FAutomationTestBase* OnlyIfTest)
{
	std::lock_guard<std::recursive_mutex> Guard(RegistryLock);
	FAutomationTestBase* const* Registered = Tests.Find(InTestNameToUnregister);
	if (!Registered || (OnlyIfTest && *Registered != OnlyIfTest))
	{
		return false;
	}
	if (*Registered == CurrentTest)
	{
		FAutomationTestExecutionInfo Discarded;
		StopTest(Discarded);
	}
	Tests.Remove(InTestNameToUnregister);
	return true;
}

bool FAutomationTestFramework::ContainsTest(const FString& InTestName) const
{
	std::lock_guard<std::recursive_mutex> Guard(RegistryLock);
	return Tests.Contains(InTestName);
}

FAutomationTestBase* FAutomationTestFramework::FindTest(const FString& InTestName) const
{
	std::lock_guard<std::recursive_mutex> Guard(RegistryLock);
	return Tests.FindRef(InTestName);
}

void FAutomationTestFramework::GetValidTestNames(TArray<FAutomationTestInfo>& OutTestInfo) const
{
	std::lock_guard<std::recursive_mutex> Guard(RegistryLock);
	OutTestInfo.Reset();
	for (const auto& Pair : Tests)
	{
		const FAutomationTestBase& Test = *Pair.Value;
		TArray<FString> Names;
		TArray<FString> Commands;
		Test.GetTests(Names, Commands);
		for (int32 Index = 0; Index < Names.Num(); ++Index)
		{
			FAutomationTestInfo& Info = OutTestInfo.AddDefaulted_GetRef();
			Info.DisplayName = Names[Index];
			Info.TestName = Pair.Key;
			Info.TestParameter = Commands.IsValidIndex(Index) ? Commands[Index] : FString();
			Info.TestFlags = Test.GetTestFlags();
			Info.NumParticipantsRequired = Test.GetRequiredDeviceNum();
			Info.SourceFile = Test.GetTestSourceFileName();
			Info.SourceFileLine = Test.GetTestSourceFileLine();
		}
	}
	// Static initialisation order varies with the link, so sort for a listing that is the same on every build.
	OutTestInfo.Sort([](const FAutomationTestInfo& A, const FAutomationTestInfo& B) {
		const int32 ByName = A.DisplayName.Compare(B.DisplayName, ESearchCase::IgnoreCase);
		return ByName != 0 ? ByName < 0 : A.TestParameter.Compare(B.TestParameter) < 0;
	});
}

bool FAutomationTestFramework::StartTestByName(const FString& InTestName, const FString& Parameters)
{
	FAutomationTestBase* Test = nullptr;
	{
		std::lock_guard<std::recursive_mutex> Guard(RegistryLock);
		if (CurrentTest)
		{
			return false;
		}
		Test = Tests.FindRef(InTestName);
		if (!Test)
		{
			return false;
		}
		CurrentTest = Test;
	}

	// Commands left by an earlier run that was not stopped belong to nobody.
	LatentCommands.Reset();
	bLatentStarted = false;
	Test->BeginRun();
	LogDevice = std::make_unique<FCheckLogDevice>(*Test);
	GLog->AddOutputDevice(LogDevice.get());
	TestStartTime = FPlatformTime::Seconds();

	const bool bReturned = Test->RunTest(Parameters);
	Test->SetRunResult(bReturned);
	return true;
}

bool FAutomationTestFramework::ExecuteLatentCommands()
{
	if (LatentCommands.IsEmpty())
	{
		return true;
	}
	if (!bLatentStarted)
	{
		bLatentStarted = true;
		LatentStartTime = FPlatformTime::Seconds();
	}
	if (FPlatformTime::Seconds() - LatentStartTime > LatentCommandTimeout)
	{
		if (CurrentTest)
		{
			CurrentTest->AddError(FString::Printf(TEXT("Latent commands timed out after %.1f seconds with %d command(s) unfinished."),
				LatentCommandTimeout, LatentCommands.Num()));
		}
		LatentCommands.Reset();
		return true;
	}
	// A finished command lets the next one start in the same frame; an unfinished one holds the rest until the next.
	while (!LatentCommands.IsEmpty())
	{
		// Keep the command alive even if its Update queues more commands (which reallocates the queue).
		const TSharedPtr<IAutomationLatentCommand> Command = LatentCommands[0];
		if (!Command || Command->InternalUpdate())
		{
			LatentCommands.RemoveAt(0);
		}
		else
		{
			return false;
		}
	}
	return true;
}

bool FAutomationTestFramework::StopTest(FAutomationTestExecutionInfo& OutExecutionInfo)
{
	FAutomationTestBase* Test = CurrentTest;
	if (!Test)
	{
		OutExecutionInfo.Clear();
		return false;
	}
	if (!LatentCommands.IsEmpty())
	{
		Test->AddError(FString::Printf(TEXT("The check ended with %d latent command(s) unfinished."), LatentCommands.Num()));
		LatentCommands.Reset();
	}
	if (LogDevice)
	{
		GLog->RemoveOutputDevice(LogDevice.get());
		LogDevice.reset();
	}
	Test->FinishRun(FPlatformTime::Seconds() - TestStartTime);
	{
		std::lock_guard<std::recursive_mutex> Guard(RegistryLock);
		CurrentTest = nullptr;
	}
	OutExecutionInfo = Test->GetExecutionInfo();
	return OutExecutionInfo.bSuccessful;
}

void FAutomationTestFramework::EnqueueLatentCommand(TSharedPtr<IAutomationLatentCommand> NewCommand)
{
	if (NewCommand)
	{
		LatentCommands.Add(std::move(NewCommand));
	}
}
