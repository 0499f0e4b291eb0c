#pragma once

#include "Automation/QueuedThreadPool.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"

#include <chrono>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

// The result of work started with Async: Get waits for it. Copies share one result.
template <typename ResultType>
class TFuture
{
public:
	TFuture() = default;
	explicit TFuture(std::shared_future<ResultType> InFuture) : Future(std::move(InFuture)) {}

	bool IsValid() const { return Future.valid(); }
	bool IsReady() const { return IsValid() && Future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
	void Wait() const
	{
		if (IsValid())
		{
			Future.wait();
		}
	}
	// Waits up to Seconds; true when the result is ready.
	bool WaitFor(double Seconds) const
	{
		return IsValid() && Future.wait_for(std::chrono::duration<double>(Seconds)) == std::future_status::ready;
	}
	decltype(auto) Get() const
	{
		check(IsValid());
		return Future.get();
	}

private:
	std::shared_future<ResultType> Future;
};

// Where Async runs its work. Both forms use the process-wide worker pool (GThreadPool).
enum class EAsyncExecution : uint8
{
	TaskGraph,
	ThreadPool,
};

namespace AsyncPrivate
{
template <typename ResultType>
class TAsyncQueuedWork final : public IQueuedWork
{
public:
	explicit TAsyncQueuedWork(TUniqueFunction<ResultType()> InFunction) : Function(std::move(InFunction)) {}

	std::shared_future<ResultType> GetFuture() { return Promise.get_future().share(); }

	void DoThreadedWork() override
	{
		if constexpr (std::is_void_v<ResultType>)
		{
			Function();
			Promise.set_value();
		}
		else
		{
			Promise.set_value(Function());
		}
		delete this;
	}
	// A pool that will not run the work leaves it to the caller's thread, so every future gets its result.
	void Abandon() override { DoThreadedWork(); }

private:
	TUniqueFunction<ResultType()> Function;
	std::promise<ResultType> Promise;
};
} // namespace AsyncPrivate

// Runs Callable on a worker thread and returns its future result.
template <typename CallableType>
auto Async(EAsyncExecution Execution, CallableType&& Callable) -> TFuture<std::invoke_result_t<std::decay_t<CallableType>&>>
{
	using ResultType = std::invoke_result_t<std::decay_t<CallableType>&>;
	auto* Work = new AsyncPrivate::TAsyncQueuedWork<ResultType>(TUniqueFunction<ResultType()>(std::forward<CallableType>(Callable)));
	TFuture<ResultType> Result(Work->GetFuture());
	GThreadPool->AddQueuedWork(Work);
	return Result;
}
