/*
 * Scans text in two ways. Value and its typed forms use FindMatch to locate a key anywhere outside
 * quotes and then read what follows, while Param and Token walk the text token by token through
 * ReadToken. Numbers and booleans are first read as text and then converted by ParseNumber.
 */
#include "Core/Parse.h"

namespace
{
bool IsIdentifierChar(TCHAR C)
{
	return FChar::IsAlnum(C) || C == u'_';
}

// The position just after the first Match that starts a word and lies outside double quotes.
const TCHAR* FindMatch(const TCHAR* Stream, const TCHAR* Match)
{
	if (!Stream || !Match || !*Match)
	{
		return nullptr;
	}
	const int32 MatchLen = FCString::Strlen(Match);
	bool bInQuotes = false;
	for (const TCHAR* Cursor = Stream; *Cursor; ++Cursor)
	{
		if (*Cursor == u'"')
		{
			bInQuotes = !bInQuotes;
			continue;
		}
		if (bInQuotes)
		{
			continue;
		}
		// "Port=" is found in "-Port=7777", as '-' is no identifier character, but not in
		// "ViewPort=1".
		const bool bWordStart = Cursor == Stream || !IsIdentifierChar(Cursor[-1]);
		if (bWordStart && FCString::Strnicmp(Cursor, Match, MatchLen) == 0)
		{
			return Cursor + MatchLen;
		}
	}
	return nullptr;
}

// Reads one blank-separated token; see FParse::Token. bKeepLeadingQuote leaves a leading quote in place, so callers
// can tell a quoted token from a switch.
bool ReadToken(const TCHAR*& Str, FString& Arg, bool bUseEscape, bool bKeepLeadingQuote)
{
	Arg.Reset();
	if (!Str)
	{
		return false;
	}
	while (FChar::IsWhitespace(*Str))
	{
		++Str;
	}
	if (!*Str)
	{
		return false;
	}
	if (*Str == u'"')
	{
		if (bKeepLeadingQuote)
		{
			Arg += *Str;
		}
		++Str;
		// The token ends at the closing quote even when text follows directly: "a"b is read as a,
		// then b. An unclosed quote runs to the end of the text.
		while (*Str && *Str != u'"')
		{
			if (bUseEscape && *Str == u'\\' && Str[1] == u'"')
			{
				// Steps over the backslash, so the next line appends the quote as plain text
				// instead of ending the token.
				++Str;
			}
			Arg += *Str++;
		}
		if (*Str == u'"')
		{
			if (bKeepLeadingQuote)
			{
				Arg += *Str;
			}
			++Str;
		}
		return true;
	}
	bool bInQuotes = false;
	while (*Str && (bInQuotes || !FChar::IsWhitespace(*Str)))
	{
		if (bInQuotes && bUseEscape && *Str == u'\\' && Str[1] == u'"')
		{
			// Here the backslash is kept. The quote after it is appended below without passing the
			// toggle, so the quoted part stays open.
			Arg += *Str++;
		}
		else if (*Str == u'"')
		{
			bInQuotes = !bInQuotes;
		}
		Arg += *Str++;
	}
	return true;
}

template <typename NumberType>
bool ParseNumber(const TCHAR* Stream, const TCHAR* Match, NumberType& OutValue)
{
	// The default separators apply, so "Size=3,Next=4" gives the text "3" for "Size=".
	FString Text;
	if (!FParse::Value(Stream, Match, Text))
	{
		return false;
	}
	return LexTryParseString(OutValue, *Text);
}
} // namespace

bool FParse::Param(const TCHAR* Stream, const TCHAR* Switch)
{
	if (!Stream || !Switch || !*Switch)
	{
		return false;
	}
	FString Token;
	const TCHAR* Cursor = Stream;
	while (ReadToken(Cursor, Token, false, true))
	{
		// Token[0] exists because a leading quote is kept, which leaves no token empty. It also
		// makes "-Switch" in quotes start with a quote and so not count as a switch.
		if ((Token[0] == u'-' || Token[0] == u'/') && FCString::Stricmp(*Token + 1, Switch) == 0)
		{
			return true;
		}
	}
	return false;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator)
{
	const TCHAR* Cursor = FindMatch(Stream, Match);
	if (!Cursor)
	{
		return false;
	}
	FString Result;
	if (*Cursor == u'"')
	{
		for (++Cursor; *Cursor && *Cursor != u'"'; ++Cursor)
		{
			Result += *Cursor;
		}
	}
	else
	{
		for (; *Cursor && !FChar::IsWhitespace(*Cursor); ++Cursor)
		{
			// In "(Name=Wall,Size=3)" this yields "Wall" for "Name=" and "3" for "Size=".
			if (bShouldStopOnSeparator && (*Cursor == u',' || *Cursor == u')'))
			{
				break;
			}
			Result += *Cursor;
		}
	}
	// Written only once a match was found. A key with nothing after it still succeeds, with an
	// empty value.
	Value = std::move(Result);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FName& Name)
{
	FString Text;
	if (!Value(Stream, Match, Text))
	{
		return false;
	}
	Name = FName(Text);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& Value) { return ParseNumber(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value) { return ParseNumber(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int64& Value) { return ParseNumber(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& Value) { return ParseNumber(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, double& Value) { return ParseNumber(Stream, Match, Value); }

bool FParse::Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff)
{
	return ParseNumber(Stream, Match, OnOff);
}

bool FParse::Token(const TCHAR*& Str, FString& Arg, bool bUseEscape)
{
	return ReadToken(Str, Arg, bUseEscape, false);
}

FString FParse::Token(const TCHAR*& Str, bool bUseEscape)
{
	FString Arg;
	ReadToken(Str, Arg, bUseEscape, false);
	// An empty result can mean an empty quoted token or the end of the text; the overload above
	// tells them apart.
	return Arg;
}
