// The player's own sound mix: the classes and the mix it makes, binding them to the world's audio device and moving
// them with a travel, the volumes it applies from the user settings, routing, the one-shot spawners, and what is
// heard through them.

#include "Audio/AudioDeviceManager.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "Engine/Assets/SoundAttenuation.h"
#include "Engine/Assets/SoundMix.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
// Runs the player's sound mix on audio devices that the tests render by hand, and checks both the
// volumes the subsystem reports and those the device produces. SetUp provides a world with a
// device, a game instance that owns the subsystem, and a looping tone. ApplyPersonalMix, or
// routing a sound, binds the mix to the device of the world in question. Fades move on only as
// frames are rendered, so a test must call Mix or SettledVolume before it reads a volume.
// UseSettings replaces the global engine, which TearDown has to put back.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class OstrelAudioSubsystemTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// With manual output, sound advances just when the test renders it, so fades and peaks can
		// be measured in frames.
		Manager = std::make_unique<FAudioDeviceManager>(EAudioOutputKind::Manual);
		World = NewWorld();
		Device = Manager->CreateAudioDevice(World).GetAudioDevice();
		ASSERT_NE(Device, nullptr);
		GameInstance = NewObject<UGameInstance>(GetTransientPackage());
		// Held by plain pointers in the fixture, the game instance and the tone would be collected
		// if they were not rooted.
		GameInstance->AddToRoot();
		World->SetGameInstance(GameInstance);
		// Init creates the subsystems, so the one under test can be fetched only after it.
		GameInstance->Init();
		Audio = GameInstance->GetSubsystem<UOstrelAudioSubsystem>();
		ASSERT_NE(Audio, nullptr);
		Tone = NewObject<USoundWave>(GetTransientPackage());
		Tone->AddToRoot();
		Tone->Duration = 1.0f;
		Tone->bLooping = true;
		Tone->SampleRate = 48000;
		FString Error;
		// Half amplitude gives a known peak of 0.5, from which the listening test works out the
		// levels it expects.
		ASSERT_TRUE(Tone->SynthesizeTone(440.0f, 0.5f, Error));
	}

	void TearDown() override
	{
		// A test that has shut the game instance down itself sets bShutDown, so that it is not
		// done twice.
		if (!bShutDown)
		{
			GameInstance->Shutdown();
		}
		GameInstance->RemoveFromRoot();
		// The game instance lets go of the mix first, then the worlds go while the manager still
		// holds their devices, then the manager. Garbage is collected last, when nothing is rooted
		// any more.
		for (UWorld* Each : Worlds)
		{
			Each->DestroyWorld(false);
		}
		Manager.reset();
		Tone->RemoveFromRoot();
		UseSettings(false);
		CollectGarbage();
	}

	// Records the world so that TearDown destroys it. No audio device is made here: a test that
	// wants sound in the new world must create one, and the silent-world test depends on this.
	UWorld* NewWorld(EWorldType::Type Type = EWorldType::Game)
	{
		UWorld* Made = UWorld::CreateWorld(Type, false);
		Made->InitializeActorsForPlay(FURL());
		Made->BeginPlay();
		Worlds.Add(Made);
		return Made;
	}

	// An engine whose user settings are the game's, so the mix reads the player's volumes.
	UOstrelGameUserSettings* UseSettings(bool bUse)
	{
		// Asking again for the state already in force changes nothing, so TearDown can switch the
		// settings off whether or not a test switched them on.
		if (bUse && !Engine)
		{
			PreviousEngine = GEngine;
			Engine = NewObject<UEngine>(GetTransientPackage(), UGameEngine::StaticClass());
			Engine->AddToRoot();
			// Set before the engine becomes the global one, so a lookup of the user settings
			// through it finds the game's class.
			Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
			GEngine = Engine;
		}
		else if (!bUse && Engine)
		{
			GEngine = PreviousEngine;
			Engine->RemoveFromRoot();
			Engine->MarkAsGarbage();
			Engine = nullptr;
		}
		return UOstrelGameUserSettings::GetOstrelGameUserSettings();
	}

	// Mixes a quarter of a second, past every 0.1 s fade, and reads the class as the mixer applies it.
	static float SettledVolume(FAudioDevice& OnDevice, const USoundClass* SoundClass)
	{
		// At 48000 frames a second, 12000 frames are 0.25 s.
		Mix(OnDevice, 12000);
		return OnDevice.GetSoundClassCurrentProperties(SoundClass->GetAudioId()).Volume;
	}
	// Renders two interleaved channels and returns the largest absolute sample of both. Update
	// comes first so that changes made since the last call are taken into account before
	// rendering.
	static float Mix(FAudioDevice& OnDevice, int32 NumFrames)
	{
		std::vector<float> Out(static_cast<size_t>(NumFrames) * 2);
		OnDevice.Update();
		OnDevice.Render(Out.data(), NumFrames);
		float Peak = 0.0f;
		for (const float Sample : Out)
		{
			Peak = std::max(Peak, std::fabs(Sample));
		}
		return Peak;
	}

	std::unique_ptr<FAudioDeviceManager> Manager;
	TArray<UWorld*> Worlds;
	UWorld* World = nullptr;
	FAudioDevice* Device = nullptr;
	UGameInstance* GameInstance = nullptr;
	UOstrelAudioSubsystem* Audio = nullptr;
	USoundWave* Tone = nullptr;
	UEngine* Engine = nullptr;
	// The global engine before UseSettings replaced it, kept so that it can be restored; it may be
	// null.
	UEngine* PreviousEngine = nullptr;
	bool bShutDown = false;
};

