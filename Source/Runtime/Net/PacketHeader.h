#pragma once

#include "Core/CoreTypes.h"

// The first byte of every datagram: what it is (low bits) and whether its body is encrypted (top bit).
enum class EPacketKind : uint8
{
	HandshakeRequest = 1,
	HandshakeChallenge = 2,
	HandshakeResponse = 3,
	HandshakeAck = 4,
	Data = 5,
	Close = 6,
};

// The plaintext header of a connected packet: kind, the low 16 bits of the packet sequence, the low 16 bits of the
// newest sequence received from the peer and a bit for each of the 32 before it. It is authenticated with the
// body once the key is set.
struct FPacketHeader
{
	static constexpr int32 Bytes = 9;
	static constexpr uint8 EncryptedFlag = 0x80;

	EPacketKind Kind = EPacketKind::Data;
	bool bEncrypted = false;
	uint16 Sequence = 0;
	uint16 Ack = 0;
	uint32 AckBits = 0;

	void Write(uint8* Out) const;
	// False for anything shorter than a header or of another kind than Data or Close.
	static bool Read(const uint8* Data, int32 NumBytes, FPacketHeader& OutHeader);
};
