#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

// A rotation as a unit quaternion. A * B applies B first, then A.
struct FQuat
{
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;
	double W = 1.0;

	static const FQuat Identity;

	// The identity rotation.
	constexpr FQuat() = default;
	constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	// All four components zero, as the engine's forced initialisation gives (not a rotation).
	explicit constexpr FQuat(EForceInit) : W(0.0) {}
	explicit FQuat(const FRotator& Rotator);
	// AngleRad radians about the unit vector Axis.
	FQuat(const FVector& Axis, double AngleRad);

	static FQuat MakeFromRotator(const FRotator& Rotator) { return FQuat(Rotator); }
	// From (Roll, Pitch, Yaw) in degrees.
	static FQuat MakeFromEuler(const FVector& Euler) { return FQuat(FRotator::MakeFromEuler(Euler)); }

	constexpr FQuat operator*(const FQuat& Q) const
	{
		return FQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y, W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
			W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W, W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
	}
	constexpr FQuat& operator*=(const FQuat& Q) { return *this = *this * Q; }
	FVector operator*(const FVector& V) const { return RotateVector(V); }
	constexpr FQuat operator*(double Scale) const { return FQuat(X * Scale, Y * Scale, Z * Scale, W * Scale); }
	constexpr FQuat operator+(const FQuat& Q) const { return FQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
	constexpr FQuat operator-(const FQuat& Q) const { return FQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
	// Dot product of the four components.
	constexpr double operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }
	// Exact comparison; Equals also treats Q and -Q (the same rotation) as equal.
	constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
	constexpr bool operator!=(const FQuat& Q) const { return !(*this == Q); }

	bool Equals(const FQuat& Q, double Tolerance = UE_KINDA_SMALL_NUMBER) const;
	bool IsIdentity(double Tolerance = UE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
	constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	double Size() const { return std::sqrt(SizeSquared()); }
	bool IsNormalized() const { return FMath::Abs(1.0 - SizeSquared()) < UE_THRESH_QUAT_NORMALIZED; }
	// Scales to unit length; a quaternion too short to have a direction becomes the identity.
	void Normalize(double Tolerance = UE_SMALL_NUMBER);
	FQuat GetNormalized(double Tolerance = UE_SMALL_NUMBER) const
	{
		FQuat Result(*this);
		Result.Normalize(Tolerance);
		return Result;
	}
	// The opposite rotation (the conjugate, for a unit quaternion).
	constexpr FQuat Inverse() const { return FQuat(-X, -Y, -Z, W); }
	bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || !std::isfinite(W); }

	FVector RotateVector(const FVector& V) const;
	FVector UnrotateVector(const FVector& V) const;
	FRotator Rotator() const;
	// (Roll, Pitch, Yaw) in degrees.
	FVector Euler() const { return Rotator().Euler(); }

	// The rotated X, Y and Z axes: forward, right and up.
	FVector GetAxisX() const { return RotateVector(FVector(1.0, 0.0, 0.0)); }
	FVector GetAxisY() const { return RotateVector(FVector(0.0, 1.0, 0.0)); }
	FVector GetAxisZ() const { return RotateVector(FVector(0.0, 0.0, 1.0)); }
	FVector GetForwardVector() const { return GetAxisX(); }
	FVector GetRightVector() const { return GetAxisY(); }
	FVector GetUpVector() const { return GetAxisZ(); }

	// Rotation angle in radians, in [0, 2 pi].
	double GetAngle() const { return 2.0 * FMath::Acos(W); }
	// Unit rotation axis; X when the rotation is too small to have a meaningful one.
	FVector GetRotationAxis() const;
	void ToAxisAndAngle(FVector& OutAxis, double& OutAngle) const
	{
		OutAxis = GetRotationAxis();
		OutAngle = GetAngle();
	}
	// Smallest angle in radians between the two orientations.
	double AngularDistance(const FQuat& Q) const;

	// Spherical interpolation along the shorter arc; the result is normalized.
	static FQuat Slerp(const FQuat& A, const FQuat& B, double Alpha);
	static FQuat Slerp_NotNormalized(const FQuat& A, const FQuat& B, double Alpha);

	// "X=%.9f Y=%.9f Z=%.9f W=%.9f".
	FString ToString() const;
};

inline constexpr FQuat FQuat::Identity(0.0, 0.0, 0.0, 1.0);

// Inline: building collision and moving components rotate vectors in their hottest loops.
inline void FQuat::Normalize(double Tolerance)
{
	const double SquareSum = SizeSquared();
	if (SquareSum >= Tolerance)
	{
		*this = *this * (1.0 / std::sqrt(SquareSum));
	}
	else
	{
		*this = Identity;
	}
}

inline FVector FQuat::RotateVector(const FVector& V) const
{
	// v' = v + 2w (q x v) + 2 q x (q x v), with q the vector part.
	const FVector Q(X, Y, Z);
	const FVector TT = (Q ^ V) * 2.0;
	return V + TT * W + (Q ^ TT);
}

inline FVector FQuat::UnrotateVector(const FVector& V) const
{
	const FVector Q(-X, -Y, -Z);
	const FVector TT = (Q ^ V) * 2.0;
	return V + TT * W + (Q ^ TT);
}
