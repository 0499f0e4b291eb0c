/*
 * Packs 16-bit PCM into voice packets of 20 ms Opus frames and unpacks them again. A packet begins
 * with a frame count and a generation byte, followed by a table of 16-bit end offsets and then the
 * frame data. The encoder changes its generation on Reset, and the decoder clears its own state
 * when it sees a different one, so the two stay matched without a separate message. Encode and
 * Decode take the output capacity in their size argument and replace it with the bytes produced, 0
 * on failure. Init has to succeed before either does anything.
 */
#include "Audio/OpusVoiceCodec.h"

#include <opus/opus.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Opus frames of 20 ms.
constexpr int32 FramesPerSecond = 50;
// Opus takes only these rates.
bool IsOpusRate(int32 SampleRate)
{
	return SampleRate == 8000 || SampleRate == 12000 || SampleRate == 16000 || SampleRate == 24000 || SampleRate == 48000;
}
bool IsOpusChannelCount(int32 NumChannels)
{
	return NumChannels == 1 || NumChannels == 2;
}
} // namespace

// Offsets are stored low byte first and read byte by byte, so neither host byte order nor
// alignment matters: bytes 0x34 0x12 give 0x1234.
uint16 OpusVoicePacket::ReadOffset(const uint8* Packet, int32 FrameIndex)
{
	const uint8* Field = Packet + HeaderBytes + FrameIndex * OffsetBytes;
	return static_cast<uint16>(Field[0] | (Field[1] << 8));
}

FOpusVoiceEncoder::~FOpusVoiceEncoder()
{
	Destroy();
}

bool FOpusVoiceEncoder::Init(int32 SampleRate, int32 InNumChannels, EAudioEncodeHint EncodeHint)
{
	// A repeated Init drops the old encoder first, so after a failure there is none rather than
	// one with the old settings.
	Destroy();
	if (!IsOpusRate(SampleRate) || !IsOpusChannelCount(InNumChannels))
	{
		return false;
	}
	const int32 Application = EncodeHint == EAudioEncodeHint::VoiceEncode_Voice ? OPUS_APPLICATION_VOIP : OPUS_APPLICATION_AUDIO;
	int Error = OPUS_OK;
	Encoder = opus_encoder_create(SampleRate, InNumChannels, Application, &Error);
	if (Error != OPUS_OK)
	{
		Encoder = nullptr;
		return false;
	}
	NumChannels = InNumChannels;
	// Samples per channel in one frame: 320 at 16000 Hz, 960 at 48000 Hz.
	FrameSamples = SampleRate / FramesPerSecond;
	return true;
}

bool FOpusVoiceEncoder::SetBitrate(int32 InBitRate)
{
	return Encoder && opus_encoder_ctl(Encoder, OPUS_SET_BITRATE(InBitRate)) == OPUS_OK;
}

bool FOpusVoiceEncoder::SetComplexity(int32 InComplexity)
{
	return Encoder && opus_encoder_ctl(Encoder, OPUS_SET_COMPLEXITY(InComplexity)) == OPUS_OK;
}

// Returns the number of input bytes not encoded, counted from the end of the input, so that the
// caller can offer them again. On failure that is the whole input.
int32 FOpusVoiceEncoder::Encode(const uint8* RawPCMData, uint32 RawDataSize, uint8* OutCompressedData, uint32& OutCompressedDataSize)
{
	const uint32 Capacity = OutCompressedDataSize;
	OutCompressedDataSize = 0;
	if (!Encoder || !RawPCMData || !OutCompressedData)
	{
		return static_cast<int32>(RawDataSize);
	}
	// At 16000 Hz mono a frame is 640 bytes, so 1500 bytes of input hold 2 whole frames and leave
	// 220 bytes over.
	const uint32 FrameBytes = static_cast<uint32>(FrameSamples * NumChannels) * sizeof(int16);
	// The frame count is one byte and each end offset two.
	const uint32 WholeFrames = std::min<uint32>(RawDataSize / FrameBytes, std::numeric_limits<uint8>::max());
	// Room for the offset table is set aside for all whole frames, before it is known how many
	// will fit.
	const uint32 HeaderSize = OpusVoicePacket::HeaderBytes + WholeFrames * OpusVoicePacket::OffsetBytes;
	if (WholeFrames == 0 || Capacity <= HeaderSize)
	{
		return static_cast<int32>(RawDataSize);
	}
	uint32 DataSize = 0;
	uint32 Encoded = 0;
	for (; Encoded < WholeFrames; ++Encoded)
	{
		// Limited by the space left in the buffer and by what a 16-bit end offset can still
		// express.
		const uint32 Room = std::min<uint32>(Capacity - HeaderSize - DataSize, std::numeric_limits<uint16>::max() - DataSize);
		const opus_int16* Samples = reinterpret_cast<const opus_int16*>(RawPCMData + Encoded * FrameBytes);
		const opus_int32 Written = Room > 0 ? opus_encode(Encoder, Samples, FrameSamples, OutCompressedData + HeaderSize + DataSize, static_cast<opus_int32>(Room)) : -1;
		// A frame that fails or does not fit ends the packet; the frames before it are still
		// delivered.
		if (Written <= 0)
		{
			break;
		}
		DataSize += static_cast<uint32>(Written);
		// Offsets add up: frames of 40 and 55 bytes store 40 and 95, and each start is the end
		// before it.
		uint8* Offset = OutCompressedData + OpusVoicePacket::HeaderBytes + Encoded * OpusVoicePacket::OffsetBytes;
		Offset[0] = static_cast<uint8>(DataSize & 0xff);
		Offset[1] = static_cast<uint8>(DataSize >> 8);
	}
	if (Encoded == 0)
	{
		return static_cast<int32>(RawDataSize);
	}
	// Frames that did not fit leave a gap in the offset table: close it up behind the last one written.
	const uint32 PacketHeader = OpusVoicePacket::HeaderBytes + Encoded * OpusVoicePacket::OffsetBytes;
	if (PacketHeader != HeaderSize)
	{
		// Source and target can overlap, which memmove allows and memcpy does not.
		std::memmove(OutCompressedData + PacketHeader, OutCompressedData + HeaderSize, DataSize);
	}
	OutCompressedData[0] = static_cast<uint8>(Encoded);
	OutCompressedData[1] = Generation;
	OutCompressedDataSize = PacketHeader + DataSize;
	return static_cast<int32>(RawDataSize - Encoded * FrameBytes);
}

