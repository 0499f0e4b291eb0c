/*
 * Converts colours between sRGB bytes, linear floats, HSV, hex and text. Bytes are decoded through
 * a table built once, while encoding clamps, applies the sRGB curve and quantises. Alpha is linear
 * throughout and never takes the curve. HSV colours travel in an ordinary FLinearColor, with hue
 * in degrees in R, saturation in G and value in B, so the caller must keep track of which kind it
 * holds. The parsers fill a temporary and assign it last, so a failed parse leaves the object
 * unchanged.
 */
#include "Core/Math/Color.h"

#include "Core/Math/ComponentParse.h"
#include "Core/Math/Vector.h"

#include <array>

namespace
{
// Exact decode of each of the 256 sRGB byte values, computed in double once.
const std::array<float, 256>& GetSRGBToLinearTable()
{
	// The lambda runs once, on the first call, and C++ makes that thread-safe; later calls just
	// return the table.
	static const std::array<float, 256> Table = [] {
		std::array<float, 256> Values{};
		for (int32 Index = 0; Index < 256; ++Index)
		{
			const double C = Index / 255.0;
			// The curve is linear near black and a power above it. Byte 10 (0.0392) takes the
			// linear part and gives 0.00304; byte 128 (0.502) takes the power and gives about
			// 0.216.
			Values[Index] = static_cast<float>(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
		}
		return Values;
	}();
	return Table;
}

float EncodeSRGB(float Linear)
{
	// Inverse of the table's curve, for input already clamped to 0..1: linear 0.5 becomes about
	// 0.735, which QuantizeUnit turns into byte 188.
	return Linear <= 0.0031308f ? Linear * 12.92f : FMath::Pow(Linear, 1.0f / 2.4f) * 1.055f - 0.055f;
}

uint8 QuantizeUnit(float Value)
{
	// Splits 0..1 into 256 nearly equal steps. The factor stays just under 256 so that 1.0 gives
	// 255; a full 256 would not fit in a byte. A byte divided by 255 comes back unchanged: 128 /
	// 255 * 255.999 is 128.5, floored to 128. Value must already lie in 0..1.
	return static_cast<uint8>(FMath::FloorToInt(Value * 255.999f));
}

int32 HexDigitValue(TCHAR Character)
{
	if (Character >= u'0' && Character <= u'9')
	{
		return Character - u'0';
	}
	if (Character >= u'a' && Character <= u'f')
	{
		return Character - u'a' + 10;
	}
	if (Character >= u'A' && Character <= u'F')
	{
		return Character - u'A' + 10;
	}
	return -1;
}

bool ParseByteComponent(const FString& Text, const TCHAR* Key, uint8& OutValue)
{
	int32 Value = 0;
	// Reads into an int32 so the range can be tested before narrowing; 300 is refused instead of
	// wrapping to 44. OutValue is written only on success.
	if (!UE::Math::Private::ParseComponent(Text, Key, Value) || Value < 0 || Value > 255)
	{
		return false;
	}
	OutValue = static_cast<uint8>(Value);
	return true;
}

bool ParseFloatComponent(const FString& Text, const TCHAR* Key, float& OutValue)
{
	double Value = 0.0;
	if (!UE::Math::Private::ParseComponent(Text, Key, Value))
	{
		return false;
	}
	OutValue = static_cast<float>(Value);
	return true;
}
} // namespace

FColor& FColor::operator+=(const FColor& C)
{
	// Adds in int32 and caps at 255, so 200 + 100 saturates instead of wrapping to 44. Alpha is
	// added in the same way.
	const auto Add = [](uint8 X, uint8 Y) { return static_cast<uint8>(FMath::Min(int32(X) + int32(Y), 255)); };
	R = Add(R, C.R);
	G = Add(G, C.G);
	B = Add(B, C.B);
	A = Add(A, C.A);
	return *this;
}

FLinearColor FColor::ReinterpretAsLinear() const
{
	// Only rescales, with no sRGB decoding: byte 128 becomes 0.502 here but about 0.216 through
	// FromSRGBColor.
	return FLinearColor(R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f);
}

FString FColor::ToHex() const
{
	// Two digits per channel with alpha last, the order FromHex reads: (255,136,0,255) gives
	// "FF8800FF".
	return FString::Printf(TEXT("%02X%02X%02X%02X"), R, G, B, A);
}

FColor FColor::FromHex(const FString& HexString)
{
	const int32 Start = (!HexString.IsEmpty() && HexString[0] == u'#') ? 1 : 0;
	const int32 DigitCount = HexString.Len() - Start;
	if (DigitCount != 3 && DigitCount != 6 && DigitCount != 8)
	{
		// Bad length and bad digits both return a default colour, so the caller gets no separate
		// sign of failure.
		return FColor();
	}
	int32 Digits[8] = {};
	for (int32 Index = 0; Index < DigitCount; ++Index)
	{
		Digits[Index] = HexDigitValue(HexString[Start + Index]);
		if (Digits[Index] < 0)
		{
			return FColor();
		}
	}
	if (DigitCount == 3)
	{
		// Each short digit stands for a doubled one: "F80" is "FF8800".
		return FColor(static_cast<uint8>(Digits[0] * 17), static_cast<uint8>(Digits[1] * 17), static_cast<uint8>(Digits[2] * 17));
	}
	// Joins two digits into one byte, high digit first: "80" is 8 * 16 + 0 = 128.
	const auto Byte = [&Digits](int32 Pair) { return static_cast<uint8>(Digits[Pair * 2] * 16 + Digits[Pair * 2 + 1]); };
	return FColor(Byte(0), Byte(1), Byte(2), DigitCount == 8 ? Byte(3) : 255);
}

FString FColor::ToString() const
{
	return FString::Printf(TEXT("(R=%i,G=%i,B=%i,A=%i)"), R, G, B, A);
}

bool FColor::InitFromString(const FString& InSourceString)
{
	FColor Parsed(0, 0, 0, 255);
	if (!ParseByteComponent(InSourceString, TEXT("R="), Parsed.R) || !ParseByteComponent(InSourceString, TEXT("G="), Parsed.G) ||
		!ParseByteComponent(InSourceString, TEXT("B="), Parsed.B))
	{
		return false;
	}
	// Alpha may be left out, but when given it must be a valid byte like the others.
	double Alpha = 0.0;
	// Parsing twice tells a missing alpha from a bad one, which ParseByteComponent alone reports
	// alike: no "A=" keeps 255, while "A=300" fails the whole call.
	if (UE::Math::Private::ParseComponent(InSourceString, TEXT("A="), Alpha) && !ParseByteComponent(InSourceString, TEXT("A="), Parsed.A))
	{
		return false;
	}
	*this = Parsed;
	return true;
}

FLinearColor::FLinearColor(const FColor& Color) : FLinearColor(FromSRGBColor(Color))
{
}

FLinearColor::FLinearColor(const FVector& Vector)
	: R(static_cast<float>(Vector.X)), G(static_cast<float>(Vector.Y)), B(static_cast<float>(Vector.Z)), A(1.0f)
{
}

FLinearColor FLinearColor::FromSRGBColor(const FColor& Color)
{
	const std::array<float, 256>& Table = GetSRGBToLinearTable();
	return FLinearColor(Table[Color.R], Table[Color.G], Table[Color.B], Color.A / 255.0f);
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
	// Clamping comes first because QuantizeUnit needs 0..1; values brighter than 1 are cut to 1
	// and lose their ratios.
	float FloatR = FMath::Clamp(R, 0.0f, 1.0f);
	float FloatG = FMath::Clamp(G, 0.0f, 1.0f);
	float FloatB = FMath::Clamp(B, 0.0f, 1.0f);
	const float FloatA = FMath::Clamp(A, 0.0f, 1.0f);
	if (bSRGB)
	{
		FloatR = EncodeSRGB(FloatR);
		FloatG = EncodeSRGB(FloatG);
		FloatB = EncodeSRGB(FloatB);
	}
	return FColor(QuantizeUnit(FloatR), QuantizeUnit(FloatG), QuantizeUnit(FloatB), QuantizeUnit(FloatA));
}

FLinearColor FLinearColor::LinearRGBToHSV() const
{
	const float RGBMin = FMath::Min3(R, G, B);
	const float RGBMax = FMath::Max3(R, G, B);
	const float RGBRange = RGBMax - RGBMin;
	float Hue = 0.0f;
	if (RGBRange > 0.0f)
	{
		// Exact comparison works because RGBMax is a copy of one of the channels. The 360 added
		// before Fmod keeps the hue from going negative: (1, 0, 0.5) gives -30 + 360 = 330, and
		// (1, 0.5, 0) gives 390, which wraps to 30.
		if (RGBMax == R)
		{
			Hue = FMath::Fmod((G - B) / RGBRange * 60.0f + 360.0f, 360.0f);
		}
		else if (RGBMax == G)
		{
			Hue = (B - R) / RGBRange * 60.0f + 120.0f;
		}
		else
		{
			Hue = (R - G) / RGBRange * 60.0f + 240.0f;
		}
	}
	// Black has a maximum of zero, so it gets saturation 0 instead of a division by zero. Greys
	// also end up with saturation 0, and with hue 0.
	const float Saturation = RGBMax == 0.0f ? 0.0f : RGBRange / RGBMax;
	return FLinearColor(Hue, Saturation, RGBMax, A);
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
	const float Hue = R;
	const float Saturation = G;
	const float Value = B;
	// Floor, not truncation, keeps Fraction in 0..1 for negative hues: -30 gives sector -1 and
	// fraction 0.5, which lands in case 5 just as 330 does.
	const float Sector = std::floor(Hue / 60.0f);
	const float Fraction = Hue / 60.0f - Sector;
	// Each sector has one channel at Value, one at Low and one moving between them. Hue 30 with
	// saturation and value 1 gives sector 0, Low 0 and Rising 0.5, so the result is (1, 0.5, 0).
	const float Low = Value * (1.0f - Saturation);
	const float Falling = Value * (1.0f - Fraction * Saturation);
	const float Rising = Value * (1.0f - (1.0f - Fraction) * Saturation);
	// Hues outside [0, 360) wrap round rather than picking a sector past the end.
	switch (((static_cast<int32>(Sector) % 6) + 6) % 6)
	{
	case 0:
		return FLinearColor(Value, Rising, Low, A);
	case 1:
		return FLinearColor(Falling, Value, Low, A);
	case 2:
		return FLinearColor(Low, Value, Rising, A);
	case 3:
		return FLinearColor(Low, Falling, Value, A);
	case 4:
		return FLinearColor(Rising, Low, Value, A);
	default:
		return FLinearColor(Value, Low, Falling, A);
	}
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
	const FLinearColor FromHSV = From.LinearRGBToHSV();
	const FLinearColor ToHSV = To.LinearRGBToHSV();
	float FromHue = FromHSV.R;
	float ToHue = ToHSV.R;
	// Takes the shorter way round the hue circle. From 350 to 10 the gap is 340, so 10 becomes 370
	// and the midpoint is 360, which wraps to 0 rather than passing through 180.
	if (FMath::Abs(FromHue - ToHue) > 180.0f)
	{
		if (ToHue > FromHue)
		{
			FromHue += 360.0f;
		}
		else
		{
			ToHue += 360.0f;
		}
	}
	float NewHue = FMath::Fmod(FMath::Lerp(FromHue, ToHue, Progress), 360.0f);
	// Fmod keeps the sign of its input, and a Progress outside 0..1 can push the hue below zero.
	if (NewHue < 0.0f)
	{
		NewHue += 360.0f;
	}
	FLinearColor Result =
		FLinearColor(NewHue, FMath::Lerp(FromHSV.G, ToHSV.G, Progress), FMath::Lerp(FromHSV.B, ToHSV.B, Progress)).HSVToLinearRGB();
	Result.A = FMath::Lerp(From.A, To.A, Progress);
	return Result;
}

FString FLinearColor::ToString() const
{
	return FString::Printf(TEXT("(R=%f,G=%f,B=%f,A=%f)"), R, G, B, A);
}

bool FLinearColor::InitFromString(const FString& InSourceString)
{
	FLinearColor Parsed(0.0f, 0.0f, 0.0f, 1.0f);
	if (!ParseFloatComponent(InSourceString, TEXT("R="), Parsed.R) || !ParseFloatComponent(InSourceString, TEXT("G="), Parsed.G) ||
		!ParseFloatComponent(InSourceString, TEXT("B="), Parsed.B))
	{
		return false;
	}
	double Alpha = 0.0;
	// Unlike FColor's parser this applies no range limit, since linear values may exceed 1; a
	// missing alpha stays 1.
	if (UE::Math::Private::ParseComponent(InSourceString, TEXT("A="), Alpha))
	{
		Parsed.A = static_cast<float>(Alpha);
	}
	*this = Parsed;
	return true;
}

uint32 GetTypeHash(const FLinearColor& Color)
{
	// Adding 0.0f turns -0.0 into +0.0. The two compare equal, so they must hash alike, or equal
	// colours could miss each other in a hash lookup.
	return HashCombine(HashCombine(GetTypeHash(Color.R + 0.0f), GetTypeHash(Color.G + 0.0f)),
		HashCombine(GetTypeHash(Color.B + 0.0f), GetTypeHash(Color.A + 0.0f)));
}
