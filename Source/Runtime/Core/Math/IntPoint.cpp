/*
 * Computes the truncated length, so (1, 1) gives 1, and parses into a local point so that a
 * missing Y= cannot leave X overwritten.
 */
#include "Core/Math/IntPoint.h"

#include "Core/Math/ComponentParse.h"

#include <cmath>

int32 FIntPoint::Size() const
{
	return static_cast<int32>(std::sqrt(static_cast<double>(SizeSquared())));
}

bool FIntPoint::InitFromString(const FString& InSourceString)
{
	FIntPoint Parsed;
	using UE::Math::Private::ParseComponent;
	if (!ParseComponent(InSourceString, TEXT("X="), Parsed.X) || !ParseComponent(InSourceString, TEXT("Y="), Parsed.Y))
	{
		return false;
	}
	*this = Parsed;
	return true;
}
