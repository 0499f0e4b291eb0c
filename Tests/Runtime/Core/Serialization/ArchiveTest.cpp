/*
 * Pins the exact byte forms that the archives write and checks that the memory and bit archives
 * read them back. The same streaming operator serves both directions, so most tests write through
 * a writer and feed its bytes to a reader. The forged-input tests build a count by hand, append
 * too little data and expect the reader to set its error state and clear the target.
 */
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Core/Serialization/MemoryReader.h"
#include "Core/Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// Takes a copy because the writer streams from a variable it could also modify.
TArray<uint8> Save(FString Value)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer << Value;
	return Bytes;
}

// Builds the four-byte count that opens both strings and arrays, so tests can claim any length
// they like.
TArray<uint8> LengthPrefix(int32 Length)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer << Length;
	return Bytes;
}

TEST(ArchiveTest, StringsUseTheEngineWireForm)
{
	// An empty string is a bare zero count with no terminator. Otherwise the count includes the
	// terminator, so "Hi" has 3.
	EXPECT_EQ(Save(FString()), (TArray<uint8>{0, 0, 0, 0}));
	EXPECT_EQ(Save(FString(TEXT("Hi"))), (TArray<uint8>{3, 0, 0, 0, 'H', 'i', 0}));
	// Text beyond ASCII goes as UTF-16 with a negative count.
	EXPECT_EQ(Save(FString(u"\u00e9\u2026")), (TArray<uint8>{0xFD, 0xFF, 0xFF, 0xFF, 0xE9, 0x00, 0x26, 0x20, 0x00, 0x00}));
}

TEST(ArchiveTest, StringsRoundTripThroughBothArchiveKinds)
{
	// The last sample lies outside the 16-bit range and takes two UTF-16 units, so a count of
	// characters would come out short.
	const FString Samples[] = {FString(), FString(TEXT("Level0")), FString(u"Connecting securely to the official server\u2026"),
		FString(u"\U0001F600 mixed")};
	for (const FString& Sample : Samples)
	{
		TArray<uint8> Bytes = Save(Sample);
		FMemoryReader Reader(Bytes);
		FString Read(TEXT("stale"));
		Reader << Read;
		EXPECT_FALSE(Reader.IsError());
		EXPECT_TRUE(Read.Equals(Sample));

		// Starts with no capacity and has to grow. The single bit in front pushes the whole string
		// off byte boundaries.
		FBitWriter BitWriter(0, true);
		BitWriter.WriteBit(1);
		FString Copy = Sample;
		BitWriter << Copy;
		FBitReader BitReader(BitWriter.GetData(), BitWriter.GetNumBits());
		BitReader.ReadBit();
		FString BitRead;
		BitReader << BitRead;
		EXPECT_FALSE(BitReader.IsError());
		EXPECT_TRUE(BitRead.Equals(Sample));
		EXPECT_TRUE(BitReader.AtEnd());
	}
}

TEST(ArchiveTest, ForgedStringLengthsFailWithoutReading)
{
	// 5 asks for five bytes and -3 for three two-byte units, but only two bytes follow. INT_MIN
	// has no positive counterpart in 32 bits, so it cannot simply be negated into a length.
	const int32 Lengths[] = {INT_MAX, INT_MIN, -INT_MAX, 5, -3};
	for (const int32 Length : Lengths)
	{
		TArray<uint8> Bytes = LengthPrefix(Length);
		Bytes.Append(TArray<uint8>{'a', 'b'});
		FMemoryReader Reader(Bytes);
		// Old text in the target shows that a failed read empties it rather than leaving it alone.
		FString Read(TEXT("stale"));
		Reader << Read;
		EXPECT_TRUE(Reader.IsError()) << Length;
		EXPECT_TRUE(Read.IsEmpty()) << Length;

		FBitReader BitReader(Bytes.GetData(), Bytes.Num() * 8);
		FString BitRead(TEXT("stale"));
		BitReader << BitRead;
		EXPECT_TRUE(BitReader.IsError()) << Length;
		EXPECT_TRUE(BitRead.IsEmpty()) << Length;
	}
}

TEST(ArchiveTest, StringEndsAtItsTerminator)
{
	// The count covers four characters, yet the text stops at the first zero, so the 'b' after it
	// is dropped.
	TArray<uint8> Bytes = LengthPrefix(4);
	Bytes.Append(TArray<uint8>{'a', 0, 'b', 0});
	FMemoryReader Reader(Bytes);
	FString Read;
	Reader << Read;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Read.Equals(FString(TEXT("a"))));
}

