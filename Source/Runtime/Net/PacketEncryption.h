#pragma once

#include "Net/AesGcm.h"

// AES-256-GCM of one connection's packets under its 32-byte key. The 96-bit nonce is a direction byte (0 from the
// client, 1 from the server), three zero bytes and the 64-bit packet sequence, big-endian: both ends number their
// own packets from 1 and never reuse a number, so no nonce repeats under the key. The plaintext packet header is
// the additional authenticated data and the 16-byte tag follows the ciphertext.
class FPacketEncryption
{
public:
	explicit FPacketEncryption(bool bInIsServer) : bIsServer(bInIsServer) {}

	bool SetKey(const TArray<uint8>& Key) { return Cipher.SetKey(Key.GetData(), Key.Num()); }
	bool HasKey() const { return Cipher.HasKey(); }

	// Appends Header, then the sealed Body, to OutDatagram.
	bool Seal(uint64 Sequence, const uint8* Header, int32 HeaderBytes, const uint8* Body, int32 BodyBytes, TArray<uint8>& OutDatagram);
	// Opens a datagram from the peer whose first HeaderBytes bytes are the header; false when it is not genuine.
	bool Open(uint64 Sequence, const uint8* Datagram, int32 DatagramBytes, int32 HeaderBytes, TArray<uint8>& OutBody);

	static void MakeNonce(bool bFromServer, uint64 Sequence, uint8 OutNonce[FAesGcm256::NonceBytes]);

private:
	FAesGcm256 Cipher;
	bool bIsServer;
};
