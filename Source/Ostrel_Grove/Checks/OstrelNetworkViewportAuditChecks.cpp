// The network viewport audit: one dedicated server and two probe clients, each a game process started by an outside
// harness, play a short encrypted session on the loop-back interface and meet through receipts in a shared
// coordination directory. Each check refuses an invocation that is not that private fixture and then hands the run
// to its step machine.

#include "Automation/AutomationTest.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportServerCommand.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterCapture.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

namespace
{
namespace Audit = OstrelNetworkViewportAudit;

// The preset the run asks for, then the audit's windowed 1080p output; false when the preset is out of range.
bool ApplyAuditDisplay(FAutomationTestBase& Test, const TCHAR* CommandLine)
{
	// Without an engine, or with a settings object of another class, nothing is changed and the
	// function still returns true, so the run goes on with whatever display it started with.
	UOstrelGameUserSettings* Settings = GEngine ? Cast<UOstrelGameUserSettings>(GEngine->GetGameUserSettings()) : nullptr;
	if (!Settings)
	{
		return true;
	}
	// An absent switch gives 0 and passes; text that is not a number gives -1 and fails the 0 to 3
	// range check, so a mistyped preset stops the run instead of falling back to a default.
	const int32 Quality = Audit::ParseQuality(CommandLine);
	if (!Test.TestTrue(TEXT("Explicit diagnostic quality is within the real preset range"), Quality >= 0 && Quality <= 3))
	{
		return false;
	}
	// The preset goes first so that the resolution and window mode set after it have the last
	// word; both take effect at ApplyResolutionSettings.
	Settings->ApplyPerformancePreset(Quality);
	Settings->SetScreenResolution(Audit::AuditResolution);
	Settings->SetFullscreenMode(EWindowMode::Windowed);
	Settings->ApplyResolutionSettings(false);
	return true;
}
} // namespace

// Each macro declares the test class whose RunTest is defined below and registers it under the
// dotted name by which it is selected.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelNetworkViewportClientAudit, "Ostrel.Diagnostics.NetworkViewportClient", OstrelChecks::ClientCheckFlags)
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelNetworkViewportServerAudit, "Ostrel.Diagnostics.NetworkViewportServer", OstrelChecks::ServerCheckFlags)

bool FOstrelNetworkViewportClientAudit::RunTest(const FString& Parameters)
{
	const TCHAR* CommandLine = FCommandLine::Get();
	// The inventory phase depends on the chat phase, so asking for it alone is refused before any
	// state is read.
	if (FParse::Param(CommandLine, TEXT("NetworkViewportInventory")) && !FParse::Param(CommandLine, TEXT("NetworkViewportChat")))
	{
		AddError(TEXT("Inventory diagnostic requires the coordinated chat checkpoint phase"));
		return false;
	}
	// Facts are gathered first and judged later. Whatever cannot be found keeps its default, such
	// as port -1 or a false flag, which lets the readiness line show what was missing.
	Audit::FClientInvocation Invocation;
	Invocation.Role = Audit::ParseRole(CommandLine);
	Invocation.bProbeSignIn = FParse::Param(CommandLine, TEXT("OstrelNetworkProbe"));
	Invocation.bCoordinationDirectoryExists = Audit::CoordinationDirectoryExists();
	UWorld* World = GEngine && GEngine->GameViewport ? GEngine->GameViewport->GetWorld() : nullptr;
	Invocation.bHasWorld = World != nullptr;
	// The addresses come from the live game instance, not from the command line, so the check
	// judges the values this process actually holds.
	if (const UOstrelGameInstance* GameInstance = World ? Cast<UOstrelGameInstance>(World->GetGameInstance()) : nullptr)
	{
		Invocation.bHasGameInstance = true;
		Invocation.MasterServerAddress = GameInstance->MasterServerAddress;
		Invocation.MasterServerPort = GameInstance->MasterServerPort;
		Invocation.LoginApiBaseURL = GameInstance->LoginApiBaseURL;
	}
	// Logged before the judgement, so a refused run still leaves a record of what it found.
	AddInfo(Audit::FormatReadinessLine(Invocation));
	if (!TestTrue(TEXT("Explicit private loopback network viewport invocation"), Audit::IsPrivateLoopbackClient(Invocation)))
	{
		return false;
	}
	if (FParse::Param(CommandLine, TEXT("NetworkViewportWaterCapture")) &&
		!TestTrue(TEXT("Gameplay water capture requires role2, real rendering/audio and no conflicting route/audio/suite phases"),
			Audit::IsStandaloneWaterCaptureClient(Invocation.Role, CommandLine)))
	{
		return false;
	}
	// Reached only once the invocation has been accepted, so a refused run leaves the user's
	// display settings alone.
	if (!ApplyAuditDisplay(*this, CommandLine))
	{
		return false;
	}
	// The latent command runs on later updates, after RunTest has returned. True here means only
	// that the run was queued; its own failures are reported through the test passed to it.
	ADD_LATENT_AUTOMATION_COMMAND(FNetworkViewportClientCommand(*this, Invocation.Role));
	return true;
}

