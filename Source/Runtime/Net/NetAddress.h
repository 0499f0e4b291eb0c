#pragma once

#include "Core/String.h"
#include "Core/TypeHash.h"

// An IPv4 address and port, both in host order. The in-process network uses the same form for its endpoints.
struct FNetAddress
{
	uint32 Ip = 0;
	uint16 Port = 0;

	constexpr FNetAddress() = default;
	constexpr FNetAddress(uint32 InIp, uint16 InPort) : Ip(InIp), Port(InPort) {}

	static constexpr uint32 LoopbackIp = 0x7F000001;
	static FNetAddress Loopback(uint16 InPort) { return FNetAddress(LoopbackIp, InPort); }

	// "a.b.c.d" or "localhost", with an optional ":port"; false, leaving OutAddress alone, for anything else.
	// Names are not looked up: this layer only ever talks to numeric or loopback addresses.
	static bool Parse(const FString& Text, FNetAddress& OutAddress);

	bool IsValid() const { return Port != 0; }
	// "a.b.c.d:port".
	FString ToString() const;
	// "a.b.c.d", the address a login reports.
	FString ToIpString() const;

	bool operator==(const FNetAddress& Other) const { return Ip == Other.Ip && Port == Other.Port; }
	bool operator!=(const FNetAddress& Other) const { return !(*this == Other); }
};

inline uint32 GetTypeHash(const FNetAddress& Address)
{
	return HashCombine(GetTypeHash(Address.Ip), GetTypeHash(static_cast<uint32>(Address.Port)));
}
