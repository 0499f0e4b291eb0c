/*
 * Workers share one queue under a single mutex, which also guards the worker list and the running
 * flag. AddQueuedWork wakes one worker, which takes the oldest entry and runs it outside the lock.
 * Destroy clears the flag, and a worker exits once it finds the queue empty.
 */
#include "Automation/QueuedThreadPool.h"

#include <algorithm>

FQueuedThreadPool::~FQueuedThreadPool()
{
	Destroy();
}

bool FQueuedThreadPool::Create(uint32 NumQueuedThreads)
{
	std::lock_guard<std::mutex> Guard(Lock);
	if (bRunning)
	{
		return false;
	}
	bRunning = true;
	const uint32 Count = std::max<uint32>(1, NumQueuedThreads);
	for (uint32 Index = 0; Index < Count; ++Index)
	{
		Workers.emplace_back([this] { WorkerLoop(); });
	}
	return true;
}

void FQueuedThreadPool::Destroy()
{
	std::vector<std::thread> Stopping;
	{
		std::lock_guard<std::mutex> Guard(Lock);
		bRunning = false;
		// Joined from a local list after the lock is released, since a worker needs that lock to
		// drain the queue and exit.
		Stopping.swap(Workers);
	}
	WorkAvailable.notify_all();
	for (std::thread& Worker : Stopping)
	{
		Worker.join();
	}
}

void FQueuedThreadPool::AddQueuedWork(IQueuedWork* InQueuedWork)
{
	if (!InQueuedWork)
	{
		return;
	}
	{
		std::lock_guard<std::mutex> Guard(Lock);
		if (bRunning)
		{
			Queue.push_back(InQueuedWork);
			WorkAvailable.notify_one();
			return;
		}
	}
	InQueuedWork->Abandon();
}

int32 FQueuedThreadPool::GetNumThreads() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	return static_cast<int32>(Workers.size());
}

FQueuedThreadPool& FQueuedThreadPool::GetGlobal()
{
	// Never destroyed: workers must not be joined during static destruction, while other statics are going away.
	static FQueuedThreadPool* Pool = [] {
		auto* NewPool = new FQueuedThreadPool();
		// hardware_concurrency may return 0 when the count is unknown; the clamp then gives 4
		// workers.
		NewPool->Create(std::clamp<uint32>(std::thread::hardware_concurrency(), 4, 16));
		return NewPool;
	}();
	return *Pool;
}

void FQueuedThreadPool::WorkerLoop()
{
	while (true)
	{
		IQueuedWork* Work = nullptr;
		{
			std::unique_lock<std::mutex> Guard(Lock);
			WorkAvailable.wait(Guard, [this] { return !Queue.empty() || !bRunning; });
			if (Queue.empty())
			{
				return;
			}
			Work = Queue.front();
			Queue.pop_front();
		}
		Work->DoThreadedWork();
	}
}
