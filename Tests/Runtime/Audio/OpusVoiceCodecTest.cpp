// The Opus voice encoder and decoder: the packet layout the game's guard relies on, the round trip of a 40 ms block,
// and what happens to partial blocks, small buffers and malformed packets.

#include "Audio/OpusVoiceCodec.h"
#include "Audio/VoiceModule.h"
#include "Core/Array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Samples per second. A 20 ms frame is therefore 320 samples, or 640 bytes of 16-bit mono.
constexpr int32 Rate = 16000;
// The raw size of 40 ms: 640 samples of two bytes each, which is two whole frames.
constexpr uint32 BlockBytes = 1280;

// Samples of a 440 Hz tone at 16 kHz, as whole 16-bit values.
TArray<uint8> Tone(int32 NumSamples, double Amplitude = 10000.0)
{
	TArray<uint8> Bytes;
	Bytes.SetNum(NumSamples * 2);
	int16* Samples = reinterpret_cast<int16*>(Bytes.GetData());
	for (int32 Index = 0; Index < NumSamples; ++Index)
	{
		// The step per sample is 2 * pi * 440 / 16000 = 0.1727876 radians.
		Samples[Index] = static_cast<int16>(std::sin(Index * 0.1727876) * Amplitude);
	}
	return Bytes;
}

// Gives the peak magnitude in a raw buffer. Each sample is widened to 32 bits before abs, so
// -32768 yields 32768 instead of overflowing, and an odd trailing byte is ignored by the division.
int32 LoudestSample(const uint8* Bytes, uint32 NumBytes)
{
	int32 Loudest = 0;
	const int16* Samples = reinterpret_cast<const int16*>(Bytes);
	for (uint32 Index = 0; Index < NumBytes / 2; ++Index)
	{
		Loudest = std::max(Loudest, std::abs(static_cast<int32>(Samples[Index])));
	}
	return Loudest;
}

// Gives each test a new encoder and decoder, because both carry stream state from one packet to
// the next.
class OpusVoiceCodecTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Encoder = FVoiceModule::Get().CreateVoiceEncoder(Rate, 1, EAudioEncodeHint::VoiceEncode_Voice);
		Decoder = FVoiceModule::Get().CreateVoiceDecoder(Rate, 1);
		// A fatal failure in SetUp keeps the test body from running, so the tests can use both
		// pointers without checking them.
		ASSERT_TRUE(Encoder);
		ASSERT_TRUE(Decoder);
		ASSERT_TRUE(Encoder->SetBitrate(24000));
		ASSERT_TRUE(Encoder->SetComplexity(1));
	}

	// Encodes Raw into a packet of at most Capacity bytes; OutLeft is what the encoder left unencoded.
	TArray<uint8> Encode(const TArray<uint8>& Raw, uint32 Capacity, int32& OutLeft)
	{
		TArray<uint8> Packet;
		Packet.SetNum(static_cast<int32>(Capacity));
		uint32 Size = Capacity;
		// Size goes in as the room available and comes back as the bytes written, after which the
		// packet is trimmed to it. The return value counts raw bytes, not samples.
		OutLeft = Encoder->Encode(Raw.GetData(), static_cast<uint32>(Raw.Num()), Packet.GetData(), Size);
		EXPECT_LE(Size, Capacity);
		Packet.SetNum(static_cast<int32>(Size));
		return Packet;
	}

	// Returns the raw bytes produced, with 0 meaning the packet was refused. OutRaw keeps its full
	// Capacity, so only the returned number of bytes is meaningful.
	uint32 Decode(const TArray<uint8>& Packet, TArray<uint8>& OutRaw, uint32 Capacity = 8192)
	{
		OutRaw.SetNum(static_cast<int32>(Capacity));
		uint32 Size = Capacity;
		Decoder->Decode(Packet.GetData(), static_cast<uint32>(Packet.Num()), OutRaw.GetData(), Size);
		return Size;
	}

	TSharedPtr<IVoiceEncoder> Encoder;
	TSharedPtr<IVoiceDecoder> Decoder;
};

