/*
 * Finds a key such as "X=" in text and converts the number behind it. The double overload scans
 * for the key at word starts and passes the position just past it to ParseNumberAt; the int32
 * overload runs on top of that one and narrows its result. Outputs are written only on success.
 */
#include "Core/Math/ComponentParse.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
// The caller must ensure that Position + Key.size() stays within Text, as the loop does no bounds
// check.
bool MatchesAt(std::u16string_view Text, size_t Position, std::u16string_view Key)
{
	for (size_t Index = 0; Index < Key.size(); ++Index)
	{
		if (FChar::ToLower(Text[Position + Index]) != FChar::ToLower(Key[Index]))
		{
			return false;
		}
	}
	return true;
}

bool ParseNumberAt(std::u16string_view Text, size_t Position, double& OutValue)
{
	while (Position < Text.size() && FChar::IsWhitespace(Text[Position]))
	{
		++Position;
	}
	// from_chars rejects a leading plus sign, so it is skipped here.
	if (Position < Text.size() && Text[Position] == u'+')
	{
		++Position;
	}
	// from_chars reads ASCII and, unlike strtod, ignores the process locale's decimal separator.
	std::string Ascii;
	while (Position < Text.size() && Text[Position] < 0x80 && Ascii.size() < 64)
	{
		const char Character = static_cast<char>(Text[Position++]);
		const bool bNumberCharacter = (Character >= '0' && Character <= '9') || Character == '.' || Character == '-' ||
									  Character == '+' || Character == 'e' || Character == 'E';
		if (!bNumberCharacter)
		{
			break;
		}
		Ascii.push_back(Character);
	}
	double Value = 0.0;
	const std::from_chars_result Result = std::from_chars(Ascii.data(), Ascii.data() + Ascii.size(), Value);
	if (Result.ec != std::errc() || Result.ptr == Ascii.data() || !std::isfinite(Value))
	{
		return false;
	}
	OutValue = Value;
	return true;
}
} // namespace

bool UE::Math::Private::ParseComponent(const FString& Text, const TCHAR* Key, double& OutValue)
{
	const std::u16string_view Source = Text.View();
	const std::u16string_view KeyView(Key);
	if (KeyView.empty() || KeyView.size() > Source.size())
	{
		return false;
	}
	for (size_t Position = 0; Position + KeyView.size() <= Source.size(); ++Position)
	{
		const bool bWordStart = Position == 0 || !FChar::IsAlnum(Source[Position - 1]);
		if (bWordStart && MatchesAt(Source, Position, KeyView))
		{
			// The first match decides: if no number follows it, later occurrences of the key are
			// not tried.
			return ParseNumberAt(Source, Position + KeyView.size(), OutValue);
		}
	}
	return false;
}

bool UE::Math::Private::ParseComponent(const FString& Text, const TCHAR* Key, int32& OutValue)
{
	double Value = 0.0;
	// A double holds each int32 exactly, so these tests lose nothing: "1e3" gives 1000, "1.5"
	// fails.
	if (!ParseComponent(Text, Key, Value) || Value != std::trunc(Value) || Value < INT32_MIN || Value > INT32_MAX)
	{
		return false;
	}
	OutValue = static_cast<int32>(Value);
	return true;
}
