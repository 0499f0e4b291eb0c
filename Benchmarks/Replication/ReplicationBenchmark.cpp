// A server world and client worlds on the in-process network, with replicated actors that move every frame: the
// server's replication cost per frame and what each client receives, for more actors and for more clients. Every
// figure is taken once all copies exist, and the run fails unless every copy ends where its actor is.
#include "ReplicationBenchActor.h"

#include "Core/ConfigCacheIni.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/World.h"
#include "Net/AesGcm.h"
#include "Net/PacketConnection.h"
#include "Support/LoopbackTestSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr double FrameSeconds = 1.0 / 30.0;

class FReplicationScene
{
public:
	FReplicationScene(int32 NumActors, int32 NumClients)
	{
		FString Error;
		UWorld* Server = Session.CreateServerWorld(AGameModeBase::StaticClass(), [](AGameModeBase& GameMode) { GameMode.DefaultPawnClass = nullptr; });
		if (Server && Server->GetAuthGameMode()->GameSession)
		{
			Server->GetAuthGameMode()->GameSession->MaxPlayers = NumClients;
		}
		// The replication layer's own capacity, at the transport's default send rate rather than the rate the game
		// configures for its players.
		Session.ConfigureServerDriver = [](UNetDriver& Driver) {
			Driver.ServerSettings.Connection.MaxBytesPerSecond = FPacketConnectionSettings().MaxBytesPerSecond;
		};
		bReady = Server && Session.Listen(Server, Error);
		for (int32 Index = 0; bReady && Index < NumClients; ++Index)
		{
			Session.AddClient(FString(), FString::Printf(TEXT("player-%d"), Index), nullptr, Error);
			bReady = Error.IsEmpty();
		}
		bReady = bReady && Session.RunUntil([this] { return CountJoined() == static_cast<int32>(Session.Clients.size()); }, 20.0, FrameSeconds);
		// A square around the players, well inside the cull distance.
		const int32 Side = static_cast<int32>(std::ceil(std::sqrt(static_cast<double>(NumActors))));
		for (int32 Index = 0; bReady && Index < NumActors; ++Index)
		{
			const FVector Home((Index % Side - Side / 2) * 200.0, (Index / Side - Side / 2) * 200.0, 0.0);
			Actors.Add(Server->SpawnActor<AReplicationBenchActor>(AReplicationBenchActor::StaticClass(), Home, FRotator::ZeroRotator));
			Homes.Add(Home);
		}
	}

	bool IsReady() const { return bReady; }

	int32 CountJoined() const
	{
		int32 Joined = 0;
		for (const FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			Joined += FLoopbackTestSession::HasJoined(Client) ? 1 : 0;
		}
		return Joined;
	}

	// Every actor walks its own circle of a metre at walking speed.
	void MoveAll()
	{
		Time += FrameSeconds;
		for (int32 Index = 0; Index < Actors.Num(); ++Index)
		{
			const double Phase = Time * 3.0 + Index * 0.37;
			Actors[Index]->SetActorLocationAndRotation(Homes[Index] + FVector(100.0 * std::cos(Phase), 100.0 * std::sin(Phase), 0.0),
				FRotator(0.0, std::fmod(Phase * 57.29578, 360.0), 0.0));
		}
	}

	// One frame of every world; the seconds the server's took.
	double TickFrame()
	{
		Session.GetClock().Advance(FrameSeconds);
		const auto Start = std::chrono::steady_clock::now();
		Session.ServerWorld->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
		const double ServerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		for (FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			Client.World->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
		}
		return ServerSeconds;
	}

	// Copies, over all clients, that exist and stand within a centimetre of their actor.
	int32 CountFollowing() const
	{
		int32 Following = 0;
		for (const FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			for (const AActor* Actor : Actors)
			{
				const AActor* Copy = Session.FindClientCopy(Client, Actor);
				Following += Copy && FVector::Dist(Copy->GetActorLocation(), Actor->GetActorLocation()) <= 1.0 ? 1 : 0;
			}
		}
		return Following;
	}

