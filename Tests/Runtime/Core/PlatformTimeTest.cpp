/*
 * Checks the clock, date and timespan types against literal expected values. The clock tests read
 * the static time functions through scoped FTestClock objects, which override process-wide state,
 * so a clock left behind would leak into later tests. The date tests tie together three views of
 * one instant: calendar parts, text and ticks of 100 nanoseconds. Tables drive the formatting and
 * parsing checks, and each failing row prints its text.
 */
#include "Core/PlatformTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace
{
TEST(PlatformTime, TestClockFixesBothClocksAndAdvancesThemTogether)
{
	// Half a second before the new year, so the next advance has to carry through every calendar
	// field.
	FTestClock Clock(500.0, FDateTime(2026, 12, 31, 23, 59, 59, 500));
	EXPECT_TRUE(FPlatformTime::IsTestClockActive());
	EXPECT_EQ(FPlatformTime::Seconds(), 500.0);
	EXPECT_EQ(FPlatformTime::Seconds(), 500.0) << "a fixed clock must not drift between reads";
	EXPECT_EQ(FDateTime::UtcNow().ToIso8601().ToUtf8(), "2026-12-31T23:59:59.500Z");

	// 59.500 s plus 0.75 s gives 00:00:00.250 of the next year. 0.75 and 500.75 are exact in
	// binary, so the doubles can be compared with EXPECT_EQ.
	Clock.Advance(0.75);
	EXPECT_EQ(FPlatformTime::Seconds(), 500.75);
	// Cycles follow the same fixed clock at one per nanosecond: 500.75 s is 500,750,000,000.
	EXPECT_EQ(FPlatformTime::Cycles64(), 500'750'000'000ull);
	EXPECT_EQ(FDateTime::UtcNow().ToIso8601().ToUtf8(), "2027-01-01T00:00:00.250Z");

	// Each setter moves one clock alone, and the seconds may go backwards, here from 500.75 to 10.
	Clock.SetSeconds(10.0);
	Clock.SetUtcNow(FDateTime(2030, 1, 2));
	EXPECT_EQ(FPlatformTime::Seconds(), 10.0);
	EXPECT_EQ(FDateTime::UtcNow(), FDateTime(2030, 1, 2));
}

TEST(PlatformTime, NestedTestClocksRestoreTheOuterOneAndThenTheRealClock)
{
	{
		// Without a date argument the clock starts at 2026-01-01T00:00:00, which the check after
		// the inner scope relies on.
		FTestClock Outer(100.0);
		{
			FTestClock Inner(7.0, FDateTime(2001, 1, 1));
			EXPECT_EQ(FPlatformTime::Seconds(), 7.0);
			// The outer clock still takes the advance while it is hidden; the second shows up once
			// the inner clock is gone.
			Outer.Advance(1.0);
			EXPECT_EQ(FPlatformTime::Seconds(), 7.0) << "only the newest clock is read";
		}
		EXPECT_EQ(FPlatformTime::Seconds(), 101.0);
		EXPECT_EQ(FDateTime::UtcNow(), FDateTime(2026, 1, 1, 0, 0, 1));
	}
	EXPECT_FALSE(FPlatformTime::IsTestClockActive());
	// Real time cannot be pinned to a value, so the test asks only that it does not run backwards
	// and that the date lies within five seconds of the C library's time.
	const double First = FPlatformTime::Seconds();
	const double Second = FPlatformTime::Seconds();
	EXPECT_LE(First, Second);
	const int64 WallNow = static_cast<int64>(std::time(nullptr));
	EXPECT_NEAR(static_cast<double>(FDateTime::UtcNow().ToUnixTimestamp()), static_cast<double>(WallNow), 5.0);
}

TEST(PlatformTime, TestClocksDestroyedOutOfOrderNeverLeaveADanglingClock)
{
	// Held by pointer so that the older clock can die while the newer one is active, which plain
	// scopes cannot express.
	auto* First = new FTestClock(1.0);
	{
		FTestClock Second(2.0);
		delete First;
		EXPECT_EQ(FPlatformTime::Seconds(), 2.0);
	}
	// Ending the newer clock must fall back to real time, not to the deleted clock it was stacked
	// on.
	EXPECT_FALSE(FPlatformTime::IsTestClockActive());
}

// One instant with its expected texts. Engine has no milliseconds, and Unix counts whole seconds,
// negative before 1970.
struct FDateCase
{
	FDateTime Date;
	const char* Iso;
	const char* Engine;
	int64 Unix;
};

TEST(PlatformTimeDateTime, FormatsAndUnixTimestamps)
{
	// The last row fixes the rounding: one millisecond before the epoch is second -1, not 0,
	// because timestamps round down.
	const FDateCase Cases[] = {
		{FDateTime(2026, 12, 31, 1, 2, 3, 456), "2026-12-31T01:02:03.456Z", "2026.12.31-01.02.03", 1798678923},
		{FDateTime(1970, 1, 1), "1970-01-01T00:00:00.000Z", "1970.01.01-00.00.00", 0},
		{FDateTime(2000, 3, 1), "2000-03-01T00:00:00.000Z", "2000.03.01-00.00.00", 951868800},
		{FDateTime(1, 1, 1), "0001-01-01T00:00:00.000Z", "0001.01.01-00.00.00", -62135596800},
		{FDateTime(1969, 12, 31, 23, 59, 59, 999), "1969-12-31T23:59:59.999Z", "1969.12.31-23.59.59", -1},
	};
	for (const FDateCase& Case : Cases)
	{
		EXPECT_EQ(Case.Date.ToIso8601().ToUtf8(), Case.Iso);
		EXPECT_EQ(Case.Date.ToString().ToUtf8(), Case.Engine);
		EXPECT_EQ(Case.Date.ToUnixTimestamp(), Case.Unix) << Case.Iso;
		// Rounding down makes this rebuild work before 1970 as well: -1 s plus 999 ms gives
		// 23:59:59.999 again.
		EXPECT_EQ(FDateTime::FromUnixTimestamp(Case.Unix) + FTimespan::FromMilliseconds(Case.Date.GetMillisecond()), Case.Date)
			<< Case.Iso;
	}
	// Ticks count from 0001-01-01: (1798678923 + 62135596800) s times 10,000,000, plus 4,560,000
	// for 456 ms.
	EXPECT_EQ(FDateTime(2026, 12, 31, 1, 2, 3, 456).GetTicks(), 639342757234560000);
	EXPECT_EQ(FDateTime(2026, 12, 31, 13, 2, 3, 7).ToString(TEXT("%y/%m/%d %h:%M:%S.%s %A %%")).ToUtf8(), "26/12/31 01:02:03.007 PM %");
}

TEST(PlatformTimeDateTime, CalendarPartsRoundTripOverFourCenturies)
{
	// Mismatches are counted and checked once, so a broken leap rule gives one failure instead of
	// one for each of some 146,000 days.
	int32 Mismatches = 0;
	FDateTime Expected(1900, 1, 1);
	for (int32 Year = 1900; Year <= 2300; ++Year)
	{
		for (int32 Month = 1; Month <= 12; ++Month)
		{
			for (int32 Day = 1; Day <= FDateTime::DaysInMonth(Year, Month); ++Day)
			{
				// Noon, so that GetDate has a time of day to strip before it can equal the
				// midnight in Expected.
				const FDateTime Date(Year, Month, Day, 12);
				// Consecutive days must be exactly one day apart, across every month and leap-year boundary.
				Mismatches += Date.GetYear() != Year || Date.GetMonth() != Month || Date.GetDay() != Day ||
							  Date.GetDate() != Expected;
				Expected += FTimespan(1, 0, 0, 0);
			}
		}
	}
	EXPECT_EQ(Mismatches, 0);
	EXPECT_TRUE(FDateTime::Validate(2000, 2, 29, 0, 0, 0, 0));
	EXPECT_TRUE(FDateTime::Validate(2024, 2, 29, 0, 0, 0, 0));
	EXPECT_FALSE(FDateTime::Validate(2100, 2, 29, 0, 0, 0, 0));
	EXPECT_FALSE(FDateTime::Validate(2026, 4, 31, 0, 0, 0, 0));
	EXPECT_FALSE(FDateTime::Validate(0, 1, 1, 0, 0, 0, 0));
	EXPECT_EQ(FDateTime::MaxValue().ToIso8601().ToUtf8(), "9999-12-31T23:59:59.999Z");
}

struct FParseCase
{
	const TCHAR* Text;
	bool bValid;
	int64 ExpectedTicks;
};

TEST(PlatformTimeDateTime, ParseIso8601AcceptsZonesAndFractionsAndRefusesTheRest)
{
	// The zoned rows name this same instant in other local times: 03:02:03+02:00 subtracts two
	// hours, 23:32:03-0130 adds ninety minutes and crosses midnight. Digits past the seventh are
	// cut, not rounded, so .1234567891 adds 1,234,567 ticks. The first day of year 1 with +01:00
	// is refused, since its UTC time would fall before the earliest date.
	const int64 Base = FDateTime(2026, 12, 31, 1, 2, 3).GetTicks();
	const FParseCase Cases[] = {
		{TEXT("2026-12-31T01:02:03.456Z"), true, Base + 4'560'000},
		{TEXT("2026-12-31T01:02:03Z"), true, Base},
		{TEXT("2026-12-31T01:02:03"), true, Base},
		{TEXT("2026-12-31T01:02:03.1234567891Z"), true, Base + 1'234'567},
		{TEXT("2026-12-31T03:02:03+02:00"), true, Base},
		{TEXT("2026-12-30T23:32:03-0130"), true, Base},
		{TEXT("2026-12-31T02:02:03+01"), true, Base},
		{TEXT("2026-12-31T01:02Z"), true, Base - 3 * ETimespan::TicksPerSecond},
		{TEXT("2026-12-31"), true, FDateTime(2026, 12, 31).GetTicks()},
		{TEXT("2026-12-31T01:02:03.Z"), false, 0},
		{TEXT("2026-12-31T01:02:03Zjunk"), false, 0},
		{TEXT("2026-13-01T00:00:00Z"), false, 0},
		{TEXT("2026-02-29T00:00:00Z"), false, 0},
		{TEXT("2026-12-31T24:00:00Z"), false, 0},
		{TEXT("2026-12-31T01:02:60Z"), false, 0},
		{TEXT("2026-12-31T01:02:03+24:00"), false, 0},
		{TEXT("2026-1-31"), false, 0},
		{TEXT("2026-12-31 01:02:03"), false, 0},
		{TEXT("0001-01-01T00:00:00+01:00"), false, 0},
		{TEXT(""), false, 0},
	};
	for (const FParseCase& Case : Cases)
	{
		// 42 ticks is a marker: a refused text must leave the output as it was.
		FDateTime Parsed(42);
		const bool bParsed = FDateTime::ParseIso8601(Case.Text, Parsed);
		EXPECT_EQ(bParsed, Case.bValid) << FString(Case.Text).ToUtf8();
		EXPECT_EQ(Parsed.GetTicks(), Case.bValid ? Case.ExpectedTicks : 42) << FString(Case.Text).ToUtf8();
	}
	FDateTime Parsed;
	EXPECT_FALSE(FDateTime::ParseIso8601(nullptr, Parsed));
}

TEST(PlatformTimeTimespan, ConversionsComponentsAndLimits)
{
	EXPECT_EQ(FTimespan::FromSeconds(1.5).GetTicks(), 15'000'000);
	// 0.00005 ms is half a tick, and the half goes up to 1.
	EXPECT_EQ(FTimespan::FromMilliseconds(0.00005).GetTicks(), 1) << "rounds to the nearest tick";
	EXPECT_DOUBLE_EQ(FTimespan::FromMinutes(2.5).GetTotalSeconds(), 150.0);
	EXPECT_DOUBLE_EQ(FTimespan::FromDays(1.0).GetTotalHours(), 24.0);
	// Not-a-number becomes zero, and values beyond the range stop at the nearest limit instead of
	// wrapping.
	EXPECT_EQ(FTimespan::FromSeconds(std::nan("")), FTimespan::Zero());
	EXPECT_EQ(FTimespan::FromSeconds(1e300), FTimespan::MaxValue());
	EXPECT_EQ(FTimespan::FromSeconds(-1e300), FTimespan::MinValue());

	const FTimespan Span(1, 2, 3, 4);
	EXPECT_EQ(Span.GetDays(), 1);
	EXPECT_EQ(Span.GetHours(), 2);
	EXPECT_EQ(Span.GetMinutes(), 3);
	EXPECT_EQ(Span.GetSeconds(), 4);
	// Negating a span negates its parts too, so the hours read -2 and not a borrowed positive
	// value.
	EXPECT_EQ((-Span).GetHours(), -2);
	EXPECT_EQ(FDateTime(2026, 3, 1) - FDateTime(2026, 2, 28), FTimespan(1, 0, 0, 0));
	// The two differ by a single tick, 10,000,000 against 10,000,001.
	EXPECT_LT(FTimespan::FromSeconds(1.0), FTimespan::FromSeconds(1.0000001));
	EXPECT_DOUBLE_EQ((FTimespan::FromSeconds(2.0) * 1.5).GetTotalSeconds(), 3.0);
}
} // namespace
