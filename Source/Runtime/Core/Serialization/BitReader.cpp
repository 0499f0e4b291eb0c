/*
 * Decodes a private byte buffer bit by bit, with Pos as the cursor and Num as the end. The typed
 * reads go through CanRead before they touch Buffer, and Pos moves only after it has agreed, so
 * Pos stays within 0 and Num. A refused read goes on to SetOverflowed, which sets the archive's
 * error state. Loading new data with SetData clears that state again.
 */
#include "Core/Serialization/BitReader.h"

#include "Core/ConsoleManager.h"
#include "Core/Serialization/BitStream.h"

#include <climits>
#include <cstring>

namespace
{
bool ReadConsoleFlag(const TCHAR* Name)
{
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
	return Variable && Variable->GetInt() != 0;
}
} // namespace

FBitReader::FBitReader(const uint8* Src, int64 CountBits)
{
	SetIsLoading(true);
	SetIsNetArchive(true);
	SetData(Src, CountBits);
}

// Unusable input gives an empty stream and no error; the first read then overflows.
void FBitReader::SetData(const uint8* Src, int64 CountBits)
{
	// A stream is at most what a 32-bit byte count can hold.
	const bool bUsable = Src && CountBits > 0 && CountBits <= static_cast<int64>(INT32_MAX) * 8;
	Num = bUsable ? CountBits : 0;
	Pos = 0;
	ClearError();
	Buffer.SetNumZeroed(static_cast<int32>((Num + 7) >> 3));
	if (Num > 0)
	{
		std::memcpy(Buffer.GetData(), Src, static_cast<size_t>((Num + 7) >> 3));
		// Bits beyond the stream read as zero, whatever the source held there.
		if ((Num & 7) != 0)
		{
			// With 13 bits, 13 & 7 is 5, so the mask 0x1F keeps the low five bits of the second
			// byte.
			Buffer.Last() &= static_cast<uint8>((1u << (Num & 7)) - 1);
		}
	}
}

void FBitReader::SetData(FBitReader& Source, int64 CountBits)
{
	Num = 0;
	Pos = 0;
	ClearError();
	Buffer.Reset();
	// CanRead latches the overflow in Source, and SetError below marks this reader too, so both
	// sides see the failure. Source does not advance then.
	if (CountBits < 0 || !Source.CanRead(CountBits))
	{
		SetError();
		return;
	}
	Num = CountBits;
	Buffer.SetNumZeroed(static_cast<int32>((Num + 7) >> 3));
	BitStream::CopyBits(Buffer.GetData(), 0, Source.Buffer.GetData(), Source.Pos, CountBits);
	Source.Pos += CountBits;
}

void FBitReader::SetOverflowed(int64 LengthBits)
{
	UE_LOG(LogNetSerialization, Error, TEXT("FBitReader::SetOverflowed() called! (ReadLen: %lld, Remaining: %lld, Max: %lld)"),
		static_cast<long long>(LengthBits), static_cast<long long>(Num - Pos), static_cast<long long>(Num));
	// The flags are looked up by name here, on the overflow path, so ordinary reads do not pay for
	// it. An unregistered variable counts as off.
	if (ReadConsoleFlag(TEXT("net.BitReader.EnsureOnOverflow")))
	{
		UE_LOG(LogNetSerialization, Warning, TEXT("Bit stream read past its end (reported because net.BitReader.EnsureOnOverflow is set)."));
	}
	if (ReadConsoleFlag(TEXT("BitReader.LogFatalOnOverflow")))
	{
		UE_LOG(LogNetSerialization, Fatal, TEXT("Bit stream read past its end and BitReader.LogFatalOnOverflow is set."));
	}
	SetError();
}

bool FBitReader::CanRead(int64 LengthBits)
{
	if (IsError())
	{
		return false;
	}
	// Comparing with the remainder avoids adding an arbitrary length to Pos, which could overflow.
	if (LengthBits < 0 || LengthBits > Num - Pos)
	{
		SetOverflowed(LengthBits);
		return false;
	}
	return true;
}

void FBitReader::SerializeBits(void* Data, int64 LengthBits)
{
	if (LengthBits <= 0)
	{
		return;
	}
	// Cleared before the check so that a refused read yields zeros, and so that the unused high
	// bits of a last partial byte are zero.
	std::memset(Data, 0, static_cast<size_t>((LengthBits + 7) >> 3));
	if (!CanRead(LengthBits))
	{
		return;
	}
	BitStream::CopyBits(static_cast<uint8*>(Data), 0, Buffer.GetData(), Pos, LengthBits);
	Pos += LengthBits;
}

void FBitReader::Serialize(void* Data, int64 NumBytes)
{
	SerializeBits(Data, NumBytes * 8);
}

uint8 FBitReader::ReadBit()
{
	if (!CanRead(1))
	{
		return 0;
	}
	const uint8 Bit = (Buffer[static_cast<int32>(Pos >> 3)] >> (Pos & 7)) & 1;
	++Pos;
	return Bit;
}

void FBitReader::SerializeBool(bool& Value)
{
	Value = ReadBit() != 0;
}

void FBitReader::SerializeInt(uint32& Value, uint32 ValueMax)
{
	uint32 Result = 0;
	// The bit count depends on the value, so this condition must match the one in
	// FBitWriter::SerializeInt. With ValueMax 5, the value 3 ends after two bits because 3 + 4 is
	// not below 5, while 4 takes three. The 64-bit Mask keeps the sum from wrapping for a large
	// ValueMax.
	for (uint64 Mask = 1; Result + Mask < ValueMax; Mask <<= 1)
	{
		if (!CanRead(1))
		{
			Result = 0;
			break;
		}
		if ((Buffer[static_cast<int32>(Pos >> 3)] >> (Pos & 7)) & 1)
		{
			Result |= static_cast<uint32>(Mask);
		}
		++Pos;
	}
	Value = Result;
}

uint32 FBitReader::ReadInt(uint32 ValueMax)
{
	uint32 Value = 0;
	SerializeInt(Value, ValueMax);
	return Value;
}

void FBitReader::EatByteAlign()
{
	// At bit 13 the pad is 3; at bit 16 the outer mask turns 8 into 0.
	const int64 Pad = (8 - (Pos & 7)) & 7;
	if (CanRead(Pad))
	{
		Pos += Pad;
	}
}

bool FBitReader::ReserveRead(int64 NumBytes)
{
	// The bound keeps the multiplication by 8 below within 64 bits.
	if (NumBytes < 0 || NumBytes > (static_cast<int64>(1) << 40))
	{
		if (!IsError())
		{
			SetOverflowed(NumBytes < 0 ? 0 : NumBytes);
		}
		return false;
	}
	return CanRead(NumBytes * 8);
}
