// The voice frame's wire form, the packet guard and the wrapping sequence rule: what a speaker's client, the server
// and the listeners agree on before any audio is decoded.

#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceFrame.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
// Spells a packet out byte by byte, for shapes WellFormedPacket cannot build, such as an offset
// table that stops midway.
TArray<uint8> Bytes(std::initializer_list<uint8> Values)
{
	TArray<uint8> Result;
	for (uint8 Value : Values)
	{
		Result.Add(Value);
	}
	return Result;
}

TArray<uint8> Zeros(int32 Count)
{
	TArray<uint8> Result;
	Result.SetNumZeroed(Count);
	return Result;
}

// A packet of NumFrames frames whose frame data is DataSize bytes, the offsets splitting it evenly.
TArray<uint8> WellFormedPacket(int32 NumFrames, int32 DataSize)
{
	TArray<uint8> Packet;
	Packet.Add(static_cast<uint8>(NumFrames));
	Packet.Add(7);
	for (int32 Frame = 1; Frame <= NumFrames; ++Frame)
	{
		// Each offset is where a frame ends, counted from the start of the data: two frames over
		// 60 bytes end at 30 and 60. Multiplying before dividing makes the last end equal DataSize
		// exactly, which the guard insists on.
		const int32 End = DataSize * Frame / NumFrames;
		// Low byte first: an end of 1,018 (0x3FA) is stored as 0xFA, 0x03.
		Packet.Add(static_cast<uint8>(End & 0xff));
		Packet.Add(static_cast<uint8>(End >> 8));
	}
	for (int32 Index = 0; Index < DataSize; ++Index)
	{
		Packet.Add(static_cast<uint8>(Index));
	}
	return Packet;
}

TEST(OstrelVoicePacketGuardTest, AcceptsOnlyPacketsShapedLikeTheEncodersOutput)
{
	// Index 2 is the low byte of the first frame's end and index 4 that of the second. With 10
	// bytes of data the high bytes are 0, so one write changes one offset and leaves the rest of
	// the packet well formed.
	TArray<uint8> OffsetOneShort = WellFormedPacket(1, 10);
	OffsetOneShort[2] = 9;
	TArray<uint8> OffsetOneLong = WellFormedPacket(1, 10);
	OffsetOneLong[2] = 11;
	TArray<uint8> Decreasing = WellFormedPacket(2, 10);
	Decreasing[2] = 8; // the first frame would end after the second
	Decreasing[4] = 6;
	TArray<uint8> ZeroFrames = WellFormedPacket(1, 10);
	ZeroFrames[0] = 0;
	// Its offsets (4, 8 and 12 over 12 bytes) are all consistent, so only the frame count can get
	// it refused.
	TArray<uint8> ThreeFrames = WellFormedPacket(3, 12);

	struct FCase
	{
		const char* Name;
		TArray<uint8> Packet;
		bool bValid;
	};
	// Two frames take 2 + 2 * 2 = 6 bytes before the data, so 1024 - 6 bytes of data fill a packet
	// of exactly 1,024. The table cut short has 5 bytes where those 6 are needed. The two empty
	// frames have offsets that agree with their data, so what is refused there is having no data
	// at all.
	const FCase Cases[] = {
		{"one frame", WellFormedPacket(1, 10), true},
		{"two frames", WellFormedPacket(2, 60), true},
		{"smallest packet: one frame of one byte", WellFormedPacket(1, 1), true},
		{"largest packet", WellFormedPacket(2, 1024 - 6), true},
		{"a byte over the largest packet", WellFormedPacket(2, 1024 - 5), false},
		{"1,025 zero bytes", Zeros(1025), false},
		{"empty", TArray<uint8>(), false},
		{"offset one short of the data", OffsetOneShort, false},
		{"offset one past the data", OffsetOneLong, false},
		{"offsets decreasing", Decreasing, false},
		{"no frames", ZeroFrames, false},
		{"three frames", ThreeFrames, false},
		{"offset table cut short", Bytes({2, 0, 4, 0, 8}), false},
		{"two empty frames", Bytes({2, 0, 0, 0, 0, 0}), false},
		{"offsets 0 and 65,535 with no data", Bytes({2, 0, 0, 0, 0xff, 0xff}), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UOstrelVoiceChat::IsValidVoicePacket(Case.Packet), Case.bValid) << Case.Name;
	}
	// Each byte is 2, so any first byte claims two frames, whose count and offsets alone need 6
	// bytes. Sizes 1 to 5 end inside them, and size 0 has not even a count to read.
	for (int32 Size = 0; Size <= 5; ++Size)
	{
		TArray<uint8> Truncated;
		Truncated.Init(2, Size);
		EXPECT_FALSE(UOstrelVoiceChat::IsValidVoicePacket(Truncated)) << Size << " bytes of 2";
	}
}

