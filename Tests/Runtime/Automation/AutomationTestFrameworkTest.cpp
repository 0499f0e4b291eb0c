/*
 * Exercises the check registry and the queue of latent commands, both reached through the single
 * framework object. Checks come from the declaring macro or from FScriptedCheck objects that are
 * registered while they exist. Where a test drives a run itself, the order is StartTestByName,
 * which runs the body, then ExecuteLatentCommands once per simulated frame, then StopTest, which
 * fills the report. Because the framework is shared and runs one check at a time, each started
 * check has to be stopped before another can start. The tests about time use FTestClock and so
 * need no real waiting.
 */
#include "Automation/AutomationTest.h"
#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "ScriptedCheck.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The macro has to stay on the line directly below, since the + 1 is what makes this match the
// source line recorded for the check.
constexpr int32 MacroCheckLine = __LINE__ + 1;
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FRuntimeAutomationMacroTest, "Runtime.Automation.Macro", EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

int32 MacroCheckRuns = 0;
// Starts with a text that is not empty, so finding it empty later shows that the body ran and
// stored its parameter.
FString MacroCheckParameters = TEXT("unset");

// Leaves a trace of each call in the two variables above, which the tests read afterwards.
bool FRuntimeAutomationMacroTest::RunTest(const FString& Parameters)
{
	++MacroCheckRuns;
	MacroCheckParameters = Parameters;
	return true;
}

// The command keeps only the pointer, so the counter must outlive the queued command.
DEFINE_LATENT_AUTOMATION_COMMAND_ONE_PARAMETER(FCountFramesCommand, int32*, Frames);

// Counts its own updates and reports being done on the third: 1 and 2 give false, 3 gives true.
bool FCountFramesCommand::Update()
{
	return ++*Frames >= 3;
}

TEST(AutomationTestFramework, MacroDeclaresAndRegistersASimpleCheck)
{
	FAutomationTestBase* Check = FAutomationTestFramework::Get().FindTest(TEXT("FRuntimeAutomationMacroTest"));
	ASSERT_NE(Check, nullptr);
	// The raw number pins the bit values of ClientContext and EngineFilter combined, not just
	// their names.
	EXPECT_EQ(static_cast<uint32>(Check->GetTestFlags()), 0x2000002u);
	EXPECT_EQ(Check->GetBeautifiedTestName().ToUtf8(), "Runtime.Automation.Macro");
	EXPECT_EQ(Check->GetRequiredDeviceNum(), 1u);
	EXPECT_FALSE(Check->IsComplexTask());
	EXPECT_FALSE(Check->IsStressTest());
	EXPECT_TRUE(Check->GetTestSourceFileName().EndsWith(TEXT("Tests/Runtime/Automation/AutomationTestFrameworkTest.cpp"))) << Check->GetTestSourceFileName().ToUtf8();
	EXPECT_EQ(Check->GetTestSourceFileLine(), MacroCheckLine);

	TArray<FString> Names;
	TArray<FString> Commands;
	// The two arrays run in parallel. A simple check adds one entry to each, the second being the
	// parameter for its run.
	Check->GetTests(Names, Commands);
	ASSERT_EQ(Names.Num(), 1);
	ASSERT_EQ(Commands.Num(), 1);
	EXPECT_EQ(Names[0].ToUtf8(), "Runtime.Automation.Macro");
	EXPECT_TRUE(Commands[0].IsEmpty());
}

TEST(AutomationTestFramework, RunGivesTheBodyTheEmptyParameterText)
{
	// Reset so that the count covers this run alone, whatever ran the check before.
	MacroCheckRuns = 0;
	const FAutomationTestExecutionInfo Report = RunCheckToCompletion(TEXT("FRuntimeAutomationMacroTest"));
	EXPECT_TRUE(Report.bSuccessful);
	EXPECT_EQ(MacroCheckRuns, 1);
	EXPECT_TRUE(MacroCheckParameters.IsEmpty());
}

TEST(AutomationTestFramework, DuplicateRegistrationIsRefusedWithAWarningAndKeepsTheFirst)
{
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	const auto Body = [](FScriptedCheck&) { return true; };
	// Both objects use the same class name, which is the registry's key. Their display names
	// differ and play no part in the clash.
	FScriptedCheck First(TEXT("FScriptedDuplicateCheck"), TEXT("Scripted.First"), EditorCheckFlags, Body);
	{
		FLogCapture Log;
		// Held by pointer so that it can be destroyed by hand while First still exists.
		auto Second = std::make_unique<FScriptedCheck>(TEXT("FScriptedDuplicateCheck"), TEXT("Scripted.Second"), EditorCheckFlags, Body);
		EXPECT_TRUE(Log.Contains(TEXT("'FScriptedDuplicateCheck' is already registered"), ELogVerbosity::Warning));
		EXPECT_EQ(Framework.FindTest(TEXT("FScriptedDuplicateCheck")), &First);
		// The refused object going away must not take the first one's entry with it.
		Second.reset();
	}
	EXPECT_EQ(Framework.FindTest(TEXT("FScriptedDuplicateCheck")), &First);
}

