/*
 * Builds a bit stream in Buffer, with Num as the write position and Max as the capacity in bits.
 * Writes ask AllowAppend for room first and call SetOverflowed if it refuses, so a failed write
 * leaves Num where it was. The error then blocks further writes until Reset. Bits behind Num in
 * the buffer stay zero.
 */
#include "Core/Serialization/BitWriter.h"

#include "Core/Serialization/BitStream.h"

#include <algorithm>

namespace
{
// A resizable writer still stops here, so a runaway writer fails instead of eating memory.
constexpr int64 MaxResizableBits = static_cast<int64>(256) * 1024 * 1024 * 8;
} // namespace

FBitWriter::FBitWriter() : FBitWriter(0, true)
{
}

FBitWriter::FBitWriter(int64 InMaxBits, bool bInAllowResize) : Max(std::max<int64>(InMaxBits, 0)), bAllowResize(bInAllowResize)
{
	SetIsLoading(false);
	SetIsNetArchive(true);
	Buffer.SetNumZeroed(static_cast<int32>((Max + 7) >> 3));
}

bool FBitWriter::AllowAppend(int64 LengthBits)
{
	if (LengthBits < 0)
	{
		return false;
	}
	if (Num + LengthBits <= Max)
	{
		return true;
	}
	if (!bAllowResize || Num + LengthBits > MaxResizableBits)
	{
		return false;
	}
	// Doubling keeps repeated small writes from resizing each time, and the extra 1024 bits give a
	// small writer a start: one bit into an empty writer makes Max 1025, which is 129 bytes. The
	// cap cannot cut below the need, which was checked above.
	Max = std::min(std::max(Max * 2, Num + LengthBits + 1024), MaxResizableBits);
	const int32 NewBytes = static_cast<int32>((Max + 7) >> 3);
	const int32 OldBytes = Buffer.Num();
	Buffer.SetNum(NewBytes);
	std::fill(Buffer.GetData() + OldBytes, Buffer.GetData() + NewBytes, uint8(0));
	return true;
}

void FBitWriter::SetOverflowed(int64 LengthBits)
{
	// The flag limits the log to one line until Reset clears it.
	if (!bOverflowLogged)
	{
		bOverflowLogged = true;
		UE_LOG(LogNetSerialization, Error, TEXT("FBitWriter overflowed! (WriteLen: %lld, Remaining: %lld, Max: %lld)"),
			static_cast<long long>(LengthBits), static_cast<long long>(Max - Num), static_cast<long long>(Max));
	}
	SetError();
}

void FBitWriter::SerializeBits(void* Data, int64 LengthBits)
{
	if (LengthBits <= 0)
	{
		return;
	}
	if (IsError())
	{
		return;
	}
	if (!AllowAppend(LengthBits))
	{
		SetOverflowed(LengthBits);
		return;
	}
	BitStream::CopyBits(Buffer.GetData(), Num, static_cast<const uint8*>(Data), 0, LengthBits);
	Num += LengthBits;
}

void FBitWriter::Serialize(void* Data, int64 NumBytes)
{
	SerializeBits(Data, NumBytes * 8);
}

void FBitWriter::WriteBit(uint8 Bit)
{
	if (IsError())
	{
		return;
	}
	if (!AllowAppend(1))
	{
		SetOverflowed(1);
		return;
	}
	PutBit(Bit != 0);
}

void FBitWriter::PutBit(bool bBit)
{
	uint8& Byte = Buffer[static_cast<int32>(Num >> 3)];
	const uint8 Mask = static_cast<uint8>(1u << (Num & 7));
	// Writes zeros as well as ones, so the result does not depend on what the buffer held.
	Byte = bBit ? static_cast<uint8>(Byte | Mask) : static_cast<uint8>(Byte & ~Mask);
	++Num;
}

void FBitWriter::SerializeBool(bool& Value)
{
	WriteBit(Value ? 1 : 0);
}

void FBitWriter::SerializeInt(uint32& Value, uint32 ValueMax)
{
	if (IsError())
	{
		return;
	}
	// Room for the longest form is required up front, so the loop can use PutBit unchecked and
	// cannot stop halfway. With ValueMax 5, three bits must fit even though the value 3 then takes
	// two.
	const int64 LengthBits = BitStream::CeilLogTwo(ValueMax);
	if (!AllowAppend(LengthBits))
	{
		SetOverflowed(LengthBits);
		return;
	}
	const uint32 WriteValue = ValueMax == 0 ? 0 : std::min(Value, ValueMax - 1);
	uint32 Written = 0;
	// Written mirrors the reader's partial result, so both sides stop at the same bit.
	for (uint64 Mask = 1; Written + Mask < ValueMax; Mask <<= 1)
	{
		const bool bBit = (WriteValue & Mask) != 0;
		PutBit(bBit);
		if (bBit)
		{
			Written += static_cast<uint32>(Mask);
		}
	}
}

// The width is fixed, unlike SerializeInt: with ValueMax 5, the value 3 takes three bits here and
// two there. With ValueMax 8, the value 13 wraps to 5.
void FBitWriter::WriteIntWrapped(uint32 Value, uint32 ValueMax)
{
	const int32 LengthBits = BitStream::CeilLogTwo(ValueMax);
	// Shifting a 32-bit one by 32 is undefined, so the full width takes the value unmasked.
	uint32 Bits = LengthBits >= 32 ? Value : (Value & ((1u << LengthBits) - 1));
	SerializeBits(&Bits, LengthBits);
}

void FBitWriter::WriteAlign()
{
	// At bit 13 this gives 3; on a boundary it gives 0, and SerializeBits then does nothing.
	const int64 Pad = (8 - (Num & 7)) & 7;
	uint8 Zero = 0;
	SerializeBits(&Zero, Pad);
}

void FBitWriter::Reset()
{
	// Bytes past the last one written are still zero, so only the written ones need clearing.
	std::fill(Buffer.GetData(), Buffer.GetData() + std::min<int64>(GetNumBytes(), Buffer.Num()), uint8(0));
	Num = 0;
	bOverflowLogged = false;
	ClearError();
}
