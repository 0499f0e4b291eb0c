#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

namespace ETimespan
{
inline constexpr int64 TicksPerMillisecond = 10'000;
inline constexpr int64 TicksPerSecond = 10'000'000;
inline constexpr int64 TicksPerMinute = 60 * TicksPerSecond;
inline constexpr int64 TicksPerHour = 60 * TicksPerMinute;
inline constexpr int64 TicksPerDay = 24 * TicksPerHour;
} // namespace ETimespan

// A signed duration in 100-nanosecond ticks.
class FTimespan
{
public:
	constexpr FTimespan() = default;
	constexpr explicit FTimespan(int64 InTicks) : Ticks(InTicks) {}
	constexpr FTimespan(int32 Hours, int32 Minutes, int32 Seconds)
		: Ticks(Hours * ETimespan::TicksPerHour + Minutes * ETimespan::TicksPerMinute + Seconds * ETimespan::TicksPerSecond)
	{
	}
	constexpr FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds)
		: Ticks(Days * ETimespan::TicksPerDay + FTimespan(Hours, Minutes, Seconds).Ticks)
	{
	}

	// Rounded to the nearest tick; values beyond the range clamp to it and NaN gives zero.
	static FTimespan FromSeconds(double Seconds);
	static FTimespan FromMilliseconds(double Milliseconds) { return FromSeconds(Milliseconds / 1000.0); }
	static FTimespan FromMinutes(double Minutes) { return FromSeconds(Minutes * 60.0); }
	static FTimespan FromHours(double Hours) { return FromSeconds(Hours * 3600.0); }
	static FTimespan FromDays(double Days) { return FromSeconds(Days * 86400.0); }
	static constexpr FTimespan Zero() { return FTimespan(0); }
	static constexpr FTimespan MaxValue() { return FTimespan(INT64_MAX); }
	static constexpr FTimespan MinValue() { return FTimespan(INT64_MIN); }

	constexpr int64 GetTicks() const { return Ticks; }
	double GetTotalSeconds() const { return static_cast<double>(Ticks) / ETimespan::TicksPerSecond; }
	double GetTotalMilliseconds() const { return static_cast<double>(Ticks) / ETimespan::TicksPerMillisecond; }
	double GetTotalMinutes() const { return static_cast<double>(Ticks) / ETimespan::TicksPerMinute; }
	double GetTotalHours() const { return static_cast<double>(Ticks) / ETimespan::TicksPerHour; }
	double GetTotalDays() const { return static_cast<double>(Ticks) / ETimespan::TicksPerDay; }
	// Components, truncated toward zero, carrying the sign of the span.
	constexpr int32 GetDays() const { return static_cast<int32>(Ticks / ETimespan::TicksPerDay); }
	constexpr int32 GetHours() const { return static_cast<int32>((Ticks / ETimespan::TicksPerHour) % 24); }
	constexpr int32 GetMinutes() const { return static_cast<int32>((Ticks / ETimespan::TicksPerMinute) % 60); }
	constexpr int32 GetSeconds() const { return static_cast<int32>((Ticks / ETimespan::TicksPerSecond) % 60); }
	constexpr int32 GetFractionMilli() const { return static_cast<int32>((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMillisecond); }
	constexpr bool IsZero() const { return Ticks == 0; }

	constexpr FTimespan operator+(const FTimespan& Other) const { return FTimespan(Ticks + Other.Ticks); }
	constexpr FTimespan operator-(const FTimespan& Other) const { return FTimespan(Ticks - Other.Ticks); }
	constexpr FTimespan operator-() const { return FTimespan(-Ticks); }
	FTimespan operator*(double Scalar) const { return FromSeconds(GetTotalSeconds() * Scalar); }
	FTimespan& operator+=(const FTimespan& Other)
	{
		Ticks += Other.Ticks;
		return *this;
	}
	FTimespan& operator-=(const FTimespan& Other)
	{
		Ticks -= Other.Ticks;
		return *this;
	}
	constexpr auto operator<=>(const FTimespan& Other) const = default;

private:
	int64 Ticks = 0;
};

// A point in time as 100-nanosecond ticks since 0001-01-01 00:00:00 (proleptic Gregorian calendar), UTC unless a
// function says otherwise. Years 1 to 9999.
class FDateTime
{
public:
	constexpr FDateTime() = default;
	constexpr explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}
	// The parts must form a valid date and time (see Validate): a bad one is a programming error.
	FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0, int32 Millisecond = 0);

	// Both follow the test clock while one is active (see FTestClock).
	static FDateTime UtcNow();
	// Local time (the machine's time zone).
	static FDateTime Now();

	static bool Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond);
	static bool IsLeapYear(int32 Year);
	static int32 DaysInMonth(int32 Year, int32 Month);
	static constexpr FDateTime MinValue() { return FDateTime(0); }
	static constexpr FDateTime MaxValue() { return FDateTime(3652059 * ETimespan::TicksPerDay - 1); }

	// Seconds since 1970-01-01 UTC, rounded down.
	int64 ToUnixTimestamp() const;
	static FDateTime FromUnixTimestamp(int64 UnixTime);

	// "2026-12-31T01:02:03.456Z".
	FString ToIso8601() const;
	// "2026.12.31-01.02.03".
	FString ToString() const;
	// strftime-like: %Y %y %m %d %H %h (12-hour) %M %S %s (milliseconds) %a/%A (AM/PM) and %%.
	FString ToString(const TCHAR* Format) const;

	// "YYYY-MM-DD", optionally followed by "THH:MM" or "THH:MM:SS", a fraction of a second (any number of digits,
	// kept to the tick) and a zone "Z", "+hh:mm", "+hhmm" or "+hh" (or '-'); a time without zone is UTC. The result is
	// UTC. False, with OutDateTime unchanged, on anything else (including trailing text and out-of-range parts).
	static bool ParseIso8601(const TCHAR* DateTimeString, FDateTime& OutDateTime);

	constexpr int64 GetTicks() const { return Ticks; }
	int32 GetYear() const;
	int32 GetMonth() const;
	int32 GetDay() const;
	int32 GetHour() const { return static_cast<int32>((Ticks / ETimespan::TicksPerHour) % 24); }
	int32 GetMinute() const { return static_cast<int32>((Ticks / ETimespan::TicksPerMinute) % 60); }
	int32 GetSecond() const { return static_cast<int32>((Ticks / ETimespan::TicksPerSecond) % 60); }
	int32 GetMillisecond() const { return static_cast<int32>((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMillisecond); }
	void GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const;
	FDateTime GetDate() const { return FDateTime(Ticks - Ticks % ETimespan::TicksPerDay); }
	FTimespan GetTimeOfDay() const { return FTimespan(Ticks % ETimespan::TicksPerDay); }

	constexpr FDateTime operator+(const FTimespan& Span) const { return FDateTime(Ticks + Span.GetTicks()); }
	constexpr FDateTime operator-(const FTimespan& Span) const { return FDateTime(Ticks - Span.GetTicks()); }
	constexpr FTimespan operator-(const FDateTime& Other) const { return FTimespan(Ticks - Other.Ticks); }
	FDateTime& operator+=(const FTimespan& Span)
	{
		Ticks += Span.GetTicks();
		return *this;
	}
	FDateTime& operator-=(const FTimespan& Span)
	{
		Ticks -= Span.GetTicks();
		return *this;
	}
	constexpr auto operator<=>(const FDateTime& Other) const = default;

private:
	int64 Ticks = 0;
};
