// Checks of what a client can reach on the server through the network.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/ConsoleManager.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelServerConsoleTest, "Ostrel.Foundation.ServerConsoleDenied", OstrelChecks::EditorCheckFlags)

bool FOstrelServerConsoleTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	AOstrelPlayerController* Controller = World.Spawn<AOstrelPlayerController>();
	IConsoleVariable* MaxFps = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"));
	if (!TestNotNull(TEXT("Engine command fixture variable"), MaxFps))
	{
		return false;
	}
	// The variable belongs to the whole process, so its current value is read first and not
	// assumed.
	const float Before = MaxFps->GetFloat();
	// Calling the implementation directly runs the server's side of the RPC here, without a
	// network connection. Were the command carried out, the variable would read 7.
	Controller->ServerExecRPC_Implementation(TEXT("t.MaxFPS 7"));
	TestEqual(TEXT("Public server console RPC cannot execute engine commands"), MaxFps->GetFloat(), Before, OstrelChecks::Tolerance);
	return true;
}