TEST(AutomationTestFramework, DestroyingACheckUnregistersIt)
{
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	{
		// The empty braces give a check without a body; RunTest would then simply return true.
		FScriptedCheck Check(TEXT("FScriptedShortLivedCheck"), TEXT("Scripted.ShortLived"), EditorCheckFlags, {});
		EXPECT_TRUE(Framework.ContainsTest(TEXT("FScriptedShortLivedCheck")));
	}
	EXPECT_FALSE(Framework.ContainsTest(TEXT("FScriptedShortLivedCheck")));
	// Starting an unknown name is refused with false.
	EXPECT_FALSE(Framework.StartTestByName(TEXT("FScriptedShortLivedCheck")));
}

TEST(AutomationTestFramework, ListingIsSortedByNameWithEachEntrysFrame)
{
	// Created in the reverse of the expected order, so a listing in order of registration would
	// fail.
	FScriptedCheck Zulu(TEXT("FScriptedZuluCheck"), TEXT("Scripted.List.zulu"), EditorCheckFlags, {});
	FScriptedCheck Alpha(TEXT("FScriptedAlphaCheck"), TEXT("Scripted.List.Alpha"),
		EAutomationTestFlags::ServerContext | EAutomationTestFlags::EngineFilter, {});
	TArray<FAutomationTestInfo> Infos;
	FAutomationTestFramework::Get().GetValidTestNames(Infos);
	// The framework also lists checks registered elsewhere in the program, so only this test's
	// prefix is kept.
	TArray<FAutomationTestInfo> Listed = Infos.FilterByPredicate(
		[](const FAutomationTestInfo& Info) { return Info.DisplayName.StartsWith(TEXT("Scripted.List.")); });
	ASSERT_EQ(Listed.Num(), 2);
	EXPECT_EQ(Listed[0].DisplayName.ToUtf8(), "Scripted.List.Alpha");
	EXPECT_EQ(Listed[0].TestName.ToUtf8(), "FScriptedAlphaCheck");
	EXPECT_EQ(static_cast<uint32>(Listed[0].TestFlags), 0x2000004u);
	EXPECT_EQ(Listed[1].DisplayName.ToUtf8(), "Scripted.List.zulu");
}

TEST(AutomationTestFramework, OnlyOneCheckRunsAtATime)
{
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	FScriptedCheck Waiting(TEXT("FScriptedWaitingCheck"), TEXT("Scripted.Waiting"), EditorCheckFlags, [](FScriptedCheck&) {
		// A command that never finishes keeps the check current after its body has returned.
		ADD_LATENT_AUTOMATION_COMMAND(FFunctionLatentCommand([] { return false; }));
		return true;
	});
	FScriptedCheck Other(TEXT("FScriptedOtherCheck"), TEXT("Scripted.Other"), EditorCheckFlags, {});
	ASSERT_TRUE(Framework.StartTestByName(Waiting.GetTestName()));
	EXPECT_EQ(Framework.GetCurrentTest(), &Waiting);
	EXPECT_FALSE(Framework.StartTestByName(Other.GetTestName()));

	FAutomationTestExecutionInfo Report;
	// Stopping with work left reports an error and fails the check, but still clears the current
	// test so that another one can start.
	EXPECT_FALSE(Framework.StopTest(Report));
	EXPECT_EQ(Report.GetMessages(EAutomationEventType::Error)[0].ToUtf8(), "The check ended with 1 latent command(s) unfinished.");
	EXPECT_EQ(Framework.GetCurrentTest(), nullptr);
}

TEST(AutomationLatentCommands, CommandIsUpdatedOncePerFrameUntilDone)
{
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	int32 Frames = 0;
	// Holds whether Frames was still 0 just after the command was queued, that is, whether queuing
	// alone left it without an update.
	bool bFrameCountWhenBodyReturned = true;
	FScriptedCheck Check(TEXT("FScriptedLatentCheck"), TEXT("Scripted.Latent"), EditorCheckFlags, [&](FScriptedCheck&) {
		ADD_LATENT_AUTOMATION_COMMAND(FCountFramesCommand(&Frames));
		bFrameCountWhenBodyReturned = Frames == 0;
		return true;
	});
	ASSERT_TRUE(Framework.StartTestByName(Check.GetTestName()));
	EXPECT_TRUE(bFrameCountWhenBodyReturned);
	EXPECT_EQ(Frames, 0);
	EXPECT_FALSE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Frames, 1);
	EXPECT_FALSE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Frames, 2);
	EXPECT_TRUE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Frames, 3);
	// The queue is empty by now, so the call returns true again and the finished command gets no
	// fourth update.
	EXPECT_TRUE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Frames, 3);

	FAutomationTestExecutionInfo Report;
	EXPECT_TRUE(Framework.StopTest(Report));
}

