/*
 * Checks how declared expected messages change what a check's report holds and whether it passes.
 * Except in the last test, a lambda goes to RunScriptedCheck, which runs it as the body of a
 * temporary check and returns the report for the assertions. Bodies declare their patterns first
 * and then log or add errors, so a matching line is taken out of the report while an unmatched
 * error stays in it. The returned bSuccessful, error total and entries are the only evidence the
 * tests look at.
 */
#include "Automation/Async.h"
#include "Automation/AutomationTest.h"
#include "ScriptedCheck.h"

#include <gtest/gtest.h>

namespace
{
DEFINE_LOG_CATEGORY_STATIC(LogExpectedMessageTest, Log, All);

// Patterns in this file are pieces of this text, so a change here can break matches. The
// exact-match test also relies on there being words in front of "Loot".
constexpr const TCHAR* RefusalText = TEXT("Generated loot consumption refused: Loot has already been consumed.");

// Logs the same line Count times at Error level. A count of 0 logs nothing, which the {1, 0} and
// {0, 0} cases rely on.
void LogRefusals(int32 Count)
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		UE_LOG(LogExpectedMessageTest, Error, TEXT("%s"), RefusalText);
	}
}

struct FOccurrenceCase
{
	int32 Declared;
	int32 Logged;
	bool bPasses;
};

// Declared: N > 0 exactly N, 0 at least one, -1 any number including none.
const FOccurrenceCase OccurrenceCases[] = {
	{2, 2, true},
	{2, 1, false},
	{2, 3, false},
	{1, 1, true},
	{1, 0, false},
	{0, 1, true},
	{0, 4, true},
	{0, 0, false},
	{-1, 0, true},
	{-1, 5, true},
};

TEST(AutomationExpectedMessages, OccurrenceCountsDecideTheVerdict)
{
	for (const FOccurrenceCase& Case : OccurrenceCases)
	{
		// Capturing Case by reference is fine because the body has finished running by the time
		// RunScriptedCheck returns.
		const FAutomationTestExecutionInfo Report = RunScriptedCheck([&Case](FScriptedCheck& Check) {
			Check.AddExpectedError(TEXT("Loot has already been consumed"), EAutomationExpectedErrorFlags::Contains, Case.Declared);
			LogRefusals(Case.Logged);
			return true;
		});
		// For {2, 3} the three matching lines are swallowed and the wrong count adds one error, so
		// the total is 1 and not 3 or 4. For {0, 4} any count from one up fits, so the total is 0.
		EXPECT_EQ(Report.bSuccessful, Case.bPasses) << "declared " << Case.Declared << ", logged " << Case.Logged;
		// The expected lines themselves never become errors; only a count that does not fit adds one.
		EXPECT_EQ(Report.GetErrorTotal(), Case.bPasses ? 0 : 1) << "declared " << Case.Declared << ", logged " << Case.Logged;
	}
}

TEST(AutomationExpectedMessages, UnmetCountNamesThePatternAndBothCounts)
{
	const FAutomationTestExecutionInfo Exact = RunScriptedCheck([](FScriptedCheck& Check) {
		Check.AddExpectedError(TEXT("already been consumed"), EAutomationExpectedErrorFlags::Contains, 2);
		LogRefusals(1);
		return true;
	});
	// ASSERT leaves the test on a mismatch, so the [0] below is not reached with an empty list.
	ASSERT_EQ(Exact.GetErrorTotal(), 1);
	EXPECT_EQ(Exact.GetMessages(EAutomationEventType::Error)[0].ToUtf8(),
		"Expected log message matching 'already been consumed' to occur 2 time(s), but it occurred 1 time(s).");

	const FAutomationTestExecutionInfo AtLeastOnce = RunScriptedCheck([](FScriptedCheck& Check) {
		Check.AddExpectedError(TEXT("already been consumed"), EAutomationExpectedErrorFlags::Contains, 0);
		return true;
	});
	ASSERT_EQ(AtLeastOnce.GetErrorTotal(), 1);
	EXPECT_EQ(AtLeastOnce.GetMessages(EAutomationEventType::Error)[0].ToUtf8(),
		"Expected log message matching 'already been consumed' to occur at least once, but it did not occur.");
}

TEST(AutomationExpectedMessages, UnexpectedLoggedErrorFailsTheCheck)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		// A count of -1 also accepts no match, so this declaration adds no error of its own and
		// the one error counted below must be the logged line.
		Check.AddExpectedError(TEXT("something else"), EAutomationExpectedErrorFlags::Contains, -1);
		LogRefusals(1);
		return true;
	});
	EXPECT_FALSE(Report.bSuccessful);
	ASSERT_EQ(Report.GetErrorTotal(), 1);
	EXPECT_EQ(Report.Entries[0].Message.ToUtf8(), FString(RefusalText).ToUtf8());
	// The context of a captured line is the name of its log category.
	EXPECT_EQ(Report.Entries[0].Context.ToUtf8(), "LogExpectedMessageTest");
}

