/*
 * Serves time from CLOCK_MONOTONIC unless a test clock is live. Test clocks form a stack linked
 * through Previous, with the newest at ActiveTestClock, and TestClockLock guards both the links
 * and the readings. Seconds and Cycles64 ask the newest clock first and fall back to the system
 * when there is none.
 */
#include "Core/PlatformTime.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace
{
std::mutex TestClockLock;
// The newest live test clock; checked without the lock first so the real clock pays one atomic load.
std::atomic<FTestClock*> ActiveTestClock{nullptr};

uint64 MonotonicNanoseconds()
{
	std::timespec Now{};
	clock_gettime(CLOCK_MONOTONIC, &Now);
	return static_cast<uint64>(Now.tv_sec) * 1'000'000'000ull + static_cast<uint64>(Now.tv_nsec);
}
} // namespace

double FPlatformTime::Seconds()
{
	double TestSeconds = 0.0;
	if (FTestClock::ReadActiveSeconds(TestSeconds))
	{
		return TestSeconds;
	}
	return static_cast<double>(MonotonicNanoseconds()) * 1e-9;
}

uint64 FPlatformTime::Cycles64()
{
	double TestSeconds = 0.0;
	if (FTestClock::ReadActiveSeconds(TestSeconds))
	{
		// Converting a negative double to an unsigned integer is undefined, so a test clock at or
		// below zero reads 0. A clock at 1.5 s reads 1,500,000,000.
		return TestSeconds > 0.0 ? static_cast<uint64>(TestSeconds * 1e9) : 0;
	}
	return MonotonicNanoseconds();
}

bool FPlatformTime::IsTestClockActive()
{
	return ActiveTestClock.load() != nullptr;
}

FTestClock::FTestClock(double InSeconds, const FDateTime& InUtcNow) : CurrentSeconds(InSeconds), CurrentUtc(InUtcNow)
{
	std::lock_guard<std::mutex> Guard(TestClockLock);
	Previous = ActiveTestClock.load();
	ActiveTestClock.store(this);
}

FTestClock::~FTestClock()
{
	std::lock_guard<std::mutex> Guard(TestClockLock);
	if (ActiveTestClock.load() == this)
	{
		ActiveTestClock.store(Previous);
		return;
	}
	// Destroyed out of order: unlink it so no newer clock falls back to a dead one.
	for (FTestClock* Clock = ActiveTestClock.load(); Clock; Clock = Clock->Previous)
	{
		// With A, B and C created in that order, destroying B points C's Previous at A, so
		// destroying C later restores A.
		if (Clock->Previous == this)
		{
			Clock->Previous = Previous;
			break;
		}
	}
}

void FTestClock::Advance(double DeltaSeconds)
{
	std::lock_guard<std::mutex> Guard(TestClockLock);
	CurrentSeconds += DeltaSeconds;
	CurrentUtc += FTimespan::FromSeconds(DeltaSeconds);
}

// Moves only this reading; the UTC time stays where it was, unlike with Advance. SetUtcNow is the
// reverse.
void FTestClock::SetSeconds(double NewSeconds)
{
	std::lock_guard<std::mutex> Guard(TestClockLock);
	CurrentSeconds = NewSeconds;
}

void FTestClock::SetUtcNow(const FDateTime& NewUtcNow)
{
	std::lock_guard<std::mutex> Guard(TestClockLock);
	CurrentUtc = NewUtcNow;
}

double FTestClock::GetSeconds() const
{
	std::lock_guard<std::mutex> Guard(TestClockLock);
	return CurrentSeconds;
}

FDateTime FTestClock::GetUtcNow() const
{
	std::lock_guard<std::mutex> Guard(TestClockLock);
	return CurrentUtc;
}

// The member pointer picks which reading to copy, so both readers share one locking scheme.
template <typename ValueType>
bool FTestClock::ReadActive(ValueType FTestClock::*Reading, ValueType& OutValue)
{
	if (!ActiveTestClock.load(std::memory_order_acquire))
	{
		return false;
	}
	std::lock_guard<std::mutex> Guard(TestClockLock);
	// Loaded again because the clock seen by the first check may have been destroyed since. The
	// destructor needs the same lock to unlink a clock, so this one stays alive while it is read.
	const FTestClock* Clock = ActiveTestClock.load();
	if (!Clock)
	{
		return false;
	}
	OutValue = Clock->*Reading;
	return true;
}

bool FTestClock::ReadActiveSeconds(double& OutSeconds)
{
	return ReadActive(&FTestClock::CurrentSeconds, OutSeconds);
}

bool FTestClock::ReadActiveUtcNow(FDateTime& OutUtcNow)
{
	return ReadActive(&FTestClock::CurrentUtc, OutUtcNow);
}
