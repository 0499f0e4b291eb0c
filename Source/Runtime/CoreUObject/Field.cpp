/*
 * Keeps metadata as strings under FName keys; an absent key reads as empty.
 */
#include "CoreUObject/Field.h"

void UField::SetMetaData(const TCHAR* Key, const TCHAR* Value)
{
	MetaData.Add(FName(Key), FString(Value));
}

const FString& UField::GetMetaData(const TCHAR* Key) const
{
	// Static, so the returned reference outlives the call when nothing is found.
	static const FString Empty;
	const FString* Found = MetaData.Find(FName(Key));
	return Found ? *Found : Empty;
}

bool UField::HasMetaData(const TCHAR* Key) const
{
	return MetaData.Contains(FName(Key));
}

bool UField::GetBoolMetaData(const TCHAR* Key) const
{
	return GetMetaData(Key).Equals(TEXT("true"), ESearchCase::IgnoreCase);
}
