#pragma once

#include "Core/CoreTypes.h"

#include <cstring>
#include <type_traits>

// Hashes for the keys of TMap/TSet; types add their own GetTypeHash overload beside their definition.
inline uint32 HashCombine(uint32 A, uint32 B)
{
	return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2));
}

template <typename T>
	requires(std::is_integral_v<T> || std::is_enum_v<T>)
inline uint32 GetTypeHash(T Value)
{
	const uint64 Wide = static_cast<uint64>(Value);
	return static_cast<uint32>(Wide) ^ static_cast<uint32>(Wide >> 32);
}

inline uint32 GetTypeHash(const void* Pointer)
{
	const UPTRINT Bits = reinterpret_cast<UPTRINT>(Pointer);
	return static_cast<uint32>(Bits >> 4) ^ static_cast<uint32>(static_cast<uint64>(Bits) >> 32);
}

inline uint32 GetTypeHash(float Value)
{
	uint32 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return Bits;
}

inline uint32 GetTypeHash(double Value)
{
	uint64 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return static_cast<uint32>(Bits) ^ static_cast<uint32>(Bits >> 32);
}

// GetTypeHash spread over all 64 bits, for open-addressing tables that pick the group from the high bits and the
// in-group tag from the low ones: integer and pointer hashes are near identity and would pile up in a few groups.
struct FMixedTypeHasher
{
	template <typename T>
	size_t operator()(const T& Value) const
	{
		uint64 Bits = GetTypeHash(Value);
		Bits ^= Bits >> 33;
		Bits *= 0xff51afd7ed558ccdull;
		Bits ^= Bits >> 33;
		Bits *= 0xc4ceb9fe1a85ec53ull;
		Bits ^= Bits >> 33;
		return static_cast<size_t>(Bits);
	}
};
