/*
 * Checks the bit-level writer and readers that pack values without regard to byte boundaries. Most
 * tests write a few values, compare the exact bit count or bytes, then read them back with the
 * same maximums in the same order. Others run past the end of a stream and expect an error that
 * stays set, zeros from then on and a single log line. The last test compares the bulk bit copy
 * with a simple reference loop.
 */
#include "Core/ConsoleManager.h"
#include "Core/Logging.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitStream.h"
#include "Core/Serialization/BitWriter.h"
#include "Core/Serialization/NetBitReader.h"
#include "Core/Serialization/NetBitWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Shared by the reader tests, which count this text in the captured log to show that an overflow
// is reported once.
const FString OverflowMessage(TEXT("FBitReader::SetOverflowed()"));

// The byte count includes a partly filled last byte, so 15 bits give two bytes.
TArray<uint8> WrittenBytes(const FBitWriter& Writer)
{
	return TArray<uint8>(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()));
}

// ExpectedBits depends on the value as well as on ValueMax, and ExpectedRead differs from Value
// where the writer had to clamp it.
struct FSerializeIntCase
{
	uint32 Value;
	uint32 ValueMax;
	int64 ExpectedBits;
	uint32 ExpectedRead;
};

class SerializeIntTest : public ::testing::TestWithParam<FSerializeIntCase>
{
};

TEST_P(SerializeIntTest, WritesOnlyTheBitsTheMaximumLeavesPossible)
{
	const FSerializeIntCase& Case = GetParam();
	FBitWriter Writer(64);
	uint32 Value = Case.Value;
	Writer.SerializeInt(Value, Case.ValueMax);
	EXPECT_FALSE(Writer.IsError());
	EXPECT_EQ(Writer.GetNumBits(), Case.ExpectedBits);

	// The reader gets the exact bit count, so reading one bit more than was written would set its
	// error.
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	EXPECT_EQ(Reader.ReadInt(Case.ValueMax), Case.ExpectedRead);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Reader.GetPosBits(), Case.ExpectedBits);
}

// A bit is written only while the value so far plus that bit stays below the maximum. With a
// maximum of 5, the value 3 takes bits 1 and 2 and stops, as 3 + 4 is not below 5: two bits. The
// value 4 writes 0, 0, 1: three bits.
INSTANTIATE_TEST_SUITE_P(EngineForm, SerializeIntTest,
	::testing::Values(FSerializeIntCase{0, 2, 1, 0}, FSerializeIntCase{1, 2, 1, 1}, FSerializeIntCase{0, 5, 3, 0},
		FSerializeIntCase{3, 5, 2, 3}, FSerializeIntCase{4, 5, 3, 4}, FSerializeIntCase{3, 6, 2, 3}, FSerializeIntCase{5, 6, 3, 5},
		FSerializeIntCase{7, 8, 3, 7}, FSerializeIntCase{255, 256, 8, 255}, FSerializeIntCase{1000, 1024, 10, 1000},
		// A value at or past the maximum travels as the largest allowed one.
		FSerializeIntCase{9, 5, 3, 4}, FSerializeIntCase{0xFFFFFFFFu, 0xFFFFFFFFu, 32, 0xFFFFFFFEu}));

TEST(BitWriterTest, PacksBitsLeastSignificantFirst)
{
	// The four single bits make 0xD and the 5 fills bits 4 to 6, giving 0x5D. The lowest bit of
	// 0xA5 lands in bit 7 and makes it 0xDD; the other seven bits form 0x52.
	FBitWriter Writer(64);
	Writer.WriteBit(1);
	Writer.WriteBit(0);
	Writer.WriteBit(1);
	Writer.WriteBit(1);
	uint32 Five = 5;
	Writer.SerializeInt(Five, 8);
	uint8 Byte = 0xA5;
	Writer.SerializeBits(&Byte, 8);
	EXPECT_EQ(Writer.GetNumBits(), 15);
	EXPECT_EQ(WrittenBytes(Writer), (TArray<uint8>{0xDD, 0x52}));
	// Always three bits for a maximum of 8, even though 0x1F does not fit in them.
	Writer.WriteIntWrapped(0x1F, 8);
	EXPECT_EQ(Writer.GetNumBits(), 18);
}

