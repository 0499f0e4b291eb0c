#include "Core/Math/Vector2D.h"

#include "Core/Math/ComponentParse.h"
// The conversion from TVector is defined there and must be instantiated here with the rest.
#include "Core/Math/Vector.h"

namespace UE::Math
{
template <typename T>
FString TVector2<T>::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), X, Y);
}

template <typename T>
bool TVector2<T>::InitFromString(const FString& InSourceString)
{
	double ParsedX = 0.0, ParsedY = 0.0;
	using UE::Math::Private::ParseComponent;
	if (!ParseComponent(InSourceString, TEXT("X="), ParsedX) || !ParseComponent(InSourceString, TEXT("Y="), ParsedY))
	{
		return false;
	}
	Set(static_cast<T>(ParsedX), static_cast<T>(ParsedY));
	return true;
}

template struct TVector2<float>;
template struct TVector2<double>;
} // namespace UE::Math
