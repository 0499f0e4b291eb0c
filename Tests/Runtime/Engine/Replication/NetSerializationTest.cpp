/*
 * Checks the quantized vector forms by writing values to a bit stream and reading them back,
 * comparing the result, the reported fit and the bits spent. RoundTrip carries most cases: its
 * success flag is the writer's, while the reader is expected to succeed even for clamped values.
 * The last tests feed the reader streams no writer made, which must end in an error or in a vector
 * within the form's range.
 */
#include "Engine/Replication/NetSerialization.h"

#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
template <typename T>
T RoundTrip(const T& Value, bool& bOutSuccess, int64* OutBits = nullptr)
{
	FBitWriter Writer(0, true);
	T Copy = Value;
	Copy.NetSerialize(Writer, nullptr, bOutSuccess);
	if (OutBits)
	{
		*OutBits = Writer.GetNumBits();
	}
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	// Starts far from any expected value, so a component the reader left untouched would show,
	// even where zero is expected.
	T Result(1.0e9, 1.0e9, 1.0e9);
	bool bReadSuccess = false;
	EXPECT_TRUE(Result.NetSerialize(Reader, nullptr, bReadSuccess));
	EXPECT_TRUE(bReadSuccess);
	EXPECT_EQ(Reader.GetBitsLeft(), 0);
	return Result;
}

// One input, the vector the reader must get, and whether the writer reports that every component
// fitted.
struct FQuantizeCase
{
	FVector In;
	FVector Out;
	bool bFits;
};

// In serves only the failure message. The comparison takes 0.0 and -0.0 as equal, which matters
// for small negative inputs that round to zero.
void ExpectVector(const FVector& Actual, const FVector& Expected, const FVector& In)
{
	EXPECT_DOUBLE_EQ(Actual.X, Expected.X) << In.X;
	EXPECT_DOUBLE_EQ(Actual.Y, Expected.Y) << In.Y;
	EXPECT_DOUBLE_EQ(Actual.Z, Expected.Z) << In.Z;
}
} // namespace

TEST(VectorNetQuantize, WholeCentimetresWithinTwentyBits)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	// Components round to the nearest whole number: -40.6 gives -41 and 0.5 gives 1. NaN becomes 0
	// and counts as not fitting, while its neighbours keep their values.
	const FQuantizeCase Cases[] = {
		{FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0), true},
		{FVector(120.4, -40.6, 0.5), FVector(120.0, -41.0, 1.0), true},
		{FVector(524287.0, -524287.0, 3.0), FVector(524287.0, -524287.0, 3.0), true},
		// Past 2^19 - 1 the component is clamped and the vector reports that it did not fit.
		{FVector(600000.0, 0.0, -2.0e6), FVector(524287.0, 0.0, -524287.0), false},
		{FVector(NaN, 5.0, 0.0), FVector(0.0, 5.0, 0.0), false},
	};
	for (const FQuantizeCase& Case : Cases)
	{
		bool bSuccess = false;
		ExpectVector(RoundTrip(FVector_NetQuantize(Case.In), bSuccess), Case.Out, Case.In);
		EXPECT_EQ(bSuccess, Case.bFits) << Case.In.X;
	}
}

TEST(VectorNetQuantize, FinerFormsKeepTheirDecimals)
{
	bool bSuccess = false;
	// Tenths: 1.26 is 12.6 steps, rounded to 13 and read as 1.3. The last component is the largest
	// that fits, 2^23 - 1 steps; 838861.0 below needs 8388610 and is refused.
	ExpectVector(RoundTrip(FVector_NetQuantize10(FVector(1.26, -0.04, 8388607.0 / 10.0)), bSuccess), FVector(1.3, 0.0, 838860.7),
		FVector(1.26, -0.04, 0.0));
	EXPECT_TRUE(bSuccess);
	ExpectVector(RoundTrip(FVector_NetQuantize100(FVector(1.234, -0.006, 0.0)), bSuccess), FVector(1.23, -0.01, 0.0),
		FVector(1.234, -0.006, 0.0));
	EXPECT_TRUE(bSuccess);
	RoundTrip(FVector_NetQuantize10(FVector(838861.0, 0.0, 0.0)), bSuccess);
	EXPECT_FALSE(bSuccess);
}

// A sender simulates with Quantize's value, so it must be exactly what the reader gets, clamped and non-finite
// components included.
TEST(VectorNetQuantize, QuantizeGivesExactlyWhatTheReaderGets)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();
	const FVector Inputs[] = {
		FVector(0.0, 0.0, 0.0),
		FVector(123.456, -7.05, 0.049),
		FVector(-12.25, 300.04, 1.0e-7),
		FVector(838860.7, -838860.7, 5368709.11),
		FVector(1.0e9, -1.0e9, 0.5),
		FVector(NaN, Inf, -Inf),
	};
	for (const FVector& In : Inputs)
	{
		bool bSuccess = false;
		ExpectVector(FVector_NetQuantize10::Quantize(In), RoundTrip(FVector_NetQuantize10(In), bSuccess), In);
		ExpectVector(FVector_NetQuantize100::Quantize(In), RoundTrip(FVector_NetQuantize100(In), bSuccess), In);
	}
	// Fixed results as well, since the loop would pass if both sides were wrong alike. -12.25 is
	// -122.5 tenths, and the half rounds away from zero to -12.3.
	ExpectVector(FVector_NetQuantize10::Quantize(FVector(-12.25, 1.0e9, NaN)), FVector(-12.3, 838860.7, 0.0), FVector::ZeroVector);
	ExpectVector(FVector_NetQuantize100::Quantize(FVector(10.006, -1.0e9, 0.0)), FVector(10.01, -5368709.11, 0.0), FVector::ZeroVector);
}

