/*
 * Pins conversion between byte and float colours, with and without sRGB, along with packing, hex
 * and text parsing, arithmetic and HSV. Bytes decode through FromSRGBColor and return through
 * ToFColor, whose flag chooses between sRGB encoding and plain scaling. A refused InitFromString
 * leaves its target alone, while FromHex reports refusal by returning the all-zero colour.
 */
#include "Runtime/Core/Math/MathTestHelpers.h"

#include <cmath>
#include <limits>

namespace
{
// Used in both directions: Byte must decode to Linear, and Linear must encode back to Byte.
struct FSRGBCase
{
	uint8 Byte;
	float Linear;
};

TEST(Color, SRGBDecodeAndEncodeAreExact)
{
	// Byte 10 is 0.0392, below the sRGB threshold of 0.04045, so it takes the straight segment:
	// 0.0392 / 12.92 = 0.003035. Bytes 64 and 128 take the power curve.
	const FSRGBCase Cases[] = {
		{0, 0.0f},
		{10, 0.00303526991f},
		{64, 0.0512694567f},
		{128, 0.215860501f},
		{255, 1.0f},
	};
	for (const FSRGBCase& Case : Cases)
	{
		const FLinearColor Linear = FLinearColor::FromSRGBColor(FColor(Case.Byte, Case.Byte, Case.Byte, Case.Byte));
		// The cast prints the byte as a number; a uint8 would stream as a character.
		EXPECT_FLOAT_EQ(Linear.R, Case.Linear) << int(Case.Byte);
		EXPECT_EQ(Linear.G, Linear.R);
		EXPECT_EQ(Linear.B, Linear.R);
		// Alpha is never sRGB encoded.
		EXPECT_FLOAT_EQ(Linear.A, Case.Byte / 255.0f) << int(Case.Byte);
		EXPECT_EQ(FLinearColor(Case.Linear, Case.Linear, Case.Linear).ToFColor(true).R, Case.Byte) << int(Case.Byte);
	}
	// Every byte survives decoding and re-encoding.
	for (int32 Byte = 0; Byte < 256; ++Byte)
	{
		// Green counts down while red counts up, so swapped channels would show.
		const FColor Original(static_cast<uint8>(Byte), static_cast<uint8>(255 - Byte), static_cast<uint8>(Byte / 2),
			static_cast<uint8>(Byte));
		EXPECT_EQ(FLinearColor::FromSRGBColor(Original).ToFColorSRGB(), Original) << Byte;
		// Constructing from an FColor decodes sRGB as well; it is not a plain division by 255.
		EXPECT_EQ(FLinearColor(Original), FLinearColor::FromSRGBColor(Original)) << Byte;
	}
}

TEST(Color, ToFColorClampsAndQuantizesWithoutSRGB)
{
	// floor(x * 255.999): 0.5 is byte 127, and only 1.0 reaches 255.
	EXPECT_EQ(FLinearColor(0.5f, 1.0f, 0.0f, 0.999f).ToFColor(false), FColor(127, 255, 0, 255));
	// 0.25 * 255.999 is 63.99975, which floors to 63, and 0.996 gives 254.97, so 254.
	EXPECT_EQ(FLinearColor(0.25f, 0.75f, 0.996f, 0.0f).ToFColor(false), FColor(63, 191, 254, 0));
	// Out-of-range channels clamp; NaN clamps to the top like the engine's Clamp.
	EXPECT_EQ(FLinearColor(-1.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f).ToFColor(false), FColor(0, 255, 255, 255));
	EXPECT_EQ(FLinearColor(4.0f, -0.5f, 0.0f, 1.0f).ToFColor(true), FColor(255, 0, 0, 255));
	// Linear 0.5 encodes to 0.7354, byte 188.
	EXPECT_EQ(FLinearColor(0.5f, 0.5f, 0.5f).ToFColor(true), FColor(188, 188, 188));
	// Only divides by 255: 128 becomes 0.502 here, where sRGB decoding would give 0.216.
	EXPECT_EQ(FColor(128, 0, 255, 64).ReinterpretAsLinear(), FLinearColor(128 / 255.0f, 0.0f, 1.0f, 64 / 255.0f));
}

TEST(Color, NamedColours)
{
	EXPECT_EQ(FColor::White, FColor(255, 255, 255, 255));
	// Black and Transparent differ in alpha alone.
	EXPECT_EQ(FColor::Black, FColor(0, 0, 0, 255));
	EXPECT_EQ(FColor::Transparent, FColor(0, 0, 0, 0));
	// Three-argument colours get alpha 255, so these constants must be opaque.
	EXPECT_EQ(FColor::Red, FColor(255, 0, 0));
	EXPECT_EQ(FColor::Green, FColor(0, 255, 0));
	EXPECT_EQ(FColor::Blue, FColor(0, 0, 255));
	EXPECT_EQ(FColor::Yellow, FColor(255, 255, 0));
	EXPECT_EQ(FColor::Cyan, FColor(0, 255, 255));
	EXPECT_EQ(FColor::Magenta, FColor(255, 0, 255));
	EXPECT_EQ(FColor::Orange, FColor(243, 156, 18));
	EXPECT_EQ(FColor::Purple, FColor(169, 7, 228));
	EXPECT_EQ(FLinearColor::White, FLinearColor(1, 1, 1, 1));
	EXPECT_EQ(FLinearColor::Gray, FLinearColor(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(FLinearColor::Black, FLinearColor(0, 0, 0, 1));
	EXPECT_EQ(FLinearColor::Transparent, FLinearColor(0, 0, 0, 0));
	EXPECT_EQ(FLinearColor::Yellow, FLinearColor(1, 1, 0, 1));
}

TEST(Color, PackingAndHex)
{
	const FColor Color(0x12, 0x34, 0x56, 0x78);
	// The names list the bytes from the most significant down, so ARGB puts alpha, 0x78, on top.
	EXPECT_EQ(Color.ToPackedARGB(), 0x78123456u);
	EXPECT_EQ(Color.ToPackedRGBA(), 0x12345678u);
	EXPECT_EQ(Color.ToPackedBGRA(), 0x56341278u);
	EXPECT_EQ(Color.ToPackedABGR(), 0x78563412u);
	// The integer constructor reads ARGB, so it undoes ToPackedARGB and not the other three
	// packings.
	EXPECT_EQ(FColor(0x78123456u), Color);
	EXPECT_TRUE(TextIs(FColor(255, 128, 0).ToHex(), "FF8000FF"));
	EXPECT_TRUE(TextIs(Color.ToString(), "(R=18,G=52,B=86,A=120)"));
	// Equal colours must hash alike. The second check asks more than a hash table needs: channel
	// order has to affect the hash.
	EXPECT_EQ(GetTypeHash(FColor(1, 2, 3)), GetTypeHash(FColor(1, 2, 3)));
	EXPECT_NE(GetTypeHash(FColor(1, 2, 3)), GetTypeHash(FColor(3, 2, 1)));

	FColor Sum(200, 10, 0, 255);
	// Addition saturates per channel, alpha included: 200 + 100 stops at 255 instead of wrapping
	// to 44.
	Sum += FColor(100, 10, 0, 1);
	EXPECT_EQ(Sum, FColor(255, 20, 0, 255));
	EXPECT_EQ(FColor(1, 2, 3).WithAlpha(9), FColor(1, 2, 3, 9));
}

// Text for FromHex and the colour it must return; all zeros, alpha included, stands for refusal.
struct FHexCase
{
	const TCHAR* Text;
	FColor Expected;
};

TEST(Color, FromHexAcceptsTheUsualFormsAndRefusesTheRest)
{
	// Three digits are doubled, so F80 reads as FF 88 00, or 255, 136, 0. Six digits imply alpha
	// 255 and eight carry their own.
	const FHexCase Cases[] = {
		{TEXT("FF8000"), FColor(255, 128, 0, 255)},
		{TEXT("#ff8000"), FColor(255, 128, 0, 255)},
		{TEXT("FF800080"), FColor(255, 128, 0, 128)},
		{TEXT("#F80"), FColor(255, 136, 0, 255)},
		{TEXT("12345"), FColor(0, 0, 0, 0)},
		{TEXT(""), FColor(0, 0, 0, 0)},
		{TEXT("#"), FColor(0, 0, 0, 0)},
		{TEXT("GG0000"), FColor(0, 0, 0, 0)},
		{TEXT("FF80 0"), FColor(0, 0, 0, 0)},
	};
	for (const FHexCase& Case : Cases)
	{
		EXPECT_EQ(FColor::FromHex(Case.Text), Case.Expected) << FString(Case.Text).ToUtf8();
	}
	// An alpha other than 255 shows that the round trip keeps it.
	const FColor Original(9, 200, 31, 77);
	EXPECT_EQ(FColor::FromHex(Original.ToHex()), Original);
}

TEST(Color, TextFormsRoundTrip)
{
	EXPECT_TRUE(TextIs(FLinearColor(1.0f, 0.5f, 0.0f, 1.0f).ToString(), "(R=1.000000,G=0.500000,B=0.000000,A=1.000000)"));
	FLinearColor Linear;
	ASSERT_TRUE(Linear.InitFromString(TEXT("(R=0.7,G=0.9,B=1,A=0.4)")));
	EXPECT_EQ(Linear, FLinearColor(0.7f, 0.9f, 1.0f, 0.4f));
	// A missing alpha becomes 1, replacing the 0.4 left by the parse before.
	ASSERT_TRUE(Linear.InitFromString(TEXT("(R=0.25,G=0.5,B=0.75)")));
	EXPECT_EQ(Linear, FLinearColor(0.25f, 0.5f, 0.75f, 1.0f));
	FLinearColor UnchangedLinear(1, 2, 3, 4);
	// Green is missing, so nothing may be written even though red and blue are readable.
	EXPECT_FALSE(UnchangedLinear.InitFromString(TEXT("(R=0.25,B=0.75)")));
	EXPECT_EQ(UnchangedLinear, FLinearColor(1, 2, 3, 4));

	FColor Color;
	ASSERT_TRUE(Color.InitFromString(TEXT("(R=255,G=250,B=220,A=255)")));
	EXPECT_EQ(Color, FColor(255, 250, 220, 255));
	ASSERT_TRUE(Color.InitFromString(TEXT("(R=60,G=160,B=255)")));
	EXPECT_EQ(Color, FColor(60, 160, 255, 255));
	// The last entry has three good channels before the bad alpha, so a parser that stored
	// channels as it read them would fail the unchanged check.
	const TCHAR* const Refused[] = {TEXT("(R=256,G=0,B=0)"), TEXT("(R=-1,G=0,B=0)"), TEXT("(R=1.5,G=0,B=0)"), TEXT("(R=1,G=2,B=3,A=300)")};
	for (const TCHAR* Text : Refused)
	{
		FColor Unchanged(1, 2, 3, 4);
		EXPECT_FALSE(Unchanged.InitFromString(Text)) << FString(Text).ToUtf8();
		EXPECT_EQ(Unchanged, FColor(1, 2, 3, 4));
	}
}

TEST(LinearColor, ArithmeticAndHelpers)
{
	const FLinearColor A(0.2f, 0.4f, 0.6f, 1.0f);
	// Scaling reaches alpha too, and nothing clamps: 0.6 becomes 1.2.
	EXPECT_EQ(A * 2.0f, FLinearColor(0.4f, 0.8f, 1.2f, 2.0f));
	EXPECT_EQ(2.0f * A, A * 2.0f);
	EXPECT_TRUE((A + A - A).Equals(A));
	EXPECT_TRUE((A * FLinearColor(0.5f, 0.5f, 0.5f, 0.5f)).Equals(FLinearColor(0.1f, 0.2f, 0.3f, 0.5f)));
	EXPECT_TRUE((A / 2.0f).Equals(FLinearColor(0.1f, 0.2f, 0.3f, 0.5f)));
	EXPECT_TRUE(FMath::Lerp(FLinearColor::Black, FLinearColor::White, 0.25f).Equals(FLinearColor(0.25f, 0.25f, 0.25f, 1.0f)));
	EXPECT_EQ(FLinearColor(2, -1, 0.5f, 3).GetClamped(), FLinearColor(1, 0, 0.5f, 1));
	EXPECT_EQ(A.CopyWithNewOpacity(0.5f), FLinearColor(0.2f, 0.4f, 0.6f, 0.5f));
	EXPECT_FLOAT_EQ(FLinearColor(1, 1, 1).GetLuminance(), 1.0f);
	// Alpha counts here: the largest colour channel is 0.6, and the 1.0 is alpha.
	EXPECT_FLOAT_EQ(A.GetMax(), 1.0f);
	EXPECT_FLOAT_EQ(A.GetMin(), 0.2f);
	EXPECT_TRUE(FLinearColor(0.001f, 0, 0).IsAlmostBlack());
	EXPECT_FALSE(FLinearColor(0.01f, 0, 0).IsAlmostBlack());
	EXPECT_EQ(FLinearColor(FVector(0.5, 0.25, 1.0)), FLinearColor(0.5f, 0.25f, 1.0f, 1.0f));
}

// HSV travels in the same type: hue in degrees in R, saturation in G, value in B, alpha unchanged.
struct FHSVCase
{
	FLinearColor RGB;
	FLinearColor HSV;
};

TEST(LinearColor, HSVConversionsAndBlending)
{
	// For (0.5, 0.25, 0) the peak 0.5 is the value, saturation is 0.5 / 0.5 = 1 and hue is 60 *
	// 0.25 / 0.5 = 30. Grey and black have no hue, so it reads 0.
	const FHSVCase Cases[] = {
		{FLinearColor(1, 0, 0, 1), FLinearColor(0, 1, 1, 1)},
		{FLinearColor(0, 1, 0, 0.5f), FLinearColor(120, 1, 1, 0.5f)},
		{FLinearColor(0, 0, 1, 1), FLinearColor(240, 1, 1, 1)},
		{FLinearColor(1, 0, 1, 1), FLinearColor(300, 1, 1, 1)},
		{FLinearColor(0.5f, 0.5f, 0.5f, 1), FLinearColor(0, 0, 0.5f, 1)},
		{FLinearColor(0.5f, 0.25f, 0, 1), FLinearColor(30, 1, 0.5f, 1)},
		{FLinearColor(0, 0, 0, 1), FLinearColor(0, 0, 0, 1)},
	};
	for (const FHSVCase& Case : Cases)
	{
		EXPECT_TRUE(Case.RGB.LinearRGBToHSV().Equals(Case.HSV)) << Case.RGB.LinearRGBToHSV().ToString().ToUtf8();
		EXPECT_TRUE(Case.HSV.HSVToLinearRGB().Equals(Case.RGB)) << Case.HSV.HSVToLinearRGB().ToString().ToUtf8();
	}
	// Hues past a full turn wrap round.
	EXPECT_TRUE(FLinearColor(480, 1, 1, 1).HSVToLinearRGB().Equals(FLinearColor(0, 1, 0, 1)));
	// -120 + 360 is 240, which is blue; likewise 480 above came down to 120, green.
	EXPECT_TRUE(FLinearColor(-120, 1, 1, 1).HSVToLinearRGB().Equals(FLinearColor(0, 0, 1, 1)));

	// Red (0) to blue (240) the short way passes magenta (300), not green.
	EXPECT_TRUE(FLinearColor::LerpUsingHSV(FLinearColor::Red, FLinearColor::Blue, 0.5f).Equals(FLinearColor(1, 0, 1, 1)));
	// Both ends share one hue, so only alpha moves.
	const FLinearColor Faded = FLinearColor::LerpUsingHSV(FLinearColor(1, 0, 0, 0), FLinearColor(1, 0, 0, 1), 0.25f);
	EXPECT_TRUE(Faded.Equals(FLinearColor(1, 0, 0, 0.25f)));
}
} // namespace
