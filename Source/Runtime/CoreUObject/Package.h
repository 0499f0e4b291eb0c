#pragma once

#include "CoreUObject/Object.h"

// The outermost object of a group: "/Script/<Module>" holds a module's reflection, "/Game/Dir/Asset" an asset.
class UPackage : public UObject
{
public:
	DECLARE_OSTREL_CLASS(UPackage, UObject)

	UPackage() = default;

	// The content file the package was read from (empty for packages made in memory).
	FString LoadedFilename;
};
