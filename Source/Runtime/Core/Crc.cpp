/*
 * Computes checksums of raw bytes and of UTF-16 text, the text path feeding widened chunks through
 * the byte path.
 */
#include "Core/Crc.h"

#include <zlib.h>

uint32 FCrc::MemCrc32(const void* Data, int32 Length, uint32 CRC)
{
	if (!Data || Length <= 0)
	{
		return CRC;
	}
	return static_cast<uint32>(crc32(CRC, static_cast<const Bytef*>(Data), static_cast<uInt>(Length)));
}

uint32 FCrc::StrCrc32(const TCHAR* Text, uint32 CRC)
{
	if (!Text)
	{
		return CRC;
	}
	// Widen in chunks so long texts need no allocation.
	constexpr int32 ChunkUnits = 256;
	uint8 Bytes[ChunkUnits * 4];
	int32 Filled = 0;
	for (; *Text; ++Text)
	{
		const uint32 Unit = *Text;
		// Low byte first on any machine: u'A' (0x0041) is fed as 41 00 00 00.
		Bytes[Filled++] = static_cast<uint8>(Unit);
		Bytes[Filled++] = static_cast<uint8>(Unit >> 8);
		Bytes[Filled++] = 0;
		Bytes[Filled++] = 0;
		if (Filled == static_cast<int32>(sizeof(Bytes)))
		{
			CRC = MemCrc32(Bytes, Filled, CRC);
			Filled = 0;
		}
	}
	// With nothing left over, Filled is 0 and CRC comes back unchanged.
	return MemCrc32(Bytes, Filled, CRC);
}
