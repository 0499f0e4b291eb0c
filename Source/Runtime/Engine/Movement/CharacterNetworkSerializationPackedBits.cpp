/*
 * Holds a bit stream of limited size, filled from a writer, sent as a packed bit count plus the
 * bits, and read back through a bit reader.
 */
#include "Engine/Movement/CharacterNetworkSerializationPackedBits.h"

#include "Core/Serialization/Archive.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"

#include <cstring>

bool FCharacterNetworkSerializationPackedBits::SetFrom(const FBitWriter& Writer)
{
	const int64 NumBytes = Writer.GetNumBytes();
	// A stream that failed or is too large leaves the container empty, not cut short.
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

bool FCharacterNetworkSerializationPackedBits::IsConsistent() const
{
	// The bits must fit the bytes: 13 bits need 2 bytes, which hold up to 16.
	return NumBits >= 0 && DataBits.Num() <= MaxBytes && static_cast<int64>(NumBits) <= static_cast<int64>(DataBits.Num()) * 8;
}

bool FCharacterNetworkSerializationPackedBits::MakeReader(FBitReader& OutReader) const
{
	if (!IsConsistent())
	{
		return false;
	}
	OutReader.SetData(DataBits.GetData(), NumBits);
	return true;
}

bool FCharacterNetworkSerializationPackedBits::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	if (!Ar.IsLoading())
	{
		// Inconsistent contents are sent as a count of zero, so the receiver can still read on;
		// bOutSuccess reports it, while the return value covers only the archive.
		bOutSuccess = IsConsistent();
		uint32 Count = bOutSuccess ? static_cast<uint32>(NumBits) : 0;
		Ar.SerializeIntPacked(Count);
		if (Count > 0)
		{
			Ar.SerializeBits(DataBits.GetData(), Count);
		}
		return !Ar.IsError();
	}
	DataBits.Empty();
	NumBits = 0;
	uint32 Count = 0;
	Ar.SerializeIntPacked(Count);
	// The received count is checked before it sizes the array.
	if (Ar.IsError() || Count > static_cast<uint32>(MaxBytes) * 8)
	{
		Ar.SetError();
		bOutSuccess = false;
		return false;
	}
	// Rounds up to whole bytes: 13 bits give (13 + 7) / 8 = 2.
	DataBits.SetNumZeroed(static_cast<int32>((Count + 7) / 8));
	if (Count > 0)
	{
		Ar.SerializeBits(DataBits.GetData(), Count);
	}
	if (Ar.IsError())
	{
		DataBits.Empty();
		bOutSuccess = false;
		return false;
	}
	NumBits = static_cast<int32>(Count);
	bOutSuccess = true;
	return true;
}
