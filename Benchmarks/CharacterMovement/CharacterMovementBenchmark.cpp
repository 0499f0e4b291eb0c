// What the server pays to move characters: one walking move of one character (a 60 Hz step with input), and 64
// characters walking for one second of game time; the engine's character beside the game's survivor, whose movement
// adds the input gate, the water and stance rules and the speed caps to every move. The world is a floor of boxes with pillars and 30 cm steps, so
// the moves do the floor checks, step-ups and wall slides of real play.
#include "Core/ConfigCacheIni.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <type_traits>

namespace
{
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int32 NumCharacters = 64;

void AddBox(UWorld* World, const FVector& Center, const FVector& Extent)
{
	AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
	Box->SetRelativeLocation_Direct(Center);
	Actor->SetRootComponent(Box);
	Box->RegisterComponent();
	Box->SetBoxExtent(Extent);
}

// A 40 m square arena: floor, pillars every 4 m, and a 30 cm step in every other cell.
UWorld* MakeArena()
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	AddBox(World, FVector(0.0, 0.0, -20.0), FVector(2000.0, 2000.0, 20.0));
	for (int32 X = -4; X <= 4; ++X)
	{
		for (int32 Y = -4; Y <= 4; ++Y)
		{
			AddBox(World, FVector(X * 400.0, Y * 400.0, 150.0), FVector(30.0, 30.0, 150.0));
			if ((X + Y) % 2 == 0)
			{
				AddBox(World, FVector(X * 400.0 + 200.0, Y * 400.0 + 200.0, 15.0), FVector(80.0, 80.0, 15.0));
			}
		}
	}
	return World;
}

template <typename CharacterType>
ACharacter* SpawnWalker(UWorld* World, const FVector& Feet)
{
	CharacterType* Character = World->SpawnActor<CharacterType>(CharacterType::StaticClass(), Feet + FVector(0.0, 0.0, 98.2), FRotator::ZeroRotator);
	if constexpr (std::is_same_v<CharacterType, AOstrelPlayer>)
	{
		// The survivor's rules read the level generator of its world (which builds nothing here).
		TActorIterator<AOstrelLevelGenerator> Existing(World);
		Character->LevelGenerator = Existing ? *Existing : World->SpawnActor<AOstrelLevelGenerator>(AOstrelLevelGenerator::StaticClass());
	}
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Movement->bRunPhysicsWithNoController = true;
	Movement->SetMovementMode(MOVE_Walking);
	return Character;
}

// Each walker turns slowly, so over a second it meets pillars, steps and the other walkers.
void StepWalker(ACharacter* Character, double Time, int32 Index)
{
	const double Heading = Time * 0.8 + Index * 0.7;
	Character->AddMovementInput(FVector(std::cos(Heading), std::sin(Heading), 0.0), 1.0f);
	Character->GetCharacterMovement()->TickComponent(FrameSeconds, LEVELTICK_All, nullptr);
}

template <typename CharacterType>
void BM_OneCharacterMove(benchmark::State& State)
{
	UWorld* World = MakeArena();
	ACharacter* Character = SpawnWalker<CharacterType>(World, FVector(100.0, 100.0, 0.0));
	double Time = 0.0;
	for (auto _ : State)
	{
		StepWalker(Character, Time, 0);
		Time += FrameSeconds;
	}
	State.SetItemsProcessed(State.iterations());
	World->DestroyWorld(false);
	CollectGarbage();
}
BENCHMARK_TEMPLATE(BM_OneCharacterMove, ACharacter)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_OneCharacterMove, AOstrelPlayer)->Unit(benchmark::kMicrosecond);

template <typename CharacterType>
void BM_SixtyFourCharactersForOneSecond(benchmark::State& State)
{
	UWorld* World = MakeArena();
	TArray<ACharacter*> Characters;
	for (int32 Index = 0; Index < NumCharacters; ++Index)
	{
		Characters.Add(SpawnWalker<CharacterType>(World, FVector(-1400.0 + (Index % 8) * 400.0 + 100.0, -1400.0 + (Index / 8) * 400.0 + 100.0, 0.0)));
	}
	// The path each walker covered, so a figure from walkers stuck in place would show.
	TArray<FVector> Previous;
	for (const ACharacter* Character : Characters)
	{
		Previous.Add(Character->GetActorLocation());
	}
	double PathLength = 0.0;
	double Time = 0.0;
	for (auto _ : State)
	{
		for (int32 Frame = 0; Frame < 60; ++Frame)
		{
			for (int32 Index = 0; Index < Characters.Num(); ++Index)
			{
				StepWalker(Characters[Index], Time, Index);
				PathLength += FVector::Dist2D(Previous[Index], Characters[Index]->GetActorLocation());
				Previous[Index] = Characters[Index]->GetActorLocation();
			}
			Time += FrameSeconds;
		}
	}
	State.counters["CmWalkedPerCharacterSecond"] = PathLength / (static_cast<double>(State.iterations()) * NumCharacters);
	State.counters["MovesPerSecond"] = benchmark::Counter(static_cast<double>(State.iterations()) * 60.0 * NumCharacters, benchmark::Counter::kIsRate);
	World->DestroyWorld(false);
	CollectGarbage();
}
BENCHMARK_TEMPLATE(BM_SixtyFourCharactersForOneSecond, ACharacter)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SixtyFourCharactersForOneSecond, AOstrelPlayer)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
	FConfigCacheIni::InitializeConfigSystem();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	FConfigCacheIni::ShutdownConfigSystem();
	return 0;
}