TEST(AutomationLatentCommands, CommandsRunInQueueOrderAndTheNextStartsWhenOneFinishes)
{
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	TArray<FString> Trace;
	int32 Polls = 0;
	FScriptedCheck Check(TEXT("FScriptedOrderCheck"), TEXT("Scripted.Order"), EditorCheckFlags, [&](FScriptedCheck&) {
		// Frame 1 logs "first 1" and returns false, which holds back the second command. Frame 2
		// logs "first 2", returns true, and the second command runs within the same call, so two
		// frames are enough.
		ADD_LATENT_AUTOMATION_COMMAND(FFunctionLatentCommand([&] {
			Trace.Add(FString::Printf(TEXT("first %d"), ++Polls));
			return Polls == 2;
		}));
		ADD_LATENT_AUTOMATION_COMMAND(FFunctionLatentCommand([&] {
			Trace.Add(TEXT("second"));
			return true;
		}));
		return true;
	});
	ASSERT_TRUE(Framework.StartTestByName(Check.GetTestName()));
	EXPECT_FALSE(Framework.ExecuteLatentCommands());
	EXPECT_TRUE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Trace, (TArray<FString>{TEXT("first 1"), TEXT("first 2"), TEXT("second")}));
	FAutomationTestExecutionInfo Report;
	EXPECT_TRUE(Framework.StopTest(Report));
}

TEST(AutomationLatentCommands, ExpectationsFromALatentCommandFailTheCheck)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		// Holding Check by reference works because RunScriptedCheck keeps the check alive until
		// its commands are done.
		ADD_LATENT_AUTOMATION_COMMAND(FFunctionLatentCommand([&Check] {
			Check.TestTrue(TEXT("Receipt written"), false);
			return true;
		}));
		return true;
	});
	EXPECT_FALSE(Report.bSuccessful);
	EXPECT_EQ(Report.GetMessages(EAutomationEventType::Error)[0].ToUtf8(), "Expected 'Receipt written' to be true.");
}

TEST(AutomationLatentCommands, UnfinishedCommandsFailTheCheckAtTheTimeout)
{
	FTestClock Clock(100.0);
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	// The framework outlives this test, so the old limit is kept for the last line to put back.
	const double PreviousTimeout = Framework.GetLatentCommandTimeout();
	Framework.SetLatentCommandTimeout(5.0);
	FScriptedCheck Check(TEXT("FScriptedStuckCheck"), TEXT("Scripted.Stuck"), EditorCheckFlags, [](FScriptedCheck&) {
		ADD_LATENT_AUTOMATION_COMMAND(FFunctionLatentCommand([] { return false; }));
		return true;
	});
	ASSERT_TRUE(Framework.StartTestByName(Check.GetTestName()));
	EXPECT_FALSE(Framework.ExecuteLatentCommands());
	Clock.Advance(5.0);
	// Exactly 5.0 seconds have passed, which is still within the limit. The next step makes it 5.5
	// and triggers the timeout.
	EXPECT_FALSE(Framework.ExecuteLatentCommands());
	Clock.Advance(0.5);
	// True means that no work is left, not that it succeeded: the timeout has emptied the queue
	// and recorded an error.
	EXPECT_TRUE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Framework.GetNumLatentCommands(), 0);

	FAutomationTestExecutionInfo Report;
	EXPECT_FALSE(Framework.StopTest(Report));
	// Since the timeout removed the command, StopTest adds no second error about unfinished ones.
	ASSERT_EQ(Report.GetErrorTotal(), 1);
	EXPECT_EQ(Report.GetMessages(EAutomationEventType::Error)[0].ToUtf8(),
		"Latent commands timed out after 5.0 seconds with 1 command(s) unfinished.");
	Framework.SetLatentCommandTimeout(PreviousTimeout);
}

TEST(AutomationLatentCommands, DelayedFunctionRunsOnceAfterItsDelay)
{
	FTestClock Clock(10.0);
	FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
	int32 Calls = 0;
	FScriptedCheck Check(TEXT("FScriptedDelayedCheck"), TEXT("Scripted.Delayed"), EditorCheckFlags, [&Calls](FScriptedCheck&) {
		ADD_LATENT_AUTOMATION_COMMAND(FDelayedFunctionLatentCommand([&Calls] { ++Calls; }, 1.0f));
		return true;
	});
	ASSERT_TRUE(Framework.StartTestByName(Check.GetTestName()));
	EXPECT_FALSE(Framework.ExecuteLatentCommands());
	Clock.Advance(0.75);
	EXPECT_FALSE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Calls, 0);
	// Brings the elapsed time to exactly 1.0, as 0.75 and 0.25 add up without rounding. The delay
	// is over on reaching its length, whereas the timeout has to be exceeded.
	Clock.Advance(0.25);
	EXPECT_TRUE(Framework.ExecuteLatentCommands());
	EXPECT_EQ(Calls, 1);
	FAutomationTestExecutionInfo Report;
	EXPECT_TRUE(Framework.StopTest(Report));
}
} // namespace
