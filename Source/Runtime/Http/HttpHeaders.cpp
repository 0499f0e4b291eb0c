/*
 * Checks header names and values one character at a time, and turns header maps into text. Append
 * does no checking of its own, so callers must validate the name and value first.
 */
#include "Http/HttpHeaders.h"

namespace HttpHeaders
{
bool IsValidName(const FString& Name)
{
	if (Name.IsEmpty())
	{
		return false;
	}
	for (const TCHAR C : Name.View())
	{
		const bool bSymbol = C == u'!' || C == u'#' || C == u'$' || C == u'%' || C == u'&' || C == u'\'' || C == u'*' ||
							 C == u'+' || C == u'-' || C == u'.' || C == u'^' || C == u'_' || C == u'`' || C == u'|' || C == u'~';
		if (!FChar::IsAlnum(C) && !bSymbol)
		{
			return false;
		}
	}
	return true;
}

bool IsValidValue(const FString& Value)
{
	for (const TCHAR C : Value.View())
	{
		if ((C < 0x20 && C != u'\t') || C == 0x7F)
		{
			return false;
		}
	}
	return true;
}

TArray<FString> ToLines(const TMap<FString, FString>& Headers)
{
	TArray<FString> Lines;
	for (const auto& Pair : Headers)
	{
		Lines.Add(Pair.Key + TEXT(": ") + Pair.Value);
	}
	return Lines;
}

void Append(TMap<FString, FString>& Headers, const FString& Name, const FString& Value)
{
	// An empty stored value is replaced instead of joined: "" then "b" gives "b", not ", b", while
	// "a" then "b" gives "a, b".
	if (FString* Existing = Headers.Find(Name))
	{
		*Existing = Existing->IsEmpty() ? Value : *Existing + TEXT(", ") + Value;
		return;
	}
	Headers.Add(Name, Value);
}
} // namespace HttpHeaders
