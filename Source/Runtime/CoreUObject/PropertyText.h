#pragma once

#include "Core/String.h"

// Reading and writing the text form of property values.
namespace PropertyText
{
const TCHAR* SkipWhitespace(const TCHAR* Buffer);
// "text" with \" \\ \n \r \t escapes.
void AppendQuoted(FString& Out, const FString& Value);
// Reads a quoted string starting at Buffer's '"'; null when it is not closed.
const TCHAR* ReadQuoted(const TCHAR* Buffer, FString& Out);
// An unquoted value: inside delimited text up to the next ',' or ')' outside parentheses and quotes; otherwise the
// rest of the text. White space around it is dropped.
const TCHAR* ReadUnquoted(const TCHAR* Buffer, FString& Out, bool bDelimited);
// A string value, quoted or not.
const TCHAR* ReadStringValue(const TCHAR* Buffer, FString& Out, int32 PortFlags);
// Skips one value (balanced parentheses, quoted parts) without reading it; null on unbalanced text.
const TCHAR* SkipValue(const TCHAR* Buffer);
// A field name: letters, digits and '_'.
const TCHAR* ReadIdentifier(const TCHAR* Buffer, FString& Out);

// Whole-text number parsing (decimal, 0x hex for integers, a trailing 'f' allowed for floats).
bool ParseSigned(const FString& Text, int64& Out);
bool ParseUnsigned(const FString& Text, uint64& Out);
bool ParseFloating(const FString& Text, double& Out);
// True/False, Yes/No, On/Off, 1/0 in any letter case.
bool ParseBool(const FString& Text, bool& Out);
} // namespace PropertyText
