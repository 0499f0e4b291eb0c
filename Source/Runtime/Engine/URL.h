#pragma once

#include "Core/Array.h"
#include "Core/String.h"

// How a travel URL combines with the current one.
enum ETravelType : uint8
{
	TRAVEL_Absolute,
	TRAVEL_Partial,
	TRAVEL_Relative,
};

// A travel address: [host[:port]][/map][?option[=value]...][#portal], e.g.
// "127.0.0.1:7777/Game/_Game/Maps/Lvl_0_Lobby?password=abc?Name=Ann". A URL without a host names a local map.
struct FURL
{
	static constexpr int32 DefaultPort = 7777;

	FString Protocol = TEXT("unreal");
	FString Host;
	int32 Port = DefaultPort;
	FString Map;
	// Options in order, each "Key" or "Key=Value".
	TArray<FString> Op;
	FString Portal;
	// False when the text could not be read (a bad port, an empty option).
	bool bValid = true;

	FURL() = default;
	// A local map name, no options.
	explicit FURL(const TCHAR* LocalMap);
	// Reads TextURL; a relative one keeps the host of Base and (without a map) its map.
	FURL(const FURL* Base, const TCHAR* TextURL, ETravelType Type);

	bool IsLocalInternal() const { return Host.IsEmpty(); }
	bool IsInternal() const { return Protocol == TEXT("unreal"); }

	// Replaces an option with the same key, or adds it.
	void AddOption(const TCHAR* Str);
	void RemoveOption(const TCHAR* Key);
	// Key present (as "Key" or "Key=...").
	bool HasOption(const TCHAR* Test) const;
	// The value after "Key=" (Match includes the "="), or Default.
	const TCHAR* GetOption(const TCHAR* Match, const TCHAR* Default) const;

	// The options as "?a=1?b".
	FString OptionsString() const;
	FString GetHostPortString() const;
	FString ToString(bool bFullyQualified = false) const;
};
