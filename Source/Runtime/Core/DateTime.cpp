/*
 * Converts between calendar dates, Unix time, text and a single tick count that starts at
 * 0001-01-01. Calendar work goes through day numbers relative to 1970, which UnixEpochDays shifts
 * to and from the tick origin. Formatting splits the ticks into fields again, while parsing
 * validates the fields before building a value and then applies the fraction and zone offset. The
 * current time comes from an active test clock if there is one, otherwise from the system clock.
 */
#include "Core/DateTime.h"

#include "Core/PlatformTime.h"

#include <cmath>
#include <ctime>

namespace
{
// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm, exact for every year).
int64 DaysFromCivil(int64 Year, int64 Month, int64 Day)
{
	// Years are counted from March, so a leap day is the last day of its year and cannot shift the
	// months after it.
	Year -= Month <= 2 ? 1 : 0;
	// Division truncates toward zero, so negative years are moved down first: year -1 gives -400 /
	// 400 = era -1, not 0.
	const int64 Era = (Year >= 0 ? Year : Year - 399) / 400;
	const int64 YearOfEra = Year - Era * 400;
	// Turns a March-based month into the days before it: March (0) gives 2 / 5 = 0, April (1)
	// gives 155 / 5 = 31.
	const int64 DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
	const int64 DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
	return Era * 146097 + DayOfEra - 719468;
}

// Inverse of DaysFromCivil. Day 0 gives Z 719468, era 4, day of era 135080, year of era 369, day
// of year 306 and month index 10, which is 1 January 1970.
void CivilFromDays(int64 DaysSince1970, int32& OutYear, int32& OutMonth, int32& OutDay)
{
	const int64 Z = DaysSince1970 + 719468;
	const int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
	const int64 DayOfEra = Z - Era * 146097;
	// Leap days are taken out before dividing by 365. Day 1460 is the 29 February that ends year
	// 3: (1460 - 1) / 365 = 3, where 1460 / 365 would give 4.
	const int64 YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
	const int64 DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
	const int64 MonthIndex = (5 * DayOfYear + 2) / 153;
	OutDay = static_cast<int32>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
	OutMonth = static_cast<int32>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
	OutYear = static_cast<int32>(YearOfEra + Era * 400 + (OutMonth <= 2 ? 1 : 0));
}

// Days from 0001-01-01 to 1970-01-01.
constexpr int64 UnixEpochDays = 719162;

// Rounds toward negative infinity, so moments before an epoch fall in the earlier unit: -1 / 10
// gives -1, not 0.
int64 FloorDiv(int64 Value, int64 Divisor)
{
	const int64 Quotient = Value / Divisor;
	return (Value % Divisor != 0 && (Value < 0) != (Divisor < 0)) ? Quotient - 1 : Quotient;
}

int64 LocalOffsetSeconds(int64 UnixTime)
{
	const std::time_t Time = static_cast<std::time_t>(UnixTime);
	std::tm Local{};
	if (!localtime_r(&Time, &Local))
	{
		// If the system cannot convert the time, local time equals UTC.
		return 0;
	}
	return Local.tm_gmtoff;
}

// Reads exactly Count digits.
bool ReadDigits(const TCHAR*& Cursor, int32 Count, int32& OutValue)
{
	int32 Value = 0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// The terminating zero is not a digit, so short text stops here before anything past its
		// end is read. Cursor and OutValue stay untouched on failure.
		if (!FChar::IsDigit(Cursor[Index]))
		{
			return false;
		}
		Value = Value * 10 + (Cursor[Index] - u'0');
	}
	Cursor += Count;
	OutValue = Value;
	return true;
}

// Accepts Z, +hh, +hhmm and +hh:mm: "+05:30" gives 330 and "-0800" gives -480. Cursor may have
// moved even when this returns false.
bool ReadZoneOffset(const TCHAR*& Cursor, int64& OutOffsetMinutes)
{
	if (*Cursor == u'Z' || *Cursor == u'z')
	{
		++Cursor;
		OutOffsetMinutes = 0;
		return true;
	}
	if (*Cursor != u'+' && *Cursor != u'-')
	{
		return false;
	}
	const int64 Sign = *Cursor == u'-' ? -1 : 1;
	++Cursor;
	int32 Hours = 0;
	int32 Minutes = 0;
	if (!ReadDigits(Cursor, 2, Hours))
	{
		return false;
	}
	if (*Cursor == u':')
	{
		++Cursor;
		if (!ReadDigits(Cursor, 2, Minutes))
		{
			return false;
		}
	}
	else if (FChar::IsDigit(*Cursor) && !ReadDigits(Cursor, 2, Minutes))
	{
		return false;
	}
	if (Hours > 23 || Minutes > 59)
	{
		return false;
	}
	OutOffsetMinutes = Sign * (Hours * 60 + Minutes);
	return true;
}
} // namespace

