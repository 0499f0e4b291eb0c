/*
 * Parses into a local vector and assigns it only after all three components were read, so failure
 * changes nothing.
 */
#include "Core/Math/IntVector.h"

#include "Core/Math/ComponentParse.h"

bool FIntVector::InitFromString(const FString& InSourceString)
{
	FIntVector Parsed;
	using UE::Math::Private::ParseComponent;
	if (!ParseComponent(InSourceString, TEXT("X="), Parsed.X) || !ParseComponent(InSourceString, TEXT("Y="), Parsed.Y) ||
		!ParseComponent(InSourceString, TEXT("Z="), Parsed.Z))
	{
		return false;
	}
	*this = Parsed;
	return true;
}
