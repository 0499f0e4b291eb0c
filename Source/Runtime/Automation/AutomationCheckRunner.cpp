/*
 * Selects registered checks by name and runs them one after another across frames. Start fills
 * Selected and resets the counters, then each Tick advances the current check: StartNextCheck
 * picks it, the framework runs its latent commands, and FinishCurrentCheck logs and counts the
 * result. Current is null between checks, and that is what tells Tick to start another one.
 * GetExitCode turns the counters into a process result.
 */
#include "Automation/AutomationCheckRunner.h"

FAutomationCheckRunner::FAutomationCheckRunner(FAutomationTestFramework& InFramework, EAutomationTestFlags InProcessContext)
	: Framework(InFramework), ProcessContext(InProcessContext)
{
}

FString FAutomationCheckRunner::FormatListLine(const FAutomationTestInfo& Info)
{
	return FString::Printf(TEXT("%s 0x%08X %s:%d"), *Info.DisplayName, static_cast<uint32>(Info.TestFlags), *Info.SourceFile,
		Info.SourceFileLine);
}

TArray<FString> FAutomationCheckRunner::ListChecks() const
{
	TArray<FAutomationTestInfo> Available;
	Framework.GetValidTestNames(Available);
	TArray<FString> Lines;
	for (const FAutomationTestInfo& Info : Available)
	{
		Lines.Add(FormatListLine(Info));
	}
	return Lines;
}

TArray<FAutomationTestInfo> FAutomationCheckRunner::SelectChecks(const TArray<FAutomationTestInfo>& Available, const FString& Filter)
{
	TArray<FAutomationTestInfo> Matches;
	if (Filter.IsEmpty())
	{
		return Matches;
	}
	// A full name runs that check alone, even when other names continue it ("A.B" and "A.B.C").
	Matches = Available.FilterByPredicate(
		[&Filter](const FAutomationTestInfo& Info) { return Info.DisplayName.Equals(Filter, ESearchCase::IgnoreCase); });
	// Checks sharing the same display name are all returned here.
	if (!Matches.IsEmpty())
	{
		return Matches;
	}
	// A trailing dot is kept as it is, because adding another would turn "A.B." into "A.B..",
	// which does not begin "A.B.C".
	const FString Prefix = Filter.EndsWith(TEXT("."), ESearchCase::CaseSensitive) ? Filter : Filter + TEXT(".");
	return Available.FilterByPredicate(
		[&Prefix](const FAutomationTestInfo& Info) { return Info.DisplayName.StartsWith(Prefix, ESearchCase::IgnoreCase); });
}

bool FAutomationCheckRunner::Start(const FString& Filter)
{
	TArray<FAutomationTestInfo> Available;
	Framework.GetValidTestNames(Available);
	Selected = SelectChecks(Available, Filter);
	NextIndex = 0;
	// Current points into the array that was just replaced, so it must not outlive the assignment
	// to Selected.
	Current = nullptr;
	NumPassed = NumFailed = NumSkipped = 0;
	bStarted = true;
	bFinished = false;
	if (Selected.IsEmpty())
	{
		UE_LOG(LogAutomationTest, Error, TEXT("No automation check matches '%s' (a full check name or a dotted prefix such as 'Ostrel.Foundation'); %d check(s) are registered."),
			*Filter, Available.Num());
		// The next Tick returns true at once, and with all counters at zero GetExitCode gives 1.
		bFinished = true;
		return false;
	}
	UE_LOG(LogAutomationTest, Display, TEXT("Running %d check(s) matching '%s' in the %s context."), Selected.Num(), *Filter,
		GetContextName(ProcessContext));
	return true;
}

