#include "Render/WhiteBalance.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"

#include <cmath>

namespace
{
using FMatrix3 = double[3][3];

// Linear sRGB (D65) to CIE XYZ and back.
constexpr FMatrix3 SrgbToXyz = {{0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}};
constexpr FMatrix3 XyzToSrgb = {{3.2404542, -1.5371385, -0.4985314}, {-0.9692660, 1.8760108, 0.0415560}, {0.0556434, -0.2040259, 1.0572252}};
// CIE XYZ to the Bradford cone space and back.
constexpr FMatrix3 XyzToCone = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
constexpr FMatrix3 ConeToXyz = {{0.9869929, -0.1470543, 0.1599627}, {0.4323053, 0.5183603, 0.0492912}, {-0.0085287, 0.0400428, 0.9684867}};

// The daylight locus ends here; cooler whites follow the black-body locus.
constexpr double DaylightMinTemp = 4000.0;
// A tint of 1 moves the white this far off the black-body locus (CIE 1960 uv).
constexpr double TintReach = 0.05;

FVector Multiply(const FMatrix3& M, const FVector& V)
{
	return FVector(M[0][0] * V.X + M[0][1] * V.Y + M[0][2] * V.Z, M[1][0] * V.X + M[1][1] * V.Y + M[1][2] * V.Z,
		M[2][0] * V.X + M[2][1] * V.Y + M[2][2] * V.Z);
}

// Krystek's rational fit of the black-body locus in CIE 1960 uv, good from 1000 K to 15000 K.
FVector2D BlackBodyUV(double Temp)
{
	const double T2 = Temp * Temp;
	return FVector2D((0.860117757 + 1.54118254e-4 * Temp + 1.28641212e-7 * T2) / (1.0 + 8.42420235e-4 * Temp + 7.08145163e-7 * T2),
		(0.317398726 + 4.22806245e-5 * Temp + 4.20481691e-8 * T2) / (1.0 - 2.89741816e-5 * Temp + 1.61456053e-7 * T2));
}

// The CIE daylight locus in xy, from 4000 K to 25000 K.
FVector2D DaylightXY(double Temp)
{
	const double T1 = 1.0 / Temp;
	const double T2 = T1 * T1;
	const double T3 = T2 * T1;
	const double X = Temp <= 7000.0 ? -4.6070e9 * T3 + 2.9678e6 * T2 + 0.09911e3 * T1 + 0.244063
									: -2.0064e9 * T3 + 1.9018e6 * T2 + 0.24748e3 * T1 + 0.237040;
	return FVector2D(X, -3.0 * X * X + 2.87 * X - 0.275);
}

FVector2D XYToUV(const FVector2D& XY)
{
	const double Denominator = -2.0 * XY.X + 12.0 * XY.Y + 3.0;
	return FVector2D(4.0 * XY.X / Denominator, 6.0 * XY.Y / Denominator);
}

// CIE XYZ of unit luminance for a 1960 uv chromaticity.
FVector UVToXYZ(const FVector2D& UV)
{
	const double Denominator = 2.0 * UV.X - 8.0 * UV.Y + 4.0;
	const double X = 3.0 * UV.X / Denominator;
	const double Y = 2.0 * UV.Y / Denominator;
	return FVector(X / Y, 1.0, (1.0 - X - Y) / Y);
}

// The white of a temperature and tint, as cone responses.
FVector WhiteCone(double Temp, double Tint)
{
	FVector2D UV = Temp >= DaylightMinTemp ? XYToUV(DaylightXY(Temp)) : BlackBodyUV(Temp);
	// Off the locus along its normal; towards lower v (magenta) for a positive tint.
	const FVector2D Along = BlackBodyUV(Temp + 1.0) - BlackBodyUV(Temp - 1.0);
	const double Length = Along.Size();
	if (Length > 0.0)
	{
		UV += FVector2D(-Along.Y, Along.X) * (Tint * TintReach / Length);
	}
	return Multiply(XyzToCone, UVToXYZ(UV));
}

// Linear sRGB grey after adapting a white seen as Source to Target.
FVector AdaptGrey(const FVector& Source, const FVector& Target)
{
	const FVector Cone = Multiply(XyzToCone, Multiply(SrgbToXyz, FVector(1.0, 1.0, 1.0)));
	return Multiply(XyzToSrgb, Multiply(ConeToXyz, Cone * Target / Source));
}
} // namespace

FLinearColor FWhiteBalance::ComputeScale(float WhiteTemp, float WhiteTint)
{
	const double Temp = std::isfinite(WhiteTemp) ? FMath::Clamp(static_cast<double>(WhiteTemp), 1000.0, 15000.0) : NeutralTemp;
	const double Tint = std::isfinite(WhiteTint) ? FMath::Clamp(static_cast<double>(WhiteTint), -1.0, 1.0) : 0.0;
	const FVector Neutral = WhiteCone(NeutralTemp, 0.0);
	// Divided by the round trip without adaptation, so the rounding of the matrices cancels and 6500 K is exact.
	const FVector Scale = AdaptGrey(WhiteCone(Temp, Tint), Neutral) / AdaptGrey(Neutral, Neutral);
	// The coolest whites ask for more than all of a channel; a colour is never taken below black.
	const auto Channel = [](double Value) { return static_cast<float>(FMath::Max(Value, 0.0)); };
	return FLinearColor(Channel(Scale.X), Channel(Scale.Y), Channel(Scale.Z), 1.0f);
}
