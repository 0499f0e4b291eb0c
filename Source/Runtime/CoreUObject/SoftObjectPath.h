#pragma once

#include "Core/String.h"
#include "Core/TypeHash.h"

class UObject;
class UClass;

// A path to an object that may not be loaded: "/Game/Dir/Asset.Asset" (an asset), "/Game/Dir/Asset.Asset:Sub"
// (an object inside it) or "/Script/Package.Class". Stored in that normal form; "None" and "" are the null path.
struct FSoftObjectPath
{
	FSoftObjectPath() = default;
	FSoftObjectPath(const FString& Path) { SetPath(Path); }
	FSoftObjectPath(const TCHAR* Path) { SetPath(FString(Path)); }
	FSoftObjectPath(const UObject* Object);

	// Accepts the plain path and the quoted "Class'/Game/X.X'" form.
	void SetPath(const FString& Path);
	void Reset() { AssetPath.Empty(); }

	bool IsNull() const { return AssetPath.IsEmpty(); }
	bool IsValid() const { return !IsNull(); }
	bool IsAsset() const { return IsValid() && !AssetPath.Contains(TEXT(":")); }
	FString ToString() const { return AssetPath; }
	const FString& GetAssetPathString() const { return AssetPath; }
	// "/Game/Dir/Asset".
	FString GetLongPackageName() const;
	// "Asset".
	FString GetAssetName() const;
	// The part after ":" ("" for an asset).
	FString GetSubPathString() const;

	// The object when it is in memory; never loads.
	UObject* ResolveObject() const;
	// Loads the object when needed; null (with a warning) when it cannot be found or loaded.
	UObject* TryLoad() const;

	friend bool operator==(const FSoftObjectPath& A, const FSoftObjectPath& B) { return A.AssetPath == B.AssetPath; }
	friend bool operator!=(const FSoftObjectPath& A, const FSoftObjectPath& B) { return !(A == B); }
	friend uint32 GetTypeHash(const FSoftObjectPath& Path) { return GetTypeHash(Path.AssetPath); }

private:
	FString AssetPath;
};

using FSoftClassPath = FSoftObjectPath;

// "Class'/Game/X.X'" and "/Game/X.X" both give "/Game/X.X"; surrounding white space and quotes are removed.
FString StripObjectClassPrefix(const FString& Path);
