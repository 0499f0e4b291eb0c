#pragma once

#include "Core/Serialization/Archive.h"

// Appends to (or overwrites at its position in) a byte array the caller owns.
class FMemoryWriter : public FArchive
{
public:
	explicit FMemoryWriter(TArray<uint8>& InBytes, bool bAppend = false);

	void Serialize(void* Data, int64 NumBytes) override;
	int64 Tell() const override { return Offset; }
	int64 TotalSize() const override { return Bytes.Num(); }
	void Seek(int64 InPos);

private:
	TArray<uint8>& Bytes;
	int64 Offset = 0;
};