TEST_F(OpusVoiceCodecTest, ABlockOfFortyMillisecondsTravelsAsTwoFramesAndComesBack)
{
	int32 Left = -1;
	const TArray<uint8> Packet = Encode(Tone(640), 1024, Left);
	EXPECT_EQ(Left, 0);
	// The header for two frames takes 6 bytes: a frame count, a generation byte and two 16-bit end
	// offsets. The reads below depend on it, hence the fatal check.
	ASSERT_GE(Packet.Num(), 6);
	EXPECT_EQ(Packet[0], 2) << "two 20 ms frames";
	const uint16 FirstEnd = OpusVoicePacket::ReadOffset(Packet.GetData(), 0);
	const uint16 LastEnd = OpusVoicePacket::ReadOffset(Packet.GetData(), 1);
	EXPECT_GT(FirstEnd, 0);
	EXPECT_GT(LastEnd, FirstEnd);
	// Offsets count from the end of the header, not from the start of the packet, so the last one
	// equals the packet size less the 6 header bytes.
	EXPECT_EQ(LastEnd, Packet.Num() - 6) << "the last offset ends the frame data";
	// 24000 bit/s * 0.02 s / 8 = 60 bytes a frame, so about 126 bytes with the header. The limit
	// of 200 leaves room for a variable rate.
	EXPECT_LT(Packet.Num(), 200) << "24 kbit/s gives about 60 bytes a frame";

	TArray<uint8> Raw;
	EXPECT_EQ(Decode(Packet, Raw), BlockBytes);
	// Opus is lossy, so the samples can't be compared one by one. A peak above 100, from a tone of
	// amplitude 10000, only rules out silence.
	EXPECT_GT(LoudestSample(Raw.GetData(), BlockBytes), 100) << "the tone survives";
}

TEST_F(OpusVoiceCodecTest, PartialFramesAndFullBuffersAreLeftUnencoded)
{
	struct FCase
	{
		const char* Name;
		int32 Samples;
		uint32 Capacity;
		int32 Frames;
		int32 Left;
	};
	// Left is in bytes. For a frame and a half, 480 samples are 960 bytes; one 640-byte frame is
	// encoded and 320 bytes remain. A capacity of 6 holds exactly the header of two frames and no
	// data, so all 1280 bytes remain.
	const FCase Cases[] = {
		{"a frame and a half", 480, 1024, 1, 320},
		{"less than a frame", 200, 1024, 0, 400},
		{"no room beyond the header", 640, 6, 0, 1280},
		{"three frames", 960, 1024, 3, 0},
	};
	for (const FCase& Case : Cases)
	{
		int32 Left = -1;
		const TArray<uint8> Packet = Encode(Tone(Case.Samples), Case.Capacity, Left);
		EXPECT_EQ(Left, Case.Left) << Case.Name;
		// An empty packet and one whose count byte is 0 both pass as holding no frames.
		EXPECT_EQ(Packet.IsEmpty() ? 0 : Packet[0], Case.Frames) << Case.Name;
		if (Case.Frames > 0)
		{
			TArray<uint8> Raw;
			EXPECT_EQ(Decode(Packet, Raw), static_cast<uint32>(Case.Frames * 640)) << Case.Name;
		}
	}
}

TEST_F(OpusVoiceCodecTest, TheDecoderRefusesMalformedPacketsAndSmallBuffers)
{
	int32 Left = -1;
	const TArray<uint8> Good = Encode(Tone(640), 1024, Left);
	// The edits below overwrite bytes 2 to 5 as the offset table of a two-frame packet, so any
	// other count would make them meaningless.
	ASSERT_EQ(Good[0], 2);

	TArray<uint8> NoFrames = Good;
	NoFrames[0] = 0;
	TArray<uint8> PastTheData = Good;
	// Bytes 4 and 5 are the second offset, low byte first. A high byte of 0x10 makes it at least
	// 4096, while the packet was encoded into at most 1024 bytes.
	PastTheData[4] = static_cast<uint8>(Good.Num());
	PastTheData[5] = 0x10;
	// The first frame claims all the data, the second ends before it.
	const int32 DataSize = Good.Num() - 6;
	// With 120 bytes of data the offsets become 120 and 119. Each lies within the data on its own,
	// so only a comparison between them can reject the packet.
	TArray<uint8> Backwards = Good;
	Backwards[2] = static_cast<uint8>(DataSize & 0xff);
	Backwards[3] = static_cast<uint8>(DataSize >> 8);
	Backwards[4] = static_cast<uint8>((DataSize - 1) & 0xff);
	Backwards[5] = static_cast<uint8>((DataSize - 1) >> 8);
	// Four bytes keep the count of 2 and the first offset but lose the second one.
	TArray<uint8> CutHeader;
	CutHeader.Append(Good.GetData(), 4);
	// A count of 200 needs 2 + 200 * 2 = 402 header bytes, far more than a packet of two short
	// frames holds.
	TArray<uint8> ManyFrames = Good;
	ManyFrames[0] = 200;

	struct FCase
	{
		const char* Name;
		TArray<uint8> Packet;
	};
	const FCase Cases[] = {
		{"empty", TArray<uint8>()},
		{"no frames", NoFrames},
		{"offset past the data", PastTheData},
		{"offsets running backwards", Backwards},
		{"offset table cut short", CutHeader},
		{"more offsets than bytes", ManyFrames},
	};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Raw;
		EXPECT_EQ(Decode(Case.Packet, Raw), 0u) << Case.Name;
	}

	TArray<uint8> Raw;
	// 1000 bytes would hold the first 640-byte frame but not both. The expected size is 0, not
	// 640: a packet is decoded whole or not at all.
	EXPECT_EQ(Decode(Good, Raw, 1000), 0u) << "the second frame does not fit";
	EXPECT_EQ(Decode(Good, Raw), BlockBytes) << "the decoder still works after refusals";
}

