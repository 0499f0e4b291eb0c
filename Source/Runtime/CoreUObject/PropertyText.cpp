/*
 * Scans and writes the text form of property values. The readers take a cursor and return the
 * position after what they consumed, so calls can be chained, and those that can meet malformed
 * text return null for it. The Parse functions instead take a whole, already extracted string and
 * accept it only if all of it forms a value.
 */
#include "CoreUObject/PropertyText.h"

#include "CoreUObject/ObjectFlags.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace PropertyText
{
// A null cursor passes through unchanged, as does one already at the end of the text.
const TCHAR* SkipWhitespace(const TCHAR* Buffer)
{
	while (Buffer && *Buffer && FChar::IsWhitespace(*Buffer))
	{
		++Buffer;
	}
	return Buffer;
}

// Escapes just the characters that ReadQuoted turns back, so text written here reads back the
// same.
void AppendQuoted(FString& Out, const FString& Value)
{
	Out += TCHAR('"');
	for (int32 Index = 0; Index < Value.Len(); ++Index)
	{
		const TCHAR C = Value[Index];
		switch (C)
		{
		case TCHAR('"'):
			Out += TEXT("\\\"");
			break;
		case TCHAR('\\'):
			Out += TEXT("\\\\");
			break;
		case TCHAR('\n'):
			Out += TEXT("\\n");
			break;
		case TCHAR('\r'):
			Out += TEXT("\\r");
			break;
		case TCHAR('\t'):
			Out += TEXT("\\t");
			break;
		default:
			Out += C;
		}
	}
	Out += TCHAR('"');
}

const TCHAR* ReadQuoted(const TCHAR* Buffer, FString& Out)
{
	if (!Buffer || *Buffer != TCHAR('"'))
	{
		return nullptr;
	}
	++Buffer;
	FString Result;
	while (*Buffer && *Buffer != TCHAR('"'))
	{
		// The test of Buffer[1] keeps a backslash at the very end of the text from stepping the
		// cursor past the terminator.
		if (*Buffer == TCHAR('\\') && Buffer[1])
		{
			++Buffer;
			switch (*Buffer)
			{
			case TCHAR('n'):
				Result += TCHAR('\n');
				break;
			case TCHAR('r'):
				Result += TCHAR('\r');
				break;
			case TCHAR('t'):
				Result += TCHAR('\t');
				break;
			default:
				Result += *Buffer;
			}
			++Buffer;
			continue;
		}
		Result += *Buffer++;
	}
	if (*Buffer != TCHAR('"'))
	{
		return nullptr;
	}
	// Out is assigned only once the closing quote is found, so a failed read leaves it as it was.
	Out = Result;
	return Buffer + 1;
}

// With bDelimited, "(X=1,Y=2),Z=3" yields "(X=1,Y=2)": the first comma is at depth 1 and is passed
// over, the second is at depth 0 and stops the scan. The cursor is left on the delimiter for the
// caller.
const TCHAR* ReadUnquoted(const TCHAR* Buffer, FString& Out, bool bDelimited)
{
	Buffer = SkipWhitespace(Buffer);
	const TCHAR* Start = Buffer;
	int32 Depth = 0;
	// Holds the quote character that opened the current quoted part, or 0 outside one; commas and
	// parentheses inside it are plain text.
	TCHAR Quote = 0;
	while (*Buffer)
	{
		const TCHAR C = *Buffer;
		if (Quote)
		{
			if (C == Quote)
			{
				Quote = 0;
			}
		}
		else if (C == TCHAR('\'') || C == TCHAR('"'))
		{
			Quote = C;
		}
		else if (C == TCHAR('('))
		{
			++Depth;
		}
		else if (C == TCHAR(')'))
		{
			if (Depth == 0 && bDelimited)
			{
				break;
			}
			--Depth;
		}
		else if (C == TCHAR(',') && Depth == 0 && bDelimited)
		{
			break;
		}
		++Buffer;
	}
	Out = FString(Start, static_cast<int32>(Buffer - Start)).TrimStartAndEnd();
	return Buffer;
}

const TCHAR* ReadStringValue(const TCHAR* Buffer, FString& Out, int32 PortFlags)
{
	Buffer = SkipWhitespace(Buffer);
	if (*Buffer == TCHAR('"'))
	{
		return ReadQuoted(Buffer, Out);
	}
	return ReadUnquoted(Buffer, Out, (PortFlags & PPF_Delimited) != 0);
}

const TCHAR* SkipValue(const TCHAR* Buffer)
{
	FString Ignored;
	Buffer = SkipWhitespace(Buffer);
	if (*Buffer == TCHAR('"'))
	{
		return ReadQuoted(Buffer, Ignored);
	}
	int32 Depth = 0;
	const TCHAR* Cursor = Buffer;
	while (*Cursor)
	{
		if (*Cursor == TCHAR('"'))
		{
			Cursor = ReadQuoted(Cursor, Ignored);
			if (!Cursor)
			{
				return nullptr;
			}
			// ReadQuoted already moved past the closing quote, so the increment at the bottom must
			// be skipped.
			continue;
		}
		if (*Cursor == TCHAR('('))
		{
			++Depth;
		}
		else if (*Cursor == TCHAR(')'))
		{
			if (Depth == 0)
			{
				break;
			}
			--Depth;
		}
		else if (*Cursor == TCHAR(',') && Depth == 0)
		{
			break;
		}
		++Cursor;
	}
	// Reaching the end with a parenthesis still open is the unbalanced case.
	return Depth == 0 ? Cursor : nullptr;
}

const TCHAR* ReadIdentifier(const TCHAR* Buffer, FString& Out)
{
	Buffer = SkipWhitespace(Buffer);
	const TCHAR* Start = Buffer;
	while (*Buffer && (FChar::IsAlnum(*Buffer) || *Buffer == TCHAR('_')))
	{
		++Buffer;
	}
	Out = FString(Start, static_cast<int32>(Buffer - Start));
	return Buffer;
}

namespace
{
std::string Narrow(const FString& Text)
{
	return Text.TrimStartAndEnd().ToUtf8();
}
} // namespace

bool ParseSigned(const FString& Text, int64& Out)
{
	const std::string Value = Narrow(Text);
	if (Value.empty())
	{
		return false;
	}
	// The base is chosen here rather than left to strtoll, so "010" is ten and not octal eight.
	const bool bHex = Value.size() > 2 && Value[0] == '0' && (Value[1] == 'x' || Value[1] == 'X');
	// strtoll sets errno on overflow but does not clear it on success, so a stale value would
	// reject good text.
	errno = 0;
	char* End = nullptr;
	const long long Parsed = std::strtoll(Value.c_str(), &End, bHex ? 16 : 10);
	// End must reach the last character, which rejects text such as "12abc".
	if (errno != 0 || End != Value.c_str() + Value.size())
	{
		return false;
	}
	Out = Parsed;
	return true;
}

bool ParseUnsigned(const FString& Text, uint64& Out)
{
	const std::string Value = Narrow(Text);
	// strtoull accepts a minus sign and wraps the result, turning "-1" into the largest value, so
	// the sign is refused first.
	if (Value.empty() || Value[0] == '-')
	{
		return false;
	}
	const bool bHex = Value.size() > 2 && Value[0] == '0' && (Value[1] == 'x' || Value[1] == 'X');
	errno = 0;
	char* End = nullptr;
	const unsigned long long Parsed = std::strtoull(Value.c_str(), &End, bHex ? 16 : 10);
	if (errno != 0 || End != Value.c_str() + Value.size())
	{
		return false;
	}
	Out = Parsed;
	return true;
}

bool ParseFloating(const FString& Text, double& Out)
{
	std::string Value = Narrow(Text);
	if (!Value.empty() && (Value.back() == 'f' || Value.back() == 'F'))
	{
		Value.pop_back();
	}
	if (Value.empty())
	{
		return false;
	}
	errno = 0;
	char* End = nullptr;
	const double Parsed = std::strtod(Value.c_str(), &End);
	if (End != Value.c_str() + Value.size())
	{
		return false;
	}
	Out = Parsed;
	return true;
}

bool ParseBool(const FString& Text, bool& Out)
{
	const FString Value = Text.TrimStartAndEnd();
	static const TCHAR* const TrueWords[] = {TEXT("true"), TEXT("yes"), TEXT("on"), TEXT("1")};
	static const TCHAR* const FalseWords[] = {TEXT("false"), TEXT("no"), TEXT("off"), TEXT("0")};
	for (const TCHAR* Word : TrueWords)
	{
		if (Value.Equals(FString(Word), ESearchCase::IgnoreCase))
		{
			Out = true;
			return true;
		}
	}
	for (const TCHAR* Word : FalseWords)
	{
		if (Value.Equals(FString(Word), ESearchCase::IgnoreCase))
		{
			Out = false;
			return true;
		}
	}
	return false;
}
} // namespace PropertyText
