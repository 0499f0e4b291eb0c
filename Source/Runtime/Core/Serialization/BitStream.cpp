/*
 * Moves runs of bits between buffers at arbitrary bit offsets and computes the width of bounded
 * integers. CopyBits picks one of three routes: a plain memcpy when both offsets are byte-aligned,
 * a shifting copy for longer runs from an aligned source, and a loop of up to eight bits a step
 * for the rest. Each route merges its edge bytes under a mask, so neighbouring destination bits
 * survive.
 */
#include "Core/Serialization/BitStream.h"

#include <bit>
#include <cstring>

DEFINE_LOG_CATEGORY(LogNetSerialization);

namespace BitStream
{
void CopyBits(uint8* Dest, int64 DestBit, const uint8* Src, int64 SrcBit, int64 NumBits)
{
	if (NumBits <= 0)
	{
		return;
	}
	if ((DestBit & 7) == 0 && (SrcBit & 7) == 0)
	{
		const int64 WholeBytes = NumBits >> 3;
		uint8* DestBytes = Dest + (DestBit >> 3);
		const uint8* SrcBytes = Src + (SrcBit >> 3);
		std::memcpy(DestBytes, SrcBytes, static_cast<size_t>(WholeBytes));
		const int64 Rest = NumBits & 7;
		if (Rest != 0)
		{
			const uint8 Mask = static_cast<uint8>((1u << Rest) - 1);
			DestBytes[WholeBytes] = static_cast<uint8>((DestBytes[WholeBytes] & ~Mask) | (SrcBytes[WholeBytes] & Mask));
		}
		return;
	}
	if ((SrcBit & 7) == 0 && NumBits >= 16)
	{
		// A byte-aligned source (a payload going into a packet): whole bytes at a time, each split over two.
		const int32 Shift = static_cast<int32>(DestBit & 7);
		uint8* DestBytes = Dest + (DestBit >> 3);
		const uint8* SrcBytes = Src + (SrcBit >> 3);
		const int64 WholeBytes = NumBits >> 3;
		// Shift is 1 to 7 here, since 0 was handled above, so the shift by 64 - Shift below is
		// defined. Carry starts with the destination bits that lie before the run. With Shift 3,
		// Carry 5 and a source byte 0xFF, the value is 0x7FD: 0xFD is stored and 7 is carried on.
		uint32 Carry = DestBytes[0] & ((1u << Shift) - 1);
		int64 Index = 0;
		// Loading eight bytes as one word keeps the stream's bit order only on a little-endian
		// machine; others use the byte loop.
		if constexpr (std::endian::native == std::endian::little)
		{
			for (; Index + 8 <= WholeBytes; Index += 8)
			{
				uint64 Word;
				std::memcpy(&Word, SrcBytes + Index, sizeof(Word));
				const uint64 Value = (Word << Shift) | Carry;
				std::memcpy(DestBytes + Index, &Value, sizeof(Value));
				Carry = static_cast<uint32>(Word >> (64 - Shift));
			}
		}
		for (; Index < WholeBytes; ++Index)
		{
			const uint32 Value = (static_cast<uint32>(SrcBytes[Index]) << Shift) | Carry;
			DestBytes[Index] = static_cast<uint8>(Value);
			Carry = Value >> 8;
		}
		const uint8 Low = static_cast<uint8>((1u << Shift) - 1);
		// The last carry fills the low Shift bits of the next byte; up to seven remaining bits go
		// to the loop below.
		DestBytes[WholeBytes] = static_cast<uint8>((DestBytes[WholeBytes] & ~Low) | Carry);
		DestBit += WholeBytes * 8;
		SrcBit += WholeBytes * 8;
		NumBits &= 7;
	}
	while (NumBits > 0)
	{
		const int32 Chunk = NumBits < 8 ? static_cast<int32>(NumBits) : 8;
		const int64 SrcIndex = SrcBit >> 3;
		const int32 SrcShift = static_cast<int32>(SrcBit & 7);
		uint32 Value = static_cast<uint32>(Src[SrcIndex]) >> SrcShift;
		// The next byte is read only when the chunk spans it, so the copy does not read past the
		// source range. From bit 6, a chunk of 5 takes two bits here and three from the next byte.
		if (SrcShift + Chunk > 8)
		{
			Value |= static_cast<uint32>(Src[SrcIndex + 1]) << (8 - SrcShift);
		}
		Value &= (1u << Chunk) - 1;

		const int64 DestIndex = DestBit >> 3;
		const int32 DestShift = static_cast<int32>(DestBit & 7);
		const uint32 Mask = ((1u << Chunk) - 1) << DestShift;
		const uint32 Shifted = Value << DestShift;
		Dest[DestIndex] = static_cast<uint8>((Dest[DestIndex] & ~Mask) | (Shifted & 0xFF));
		if (DestShift + Chunk > 8)
		{
			Dest[DestIndex + 1] = static_cast<uint8>((Dest[DestIndex + 1] & ~(Mask >> 8)) | (Shifted >> 8));
		}
		SrcBit += Chunk;
		DestBit += Chunk;
		NumBits -= Chunk;
	}
}

int32 CeilLogTwo(uint32 ValueMax)
{
	int32 Bits = 0;
	// For 5 the powers 1, 2 and 4 are below it, giving 3; for 8 the result is also 3.
	while (Bits < 32 && (static_cast<uint64>(1) << Bits) < ValueMax)
	{
		++Bits;
	}
	return Bits;
}
} // namespace BitStream
