#pragma once

#include "Core/CoreTypes.h"

struct OpusEncoder;
struct OpusDecoder;

// What an encoder is tuned for.
enum class EAudioEncodeHint : uint8
{
	VoiceEncode_Voice,
	VoiceEncode_Audio,
};

// Voice packets, as the Opus voice encoder writes them and the decoder reads them:
//   byte 0            the number N of Opus frames in the packet
//   byte 1            the encoder's generation (changes when it is reset, so a decoder starts over with it)
//   bytes 2 .. 2N+1   N little-endian uint16 end offsets, one per frame, within the frame data
//   the rest          the frame data
namespace OpusVoicePacket
{
constexpr int32 HeaderBytes = 2;
constexpr int32 OffsetBytes = 2;
uint16 ReadOffset(const uint8* Packet, int32 FrameIndex);
} // namespace OpusVoicePacket

// Turns blocks of signed 16-bit samples into voice packets, 20 ms of audio per Opus frame.
class IVoiceEncoder
{
public:
	virtual ~IVoiceEncoder() = default;
	virtual bool Init(int32 SampleRate, int32 NumChannels, EAudioEncodeHint EncodeHint) = 0;
	virtual bool SetBitrate(int32 InBitRate) = 0;
	virtual bool SetComplexity(int32 InComplexity) = 0;
	// Encodes every whole frame of RawPCMData that fits into OutCompressedDataSize bytes; OutCompressedDataSize
	// becomes the packet's size (0 when nothing could be encoded). Returns the number of raw bytes left unencoded.
	virtual int32 Encode(const uint8* RawPCMData, uint32 RawDataSize, uint8* OutCompressedData, uint32& OutCompressedDataSize) = 0;
	// Starts a new stream, as after a pause in speech.
	virtual void Reset() = 0;
	virtual void Destroy() = 0;
};

// Turns voice packets back into signed 16-bit samples.
class IVoiceDecoder
{
public:
	virtual ~IVoiceDecoder() = default;
	virtual bool Init(int32 SampleRate, int32 NumChannels) = 0;
	// Forgets the stream, as after lost packets.
	virtual void Reset() = 0;
	virtual void Destroy() = 0;
	// Decodes a packet into at most OutRawDataSize bytes; OutRawDataSize becomes the bytes written, 0 for a packet
	// that is malformed or does not fit.
	virtual void Decode(const uint8* InCompressedData, uint32 CompressedDataSize, uint8* OutRawPCMData, uint32& OutRawDataSize) = 0;
};

class FOpusVoiceEncoder : public IVoiceEncoder
{
public:
	~FOpusVoiceEncoder() override;
	bool Init(int32 SampleRate, int32 NumChannels, EAudioEncodeHint EncodeHint) override;
	bool SetBitrate(int32 InBitRate) override;
	bool SetComplexity(int32 InComplexity) override;
	int32 Encode(const uint8* RawPCMData, uint32 RawDataSize, uint8* OutCompressedData, uint32& OutCompressedDataSize) override;
	void Reset() override;
	void Destroy() override;

private:
	OpusEncoder* Encoder = nullptr;
	int32 NumChannels = 0;
	int32 FrameSamples = 0;
	uint8 Generation = 0;
};

class FOpusVoiceDecoder : public IVoiceDecoder
{
public:
	~FOpusVoiceDecoder() override;
	bool Init(int32 SampleRate, int32 NumChannels) override;
	void Reset() override;
	void Destroy() override;
	void Decode(const uint8* InCompressedData, uint32 CompressedDataSize, uint8* OutRawPCMData, uint32& OutRawDataSize) override;

private:
	OpusDecoder* Decoder = nullptr;
	int32 NumChannels = 0;
	int32 FrameSamples = 0;
	bool bHasGeneration = false;
	uint8 LastGeneration = 0;
};
