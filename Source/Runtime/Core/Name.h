#pragma once

#include "Core/String.h"

// An interned, case-insensitive name. The first spelling seen is the one ToString gives back, as in the engine. As
// there, a name ending in "_<number>" (no leading zero) keeps the number apart from its interned base, so the many
// numbered names of generated objects ("WallBox_G0_41872") share one entry and the table stops growing with them.
class FName
{
public:
	FName() = default;
	FName(const TCHAR* Text);
	FName(const ANSICHAR* Text);
	explicit FName(const FString& Text);

	bool IsNone() const { return Index == 0 && Number == 0; }
	bool IsValid() const { return true; }
	FString ToString() const;
	void ToString(FString& Out) const { Out = ToString(); }
	// The interned base; names differing only in their number share it.
	uint32 GetComparisonIndex() const { return Index; }
	// The number after the base plus one, or 0 for a name without one ("Wall_0" has 1).
	int32 GetNumber() const { return Number; }

	bool operator==(const FName& Other) const { return Index == Other.Index && Number == Other.Number; }
	bool operator!=(const FName& Other) const { return !(*this == Other); }
	// Orders by text (ignoring ASCII case), so sorted name lists read the same on every run.
	bool LexicalLess(const FName& Other) const;
	int32 Compare(const FName& Other) const;

private:
	void Assign(const FString& Text);
	static uint32 Intern(const FString& Text);

	uint32 Index = 0;
	int32 Number = 0;
};

inline uint32 GetTypeHash(const FName& Name)
{
	return Name.GetComparisonIndex() + static_cast<uint32>(Name.GetNumber()) * 0x9E3779B9u;
}

inline const FName NAME_None;

FString LexToString(const FName& Name);
