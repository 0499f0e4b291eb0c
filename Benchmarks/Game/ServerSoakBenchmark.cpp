// The official server's memory over long sessions (OfficialServer.h): two players walking for half an hour of play,
// and one player joining and leaving again and again beside one who stays. Each reports the heap in use at
// intervals; after the first minutes it must stay flat. The client worlds live in the same process, so the figures
// are the server's and the clients' together. Run by hand (half an hour of play takes some minutes), never a test.
#include "OfficialServer.h"

#include "Core/Logging.h"
#include "CoreUObject/UObjectArray.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

namespace
{
using OfficialServer::FrameSeconds;
using OfficialServer::HeapBytesInUse;

constexpr double MiB = 1024.0 * 1024.0;
constexpr int32 FramesPerMinute = static_cast<int32>(60.0 / FrameSeconds + 0.5);

// Counts the warnings logged while it exists, and those that say a name was already taken.
class FWarningCounter : public FOutputDevice
{
public:
	FWarningCounter() { GLog->AddOutputDevice(this); }
	~FWarningCounter() override { GLog->RemoveOutputDevice(this); }

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName&) override
	{
		if (Verbosity > ELogVerbosity::Warning)
		{
			return;
		}
		++Warnings;
		NameClashes += FString(Message).Contains(TEXT("already holds the name")) ? 1 : 0;
	}

	std::atomic<int64> Warnings = 0;
	std::atomic<int64> NameClashes = 0;
};

// What a run holds at one moment.
struct FMemorySample
{
	double HeapMiB = 0.0;
	double ResidentMiB = 0.0;
	int32 Objects = 0;
};

FMemorySample SampleMemory()
{
	FMemorySample Sample;
	Sample.HeapMiB = static_cast<double>(HeapBytesInUse()) / MiB;
	Sample.ResidentMiB = static_cast<double>(OfficialServer::ResidentBytes()) / MiB;
	Sample.Objects = GUObjectArray.GetObjectArrayNumMinusAvailable();
	return Sample;
}

void Report(benchmark::State& State, const std::string& When, const FMemorySample& Sample)
{
	State.counters["HeapMiB@" + When] = Sample.HeapMiB;
	State.counters["Objects@" + When] = Sample.Objects;
}

// Two players walk squares with three-minute legs (each passes rooms it streamed in and out before, and new ones on
// its way) for range(0) minutes of play; the heap at 1, 5, 15 and 30 minutes and its growth per hour after 5.
void BM_ServerMemoryOverALongWalk(benchmark::State& State)
{
	const int32 Minutes = static_cast<int32>(State.range(0));
	FWarningCounter Counter;
	FOfficialServer Server(2, FOfficialServer::ETheme::ShippedLevel0);
	double JoinSeconds = 0.0;
	if (!Server.JoinAll(JoinSeconds))
	{
		State.SkipWithError("not every player joined and got its pawn");
		return;
	}
	FMemorySample AtFive;
	FMemorySample Last;
	for (auto _ : State)
	{
		for (int32 Minute = 1; Minute <= Minutes; ++Minute)
		{
			for (int32 Frame = 0; Frame < FramesPerMinute; ++Frame)
			{
				Server.WalkSquares(180.0);
				Server.TickFrame();
			}
			Server.ForgetAccountRequests();
			Last = SampleMemory();
			if (Minute == 1 || Minute == 5 || Minute == 15 || Minute == 30)
			{
				Report(State, std::to_string(Minute) + "min", Last);
			}
			AtFive = Minute == 5 ? Last : AtFive;
		}
	}
	State.counters["Players"] = Server.GetNumPlayers();
	State.counters["ResidentMiB@end"] = Last.ResidentMiB;
	if (Minutes > 5)
	{
		State.counters["HeapMiBPerHourAfter5min"] = (Last.HeapMiB - AtFive.HeapMiB) * 60.0 / (Minutes - 5);
	}
	State.counters["Warnings"] = static_cast<double>(Counter.Warnings.load());
	State.counters["NameClashes"] = static_cast<double>(Counter.NameClashes.load());
}
BENCHMARK(BM_ServerMemoryOverALongWalk)->ArgName("minutes")->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

// One player stays while another joins, plays for ten seconds at the start cell and leaves, range(0) times (a new
// account each time, as players come and go); the heap after 20 visits and after the last, and the growth per visit
// in between.
void BM_ServerMemoryOverJoinsAndLeaves(benchmark::State& State)
{
	const int32 Visits = static_cast<int32>(State.range(0));
	constexpr int32 WarmUpVisits = 20;
	constexpr int32 VisitFrames = static_cast<int32>(10.0 / FrameSeconds);
	FWarningCounter Counter;
	FOfficialServer Server(2, FOfficialServer::ETheme::ShippedLevel0);
	double JoinSeconds = 0.0;
	if (!Server.Join(0, JoinSeconds))
	{
		State.SkipWithError("the staying player did not join");
		return;
	}
	FMemorySample AfterWarmUp;
	FMemorySample Last;
	for (auto _ : State)
	{
		for (int32 Visit = 1; Visit <= Visits; ++Visit)
		{
			if (!Server.Join(Visit, JoinSeconds))
			{
				State.SkipWithError("a visitor did not join");
				return;
			}
			for (int32 Frame = 0; Frame < VisitFrames; ++Frame)
			{
				Server.TickFrame();
			}
			if (!Server.Leave(1))
			{
				State.SkipWithError("the server did not log a visitor out");
				return;
			}
			Server.ForgetAccountRequests();
			Last = SampleMemory();
			AfterWarmUp = Visit == WarmUpVisits ? Last : AfterWarmUp;
		}
	}
	Report(State, std::to_string(WarmUpVisits) + "visits", AfterWarmUp);
	Report(State, std::to_string(Visits) + "visits", Last);
	if (Visits > WarmUpVisits)
	{
		State.counters["HeapKiBPerVisitAfterWarmUp"] = (Last.HeapMiB - AfterWarmUp.HeapMiB) * 1024.0 / (Visits - WarmUpVisits);
	}
	State.counters["Warnings"] = static_cast<double>(Counter.Warnings.load());
	State.counters["NameClashes"] = static_cast<double>(Counter.NameClashes.load());
}
BENCHMARK(BM_ServerMemoryOverJoinsAndLeaves)->ArgName("visits")->Arg(180)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
	return OfficialServer::RunBenchmarks(argc, argv);
}
