// The voice frame reader, which takes every frame a client sends before the server looks at it, and the packet
// guard behind it: the first byte trims the stream's last bits, the rest is the stream. An accepted frame must
// carry a payload the wire allows and write back to the same bits.
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceFrame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1)
	{
		return 0;
	}
	const int64 NumBits = static_cast<int64>(Size - 1) * 8 - Data[0] % 8;
	FBitReader Reader(Data + 1, std::max<int64>(NumBits, 0));
	FOstrelVoiceFrame Frame;
	bool bSuccess = false;
	Frame.NetSerialize(Reader, nullptr, bSuccess);
	if (bSuccess == Reader.IsError())
	{
		std::abort();
	}
	if (!bSuccess)
	{
		if (!Frame.Payload.IsEmpty())
		{
			std::abort();
		}
		return 0;
	}
	if (Frame.Payload.Num() < 1 || Frame.Payload.Num() > FOstrelVoiceFrame::MaxPayloadBytes)
	{
		std::abort();
	}
	UOstrelVoiceChat::IsValidVoicePacket(Frame.Payload);

	FBitWriter Writer(0, true);
	bool bWritten = false;
	Frame.NetSerialize(Writer, nullptr, bWritten);
	FBitReader Original(Data + 1, Reader.GetPosBits());
	FBitReader Written(Writer.GetData(), Writer.GetNumBits());
	if (!bWritten || Writer.GetNumBits() != Reader.GetPosBits())
	{
		std::abort();
	}
	for (int64 Bit = 0; Bit < Writer.GetNumBits(); ++Bit)
	{
		if (Original.ReadBit() != Written.ReadBit())
		{
			std::abort();
		}
	}
	return 0;
}