TEST_F(OstrelAudioSubsystemTest, TheClassesAndTheMixAreMadeOnceAsTheGameNamesThem)
{
	USoundClass* Ambience = Audio->GetPersonalAmbienceClass();
	USoundClass* Effects = Audio->GetPersonalEffectsClass();
	USoundMix* Mix = Audio->GetPersonalMix();
	ASSERT_NE(Ambience, nullptr);
	ASSERT_NE(Effects, nullptr);
	ASSERT_NE(Mix, nullptr);
	EXPECT_EQ(Ambience->GetName(), TEXT("PersonalAmbience"));
	EXPECT_EQ(Effects->GetName(), TEXT("PersonalEffects"));
	EXPECT_EQ(Mix->GetName(), TEXT("PersonalAudioMix"));
	EXPECT_EQ(Mix->GetOuter(), Audio);
	EXPECT_TRUE(Mix->HasAnyFlags(RF_Transient));
	EXPECT_FLOAT_EQ(Mix->FadeInTime, 0.1f);
	EXPECT_FLOAT_EQ(Mix->FadeOutTime, 0.1f);
	// A duration of -1 means that the mix does not run out by itself and stays until it is popped.
	EXPECT_FLOAT_EQ(Mix->Duration, -1.0f);
	ASSERT_EQ(Mix->SoundClassEffects.Num(), 2);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const FSoundClassAdjuster& Adjuster = Mix->SoundClassEffects[Index];
		EXPECT_EQ(Adjuster.SoundClassObject, Index == 0 ? Ambience : Effects);
		EXPECT_FLOAT_EQ(Adjuster.VolumeAdjuster, 1.0f);
		EXPECT_FLOAT_EQ(Adjuster.PitchAdjuster, 1.0f);
		// 20000 Hz is at the top of human hearing, so the mix changes volumes without audibly
		// muffling anything.
		EXPECT_FLOAT_EQ(Adjuster.LowPassFilterFrequency, 20000.0f);
		EXPECT_TRUE(Adjuster.bApplyToChildren);
		EXPECT_FLOAT_EQ(Adjuster.VoiceCenterChannelVolumeAdjuster, 1.0f);
	}
	// A second call must keep the same objects: sounds already routed and a device already bound
	// refer to them.
	Audio->EnsurePersonalMix();
	EXPECT_EQ(Audio->GetPersonalMix(), Mix);
	EXPECT_EQ(Audio->GetPersonalAmbienceClass(), Ambience);
}

