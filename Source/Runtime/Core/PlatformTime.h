#pragma once

#include "Core/CoreTypes.h"
#include "Core/DateTime.h"

// The process clocks. Seconds() is monotonic from an arbitrary start; FDateTime::UtcNow() is the wall clock. While an
// FTestClock exists, both read its values instead.
struct FPlatformTime
{
	static double Seconds();
	// Nanosecond cycles of the same clock, for fine-grained measurements.
	static uint64 Cycles64();
	static double GetSecondsPerCycle64() { return 1e-9; }
	static double ToMilliseconds64(uint64 Cycles) { return static_cast<double>(Cycles) * 1e-6; }
	static double ToSeconds64(uint64 Cycles) { return static_cast<double>(Cycles) * 1e-9; }
	static bool IsTestClockActive();
};

// Fixes FPlatformTime::Seconds() and FDateTime::UtcNow() while it exists, so tests drive time by hand. Advance moves
// both together. Clocks nest: the newest one rules, and destroying it restores the previous one (or the real clock).
// FPlatformProcess::Sleep still sleeps for real.
class FTestClock
{
public:
	explicit FTestClock(double InSeconds = 1000.0, const FDateTime& InUtcNow = FDateTime(2026, 1, 1));
	~FTestClock();
	FTestClock(const FTestClock&) = delete;
	FTestClock& operator=(const FTestClock&) = delete;

	void Advance(double DeltaSeconds);
	void SetSeconds(double NewSeconds);
	void SetUtcNow(const FDateTime& NewUtcNow);
	double GetSeconds() const;
	FDateTime GetUtcNow() const;

private:
	friend struct FPlatformTime;
	friend class FDateTime;
	// The active clock's readings; false when no test clock is active.
	static bool ReadActiveSeconds(double& OutSeconds);
	static bool ReadActiveUtcNow(FDateTime& OutUtcNow);
	template <typename ValueType>
	static bool ReadActive(ValueType FTestClock::*Reading, ValueType& OutValue);

	double CurrentSeconds;
	FDateTime CurrentUtc;
	FTestClock* Previous = nullptr;
};