bool FOstrelNetworkViewportServerAudit::RunTest(const FString& Parameters)
{
	const TCHAR* CommandLine = FCommandLine::Get();
	if (FParse::Param(CommandLine, TEXT("NetworkViewportWaterCapture")))
	{
		// A capture never takes over the evidence of an earlier one.
		if (Audit::ReceiptExists(TEXT("server.water-positioned.json"))
			|| Audit::ReceiptExists(FNetworkViewportWaterCaptureState::FinishedReceiptName))
		{
			AddError(TEXT("Water capture needs a fresh private coordination directory"));
			return false;
		}
		if (FParse::Param(CommandLine, TEXT("NetworkViewportDoor")) || FParse::Param(CommandLine, TEXT("NetworkViewportAudio")) ||
			FParse::Param(CommandLine, TEXT("NetworkViewportRunRoute")))
		{
			AddError(TEXT("Dedicated water capture cannot mix route or audio-movement fixture phases"));
			return false;
		}
	}
	// The route needs both door switches: with NetworkViewportDoor but no
	// NetworkViewportDoorRepeat it is refused. In a water capture the route switch has already
	// been turned down above.
	if (FParse::Param(CommandLine, TEXT("NetworkViewportRunRoute")) &&
		!(FParse::Param(CommandLine, TEXT("NetworkViewportDoor")) && FParse::Param(CommandLine, TEXT("NetworkViewportDoorRepeat"))))
	{
		AddError(TEXT("Level ! route diagnostic requires the normal repeated-door fixture"));
		return false;
	}
	Audit::FServerInvocation Invocation;
	Invocation.bServerSwitch = FParse::Param(CommandLine, TEXT("NetworkViewportServer"));
	Invocation.bCoordinationDirectoryExists = Audit::CoordinationDirectoryExists();
	UWorld* World = Audit::FindDedicatedServerWorld();
	// The flag becomes true only when a dedicated server world exists and its game mode is an
	// AOstrelGameMode; the three settings are copied in the same branch, so they are filled only
	// together with it.
	if (const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr)
	{
		Invocation.bDedicatedServerWithGameMode = true;
		Invocation.AuthorisedServerIP = GameMode->AuthorisedServerIP;
		Invocation.LoginDatabaseURL = GameMode->LoginDatabaseURL;
		Invocation.LoginDatabaseServerKey = GameMode->LoginDatabaseServerKey;
	}
	if (!TestTrue(TEXT("Explicit authenticated loopback-only server fixture"), Audit::IsLoopbackServerFixture(Invocation)))
	{
		return false;
	}
	ADD_LATENT_AUTOMATION_COMMAND(FNetworkViewportServerCommand(*this));
	return true;
}
