#pragma once

#include "Core/Array.h"
#include "Core/String.h"

// A travel address: [protocol://][host[:port]][/map][?option[=value]...][#portal], for example
// "127.0.0.1:7777?password=abc?EncryptionToken=xyz" or "/Game/Maps/Menu?listen". A bare word without a dot or
// colon is a map name, as in the engine; an address with a malformed port or host is not valid.
struct FURL
{
	static constexpr int32 DefaultPort = 7777;

	FString Protocol{TEXT("unreal")};
	FString Host;
	int32 Port = DefaultPort;
	FString Map;
	// Options without their '?', in order: "password=abc", "listen".
	TArray<FString> Op;
	FString Portal;
	bool Valid = true;

	FURL() = default;
	explicit FURL(const TCHAR* Text);
	explicit FURL(const FString& Text) : FURL(*Text) {}

	// The value after Match (usually "Key=") of the first option that starts with it, ignoring case; Default when
	// there is none. The pointer lives as long as this URL is unchanged.
	const TCHAR* GetOption(const TCHAR* Match, const TCHAR* Default) const;
	// True for an option "Test" or "Test=...", ignoring case.
	bool HasOption(const TCHAR* Test) const;
	// Adds "Key" or "Key=Value", replacing an option with the same key.
	void AddOption(const TCHAR* Option);
	void RemoveOption(const TCHAR* Key);

	// "?a=b?c", the form a login passes on as its options.
	FString OptionsString() const;
	// "host:port".
	FString GetHostPortString() const;
	// The whole address in the form above (the protocol only when bFullyQualified).
	FString ToString(bool bFullyQualified = false) const;
	// ToString with the values of the secret options (the server password and the encryption token) replaced by
	// "<hidden>", the only form in which a travel address may be logged or shown.
	FString ToStringForLog() const;
};
