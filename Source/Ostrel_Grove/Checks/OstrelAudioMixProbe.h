#pragma once

#include "Automation/AutomationLatentCommand.h"
#include "Core/Array.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/World/AudioDeviceHandle.h"

#include <atomic>
#include <memory>

class AActor;
class FAutomationTestBase;
class UAudioComponent;
class UOstrelAudioSubsystem;
class UOstrelGameUserSettings;
class USoundClass;
class UWorld;

// One reading of the four probed classes, written by the audio thread: the gains first, then the done flag, so the
// game thread reads the gains only once it sees the flag.
struct FOstrelAudioMixProbeSample
{
	std::atomic<uint8> bDone{0};
	// Ambience, effects, voice sentinel, menu-music sentinel; -1 until written.
	float Gains[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// Moves the player's ambience and effects volumes through three stages and reads back, on the audio thread, the
// gains the world's audio device really applies to the two personal classes and to two sentinel classes that no
// setting touches, while four silent sources keep playing through those classes. Each stage waits at least 0.4 s
// after its volume change before it samples. The volumes set before the probe are put back at the end.
class FOstrelAudioMixProbeCommand : public IAutomationLatentCommand
{
public:
	FOstrelAudioMixProbeCommand(FAutomationTestBase* InTest, UWorld* InWorld, UOstrelGameUserSettings* InSettings,
		UOstrelAudioSubsystem* InSubsystem, USoundClass* AmbienceClass, USoundClass* EffectsClass);

	static constexpr double SettleSeconds = 0.4;
	static constexpr int32 LastStage = 2;

	bool Update() override;

private:
	struct FStage
	{
		float Ambience;
		float Effects;
	};
	static const FStage Stages[LastStage + 1];

	void AddSource(USoundClass* SoundClass, int32 Index);
	void SetVolumes(const FStage& Stage);
	void QueueSample();
	void CheckStage(const FOstrelAudioMixProbeSample& Sample);
	void Finish();

	FAutomationTestBase* Test;
	TWeakObjectPtr<UWorld> World;
	TWeakObjectPtr<UOstrelGameUserSettings> Settings;
	TWeakObjectPtr<UOstrelAudioSubsystem> Subsystem;
	FAudioDeviceHandle Device;
	TWeakObjectPtr<AActor> ProbeActor;
	TArray<TWeakObjectPtr<USoundClass>> Classes;
	TArray<TWeakObjectPtr<UAudioComponent>> Sources;
	std::shared_ptr<FOstrelAudioMixProbeSample> Pending;
	float SavedAmbienceVolume = 0.0f;
	float SavedEffectsVolume = 0.0f;
	float SavedVoiceIncomingVolume = 0.0f;
	float SavedMenuMusicVolume = 0.0f;
	double LastVolumeChange = 0.0;
	int32 Stage = 0;
};
