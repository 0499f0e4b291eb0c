/*
 * Stores an enum's entries and answers lookups between index, value, name and metadata. The
 * lookups are linear searches that produce an index, which the ByIndex methods then turn into a
 * result. A failed search yields INDEX_NONE, and the index check in those methods turns it into an
 * empty result, so the chained calls need no checks of their own.
 */
#include "CoreUObject/Enum.h"

namespace
{
// "EColor::Red" gives "Red"; a name without "::" is returned whole.
FString ShortName(const FName& Name)
{
	FString Text = Name.ToString();
	FString Left;
	FString Right;
	return Text.Split(TEXT("::"), &Left, &Right) ? Right : Text;
}
} // namespace

void UEnum::SetEnums(TArray<FEntry> InEntries, EEnumCppForm InForm, bool bAddMaxKeyIfMissing)
{
	Entries = std::move(InEntries);
	CppForm = InForm;
	if (!bAddMaxKeyIfMissing)
	{
		return;
	}
	// Called before the enum is registered, when only its C++ name is known.
	const FString EnumName = GetCppName().IsEmpty() ? GetName() : GetCppName();
	const FString MaxShort = EnumName + TEXT("_MAX");
	// Starting at -1 makes the added entry 0 for an empty enum; values 0, 1 and 5 make it 6.
	int64 MaxValue = -1;
	for (const FEntry& Entry : Entries)
	{
		const FString Short = ShortName(Entry.Name);
		// An entry already named like "EColor_MAX" or "MAX", in any case, stands as the maximum
		// and nothing is added.
		if (Short.Equals(MaxShort, ESearchCase::IgnoreCase) || Short.Equals(TEXT("MAX"), ESearchCase::IgnoreCase))
		{
			return;
		}
		MaxValue = Entry.Value > MaxValue ? Entry.Value : MaxValue;
	}
	FEntry Max;
	// Regular enums get "EColor_MAX", the other forms "EColor::EColor_MAX".
	Max.Name = FName(InForm == EEnumCppForm::Regular ? MaxShort : EnumName + TEXT("::") + MaxShort);
	Max.Value = MaxValue + 1;
	Max.MetaData.Add(FName(TEXT("Hidden")), FString());
	Entries.Add(Max);
}

FName UEnum::GetNameByIndex(int32 Index) const
{
	return Entries.IsValidIndex(Index) ? Entries[Index].Name : NAME_None;
}

FName UEnum::GetNameByValue(int64 Value) const
{
	return GetNameByIndex(GetIndexByValue(Value));
}

FString UEnum::GetNameStringByIndex(int32 Index) const
{
	return Entries.IsValidIndex(Index) ? ShortName(Entries[Index].Name) : FString();
}

FString UEnum::GetNameStringByValue(int64 Value) const
{
	return GetNameStringByIndex(GetIndexByValue(Value));
}

int64 UEnum::GetValueByIndex(int32 Index) const
{
	// INDEX_NONE is -1, so an entry whose value is -1 gives the same result as a missing one.
	return Entries.IsValidIndex(Index) ? Entries[Index].Value : INDEX_NONE;
}

int64 UEnum::GetValueByName(FName Name) const
{
	return GetValueByIndex(GetIndexByName(Name));
}

int64 UEnum::GetValueByNameString(const FString& Name) const
{
	return GetValueByIndex(GetIndexByNameString(Name));
}

int32 UEnum::GetIndexByValue(int64 Value) const
{
	// When several entries share a value, the first one declared wins, which also decides the name
	// reported for that value.
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		if (Entries[Index].Value == Value)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

int32 UEnum::GetIndexByName(FName Name) const
{
	return GetIndexByNameString(Name.ToString());
}

int32 UEnum::GetIndexByNameString(const FString& Name) const
{
	const FString Wanted = Name.TrimStartAndEnd();
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		// Both "EColor::Red" and "red" find the entry, since the full and short names are compared
		// without case.
		if (Entries[Index].Name.ToString().Equals(Wanted, ESearchCase::IgnoreCase) ||
			ShortName(Entries[Index].Name).Equals(Wanted, ESearchCase::IgnoreCase))
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

int64 UEnum::GetMaxEnumValue() const
{
	// Starts at 0, so an enum with only negative values reports 0. An added _MAX entry counts like
	// any other.
	int64 Max = 0;
	for (const FEntry& Entry : Entries)
	{
		Max = Entry.Value > Max ? Entry.Value : Max;
	}
	return Max;
}

FText UEnum::GetDisplayNameTextByIndex(int32 Index) const
{
	if (!Entries.IsValidIndex(Index))
	{
		return FText();
	}
	// Without a DisplayName entry, the short name is shown instead.
	if (const FString* DisplayName = Entries[Index].MetaData.Find(FName(TEXT("DisplayName"))))
	{
		return FText::FromString(*DisplayName);
	}
	return FText::FromString(GetNameStringByIndex(Index));
}

FText UEnum::GetDisplayNameTextByValue(int64 Value) const
{
	return GetDisplayNameTextByIndex(GetIndexByValue(Value));
}

FString UEnum::GetMetaData(const TCHAR* Key, int32 Index) const
{
	if (!Entries.IsValidIndex(Index))
	{
		return FString();
	}
	const FString* Found = Entries[Index].MetaData.Find(FName(Key));
	return Found ? *Found : FString();
}

bool UEnum::HasMetaData(const TCHAR* Key, int32 Index) const
{
	return Entries.IsValidIndex(Index) && Entries[Index].MetaData.Contains(FName(Key));
}
