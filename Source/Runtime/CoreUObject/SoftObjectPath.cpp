/*
 * Normalises object paths and cuts them into package, asset and sub-object parts at their
 * separators. Lookups start from the stored string: ResolveObject searches memory only, and
 * TryLoad goes on to load when that finds nothing.
 */
#include "CoreUObject/SoftObjectPath.h"

#include "CoreUObject/Object.h"
#include "CoreUObject/UObjectGlobals.h"

FString StripObjectClassPrefix(const FString& Path)
{
	FString Result = Path.TrimStartAndEnd();
	int32 Quote = INDEX_NONE;
	// Requiring the first quote to lie before the last character stops a lone quote from serving
	// as both ends.
	if (Result.FindChar(TCHAR('\''), Quote) && Result.EndsWith(TEXT("'")) && Quote < Result.Len() - 1)
	{
		// "Class'/Game/X.X'" has length 16 and its first quote at 5, so Mid(6, 9) keeps
		// "/Game/X.X".
		Result = Result.Mid(Quote + 1, Result.Len() - Quote - 2);
	}
	if (Result.Len() >= 2 && Result[0] == TCHAR('"') && Result[Result.Len() - 1] == TCHAR('"'))
	{
		Result = Result.Mid(1, Result.Len() - 2);
	}
	return Result.TrimStartAndEnd();
}

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
	if (Object)
	{
		AssetPath = Object->GetPathName();
	}
}

void FSoftObjectPath::SetPath(const FString& Path)
{
	FString Clean = StripObjectClassPrefix(Path);
	if (Clean.IsEmpty() || Clean.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		AssetPath.Empty();
		return;
	}
	AssetPath = Clean;
}

FString FSoftObjectPath::GetLongPackageName() const
{
	int32 Dot = INDEX_NONE;
	return AssetPath.FindChar(TCHAR('.'), Dot) ? AssetPath.Left(Dot) : AssetPath;
}

FString FSoftObjectPath::GetAssetName() const
{
	FString Name = AssetPath;
	int32 Colon = INDEX_NONE;
	if (Name.FindChar(TCHAR(':'), Colon))
	{
		Name = Name.Left(Colon);
	}
	int32 Dot = INDEX_NONE;
	if (Name.FindChar(TCHAR('.'), Dot))
	{
		return Name.Mid(Dot + 1);
	}
	// A path without a dot falls back to the text after its last slash: "/Game/Dir/Asset" gives
	// "Asset".
	int32 Slash = INDEX_NONE;
	return Name.FindLastChar(TCHAR('/'), Slash) ? Name.Mid(Slash + 1) : Name;
}

FString FSoftObjectPath::GetSubPathString() const
{
	int32 Colon = INDEX_NONE;
	return AssetPath.FindChar(TCHAR(':'), Colon) ? AssetPath.Mid(Colon + 1) : FString();
}

UObject* FSoftObjectPath::ResolveObject() const
{
	return IsNull() ? nullptr : StaticFindObject(nullptr, nullptr, *AssetPath);
}

UObject* FSoftObjectPath::TryLoad() const
{
	if (IsNull())
	{
		return nullptr;
	}
	if (UObject* Found = ResolveObject())
	{
		return Found;
	}
	return StaticLoadObject(UObject::StaticClass(), nullptr, *AssetPath);
}
