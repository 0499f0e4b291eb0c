#pragma once

#include "Core/String.h"

// An interned, case-insensitive name. The first spelling seen is the one ToString gives back, as in the engine.
class FName
{
public:
	FName() = default;
	FName(const TCHAR* Text);
	FName(const ANSICHAR* Text);
	explicit FName(const FString& Text);

	bool IsNone() const { return Index == 0; }
	bool IsValid() const { return true; }
	FString ToString() const;
	void ToString(FString& Out) const { Out = ToString(); }
	uint32 GetComparisonIndex() const { return Index; }

	bool operator==(const FName& Other) const { return Index == Other.Index; }
	bool operator!=(const FName& Other) const { return Index != Other.Index; }
	// Orders by text (ignoring ASCII case), so sorted name lists read the same on every run.
	bool LexicalLess(const FName& Other) const;
	int32 Compare(const FName& Other) const;

private:
	static uint32 Intern(const FString& Text);

	uint32 Index = 0;
};

inline uint32 GetTypeHash(const FName& Name)
{
	return Name.GetComparisonIndex();
}

inline const FName NAME_None;

FString LexToString(const FName& Name);
