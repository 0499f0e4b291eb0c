/*
 * Pairs a type name with an asset name to form a key that can be compared and hashed. The type
 * part wraps a single name and converts to and from it implicitly, so a plain name can be passed
 * where a type is expected.
 */
#pragma once

#include "Core/Name.h"
#include "Core/TypeHash.h"

// The type part of a primary asset id ("OstrelItem").
struct FPrimaryAssetType
{
	FPrimaryAssetType() = default;
	FPrimaryAssetType(FName InName) : Name(InName) {}
	FPrimaryAssetType(const TCHAR* InName) : Name(InName) {}

	FName GetName() const { return Name; }
	bool IsValid() const { return !Name.IsNone(); }
	FString ToString() const { return Name.ToString(); }
	operator FName() const { return Name; }
	bool operator==(const FPrimaryAssetType& Other) const { return Name == Other.Name; }
	bool operator!=(const FPrimaryAssetType& Other) const { return Name != Other.Name; }

	FName Name;
};

// Identifies a primary asset by type and name; written "Type:Name".
struct FPrimaryAssetId
{
	FPrimaryAssetId() = default;
	FPrimaryAssetId(FPrimaryAssetType InType, FName InName) : PrimaryAssetType(InType), PrimaryAssetName(InName) {}
	// Parses "Type:Name"; anything else gives an invalid id.
	explicit FPrimaryAssetId(const FString& TypeAndName);

	// Both halves are required: an id with only a type or only a name is invalid and prints as an
	// empty string.
	bool IsValid() const { return PrimaryAssetType.IsValid() && !PrimaryAssetName.IsNone(); }
	FString ToString() const;
	static FPrimaryAssetId FromString(const FString& String) { return FPrimaryAssetId(String); }

	bool operator==(const FPrimaryAssetId& Other) const
	{
		return PrimaryAssetType == Other.PrimaryAssetType && PrimaryAssetName == Other.PrimaryAssetName;
	}
	bool operator!=(const FPrimaryAssetId& Other) const { return !(*this == Other); }

	FPrimaryAssetType PrimaryAssetType;
	FName PrimaryAssetName;
};

inline uint32 GetTypeHash(const FPrimaryAssetType& Type)
{
	return GetTypeHash(Type.Name);
}

inline uint32 GetTypeHash(const FPrimaryAssetId& Id)
{
	// Must combine the same fields that operator== compares, or equal ids could land in different
	// hash buckets.
	return HashCombine(GetTypeHash(Id.PrimaryAssetType.Name), GetTypeHash(Id.PrimaryAssetName));
}
