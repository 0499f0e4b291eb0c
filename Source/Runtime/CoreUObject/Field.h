#pragma once

#include "Core/Map.h"
#include "CoreUObject/Object.h"

// Base of the reflection objects (structs, classes, functions, enums): named objects with editor-style metadata.
class UField : public UObject
{
public:
	DECLARE_OSTREL_CLASS(UField, UObject)

	UField() = default;

	void SetMetaData(const TCHAR* Key, const TCHAR* Value);
	const FString& GetMetaData(const TCHAR* Key) const;
	bool HasMetaData(const TCHAR* Key) const;
	bool GetBoolMetaData(const TCHAR* Key) const;

	// The C++ name with its prefix ("AOstrelPlayer", "FOstrelItemInstance"); empty for generated classes.
	const FString& GetCppName() const { return CppName; }
	void SetCppName(const FString& InCppName) { CppName = InCppName; }

private:
	TMap<FName, FString> MetaData;
	FString CppName;
};
