/*
 * Collects what a check reports during a run and decides whether it passed. Failed expectations go
 * through Expect or TestTextEqual to AddError, while captured log lines arrive through
 * RecordLogLine; both are first offered to the declared expected messages and are recorded only if
 * none matches. A run is framed by BeginRun, which empties the state, and FinishRun, which settles
 * the expectations. Lock guards the report and the expected messages and is not recursive, so code
 * holding it must not call another method that takes it.
 */
#include "Automation/AutomationTestBase.h"

#include "Automation/AutomationTestFramework.h"
#include "Core/Math/Vector.h"

#include <cmath>

bool FAutomationExpectedMessage::Matches(const FString& Message, ELogVerbosity::Type MessageVerbosity) const
{
	// Larger values are less severe. With a Warning threshold an Error line goes on to the text
	// comparison, while a Log line is rejected here.
	if (MessageVerbosity > Verbosity)
	{
		return false;
	}
	return CompareType == EAutomationExpectedMessageFlags::Exact ? Message.Equals(MessagePattern, ESearchCase::IgnoreCase)
																 : Message.Contains(MessagePattern, ESearchCase::IgnoreCase);
}

bool FAutomationExpectedMessage::IsSatisfied() const
{
	if (ExpectedNumberOfOccurrences < 0)
	{
		return true;
	}
	if (ExpectedNumberOfOccurrences == 0)
	{
		return ActualNumberOfOccurrences > 0;
	}
	// An exact count fails in both directions: with 2 expected, 1 and 3 are both unsatisfied.
	return ActualNumberOfOccurrences == ExpectedNumberOfOccurrences;
}

FAutomationTestBase::FAutomationTestBase(const FString& InName, bool bInComplexTask) : TestName(InName), bComplexTask(bInComplexTask)
{
	// The derived part of the object does not exist yet, so its overrides, such as GetTestFlags,
	// cannot be used during this call.
	FAutomationTestFramework::Get().RegisterAutomationTest(TestName, this);
}

FAutomationTestBase::~FAutomationTestBase()
{
	// Only the registered object may remove the entry: a refused duplicate must not take the original with it.
	FAutomationTestFramework::Get().UnregisterAutomationTest(TestName, this);
}

void FAutomationTestBase::AddError(const FString& InError)
{
	std::lock_guard<std::mutex> Guard(Lock);
	// Compared as an Error, so patterns declared for warnings can absorb it as well.
	if (!ConsumeExpectedMessage(InError, ELogVerbosity::Error))
	{
		ExecutionInfo.AddEvent(EAutomationEventType::Error, InError);
	}
}

void FAutomationTestBase::AddWarning(const FString& InWarning)
{
	std::lock_guard<std::mutex> Guard(Lock);
	if (!ConsumeExpectedMessage(InWarning, ELogVerbosity::Warning))
	{
		ExecutionInfo.AddEvent(EAutomationEventType::Warning, InWarning);
	}
}

void FAutomationTestBase::AddInfo(const FString& InLogItem)
{
	std::lock_guard<std::mutex> Guard(Lock);
	// Info entries bypass the expected messages and do not count towards them.
	ExecutionInfo.AddEvent(EAutomationEventType::Info, InLogItem);
}

bool FAutomationTestBase::HasAnyErrors() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	// Covers errors recorded so far; unmet expected messages are added only in FinishRun.
	return ExecutionInfo.GetErrorTotal() > 0;
}

void FAutomationTestBase::AddExpectedError(
	const FString& ExpectedPatternString, EAutomationExpectedMessageFlags::MatchType CompareType, int32 Occurrences)
{
	// The Warning threshold lets the pattern be met by a warning as well as by an error.
	AddExpectedMessage(ExpectedPatternString, ELogVerbosity::Warning, CompareType, Occurrences);
}

void FAutomationTestBase::AddExpectedMessage(const FString& ExpectedPatternString, ELogVerbosity::Type ExpectedVerbosity,
	EAutomationExpectedMessageFlags::MatchType CompareType, int32 Occurrences)
{
	std::lock_guard<std::mutex> Guard(Lock);
	if (ExpectedPatternString.IsEmpty() || Occurrences < -1)
	{
		// Added directly because AddError would try to take Lock again.
		ExecutionInfo.AddEvent(EAutomationEventType::Error,
			FString::Printf(TEXT("Expected message '%s' with %d occurrences cannot be declared: the pattern must not be empty and the count must be -1 or more."),
				*ExpectedPatternString, Occurrences));
		return;
	}
	FAutomationExpectedMessage Expected;
	Expected.MessagePattern = ExpectedPatternString;
	Expected.Verbosity = ExpectedVerbosity;
	Expected.CompareType = CompareType;
	Expected.ExpectedNumberOfOccurrences = Occurrences;
	// Counting starts now, so a message must be declared before the code that causes it runs.
	ExpectedMessages.Add(Expected);
}