TEST_F(OstrelAudioSubsystemTest, WithoutUserSettingsTheMixAppliesTheDefaultVolumesOnTheWorldsDevice)
{
	EXPECT_FALSE(Audio->GetBoundAudioDevice().IsValid()) << "the game instance has no world of its own here";
	// -1 lies outside the range of volumes and stands for nothing applied yet, so it cannot be
	// mistaken for a volume already sent.
	EXPECT_FLOAT_EQ(Audio->GetAppliedAmbienceVolume(), -1.0f);
	Audio->ApplyPersonalMix(World);
	EXPECT_TRUE(Audio->GetBoundAudioDevice() == World->GetAudioDevice());
	EXPECT_TRUE(Device->IsSoundClassRegistered(Audio->GetPersonalAmbienceClass()));
	EXPECT_TRUE(Device->IsSoundClassRegistered(Audio->GetPersonalEffectsClass()));
	// Without user settings, ambience falls back to 0.7 and effects to 1.
	EXPECT_FLOAT_EQ(Audio->GetAppliedAmbienceVolume(), 0.7f);
	EXPECT_FLOAT_EQ(Audio->GetAppliedEffectsVolume(), 1.0f);
	EXPECT_NEAR(SettledVolume(*Device, Audio->GetPersonalAmbienceClass()), 0.7f, 1e-6f);
	EXPECT_NEAR(SettledVolume(*Device, Audio->GetPersonalEffectsClass()), 1.0f, 1e-6f);
}

TEST_F(OstrelAudioSubsystemTest, TheUsersVolumesAreClampedAndANonNumberFallsBack)
{
	UOstrelGameUserSettings* Settings = UseSettings(true);
	ASSERT_NE(Settings, nullptr);
	// Finite values are limited to 0 to 1, so 1.5 becomes 1 and -0.5 becomes 0, while NaN takes
	// the default of its own class. Infinity as an effects volume gives 1 by either route, because
	// the upper limit and the default are the same.
	const struct
	{
		float Ambience;
		float Effects;
		float AppliedAmbience;
		float AppliedEffects;
	} Cases[] = {
		{0.35f, 0.6f, 0.35f, 0.6f},
		{1.5f, -0.5f, 1.0f, 0.0f},
		{NaN, NaN, 0.7f, 1.0f},
		{0.0f, std::numeric_limits<float>::infinity(), 0.0f, 1.0f},
	};
	for (const auto& Case : Cases)
	{
		Settings->AmbienceVolume = Case.Ambience;
		Settings->EffectsVolume = Case.Effects;
		Audio->ApplyPersonalMix(World);
		EXPECT_FLOAT_EQ(Audio->GetAppliedAmbienceVolume(), Case.AppliedAmbience) << Case.Ambience;
		EXPECT_FLOAT_EQ(Audio->GetAppliedEffectsVolume(), Case.AppliedEffects) << Case.Effects;
		EXPECT_NEAR(SettledVolume(*Device, Audio->GetPersonalAmbienceClass()), Case.AppliedAmbience, 1e-6f) << Case.Ambience;
		EXPECT_NEAR(SettledVolume(*Device, Audio->GetPersonalEffectsClass()), Case.AppliedEffects, 1e-6f) << Case.Effects;
	}
}

