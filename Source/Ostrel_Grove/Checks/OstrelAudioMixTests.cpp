// The audio mix check: run inside a real client with audio, it pins how the player's ambience and effects volumes
// reach the audio thread.

#include "Audio/AudioDevice.h"
#include "Automation/AutomationTest.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Checks/OstrelAudioMixProbe.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

namespace
{
// The first world of the engine's contexts that has a game instance.
UWorld* FindClientWorld()
{
	// The engine pointer is null before the engine is created, so the caller gets null rather than
	// a crash.
	if (!GEngine)
	{
		return nullptr;
	}
	for (const std::unique_ptr<FWorldContext>& Context : GEngine->GetWorldContexts())
	{
		UWorld* World = Context ? Context->World() : nullptr;
		// Worlds without a game instance are passed over, because the test takes its audio
		// subsystem from that instance.
		if (World && World->GetGameInstance())
		{
			return World;
		}
	}
	return nullptr;
}
} // namespace

// RunTest only checks the preconditions and queues the probe. The readings happen in later frames,
// after RunTest has returned true, and the probe reports them through this same test object.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelAudioMixProbeTest, "Ostrel.Audio.MixRuntime", OstrelChecks::ClientCheckFlags)

bool FOstrelAudioMixProbeTest::RunTest(const FString& Parameters)
{
	if (!FParse::Param(FCommandLine::Get(), TEXT("OstrelAudioProbe")))
	{
		AddError(TEXT("Run the isolated client with -OstrelAudioProbe and audio enabled"));
		return false;
	}
	UWorld* World = FindClientWorld();
	if (!World || !World->GetAudioDevice().IsValid())
	{
		AddError(TEXT("Probe requires a live client audio device"));
		return false;
	}
	UOstrelAudioSubsystem* Subsystem = World->GetGameInstance()->GetSubsystem<UOstrelAudioSubsystem>();
	if (!TestNotNull(TEXT("Real game instance initializes the personal mixer"), Subsystem))
	{
		return false;
	}
	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (!Settings)
	{
		return false;
	}
	// Binding comes first because the next statement asks the subsystem for its two classes, and
	// the probe's constructor already applies a mix through it.
	Subsystem->BindToWorldAudioDevice(World);
	// The macro hands the command to the automation framework, which calls Update until it returns
	// true.
	ADD_LATENT_AUTOMATION_COMMAND(FOstrelAudioMixProbeCommand(
		this, World, Settings, Subsystem, Subsystem->GetPersonalAmbienceClass(), Subsystem->GetPersonalEffectsClass()));
	return true;
}