struct FPackedCase
{
	uint32 Value;
	TArray<uint8> Bytes;
};

TEST(BitWriterTest, PackedIntegersUseSevenValueBitsAByte)
{
	// The lowest bit of each byte says whether another follows, and the upper seven carry the
	// value, lowest group first. 300 is 2 * 128 + 44, so the bytes are 44 * 2 + 1 = 0x59 and 2 * 2
	// = 0x04.
	const FPackedCase Cases[] = {
		{0, {0x00}},
		{127, {0xFE}},
		{128, {0x01, 0x02}},
		{300, {0x59, 0x04}},
		{536870911, {0xFF, 0xFF, 0xFF, 0xFF, 0x02}},
		{0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x1E}},
	};
	for (const FPackedCase& Case : Cases)
	{
		FBitWriter Writer(128);
		uint32 Value = Case.Value;
		Writer.SerializeIntPacked(Value);
		EXPECT_EQ(WrittenBytes(Writer), Case.Bytes) << Case.Value;
		EXPECT_EQ(Writer.GetNumBits(), Case.Bytes.Num() * 8);

		FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
		uint32 Read = 0;
		Reader.SerializeIntPacked(Read);
		EXPECT_EQ(Read, Case.Value);
		EXPECT_FALSE(Reader.IsError());
		EXPECT_TRUE(Reader.AtEnd());
	}
}

TEST(BitWriterTest, UnalignedPackedValueRoundTrips)
{
	FBitWriter Writer(256);
	// One bit in front shifts everything after it, so no later byte lines up with a byte of the
	// buffer.
	Writer.WriteBit(1);
	uint32 Epoch = 536870911;
	Writer.SerializeIntPacked(Epoch);
	FGuid Guid(0x12345678, 0x90ABCDEF, 0x31415926, 0x26535897);
	Writer << Guid;
	// The packed value takes five bytes and the GUID four 32-bit words.
	EXPECT_EQ(Writer.GetNumBits(), 1 + 40 + 128);

	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	EXPECT_EQ(Reader.ReadBit(), 1);
	uint32 ReadEpoch = 0;
	Reader.SerializeIntPacked(ReadEpoch);
	FGuid ReadGuid;
	Reader << ReadGuid;
	EXPECT_EQ(ReadEpoch, 536870911u);
	EXPECT_EQ(ReadGuid, Guid);
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_FALSE(Reader.IsError());
}

TEST(BitWriterTest, OverflowWritesNothingAndRefusesLaterWrites)
{
	FLogCapture Log;
	// After the first byte four bits are left. The 16-bit word must be refused whole, without
	// filling those four.
	FBitWriter Writer(12);
	uint8 Byte = 0xFF;
	Writer.SerializeBits(&Byte, 8);
	uint16 Word = 0xFFFF;
	Writer << Word;
	EXPECT_TRUE(Writer.IsError());
	EXPECT_EQ(Writer.GetNumBits(), 8);
	// This bit would fit, but the error blocks every write until Reset. The refusal adds no second
	// log line.
	Writer.WriteBit(1);
	EXPECT_EQ(Writer.GetNumBits(), 8);
	EXPECT_EQ(Log.Count(TEXT("FBitWriter overflowed")), 1);

	// Reset clears the written bits along with the error, so the count restarts from 0.
	Writer.Reset();
	EXPECT_FALSE(Writer.IsError());
	Writer.WriteBit(1);
	EXPECT_EQ(Writer.GetNumBits(), 1);
}

TEST(BitWriterTest, ResizableWriterGrows)
{
	// The 8 is only a starting size: a thousand 32-bit values need 32,000 bits, and none may be
	// refused.
	FNetBitWriter Writer(8);
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		uint32 Value = static_cast<uint32>(Index);
		Writer << Value;
	}
	EXPECT_FALSE(Writer.IsError());
	EXPECT_EQ(Writer.GetNumBits(), 32000);
}

