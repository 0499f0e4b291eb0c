/*
 * Writes bytes into the caller's array at Offset, growing it when needed.
 */
#include "Core/Serialization/MemoryWriter.h"

#include <climits>
#include <cstring>

// Without bAppend the old contents are not cleared, so a shorter write leaves their tail.
FMemoryWriter::FMemoryWriter(TArray<uint8>& InBytes, bool bAppend) : Bytes(InBytes)
{
	SetIsLoading(false);
	Offset = bAppend ? Bytes.Num() : 0;
}

void FMemoryWriter::Serialize(void* Data, int64 NumBytes)
{
	if (IsError() || NumBytes <= 0)
	{
		return;
	}
	if (Offset + NumBytes > INT32_MAX)
	{
		SetError();
		return;
	}
	const int32 End = static_cast<int32>(Offset + NumBytes);
	if (End > Bytes.Num())
	{
		Bytes.SetNum(End);
	}
	std::memcpy(Bytes.GetData() + Offset, Data, static_cast<size_t>(NumBytes));
	Offset = End;
}

// The clamp prevents gaps of unwritten bytes.
void FMemoryWriter::Seek(int64 InPos)
{
	Offset = InPos < 0 ? 0 : (InPos > Bytes.Num() ? Bytes.Num() : InPos);
}
