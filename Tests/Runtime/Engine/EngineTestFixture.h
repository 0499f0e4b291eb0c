#pragma once

#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for the math types.
namespace UE::Math
{
template <typename T>
void PrintTo(const TVector<T>& Vector, std::ostream* Stream)
{
	*Stream << Vector.ToString().ToUtf8();
}
} // namespace UE::Math

inline void PrintTo(const FRotator& Rotator, std::ostream* Stream)
{
	*Stream << Rotator.ToString().ToUtf8();
}

inline void PrintTo(const FString& Text, std::ostream* Stream)
{
	*Stream << '"' << Text.ToUtf8() << '"';
}

// A private game world per test, not announced to any engine, destroyed (and collected) after the test. Actors are
// spawned bare until StartPlay initialises the world's actors and begins play.
class FEngineWorldTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// InitializeActorsForPlay and BeginPlay.
	void StartPlay();
	void TickFrames(int32 Count, float DeltaSeconds, ELevelTick TickType = LEVELTICK_All);

	template <typename T>
	T* Spawn(const FVector& Location = FVector::ZeroVector, const FRotator& Rotation = FRotator::ZeroRotator,
		const FActorSpawnParameters& Parameters = FActorSpawnParameters())
	{
		return World->SpawnActor<T>(T::StaticClass(), Location, Rotation, Parameters);
	}

	UWorld* World = nullptr;
};
