// The audio mix probe on a hand-mixed device under a test clock: it waits 0.4 s after each volume change before it
// samples, checks three stages in order and goes on past a failed one, and leaves the player's preferences as it found
// them.

#include "Audio/AudioDeviceManager.h"
#include "Automation/AutomationTestBase.h"
#include "Automation/AutomationTestFramework.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Checks/OstrelAudioMixProbe.h"
#include "Ostrel_Grove/Checks/CheckRecorder.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Each test begins with a transient engine, a game world, a manual audio device and a probe that
// has been constructed but not yet updated. Frame then moves them all forward in step.
class OstrelAudioMixProbeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		PreviousEngine = GEngine;
		Engine = NewObject<UEngine>(GetTransientPackage(), UGameEngine::StaticClass());
		// Rooted because a raw pointer in a plain C++ fixture does not keep a UObject alive
		// through garbage collection; TearDown takes the root away again.
		Engine->AddToRoot();
		Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
		GEngine = Engine;
		Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		ASSERT_NE(Settings, nullptr);
		// None of these four values is one that a stage sets, so a leftover stage volume cannot
		// pass for a restored preference.
		Settings->AmbienceVolume = 0.42f;
		Settings->EffectsVolume = 0.9f;
		Settings->VoiceIncomingVolume = 0.8f;
		Settings->MenuMusicVolume = 0.3f;

		World = UWorld::CreateWorld(EWorldType::Game, false);
		World->InitializeActorsForPlay(FURL());
		World->BeginPlay();
		Device = Manager.CreateAudioDevice(World).GetAudioDevice();
		ASSERT_NE(Device, nullptr);
		GameInstance = NewObject<UGameInstance>(GetTransientPackage());
		GameInstance->AddToRoot();
		World->SetGameInstance(GameInstance);
		GameInstance->Init();
		Audio = GameInstance->GetSubsystem<UOstrelAudioSubsystem>();
		ASSERT_NE(Audio, nullptr);
		Audio->BindToWorldAudioDevice(World);
		// Built last, since the constructor itself writes the stage 0 volumes into Settings; the
		// preferences above must already be in place by then.
		Probe = std::make_unique<FOstrelAudioMixProbeCommand>(
			&Recorder, World, Settings, Audio, Audio->GetPersonalAmbienceClass(), Audio->GetPersonalEffectsClass());
	}

	void TearDown() override
	{
		// The probe was given raw pointers to the world, the settings and the subsystem, so it
		// goes before any of them is taken down.
		Probe.reset();
		GameInstance->Shutdown();
		GameInstance->RemoveFromRoot();
		World->DestroyWorld(false);
		// The global goes back before the test engine loses its root, so GEngine never points at a
		// collected object.
		GEngine = PreviousEngine;
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		CollectGarbage();
	}

	// One game frame: the probe's update, then a frame's worth of mixing on the hand-driven audio thread.
	bool Frame(double Seconds = 1.0 / 30.0)
	{
		// The result is held until the mix has run, so the frame in which the probe ends is
		// rendered too. The clock moves last: an update sees the time at which its frame began.
		const bool bDone = Probe->Update();
		Device->Update();
		// 1600 frames of two samples, 3200 floats. The amount does not depend on Seconds, so a
		// 0.002 s frame mixes just as much.
		std::vector<float> Out(1600 * 2);
		Device->Render(Out.data(), 1600);
		Clock.Advance(Seconds);
		return bDone;
	}
	int32 NumPlayingInWorld() const
	{
		// The list of playing components is static and not tied to one world, hence the filter.
		return UAudioComponent::GetPlayingComponents().FilterByPredicate([this](const UAudioComponent* Each) { return Each->GetWorld() == World; }).Num();
	}
	TArray<FString> Infos() const { return Recorder.Infos(); }
	TArray<FString> Errors() const { return Recorder.Errors(); }

	FTestClock Clock;
	FAudioDeviceManager Manager{EAudioOutputKind::Manual};
	// Declared before Probe, which holds its address, so it is also destroyed after it.
	FCheckRecorder Recorder{TEXT("FAudioMixProbeRecorder"), OstrelChecks::ClientCheckFlags};
	UEngine* PreviousEngine = nullptr;
	UEngine* Engine = nullptr;
	UOstrelGameUserSettings* Settings = nullptr;
	UWorld* World = nullptr;
	FAudioDevice* Device = nullptr;
	UGameInstance* GameInstance = nullptr;
	UOstrelAudioSubsystem* Audio = nullptr;
	std::unique_ptr<FOstrelAudioMixProbeCommand> Probe;
};