TEST(AutomationExpectedMessages, LoggedWarningIsRecordedWithoutFailing)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck&) {
		UE_LOG(LogExpectedMessageTest, Warning, TEXT("Navigation data is missing"));
		UE_LOG(LogExpectedMessageTest, Display, TEXT("An ordinary line"));
		return true;
	});
	EXPECT_TRUE(Report.bSuccessful);
	// The Display line leaves no entry, so the warning is the only one and sits at index 0.
	ASSERT_EQ(Report.Entries.Num(), 1);
	EXPECT_EQ(Report.Entries[0].Type, EAutomationEventType::Warning);
	EXPECT_EQ(Report.Entries[0].Message.ToUtf8(), "Navigation data is missing");
}

TEST(AutomationExpectedMessages, ExpectedErrorAlsoCoversAnExpectedWarning)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		// The pattern differs from the logged line in letter case, so the test also shows that
		// matching ignores it.
		Check.AddExpectedError(TEXT("navigation data is MISSING"));
		UE_LOG(LogExpectedMessageTest, Warning, TEXT("Navigation data is missing"));
		return true;
	});
	EXPECT_TRUE(Report.bSuccessful);
	EXPECT_TRUE(Report.Entries.IsEmpty());
}

TEST(AutomationExpectedMessages, ExactMatchNeedsTheWholeMessage)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		// The pattern is only the tail of RefusalText. Contains would match it, Exact does not,
		// and since -1 tolerates no match the single error is the logged line itself.
		Check.AddExpectedError(TEXT("Loot has already been consumed."), EAutomationExpectedErrorFlags::Exact, -1);
		LogRefusals(1);
		return true;
	});
	EXPECT_FALSE(Report.bSuccessful);
	EXPECT_EQ(Report.GetErrorTotal(), 1);
}

TEST(AutomationExpectedMessages, ExpectedMessageCountsLinesUpToItsVerbosity)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		// The Warning and the Display line make up the 2. If the Log line counted as well, the
		// total would be 3 and the check would fail.
		Check.AddExpectedMessage(TEXT("ready"), ELogVerbosity::Display, EAutomationExpectedMessageFlags::Contains, 2);
		UE_LOG(LogExpectedMessageTest, Warning, TEXT("Server ready late"));
		UE_LOG(LogExpectedMessageTest, Display, TEXT("Client ready"));
		// Less severe than Display: not counted.
		UE_LOG(LogExpectedMessageTest, Log, TEXT("Audit ready"));
		return true;
	});
	EXPECT_TRUE(Report.bSuccessful);
	EXPECT_TRUE(Report.Entries.IsEmpty());
}

TEST(AutomationExpectedMessages, ExpectedErrorCoversAnAddedError)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		Check.AddExpectedError(TEXT("to be true"));
		// The failure adds "Expected 'Deliberately false' to be true.", which contains the
		// declared pattern and is swallowed. The returned false is dropped, so the body still
		// returns true.
		Check.TestTrue(TEXT("Deliberately false"), false);
		return true;
	});
	EXPECT_TRUE(Report.bSuccessful);
}

TEST(AutomationExpectedMessages, DeclarationWithAnInvalidCountIsAnError)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		// -2 lies below -1, the lowest count with a meaning. Each of the two declarations adds one
		// error.
		Check.AddExpectedError(TEXT("x"), EAutomationExpectedErrorFlags::Contains, -2);
		Check.AddExpectedError(TEXT(""), EAutomationExpectedErrorFlags::Contains, 1);
		return true;
	});
	EXPECT_FALSE(Report.bSuccessful);
	EXPECT_EQ(Report.GetErrorTotal(), 2);
}

TEST(AutomationExpectedMessages, ErrorsLoggedByWorkerThreadsAreCaptured)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		// Workers 1 to 7 log one refusal each and worker 0 logs a different text. A lost line
		// would leave the count below 7 and add a second error.
		Check.AddExpectedError(TEXT("already been consumed"), EAutomationExpectedErrorFlags::Contains, 7);
		TArray<TFuture<void>> Workers;
		for (int32 Index = 0; Index < 8; ++Index)
		{
			// Index is copied because the loop moves on while the worker may not have started yet.
			Workers.Add(Async(EAsyncExecution::ThreadPool, [Index] {
				if (Index > 0)
				{
					LogRefusals(1);
				}
				else
				{
					UE_LOG(LogExpectedMessageTest, Error, TEXT("Worker 0 failed"));
				}
			}));
		}
		// The body must not return before the workers have logged, as lines that come after the
		// run are not captured.
		for (const TFuture<void>& Worker : Workers)
		{
			Worker.Wait();
		}
		return true;
	});
	EXPECT_FALSE(Report.bSuccessful);
	ASSERT_EQ(Report.GetErrorTotal(), 1);
	EXPECT_EQ(Report.GetMessages(EAutomationEventType::Error)[0].ToUtf8(), "Worker 0 failed");
}

TEST(AutomationExpectedMessages, LinesLoggedOutsideARunAreNotCaptured)
{
	FScriptedCheck Check(TEXT("FScriptedQuietCheck"), TEXT("Scripted.Quiet"), EditorCheckFlags, [](FScriptedCheck&) { return true; });
	EXPECT_TRUE(RunCheckToCompletion(Check.GetTestName()).bSuccessful);
	// The check is still registered here but its run is over, so these errors must not reach its
	// report.
	LogRefusals(1);
	EXPECT_EQ(Check.GetExecutionInfo().GetErrorTotal(), 0);
}
} // namespace
