/*
 * Copies bytes from borrowed memory at a moving Offset that stays within 0 and Num.
 */
#include "Core/Serialization/MemoryReader.h"

#include <cstring>

FMemoryReader::FMemoryReader(const TArray<uint8>& InBytes) : FMemoryReader(InBytes.GetData(), InBytes.Num())
{
}

// A null pointer counts as an empty source, whatever InNum says.
FMemoryReader::FMemoryReader(const uint8* InData, int64 InNum) : Source(InData), Num(InData ? InNum : 0)
{
	SetIsLoading(true);
}

void FMemoryReader::Serialize(void* Data, int64 NumBytes)
{
	if (NumBytes <= 0)
	{
		return;
	}
	if (IsError() || NumBytes > Num - Offset)
	{
		SetError();
		std::memset(Data, 0, static_cast<size_t>(NumBytes));
		return;
	}
	std::memcpy(Data, Source + Offset, static_cast<size_t>(NumBytes));
	Offset += NumBytes;
}

// Clamps to the data and leaves an earlier error set.
void FMemoryReader::Seek(int64 InPos)
{
	Offset = InPos < 0 ? 0 : (InPos > Num ? Num : InPos);
}
