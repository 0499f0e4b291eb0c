/*
 * Sends rotators through a bit writer and back through a reader, then checks the bit count, the
 * decoded angles and the failure on short input. RoundTrip does the save and load for the 16-bit
 * form and hands back the bits used, so most tests just give it an input. The byte form and the
 * truncated stream build their own writer and reader.
 */
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Core/Serialization/RotatorNetSerialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Half of one 16-bit step plus a hair, the precision the short form promises.
constexpr double HalfShortStep = 360.0 / 65536.0 / 2.0 + 0.0000001;

struct FYawCase
{
	double Yaw;
	double ExpectedYaw;
	int64 ExpectedBits;
};

FRotator RoundTrip(const FRotator& Input, int64& OutBits)
{
	FBitWriter Writer(128);
	FRotator Copy = Input;
	bool bSuccess = false;
	EXPECT_TRUE(NetSerialize(Copy, Writer, nullptr, bSuccess));
	EXPECT_TRUE(bSuccess);
	// NaN compares unequal to itself, so this check would fail for a rotator that was in fact left
	// alone.
	if (!Input.ContainsNaN())
	{
		EXPECT_EQ(Copy, Input) << "saving leaves the rotator alone";
	}
	OutBits = Writer.GetNumBits();

	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	// Starts away from zero, so an axis sent as a lone zero bit passes only if loading really
	// writes 0.
	FRotator Output(1.0, 2.0, 3.0);
	EXPECT_TRUE(NetSerialize(Output, Reader, nullptr, bSuccess));
	EXPECT_TRUE(bSuccess);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Reader.GetPosBits(), OutBits);
	return Output;
}

TEST(RotatorNetSerializationTest, YawArrivesUnsignedWithinHalfAStep)
{
	// Three flag bits, plus 16 for a non-zero axis, give 19 or 3. For -179.9 the step is -179.9 *
	// 65536 / 360 = -32749.8, rounded to -32750, which wraps to 32786 and decodes to
	// 180.098876953125. 360 becomes step 65536, which wraps to 0.
	const FYawCase Cases[] = {
		{-90.0, 270.0, 19},
		{-179.9, 180.098876953125, 19},
		// Rounds to step 0, which is sent as a single zero bit.
		{-0.001, 0.0, 3},
		{0.0, 0.0, 3},
		{90.0, 90.0, 19},
		{179.9, 179.901123046875, 19},
		{360.0, 0.0, 3},
		{-180.0, 180.0, 19},
	};
	for (const FYawCase& Case : Cases)
	{
		int64 Bits = 0;
		const FRotator Decoded = RoundTrip(FRotator(0.0, Case.Yaw, 0.0), Bits);
		EXPECT_EQ(Bits, Case.ExpectedBits) << Case.Yaw;
		EXPECT_DOUBLE_EQ(Decoded.Yaw, Case.ExpectedYaw) << Case.Yaw;
		EXPECT_GE(Decoded.Yaw, 0.0);
		EXPECT_LT(Decoded.Yaw, 360.0);
		// -90 comes back as 270; normalizing turns that difference of 360 into 0 before the error
		// is measured.
		EXPECT_LE(std::abs(FRotator::NormalizeAxis(Decoded.Yaw - Case.Yaw)), HalfShortStep) << Case.Yaw;
		EXPECT_EQ(Decoded.Pitch, 0.0);
		EXPECT_EQ(Decoded.Roll, 0.0);
	}
}

TEST(RotatorNetSerializationTest, EveryAxisUsesSixteenBits)
{
	int64 Bits = 0;
	const FRotator Decoded = RoundTrip(FRotator(-2.0, 90.0, 3.0), Bits);
	EXPECT_EQ(Bits, 51);
	EXPECT_NEAR(Decoded.Pitch, 358.0, HalfShortStep);
	EXPECT_NEAR(Decoded.Roll, 3.0, HalfShortStep);
}

TEST(RotatorNetSerializationTest, NonFiniteAndHugeAnglesAreSafe)
{
	int64 Bits = 0;
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();
	const FRotator Decoded = RoundTrip(FRotator(NaN, Inf, 1e300), Bits);
	EXPECT_EQ(Decoded.Pitch, 0.0);
	EXPECT_EQ(Decoded.Yaw, 0.0);
	EXPECT_TRUE(std::isfinite(Decoded.Roll));
	// Whole turns drop out: 810 degrees is step 147456, which less 2 * 65536 is 16384, the step
	// for 90.
	EXPECT_EQ(RotatorNetSerialization::CompressAxisToShort(720.0 + 90.0), RotatorNetSerialization::CompressAxisToShort(90.0));
}

TEST(RotatorNetSerializationTest, ByteFormKeepsAQuarterTurn)
{
	FBitWriter Writer(64);
	FRotator Input(0.0, -90.0, 0.0);
	SerializeCompressed(Input, Writer);
	// Pitch and roll take one zero bit each, yaw a flag and 8 bits. -90 is step -64 of 256, which
	// wraps to 192 and decodes to 270.
	EXPECT_EQ(Writer.GetNumBits(), 1 + 9 + 1);
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	FRotator Output;
	SerializeCompressed(Output, Reader);
	EXPECT_DOUBLE_EQ(Output.Yaw, 270.0);
}

TEST(RotatorNetSerializationTest, TruncatedRotatorFailsTheSerializer)
{
	FBitWriter Writer(64);
	FRotator Input(0.0, 45.0, 0.0);
	bool bSuccess = false;
	NetSerialize(Input, Writer, nullptr, bSuccess);
	// The full form takes 19 bits; the 15 left cannot hold the 16 bits of yaw.
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits() - 4);
	FRotator Output;
	NetSerialize(Output, Reader, nullptr, bSuccess);
	EXPECT_FALSE(bSuccess);
	EXPECT_TRUE(Reader.IsError());
}
} // namespace