TEST_F(OpusVoiceCodecTest, AResetEncoderStartsANewStreamTheDecoderFollows)
{
	int32 Left = -1;
	const TArray<uint8> Before = Encode(Tone(640), 1024, Left);
	Encoder->Reset();
	const TArray<uint8> After = Encode(Tone(640), 1024, Left);
	EXPECT_NE(Before[1], After[1]) << "the generation byte changes";
	TArray<uint8> Raw;
	// Both packets pass through the same decoder in the order they were made, so it has to cross
	// from one generation to the next. The second call overwrites Raw, so the loudness check below
	// concerns the packet made after the reset.
	EXPECT_EQ(Decode(Before, Raw), BlockBytes);
	EXPECT_EQ(Decode(After, Raw), BlockBytes);
	EXPECT_GT(LoudestSample(Raw.GetData(), BlockBytes), 100);
}

TEST(OpusVoiceCodecFormatTest, OnlyOpusRatesAndMonoOrStereoAreAccepted)
{
	struct FCase
	{
		int32 Rate;
		int32 Channels;
		bool bAccepted;
	};
	// 44100 Hz is a common audio rate but not one Opus works at. The encoder and the decoder must
	// agree on every row, or one side could be created without its counterpart.
	const FCase Cases[] = {{16000, 1, true}, {48000, 2, true}, {8000, 1, true}, {44100, 1, false}, {16000, 0, false}, {16000, 3, false},
		{-16000, 1, false}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FVoiceModule::Get().CreateVoiceEncoder(Case.Rate, Case.Channels, EAudioEncodeHint::VoiceEncode_Voice).IsValid(), Case.bAccepted)
			<< Case.Rate << " Hz, " << Case.Channels;
		EXPECT_EQ(FVoiceModule::Get().CreateVoiceDecoder(Case.Rate, Case.Channels).IsValid(), Case.bAccepted) << Case.Rate << " Hz, " << Case.Channels;
	}
}

TEST(OpusVoiceCodecFormatTest, AnUninitialisedCodecEncodesAndDecodesNothing)
{
	// Built directly instead of through the voice module, so nothing has set a format.
	FOpusVoiceEncoder Encoder;
	const TArray<uint8> Raw = Tone(640);
	uint8 Packet[1024];
	uint32 Size = sizeof(Packet);
	EXPECT_EQ(Encoder.Encode(Raw.GetData(), static_cast<uint32>(Raw.Num()), Packet, Size), Raw.Num());
	// Size started as the buffer's capacity. It has to be overwritten with 0, or a caller would
	// take 1024 unwritten bytes for a packet.
	EXPECT_EQ(Size, 0u);

	FOpusVoiceDecoder Decoder;
	// The count, the end offset and the single data byte agree with each other, so the empty
	// result comes from the missing initialisation and not from a malformed packet.
	const uint8 Minimal[] = {1, 0, 1, 0, 0xfc};
	uint8 Out[2048];
	uint32 OutSize = sizeof(Out);
	Decoder.Decode(Minimal, sizeof(Minimal), Out, OutSize);
	EXPECT_EQ(OutSize, 0u);
}
} // namespace
