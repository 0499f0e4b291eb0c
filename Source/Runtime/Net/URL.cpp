/*
 * Parses a travel address into its parts, edits its options and writes it back as text. The
 * constructor cuts parts off in a fixed order: portal, options, protocol, then host and map.
 * Options stay as plain "Key=Value" strings in Op, which the option methods search without regard
 * to case.
 */
#include "Net/URL.h"

namespace
{
bool IsHostCharacter(TCHAR Character)
{
	return FChar::IsAlnum(Character) || Character == u'.' || Character == u'-' || Character == u'_';
}

// The key of an option: the text before '=' (all of it when there is none).
FString OptionKey(const FString& Option)
{
	int32 Equals = INDEX_NONE;
	return Option.FindChar(u'=', Equals) ? Option.Left(Equals) : Option;
}

bool ParsePort(const FString& Text, int32& OutPort)
{
	// At most five digits keeps the number far from overflow. OutPort is written only on success.
	if (Text.IsEmpty() || Text.Len() > 5)
	{
		return false;
	}
	for (const TCHAR Character : Text.View())
	{
		if (!FChar::IsDigit(Character))
		{
			return false;
		}
	}
	const int32 Value = FCString::Atoi(*Text);
	if (Value < 1 || Value > 65535)
	{
		return false;
	}
	OutPort = Value;
	return true;
}
} // namespace

FURL::FURL(const TCHAR* Text)
{
	FString Rest = FString(Text ? Text : TEXT("")).TrimStartAndEnd();

	FString Before;
	FString After;
	if (Rest.Split(TEXT("#"), &Before, &After, ESearchCase::CaseSensitive, ESearchDir::FromEnd))
	{
		Portal = After;
		Rest = Before;
	}
	// Options go before the protocol and the map are looked for, so a "://" or "/" inside an
	// option is not taken for either.
	if (Rest.Split(TEXT("?"), &Before, &After, ESearchCase::CaseSensitive))
	{
		After.ParseIntoArray(Op, TEXT("?"), true);
		Rest = Before;
	}
	if (Rest.Split(TEXT("://"), &Before, &After, ESearchCase::CaseSensitive))
	{
		Protocol = Before;
		Rest = After;
	}
	if (Rest.IsEmpty() || Rest.StartsWith(TEXT("/")))
	{
		Map = Rest;
		return;
	}

	FString HostPort = Rest;
	if (Rest.Split(TEXT("/"), &Before, &After, ESearchCase::CaseSensitive))
	{
		HostPort = Before;
		Map = TEXT("/") + After;
	}
	int32 Colon = INDEX_NONE;
	const bool bLooksLikeHost = HostPort.FindChar(u':', Colon) || HostPort.Contains(TEXT(".")) ||
								HostPort.Equals(FString(TEXT("localhost")), ESearchCase::IgnoreCase);
	// A bare "server" is a map, but in "server/Game" the path that follows makes it a host.
	if (!bLooksLikeHost && Map.IsEmpty())
	{
		Map = HostPort;
		return;
	}
	if (Colon != INDEX_NONE)
	{
		// A bad port leaves Port at its default and clears Valid.
		Valid = ParsePort(HostPort.RightChop(Colon + 1), Port);
		HostPort = HostPort.Left(Colon);
	}
	Host = HostPort;
	for (const TCHAR Character : Host.View())
	{
		Valid = Valid && IsHostCharacter(Character);
	}
	// Catches ":7777", which has a port but no host.
	Valid = Valid && !Host.IsEmpty();
}

const TCHAR* FURL::GetOption(const TCHAR* Match, const TCHAR* Default) const
{
	const FString Prefix(Match ? Match : TEXT(""));
	for (const FString& Option : Op)
	{
		if (Option.StartsWith(Prefix, ESearchCase::IgnoreCase))
		{
			// Points into the stored option: "password=" on "Password=abc" gives "abc".
			return *Option + Prefix.Len();
		}
	}
	return Default;
}

bool FURL::HasOption(const TCHAR* Test) const
{
	const FString Key(Test ? Test : TEXT(""));
	// Compares whole keys, unlike GetOption: "listen" does not match "listener".
	return Op.ContainsByPredicate([&Key](const FString& Option) { return OptionKey(Option).Equals(Key, ESearchCase::IgnoreCase); });
}

void FURL::AddOption(const TCHAR* Option)
{
	// Copied before the removal, since Option may point into Op. A replaced option moves to the
	// end.
	const FString NewOption(Option ? Option : TEXT(""));
	if (NewOption.IsEmpty())
	{
		return;
	}
	RemoveOption(*OptionKey(NewOption));
	Op.Add(NewOption);
}

void FURL::RemoveOption(const TCHAR* Key)
{
	const FString Wanted(Key ? Key : TEXT(""));
	Op.RemoveAll([&Wanted](const FString& Option) { return OptionKey(Option).Equals(Wanted, ESearchCase::IgnoreCase); });
}

FString FURL::OptionsString() const
{
	FString Result;
	for (const FString& Option : Op)
	{
		Result += TEXT("?");
		Result += Option;
	}
	return Result;
}

FString FURL::GetHostPortString() const
{
	return FString::Printf(TEXT("%s:%d"), *Host, Port);
}

FString FURL::ToString(bool bFullyQualified) const
{
	FString Result;
	if (bFullyQualified)
	{
		Result = Protocol + TEXT("://");
	}
	if (!Host.IsEmpty())
	{
		Result += GetHostPortString();
	}
	Result += Map;
	Result += OptionsString();
	if (!Portal.IsEmpty())
	{
		Result += TEXT("#");
		Result += Portal;
	}
	return Result;
}

FString FURL::ToStringForLog() const
{
	static const TCHAR* const SecretKeys[] = {TEXT("password"), TEXT("EncryptionToken")};
	// Works on a copy, so this URL keeps its values.
	FURL Redacted = *this;
	for (FString& Option : Redacted.Op)
	{
		for (const TCHAR* Key : SecretKeys)
		{
			const FString Prefix = FString(Key) + TEXT("=");
			if (Option.StartsWith(Prefix, ESearchCase::IgnoreCase))
			{
				// Keeps the key as it was typed: "Password=abc" becomes "Password=<hidden>".
				Option = Option.Left(Prefix.Len()) + TEXT("<hidden>");
			}
		}
	}
	return Redacted.ToString();
}
