#include "Engine/AI/NavTileWorker.h"

#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
constexpr int BackgroundNice = 10;
} // namespace

FNavTileWorker::~FNavTileWorker()
{
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		bStopping = true;
	}
	JobReady.notify_all();
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
}

void FNavTileWorker::Push(FJob&& Job)
{
	Outbox.push_back(std::move(Job));
	++NumInFlight;
	HandOver(false);
}

void FNavTileWorker::HandOver(bool bWait)
{
	if (Outbox.empty())
	{
		return;
	}
	// A worker runs below the game thread: on a busy machine one holding the lock may wait long for a core, and the
	// game thread must not wait with it. The jobs stay here until the lock is free.
	std::unique_lock<std::mutex> Lock(Mutex, std::defer_lock);
	if (bWait)
	{
		Lock.lock();
	}
	else if (!Lock.try_lock())
	{
		return;
	}
	for (FJob& Job : Outbox)
	{
		Jobs.push_back(std::move(Job));
	}
	Outbox.clear();
	while (static_cast<int32>(Threads.size()) < NumThreads)
	{
		Threads.emplace_back([this] { Run(); });
	}
	Lock.unlock();
	JobReady.notify_all();
}

void FNavTileWorker::TakeResults(std::vector<FResult>& Out)
{
	HandOver(false);
	std::unique_lock<std::mutex> Lock(Mutex, std::try_to_lock);
	if (!Lock.owns_lock())
	{
		return;
	}
	NumInFlight -= static_cast<int32>(Results.size());
	for (FResult& Result : Results)
	{
		Out.push_back(std::move(Result));
	}
	Results.clear();
}

void FNavTileWorker::WaitUntilIdle()
{
	HandOver(true);
	std::unique_lock<std::mutex> Lock(Mutex);
	ResultReady.wait(Lock, [this] { return Jobs.empty() && NumBuilding == 0; });
}

void FNavTileWorker::Run()
{
	// Below the game thread: on a busy machine a frame must not wait for a tile.
	::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), BackgroundNice);
	std::unique_lock<std::mutex> Lock(Mutex);
	for (;;)
	{
		JobReady.wait(Lock, [this] { return bStopping || !Jobs.empty(); });
		if (bStopping)
		{
			return;
		}
		FJob Job = std::move(Jobs.front());
		Jobs.pop_front();
		++NumBuilding;
		Lock.unlock();
		FResult Result;
		Result.VolumeId = Job.VolumeId;
		Result.Stamp = Job.Stamp;
		Result.TileX = Job.Input.TileX;
		Result.TileY = Job.Input.TileY;
		const auto Start = std::chrono::steady_clock::now();
		Result.Output = NavTile::Build(Job.Input);
		Result.BuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		Result.Input = std::move(Job.Input);
		Lock.lock();
		Results.push_back(std::move(Result));
		--NumBuilding;
		ResultReady.notify_all();
	}
}