FTimespan FTimespan::FromSeconds(double Seconds)
{
	// NaN fails both range comparisons below and would reach the integer conversion, so it is
	// handled first.
	if (std::isnan(Seconds))
	{
		return FTimespan(0);
	}
	const double TicksValue = Seconds * static_cast<double>(ETimespan::TicksPerSecond);
	// 2^63 is exactly representable; anything at or beyond it would overflow the conversion.
	constexpr double Limit = 9223372036854775808.0;
	if (TicksValue >= Limit)
	{
		return MaxValue();
	}
	if (TicksValue <= -Limit)
	{
		return MinValue();
	}
	return FTimespan(static_cast<int64>(std::llround(TicksValue)));
}

FDateTime::FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
	// Invalid fields abort the program; run Validate first on input that may be wrong.
	check(Validate(Year, Month, Day, Hour, Minute, Second, Millisecond));
	const int64 Days = DaysFromCivil(Year, Month, Day) + UnixEpochDays;
	Ticks = Days * ETimespan::TicksPerDay + Hour * ETimespan::TicksPerHour + Minute * ETimespan::TicksPerMinute +
			Second * ETimespan::TicksPerSecond + Millisecond * ETimespan::TicksPerMillisecond;
}

FDateTime FDateTime::UtcNow()
{
	FDateTime TestNow;
	if (FTestClock::ReadActiveUtcNow(TestNow))
	{
		return TestNow;
	}
	std::timespec Now{};
	clock_gettime(CLOCK_REALTIME, &Now);
	// A tick is 100 nanoseconds.
	return FromUnixTimestamp(Now.tv_sec) + FTimespan(static_cast<int64>(Now.tv_nsec) / 100);
}

FDateTime FDateTime::Now()
{
	const FDateTime Utc = UtcNow();
	// The offset is the one in force at that instant, daylight saving included.
	return Utc + FTimespan(LocalOffsetSeconds(Utc.ToUnixTimestamp()) * ETimespan::TicksPerSecond);
}

bool FDateTime::IsLeapYear(int32 Year)
{
	return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

int32 FDateTime::DaysInMonth(int32 Year, int32 Month)
{
	static constexpr int32 Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	if (Month < 1 || Month > 12)
	{
		return 0;
	}
	return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

bool FDateTime::Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
	// Month is tested before DaysInMonth is used. Second 60 and hour 24 are refused.
	return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) && Hour >= 0 &&
		   Hour <= 23 && Minute >= 0 && Minute <= 59 && Second >= 0 && Second <= 59 && Millisecond >= 0 && Millisecond <= 999;
}

int64 FDateTime::ToUnixTimestamp() const
{
	// Half a second before 1970 gives -1; plain division would give 0.
	return FloorDiv(Ticks - UnixEpochDays * ETimespan::TicksPerDay, ETimespan::TicksPerSecond);
}

FDateTime FDateTime::FromUnixTimestamp(int64 UnixTime)
{
	return FDateTime(UnixEpochDays * ETimespan::TicksPerDay + UnixTime * ETimespan::TicksPerSecond);
}

void FDateTime::GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const
{
	CivilFromDays(FloorDiv(Ticks, ETimespan::TicksPerDay) - UnixEpochDays, OutYear, OutMonth, OutDay);
}

int32 FDateTime::GetYear() const
{
	int32 Year, Month, Day;
	GetDate(Year, Month, Day);
	return Year;
}

int32 FDateTime::GetMonth() const
{
	int32 Year, Month, Day;
	GetDate(Year, Month, Day);
	return Month;
}

int32 FDateTime::GetDay() const
{
	int32 Year, Month, Day;
	GetDate(Year, Month, Day);
	return Day;
}

FString FDateTime::ToIso8601() const
{
	// Here %s means milliseconds. The Z is literal text and no zone conversion happens, so the
	// value must already be UTC.
	return ToString(TEXT("%Y-%m-%dT%H:%M:%S.%sZ"));
}

FString FDateTime::ToString() const
{
	return ToString(TEXT("%Y.%m.%d-%H.%M.%S"));
}

