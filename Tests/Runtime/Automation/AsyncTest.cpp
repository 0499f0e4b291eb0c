/*
 * Runs work through Async and through a thread pool of its own, and checks where it runs, how
 * results come back and what happens at shutdown. Async returns a future whose Get blocks until
 * the task has finished. The pool takes plain pointers to work items, so the caller keeps them
 * alive until the pool has either run or abandoned them.
 */
#include "Automation/Async.h"
#include "Automation/QueuedThreadPool.h"
#include "Core/Array.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST(Async, EightTasksOnThePoolEachDeliverTheirResult)
{
	std::atomic<int32> Running{0};
	std::atomic<int32> MostAtOnce{0};
	TArray<TFuture<int32>> Results;
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Results.Add(Async(EAsyncExecution::ThreadPool, [Index, &Running, &MostAtOnce] {
			const int32 Now = ++Running;
			int32 Seen = MostAtOnce.load();
			// Raises the maximum without a lock. A failed exchange reloads Seen, so the loop ends
			// once this task's count is stored or another has stored one as high.
			while (Now > Seen && !MostAtOnce.compare_exchange_weak(Seen, Now))
			{
			}
			// Keeps each task running long enough for others to start beside it.
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			--Running;
			return Index * Index;
		}));
	}
	for (int32 Index = 0; Index < 8; ++Index)
	{
		// Waiting for every result also keeps the counters, captured by reference, alive while
		// tasks use them.
		EXPECT_EQ(Results[Index].Get(), Index * Index);
		EXPECT_TRUE(Results[Index].IsReady());
	}
	// The pool has several workers, so tasks overlap (the store checks need racing writers).
	EXPECT_GT(MostAtOnce.load(), 1);
	EXPECT_GE(GThreadPool->GetNumThreads(), 4);
}

TEST(Async, WorkRunsOffTheCallingThread)
{
	const std::thread::id Caller = std::this_thread::get_id();
	TFuture<std::thread::id> Worker = Async(EAsyncExecution::TaskGraph, [] { return std::this_thread::get_id(); });
	EXPECT_NE(Worker.Get(), Caller);
}

TEST(Async, DefaultFutureIsNotValid)
{
	const TFuture<int32> Empty;
	EXPECT_FALSE(Empty.IsValid());
	EXPECT_FALSE(Empty.IsReady());
	EXPECT_FALSE(Empty.WaitFor(0.01));
}

// Counts how each item ended; the counters are atomic because workers write them.
class FCountingWork : public IQueuedWork
{
public:
	void DoThreadedWork() override { ++Done; }
	void Abandon() override { ++Abandoned; }
	std::atomic<int32> Done{0};
	std::atomic<int32> Abandoned{0};
};

TEST(QueuedThreadPool, DestroyFinishesQueuedWorkAndAbandonsLaterWork)
{
	FQueuedThreadPool Pool;
	ASSERT_TRUE(Pool.Create(2));
	EXPECT_FALSE(Pool.Create(2));
	EXPECT_EQ(Pool.GetNumThreads(), 2);
	FCountingWork Work[16];
	for (FCountingWork& Item : Work)
	{
		Pool.AddQueuedWork(&Item);
	}
	// Returns only after the two workers have run all 16 items, so the counts can be read without
	// waiting.
	Pool.Destroy();
	for (FCountingWork& Item : Work)
	{
		EXPECT_EQ(Item.Done.load(), 1);
	}
	FCountingWork Late;
	Pool.AddQueuedWork(&Late);
	EXPECT_EQ(Late.Done.load(), 0);
	// With no workers left, the item is abandoned within AddQueuedWork itself.
	EXPECT_EQ(Late.Abandoned.load(), 1);
	EXPECT_EQ(Pool.GetNumThreads(), 0);
}
} // namespace
