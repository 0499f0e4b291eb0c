/*
 * Builds a private world with a manually driven audio device, and renders its output in blocks
 * that tests compare with known samples. SetUp makes the world, an actor to hold components and
 * the device, in that order, and TearDown releases the device before the world it was given. A
 * test gets its component from NewComponent, and UpdateAndRender then passes the world's state to
 * the mixer and pulls one block. Calling Render alone mixes on from the state last handed over.
 */
#include "Runtime/Audio/AudioTestFixture.h"

#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Runtime/Core/ProjectConfigEnvironment.h"

#include <cmath>

namespace
{
// Registered during static initialization, before the tests run; GoogleTest owns the environment
// and deletes it.
[[maybe_unused]] ::testing::Environment* const Environment =
	::testing::AddGlobalTestEnvironment(new PlatformTest::FProjectConfigEnvironment);
} // namespace

namespace AudioTest
{
USoundWave* NewTone(float Frequency, float Duration, bool bLooping, int32 SampleRate)
{
	USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
	Wave->Duration = Duration;
	Wave->bLooping = bLooping;
	Wave->SampleRate = SampleRate;
	FString Error;
	// Amplitude 0.5 is the peak that tests expect at full volume.
	EXPECT_TRUE(Wave->SynthesizeTone(Frequency, 0.5f, Error)) << Error.ToUtf8();
	return Wave;
}

float FRendered::Peak() const
{
	float Result = 0.0f;
	for (const float Sample : Samples)
	{
		Result = std::max(Result, std::fabs(Sample));
	}
	return Result;
}

FRendered Render(FAudioMixer& Mixer, int32 NumFrames)
{
	FRendered Result;
	// Two floats for each frame, left then right.
	Result.Samples.resize(static_cast<size_t>(NumFrames) * 2);
	Mixer.Render(Result.Samples.data(), NumFrames);
	return Result;
}

FRendered Render(FAudioDevice& Device, int32 NumFrames)
{
	FRendered Result;
	Result.Samples.resize(static_cast<size_t>(NumFrames) * 2);
	Device.Render(Result.Samples.data(), NumFrames);
	return Result;
}

float SampleAt(const USoundWave& Wave, int32 Frame)
{
	// Reads the first channel and does not wrap, so Frame must lie within the wave.
	return Wave.GetPCMData()[Frame * Wave.NumChannels] / 32768.0f;
}
} // namespace AudioTest

void FAudioWorldTest::SetUp()
{
	World = UWorld::CreateWorld(EWorldType::Game, false);
	ASSERT_NE(World, nullptr);
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	Holder = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(Holder, nullptr);
	USceneComponent* Root = NewObject<USceneComponent>(Holder);
	Holder->SetRootComponent(Root);
	Root->RegisterComponent();
	Device = std::make_unique<FAudioDevice>(World, 1, EAudioOutputKind::Manual);
	Device->SetListener(FVector::ZeroVector, FRotator::ZeroRotator);
}

void FAudioWorldTest::TearDown()
{
	Device.reset();
	// GoogleTest calls TearDown even after a failed assertion in SetUp, so the world may be null.
	if (World)
	{
		World->DestroyWorld(false);
		World = nullptr;
	}
	CollectGarbage();
}

UAudioComponent* FAudioWorldTest::NewComponent(USoundBase* Sound, const FVector& Location)
{
	UAudioComponent* Component = Device->CreateComponent(Sound, Holder, nullptr, nullptr);
	EXPECT_NE(Component, nullptr);
	if (Component)
	{
		Component->SetWorldLocation(Location);
	}
	return Component;
}

void FAudioWorldTest::TickWorld(float DeltaSeconds)
{
	World->Tick(LEVELTICK_All, DeltaSeconds);
}

AudioTest::FRendered FAudioWorldTest::UpdateAndRender(int32 NumFrames)
{
	Device->Update();
	return AudioTest::Render(*Device, NumFrames);
}