FString FDateTime::ToString(const TCHAR* Format) const
{
	FString Result;
	if (!Format)
	{
		return Result;
	}
	int32 Year, Month, Day;
	GetDate(Year, Month, Day);
	const int32 Hour = GetHour();
	// Hours 0 and 12 both show as 12, and 13 shows as 1.
	const int32 Hour12 = Hour % 12 == 0 ? 12 : Hour % 12;
	for (const TCHAR* Cursor = Format; *Cursor; ++Cursor)
	{
		// A lone % at the end of the format is copied as it stands.
		if (*Cursor != u'%' || Cursor[1] == 0)
		{
			Result += *Cursor;
			continue;
		}
		++Cursor;
		switch (*Cursor)
		{
		case u'Y':
			Result += FString::Printf(TEXT("%04d"), Year);
			break;
		case u'y':
			Result += FString::Printf(TEXT("%02d"), Year % 100);
			break;
		case u'm':
			Result += FString::Printf(TEXT("%02d"), Month);
			break;
		case u'd':
			Result += FString::Printf(TEXT("%02d"), Day);
			break;
		case u'H':
			Result += FString::Printf(TEXT("%02d"), Hour);
			break;
		case u'h':
			Result += FString::Printf(TEXT("%02d"), Hour12);
			break;
		case u'M':
			Result += FString::Printf(TEXT("%02d"), GetMinute());
			break;
		case u'S':
			Result += FString::Printf(TEXT("%02d"), GetSecond());
			break;
		case u's':
			Result += FString::Printf(TEXT("%03d"), GetMillisecond());
			break;
		case u'a':
			Result += Hour < 12 ? TEXT("am") : TEXT("pm");
			break;
		case u'A':
			Result += Hour < 12 ? TEXT("AM") : TEXT("PM");
			break;
		default:
			// An unknown letter is written without its %, which also makes "%%" produce "%".
			Result += *Cursor;
			break;
		}
	}
	return Result;
}

bool FDateTime::ParseIso8601(const TCHAR* DateTimeString, FDateTime& OutDateTime)
{
	if (!DateTimeString)
	{
		return false;
	}
	const TCHAR* Cursor = DateTimeString;
	int32 Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
	// Evaluation stops at the first mismatch, so stepping over a terminating zero is followed by
	// the return, never by another read.
	if (!ReadDigits(Cursor, 4, Year) || *Cursor++ != u'-' || !ReadDigits(Cursor, 2, Month) || *Cursor++ != u'-' ||
		!ReadDigits(Cursor, 2, Day))
	{
		return false;
	}
	int64 FractionTicks = 0;
	int64 OffsetMinutes = 0;
	if (*Cursor == u'T' || *Cursor == u't')
	{
		++Cursor;
		if (!ReadDigits(Cursor, 2, Hour) || *Cursor++ != u':' || !ReadDigits(Cursor, 2, Minute))
		{
			return false;
		}
		if (*Cursor == u':')
		{
			++Cursor;
			if (!ReadDigits(Cursor, 2, Second))
			{
				return false;
			}
			if (*Cursor == u'.' || *Cursor == u',')
			{
				++Cursor;
				if (!FChar::IsDigit(*Cursor))
				{
					return false;
				}
				// Seven digits make a tick; finer digits are dropped.
				int64 Scale = ETimespan::TicksPerSecond / 10;
				// Scale reaches 0 after seven digits, so further ones add nothing; ".5" adds 5 *
				// 1000000 ticks.
				for (; FChar::IsDigit(*Cursor); ++Cursor)
				{
					FractionTicks += (*Cursor - u'0') * Scale;
					Scale /= 10;
				}
			}
		}
		// Text without a zone is taken as UTC, as is a date alone, which means midnight.
		if (*Cursor != 0 && !ReadZoneOffset(Cursor, OffsetMinutes))
		{
			return false;
		}
	}
	// Refuses trailing text, and must run before the constructor below, which aborts on invalid
	// fields.
	if (*Cursor != 0 || !Validate(Year, Month, Day, Hour, Minute, Second, 0))
	{
		return false;
	}
	const FDateTime Local(Year, Month, Day, Hour, Minute, Second);
	// Subtracting the offset gives UTC: 12:00+02:00 becomes 10:00.
	const int64 Result = Local.GetTicks() + FractionTicks - OffsetMinutes * ETimespan::TicksPerMinute;
	// The offset can push a date near either limit out of range. OutDateTime is written only on
	// success.
	if (Result < MinValue().GetTicks() || Result > MaxValue().GetTicks())
	{
		return false;
	}
	OutDateTime = FDateTime(Result);
	return true;
}
