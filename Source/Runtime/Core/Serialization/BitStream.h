#pragma once

#include "Core/CoreTypes.h"
#include "Core/Logging.h"

// Bit streams hold bit i of the stream in byte i / 8 at bit position i % 8 (least significant first), the
// engine's layout, so a value written with N bits occupies exactly N bits.
DECLARE_LOG_CATEGORY_EXTERN(LogNetSerialization, Log, All);

namespace BitStream
{
// Copies NumBits bits from Src (starting at bit SrcBit) into Dest (starting at bit DestBit); the other bits of Dest
// are left as they were. Both ranges must lie inside their buffers.
void CopyBits(uint8* Dest, int64 DestBit, const uint8* Src, int64 SrcBit, int64 NumBits);

// Bits needed for values below ValueMax: ceil(log2(ValueMax)), 0 for ValueMax <= 1.
int32 CeilLogTwo(uint32 ValueMax);
} // namespace BitStream