TEST(OstrelVoiceFrameTest, AFrameRoundTripsThroughItsWireForm)
{
	FOstrelVoiceFrame Sent;
	// The highest 16-bit number, which a narrower field would lose.
	Sent.Sequence = 65535;
	Sent.Payload = WellFormedPacket(2, 90);

	FBitWriter Writer(9000);
	bool bWritten = false;
	// The return value is true for refused frames too, as the tests below show; whether the frame
	// was taken is told only by the last argument.
	EXPECT_TRUE(Sent.NetSerialize(Writer, nullptr, bWritten));
	ASSERT_TRUE(bWritten);
	ASSERT_FALSE(Writer.IsError());
	// 16 bits of sequence, 11 of length, then the payload without padding: 27 + 8 * 96 = 795 bits
	// here.
	EXPECT_EQ(Writer.GetNumBits(), 16 + 11 + 8 * Sent.Payload.Num());

	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	FOstrelVoiceFrame Received;
	bool bRead = false;
	EXPECT_TRUE(Received.NetSerialize(Reader, nullptr, bRead));
	EXPECT_TRUE(bRead);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Received.Sequence, 65535);
	EXPECT_EQ(Received.Payload, Sent.Payload);
}

// The reader's refusals: the length field is checked before anything is sized or read.
TEST(OstrelVoiceFrameTest, AReaderAcceptsOnlyLengthsOfOneToMaxPayload)
{
	struct FCase
	{
		uint32 Length;
		bool bAccepted;
	};
	// Eleven bits hold up to 2,047, so the wire can claim more than the 1,024 bytes a payload may
	// have. The cases sit on both sides of each limit and at the field's top.
	const FCase Cases[] = {{0, false}, {1, true}, {512, true}, {1024, true}, {1025, false}, {2047, false}};
	for (const FCase& Case : Cases)
	{
		FBitWriter Writer(64 + 8 * 2047);
		uint16 Sequence = 300;
		uint32 Length = Case.Length;
		// The header is written by hand because the frame's own writer refuses the illegal
		// lengths.
		Writer.SerializeBits(&Sequence, 16);
		Writer.SerializeBits(&Length, 11);
		// The claimed payload is there in full, so only the length rule can refuse it.
		for (uint32 Index = 0; Index < Case.Length; ++Index)
		{
			uint8 Byte = static_cast<uint8>(Index * 3);
			Writer << Byte;
		}
		FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
		FOstrelVoiceFrame Frame;
		// Four old bytes, so that an empty payload after a refusal shows it was cleared and not
		// just left alone.
		Frame.Payload.Init(9, 4);
		// Starts as the opposite of the expected answer, so a call that never sets it fails the
		// test.
		bool bSuccess = !Case.bAccepted;
		EXPECT_TRUE(Frame.NetSerialize(Reader, nullptr, bSuccess)) << Case.Length;
		EXPECT_EQ(bSuccess, Case.bAccepted) << Case.Length;
		EXPECT_EQ(Reader.IsError(), !Case.bAccepted) << Case.Length;
		EXPECT_EQ(Frame.Payload.Num(), Case.bAccepted ? static_cast<int32>(Case.Length) : 0) << Case.Length;
		if (Case.bAccepted)
		{
			EXPECT_EQ(Frame.Sequence, 300) << Case.Length;
			EXPECT_EQ(Frame.Payload.Last(), static_cast<uint8>((Case.Length - 1) * 3)) << Case.Length;
		}
	}
}