TEST_F(OstrelAudioSubsystemTest, OnlyAChangedVolumeIsSentAndItFadesInOverATenthOfASecond)
{
	UOstrelGameUserSettings* Settings = UseSettings(true);
	Settings->AmbienceVolume = 0.5f;
	Audio->ApplyPersonalMix(World);
	USoundClass* Ambience = Audio->GetPersonalAmbienceClass();
	EXPECT_NEAR(SettledVolume(*Device, Ambience), 0.5f, 1e-6f);
	// Something else moved the class; applying the same setting again sends nothing that would undo it.
	Device->SetSoundMixClassOverride(Audio->GetPersonalMix(), Ambience, 0.2f, 1.0f, 0.0f, true);
	// The setting is still the 0.5 that was last applied, so nothing is sent and the foreign 0.2
	// survives. The comparison is with the subsystem's own memory, not with the device.
	Audio->ApplyPersonalMix(World);
	EXPECT_NEAR(SettledVolume(*Device, Ambience), 0.2f, 1e-6f);
	Settings->AmbienceVolume = 1.0f;
	Audio->ApplyPersonalMix(World);
	Mix(*Device, 2400);
	// The fade starts at the 0.2 in force, not at the 0.5 applied earlier. 2400 frames are 0.05 s,
	// half of the fade: 0.2 + 0.8 / 2 = 0.6.
	EXPECT_NEAR(Device->GetSoundClassCurrentProperties(Ambience->GetAudioId()).Volume, 0.6f, 1e-5f) << "half way after 0.05 s";
	EXPECT_NEAR(SettledVolume(*Device, Ambience), 1.0f, 1e-6f);
}

TEST_F(OstrelAudioSubsystemTest, ATravelToAnotherDeviceMovesTheMixAndAppliesBothVolumesAgain)
{
	Audio->ApplyPersonalMix(World);
	UWorld* Next = NewWorld();
	// Both worlds share one game instance, and with it one subsystem and one mix, as when a player
	// travels.
	Next->SetGameInstance(GameInstance);
	FAudioDevice* NextDevice = Manager->CreateAudioDevice(Next).GetAudioDevice();
	ASSERT_NE(NextDevice, nullptr);
	// A sound routed in the new world binds its device, although no volume changed.
	UAudioComponent* Hum = NextDevice->CreateComponent(Tone, nullptr, nullptr, nullptr);
	// Passing false routes to the ambience class.
	UOstrelAudioSubsystem::RouteAudioComponent(Hum, false);
	EXPECT_EQ(Hum->SoundClassOverride, Audio->GetPersonalAmbienceClass());
	EXPECT_TRUE(Audio->GetBoundAudioDevice() == Next->GetAudioDevice());
	EXPECT_FALSE(Device->IsSoundClassRegistered(Audio->GetPersonalAmbienceClass()));
	EXPECT_TRUE(NextDevice->IsSoundClassRegistered(Audio->GetPersonalAmbienceClass()));
	// The default volume is the same as on the old device, so the move must forget what was
	// applied; otherwise the new device would never be told and would play at 1.
	EXPECT_NEAR(SettledVolume(*NextDevice, Audio->GetPersonalAmbienceClass()), 0.7f, 1e-6f);
	EXPECT_NEAR(SettledVolume(*Device, Audio->GetPersonalAmbienceClass()), 1.0f, 1e-6f) << "the old device's mix was popped";
	// The bound device going with its world leaves nothing to release.
	Manager->DestroyAudioDevice(Next);
	// The binding does not keep the device alive: it turns invalid when the device goes, and the
	// release that follows must cope with that and still reset the applied volumes.
	EXPECT_FALSE(Audio->GetBoundAudioDevice().IsValid());
	Audio->ReleasePersonalMix();
	EXPECT_FLOAT_EQ(Audio->GetAppliedEffectsVolume(), -1.0f);
	Audio->ApplyPersonalMix(World);
	EXPECT_TRUE(Audio->GetBoundAudioDevice() == World->GetAudioDevice());
}

TEST_F(OstrelAudioSubsystemTest, ADedicatedServerKeepsItsClassesButBindsRoutesAndSpawnsNothing)
{
	UWorld* Server = NewWorld();
	Server->SetNetMode(NM_DedicatedServer);
	// The server world gets a device all the same, so it is the net mode and not a lack of sound
	// hardware that stops binding, routing and spawning.
	Manager->CreateAudioDevice(Server);
	Server->SetGameInstance(GameInstance);
	Audio->ApplyPersonalMix(Server);
	EXPECT_FALSE(Audio->GetBoundAudioDevice().IsValid());
	EXPECT_NE(Audio->GetPersonalMix(), nullptr);
	UAudioComponent* Loop = Server->GetAudioDevice()->CreateComponent(Tone, nullptr, nullptr, nullptr);
	UOstrelAudioSubsystem::RouteAudioComponent(Loop, true);
	EXPECT_EQ(Loop->SoundClassOverride, nullptr);
	EXPECT_EQ(UOstrelAudioSubsystem::PlayEffectAtLocation(Server, Tone, FVector::ZeroVector, 1.0f, 1.0f), nullptr);
	EXPECT_EQ(UOstrelAudioSubsystem::SpawnRoutedSoundAtLocation(Server, Tone, FVector::ZeroVector, FRotator::ZeroRotator, 1.0f, 1.0f,
				  0.0f, nullptr, nullptr, false),
		nullptr);
}

