#include "Core/Math/Quat.h"

namespace
{
// Beyond this the pitch is within a hair of straight up or down, where yaw and roll turn about the same axis.
constexpr double GimbalLockThreshold = 0.4999995;

// atan2 of a negative zero gives -0, which would print as "-0.000000".
constexpr double WithoutNegativeZero(double Angle)
{
	return Angle + 0.0;
}
} // namespace

FQuat::FQuat(const FRotator& Rotator) : FQuat(Rotator.Quaternion())
{
}

FQuat::FQuat(const FVector& Axis, double AngleRad)
{
	double S, C;
	FMath::SinCos(&S, &C, AngleRad * 0.5);
	X = Axis.X * S;
	Y = Axis.Y * S;
	Z = Axis.Z * S;
	W = C;
}

bool FQuat::Equals(const FQuat& Q, double Tolerance) const
{
	const bool bSame = FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance &&
					   FMath::Abs(W - Q.W) <= Tolerance;
	const bool bNegated = FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance && FMath::Abs(Z + Q.Z) <= Tolerance &&
						  FMath::Abs(W + Q.W) <= Tolerance;
	return bSame || bNegated;
}

FRotator FQuat::Rotator() const
{
	// Twice this is the sine of the pitch: the Z of the rotated forward axis.
	const double SinPitchHalf = X * Z - W * Y;
	const double YawY = 2.0 * (W * Z + X * Y);
	const double YawX = 1.0 - 2.0 * (Y * Y + Z * Z);
	const double Yaw = WithoutNegativeZero(FMath::RadiansToDegrees(std::atan2(YawY, YawX)));

	if (SinPitchHalf < -GimbalLockThreshold)
	{
		// Straight down: only yaw + roll is defined; keep the yaw and put the rest in the roll.
		return FRotator(-90.0, Yaw, WithoutNegativeZero(FRotator::NormalizeAxis(-Yaw - FMath::RadiansToDegrees(2.0 * std::atan2(X, W)))));
	}
	if (SinPitchHalf > GimbalLockThreshold)
	{
		// Straight up: only yaw - roll is defined.
		return FRotator(90.0, Yaw, WithoutNegativeZero(FRotator::NormalizeAxis(Yaw - FMath::RadiansToDegrees(2.0 * std::atan2(X, W)))));
	}
	const double Pitch = WithoutNegativeZero(FMath::RadiansToDegrees(FMath::Asin(2.0 * SinPitchHalf)));
	const double Roll = WithoutNegativeZero(FMath::RadiansToDegrees(std::atan2(-2.0 * (W * X + Y * Z), 1.0 - 2.0 * (X * X + Y * Y))));
	return FRotator(Pitch, Yaw, Roll);
}

FVector FQuat::GetRotationAxis() const
{
	const double S = std::sqrt(FMath::Max(1.0 - W * W, 0.0));
	if (S >= 0.0001)
	{
		return FVector(X / S, Y / S, Z / S);
	}
	return FVector(1.0, 0.0, 0.0);
}

double FQuat::AngularDistance(const FQuat& Q) const
{
	const double InnerProduct = *this | Q;
	return FMath::Acos(2.0 * InnerProduct * InnerProduct - 1.0);
}

FQuat FQuat::Slerp_NotNormalized(const FQuat& A, const FQuat& B, double Alpha)
{
	// Q and -Q are the same rotation; going through the one nearer A takes the shorter arc.
	const double RawCosom = A | B;
	const double Cosom = FMath::Abs(RawCosom);
	double ScaleA;
	double ScaleB;
	if (Cosom < 0.9999)
	{
		const double Omega = std::acos(Cosom);
		const double InvSin = 1.0 / std::sin(Omega);
		ScaleA = std::sin((1.0 - Alpha) * Omega) * InvSin;
		ScaleB = std::sin(Alpha * Omega) * InvSin;
	}
	else
	{
		// Nearly the same orientation: a straight blend is as good and avoids dividing by a tiny sine.
		ScaleA = 1.0 - Alpha;
		ScaleB = Alpha;
	}
	if (RawCosom < 0.0)
	{
		ScaleB = -ScaleB;
	}
	return A * ScaleA + B * ScaleB;
}

FQuat FQuat::Slerp(const FQuat& A, const FQuat& B, double Alpha)
{
	return Slerp_NotNormalized(A, B, Alpha).GetNormalized();
}

FString FQuat::ToString() const
{
	return FString::Printf(TEXT("X=%.9f Y=%.9f Z=%.9f W=%.9f"), X, Y, Z, W);
}
