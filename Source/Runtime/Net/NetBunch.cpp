/*
 * Turns one bunch into bits and back. Write and Read must agree on field order and on which flags
 * make the name, sequence and partial bits present; a change to one needs the same change in the
 * other and in GetMaxWireBits.
 */
#include "Net/NetBunch.h"

void FNetBunch::Write(FBitWriter& Writer) const
{
	// Read does not consume this leading bit; its caller has to take it first.
	Writer.WriteBit(1);
	Writer.WriteBit(bReliable);
	Writer.WriteBit(bOpen);
	Writer.WriteBit(bClose);
	Writer.WriteBit(bPartial);
	if (bPartial)
	{
		Writer.WriteBit(bPartialInitial);
		Writer.WriteBit(bPartialFinal);
	}
	uint32 Index = ChIndex;
	Writer.SerializeIntPacked(Index);
	if (bOpen)
	{
		FString Name = ChName.ToString();
		Writer << Name;
	}
	if (bReliable || bPartial)
	{
		uint32 Sequence = ChSequence;
		Writer.SerializeIntPacked(Sequence);
	}
	uint32 NumBytes = static_cast<uint32>(Payload.Num());
	Writer.SerializeIntPacked(NumBytes);
	Writer.SerializeBits(const_cast<uint8*>(Payload.GetData()), static_cast<int64>(Payload.Num()) * 8);
}

bool FNetBunch::Read(FBitReader& Reader)
{
	bReliable = Reader.ReadBit() != 0;
	bOpen = Reader.ReadBit() != 0;
	bClose = Reader.ReadBit() != 0;
	bPartial = Reader.ReadBit() != 0;
	bPartialInitial = false;
	bPartialFinal = false;
	if (bPartial)
	{
		bPartialInitial = Reader.ReadBit() != 0;
		bPartialFinal = Reader.ReadBit() != 0;
	}
	Reader.SerializeIntPacked(ChIndex);
	if (Reader.IsError() || ChIndex > MaxChannelIndex)
	{
		return false;
	}
	// Fields that are absent from the wire are reset, so a reused bunch keeps no old name or
	// sequence.
	ChName = FName();
	if (bOpen)
	{
		FString Name;
		Reader << Name;
		if (Reader.IsError() || Name.IsEmpty() || Name.Len() > MaxChannelNameChars)
		{
			return false;
		}
		ChName = FName(Name);
	}
	ChSequence = 0;
	if (bReliable || bPartial)
	{
		Reader.SerializeIntPacked(ChSequence);
	}
	uint32 NumBytes = 0;
	Reader.SerializeIntPacked(NumBytes);
	// The length comes from the wire, so it is checked before Payload is sized by it.
	if (Reader.IsError() || NumBytes > static_cast<uint32>(MaxPayloadBytes) || !Reader.ReserveRead(NumBytes))
	{
		return false;
	}
	Payload.SetNum(static_cast<int32>(NumBytes));
	Reader.SerializeBits(Payload.GetData(), static_cast<int64>(NumBytes) * 8);
	return !Reader.IsError();
}

int64 FNetBunch::GetMaxWireBits() const
{
	// Flag bits, three packed integers of at most five bytes, the optional name (count, up to three bytes a
	// character in the worst case counted as UTF-16, terminator) and the payload.
	int64 Bits = 7 + 3 * 40;
	if (bOpen)
	{
		// A six-character name adds 32 + 7 * 16 = 144 bits.
		Bits += 32 + (static_cast<int64>(ChName.ToString().Len()) + 1) * 16;
	}
	// Without a name, 100 payload bytes give 127 + 800 = 927 bits.
	return Bits + static_cast<int64>(Payload.Num()) * 8;
}