TEST_F(OstrelAudioSubsystemTest, SpawnedSoundsArePlacedRoutedAndDestroyedWhenDone)
{
	USoundAttenuation* Attenuation = NewObject<USoundAttenuation>(GetTransientPackage());
	UAudioComponent* Effect = UOstrelAudioSubsystem::PlayEffectAtLocation(World, Tone, FVector(100.0, 200.0, 300.0), 0.5f, 1.5f);
	ASSERT_NE(Effect, nullptr);
	// The tone loops, so the effect is still playing when it is examined.
	EXPECT_TRUE(Effect->IsPlaying());
	EXPECT_EQ(Effect->GetComponentLocation(), FVector(100.0, 200.0, 300.0));
	EXPECT_FLOAT_EQ(Effect->VolumeMultiplier, 0.5f);
	EXPECT_FLOAT_EQ(Effect->PitchMultiplier, 1.5f);
	EXPECT_EQ(Effect->SoundClassOverride, Audio->GetPersonalEffectsClass());
	EXPECT_TRUE(Effect->bAutoDestroy);
	EXPECT_FALSE(Effect->bStopWhenOwnerDestroyed);
	EXPECT_FALSE(Effect->bIsUISound);
	EXPECT_FALSE(Effect->bAllowSpatialization) << "no attenuation, nothing to place";

	UAudioComponent* Ambient = UOstrelAudioSubsystem::SpawnRoutedSoundAtLocation(
		World, Tone, FVector::ZeroVector, FRotator(0.0, 90.0, 0.0), 1.0f, 1.0f, 0.25f, Attenuation, nullptr, false);
	ASSERT_NE(Ambient, nullptr);
	EXPECT_EQ(Ambient->SoundClassOverride, Audio->GetPersonalAmbienceClass());
	EXPECT_TRUE(Ambient->bAllowSpatialization);
	// Playback begins at the start time passed in, a quarter of a second into the tone.
	EXPECT_FLOAT_EQ(Ambient->GetPlaybackTime(), 0.25f);
	EXPECT_EQ(Ambient->AttenuationSettings, Attenuation);

	// A sound that ends is gone with its component.
	USoundWave* Short = NewObject<USoundWave>(GetTransientPackage());
	Short->Duration = 0.1f;
	UAudioComponent* OneShot = UOstrelAudioSubsystem::PlayEffectAtLocation(World, Short, FVector::ZeroVector, 1.0f, 1.0f);
	ASSERT_NE(OneShot, nullptr);
	// The tick of 0.2 s outlasts the 0.1 s sound, so it finishes and its component destroys
	// itself. The pointer can still be tested because no garbage collection has run since.
	World->Tick(LEVELTICK_All, 0.2f);
	EXPECT_FALSE(IsValid(OneShot));

	UWorld* Preview = NewWorld(EWorldType::Editor);
	Manager->CreateAudioDevice(Preview);
	UAudioComponent* Menu = UOstrelAudioSubsystem::PlayEffectAtLocation(Preview, Tone, FVector::ZeroVector, 1.0f, 1.0f);
	ASSERT_NE(Menu, nullptr);
	EXPECT_TRUE(Menu->bIsUISound) << "outside a game world nothing is placed";
}

