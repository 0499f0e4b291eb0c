/*
 * Supplies the time the service reads, as a source clock plus an adjustable shift, and formats
 * such times as text. The manual time and the shift are atomic, so one thread may move them while
 * others read.
 */
#include "ServiceClock.h"

#include <chrono>
#include <ctime>

namespace AccountService
{
int64_t FSystemClock::NowMs() const
{
	using namespace std::chrono;
	return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

FManualClock::FManualClock(int64_t StartMs)
	: CurrentMs(StartMs)
{
}

int64_t FManualClock::NowMs() const
{
	return CurrentMs.load();
}

void FManualClock::AdvanceMs(int64_t DeltaMs)
{
	CurrentMs += DeltaMs;
}

// A null source falls back to the system clock, so NowMs can use Source unchecked.
FServiceClock::FServiceClock(std::shared_ptr<const IServiceClock> InSource)
	: Source(InSource ? std::move(InSource) : std::make_shared<FSystemClock>())
{
}

int64_t FServiceClock::NowMs() const
{
	return Source->NowMs() + ShiftMs.load();
}

void FServiceClock::Shift(int64_t DeltaMs)
{
	ShiftMs += DeltaMs;
}

std::string FormatIso8601Utc(int64_t UnixMs)
{
	// Drops the milliseconds: 1999 gives 1970-01-01T00:00:01Z.
	const std::time_t Seconds = static_cast<std::time_t>(UnixMs / 1000);
	std::tm Utc{};
	gmtime_r(&Seconds, &Utc);
	char Text[32];
	std::strftime(Text, sizeof(Text), "%Y-%m-%dT%H:%M:%SZ", &Utc);
	return Text;
}
} // namespace AccountService
