/*
 * Converts 3D vectors to orientations and to and from text, and instantiates TVector for float and
 * double. Both ToOrientation members go through Rotation, so they share its roll of 0.
 */
#include "Core/Math/Vector.h"

#include "Core/Math/ComponentParse.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"

namespace UE::Math
{
template <typename T>
FRotator TVector<T>::Rotation() const
{
	const double Yaw = FMath::RadiansToDegrees(std::atan2(static_cast<double>(Y), static_cast<double>(X)));
	// The horizontal length is never negative, so pitch stays within -90 to 90: (1, 1, 0) gives
	// yaw 45 and pitch 0, (0, 0, 1) gives yaw 0 and pitch 90.
	const double Pitch = FMath::RadiansToDegrees(std::atan2(static_cast<double>(Z), std::sqrt(static_cast<double>(X * X + Y * Y))));
	return FRotator(Pitch, Yaw, 0.0);
}

template <typename T>
FRotator TVector<T>::ToOrientationRotator() const
{
	return Rotation();
}

template <typename T>
FQuat TVector<T>::ToOrientationQuat() const
{
	return Rotation().Quaternion();
}

template <typename T>
FString TVector<T>::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), X, Y, Z);
}

template <typename T>
bool TVector<T>::InitFromString(const FString& InSourceString)
{
	double ParsedX = 0.0, ParsedY = 0.0, ParsedZ = 0.0;
	using UE::Math::Private::ParseComponent;
	if (!ParseComponent(InSourceString, TEXT("X="), ParsedX) || !ParseComponent(InSourceString, TEXT("Y="), ParsedY) ||
		!ParseComponent(InSourceString, TEXT("Z="), ParsedZ))
	{
		return false;
	}
	Set(static_cast<T>(ParsedX), static_cast<T>(ParsedY), static_cast<T>(ParsedZ));
	return true;
}

// The instantiations must follow the definitions above, because files that include only the header
// see declarations and link against these two.
template struct TVector<float>;
template struct TVector<double>;
} // namespace UE::Math