TEST_F(OstrelAudioSubsystemTest, SpawnersReturnNothingWhereNoSoundCanPlay)
{
	EXPECT_EQ(UOstrelAudioSubsystem::PlayEffectAtLocation(World, nullptr, FVector::ZeroVector, 1.0f, 1.0f), nullptr);
	EXPECT_EQ(UOstrelAudioSubsystem::PlayEffectAtLocation(nullptr, Tone, FVector::ZeroVector, 1.0f, 1.0f), nullptr);
	World->bAllowAudioPlayback = false;
	EXPECT_EQ(UOstrelAudioSubsystem::PlayEffectAtLocation(World, Tone, FVector::ZeroVector, 1.0f, 1.0f), nullptr);
	// Allowed again, so that the null results below come from the missing device and the missing
	// manager, not from this switch.
	World->bAllowAudioPlayback = true;
	UWorld* Silent = NewWorld();
	EXPECT_EQ(UOstrelAudioSubsystem::PlayEffectAtLocation(Silent, Tone, FVector::ZeroVector, 1.0f, 1.0f), nullptr) << "no device";
	// Has to come last, because it takes away every device the manager made.
	Manager.reset();
	EXPECT_EQ(UOstrelAudioSubsystem::PlayEffectAtLocation(World, Tone, FVector::ZeroVector, 1.0f, 1.0f), nullptr) << "sound is off";
}

TEST_F(OstrelAudioSubsystemTest, EffectsAreHeardAtThePlayersEffectsVolumeAndAmbienceAtItsOwn)
{
	UOstrelGameUserSettings* Settings = UseSettings(true);
	Settings->AmbienceVolume = 0.2f;
	Settings->EffectsVolume = 0.5f;
	Audio->ApplyPersonalMix(World);
	UAudioComponent* Effect = UOstrelAudioSubsystem::PlayEffectAtLocation(World, Tone, FVector::ZeroVector, 1.0f, 1.0f);
	ASSERT_NE(Effect, nullptr);
	// The first quarter second is rendered for its fade alone and its peak is thrown away, since
	// the effects volume starts at full and would give too loud a reading.
	Mix(*Device, 12000);
	EXPECT_NEAR(Mix(*Device, 4800), 0.25f, 0.005f) << "the tone's 0.5 at half volume";
	// The effect is stopped, and a short stretch rendered further down, so the next peak is the
	// ambience alone: 0.5 times 0.2 is 0.1.
	Effect->Stop();
	UOstrelAudioSubsystem::SpawnRoutedSoundAtLocation(World, Tone, FVector::ZeroVector, FRotator::ZeroRotator, 1.0f, 1.0f, 0.0f, nullptr, nullptr, false);
	Mix(*Device, 2400);
	EXPECT_NEAR(Mix(*Device, 4800), 0.1f, 0.005f);
	// The game instance going takes the mix off the device: the class plays at full volume again.
	const USoundClass* Ambience = Audio->GetPersonalAmbienceClass();
	// The class was fetched beforehand, so it can still be looked up on the device after the
	// subsystem has been shut down.
	GameInstance->Shutdown();
	bShutDown = true;
	EXPECT_NEAR(SettledVolume(*Device, Ambience), 1.0f, 1e-6f);
}

