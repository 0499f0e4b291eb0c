// Checks that exist only in the sample executable, to show the runner and the CTest registration end to end.
#include "Automation/AutomationTest.h"
#include "Core/Logging.h"

// Registers small automation tests that cover a plain pass, work spread over frames, server and
// client contexts, expected errors and deliberate failures. The macros register the tests and the
// framework calls their RunTest bodies. Only the latent test carries on after RunTest returns,
// through a queued command that is polled until it reports completion.
DEFINE_LOG_CATEGORY_STATIC(LogSampleChecks, Log, All);

namespace
{
constexpr EAutomationTestFlags EditorFlags = EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter;
} // namespace

// Registered with CTest by discovery: they must pass, each in its own process.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleDiscoveredPassesTest, "Sample.Discovered.Passes", EditorFlags)

bool FSampleDiscoveredPassesTest::RunTest(const FString& Parameters)
{
	AddInfo(TEXT("Sample information line"));
	// A simple test is registered with no parameter string, so the check holds; TestTrue also
	// returns its condition, which becomes the result.
	return TestTrue(TEXT("Sample holds"), Parameters.IsEmpty());
}

DEFINE_LATENT_AUTOMATION_COMMAND_ONE_PARAMETER(FSampleCountFramesCommand, int32, FramesLeft);

bool FSampleCountFramesCommand::Update()
{
	UE_LOG(LogSampleChecks, Display, TEXT("Sample latent frame, %d left"), FramesLeft);
	// True ends the command. Starting from 3, the updates log 3, 2 and 1, and the third one
	// finishes; a start of zero or less would still log once.
	return --FramesLeft <= 0;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleDiscoveredLatentTest, "Sample.Discovered.Latent", EditorFlags)

bool FSampleDiscoveredLatentTest::RunTest(const FString& Parameters)
{
	// This only queues the command, so the return value below does not wait for the countdown.
	ADD_LATENT_AUTOMATION_COMMAND(FSampleCountFramesCommand(3));
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleDiscoveredServerTest, "Sample.Discovered.ServerOnly",
	EAutomationTestFlags::ServerContext | EAutomationTestFlags::EngineFilter)

bool FSampleDiscoveredServerTest::RunTest(const FString& Parameters)
{
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleDiscoveredClientTest, "Sample.Discovered.ClientOnly",
	EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

bool FSampleDiscoveredClientTest::RunTest(const FString& Parameters)
{
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleDiscoveredExpectedErrorTest, "Sample.Discovered.ExpectedError", EditorFlags)

bool FSampleDiscoveredExpectedErrorTest::RunTest(const FString& Parameters)
{
	// Must come before the errors are logged. Contains matches this text inside the longer
	// messages, and the count of 2 matches the two log lines below.
	AddExpectedError(TEXT("Loot has already been consumed"), EAutomationExpectedErrorFlags::Contains, 2);
	UE_LOG(LogSampleChecks, Error, TEXT("Generated loot consumption refused: Loot has already been consumed."));
	UE_LOG(LogSampleChecks, Error, TEXT("Generated loot consumption refused: Loot has already been consumed."));
	return true;
}

// Run by name from the runner tests; some fail on purpose.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleRunnerPassesTest, "Sample.Runner.Passes", EditorFlags)

bool FSampleRunnerPassesTest::RunTest(const FString& Parameters)
{
	return true;
}

// This name extends that of the passing test above, so selecting by that prefix also picks up this
// failure.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleRunnerNestedTest, "Sample.Runner.Passes.Nested", EditorFlags)

bool FSampleRunnerNestedTest::RunTest(const FString& Parameters)
{
	return TestEqual(TEXT("Nested sample"), 1, 2);
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FSampleRunnerUnexpectedErrorTest, "Sample.Runner.UnexpectedError", EditorFlags)

bool FSampleRunnerUnexpectedErrorTest::RunTest(const FString& Parameters)
{
	// No expected error is registered here, so the logged error fails the test even though RunTest
	// returns true.
	UE_LOG(LogSampleChecks, Error, TEXT("Sample error nobody expected"));
	return true;
}
