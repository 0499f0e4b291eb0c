#pragma once

#include "Core/Text.h"
#include "CoreUObject/Field.h"

enum class EEnumCppForm : uint8
{
	// enum EFoo { A }: names are "A".
	Regular,
	// namespace EFoo { enum Type { A }; }: names are "EFoo::A".
	Namespaced,
	// enum class EFoo { A }: names are "EFoo::A".
	EnumClass,
};

// A reflected enumeration. Every entry has a full name ("EFoo::A" for scoped forms), a value and metadata
// (DisplayName, Hidden...); a last entry "EFoo::EFoo_MAX" one past the largest value is added as the engine does.
class UEnum : public UField
{
public:
	DECLARE_OSTREL_CLASS(UEnum, UField)

	UEnum() = default;

	struct FEntry
	{
		FName Name;
		int64 Value = 0;
		TMap<FName, FString> MetaData;
	};

	void SetEnums(TArray<FEntry> InEntries, EEnumCppForm InForm, bool bAddMaxKeyIfMissing = true);
	EEnumCppForm GetCppForm() const { return CppForm; }
	bool bIsFlags = false;

	// Entries including the _MAX entry.
	int32 NumEnums() const { return Entries.Num(); }
	FName GetNameByIndex(int32 Index) const;
	FName GetNameByValue(int64 Value) const;
	// The entry name without the "EFoo::" part ("A").
	FString GetNameStringByIndex(int32 Index) const;
	FString GetNameStringByValue(int64 Value) const;
	int64 GetValueByIndex(int32 Index) const;
	// Accepts "A" and "EFoo::A" (ASCII case ignored); INDEX_NONE when there is no such entry.
	int64 GetValueByName(FName Name) const;
	int64 GetValueByNameString(const FString& Name) const;
	int32 GetIndexByValue(int64 Value) const;
	int32 GetIndexByName(FName Name) const;
	int32 GetIndexByNameString(const FString& Name) const;
	bool IsValidEnumValue(int64 Value) const { return GetIndexByValue(Value) != INDEX_NONE; }
	bool IsValidEnumName(FName Name) const { return GetIndexByName(Name) != INDEX_NONE; }
	int64 GetMaxEnumValue() const;
	// The DisplayName metadata, or the short name when the entry has none.
	FText GetDisplayNameTextByIndex(int32 Index) const;
	FText GetDisplayNameTextByValue(int64 Value) const;
	FString GetMetaData(const TCHAR* Key, int32 Index) const;
	bool HasMetaData(const TCHAR* Key, int32 Index) const;
	using UField::GetMetaData;
	using UField::HasMetaData;

	// "EFoo::A" for the value of a reflected enum.
	template <typename TEnum>
	static FString GetValueAsString(TEnum Value)
	{
		return StaticEnum<TEnum>()->GetNameByValue(static_cast<int64>(Value)).ToString();
	}
	template <typename TEnum>
	static FName GetValueAsName(TEnum Value)
	{
		return StaticEnum<TEnum>()->GetNameByValue(static_cast<int64>(Value));
	}
	template <typename TEnum>
	static FText GetDisplayValueAsText(TEnum Value)
	{
		return StaticEnum<TEnum>()->GetDisplayNameTextByValue(static_cast<int64>(Value));
	}

private:
	TArray<FEntry> Entries;
	EEnumCppForm CppForm = EEnumCppForm::EnumClass;
};
