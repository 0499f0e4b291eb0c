/*
 * Builds primary asset ids from names; class default objects get a default-constructed id instead
 * of a named one.
 */
#include "CoreUObject/DataAsset.h"

#include "CoreUObject/Class.h"

FPrimaryAssetId UPrimaryDataAsset::GetPrimaryAssetId() const
{
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return FPrimaryAssetId();
	}
	const UClass* NativeClass = GetClass()->GetNativeClass();
	return FPrimaryAssetId(FPrimaryAssetType(NativeClass ? NativeClass->GetFName() : GetClass()->GetFName()), GetFName());
}