void FAutomationTestBase::AddExpectedMessage(
	const FString& ExpectedPatternString, EAutomationExpectedMessageFlags::MatchType CompareType, int32 Occurrences)
{
	AddExpectedMessage(ExpectedPatternString, ELogVerbosity::All, CompareType, Occurrences);
}

FAutomationTestExecutionInfo FAutomationTestBase::GetExecutionInfo() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	// The copy is made before the guard releases the lock, so the caller gets a consistent report.
	return ExecutionInfo;
}

bool FAutomationTestBase::TestTrue(const FString& What, bool Value)
{
	return Expect(Value, FString::Printf(TEXT("Expected '%s' to be true."), *What));
}

bool FAutomationTestBase::TestFalse(const FString& What, bool Value)
{
	return Expect(!Value, FString::Printf(TEXT("Expected '%s' to be false."), *What));
}

bool FAutomationTestBase::TestEqual(const FString& What, int32 Actual, int32 Expected)
{
	return Expect(Actual == Expected, FString::Printf(TEXT("Expected '%s' to be %d, but it was %d."), *What, Expected, Actual));
}

bool FAutomationTestBase::TestEqual(const FString& What, int64 Actual, int64 Expected)
{
	return Expect(Actual == Expected, FString::Printf(TEXT("Expected '%s' to be %lld, but it was %lld."), *What, Expected, Actual));
}

bool FAutomationTestBase::TestEqual(const FString& What, float Actual, float Expected, float Tolerance)
{
	// Widening to double is exact, so both versions share one comparison and its NaN rule.
	return TestEqual(What, static_cast<double>(Actual), static_cast<double>(Expected), static_cast<double>(Tolerance));
}

bool FAutomationTestBase::TestEqual(const FString& What, double Actual, double Expected, double Tolerance)
{
	// Written so that NaN in any operand fails.
	const bool bWithin = std::fabs(Expected - Actual) <= Tolerance;
	return Expect(bWithin,
		FString::Printf(TEXT("Expected '%s' to be %f, but it was %f and outside tolerance %f."), *What, Expected, Actual, Tolerance));
}

bool FAutomationTestBase::TestEqual(const FString& What, const FVector& Actual, const FVector& Expected, double Tolerance)
{
	// Each axis is checked on its own, not the distance: a difference of 0.9 on all three axes
	// passes a tolerance of 1, although the points are about 1.56 apart.
	const bool bWithin = std::fabs(Expected.X - Actual.X) <= Tolerance && std::fabs(Expected.Y - Actual.Y) <= Tolerance &&
						 std::fabs(Expected.Z - Actual.Z) <= Tolerance;
	return Expect(bWithin, FString::Printf(TEXT("Expected '%s' to be %s, but it was %s and outside tolerance %f."), *What,
							   *Expected.ToString(), *Actual.ToString(), Tolerance));
}

bool FAutomationTestBase::TestEqual(const FString& What, const FString& Actual, const FString& Expected)
{
	return TestTextEqual(What, *Actual, *Expected);
}

bool FAutomationTestBase::TestEqual(const FString& What, const FString& Actual, const TCHAR* Expected)
{
	return TestTextEqual(What, *Actual, Expected);
}

bool FAutomationTestBase::TestEqual(const FString& What, const TCHAR* Actual, const FString& Expected)
{
	return TestTextEqual(What, Actual, *Expected);
}

bool FAutomationTestBase::TestEqual(const FString& What, const TCHAR* Actual, const TCHAR* Expected)
{
	return TestTextEqual(What, Actual, Expected);
}

bool FAutomationTestBase::TestEqual(const FString& What, const FText& Actual, const FText& Expected)
{
	// The temporary strings live until the end of this full expression, so the pointers stay valid
	// throughout the call.
	return TestTextEqual(What, *Actual.ToString(), *Expected.ToString());
}

bool FAutomationTestBase::TestEqual(const FString& What, const FName& Actual, const FName& Expected)
{
	return TestTextEqual(What, *Actual.ToString(), *Expected.ToString());
}

