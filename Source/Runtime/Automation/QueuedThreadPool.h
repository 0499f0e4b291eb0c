#pragma once

#include "Core/CoreTypes.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A unit of work for FQueuedThreadPool. The pool never owns it: the work deletes itself when done if it wants to.
class IQueuedWork
{
public:
	virtual ~IQueuedWork() = default;
	// Runs on a worker thread.
	virtual void DoThreadedWork() = 0;
	// Called instead of DoThreadedWork when the pool will not run the work (it was destroyed or never created).
	virtual void Abandon() = 0;
};

// A fixed set of worker threads taking work in the order it was queued.
class FQueuedThreadPool
{
public:
	FQueuedThreadPool() = default;
	~FQueuedThreadPool();
	FQueuedThreadPool(const FQueuedThreadPool&) = delete;
	FQueuedThreadPool& operator=(const FQueuedThreadPool&) = delete;

	// Starts NumQueuedThreads workers (at least one); false when the pool already runs.
	bool Create(uint32 NumQueuedThreads);
	// Lets the workers finish all queued work, then stops them; work queued afterwards is abandoned.
	void Destroy();
	void AddQueuedWork(IQueuedWork* InQueuedWork);
	int32 GetNumThreads() const;

	// The process-wide pool, started on first use with one worker per core (4 to 16).
	static FQueuedThreadPool& GetGlobal();

private:
	void WorkerLoop();

	mutable std::mutex Lock;
	std::condition_variable WorkAvailable;
	std::deque<IQueuedWork*> Queue;
	std::vector<std::thread> Workers;
	bool bRunning = false;
};

#define GThreadPool (&FQueuedThreadPool::GetGlobal())
