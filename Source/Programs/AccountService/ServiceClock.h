#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace AccountService
{
// Wall-clock milliseconds since the Unix epoch. Expiry times are stored in the database, so they must mean the
// same after a restart; tests inject a manual clock instead of sleeping through 30-second windows.
class IServiceClock
{
public:
	virtual ~IServiceClock() = default;
	virtual int64_t NowMs() const = 0;
};

class FSystemClock final : public IServiceClock
{
public:
	int64_t NowMs() const override;
};

class FManualClock final : public IServiceClock
{
public:
	explicit FManualClock(int64_t StartMs);

	int64_t NowMs() const override;
	void AdvanceMs(int64_t DeltaMs);

private:
	std::atomic<int64_t> CurrentMs;
};

// The clock the service reads: the injected one plus a shift that only the test controls move.
class FServiceClock
{
public:
	explicit FServiceClock(std::shared_ptr<const IServiceClock> InSource);

	int64_t NowMs() const;
	void Shift(int64_t DeltaMs);

private:
	std::shared_ptr<const IServiceClock> Source;
	std::atomic<int64_t> ShiftMs{0};
};

// "2026-10-22T08:15:00Z": the ISO 8601 form the game's remembered sign-in parses.
std::string FormatIso8601Utc(int64_t UnixMs);
} // namespace AccountService
