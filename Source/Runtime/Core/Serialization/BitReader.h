#pragma once

#include "Core/Serialization/Archive.h"

// Reads a bit stream from its own copy of the data. A read past the end latches the overflow: it logs
// "FBitReader::SetOverflowed()" once (an error line), yields zeros, and every later read fails the same way, so a
// decoder can read a whole record and test IsError() once. Console variables: "net.BitReader.EnsureOnOverflow"
// adds a warning with the overflow (the default, 0, does not) and "BitReader.LogFatalOnOverflow" makes an overflow
// fatal (a diagnostic for development only: it lets any malformed packet end the process; default 0).
class FBitReader : public FArchive
{
public:
	FBitReader(const uint8* Src = nullptr, int64 CountBits = 0);

	// Replaces the stream with CountBits bits of Src.
	void SetData(const uint8* Src, int64 CountBits);
	// Takes the next CountBits bits of Source (advancing it); an overflow of Source when it has fewer.
	void SetData(FBitReader& Source, int64 CountBits);

	void Serialize(void* Data, int64 NumBytes) override;
	void SerializeBits(void* Data, int64 LengthBits) override;
	void SerializeBool(bool& Value) override;
	// The engine's form, the counterpart of FBitWriter::SerializeInt.
	void SerializeInt(uint32& Value, uint32 ValueMax) override;
	bool ReserveRead(int64 NumBytes) override;
	int64 Tell() const override { return Pos >> 3; }
	int64 TotalSize() const override { return Num >> 3; }

	uint8 ReadBit();
	uint32 ReadInt(uint32 ValueMax);
	// Skips to the next byte boundary.
	void EatByteAlign();

	// Latches the overflow after a read of LengthBits bits did not fit.
	void SetOverflowed(int64 LengthBits);

	const uint8* GetData() const { return Buffer.GetData(); }
	int64 GetNumBytes() const { return (Num + 7) >> 3; }
	int64 GetNumBits() const { return Num; }
	int64 GetPosBits() const { return Pos; }
	int64 GetBitsLeft() const { return Num - Pos; }
	bool AtEnd() const { return IsError() || Pos >= Num; }

private:
	// True when LengthBits more bits can be read; latches the overflow otherwise.
	bool CanRead(int64 LengthBits);

	TArray<uint8> Buffer;
	int64 Num = 0;
	int64 Pos = 0;
};
