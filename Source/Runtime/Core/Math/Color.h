#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/String.h"
#include "Core/TypeHash.h"

// An 8-bit colour, normally sRGB encoded. Stored B, G, R, A as the engine's textures lay it out.
struct FColor
{
	uint8 B = 0;
	uint8 G = 0;
	uint8 R = 0;
	uint8 A = 0;

	static const FColor White;
	static const FColor Black;
	static const FColor Transparent;
	static const FColor Red;
	static const FColor Green;
	static const FColor Blue;
	static const FColor Yellow;
	static const FColor Cyan;
	static const FColor Magenta;
	static const FColor Orange;
	static const FColor Purple;
	static const FColor Turquoise;
	static const FColor Silver;
	static const FColor Emerald;

	// All zero, transparent black.
	constexpr FColor() = default;
	explicit constexpr FColor(EForceInit) {}
	constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
	// From 0xAARRGGBB.
	explicit constexpr FColor(uint32 InColor)
		: B(static_cast<uint8>(InColor)), G(static_cast<uint8>(InColor >> 8)), R(static_cast<uint8>(InColor >> 16)),
		  A(static_cast<uint8>(InColor >> 24))
	{
	}

	constexpr uint32 ToPackedARGB() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }
	constexpr uint32 ToPackedABGR() const { return (uint32(A) << 24) | (uint32(B) << 16) | (uint32(G) << 8) | uint32(R); }
	constexpr uint32 ToPackedRGBA() const { return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | uint32(A); }
	constexpr uint32 ToPackedBGRA() const { return (uint32(B) << 24) | (uint32(G) << 16) | (uint32(R) << 8) | uint32(A); }
	constexpr uint32 DWColor() const { return ToPackedARGB(); }

	constexpr bool operator==(const FColor& C) const { return DWColor() == C.DWColor(); }
	constexpr bool operator!=(const FColor& C) const { return !(*this == C); }
	// Adds per channel, saturating at 255.
	FColor& operator+=(const FColor& C);
	constexpr FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }

	// Each byte / 255 without any sRGB decoding, for data packed into colours.
	FLinearColor ReinterpretAsLinear() const;

	// "RRGGBBAA" in upper-case hexadecimal.
	FString ToHex() const;
	// Accepts "RGB", "RRGGBB" and "RRGGBBAA", each with an optional leading '#'; without alpha it is 255.
	// Anything else (other lengths, non-hex digits) gives transparent black (all zero).
	static FColor FromHex(const FString& HexString);

	// "(R=%i,G=%i,B=%i,A=%i)".
	FString ToString() const;
	// Reads R=, G=, B= and an optional A= (255 when absent), each 0..255; false (leaving the colour unchanged)
	// otherwise.
	bool InitFromString(const FString& InSourceString);
};

inline constexpr FColor FColor::White(255, 255, 255);
inline constexpr FColor FColor::Black(0, 0, 0);
inline constexpr FColor FColor::Transparent(0, 0, 0, 0);
inline constexpr FColor FColor::Red(255, 0, 0);
inline constexpr FColor FColor::Green(0, 255, 0);
inline constexpr FColor FColor::Blue(0, 0, 255);
inline constexpr FColor FColor::Yellow(255, 255, 0);
inline constexpr FColor FColor::Cyan(0, 255, 255);
inline constexpr FColor FColor::Magenta(255, 0, 255);
inline constexpr FColor FColor::Orange(243, 156, 18);
inline constexpr FColor FColor::Purple(169, 7, 228);
inline constexpr FColor FColor::Turquoise(26, 188, 156);
inline constexpr FColor FColor::Silver(189, 195, 199);
inline constexpr FColor FColor::Emerald(46, 204, 113);

inline uint32 GetTypeHash(const FColor& Color)
{
	return Color.DWColor();
}

// A linear-space colour with float channels (may exceed 1 for bright light).
struct FLinearColor
{
	float R = 0.0f;
	float G = 0.0f;
	float B = 0.0f;
	float A = 0.0f;

	static const FLinearColor White;
	static const FLinearColor Gray;
	static const FLinearColor Black;
	static const FLinearColor Transparent;
	static const FLinearColor Red;
	static const FLinearColor Green;
	static const FLinearColor Blue;
	static const FLinearColor Yellow;

