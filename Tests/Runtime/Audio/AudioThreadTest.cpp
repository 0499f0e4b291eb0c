// The audio thread of a silent device and the device manager: the thread mixes in real time from its start until the
// device goes, commands reach it in order, components can go away while it mixes, and devices follow their worlds.

#include "Runtime/Audio/AudioTestFixture.h"

#include "Audio/AudioDeviceManager.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "Engine/Assets/SoundMix.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/World/WorldDelegates.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Waits (up to two seconds) for the condition, checked every millisecond.
template <typename Predicate>
bool WaitFor(Predicate Condition)
{
	const auto Deadline = std::chrono::steady_clock::now() + 2s;
	while (!Condition())
	{
		if (std::chrono::steady_clock::now() > Deadline)
		{
			return false;
		}
		std::this_thread::sleep_for(1ms);
	}
	return true;
}

class AudioThreadTest : public FAudioWorldTest
{
protected:
	void SetUp() override
	{
		FAudioWorldTest::SetUp();
		Silent = std::make_unique<FAudioDevice>(World, 2, EAudioOutputKind::Silent);
	}
	void TearDown() override
	{
		Silent.reset();
		FAudioWorldTest::TearDown();
	}

	std::unique_ptr<FAudioDevice> Silent;
};

TEST_F(AudioThreadTest, ASilentDeviceMixesInRealTimeUntilItIsDestroyed)
{
	EXPECT_FALSE(Silent->IsAudible());
	ASSERT_TRUE(WaitFor([this] { return Silent->GetRenderedFrames() > 0; })) << "the audio thread started";
	const int64 Before = Silent->GetRenderedFrames();
	std::this_thread::sleep_for(200ms);
	const int64 Mixed = Silent->GetRenderedFrames() - Before;
	// About 9600 frames in 0.2 s; a loaded machine may lag, but it never races ahead.
	EXPECT_GT(Mixed, 2048);
	EXPECT_LT(Mixed, 48000);
	Silent.reset();
}

TEST_F(AudioThreadTest, CommandsRunOnTheAudioThreadInOrderAndSeeTheClassesApplied)
{
	USoundClass* Effects = NewObject<USoundClass>(GetTransientPackage());
	USoundMix* Mix = NewObject<USoundMix>(GetTransientPackage());
	Mix->FadeInTime = 0.0f;
	Silent->RegisterSoundClass(Effects);
	EXPECT_TRUE(Silent->IsSoundClassRegistered(Effects));
	Silent->PushSoundMixModifier(Mix);
	Silent->SetSoundMixClassOverride(Mix, Effects, 0.35f, 1.0f, 0.0f, true);
	Silent->Update();
	const std::thread::id GameThread = std::this_thread::get_id();
	auto Volume = std::make_shared<std::atomic<float>>(-1.0f);
	auto OnOtherThread = std::make_shared<std::atomic<bool>>(false);
	Silent->RunCommandOnAudioThread([Device = Silent.get(), Id = Effects->GetAudioId(), Volume, OnOtherThread, GameThread] {
		OnOtherThread->store(std::this_thread::get_id() != GameThread);
		Volume->store(Device->GetSoundClassCurrentProperties(Id).Volume);
	});
	ASSERT_TRUE(WaitFor([&] { return Volume->load() >= 0.0f; }));
	EXPECT_TRUE(OnOtherThread->load());
	EXPECT_NEAR(Volume->load(), 0.35f, 1e-6f);
	Silent->UnregisterSoundClass(Effects);
	EXPECT_FALSE(Silent->IsSoundClassRegistered(Effects));
}

TEST_F(AudioThreadTest, ComponentsComingAndGoingWhileTheThreadMixesAreSafe)
{
	// Kept as the game's content keeps its sounds, while the components that play it come and go.
	USoundWave* Tone = AudioTest::NewTone(330.0f, 0.05f, false);
	Tone->AddToRoot();
	for (int32 Round = 0; Round < 40; ++Round)
	{
		UAudioComponent* Audio = Silent->CreateComponent(Tone, Holder, nullptr, nullptr);
		ASSERT_NE(Audio, nullptr);
		Audio->Play();
		Silent->Update();
		std::this_thread::sleep_for(1ms);
		if (Round % 2 == 0)
		{
			Audio->DestroyComponent();
		}
		TickWorld(0.02f);
		Silent->Update();
		if (Round % 10 == 0)
		{
			CollectGarbage();
		}
	}
	const int64 Before = Silent->GetRenderedFrames();
	EXPECT_TRUE(WaitFor([&] { return Silent->GetRenderedFrames() > Before; })) << "still mixing";
	Tone->RemoveFromRoot();
}

TEST_F(AudioThreadTest, APlatformDeviceMixesInSdlsAudioThreadWhereADeviceOpens)
{
	// SDL's dummy driver stands in for a sound card: it opens and calls back like one, and plays nothing.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	auto Platform = std::make_unique<FAudioDevice>(World, 3, EAudioOutputKind::Platform);
	unsetenv("SDL_AUDIODRIVER");
	ASSERT_TRUE(Platform->IsAudible()) << "SDL opened its dummy output";
	EXPECT_TRUE(WaitFor([&] { return Platform->GetRenderedFrames() > 4096; }));
	Platform.reset();
}

