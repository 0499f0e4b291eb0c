#include "CoreUObject/ConstructorHelpers.h"

namespace ConstructorHelpers
{
namespace
{
// Without a dot the path names the asset called like its last segment.
FString Complete(const FString& Path, const TCHAR* Suffix)
{
	const FString Clean = StripObjectClassPrefix(Path);
	if (Clean.IsEmpty() || Clean.Contains(TEXT(".")))
	{
		return Clean;
	}
	int32 Slash = INDEX_NONE;
	const FString AssetName = Clean.FindLastChar(TCHAR('/'), Slash) ? Clean.Mid(Slash + 1) : Clean;
	return Clean + TEXT(".") + AssetName + Suffix;
}
} // namespace

FString CompleteObjectPath(const FString& Path)
{
	return Complete(Path, TEXT(""));
}

FString CompleteClassPath(const FString& Path)
{
	return Complete(Path, TEXT("_C"));
}
} // namespace ConstructorHelpers
