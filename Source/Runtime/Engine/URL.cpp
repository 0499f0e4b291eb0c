#include "Engine/URL.h"

namespace
{
FString OptionKey(const FString& Option)
{
	FString Key;
	return Option.Split(TEXT("="), &Key, nullptr) ? Key : Option;
}

// "host[:port]" as the first part of a URL: it is not a path and looks like an address.
bool LooksLikeHost(const FString& Part)
{
	return !Part.IsEmpty() && Part[0] != u'/' && (Part.Contains(TEXT(".")) || Part.Contains(TEXT(":")) || Part == TEXT("localhost"));
}
} // namespace

FURL::FURL(const TCHAR* LocalMap) : Map(LocalMap ? LocalMap : TEXT(""))
{
}

FURL::FURL(const FURL* Base, const TCHAR* TextURL, ETravelType Type)
{
	if (Base && Type == TRAVEL_Relative)
	{
		Protocol = Base->Protocol;
		Host = Base->Host;
		Port = Base->Port;
		Map = Base->Map;
		Portal = Base->Portal;
	}
	FString Text = FString(TextURL ? TextURL : TEXT("")).TrimStartAndEnd();

	FString PortalPart;
	if (Text.Split(TEXT("#"), &Text, &PortalPart))
	{
		Portal = PortalPart;
	}
	TArray<FString> Parts;
	Text.ParseIntoArray(Parts, TEXT("?"), false);
	FString Address = Parts.IsEmpty() ? FString() : Parts[0];
	for (int32 Index = 1; Index < Parts.Num(); ++Index)
	{
		if (Parts[Index].IsEmpty())
		{
			bValid = false;
			continue;
		}
		AddOption(*Parts[Index]);
	}

	FString Rest;
	if (Address.Split(TEXT("://"), &Protocol, &Rest))
	{
		Address = Rest;
	}
	FString HostPart = Address;
	FString MapPart;
	const int32 Slash = Address.Find(TEXT("/"), ESearchCase::CaseSensitive);
	if (Slash != INDEX_NONE)
	{
		HostPart = Address.Left(Slash);
		MapPart = Address.Mid(Slash);
	}
	if (LooksLikeHost(HostPart))
	{
		FString PortText;
		if (HostPart.Split(TEXT(":"), &Host, &PortText, ESearchCase::CaseSensitive, ESearchDir::FromEnd))
		{
			int32 ParsedPort = 0;
			if (LexTryParseString(ParsedPort, *PortText) && ParsedPort > 0 && ParsedPort < 65536)
			{
				Port = ParsedPort;
			}
			else
			{
				bValid = false;
			}
		}
		else
		{
			Host = HostPart;
		}
		if (!MapPart.IsEmpty())
		{
			Map = MapPart;
		}
	}
	else if (!Address.IsEmpty())
	{
		Map = Address;
	}
}

void FURL::AddOption(const TCHAR* Str)
{
	const FString Option(Str ? Str : TEXT(""));
	if (Option.IsEmpty())
	{
		return;
	}
	const FString Key = OptionKey(Option);
	for (FString& Existing : Op)
	{
		if (OptionKey(Existing) == Key)
		{
			Existing = Option;
			return;
		}
	}
	Op.Add(Option);
}

void FURL::RemoveOption(const TCHAR* Key)
{
	const FString Wanted(Key ? Key : TEXT(""));
	Op.RemoveAll([&Wanted](const FString& Option) { return OptionKey(Option) == Wanted; });
}

bool FURL::HasOption(const TCHAR* Test) const
{
	const FString Wanted(Test ? Test : TEXT(""));
	return Op.ContainsByPredicate([&Wanted](const FString& Option) { return OptionKey(Option) == Wanted; });
}

const TCHAR* FURL::GetOption(const TCHAR* Match, const TCHAR* Default) const
{
	const FString Prefix(Match ? Match : TEXT(""));
	for (const FString& Option : Op)
	{
		if (Option.StartsWith(Prefix))
		{
			return *Option + Prefix.Len();
		}
	}
	return Default;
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
	return Port == DefaultPort ? Host : FString::Printf(TEXT("%s:%d"), *Host, Port);
}

FString FURL::ToString(bool bFullyQualified) const
{
	FString Result;
	if (bFullyQualified && Protocol != TEXT("unreal"))
	{
		Result += Protocol + TEXT("://");
	}
	if (!Host.IsEmpty())
	{
		Result += GetHostPortString();
	}
	Result += Map;
	Result += OptionsString();
	if (!Portal.IsEmpty())
	{
		Result += TEXT("#") + Portal;
	}
	return Result;
}