bool FAutomationCheckRunner::Tick()
{
	if (bFinished || !bStarted)
	{
		return true;
	}
	// Checks without latent work all finish within one frame; a check with latent commands holds the rest.
	while (true)
	{
		// StartNextCheck runs only when no check is in progress, so a check that is waiting from
		// an earlier frame is resumed, not replaced.
		if (!Current && !StartNextCheck())
		{
			bFinished = true;
			UE_LOG(LogAutomationTest, Display, TEXT("Checks finished: %d passed, %d failed, %d skipped."), NumPassed, NumFailed,
				NumSkipped);
			return true;
		}
		if (!Framework.ExecuteLatentCommands())
		{
			// Current stays set, so the next Tick continues with the same check.
			return false;
		}
		FinishCurrentCheck();
	}
}

int32 FAutomationCheckRunner::GetExitCode() const
{
	// 3 passed and 2 skipped give 0, but 0 passed and 5 skipped give 1.
	return (NumPassed > 0 && NumFailed == 0) ? 0 : 1;
}

const TCHAR* FAutomationCheckRunner::GetContextName(EAutomationTestFlags Context)
{
	// Compares the whole value, so a mask with several context bits gives "unknown".
	switch (Context)
	{
	case EAutomationTestFlags::EditorContext:
		return TEXT("editor");
	case EAutomationTestFlags::ClientContext:
		return TEXT("client");
	case EAutomationTestFlags::ServerContext:
		return TEXT("server");
	default:
		return TEXT("unknown");
	}
}

bool FAutomationCheckRunner::StartNextCheck()
{
	while (NextIndex < Selected.Num())
	{
		// The index moves on before any test, so a skipped or unstartable check is not tried
		// again.
		const FAutomationTestInfo& Info = Selected[NextIndex++];
		if (!IsAutomationTestAllowedInContext(Info.TestFlags, ProcessContext))
		{
			++NumSkipped;
			UE_LOG(LogAutomationTest, Display, TEXT("Check %s skipped: its flags 0x%08X do not allow the %s context."), *Info.DisplayName,
				static_cast<uint32>(Info.TestFlags), GetContextName(ProcessContext));
			continue;
		}
		UE_LOG(LogAutomationTest, Display, TEXT("Check %s started."), *Info.DisplayName);
		if (!Framework.StartTestByName(Info.TestName, Info.TestParameter))
		{
			// Counted here because Current stays null and FinishCurrentCheck will not see this
			// check.
			++NumFailed;
			UE_LOG(LogAutomationTest, Error, TEXT("Check %s failed: it could not be started."), *Info.DisplayName);
			continue;
		}
		// Points into Selected, which must stay unchanged until the check has finished.
		Current = &Info;
		return true;
	}
	return false;
}

void FAutomationCheckRunner::FinishCurrentCheck()
{
	FAutomationTestExecutionInfo Report;
	const bool bPassed = Framework.StopTest(Report);
	ReportEntries(Report);
	if (bPassed)
	{
		++NumPassed;
		UE_LOG(LogAutomationTest, Display, TEXT("Check %s passed in %.3f s."), *Current->DisplayName, Report.Duration);
	}
	else
	{
		// A check can fail with 0 errors when its body returned false, hence the extra text in the
		// log line.
		++NumFailed;
		UE_LOG(LogAutomationTest, Error, TEXT("Check %s failed in %.3f s with %d error(s)%s."), *Current->DisplayName, Report.Duration,
			Report.GetErrorTotal(), Report.bRunReturnedTrue ? TEXT("") : TEXT("; its body returned false"));
	}
	// Cleared last, since the log lines above still read the name through it.
	Current = nullptr;
}

void FAutomationCheckRunner::ReportEntries(const FAutomationTestExecutionInfo& Report) const
{
	for (const FAutomationEvent& Entry : Report.Entries)
	{
		switch (Entry.Type)
		{
		case EAutomationEventType::Info:
			UE_LOG(LogAutomationTest, Display, TEXT("  Info: %s"), *Entry.Message);
			break;
		case EAutomationEventType::Warning:
			UE_LOG(LogAutomationTest, Warning, TEXT("  %s"), *Entry.Message);
			break;
		case EAutomationEventType::Error:
			UE_LOG(LogAutomationTest, Error, TEXT("  %s"), *Entry.Message);
			break;
		}
	}
}