TEST(OstrelVoiceFrameTest, AReaderRefusesAPayloadCutShortByTheStream)
{
	FBitWriter Writer(64);
	uint16 Sequence = 0;
	// Fits the 11 bits but is one past the limit, and no payload follows it.
	uint32 Length = 1025;
	Writer.SerializeBits(&Sequence, 16);
	Writer.SerializeBits(&Length, 11);
	FBitReader Oversized(Writer.GetData(), Writer.GetNumBits());
	FOstrelVoiceFrame Frame;
	bool bSuccess = true;
	Frame.NetSerialize(Oversized, nullptr, bSuccess);
	EXPECT_FALSE(bSuccess);
	EXPECT_TRUE(Oversized.IsError());
	EXPECT_TRUE(Frame.Payload.IsEmpty());

	// A legal length whose bytes never came.
	FBitWriter Short(64);
	Length = 100;
	Short.SerializeBits(&Sequence, 16);
	Short.SerializeBits(&Length, 11);
	FBitReader Truncated(Short.GetData(), Short.GetNumBits());
	bSuccess = true;
	// The stream ends after its 27 header bits, so none of the 100 claimed bytes can be read, and
	// none may be left in the payload.
	Frame.NetSerialize(Truncated, nullptr, bSuccess);
	EXPECT_FALSE(bSuccess);
	EXPECT_TRUE(Frame.Payload.IsEmpty());
}

// The writer's refusals: the header is written (with the length capped to its 11 bits), the payload is not.
TEST(OstrelVoiceFrameTest, AWriterSendsOnlyPayloadsOfOneToMaxPayload)
{
	struct FCase
	{
		int32 PayloadBytes;
		bool bAccepted;
		uint32 LengthField;
	};
	// 3,000 is capped to 2,047, not cut to its low 11 bits: those would give 952, a legal length
	// that a reader would believe.
	const FCase Cases[] = {{0, false, 0}, {1, true, 1}, {1024, true, 1024}, {1025, false, 1025}, {3000, false, 2047}};
	for (const FCase& Case : Cases)
	{
		FOstrelVoiceFrame Frame;
		Frame.Sequence = 42;
		Frame.Payload.SetNumZeroed(Case.PayloadBytes);
		// Starts with no room but may grow, so an error can only mean a refusal and never a full
		// buffer.
		FBitWriter Writer(0, true);
		bool bSuccess = !Case.bAccepted;
		EXPECT_TRUE(Frame.NetSerialize(Writer, nullptr, bSuccess)) << Case.PayloadBytes;
		EXPECT_EQ(bSuccess, Case.bAccepted) << Case.PayloadBytes;
		EXPECT_EQ(Writer.IsError(), !Case.bAccepted) << Case.PayloadBytes;
		EXPECT_EQ(Writer.GetNumBits(), 27 + (Case.bAccepted ? 8 * Case.PayloadBytes : 0)) << Case.PayloadBytes;

		FBitReader Reader(Writer.GetData(), 27);
		uint16 Sequence = 0;
		uint32 Length = 0;
		Reader.SerializeBits(&Sequence, 16);
		Reader.SerializeBits(&Length, 11);
		EXPECT_EQ(Sequence, 42) << Case.PayloadBytes;
		EXPECT_EQ(Length, Case.LengthField) << Case.PayloadBytes;
	}
}

TEST(OstrelVoiceFrameTest, SequencesCountOnAcrossTheWrap)
{
	struct FCase
	{
		uint16 Sequence;
		uint16 Last;
		bool bNewer;
	};
	// Newer means 1 to 32,767 ahead, counted modulo 65,536: 10 after 65,530 is 16 ahead, while
	// 65,535 after 0 is one behind. Exactly half the circle, 32,768, counts as old.
	const FCase Cases[] = {
		{2, 1, true},
		{0, 65535, true},
		{10, 65530, true},
		{5, 5, false},
		{4, 5, false},
		{65535, 0, false},
		{32767, 65535, false}, // 32,768 behind
		{32766, 65535, true},  // 32,767 ahead
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FOstrelVoiceFrame::IsNewerSequence(Case.Sequence, Case.Last), Case.bNewer) << Case.Sequence << " after " << Case.Last;
	}
}
} // namespace
