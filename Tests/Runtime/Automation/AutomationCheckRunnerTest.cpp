/*
 * Drives the automation check runner through its whole path: listing checks, selecting them by
 * filter, ticking them frame by frame and turning the outcome into an exit code. Selection and
 * formatting are tested on hand-made infos, the rest on scripted checks that the fixture adds to
 * the shared test framework. A run goes from Start through repeated Tick calls until Tick returns
 * true, and only then are the counts and the exit code read. Log messages are checked too, through
 * a capture created before the runner starts.
 */
#include "Automation/AutomationCheckRunner.h"
#include "Automation/AutomationTest.h"
#include "Core/Logging.h"
#include "ScriptedCheck.h"

#include <gtest/gtest.h>

namespace
{
// Gives the test name an extra F so that it differs from the display name; a filter that selects
// by the wrong one would then fail.
FAutomationTestInfo MakeInfo(const TCHAR* Name)
{
	FAutomationTestInfo Info;
	Info.DisplayName = Name;
	Info.TestName = FString(TEXT("F")) + Name;
	return Info;
}

// Keeps the order of its input, so comparing the result also checks the order of selection.
TArray<FString> NamesOf(const TArray<FAutomationTestInfo>& Infos)
{
	TArray<FString> Names;
	for (const FAutomationTestInfo& Info : Infos)
	{
		Names.Add(Info.DisplayName);
	}
	return Names;
}

TEST(AutomationCheckRunner, ListLineHoldsNameHexFlagsAndSourcePosition)
{
	FAutomationTestInfo Info = MakeInfo(TEXT("Ostrel.Foundation.LootClaims"));
	// The editor context supplies the low bit and the engine filter the 0x02000000, printed
	// together as eight hex digits.
	Info.TestFlags = EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter;
	Info.SourceFile = TEXT("Source/Ostrel_Grove/Tests/OstrelFoundationTests.cpp");
	Info.SourceFileLine = 2337;
	EXPECT_EQ(FAutomationCheckRunner::FormatListLine(Info).ToUtf8(),
		"Ostrel.Foundation.LootClaims 0x02000001 Source/Ostrel_Grove/Tests/OstrelFoundationTests.cpp:2337");
}

struct FSelectionCase
{
	const TCHAR* Filter;
	TArray<FString> Expected;
};

TEST(AutomationCheckRunner, FilterSelectsAFullNameExactlyOrAPrefixAtADotBoundary)
{
	const TArray<FAutomationTestInfo> Available = {MakeInfo(TEXT("Ostrel.Foundation.Stance")),
		MakeInfo(TEXT("Ostrel.Foundation.StanceCheckpoint")), MakeInfo(TEXT("Ostrel.Foundation.Stance.Crouch")),
		MakeInfo(TEXT("Ostrel.Audio.MixRuntime"))};
	// The exact match is tried first and ignores case, so the Stance filter leaves out
	// Stance.Crouch. Only when no full name matches does the filter act as a prefix, with or
	// without its trailing dot. An empty filter selects nothing rather than everything.
	const FSelectionCase Cases[] = {
		// A full name is that check alone, though other names continue it.
		{TEXT("Ostrel.Foundation.Stance"), {TEXT("Ostrel.Foundation.Stance")}},
		{TEXT("ostrel.foundation.stance"), {TEXT("Ostrel.Foundation.Stance")}},
		{TEXT("Ostrel.Foundation"),
			{TEXT("Ostrel.Foundation.Stance"), TEXT("Ostrel.Foundation.StanceCheckpoint"), TEXT("Ostrel.Foundation.Stance.Crouch")}},
		{TEXT("Ostrel.Foundation."),
			{TEXT("Ostrel.Foundation.Stance"), TEXT("Ostrel.Foundation.StanceCheckpoint"), TEXT("Ostrel.Foundation.Stance.Crouch")}},
		{TEXT("Ostrel"), {TEXT("Ostrel.Foundation.Stance"), TEXT("Ostrel.Foundation.StanceCheckpoint"),
							 TEXT("Ostrel.Foundation.Stance.Crouch"), TEXT("Ostrel.Audio.MixRuntime")}},
		// Not at a dot boundary: no match.
		{TEXT("Ostrel.Found"), {}},
		{TEXT("Ostrel.Foundation.Stan"), {}},
		{TEXT("No.Such.Check"), {}},
		{TEXT(""), {}},
	};
	for (const FSelectionCase& Case : Cases)
	{
		EXPECT_EQ(NamesOf(FAutomationCheckRunner::SelectChecks(Available, Case.Filter)), Case.Expected) << FString(Case.Filter).ToUtf8();
	}
}

// A few registered checks of every context, under a prefix of their own.
class AutomationCheckRunnerRun : public ::testing::Test
{
protected:
	static FScriptedCheck::FBody Passing()
	{
		return [](FScriptedCheck& Check) { return Check.TestTrue(TEXT("Holds"), true); };
	}

