#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

class FArchive;
class UPackageMap;

// An orientation in degrees, in the engine's convention: Yaw turns about Z (positive to the right, from X toward Y),
// Pitch about Y (positive looks up), Roll about X (positive rolls right); applied roll, then pitch, then yaw.
struct FRotator
{
	double Pitch = 0.0;
	double Yaw = 0.0;
	double Roll = 0.0;

	static const FRotator ZeroRotator;

	constexpr FRotator() = default;
	constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
	explicit constexpr FRotator(double InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
	explicit constexpr FRotator(EForceInit) {}
	explicit FRotator(const FQuat& Quat);

	constexpr FRotator operator+(const FRotator& R) const { return FRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
	constexpr FRotator operator-(const FRotator& R) const { return FRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr FRotator operator*(U Scale) const
	{
		return FRotator(Pitch * Scale, Yaw * Scale, Roll * Scale);
	}
	constexpr FRotator& operator+=(const FRotator& R) { return *this = *this + R; }
	constexpr FRotator& operator-=(const FRotator& R) { return *this = *this - R; }
	template <typename U>
		requires std::is_arithmetic_v<U>
	constexpr FRotator& operator*=(U Scale)
	{
		return *this = *this * Scale;
	}
	// Exact comparison of the stored angles; Equals compares orientations (350 equals -10).
	constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }

	// Angle into [0, 360): ClampAxis(-10) is 350.
	static double ClampAxis(double Angle);
	// Angle into (-180, 180]: NormalizeAxis(190) is -170, NormalizeAxis(-180) is 180.
	static double NormalizeAxis(double Angle);
	// From (Roll, Pitch, Yaw) in degrees, the order Euler() gives.
	static FRotator MakeFromEuler(const FVector& Euler) { return FRotator(Euler.Y, Euler.Z, Euler.X); }

	FRotator& Add(double DeltaPitch, double DeltaYaw, double DeltaRoll)
	{
		Pitch += DeltaPitch;
		Yaw += DeltaYaw;
		Roll += DeltaRoll;
		return *this;
	}
	// Each axis through NormalizeAxis.
	FRotator GetNormalized() const { return FRotator(NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)); }
	void Normalize() { *this = GetNormalized(); }
	// Each axis through ClampAxis, into [0, 360).
	FRotator Clamp() const { return FRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
	FRotator GetDenormalized() const { return Clamp(); }
	// The opposite rotation.
	FRotator GetInverse() const;

	// Per axis, after normalizing the difference, so angles a full turn apart are equal.
	bool Equals(const FRotator& R, double Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
			   FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
	}
	bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance &&
			   FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
	}
	bool IsZero() const { return ClampAxis(Pitch) == 0.0 && ClampAxis(Yaw) == 0.0 && ClampAxis(Roll) == 0.0; }
	bool ContainsNaN() const { return !std::isfinite(Pitch) || !std::isfinite(Yaw) || !std::isfinite(Roll); }

	// The direction X points to after this rotation (roll does not change it).
	FVector Vector() const;
	FQuat Quaternion() const;
	// (Roll, Pitch, Yaw).
	FVector Euler() const { return FVector(Roll, Pitch, Yaw); }
	FVector RotateVector(const FVector& V) const;
	FVector UnrotateVector(const FVector& V) const;

	// "P=%f Y=%f R=%f".
	FString ToString() const;
	// Reads the ToString form; false (leaving the rotator unchanged) when P=, Y= or R= is missing.
	bool InitFromString(const FString& InSourceString);

	// The network form, 16 bits per axis (RotatorNetSerialization.h): a decoded yaw lies in [0, 360).
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};

inline constexpr FRotator FRotator::ZeroRotator(0.0, 0.0, 0.0);

template <typename U>
	requires std::is_arithmetic_v<U>
constexpr FRotator operator*(U Scale, const FRotator& R)
{
	return R * Scale;
}

uint32 GetTypeHash(const FRotator& Rotator);
