#pragma once

#include "Core/Serialization/Archive.h"

// Writes a bit stream of at most MaxBits bits (or growing, when resizing is allowed). A write that does not fit
// writes nothing, puts the writer in error and logs once; later writes are refused.
class FBitWriter : public FArchive
{
public:
	FBitWriter();
	explicit FBitWriter(int64 InMaxBits, bool bInAllowResize = false);

	void Serialize(void* Data, int64 NumBytes) override;
	void SerializeBits(void* Data, int64 LengthBits) override;
	void SerializeBool(bool& Value) override;
	// The engine's form: value bits from the lowest up, stopping as soon as the next bit could only make the value
	// reach ValueMax, so it takes at most ceil(log2(ValueMax)) bits. A value at or above ValueMax is written as
	// ValueMax - 1.
	void SerializeInt(uint32& Value, uint32 ValueMax) override;
	int64 Tell() const override { return (Num + 7) >> 3; }

	void WriteBit(uint8 Bit);
	// Exactly ceil(log2(ValueMax)) bits of Value (its higher bits dropped).
	void WriteIntWrapped(uint32 Value, uint32 ValueMax);
	// Zero bits up to the next byte boundary.
	void WriteAlign();

	// Makes room for LengthBits more bits; false when they do not fit.
	bool AllowAppend(int64 LengthBits);
	void SetAllowResize(bool bNewAllowResize) { bAllowResize = bNewAllowResize; }
	// Puts the writer in error after a write of LengthBits bits did not fit.
	void SetOverflowed(int64 LengthBits);
	// Empties the stream and clears the error, keeping the capacity.
	void Reset();

	uint8* GetData() { return Buffer.GetData(); }
	const uint8* GetData() const { return Buffer.GetData(); }
	const TArray<uint8>* GetBuffer() const { return &Buffer; }
	int64 GetNumBytes() const { return (Num + 7) >> 3; }
	int64 GetNumBits() const { return Num; }
	int64 GetMaxBits() const { return Max; }

private:
	// One bit at the end, where room was made already: the many single bits of headers skip the general copy.
	void PutBit(bool bBit);

	TArray<uint8> Buffer;
	int64 Num = 0;
	int64 Max = 0;
	bool bAllowResize = false;
	bool bOverflowLogged = false;
};
