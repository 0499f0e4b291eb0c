#pragma once

#include "Core/Serialization/BitReader.h"

class UPackageMap;

// The bit reader of the network layer: a bit reader that also carries the connection's package map.
class FNetBitReader : public FBitReader
{
public:
	FNetBitReader() = default;
	FNetBitReader(UPackageMap* InPackageMap, const uint8* Src, int64 CountBits) : FBitReader(Src, CountBits), PackageMap(InPackageMap) {}

	UPackageMap* PackageMap = nullptr;
};