void FOpusVoiceEncoder::Reset()
{
	if (Encoder)
	{
		opus_encoder_ctl(Encoder, OPUS_RESET_STATE);
		++Generation;
	}
}

void FOpusVoiceEncoder::Destroy()
{
	if (Encoder)
	{
		opus_encoder_destroy(Encoder);
		Encoder = nullptr;
	}
}

FOpusVoiceDecoder::~FOpusVoiceDecoder()
{
	Destroy();
}

bool FOpusVoiceDecoder::Init(int32 SampleRate, int32 InNumChannels)
{
	Destroy();
	if (!IsOpusRate(SampleRate) || !IsOpusChannelCount(InNumChannels))
	{
		return false;
	}
	int Error = OPUS_OK;
	Decoder = opus_decoder_create(SampleRate, InNumChannels, &Error);
	if (Error != OPUS_OK)
	{
		Decoder = nullptr;
		return false;
	}
	NumChannels = InNumChannels;
	FrameSamples = SampleRate / FramesPerSecond;
	return true;
}

void FOpusVoiceDecoder::Reset()
{
	if (Decoder)
	{
		opus_decoder_ctl(Decoder, OPUS_RESET_STATE);
	}
	// With no generation remembered, the next packet sets it without another reset.
	bHasGeneration = false;
}

void FOpusVoiceDecoder::Destroy()
{
	if (Decoder)
	{
		opus_decoder_destroy(Decoder);
		Decoder = nullptr;
	}
	bHasGeneration = false;
}

void FOpusVoiceDecoder::Decode(const uint8* InCompressedData, uint32 CompressedDataSize, uint8* OutRawPCMData, uint32& OutRawDataSize)
{
	const uint32 Capacity = OutRawDataSize;
	OutRawDataSize = 0;
	if (!Decoder || !InCompressedData || !OutRawPCMData || CompressedDataSize < static_cast<uint32>(OpusVoicePacket::HeaderBytes))
	{
		return;
	}
	const uint32 NumFrames = InCompressedData[0];
	const uint32 HeaderSize = OpusVoicePacket::HeaderBytes + NumFrames * OpusVoicePacket::OffsetBytes;
	// The table has to lie wholly within the packet before any offset is read from it.
	if (NumFrames == 0 || CompressedDataSize < HeaderSize)
	{
		return;
	}
	const uint8 PacketGeneration = InCompressedData[1];
	// Opus predicts from earlier frames, so state from before the encoder's reset would distort
	// the new stream.
	if (bHasGeneration && PacketGeneration != LastGeneration)
	{
		opus_decoder_ctl(Decoder, OPUS_RESET_STATE);
	}
	bHasGeneration = true;
	LastGeneration = PacketGeneration;

	const uint8* FrameData = InCompressedData + HeaderSize;
	const uint32 DataSize = CompressedDataSize - HeaderSize;
	const uint32 BytesPerSample = static_cast<uint32>(NumChannels) * sizeof(int16);
	uint32 Start = 0;
	uint32 Written = 0;
	for (uint32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		const uint32 End = OpusVoicePacket::ReadOffset(InCompressedData, static_cast<int32>(Frame));
		// Offsets come from the packet, so one that runs backwards or past the data is refused
		// before it is used as a length.
		if (End < Start || End > DataSize)
		{
			OutRawDataSize = 0;
			return;
		}
		// Opus counts room in samples per channel: 3840 free bytes are 1920 samples in mono and
		// 960 in stereo.
		const int32 RoomSamples = static_cast<int32>((Capacity - Written) / BytesPerSample);
		const int32 Samples = RoomSamples > 0 ? opus_decode(Decoder, FrameData + Start, static_cast<opus_int32>(End - Start),
														reinterpret_cast<opus_int16*>(OutRawPCMData + Written), RoomSamples, 0)
											  : -1;
		if (Samples < 0)
		{
			// One bad frame, or too little room, voids the whole packet: the buffer may hold
			// earlier frames, but the reported size is 0.
			OutRawDataSize = 0;
			return;
		}
		Written += static_cast<uint32>(Samples) * BytesPerSample;
		Start = End;
	}
	OutRawDataSize = Written;
}
