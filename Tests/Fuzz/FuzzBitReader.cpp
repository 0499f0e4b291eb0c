// The bit reader under every read the decoders make, driven by the input: the first bytes choose the reads, the
// rest is the stream they read.
#include "Core/Serialization/BitReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 4)
	{
		return 0;
	}
	const size_t NumOps = Data[0] % 32;
	const size_t OpsEnd = std::min(Size, 1 + NumOps);
	FBitReader Reader(Data + OpsEnd, static_cast<int64>(Size - OpsEnd) * 8 - Data[1] % 8);
	uint8 Buffer[64] = {};
	for (size_t Op = 1; Op < OpsEnd && !Reader.IsError(); ++Op)
	{
		const uint8 Code = Data[Op];
		switch (Code % 5)
		{
		case 0:
			Reader.ReadBit();
			break;
		case 1:
		{
			bool Value = false;
			Reader.SerializeBool(Value);
			break;
		}
		case 2:
		{
			uint32 Value = 0;
			Reader.SerializeInt(Value, 1u + (static_cast<uint32>(Code) << 8));
			break;
		}
		case 3:
			Reader.SerializeBits(Buffer, Code % (sizeof(Buffer) * 8));
			break;
		default:
			Reader.Serialize(Buffer, Code % sizeof(Buffer));
			break;
		}
	}
	return 0;
}
