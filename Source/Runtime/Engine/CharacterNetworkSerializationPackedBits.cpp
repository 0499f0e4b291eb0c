/*
 * Moves a bit stream between a writer or reader and a byte array with its exact bit count, which
 * is needed because the last byte may be partly used.
 */
#include "Engine/CharacterNetworkSerializationPackedBits.h"

#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"

#include <cstring>

bool FCharacterNetworkSerializationPackedBits::SetFrom(const FBitWriter& Writer)
{
	const int64 NumBytes = Writer.GetNumBytes();
	if (Writer.IsError() || NumBytes > MaxBytes)
	{
		DataBits.Empty();
		NumBits = 0;
		return false;
	}
	DataBits.SetNum(static_cast<int32>(NumBytes));
	if (NumBytes > 0)
	{
		std::memcpy(DataBits.GetData(), Writer.GetData(), static_cast<size_t>(NumBytes));
	}
	NumBits = static_cast<int32>(Writer.GetNumBits());
	return true;
}

bool FCharacterNetworkSerializationPackedBits::MakeReader(FBitReader& OutReader) const
{
	// For example, 17 bits with 2 bytes are refused, since 17 > 16. Widening to 64 bits keeps the
	// multiplication from overflowing.
	if (NumBits < 0 || DataBits.Num() > MaxBytes || static_cast<int64>(NumBits) > static_cast<int64>(DataBits.Num()) * 8)
	{
		return false;
	}
	OutReader.SetData(DataBits.GetData(), NumBits);
	return true;
}