TEST_F(OstrelAudioMixProbeTest, ThreeStagesEachSampledNoSoonerThanTheSettleTimeThenThePreferencesComeBack)
{
	EXPECT_FLOAT_EQ(Settings->AmbienceVolume, 0.0f) << "stage 0 is set at once";
	EXPECT_FLOAT_EQ(Settings->EffectsVolume, 1.0f);
	EXPECT_EQ(NumPlayingInWorld(), 4);
	const double Start = FPlatformTime::Seconds();
	// However fast frames come, nothing is sampled before 0.4 s.
	while (FPlatformTime::Seconds() - Start < 0.39)
	{
		// Update runs before the clock advances, so the latest time it sees in this loop is still
		// under 0.39 s, after roughly 195 frames.
		ASSERT_FALSE(Frame(0.002));
	}
	EXPECT_TRUE(Infos().IsEmpty());
	int32 Frames = 0;
	// The cap turns a probe that never ends into a failure instead of a hang: 200 frames of 1/30 s
	// are about 6.7 s, against three waits of 0.4 s.
	while (!Frame() && ++Frames < 200)
	{
	}
	ASSERT_LT(Frames, 200) << "the probe ends";
	EXPECT_TRUE(Errors().IsEmpty()) << (Errors().IsEmpty() ? std::string() : Errors()[0].ToUtf8());
	const TArray<FString> Expected = {
		TEXT("Native audio-thread mix stage 0: ambience 0.000, effects 1.000, voice 1.000, menu 1.000"),
		TEXT("Native audio-thread mix stage 1: ambience 0.350, effects 0.600, voice 1.000, menu 1.000"),
		TEXT("Native audio-thread mix stage 2: ambience 1.000, effects 0.000, voice 1.000, menu 1.000"),
	};
	// Comparing whole arrays also checks the order of the stages and that nothing else was
	// reported.
	EXPECT_EQ(Infos(), Expected);
	EXPECT_FLOAT_EQ(Settings->AmbienceVolume, 0.42f);
	EXPECT_FLOAT_EQ(Settings->EffectsVolume, 0.9f);
	EXPECT_FLOAT_EQ(Settings->VoiceIncomingVolume, 0.8f);
	EXPECT_FLOAT_EQ(Settings->MenuMusicVolume, 0.3f);
	EXPECT_EQ(NumPlayingInWorld(), 0) << "the probe's sources are stopped";
	// The restored preference has to reach the subsystem as well, not just the settings object.
	EXPECT_FLOAT_EQ(Audio->GetAppliedAmbienceVolume(), 0.42f);
}

TEST_F(OstrelAudioMixProbeTest, AStageThatFindsTheWrongGainIsRecordedAndTheProbeGoesOn)
{
	// Something else holds the ambience class at half volume through stage 0.
	Device->SetSoundMixClassOverride(Audio->GetPersonalMix(), Audio->GetPersonalAmbienceClass(), 0.5f, 1.0f, 0.0f, true);
	int32 Frames = 0;
	while (!Frame() && ++Frames < 200)
	{
	}
	ASSERT_LT(Frames, 200);
	const TArray<FString> Failed = Errors();
	// Stage 0 wants ambience 0.0 and meets 0.5. A single error means that stages 1 and 2 found
	// their own gains and that the effects gain of stage 0 was right.
	ASSERT_EQ(Failed.Num(), 1);
	EXPECT_TRUE(Failed[0].Contains(TEXT("Audio thread applies the actual ambience gain")));
	EXPECT_EQ(Infos().Num(), 3) << "every stage still reports";
}
// The check that queues the probe runs only in a game client.
TEST(OstrelAudioMixCheckTest, IsRegisteredAsAClientCheck)
{
	const FAutomationTestBase* Check = FAutomationTestFramework::Get().FindTest(TEXT("FOstrelAudioMixProbeTest"));
	ASSERT_NE(Check, nullptr);
	EXPECT_EQ(Check->GetBeautifiedTestName(), FString(TEXT("Ostrel.Audio.MixRuntime")));
	// 0x2000000 is the engine filter and 0x2 the client context; an added flag would fail this
	// too.
	EXPECT_EQ(static_cast<uint32>(Check->GetTestFlags()), 0x2000002u);
	EXPECT_TRUE(Check->GetTestSourceFileName().EndsWith(TEXT("Source/Ostrel_Grove/Checks/OstrelAudioMixTests.cpp")));
}
} // namespace