	FScriptedCheck EditorPass{TEXT("FRunnerEditorPass"), TEXT("RunnerFixture.Editor.Pass"), EditorCheckFlags, Passing()};
	// Fails on purpose: the actual value 2 comes before the expected 3, which fixes the wording of
	// the error looked for later.
	FScriptedCheck EditorFail{TEXT("FRunnerEditorFail"), TEXT("RunnerFixture.Editor.Fail"), EditorCheckFlags,
		[](FScriptedCheck& Check) { return Check.TestEqual(TEXT("Rooms"), 2, 3); }};
	// The body only queues the command and returns true at once. The command is then polled once a
	// frame and finishes on its third call, so the check is not over when its body returns.
	FScriptedCheck EditorLatent{TEXT("FRunnerEditorLatent"), TEXT("RunnerFixture.Editor.Latent"), EditorCheckFlags, [this](FScriptedCheck&) {
		ADD_LATENT_AUTOMATION_COMMAND(FFunctionLatentCommand([this] { return ++LatentFrames == 3; }));
		return true;
	}};
	FScriptedCheck ClientOnly{TEXT("FRunnerClientOnly"), TEXT("RunnerFixture.Client.Only"),
		EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter, Passing()};
	FScriptedCheck ServerOnly{TEXT("FRunnerServerOnly"), TEXT("RunnerFixture.Server.Only"),
		EAutomationTestFlags::ServerContext | EAutomationTestFlags::EngineFilter, Passing()};
	// A new fixture is built for each test, so the count starts from 0 every time.
	int32 LatentFrames = 0;

	// Ticks like the frame loop; returns the frames it took.
	static int32 RunToEnd(FAutomationCheckRunner& Runner)
	{
		// Starts at 1 because the tick that returns true is a frame as well: false, false, true
		// gives 3. The limit of 100 ends the loop if a runner never finishes.
		int32 Frames = 1;
		while (!Runner.Tick() && Frames < 100)
		{
			++Frames;
		}
		return Frames;
	}
};

TEST_F(AutomationCheckRunnerRun, ListsEveryRegisteredCheckWhateverItsContext)
{
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), EAutomationTestFlags::EditorContext);
	// The framework is shared by the whole process and may hold other checks, so only those under
	// the fixture's prefix are counted.
	const TArray<FString> Lines = Runner.ListChecks().FilterByPredicate([](const FString& Line) { return Line.StartsWith(TEXT("RunnerFixture.")); });
	ASSERT_EQ(Lines.Num(), 5);
	// Lines come in name order, not in the order of declaration, where the editor checks stand
	// first. A scripted check has no source file, which leaves the position as ':0'.
	EXPECT_EQ(Lines[0].ToUtf8(), "RunnerFixture.Client.Only 0x02000002 :0");
	EXPECT_EQ(Lines[4].ToUtf8(), "RunnerFixture.Server.Only 0x02000004 :0");
}

TEST_F(AutomationCheckRunnerRun, PassingChecksExitWithZero)
{
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), EAutomationTestFlags::EditorContext);
	ASSERT_TRUE(Runner.Start(TEXT("RunnerFixture.Editor.Pass")));
	EXPECT_EQ(RunToEnd(Runner), 1);
	EXPECT_EQ(Runner.GetNumPassed(), 1);
	EXPECT_EQ(Runner.GetExitCode(), 0);
}

TEST_F(AutomationCheckRunnerRun, OneFailureMakesTheRunFailAndIsReported)
{
	FLogCapture Log;
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), EAutomationTestFlags::EditorContext);
	// The prefix takes in three checks. The failing one doesn't stop the run: the passing and the
	// latent check still count as passed, yet the exit code is 1.
	ASSERT_TRUE(Runner.Start(TEXT("RunnerFixture.Editor")));
	RunToEnd(Runner);
	EXPECT_EQ(Runner.GetNumPassed(), 2);
	EXPECT_EQ(Runner.GetNumFailed(), 1);
	EXPECT_EQ(Runner.GetExitCode(), 1);
	EXPECT_TRUE(Log.Contains(TEXT("Expected 'Rooms' to be 3, but it was 2."), ELogVerbosity::Error));
	EXPECT_TRUE(Log.Contains(TEXT("Check RunnerFixture.Editor.Fail failed"), ELogVerbosity::Error));
}