TEST(ArchiveTest, ValuesRoundTrip)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	int8 I8 = -5;
	uint16 U16 = 65535;
	int32 I32 = -123456789;
	uint32 U32 = 536870911;
	int64 I64 = 20015998341138;
	float F = 1.5f;
	double D = -9876.5;
	bool bFlag = true;
	FName Name(TEXT("Control"));
	FGuid Guid(0x12345678, 0x90ABCDEF, 0x31415926, 0x26535897);
	FVector Vector(1234.25, -9876.5, 98.0);
	FRotator Rotator(0.0, -90.0, 0.0);
	TArray<int32> Numbers{1, -2, 3};
	// One ASCII and one accented word, so a single array holds both string forms.
	TArray<FString> Words{FString(TEXT("a")), FString(u"\u00e9")};
	Writer << I8 << U16 << I32 << U32 << I64 << F << D << bFlag << Name << Guid << Vector << Rotator << Numbers << Words;
	EXPECT_EQ(Writer.Tell(), Bytes.Num());

	FMemoryReader Reader(Bytes);
	int8 RI8 = 0;
	uint16 RU16 = 0;
	int32 RI32 = 0;
	uint32 RU32 = 0;
	int64 RI64 = 0;
	float RF = 0;
	double RD = 0;
	bool bRFlag = false;
	FName RName;
	FGuid RGuid;
	FVector RVector;
	FRotator RRotator;
	TArray<int32> RNumbers;
	TArray<FString> RWords;
	// The order must match the write above, as the stream holds only counts and data to tell one
	// value from the next.
	Reader << RI8 << RU16 << RI32 << RU32 << RI64 << RF << RD << bRFlag << RName << RGuid << RVector << RRotator << RNumbers << RWords;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(RI8, I8);
	EXPECT_EQ(RU16, U16);
	EXPECT_EQ(RI32, I32);
	EXPECT_EQ(RU32, U32);
	EXPECT_EQ(RI64, I64);
	EXPECT_EQ(RF, F);
	EXPECT_EQ(RD, D);
	EXPECT_EQ(bRFlag, bFlag);
	EXPECT_EQ(RName, Name);
	EXPECT_EQ(RGuid, Guid);
	EXPECT_EQ(RVector, Vector);
	EXPECT_EQ(RRotator, Rotator);
	EXPECT_EQ(RNumbers, Numbers);
	ASSERT_EQ(RWords.Num(), 2);
	EXPECT_TRUE(RWords[1].Equals(Words[1]));
}

TEST(ArchiveTest, ByteArchiveBoolIsFourBytesAndRejectsOtherValues)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	bool bValue = true;
	Writer << bValue;
	EXPECT_EQ(Bytes, (TArray<uint8>{1, 0, 0, 0}));

	// Only 0 and 1 are valid in the four bytes; 2 is an error rather than another way to say true.
	const TArray<uint8> Two{2, 0, 0, 0};
	FMemoryReader Reader(Two);
	bool bRead = false;
	Reader << bRead;
	EXPECT_TRUE(Reader.IsError());
}

TEST(ArchiveTest, ForgedArrayCountFailsAndLeavesTheArrayEmpty)
{
	// 3 is the plausible one: it needs twelve bytes and eight follow. The array must end up empty,
	// without the two elements that could have been read.
	const int32 Counts[] = {INT_MAX, -1, 3};
	for (const int32 Count : Counts)
	{
		TArray<uint8> Bytes = LengthPrefix(Count);
		Bytes.Append(TArray<uint8>{1, 0, 0, 0, 2, 0, 0, 0});
		FMemoryReader Reader(Bytes);
		TArray<int32> Numbers{7};
		Reader << Numbers;
		EXPECT_TRUE(Reader.IsError()) << Count;
		EXPECT_TRUE(Numbers.IsEmpty()) << Count;

		FBitReader BitReader(Bytes.GetData(), Bytes.Num() * 8);
		TArray<int32> BitNumbers{7};
		BitReader << BitNumbers;
		EXPECT_TRUE(BitReader.IsError()) << Count;
		EXPECT_TRUE(BitNumbers.IsEmpty()) << Count;
	}

	// A byte array of this size would need INT_MAX * 8 bits, more than an int32 can hold, so the
	// length check must not be done in 32 bits.
	TArray<uint8> Bytes = LengthPrefix(INT_MAX);
	FBitReader BitReader(Bytes.GetData(), Bytes.Num() * 8);
	TArray<uint8> Blob{7};
	BitReader << Blob;
	EXPECT_TRUE(BitReader.IsError());
	EXPECT_TRUE(Blob.IsEmpty());
}

TEST(ArchiveTest, ReadingPastTheEndIsAnErrorThatYieldsZeros)
{
	const TArray<uint8> Bytes{1, 2};
	FMemoryReader Reader(Bytes);
	// Two of the four bytes exist, but the result is 0 and not a half-filled value.
	uint32 Value = 77;
	Reader << Value;
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Value, 0u);
	// The error sticks: one byte now reads as 0 too, although the buffer holds two.
	uint8 Byte = 9;
	Reader << Byte;
	EXPECT_EQ(Byte, 0);
}

TEST(ArchiveTest, BytePackedIntegersMatchTheBitStreamForm)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	// 2^29 - 1 fills four groups of seven bits and leaves one bit over. The fifth byte holds that
	// bit above a clear continuation flag, hence 0x02.
	uint32 Value = 536870911;
	Writer.SerializeIntPacked(Value);
	EXPECT_EQ(Bytes, (TArray<uint8>{0xFF, 0xFF, 0xFF, 0xFF, 0x02}));
	FMemoryReader Reader(Bytes);
	uint32 Read = 0;
	Reader.SerializeIntPacked(Read);
	EXPECT_EQ(Read, Value);

	// All four remaining bytes promise another one, so the read fails and gives 0 instead of the
	// 28 bits it has seen.
	FMemoryReader Truncated(Bytes.GetData(), 4);
	Truncated.SerializeIntPacked(Read);
	EXPECT_TRUE(Truncated.IsError());
	EXPECT_EQ(Read, 0u);
}
} // namespace
