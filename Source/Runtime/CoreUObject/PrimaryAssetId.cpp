/*
 * Converts primary asset ids to and from text; the id stays invalid unless both halves are
 * non-empty, and an invalid id prints as empty text.
 */
#include "CoreUObject/PrimaryAssetId.h"

FPrimaryAssetId::FPrimaryAssetId(const FString& TypeAndName)
{
	FString Type;
	FString Name;
	if (TypeAndName.Split(TEXT(":"), &Type, &Name) && !Type.IsEmpty() && !Name.IsEmpty())
	{
		PrimaryAssetType = FPrimaryAssetType(FName(Type));
		PrimaryAssetName = FName(Name);
	}
}

FString FPrimaryAssetId::ToString() const
{
	if (!IsValid())
	{
		return FString();
	}
	return PrimaryAssetType.ToString() + TEXT(":") + PrimaryAssetName.ToString();
}