TEST_F(AutomationCheckRunnerRun, LatentCheckHoldsTheRunAcrossFrames)
{
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), EAutomationTestFlags::EditorContext);
	ASSERT_TRUE(Runner.Start(TEXT("RunnerFixture.Editor.Latent")));
	// Two ticks find the latent command unfinished and the third completes both the command and
	// the run.
	EXPECT_EQ(RunToEnd(Runner), 3);
	EXPECT_EQ(LatentFrames, 3);
	EXPECT_EQ(Runner.GetExitCode(), 0);
}

TEST_F(AutomationCheckRunnerRun, ChecksOfAnotherContextAreSkippedAndReported)
{
	FLogCapture Log;
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), EAutomationTestFlags::EditorContext);
	ASSERT_TRUE(Runner.Start(TEXT("RunnerFixture")));
	RunToEnd(Runner);
	// Of the five checks the client and server ones are skipped and the three editor ones run. A
	// skipped check counts as neither passed nor failed.
	EXPECT_EQ(Runner.GetNumSkipped(), 2);
	EXPECT_EQ(Runner.GetNumPassed() + Runner.GetNumFailed(), 3);
	EXPECT_TRUE(Log.Contains(TEXT("Check RunnerFixture.Server.Only skipped: its flags 0x02000004 do not allow the editor context.")));
}

// One run: the kind of process, the filter it is given, and the counts and exit code it should end
// with.
struct FContextCase
{
	EAutomationTestFlags ProcessContext;
	const TCHAR* Filter;
	int32 ExpectedPassed;
	int32 ExpectedSkipped;
	int32 ExpectedExitCode;
};

TEST_F(AutomationCheckRunnerRun, EachProcessKindRunsOnlyItsOwnChecks)
{
	const FContextCase Cases[] = {
		{EAutomationTestFlags::ServerContext, TEXT("RunnerFixture.Server.Only"), 1, 0, 0},
		{EAutomationTestFlags::ClientContext, TEXT("RunnerFixture.Client.Only"), 1, 0, 0},
		// Nothing that ran is not a pass.
		{EAutomationTestFlags::EditorContext, TEXT("RunnerFixture.Server.Only"), 0, 1, 1},
		{EAutomationTestFlags::ServerContext, TEXT("RunnerFixture.Client"), 0, 1, 1},
		{EAutomationTestFlags::ClientContext, TEXT("RunnerFixture.Editor.Pass"), 0, 1, 1},
	};
	for (const FContextCase& Case : Cases)
	{
		FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), Case.ProcessContext);
		// Start succeeds even when the context rules out every selected check, because the filter
		// did match a name. The run then skips them and ends with exit code 1, so a check started
		// in the wrong kind of process can't look like a pass.
		ASSERT_TRUE(Runner.Start(Case.Filter));
		RunToEnd(Runner);
		EXPECT_EQ(Runner.GetNumPassed(), Case.ExpectedPassed) << FString(Case.Filter).ToUtf8();
		EXPECT_EQ(Runner.GetNumSkipped(), Case.ExpectedSkipped) << FString(Case.Filter).ToUtf8();
		EXPECT_EQ(Runner.GetExitCode(), Case.ExpectedExitCode) << FString(Case.Filter).ToUtf8();
	}
}

TEST_F(AutomationCheckRunnerRun, FilterMatchingNothingFailsWithAClearMessage)
{
	FLogCapture Log;
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), EAutomationTestFlags::EditorContext);
	// Unlike a run where everything is skipped, a filter that matches no name is refused by Start
	// itself.
	EXPECT_FALSE(Runner.Start(TEXT("No.Such.Check")));
	// Tick reports the end at once after a refused Start, so a frame loop waiting for it doesn't
	// hang.
	EXPECT_TRUE(Runner.Tick());
	EXPECT_NE(Runner.GetExitCode(), 0);
	EXPECT_TRUE(Log.Contains(TEXT("No automation check matches 'No.Such.Check'"), ELogVerbosity::Error));
}
} // namespace