class AudioDeviceManagerTest : public FAudioWorldTest
{
};

TEST_F(AudioDeviceManagerTest, DevicesFollowTheWorldsTheEngineAnnounces)
{
	EXPECT_EQ(FAudioDeviceManager::Get(), nullptr);
	{
		FAudioDeviceManager Manager(EAudioOutputKind::Manual);
		EXPECT_EQ(FAudioDeviceManager::Get(), &Manager);
		EXPECT_FALSE(Manager.GetMainAudioDevice().IsValid());
		FWorldDelegates::OnPostWorldCreation.Broadcast(World);
		const FAudioDeviceHandle Handle = World->GetAudioDevice();
		ASSERT_TRUE(Handle.IsValid());
		EXPECT_EQ(Manager.GetAudioDeviceRaw(Handle.GetDeviceID()), Handle.GetAudioDevice());
		EXPECT_EQ(Handle.GetAudioDevice()->GetWorld(), World);
		EXPECT_TRUE(Manager.GetMainAudioDevice() == Handle);

		// A dedicated server's world gets none.
		UWorld* Server = UWorld::CreateWorld(EWorldType::Game, false);
		Server->SetNetMode(NM_DedicatedServer);
		FWorldDelegates::OnPostWorldCreation.Broadcast(Server);
		EXPECT_FALSE(Server->GetAudioDevice().IsValid());
		EXPECT_EQ(Manager.GetNumAudioDevices(), 1);
		Server->DestroyWorld(false);

		// A device made again for the world replaces the old one; a handle to the old one stops resolving.
		const FAudioDeviceHandle Replaced = Manager.CreateAudioDevice(World);
		EXPECT_FALSE(Handle.IsValid());
		EXPECT_EQ(Handle.GetAudioDevice(), nullptr);
		EXPECT_FALSE(Replaced == Handle);

		Manager.SetTransientPrimaryVolume(0.5f);
		EXPECT_FLOAT_EQ(Replaced->GetTransientPrimaryVolume(), 0.5f);
		FWorldDelegates::OnWorldBeginTearDown.Broadcast(World);
		EXPECT_FALSE(World->GetAudioDevice().IsValid());
		EXPECT_EQ(Manager.GetNumAudioDevices(), 0);
		EXPECT_FALSE(Replaced.IsValid());
		Manager.CreateAudioDevice(World);
	}
	EXPECT_EQ(FAudioDeviceManager::Get(), nullptr);
	EXPECT_FALSE(World->GetAudioDevice().IsValid()) << "the manager takes its devices with it";
}

TEST_F(AudioDeviceManagerTest, ARecordingFollowsTheMixFromOneDeviceToTheNext)
{
	FAudioDeviceManager Manager(EAudioOutputKind::Manual);
	FAudioDevice* Before = Manager.CreateAudioDevice(World).GetAudioDevice();
	USoundWave* Tone = AudioTest::NewTone(440.0f, 1.0f, true);
	Before->CreateComponent(Tone, Holder, nullptr, nullptr)->Play();
	Before->Update();
	AudioTest::Render(*Before, 100);
	Manager.StartRecording();
	EXPECT_TRUE(Before->IsRecording());
	const AudioTest::FRendered First = AudioTest::Render(*Before, 300);
	// A travel: the world's device goes and a new one comes; it records from its start.
	FAudioDevice* After = Manager.CreateAudioDevice(World).GetAudioDevice();
	EXPECT_TRUE(After->IsRecording());
	AudioTest::Render(*After, 200);
	const TArray<int16> Recorded = Manager.StopRecording();
	EXPECT_FALSE(After->IsRecording());
	ASSERT_EQ(Recorded.Num(), (300 + 200) * 2);
	EXPECT_EQ(Recorded[2 * 150], static_cast<int16>(std::lround(First.Left(150) * 32767.0f)));
	EXPECT_EQ(Recorded[2 * 350], 0) << "nothing was handed to the new device yet";
	EXPECT_TRUE(Manager.StopRecording().IsEmpty());
}

TEST_F(AudioDeviceManagerTest, TheCoreTickerUpdatesEveryDevice)
{
	FAudioDeviceManager Manager(EAudioOutputKind::Manual);
	FAudioDevice* ManagedDevice = Manager.CreateAudioDevice(World).GetAudioDevice();
	ASSERT_NE(ManagedDevice, nullptr);
	USoundWave* Tone = AudioTest::NewTone(440.0f, 1.0f, true);
	ManagedDevice->CreateComponent(Tone, Holder, nullptr, nullptr)->Play();
	FTSTicker::GetCoreTicker().Tick(0.016f);
	EXPECT_GT(AudioTest::Render(*ManagedDevice, 256).Peak(), 0.4f);
}
} // namespace