	int32 CountCopies() const
	{
		int32 Copies = 0;
		for (const FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			for (const AActor* Actor : Actors)
			{
				Copies += Session.FindClientCopy(Client, Actor) ? 1 : 0;
			}
		}
		return Copies;
	}

	// Payload bytes and datagrams the server sent its clients so far.
	void GetSent(int64& OutBytes, int64& OutPackets) const
	{
		OutBytes = 0;
		OutPackets = 0;
		for (const UNetConnection* Connection : Session.ServerDriver->ClientConnections)
		{
			if (const FPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr)
			{
				OutBytes += Packets->GetStats().BytesSent;
				OutPackets += Packets->GetStats().PacketsSent;
			}
		}
	}

	int32 NumExpected() const { return Actors.Num() * static_cast<int32>(Session.Clients.size()); }

private:
	FLoopbackTestSession Session{5};
	TArray<AActor*> Actors;
	TArray<FVector> Homes;
	double Time = 0.0;
	bool bReady = false;
};

void BM_ReplicateMovingActors(benchmark::State& State)
{
	const int32 NumActors = static_cast<int32>(State.range(0));
	const int32 NumClients = static_cast<int32>(State.range(1));
	FReplicationScene Scene(NumActors, NumClients);
	if (!Scene.IsReady())
	{
		State.SkipWithError("the clients did not join");
		return;
	}
	// Every copy arrives first; the steady state is what is measured.
	double Warmup = 0.0;
	for (; Scene.CountCopies() < Scene.NumExpected() && Warmup < 60.0; Warmup += FrameSeconds)
	{
		Scene.MoveAll();
		Scene.TickFrame();
	}
	if (Scene.CountCopies() < Scene.NumExpected())
	{
		State.SkipWithError("not every copy arrived within a minute");
		return;
	}
	int64 BytesBefore = 0;
	int64 PacketsBefore = 0;
	Scene.GetSent(BytesBefore, PacketsBefore);
	int64 Frames = 0;
	for (auto _ : State)
	{
		Scene.MoveAll();
		State.SetIterationTime(Scene.TickFrame());
		++Frames;
	}
	int64 BytesAfter = 0;
	int64 PacketsAfter = 0;
	Scene.GetSent(BytesAfter, PacketsAfter);
	// Once the actors stop, every copy must come to rest where its actor is.
	for (int32 Frame = 0; Frame < 600 && Scene.CountFollowing() < Scene.NumExpected(); ++Frame)
	{
		Scene.TickFrame();
	}
	const double Seconds = static_cast<double>(Frames) * FrameSeconds;
	const double Packets = static_cast<double>(PacketsAfter - PacketsBefore);
	const double Payload = static_cast<double>(BytesAfter - BytesBefore);
	State.counters["SecondsToArrive"] = Warmup;
	State.counters["BytesPerSecondPerClient"] = Payload / Seconds / NumClients;
	// Every datagram also carries IPv4 and UDP headers and, in an encrypted session, the GCM tag (the in-process
	// network carries the packets in clear).
	State.counters["WireBytesPerSecondPerClient"] = (Payload + Packets * (FPacketConnection::UdpIpHeaderBytes + FAesGcm256::TagBytes)) / Seconds / NumClients;
	State.counters["CopiesFollowing"] = static_cast<double>(Scene.CountFollowing()) / Scene.NumExpected();
	State.counters["ActorConnections"] = static_cast<double>(Scene.NumExpected());
	if (Scene.CountFollowing() < Scene.NumExpected())
	{
		State.SkipWithError("copies did not follow their actors");
	}
}
// Actors to one client, then 64 actors to more clients: the server's cost per frame should grow with their product.
BENCHMARK(BM_ReplicateMovingActors)
	->Args({16, 1})
	->Args({256, 1})
	->Args({1024, 1})
	->Args({4096, 1})
	->Args({64, 1})
	->Args({64, 16})
	->Args({64, 64})
	->Iterations(150)
	->UseManualTime()
	->Unit(benchmark::kMicrosecond);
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
