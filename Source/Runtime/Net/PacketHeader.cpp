/*
 * Packs the connected packet's header into nine bytes and unpacks it again. Multi-byte fields go
 * low byte first, written by shifts, so the layout does not depend on the machine.
 */
#include "Net/PacketHeader.h"

void FPacketHeader::Write(uint8* Out) const
{
	// An encrypted Data packet starts with 5 | 0x80 = 0x85.
	Out[0] = static_cast<uint8>(static_cast<uint8>(Kind) | (bEncrypted ? EncryptedFlag : 0));
	Out[1] = static_cast<uint8>(Sequence);
	Out[2] = static_cast<uint8>(Sequence >> 8);
	Out[3] = static_cast<uint8>(Ack);
	Out[4] = static_cast<uint8>(Ack >> 8);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Out[5 + Index] = static_cast<uint8>(AckBits >> (8 * Index));
	}
}

bool FPacketHeader::Read(const uint8* Data, int32 NumBytes, FPacketHeader& OutHeader)
{
	if (!Data || NumBytes < Bytes)
	{
		return false;
	}
	const uint8 KindByte = Data[0] & ~EncryptedFlag;
	// Handshake kinds are refused too, and OutHeader is still untouched here.
	if (KindByte != static_cast<uint8>(EPacketKind::Data) && KindByte != static_cast<uint8>(EPacketKind::Close))
	{
		return false;
	}
	OutHeader.Kind = static_cast<EPacketKind>(KindByte);
	OutHeader.bEncrypted = (Data[0] & EncryptedFlag) != 0;
	OutHeader.Sequence = static_cast<uint16>(Data[1] | (Data[2] << 8));
	OutHeader.Ack = static_cast<uint16>(Data[3] | (Data[4] << 8));
	// Cleared because the loop ORs the bytes in.
	OutHeader.AckBits = 0;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		OutHeader.AckBits |= static_cast<uint32>(Data[5 + Index]) << (8 * Index);
	}
	return true;
}
