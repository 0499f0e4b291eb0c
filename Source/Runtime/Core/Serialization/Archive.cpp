/*
 * Supplies the byte-oriented defaults of FArchive and the wire forms of strings, names, guids and
 * rotators. The data passes through the virtual Serialize, so an archive that provides only raw
 * bytes gets all of these forms, and a bit stream can override the finer calls. Bad input is
 * recorded with SetError rather than thrown, so callers test IsError after reading.
 */
#include "Core/Serialization/Archive.h"

#include <climits>
#include <cstring>

void FArchive::SerializeBits(void* Data, int64 LengthBits)
{
	if (LengthBits <= 0)
	{
		return;
	}
	Serialize(Data, (LengthBits + 7) / 8);
	if (IsLoading() && (LengthBits % 8) != 0)
	{
		// Clears the bits past the end so stray ones are not loaded. For 11 bits, two bytes are
		// read and the second is masked with 7, keeping its low 3 bits.
		static_cast<uint8*>(Data)[LengthBits / 8] &= static_cast<uint8>((1u << (LengthBits % 8)) - 1);
	}
}

void FArchive::SerializeBool(bool& Value)
{
	uint32 Word = Value ? 1u : 0u;
	Serialize(&Word, sizeof(Word));
	if (IsLoading())
	{
		if (Word > 1)
		{
			SetError();
		}
		Value = Word == 1;
	}
}

void FArchive::SerializeInt(uint32& Value, uint32 ValueMax)
{
	uint32 Word = Value;
	Serialize(&Word, sizeof(Word));
	if (IsLoading())
	{
		// A ValueMax of 0 turns the range check off. Saving does not check the range at all.
		if (ValueMax != 0 && Word >= ValueMax)
		{
			SetError();
			Word = 0;
		}
		Value = Word;
	}
}

void FArchive::SerializeIntPacked(uint32& Value)
{
	if (IsSaving())
	{
		uint32 Remaining = Value;
		for (;;)
		{
			// 300 is 2 * 128 + 44, so it is written as 0x59 (44 shifted up, plus the "more" bit)
			// and then 0x04. Zero still takes one byte.
			uint8 Byte = static_cast<uint8>((Remaining & 0x7F) << 1);
			Remaining >>= 7;
			if (Remaining != 0)
			{
				Byte |= 1;
			}
			Serialize(&Byte, 1);
			if (Remaining == 0)
			{
				return;
			}
		}
	}

	uint32 Result = 0;
	for (int32 Group = 0; Group < 5; ++Group)
	{
		uint8 Byte = 0;
		Serialize(&Byte, 1);
		if (IsError())
		{
			Value = 0;
			return;
		}
		Result |= static_cast<uint32>(Byte >> 1) << (7 * Group);
		if ((Byte & 1) == 0)
		{
			Value = Result;
			return;
		}
	}
	// A sixth group cannot be part of a 32-bit value.
	SetError();
	Value = 0;
}

// Only checks and moves nothing. With a size of 100 at position 90, 10 bytes fit and 11 put the
// archive in error. Comparing with the difference avoids the overflow that adding a huge NumBytes
// to the position could cause. If size or position is unknown, the fixed cap decides.
bool FArchive::ReserveRead(int64 NumBytes)
{
	if (!IsLoading())
	{
		return true;
	}
	if (IsError())
	{
		return false;
	}
	const int64 Size = TotalSize();
	const int64 Position = Tell();
	const bool bFits = NumBytes >= 0 &&
					   (Size >= 0 && Position >= 0 ? NumBytes <= Size - Position : NumBytes <= MaxUnboundedReadBytes);
	if (!bFits)
	{
		SetError();
	}
	return bFits;
}

namespace
{
bool IsPureAnsi(const FString& Text)
{
	for (const TCHAR Unit : Text.View())
	{
		if (Unit > 0x7F)
		{
			return false;
		}
	}
	return true;
}

void SaveString(FArchive& Ar, const FString& Value)
{
	if (Value.IsEmpty())
	{
		int32 Zero = 0;
		Ar << Zero;
		return;
	}
	// Counts the terminator: "hi" is saved with 3, while a lone U+00E9 is saved with -2 followed
	// by the units 0x00E9 and 0.
	const int32 Count = Value.Len() + 1;
	if (IsPureAnsi(Value))
	{
		int32 SaveNum = Count;
		Ar << SaveNum;
		TArray<uint8> Bytes;
		Bytes.SetNum(Count);
		for (int32 Index = 0; Index < Value.Len(); ++Index)
		{
			Bytes[Index] = static_cast<uint8>(Value[Index]);
		}
		Ar.Serialize(Bytes.GetData(), Count);
		return;
	}
	int32 SaveNum = -Count;
	Ar << SaveNum;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		uint16 Unit = Index < Value.Len() ? static_cast<uint16>(Value[Index]) : 0;
		Ar << Unit;
	}
}

void LoadString(FArchive& Ar, FString& Value)
{
	Value.Empty();
	int32 SaveNum = 0;
	Ar << SaveNum;
	if (Ar.IsError() || SaveNum == 0)
	{
		return;
	}
	// No saved string has this count, because its positive counterpart does not fit in an int32.
	if (SaveNum == INT_MIN)
	{
		Ar.SetError();
		return;
	}
	const bool bUnicode = SaveNum < 0;
	const int64 Count = bUnicode ? -static_cast<int64>(SaveNum) : SaveNum;
	// Has to precede the allocations below, which are sized by the count just read. UTF-16 units
	// take two bytes each.
	if (!Ar.ReserveRead(Count * (bUnicode ? 2 : 1)))
	{
		return;
	}
	std::u16string Units(static_cast<size_t>(Count), u'\0');
	if (bUnicode)
	{
		for (int64 Index = 0; Index < Count; ++Index)
		{
			uint16 Unit = 0;
			Ar << Unit;
			Units[static_cast<size_t>(Index)] = static_cast<TCHAR>(Unit);
		}
	}
	else
	{
		std::string Bytes(static_cast<size_t>(Count), '\0');
		Ar.Serialize(Bytes.data(), Count);
		for (int64 Index = 0; Index < Count; ++Index)
		{
			// One-byte text is Latin-1, as the engine widens it.
			Units[static_cast<size_t>(Index)] = static_cast<TCHAR>(static_cast<uint8>(Bytes[static_cast<size_t>(Index)]));
		}
	}
	// Value was emptied at the start, so a failed read leaves it empty rather than half filled.
	if (Ar.IsError())
	{
		return;
	}
	// The text ends at its terminator, as a C string would; anything after it is not part of the value.
	const size_t End = Units.find(u'\0');
	if (End != std::u16string::npos)
	{
		Units.resize(End);
	}
	Value = FString(std::move(Units));
}
} // namespace

FArchive& operator<<(FArchive& Ar, FString& Value)
{
	if (Ar.IsLoading())
	{
		LoadString(Ar, Value);
	}
	else
	{
		SaveString(Ar, Value);
	}
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FName& Value)
{
	FString Text = Value.ToString();
	Ar << Text;
	if (Ar.IsLoading())
	{
		// A failed load replaces the old name with a default one instead of keeping it.
		Value = Ar.IsError() ? FName() : FName(Text);
	}
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FGuid& Value)
{
	// The order of the words is the wire form, so changing it would misread data already saved.
	return Ar << Value.A << Value.B << Value.C << Value.D;
}

FArchive& operator<<(FArchive& Ar, FRotator& Value)
{
	return Ar << Value.Pitch << Value.Yaw << Value.Roll;
}