	constexpr FLinearColor() = default;
	explicit constexpr FLinearColor(EForceInit) {}
	constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
	// Decodes an sRGB colour, as FromSRGBColor does.
	explicit FLinearColor(const FColor& Color);
	// The vector's X, Y, Z as R, G, B, opaque.
	explicit FLinearColor(const FVector& Vector);

	// Exact sRGB decode of each colour channel (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055)^2.4); alpha is
	// linear, A / 255.
	static FLinearColor FromSRGBColor(const FColor& Color);
	// Each channel clamped to [0, 1], sRGB encoded when asked (c <= 0.0031308 ? 12.92 c : 1.055 c^(1/2.4) - 0.055),
	// then FloorToInt(c * 255.999) so that every byte gets an equal share of the range.
	FColor ToFColor(bool bSRGB) const;
	FColor ToFColorSRGB() const { return ToFColor(true); }

	constexpr FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
	constexpr FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
	constexpr FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
	constexpr FLinearColor operator/(const FLinearColor& C) const { return FLinearColor(R / C.R, G / C.G, B / C.B, A / C.A); }
	constexpr FLinearColor operator*(float Scalar) const { return FLinearColor(R * Scalar, G * Scalar, B * Scalar, A * Scalar); }
	constexpr FLinearColor operator/(float Scalar) const
	{
		const float InvScalar = 1.0f / Scalar;
		return FLinearColor(R * InvScalar, G * InvScalar, B * InvScalar, A * InvScalar);
	}
	constexpr FLinearColor& operator+=(const FLinearColor& C) { return *this = *this + C; }
	constexpr FLinearColor& operator-=(const FLinearColor& C) { return *this = *this - C; }
	constexpr FLinearColor& operator*=(const FLinearColor& C) { return *this = *this * C; }
	constexpr FLinearColor& operator*=(float Scalar) { return *this = *this * Scalar; }
	constexpr FLinearColor& operator/=(float Scalar) { return *this = *this / Scalar; }
	// Exact comparison; use Equals for a tolerance.
	constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
	bool Equals(const FLinearColor& C, float Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance && FMath::Abs(B - C.B) < Tolerance &&
			   FMath::Abs(A - C.A) < Tolerance;
	}

	FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const
	{
		return FLinearColor(FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax),
			FMath::Clamp(A, InMin, InMax));
	}
	constexpr FLinearColor CopyWithNewOpacity(float NewOpacity) const { return FLinearColor(R, G, B, NewOpacity); }
	// Perceived brightness, 0.3 R + 0.59 G + 0.11 B.
	constexpr float GetLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
	constexpr float GetMax() const { return FMath::Max(FMath::Max(FMath::Max(R, G), B), A); }
	constexpr float GetMin() const { return FMath::Min(FMath::Min(FMath::Min(R, G), B), A); }
	bool IsAlmostBlack() const
	{
		return FMath::Square(R) < UE_DELTA && FMath::Square(G) < UE_DELTA && FMath::Square(B) < UE_DELTA;
	}

	// To (hue in degrees [0, 360), saturation, value, alpha) in R, G, B, A.
	FLinearColor LinearRGBToHSV() const;
	// The inverse of LinearRGBToHSV, reading hue, saturation, value from R, G, B.
	FLinearColor HSVToLinearRGB() const;
	// Blends in HSV space, turning the hue the shorter way round; alpha blends linearly.
	static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);

	// "(R=%f,G=%f,B=%f,A=%f)".
	FString ToString() const;
	// Reads R=, G=, B= and an optional A= (1 when absent); false (leaving the colour unchanged) otherwise.
	bool InitFromString(const FString& InSourceString);
};

inline constexpr FLinearColor FLinearColor::White(1.0f, 1.0f, 1.0f);
inline constexpr FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
inline constexpr FLinearColor FLinearColor::Black(0.0f, 0.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Transparent(0.0f, 0.0f, 0.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Red(1.0f, 0.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Green(0.0f, 1.0f, 0.0f);
inline constexpr FLinearColor FLinearColor::Blue(0.0f, 0.0f, 1.0f);
inline constexpr FLinearColor FLinearColor::Yellow(1.0f, 1.0f, 0.0f);

constexpr FLinearColor operator*(float Scalar, const FLinearColor& Color)
{
	return Color * Scalar;
}

uint32 GetTypeHash(const FLinearColor& Color);
