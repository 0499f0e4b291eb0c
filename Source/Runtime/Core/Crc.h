#pragma once

#include "Core/CoreTypes.h"

// The standard CRC-32 (IEEE 802.3 polynomial, reflected, as zlib's crc32). Room seeds are built from it, so its
// value must never change between builds or machines.
struct FCrc
{
	// CRC-32 of Length bytes. A previous result passed as CRC continues the checksum over more data, so
	// MemCrc32(B, Nb, MemCrc32(A, Na)) equals the CRC of A followed by B. Null data or a length of 0 or less
	// gives CRC back unchanged.
	static uint32 MemCrc32(const void* Data, int32 Length, uint32 CRC = 0);

	// The engine's wide-text CRC: each UTF-16 unit of the zero-terminated text is fed as a 32-bit little-endian
	// value into the same CRC-32. Summaries that other tools recompute rely on this exact byte layout.
	static uint32 StrCrc32(const TCHAR* Text, uint32 CRC = 0);
};
