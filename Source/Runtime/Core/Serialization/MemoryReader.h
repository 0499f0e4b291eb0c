#pragma once

#include "Core/Serialization/Archive.h"

// Reads a byte array the caller owns (and keeps alive). Reading past the end puts the archive in error and yields
// zeros from then on.
class FMemoryReader : public FArchive
{
public:
	explicit FMemoryReader(const TArray<uint8>& InBytes);
	FMemoryReader(const uint8* InData, int64 InNum);

	void Serialize(void* Data, int64 NumBytes) override;
	int64 Tell() const override { return Offset; }
	int64 TotalSize() const override { return Num; }
	void Seek(int64 InPos);
	bool AtEnd() const { return Offset >= Num; }

private:
	const uint8* Source;
	int64 Num;
	int64 Offset = 0;
};