TEST(BitReaderTest, OverflowLatchesLogsOnceAndZeroesEveryLaterRead)
{
	FLogCapture Log;
	const uint8 Data[] = {0xFF, 0xFF};
	FBitReader Reader(Data, 12);
	uint8 Byte = 0;
	Reader.SerializeBits(&Byte, 8);
	EXPECT_EQ(Byte, 0xFF);
	// Non-zero filler shows that the failed read clears both bytes it would have touched, instead
	// of leaving old data for the caller to use.
	uint8 Bits[2] = {0xAA, 0xAA};
	Reader.SerializeBits(Bits, 9);
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Bits[0], 0);
	EXPECT_EQ(Bits[1], 0);
	// Four bits are still there, yet the latch refuses them.
	EXPECT_EQ(Reader.ReadBit(), 0);
	EXPECT_EQ(Reader.ReadInt(16), 0u);
	uint32 Packed = 99;
	Reader.SerializeIntPacked(Packed);
	EXPECT_EQ(Packed, 0u);
	// After an overflow the reader also reports its end, so a loop that runs until AtEnd stops.
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(Log.Count(OverflowMessage), 1);
	const TArray<FCapturedLogLine> Lines = Log.GetLines();
	const FCapturedLogLine* Line = Lines.FindByPredicate([](const FCapturedLogLine& Entry) { return Entry.Message.Contains(OverflowMessage); });
	ASSERT_NE(Line, nullptr);
	EXPECT_EQ(Line->Verbosity, ELogVerbosity::Error);
}

TEST(BitReaderTest, PackedValueCutInsideItsBytesFails)
{
	FBitWriter Writer(64);
	uint32 Epoch = 536870911;
	Writer.SerializeIntPacked(Epoch);
	FLogCapture Log;
	// Cuts off the fifth byte while the fourth still announces it.
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits() - 8);
	uint32 Read = 0;
	Reader.SerializeIntPacked(Read);
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Read, 0u);
	EXPECT_EQ(Log.Count(OverflowMessage), 1);
}

TEST(BitReaderTest, PackedValueWithTooManyGroupsIsAnError)
{
	// Five groups of seven bits already cover 32 bits. The fifth byte asks for a sixth, so the
	// value is rejected although the data is there.
	const uint8 Data[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02};
	FBitReader Reader(Data, 48);
	uint32 Read = 1;
	Reader.SerializeIntPacked(Read);
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Read, 0u);
}

TEST(BitReaderTest, ValueReadsStopAtTheMaximum)
{
	// All-ones input: a maximum of 5 reads bit 0 and bit 1 (3), then stops because 3 + 4 is not below 5.
	const uint8 Data[] = {0xFF};
	FBitReader Reader(Data, 8);
	EXPECT_EQ(Reader.ReadInt(5), 3u);
	EXPECT_EQ(Reader.GetPosBits(), 2);
	// Below a maximum of 1 only 0 is possible, so the read uses no bits.
	EXPECT_EQ(Reader.ReadInt(1), 0u);
	EXPECT_EQ(Reader.GetPosBits(), 2);
}

TEST(BitReaderTest, BitsPastTheStreamReadAsZero)
{
	const uint8 Data[] = {0xFF};
	FBitReader Reader(Data, 3);
	// The input is const, so the five unused bits were cleared in the reader's own storage, not in
	// the caller's array.
	EXPECT_EQ(Reader.GetData()[0], 0x07);
	EXPECT_EQ(Reader.GetBitsLeft(), 3);
}

TEST(BitReaderTest, SubReaderTakesBitsFromItsSource)
{
	FBitWriter Writer(64);
	Writer.WriteBit(1);
	uint16 Word = 0xBEEF;
	Writer << Word;
	FBitReader Source(Writer.GetData(), Writer.GetNumBits());
	EXPECT_EQ(Source.ReadBit(), 1);
	FBitReader Sub;
	// Moves 16 bits from an unaligned position into a reader that starts at bit 0, and advances
	// the source past them.
	Sub.SetData(Source, 16);
	EXPECT_TRUE(Source.AtEnd());
	uint16 Read = 0;
	Sub << Read;
	EXPECT_EQ(Read, 0xBEEF);

	FLogCapture Log;
	FBitReader TooMuch;
	// The source is already at its end. Both readers must fail, since either may be the one the
	// caller checks, yet the log gets one line.
	TooMuch.SetData(Source, 1);
	EXPECT_TRUE(Source.IsError());
	EXPECT_TRUE(TooMuch.IsError());
	EXPECT_EQ(Log.Count(OverflowMessage), 1);
}

