#pragma once

#include "Engine/AI/NavTileBuilder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Builds navigation tiles on threads of its own, so that no frame waits on Recast: the game thread gathers a
// tile's geometry and pushes it; finished tiles wait until the game thread takes them and swaps them in. The game
// thread never waits for the threads' lock outside WaitUntilIdle. The threads start with the first job and stop when
// the worker is destroyed.
class FNavTileWorker
{
public:
	struct FJob
	{
		// Whose tile it is and which request of it, for the game thread to match the result with.
		uint32 VolumeId = 0;
		uint32 Stamp = 0;
		NavTile::FInput Input;
	};
	struct FResult
	{
		uint32 VolumeId = 0;
		uint32 Stamp = 0;
		int32 TileX = 0;
		int32 TileY = 0;
		NavTile::FOutput Output;
		double BuildSeconds = 0.0;
		// The job's geometry comes back to be freed where it was allocated: on the game thread, whose allocations
		// would otherwise wait on a worker freeing into the game thread's heap.
		NavTile::FInput Input;
	};

	explicit FNavTileWorker(int32 InNumThreads) : NumThreads(InNumThreads) {}
	~FNavTileWorker();
	FNavTileWorker(const FNavTileWorker&) = delete;
	FNavTileWorker& operator=(const FNavTileWorker&) = delete;

	void Push(FJob&& Job);
	// Moves the finished results out, oldest first; none this time when a worker holds the lock.
	void TakeResults(std::vector<FResult>& Out);
	// Blocks until every pushed job has its result.
	void WaitUntilIdle();
	// Jobs pushed whose results were not taken yet; read without waiting on the workers.
	int32 GetNumInFlight() const { return NumInFlight.load(std::memory_order_relaxed); }

private:
	// Gives the jobs pushed so far to the threads; without Wait only if no worker holds the lock.
	void HandOver(bool bWait);
	void Run();

	// Jobs pushed but not yet handed over (game thread only).
	std::vector<FJob> Outbox;

	mutable std::mutex Mutex;
	std::condition_variable JobReady;
	std::condition_variable ResultReady;
	std::deque<FJob> Jobs;
	std::vector<FResult> Results;
	int32 NumBuilding = 0;
	std::atomic<int32> NumInFlight = 0;
	bool bStopping = false;
	int32 NumThreads = 1;
	std::vector<std::thread> Threads;
};
