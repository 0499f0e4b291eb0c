// The official server in one process (OfficialServer.h) with N players walking through the streamed rooms; only
// the server world's tick is timed, frame by frame, so the benchmark reports the median, the 95th percentile and the
// worst frame beside the mean, with the navigation's share of the frame and its tiles. Frames are paced at 30 Hz, as
// the server's loop paces them, so navigation's workers have the time between frames they have on a server.
#include "OfficialServer.h"

#include "BenchmarkStatistics.h"
#include "Engine/AI/NavigationSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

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
	std::vector<double> FrameMs;
	std::vector<double> NavigationMs;
	const FNavigationTileStats NavigationBefore = Server.GetNavigationStats();
	for (auto _ : State)
	{
		const auto FrameStart = std::chrono::steady_clock::now();
		Server.Walk();
		const double FrameTime = Server.TickFrame();
		State.SetIterationTime(FrameTime);
		FrameMs.push_back(FrameTime * 1e3);
		NavigationMs.push_back(Server.GetNavigationStats().LastTickSeconds * 1e3);
		Server.SampleCopyLag(LagSum, LagMax, LagSamples, Missing);
		++Frames;
		std::this_thread::sleep_until(FrameStart + std::chrono::duration<double>(FrameSeconds));
	}
	const FNavigationTileStats NavigationAfter = Server.GetNavigationStats();
	const double Seconds = static_cast<double>(Frames) * FrameSeconds;
	const double Payload = static_cast<double>(Server.GetBytesSent() - BytesBefore);
	const double Packets = static_cast<double>(Server.GetPacketsSent() - PacketsBefore);
	State.counters["Connected"] = Server.GetNumConnected();
	// The frames one by one: the mean alone hides the frames a server stalls on.
	State.counters["FrameP50Ms"] = Percentile(FrameMs, 0.5);
	State.counters["FrameP95Ms"] = Percentile(FrameMs, 0.95);
	State.counters["FrameWorstMs"] = Percentile(FrameMs, 1.0);
	// The navigation's share of the game thread, its tiles at the end and the tile builds swapped in while measured.
	State.counters["NavMeanMs"] = NavigationMs.empty() ? 0.0 : std::accumulate(NavigationMs.begin(), NavigationMs.end(), 0.0) / NavigationMs.size();
	State.counters["NavWorstMs"] = Percentile(NavigationMs, 1.0);
	State.counters["NavTiles"] = NavigationAfter.NumTiles;
	State.counters["NavTilesBuilt"] = static_cast<double>(NavigationAfter.NumTilesBuilt - NavigationBefore.NumTilesBuilt);
	State.counters["NavTilesPending"] = NavigationAfter.NumPending;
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
	->ArgsProduct({{1, 16, 32, 64, 128}, {0, 1}})
	->Iterations(150)
	->UseManualTime()
	->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
	return OfficialServer::RunBenchmarks(argc, argv);
}
