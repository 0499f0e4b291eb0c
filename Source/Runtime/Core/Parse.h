#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"

// Reading switches and key values from command lines and similar text. Matches ignore ASCII letter case, and text
// inside double quotes is never taken for a switch or a key.
struct FParse
{
	// True when Stream holds "-Switch" or "/Switch" as a whole token.
	static bool Param(const TCHAR* Stream, const TCHAR* Switch);

	// Finds Match (usually "Key=") at the start of a word and reads the value after it: a quoted value runs to the
	// closing quote (quotes removed); otherwise it ends at the first blank, or also at ',' and ')' when
	// bShouldStopOnSeparator. False when Match is absent.
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator = true);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FName& Name);
	// The numeric forms are false, leaving the output unchanged, also when the value is not a number of that type,
	// so "-Port=abc" is not read as 0.
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int64& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, float& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, double& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, bool& Value) { return Bool(Stream, Match, Value); }

	// Reads "true/false", "yes/no", "on/off" or an integer (non-zero is true) after Match; false when Match is absent
	// or the value is none of these.
	static bool Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff);

	// Reads the next blank-separated token and advances Str past it. A token that starts with a quote is read to the
	// closing quote, without the quotes; inside an unquoted token a quoted part keeps its quotes and its blanks
	// (-Key="a b" is one token). With bUseEscape, \" inside quotes is a literal quote. False when no token is left.
	static bool Token(const TCHAR*& Str, FString& Arg, bool bUseEscape = false);
	static FString Token(const TCHAR*& Str, bool bUseEscape = false);
};
