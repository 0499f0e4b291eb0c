/*
 * Builds and parses the handshake datagrams and makes the cookies that let a server check a client
 * without storing anything about it. The client's nonce runs through all four datagrams; the
 * challenge adds a timestamp and cookie, which the response carries back. The parsers check form
 * alone, so a parsed response still has to pass FHandshakeCookies::IsValid, which recomputes the
 * cookie from the sender's address and the returned fields. Making and checking must use the same
 * FHandshakeCookies object and the same clock.
 */
#include "Net/HandshakePacket.h"

#include "Net/PacketHeader.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cmath>
#include <cstring>

namespace
{
const uint8 Magic[4] = {'O', 'S', 'T', 'R'};

// Shifts put the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02
// 01.
void PutU32(uint8* Out, uint32 Value)
{
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Out[Index] = static_cast<uint8>(Value >> (8 * Index));
	}
}

void PutU64(uint8* Out, uint64 Value)
{
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Out[Index] = static_cast<uint8>(Value >> (8 * Index));
	}
}

uint32 GetU32(const uint8* In)
{
	uint32 Value = 0;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Value |= static_cast<uint32>(In[Index]) << (8 * Index);
	}
	return Value;
}

uint64 GetU64(const uint8* In)
{
	uint64 Value = 0;
	for (int32 Index = 0; Index < 8; ++Index)
	{
		// Widening before the shift matters: a uint8 would be promoted to int, too narrow for
		// shifts of up to 56.
		Value |= static_cast<uint64>(In[Index]) << (8 * Index);
	}
	return Value;
}

bool HasKindAndSize(const uint8* Data, int32 NumBytes, EPacketKind Kind, int32 ExpectedBytes)
{
	// The exact size is tested before any byte is read, which is what lets the parsers use fixed
	// offsets without further bounds checks.
	return Data && NumBytes == ExpectedBytes && Data[0] == static_cast<uint8>(Kind);
}

bool HasMagicAndVersion(const uint8* Data)
{
	return std::memcmp(Data + 1, Magic, 4) == 0 && GetU32(Data + 5) == HandshakePacket::TransportVersion;
}

// Whole seconds, rounded down. Negative times become 0, since converting a negative double to an
// unsigned integer is undefined.
uint32 TimestampOf(double Now)
{
	return static_cast<uint32>(static_cast<uint64>(std::floor(Now < 0.0 ? 0.0 : Now)));
}
} // namespace

namespace HandshakePacket
{
TArray<uint8> MakeRequest(uint64 ClientNonce)
{
	TArray<uint8> Out;
	Out.SetNumZeroed(RequestBytes);
	Out[0] = static_cast<uint8>(EPacketKind::HandshakeRequest);
	std::memcpy(Out.GetData() + 1, Magic, 4);
	PutU32(Out.GetData() + 5, TransportVersion);
	PutU64(Out.GetData() + 9, ClientNonce);
	return Out;
}

TArray<uint8> MakeChallenge(const FChallenge& Challenge)
{
	TArray<uint8> Out;
	// 1 kind + 8 nonce + 4 timestamp + 16 cookie = 29 bytes.
	Out.SetNumZeroed(ChallengeBytes);
	Out[0] = static_cast<uint8>(EPacketKind::HandshakeChallenge);
	PutU64(Out.GetData() + 1, Challenge.ClientNonce);
	PutU32(Out.GetData() + 9, Challenge.Timestamp);
	std::memcpy(Out.GetData() + 13, Challenge.Cookie, CookieBytes);
	return Out;
}

TArray<uint8> MakeResponse(const FChallenge& Challenge)
{
	TArray<uint8> Out;
	// The fields end at byte 37 (21 + 16); the zeroed rest is padding, which ParseResponse does
	// not look at.
	Out.SetNumZeroed(ResponseBytes);
	Out[0] = static_cast<uint8>(EPacketKind::HandshakeResponse);
	std::memcpy(Out.GetData() + 1, Magic, 4);
	PutU32(Out.GetData() + 5, TransportVersion);
	PutU64(Out.GetData() + 9, Challenge.ClientNonce);
	PutU32(Out.GetData() + 17, Challenge.Timestamp);
	std::memcpy(Out.GetData() + 21, Challenge.Cookie, CookieBytes);
	return Out;
}

TArray<uint8> MakeAck(uint64 ClientNonce)
{
	TArray<uint8> Out;
	Out.SetNumZeroed(AckBytes);
	Out[0] = static_cast<uint8>(EPacketKind::HandshakeAck);
	PutU64(Out.GetData() + 1, ClientNonce);
	return Out;
}

bool ParseRequest(const uint8* Data, int32 NumBytes, uint64& OutClientNonce)
{
	if (!HasKindAndSize(Data, NumBytes, EPacketKind::HandshakeRequest, RequestBytes) || !HasMagicAndVersion(Data))
	{
		return false;
	}
	OutClientNonce = GetU64(Data + 9);
	return true;
}

bool ParseChallenge(const uint8* Data, int32 NumBytes, FChallenge& OutChallenge)
{
	if (!HasKindAndSize(Data, NumBytes, EPacketKind::HandshakeChallenge, ChallengeBytes))
	{
		return false;
	}
	OutChallenge.ClientNonce = GetU64(Data + 1);
	OutChallenge.Timestamp = GetU32(Data + 9);
	std::memcpy(OutChallenge.Cookie, Data + 13, CookieBytes);
	return true;
}

bool ParseResponse(const uint8* Data, int32 NumBytes, FChallenge& OutChallenge)
{
	if (!HasKindAndSize(Data, NumBytes, EPacketKind::HandshakeResponse, ResponseBytes) || !HasMagicAndVersion(Data))
	{
		return false;
	}
	OutChallenge.ClientNonce = GetU64(Data + 9);
	OutChallenge.Timestamp = GetU32(Data + 17);
	std::memcpy(OutChallenge.Cookie, Data + 21, CookieBytes);
	return true;
}

bool ParseAck(const uint8* Data, int32 NumBytes, uint64& OutClientNonce)
{
	if (!HasKindAndSize(Data, NumBytes, EPacketKind::HandshakeAck, AckBytes))
	{
		return false;
	}
	OutClientNonce = GetU64(Data + 1);
	return true;
}
} // namespace HandshakePacket