TEST(BitReaderTest, OverflowDiagnosticsDefaultToSafeValues)
{
	IConsoleVariable* Ensure = IConsoleManager::Get().FindConsoleVariable(TEXT("net.BitReader.EnsureOnOverflow"));
	IConsoleVariable* Fatal = IConsoleManager::Get().FindConsoleVariable(TEXT("BitReader.LogFatalOnOverflow"));
	ASSERT_NE(Ensure, nullptr);
	ASSERT_NE(Fatal, nullptr);
	EXPECT_EQ(Fatal->GetInt(), 0);

	// With the ensure switch on, an overflow is still an ordinary, recoverable read failure.
	Ensure->Set(1, ECVF_SetByCode);
	{
		FLogCapture Log;
		// An empty stream may have a null buffer; the first bit read already overflows it.
		FBitReader Reader(nullptr, 0);
		EXPECT_EQ(Reader.ReadBit(), 0);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Log.Count(OverflowMessage), 1);
		// The switch adds a warning next to the usual error line and changes nothing in the
		// result.
		EXPECT_TRUE(Log.Contains(TEXT("EnsureOnOverflow"), ELogVerbosity::Warning));
	}
	// Console variables outlive the test, so the switch has to be taken back or later overflow
	// tests would run with it on.
	Ensure->Unset(ECVF_SetByCode);
	EXPECT_EQ(Ensure->GetInt(), 0);
}

TEST(BitReaderTest, NetReaderCarriesItsPackageMap)
{
	// The text needs a four-byte count and three characters, 56 bits in all, so this writer also
	// has to grow past its 16.
	FNetBitWriter Writer(nullptr, 16);
	FString Text(TEXT("ok"));
	Writer << Text;
	FNetBitReader Reader(nullptr, Writer.GetData(), Writer.GetNumBits());
	FString Read;
	Reader << Read;
	EXPECT_EQ(Read, Text);
	EXPECT_TRUE(Reader.IsNetArchive());
	EXPECT_EQ(Reader.PackageMap, nullptr);
}
} // namespace

// Every pairing of source and destination bit offsets and lengths, against a copy done one bit at a time: the bits
// copied match and every bit around them stays as it was.
TEST(BitStreamTest, CopyBitsMatchesABitByBitCopyAtEveryOffset)
{
	// 48 bytes are 384 bits, while the furthest copy ends before bit 271. The spare bytes behind
	// it reveal writes past the end.
	std::vector<uint8> Source(48);
	for (size_t Index = 0; Index < Source.size(); ++Index)
	{
		Source[Index] = static_cast<uint8>(Index * 37 + 11);
	}
	const auto GetBit = [](const std::vector<uint8>& Bytes, int64 Bit) { return (Bytes[Bit >> 3] >> (Bit & 7)) & 1; };
	// Sixteen offsets cover each position within a byte twice, once in the first byte and once in
	// the second.
	for (int64 SrcBit = 0; SrcBit < 16; ++SrcBit)
	{
		for (int64 DestBit = 0; DestBit < 16; ++DestBit)
		{
			// The lengths sit on and next to 8, 16 and 64 bits, where a copy working in larger
			// units would change its path.
			for (int64 NumBits : {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 200, 255})
			{
				// Zeros expose neighbouring bits set by mistake, ones expose bits cleared by
				// mistake, and the mixed pattern catches both.
				for (uint8 Fill : {uint8(0x00), uint8(0xFF), uint8(0x5A)})
				{
					std::vector<uint8> Dest(48, Fill);
					std::vector<uint8> Expected = Dest;
					for (int64 Bit = 0; Bit < NumBits; ++Bit)
					{
						const int64 At = DestBit + Bit;
						// Clears the target bit before setting it; an OR alone could never copy a
						// 0 over a 1.
						Expected[At >> 3] = static_cast<uint8>((Expected[At >> 3] & ~(1 << (At & 7))) | (GetBit(Source, SrcBit + Bit) << (At & 7)));
					}
					BitStream::CopyBits(Dest.data(), DestBit, Source.data(), SrcBit, NumBits);
					ASSERT_EQ(Dest, Expected) << "from bit " << SrcBit << " to bit " << DestBit << ", " << NumBits << " bits, fill "
											  << int(Fill);
				}
			}
		}
	}
}
