// The official server in one process (OfficialServer.h) with N players walking through the streamed rooms; only
// the server world's tick is timed.
#include "OfficialServer.h"

#include <benchmark/benchmark.h>

namespace
{
using OfficialServer::FrameSeconds;
using OfficialServer::HeapBytesInUse;

// How the players start walking: all from the start cell (every pawn relevant to every player), or spread as the
// level places fresh arrivals (others' pawns mostly beyond a pawn's relevance distance).
enum class EStart : int64
{
	StartCell,
	Arrivals,
};

void BM_DedicatedServerWithWalkingPlayers(benchmark::State& State)
{
	const int32 NumPlayers = static_cast<int32>(State.range(0));
	const bool bSpread = static_cast<EStart>(State.range(1)) == EStart::Arrivals;
	const int64 MemoryBefore = HeapBytesInUse();
	FOfficialServer Server(NumPlayers);
	double JoinSeconds = 0.0;
	if (!Server.JoinAll(JoinSeconds))
	{
		State.SkipWithError("not every player joined and got its pawn");
		return;
	}
	const int64 MemoryJoined = HeapBytesInUse();
	if (bSpread)
	{
		Server.SpreadAsArrivals();
	}
	// Walking before the measure, so that the rooms around everyone are streamed in and every client has every
	// walker in view: a crowd at the start cell needs a few seconds at the client send rate for that. Spread players
	// need many more rooms than the generator builds in a frame: they get 20 s, and the measure ends before the
	// sessions' first revalidation, which the scripted account service does not answer.
	for (int32 Frame = 0; Frame < (bSpread ? 30 * 20 : 30 * 5); ++Frame)
	{
		Server.Walk();
		Server.TickFrame();
	}
	const int64 BytesBefore = Server.GetBytesSent();
	const int64 PacketsBefore = Server.GetPacketsSent();
	int64 Frames = 0;
	double LagSum = 0.0;
	double LagMax = 0.0;
	int64 LagSamples = 0;
	int64 Missing = 0;
	for (auto _ : State)
	{
		Server.Walk();
		State.SetIterationTime(Server.TickFrame());
		Server.SampleCopyLag(LagSum, LagMax, LagSamples, Missing);
		++Frames;
	}
	const double Seconds = static_cast<double>(Frames) * FrameSeconds;
	const double Payload = static_cast<double>(Server.GetBytesSent() - BytesBefore);
	const double Packets = static_cast<double>(Server.GetPacketsSent() - PacketsBefore);
	State.counters["Connected"] = Server.GetNumConnected();
	State.counters["BytesPerSecondPerClient"] = Payload / Seconds / NumPlayers;
	// With the IPv4 and UDP headers of every datagram (the packets already carry their GCM tag).
	State.counters["WireBytesPerSecondPerClient"] = (Payload + Packets * FPacketConnection::UdpIpHeaderBytes) / Seconds / NumPlayers;
	// The copies follow: how far (cm) a client's copy of another walker is behind it, on average and at worst
	// (walkers cover 10 cm a frame), and copies of walkers within relevance a client did not have.
	State.counters["CopyLagCm"] = LagSamples > 0 ? LagSum / static_cast<double>(LagSamples) : 0.0;
	State.counters["MaxCopyLagCm"] = LagMax;
	State.counters["MissingCopies"] = static_cast<double>(Missing);
	State.counters["JoinServerMsPerPlayer"] = JoinSeconds * 1e3 / NumPlayers;
	// Heap in use after the joins, per player; the client worlds live in the same process, so this is the server's
	// share and the client's together.
	State.counters["HeapKBPerPlayer"] = static_cast<double>(MemoryJoined - MemoryBefore) / 1024.0 / NumPlayers;
}
BENCHMARK(BM_DedicatedServerWithWalkingPlayers)
	->ArgNames({"players", "spread"})
	->Args({1, 0})
	->Args({16, 0})
	->Args({64, 0})
	->Args({1, 1})
	->Args({16, 1})
	->Args({64, 1})
	->Iterations(150)
	->UseManualTime()
	->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
	OfficialServer::Startup();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	OfficialServer::Shutdown();
	return 0;
}