TEST(VectorNetQuantize, SmallVectorsCostFewBits)
{
	bool bSuccess = false;
	int64 Bits = 0;
	RoundTrip(FVector_NetQuantize(FVector(0.0, 0.0, 0.0)), bSuccess, &Bits);
	// A 5-bit header gives one width for all three components, set by the largest: 30 needs 5
	// magnitude bits and a sign, so even the zero beside it takes 6. A zero vector still spends
	// one bit per component.
	EXPECT_EQ(Bits, 5 + 3 * 1);
	RoundTrip(FVector_NetQuantize(FVector(30.0, -2.0, 0.0)), bSuccess, &Bits);
	EXPECT_EQ(Bits, 5 + 3 * 6);
	RoundTrip(FVector_NetQuantize(FVector(524287.0, 0.0, 0.0)), bSuccess, &Bits);
	EXPECT_EQ(Bits, 5 + 3 * 20);
}

TEST(VectorNetQuantize, NormalsKeepSixteenBitsPerComponent)
{
	bool bSuccess = false;
	int64 Bits = 0;
	ExpectVector(RoundTrip(FVector_NetQuantizeNormal(FVector(1.0, -1.0, 0.0)), bSuccess, &Bits), FVector(1.0, -1.0, 0.0), FVector(1.0, -1.0, 0.0));
	EXPECT_TRUE(bSuccess);
	// Three fixed 16-bit components without a header, so one step is about 1/32767, the tolerance
	// used below.
	EXPECT_EQ(Bits, 48);
	const FVector Diagonal = FVector(1.0, 1.0, 1.0).GetSafeNormal();
	const FVector Back = RoundTrip(FVector_NetQuantizeNormal(Diagonal), bSuccess);
	EXPECT_NEAR(Back.X, Diagonal.X, 1.0 / 32767.0);
	EXPECT_NEAR(Back.Z, Diagonal.Z, 1.0 / 32767.0);
	// Components beyond 1 are clamped one by one, not normalized: (2, 0, -3) reads as (1, 0, -1).
	ExpectVector(RoundTrip(FVector_NetQuantizeNormal(FVector(2.0, 0.0, -3.0)), bSuccess), FVector(1.0, 0.0, -1.0), FVector(2.0, 0.0, -3.0));
	EXPECT_FALSE(bSuccess);
}

TEST(VectorNetQuantize, MalformedOrTruncatedStreamsFailTheReader)
{
	// A count of magnitude bits the form does not allow.
	FBitWriter Writer(0, true);
	// 25 can be written in the 5-bit header but exceeds the 19 magnitude bits this form uses. The
	// vector starts at 7 to show that a failed read zeroes it.
	uint32 Count = 25;
	Writer.SerializeInt(Count, 32);
	uint64 Filler = ~uint64(0);
	Writer.SerializeBits(&Filler, 64);
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	FVector_NetQuantize Vector(7.0, 7.0, 7.0);
	bool bSuccess = true;
	Vector.NetSerialize(Reader, nullptr, bSuccess);
	EXPECT_TRUE(Reader.IsError());
	EXPECT_FALSE(bSuccess);
	ExpectVector(Vector, FVector(0.0, 0.0, 0.0), FVector(7.0, 7.0, 7.0));

	FBitWriter Full(0, true);
	FVector_NetQuantize100 Source(FVector(12.5, -3.25, 99.0));
	Source.NetSerialize(Full, nullptr, bSuccess);
	// Each length from no bits to one short of the whole, so the cut falls in the header and in
	// every component.
	for (int64 Length = 0; Length < Full.GetNumBits(); ++Length)
	{
		FBitReader Cut(Full.GetData(), Length);
		FVector_NetQuantize100 Read;
		Read.NetSerialize(Cut, nullptr, bSuccess);
		EXPECT_TRUE(Cut.IsError()) << Length;
	}
}

TEST(VectorNetQuantize, RandomInputReadsAsAnErrorOrAVectorWithinTheFormsRange)
{
	// A fixed seed and wrapping unsigned arithmetic give the same inputs on each run, so a
	// reported round can be repeated.
	uint32 Seed = 2026;
	for (int32 Round = 0; Round < 2000; ++Round)
	{
		uint8 Bytes[16] = {};
		// 0 to 16 bytes, so empty and too short streams occur as well.
		const int32 Size = static_cast<int32>((Seed = Seed * 1103515245u + 12345u) % 17u);
		for (int32 Index = 0; Index < Size; ++Index)
		{
			// The higher bits are taken because the lowest bits of such a generator repeat after a
			// short cycle.
			Bytes[Index] = static_cast<uint8>((Seed = Seed * 1103515245u + 12345u) >> 16);
		}
		bool bSuccess = false;
		FBitReader Whole(Bytes, Size * 8);
		FVector_NetQuantize Quantized;
		Quantized.NetSerialize(Whole, nullptr, bSuccess);
		// The bound is 2^19, one step past the writer's clamp of 524287, to admit a bit pattern
		// the writer never produces. The hundredths below have the same margin: 2^29 steps.
		EXPECT_TRUE(Whole.IsError() || Quantized.GetAbsMax() <= 524288.0) << Round;
		FBitReader Fine(Bytes, Size * 8);
		FVector_NetQuantize100 Hundredths;
		Hundredths.NetSerialize(Fine, nullptr, bSuccess);
		EXPECT_TRUE(Fine.IsError() || Hundredths.GetAbsMax() <= 5368709.12) << Round;
		FBitReader Direction(Bytes, Size * 8);
		FVector_NetQuantizeNormal Normal;
		Normal.NetSerialize(Direction, nullptr, bSuccess);
		EXPECT_TRUE(Direction.IsError() || Normal.GetAbsMax() <= 1.0) << Round;
	}
}
