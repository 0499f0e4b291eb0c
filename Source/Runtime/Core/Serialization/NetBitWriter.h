#pragma once

#include "Core/Serialization/BitWriter.h"

class UPackageMap;

// The bit writer of the network layer: a bit writer that also carries the connection's package map, through which
// object references are written once replication exists.
class FNetBitWriter : public FBitWriter
{
public:
	FNetBitWriter() = default;
	explicit FNetBitWriter(int64 InMaxBits) : FBitWriter(InMaxBits, true) {}
	FNetBitWriter(UPackageMap* InPackageMap, int64 InMaxBits) : FBitWriter(InMaxBits, true), PackageMap(InPackageMap) {}

	UPackageMap* PackageMap = nullptr;
};
