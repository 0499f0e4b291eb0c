/*
 * Seals outgoing packets and opens the peer's with one cipher, both building the nonce through
 * MakeNonce. Seal uses this end's direction byte and Open the opposite one, so each end opens only
 * what the other sealed.
 */
#include "Net/PacketEncryption.h"

void FPacketEncryption::MakeNonce(bool bFromServer, uint64 Sequence, uint8 OutNonce[FAesGcm256::NonceBytes])
{
	OutNonce[0] = bFromServer ? 1 : 0;
	OutNonce[1] = 0;
	OutNonce[2] = 0;
	OutNonce[3] = 0;
	for (int32 Index = 0; Index < 8; ++Index)
	{
		// Most significant byte first: sequence 258 ends the nonce with 1, 2.
		OutNonce[4 + Index] = static_cast<uint8>(Sequence >> (56 - 8 * Index));
	}
}

bool FPacketEncryption::Seal(uint64 Sequence, const uint8* Header, int32 HeaderBytes, const uint8* Body, int32 BodyBytes, TArray<uint8>& OutDatagram)
{
	uint8 Nonce[FAesGcm256::NonceBytes];
	MakeNonce(bIsServer, Sequence, Nonce);
	OutDatagram.Append(Header, HeaderBytes);
	return Cipher.Encrypt(Nonce, Header, HeaderBytes, Body, BodyBytes, OutDatagram);
}

bool FPacketEncryption::Open(uint64 Sequence, const uint8* Datagram, int32 DatagramBytes, int32 HeaderBytes, TArray<uint8>& OutBody)
{
	// The body may be empty, but the tag must be there.
	if (DatagramBytes < HeaderBytes + FAesGcm256::TagBytes)
	{
		OutBody.Reset();
		return false;
	}
	uint8 Nonce[FAesGcm256::NonceBytes];
	MakeNonce(!bIsServer, Sequence, Nonce);
	return Cipher.Decrypt(Nonce, Datagram, HeaderBytes, Datagram + HeaderBytes, DatagramBytes - HeaderBytes, OutBody);
}
