/*
 * Formats strings and numbers as JSON text, appending to the UTF-16 buffer the caller passes in.
 * Nothing here tracks commas, nesting or member names; TJsonWriter does that before it calls these
 * functions. Numbers are first formatted as ASCII in a stack buffer, then widened unit by unit.
 */
#include "Core/Json/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace
{
void AppendAscii(std::u16string& Out, const char* First, const char* Last)
{
	for (; First != Last; ++First)
	{
		Out.push_back(static_cast<char16_t>(*First));
	}
}
} // namespace

void JsonPrivate::AppendQuotedString(std::u16string& Out, std::u16string_view Text)
{
	static constexpr char HexDigits[] = "0123456789abcdef";
	Out.push_back(u'"');
	for (size_t Index = 0; Index < Text.size(); ++Index)
	{
		const char16_t Unit = Text[Index];
		switch (Unit)
		{
		case u'"':
			Out.append(u"\\\"");
			break;
		case u'\\':
			Out.append(u"\\\\");
			break;
		case u'\b':
			Out.append(u"\\b");
			break;
		case u'\f':
			Out.append(u"\\f");
			break;
		case u'\n':
			Out.append(u"\\n");
			break;
		case u'\r':
			Out.append(u"\\r");
			break;
		case u'\t':
			Out.append(u"\\t");
			break;
		default:
			if (Unit < 0x20)
			{
				// Two hex digits are enough below 0x20: 0x1f gives 1 from the shift and f from the
				// mask.
				Out.append(u"\\u00");
				Out.push_back(static_cast<char16_t>(HexDigits[Unit >> 4]));
				Out.push_back(static_cast<char16_t>(HexDigits[Unit & 0xF]));
			}
			else if (JsonPrivate::IsHighSurrogate(Unit) && Index + 1 < Text.size() && JsonPrivate::IsLowSurrogate(Text[Index + 1]))
			{
				Out.push_back(Unit);
				// Advances past the low half, so the loop does not meet it again as an unpaired
				// surrogate.
				Out.push_back(Text[++Index]);
			}
			else if (JsonPrivate::IsHighSurrogate(Unit) || JsonPrivate::IsLowSurrogate(Unit))
			{
				Out.push_back(u'\uFFFD');
			}
			else
			{
				Out.push_back(Unit);
			}
			break;
		}
	}
	Out.push_back(u'"');
}

void JsonPrivate::AppendNumber(std::u16string& Out, double Value)
{
	// Without this test std::to_chars would write inf or nan, which a JSON parser rejects.
	if (!std::isfinite(Value))
	{
		Out.append(u"null");
		return;
	}
	constexpr double ExactIntegerLimit = 9007199254740992.0; // 2^53
	// Within this limit the cast to int64 is exact. It also keeps whole numbers free of exponents:
	// 100000.0 becomes 100000, where to_chars alone would pick the shorter 1e+05.
	if (std::trunc(Value) == Value && std::fabs(Value) <= ExactIntegerLimit)
	{
		AppendInteger(Out, static_cast<int64>(Value));
		return;
	}
	char Buffer[64];
	// No terminator is written; Result.ptr marks the end of the digits.
	const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	AppendAscii(Out, Buffer, Result.ptr);
}

void JsonPrivate::AppendInteger(std::u16string& Out, int64 Value)
{
	// The longest int64, -9223372036854775808, takes 20 characters.
	char Buffer[24];
	const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	AppendAscii(Out, Buffer, Result.ptr);
}

// Kept apart from AppendInteger because values above the int64 maximum would turn negative there.
void JsonPrivate::AppendUnsigned(std::u16string& Out, uint64 Value)
{
	char Buffer[24];
	const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	AppendAscii(Out, Buffer, Result.ptr);
}
