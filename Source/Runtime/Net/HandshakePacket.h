#pragma once

#include "Core/Array.h"
#include "Net/NetAddress.h"

// The four connectionless datagrams that come before a connection exists. The server answers a request with a
// challenge holding a cookie (a keyed hash of the client's address, its nonce and the time) and keeps nothing;
// only a response that returns a fresh, matching cookie from the same address makes it create a connection.
// Requests and responses are padded so that no reply is ever larger than the datagram that caused it.
namespace HandshakePacket
{
constexpr int32 RequestBytes = 64;
constexpr int32 ChallengeBytes = 29;
constexpr int32 ResponseBytes = 64;
constexpr int32 AckBytes = 9;
constexpr int32 CookieBytes = 16;
constexpr uint32 TransportVersion = 1;

struct FChallenge
{
	uint64 ClientNonce = 0;
	uint32 Timestamp = 0;
	uint8 Cookie[CookieBytes] = {};
};

TArray<uint8> MakeRequest(uint64 ClientNonce);
TArray<uint8> MakeChallenge(const FChallenge& Challenge);
TArray<uint8> MakeResponse(const FChallenge& Challenge);
TArray<uint8> MakeAck(uint64 ClientNonce);

// Each parser checks the kind byte, the exact size and (for client datagrams) the magic and version.
bool ParseRequest(const uint8* Data, int32 NumBytes, uint64& OutClientNonce);
bool ParseChallenge(const uint8* Data, int32 NumBytes, FChallenge& OutChallenge);
bool ParseResponse(const uint8* Data, int32 NumBytes, FChallenge& OutChallenge);
bool ParseAck(const uint8* Data, int32 NumBytes, uint64& OutClientNonce);
} // namespace HandshakePacket

// The server's cookie key: random per server run, so cookies of an earlier run are worthless.
class FHandshakeCookies
{
public:
	// How long a challenge may be answered.
	static constexpr double LifetimeSeconds = 10.0;

	FHandshakeCookies();

	HandshakePacket::FChallenge MakeChallenge(const FNetAddress& Client, uint64 ClientNonce, double Now) const;
	bool IsValid(const FNetAddress& Client, const HandshakePacket::FChallenge& Challenge, double Now) const;

private:
	void ComputeCookie(const FNetAddress& Client, uint64 ClientNonce, uint32 Timestamp, uint8 OutCookie[HandshakePacket::CookieBytes]) const;

	uint8 Secret[32];
};
