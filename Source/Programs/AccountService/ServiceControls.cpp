/*
 * Holds the switches and the request log that the test controls share with the request threads,
 * all behind one mutex. Readers get copies, so what they hold does not change after the lock is
 * released. Delayed requests sleep on a condition variable tied to the same mutex, which lets
 * Shutdown wake them early.
 */
#include "ServiceControls.h"

#include <algorithm>
#include <chrono>

namespace AccountService
{
FHealthState FServiceControls::Health() const
{
	std::lock_guard Lock(Mutex);
	return HealthState;
}

void FServiceControls::SetHealth(const FHealthState& State)
{
	std::lock_guard Lock(Mutex);
	HealthState = State;
}

void FServiceControls::SetFault(const std::string& Route, const FRouteFault& Fault)
{
	std::lock_guard Lock(Mutex);
	Faults[Route] = Fault;
}

void FServiceControls::ClearFaults()
{
	std::lock_guard Lock(Mutex);
	Faults.clear();
}

void FServiceControls::ClearFault(const std::string& Route)
{
	std::lock_guard Lock(Mutex);
	Faults.erase(Route);
}

std::optional<FRouteFault> FServiceControls::TakeFault(const std::string& Route)
{
	std::lock_guard Lock(Mutex);
	const auto Found = Faults.find(Route);
	if (Found == Faults.end())
	{
		return std::nullopt;
	}
	FRouteFault Fault = Found->second;
	// A count of 2 drops to 1 and stays; a count of 1 reaches 0 and the fault is erased, since a
	// stored 0 would mean unlimited. The copy above is taken first because erasing destroys the
	// entry.
	if (Found->second.RemainingUses > 0 && --Found->second.RemainingUses == 0)
	{
		Faults.erase(Found);
	}
	return Fault;
}

void FServiceControls::RecordRequest(int64_t AtMs, const std::string& Method, const std::string& Route, int Status)
{
	std::lock_guard Lock(Mutex);
	Log.push_back(FRequestLogEntry{NextSequence++, AtMs, Method, Route, Status});
	while (Log.size() > MaxLoggedRequests)
	{
		Log.pop_front();
	}
}

std::vector<FRequestLogEntry> FServiceControls::Requests() const
{
	std::lock_guard Lock(Mutex);
	return std::vector<FRequestLogEntry>(Log.begin(), Log.end());
}

void FServiceControls::ClearRequests()
{
	std::lock_guard Lock(Mutex);
	// NextSequence is left alone, so numbers are not reused after a clear.
	Log.clear();
}

bool FServiceControls::WaitDelay(int64_t DelayMs)
{
	std::unique_lock Lock(Mutex);
	// A negative delay becomes 0 and 500000 becomes 120000. The wait releases the mutex, so other
	// requests go on meanwhile.
	const auto Delay = std::chrono::milliseconds(std::clamp<int64_t>(DelayMs, 0, MaxDelayMs));
	return !ShutdownSignal.wait_for(Lock, Delay, [this] { return bShuttingDown; });
}

void FServiceControls::Shutdown()
{
	{
		// Set under the lock, so a waiter cannot test the flag, miss the notice and sleep on.
		std::lock_guard Lock(Mutex);
		bShuttingDown = true;
	}
	ShutdownSignal.notify_all();
}
} // namespace AccountService