FHandshakeCookies::FHandshakeCookies()
{
	check(RAND_bytes(Secret, sizeof(Secret)) == 1);
}

void FHandshakeCookies::ComputeCookie(const FNetAddress& Client, uint64 ClientNonce, uint32 Timestamp,
	uint8 OutCookie[HandshakePacket::CookieBytes]) const
{
	// 4 address + 2 port + 8 nonce + 4 timestamp = 18 bytes. Every field has a fixed width and
	// place, so different inputs cannot produce the same bytes.
	uint8 Input[18];
	PutU32(Input, Client.Ip);
	Input[4] = static_cast<uint8>(Client.Port);
	Input[5] = static_cast<uint8>(Client.Port >> 8);
	PutU64(Input + 6, ClientNonce);
	PutU32(Input + 14, Timestamp);
	uint8 Digest[EVP_MAX_MD_SIZE];
	unsigned int DigestBytes = 0;
	HMAC(EVP_sha256(), Secret, sizeof(Secret), Input, sizeof(Input), Digest, &DigestBytes);
	// SHA-256 yields 32 bytes, of which the first 16 become the cookie.
	std::memcpy(OutCookie, Digest, HandshakePacket::CookieBytes);
}

HandshakePacket::FChallenge FHandshakeCookies::MakeChallenge(const FNetAddress& Client, uint64 ClientNonce, double Now) const
{
	HandshakePacket::FChallenge Challenge;
	Challenge.ClientNonce = ClientNonce;
	Challenge.Timestamp = TimestampOf(Now);
	ComputeCookie(Client, ClientNonce, Challenge.Timestamp, Challenge.Cookie);
	return Challenge;
}

bool FHandshakeCookies::IsValid(const FNetAddress& Client, const HandshakePacket::FChallenge& Challenge, double Now) const
{
	const uint32 NowStamp = TimestampOf(Now);
	// Future stamps are refused first, because the unsigned subtraction would wrap for them. Both
	// stamps are whole seconds, so a challenge made at 100.9 (stamp 100) still passes at 110.9 and
	// fails from 111.0.
	if (Challenge.Timestamp > NowStamp || NowStamp - Challenge.Timestamp > static_cast<uint32>(LifetimeSeconds))
	{
		return false;
	}
	uint8 Expected[HandshakePacket::CookieBytes];
	ComputeCookie(Client, Challenge.ClientNonce, Challenge.Timestamp, Expected);
	// CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not reveal how
	// much of a guess matched.
	return CRYPTO_memcmp(Expected, Challenge.Cookie, HandshakePacket::CookieBytes) == 0;
}
