// One server world and one client world on the in-process network: 64 replicated actors move every frame, and the
// figure is what the server sends that client per second once every actor is there.
#include "Core/ConfigCacheIni.h"
#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"
#include "Net/LoopbackNetwork.h"
#include "Net/PacketConnection.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int32 NumActors = 64;
// Simulated time: a frame stands for a thirtieth of a second however long it takes to compute, so
// the bandwidth figure does not depend on the machine's speed.
constexpr double FrameSeconds = 1.0 / 30.0;

void TickBoth(FTestClock& Clock, UWorld* Server, UWorld* Client)
{
	Clock.Advance(FrameSeconds);
	Server->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
	Client->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
}

void BM_ReplicationBytesPerClient(benchmark::State& State)
{
	// Updates per second allowed for each actor. At 30 frames a second, 100 leaves the frame rate
	// as the limit, while 10 amounts to about one update in three frames.
	const float UpdateFrequency = static_cast<float>(State.range(0));
	FTestClock Clock(100.0);
	FLoopbackNetwork Network(5);
	auto ServerEndpoint = Network.CreateEndpoint(7777);
	auto ClientEndpoint = Network.CreateEndpoint();

	UWorld* ServerWorld = UWorld::CreateWorld(EWorldType::Game, false);
	ServerWorld->AuthorityGameMode = UGameInstance::SpawnGameMode(AGameModeBase::StaticClass(), ServerWorld);
	// Cleared before the client connects, so that joining spawns no default pawn whose traffic
	// would add to that of the measured actors.
	ServerWorld->AuthorityGameMode->DefaultPawnClass = nullptr;
	ServerWorld->InitializeActorsForPlay(FURL());
	ServerWorld->BeginPlay();
	UNetDriver* ServerDriver = NewObject<UNetDriver>(ServerWorld);
	FString Error;
	ServerDriver->InitListen(ServerWorld, FURL(TEXT("127.0.0.1:7777")), Error, ServerEndpoint.get());

	UWorld* ClientWorld = UWorld::CreateWorld(EWorldType::Game, false);
	ClientWorld->InitializeActorsForPlay(FURL());
	ClientWorld->BeginPlay();
	UNetDriver* ClientDriver = NewObject<UNetDriver>(ClientWorld);
	ClientDriver->InitConnect(ClientWorld, FURL(TEXT("127.0.0.1:7777")), Error, ClientEndpoint.get());
	// The player controller shows that the join is through. The wait is bounded at 60 frames, two
	// simulated seconds.
	for (int32 Frame = 0; Frame < 60 && !ClientDriver->ServerConnection->PlayerController; ++Frame)
	{
		TickBoth(Clock, ServerWorld, ClientWorld);
	}

	TArray<AActor*> Actors;
	for (int32 Index = 0; Index < NumActors; ++Index)
	{
		AActor* Actor = ServerWorld->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(Index * 100.0, 0.0, 0.0), FRotator::ZeroRotator);
		// Made movable because MoveAll changes the location every frame.
		Actor->GetRootComponent()->SetMobility(EComponentMobility::Movable);
		Actor->SetReplicates(true);
		Actor->SetReplicateMovement(true);
		Actor->SetNetUpdateFrequency(UpdateFrequency);
		Actors.Add(Actor);
	}
	double Time = 0.0;
	auto MoveAll = [&Actors, &Time] {
		Time += FrameSeconds;
		for (int32 Index = 0; Index < Actors.Num(); ++Index)
		{
			// The offset of 0.1 per actor keeps them from moving in step on their circles of
			// radius 300. Actor 10 at time 1 has phase 2: x = 1000 + 300 * sin(2), about 1273, y
			// about -125, and a yaw of 114 degrees.
			const double Phase = Time + Index * 0.1;
			Actors[Index]->SetActorLocationAndRotation(FVector(Index * 100.0 + 300.0 * std::sin(Phase), 300.0 * std::cos(Phase), 0.0),
				FRotator(0.0, std::fmod(Phase * 57.0, 360.0), 0.0));
		}
	};
	// Every actor arrives first; the steady state is what is measured.
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		MoveAll();
		TickBoth(Clock, ServerWorld, ClientWorld);
	}
	FPacketConnection* ToClient = ServerDriver->ClientConnections[0]->GetPacketConnection();
	// Taken after the warm-up, so the join and the actors' first arrival stay out of the figure.
	const int64 BytesBefore = ToClient->GetStats().BytesSent;
	int64 Frames = 0;
	for (auto _ : State)
	{
		MoveAll();
		TickBoth(Clock, ServerWorld, ClientWorld);
		++Frames;
	}
	// Simulated seconds, not time on the clock: 900 frames make 30 seconds.
	const double Seconds = static_cast<double>(Frames) * FrameSeconds;
	State.counters["BytesPerSecondPerClient"] = static_cast<double>(ToClient->GetStats().BytesSent - BytesBefore) / Seconds;

	ClientWorld->DestroyWorld(false);
	ServerWorld->DestroyWorld(false);
	// Frees the destroyed worlds' objects before the benchmark runs again with the next frequency.
	CollectGarbage();
}
// The fixed iteration count gives both frequencies the same 30 simulated seconds.
BENCHMARK(BM_ReplicationBytesPerClient)->Arg(100)->Arg(10)->Iterations(900)->Unit(benchmark::kMicrosecond);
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
