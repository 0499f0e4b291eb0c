#include "Core/Math/Rotator.h"

#include "Core/Math/ComponentParse.h"
#include "Core/Math/Quat.h"

namespace
{
// The rotated X, Y and Z axes. Rotating V is V.X * Forward + V.Y * Right + V.Z * Up; unrotating is the three dot
// products.
struct FRotationAxes
{
	FVector Forward;
	FVector Right;
	FVector Up;

	explicit FRotationAxes(const FRotator& Rotator)
	{
		double SP, CP, SY, CY, SR, CR;
		FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(Rotator.Pitch));
		FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(Rotator.Yaw));
		FMath::SinCos(&SR, &CR, FMath::DegreesToRadians(Rotator.Roll));
		Forward = FVector(CP * CY, CP * SY, SP);
		Right = FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP);
		Up = FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP);
	}
};
} // namespace

FRotator::FRotator(const FQuat& Quat) : FRotator(Quat.Rotator())
{
}

double FRotator::ClampAxis(double Angle)
{
	Angle = std::fmod(Angle, 360.0);
	if (Angle < 0.0)
	{
		Angle += 360.0;
		// A tiny negative angle rounds up to a full turn; keep the result inside [0, 360).
		if (Angle >= 360.0)
		{
			Angle = 0.0;
		}
	}
	return Angle;
}

double FRotator::NormalizeAxis(double Angle)
{
	Angle = ClampAxis(Angle);
	return Angle > 180.0 ? Angle - 360.0 : Angle;
}

FRotator FRotator::GetInverse() const
{
	return Quaternion().Inverse().Rotator();
}

FVector FRotator::Vector() const
{
	// Whole turns are removed first so that huge winding angles keep their precision.
	double SP, CP, SY, CY;
	FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(std::fmod(Pitch, 360.0)));
	FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(std::fmod(Yaw, 360.0)));
	return FVector(CP * CY, CP * SY, SP);
}

FQuat FRotator::Quaternion() const
{
	// Half angles of yaw about Z, then pitch about -Y, then roll about -X, multiplied out.
	constexpr double HalfDegreesToRadians = UE_DOUBLE_PI / 360.0;
	double SP, CP, SY, CY, SR, CR;
	FMath::SinCos(&SP, &CP, std::fmod(Pitch, 360.0) * HalfDegreesToRadians);
	FMath::SinCos(&SY, &CY, std::fmod(Yaw, 360.0) * HalfDegreesToRadians);
	FMath::SinCos(&SR, &CR, std::fmod(Roll, 360.0) * HalfDegreesToRadians);
	return FQuat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY, CR * CP * CY + SR * SP * SY);
}

FVector FRotator::RotateVector(const FVector& V) const
{
	const FRotationAxes Axes(*this);
	return Axes.Forward * V.X + Axes.Right * V.Y + Axes.Up * V.Z;
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
	const FRotationAxes Axes(*this);
	return FVector(V | Axes.Forward, V | Axes.Right, V | Axes.Up);
}

FString FRotator::ToString() const
{
	return FString::Printf(TEXT("P=%f Y=%f R=%f"), Pitch, Yaw, Roll);
}

bool FRotator::InitFromString(const FString& InSourceString)
{
	FRotator Parsed;
	using UE::Math::Private::ParseComponent;
	if (!ParseComponent(InSourceString, TEXT("P="), Parsed.Pitch) || !ParseComponent(InSourceString, TEXT("Y="), Parsed.Yaw) ||
		!ParseComponent(InSourceString, TEXT("R="), Parsed.Roll))
	{
		return false;
	}
	*this = Parsed;
	return true;
}

uint32 GetTypeHash(const FRotator& Rotator)
{
	return HashCombine(HashCombine(GetTypeHash(Rotator.Pitch + 0.0), GetTypeHash(Rotator.Yaw + 0.0)), GetTypeHash(Rotator.Roll + 0.0));
}