// The rooms' fluorescent hum and the exits' loops are the player's ambience: the Ambience volume at 0 silences a
// generated level that is heard at full volume otherwise.
TEST_F(OstrelAudioSubsystemTest, GeneratedRoomHumAndExitLoopsAreHeardAsAmbience)
{
	UOstrelGameUserSettings* Settings = UseSettings(true);
	Settings->AmbienceVolume = 1.0f;
	Settings->EffectsVolume = 1.0f;
	UOstrelLevelTheme* Level = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	Level->LevelId = EOstrelLevelId::Level0;
	const FSoftObjectPath Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
	Level->FloorMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Level->WallMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Level->CeilingMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Level->LightFixtureMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Level->AmbientSound = TSoftObjectPtr<USoundBase>(Tone);
	FOstrelThemeTransition Exit;
	Exit.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(TEXT("/Game/Tests/DA_Elsewhere.DA_Elsewhere")));
	Exit.TransitionMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Exit.AmbientLoopSound = TSoftObjectPtr<USoundBase>(Tone);
	Level->PossibleTransitions = {Exit};
	// No minimum distance and a spawn chance of 1 make an exit likely within the few rooms
	// generated below.
	Level->TransitionMinDistanceFromSpawn = 0;
	Level->TransitionSpawnChance = 1.0f;
	Level->MaxActiveTransitions = 64;
	AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	ASSERT_NE(Generator, nullptr);
	// The theme has to be set and applied before the world is seeded, so that the rooms are built
	// with its meshes and sounds.
	Generator->CurrentTheme = Level;
	Generator->ApplyTheme();
	Generator->SeedWorld(12345);
	const int32 SX = Generator->GetActiveStartGridX();
	const int32 SY = Generator->GetActiveStartGridY();
	UAudioComponent* Hum = nullptr;
	UAudioComponent* ExitLoop = nullptr;
	// Tries up to 12 rooms in one row, from SX + 2 to SX + 13, because a single room need not have
	// both a hum and an exit. The first of each kind is kept and the loop stops once both are
	// found.
	for (int32 X = SX + 2; X < SX + 14 && !(Hum && ExitLoop); ++X)
	{
		Generator->GenerateRoom(X, SY + 3);
		const FRoomData* Built = Generator->LoadedRooms.Find(Generator->GetRoomKey(X, SY + 3));
		ASSERT_NE(Built, nullptr);
		Hum = Hum ? Hum : Built->HumAudio.Get();
		ExitLoop = ExitLoop ? ExitLoop : Built->TransitionAudio.Get();
	}
	ASSERT_NE(Hum, nullptr);
	ASSERT_NE(ExitLoop, nullptr);
	EXPECT_EQ(Hum->SoundClassOverride, Audio->GetPersonalAmbienceClass());
	EXPECT_EQ(ExitLoop->SoundClassOverride, Audio->GetPersonalAmbienceClass());

	// Heard from a hummed room: loud at full ambience, nothing at all at none.
	Device->SetListener(Hum->GetComponentLocation(), FRotator::ZeroRotator);
	Mix(*Device, 12000);
	EXPECT_GT(Mix(*Device, 4800), 0.01f);
	Settings->AmbienceVolume = 0.0f;
	Audio->ApplyPersonalMix(World);
	Mix(*Device, 12000);
	// Next to zero means that the exit loop is silenced along with the hum: a sound left outside
	// the ambience class would still be heard here.
	EXPECT_LT(Mix(*Device, 4800), 1e-6f);
}
} // namespace

// The settings panel's volume setters reach the mix of every game running in the engine, without a save.
TEST_F(OstrelAudioSubsystemTest, TheSettingsVolumeSettersReachTheRunningGamesMix)
{
	UOstrelGameUserSettings* Settings = UseSettings(true);
	ASSERT_NE(Settings, nullptr);
	FWorldContext& Context = Engine->CreateNewWorldContext(EWorldType::Game);
	// The volume setters find running games through the engine's world contexts, so this world
	// needs one for its mix to be reached.
	Context.SetCurrentWorld(World);
	Settings->SetAmbienceVolume(0.25f);
	// The test never calls ApplyPersonalMix here; the setter alone must bind the mix and apply the
	// volume.
	EXPECT_FLOAT_EQ(Audio->GetAppliedAmbienceVolume(), 0.25f);
	Settings->SetEffectsVolume(2.0f);
	EXPECT_FLOAT_EQ(Audio->GetAppliedEffectsVolume(), 1.0f) << "clamped before it is applied";
	EXPECT_NEAR(SettledVolume(*Device, Audio->GetPersonalAmbienceClass()), 0.25f, 1e-6f);
	Settings->SetMasterVolume(0.5f);
	EXPECT_FLOAT_EQ(Device->GetTransientPrimaryVolume(), 0.5f) << "the overall volume reaches the audio devices";
	// Removed before TearDown destroys the world, so the engine is not left with a context that
	// names it.
	Engine->DestroyWorldContext(World);
}