bool FAutomationTestBase::TestTextEqual(const FString& What, const TCHAR* Actual, const TCHAR* Expected)
{
	// The pointer comparison keeps null away from Stricmp. Null equals only null, so a null text
	// and an empty one differ.
	const bool bEqual = (Actual == nullptr || Expected == nullptr) ? Actual == Expected : FCString::Stricmp(Actual, Expected) == 0;
	if (bEqual)
	{
		return true;
	}
	// Quotes set a real text apart from the bare nullptr in the error message.
	const auto Quoted = [](const TCHAR* Text) { return Text ? FString::Printf(TEXT("\"%s\""), Text) : FString(TEXT("nullptr")); };
	AddError(FString::Printf(TEXT("Expected '%s' to be %s, but it was %s."), *What, *Quoted(Expected), *Quoted(Actual)));
	return false;
}

bool FAutomationTestBase::Expect(bool bCondition, const FString& ErrorText)
{
	if (!bCondition)
	{
		// Takes Lock itself, so Expect must be called without it. If an expected message absorbs
		// the error, the result is still false.
		AddError(ErrorText);
	}
	return bCondition;
}

void FAutomationTestBase::BeginRun()
{
	std::lock_guard<std::mutex> Guard(Lock);
	ExecutionInfo.Clear();
	// Must happen before the body runs, or the messages it declares would be lost.
	ExpectedMessages.Reset();
}

void FAutomationTestBase::RecordLogLine(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	const FString Text(Message);
	std::lock_guard<std::mutex> Guard(Lock);
	// Matching comes before the severity checks, so even a line that would not be recorded can
	// satisfy an expected message.
	if (ConsumeExpectedMessage(Text, Verbosity))
	{
		return;
	}
	// Anything more severe than Error is recorded as an error too. Lines less severe than Warning
	// fall through both branches and leave no entry.
	if (Verbosity <= ELogVerbosity::Error)
	{
		ExecutionInfo.AddEvent(EAutomationEventType::Error, Text, Category.ToString());
	}
	else if (Verbosity == ELogVerbosity::Warning)
	{
		ExecutionInfo.AddEvent(EAutomationEventType::Warning, Text, Category.ToString());
	}
}

void FAutomationTestBase::SetRunResult(bool bReturned)
{
	std::lock_guard<std::mutex> Guard(Lock);
	// Only stored, because errors may still be added before FinishRun gives the verdict.
	ExecutionInfo.bRunReturnedTrue = bReturned;
}

void FAutomationTestBase::FinishRun(double Duration)
{
	std::lock_guard<std::mutex> Guard(Lock);
	for (const FAutomationExpectedMessage& Expected : ExpectedMessages)
	{
		if (Expected.IsSatisfied())
		{
			continue;
		}
		// Negative counts never get this far, as IsSatisfied accepts them, so the other branch
		// handles only positive counts.
		if (Expected.ExpectedNumberOfOccurrences == 0)
		{
			ExecutionInfo.AddEvent(EAutomationEventType::Error,
				FString::Printf(TEXT("Expected log message matching '%s' to occur at least once, but it did not occur."),
					*Expected.MessagePattern));
		}
		else
		{
			ExecutionInfo.AddEvent(EAutomationEventType::Error,
				FString::Printf(TEXT("Expected log message matching '%s' to occur %d time(s), but it occurred %d time(s)."),
					*Expected.MessagePattern, Expected.ExpectedNumberOfOccurrences, Expected.ActualNumberOfOccurrences));
		}
	}
	ExpectedMessages.Reset();
	ExecutionInfo.Duration = Duration;
	// Computed after the loop so that unmet expectations count as errors. Warnings do not affect
	// the result.
	ExecutionInfo.bSuccessful = ExecutionInfo.bRunReturnedTrue && ExecutionInfo.GetErrorTotal() == 0;
}

// The caller must already hold Lock, as AddError, AddWarning and RecordLogLine do.
bool FAutomationTestBase::ConsumeExpectedMessage(const FString& Message, ELogVerbosity::Type Verbosity)
{
	bool bMatched = false;
	// There is no early exit, so one message counts for every pattern it matches: "Load failed"
	// raises the counts of both "load" and "load failed" when they are declared as Contains.
	for (FAutomationExpectedMessage& Expected : ExpectedMessages)
	{
		if (Expected.Matches(Message, Verbosity))
		{
			++Expected.ActualNumberOfOccurrences;
			bMatched = true;
		}
	}
	return bMatched;
}
