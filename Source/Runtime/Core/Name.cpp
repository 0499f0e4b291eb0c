/*
 * Turns text into a small pair of table index and number, and back again. Assign splits off a
 * numeric ending, Intern finds or adds the base in one process-wide table, and ToString joins the
 * two. The table's lock covers each lookup and insertion, and entries are not removed.
 */
#include "Core/Name.h"

#include "Core/Map.h"

#include <deque>
#include <limits>
#include <mutex>

namespace
{
struct FNameTable
{
	std::mutex Lock;
	// Keyed by FString, which compares ignoring ASCII case.
	TMap<FString, uint32> IndexByText;
	// Slot 0 is taken from the start, so a default FName prints as "None" and interned texts begin
	// at index 1.
	std::deque<FString> Spellings{FString(TEXT("None"))};
};

FNameTable& GetNameTable()
{
	static FNameTable Table;
	return Table;
}
} // namespace

FName::FName(const TCHAR* Text)
{
	Assign(FString(Text));
}

FName::FName(const ANSICHAR* Text)
{
	Assign(FString(Text));
}

FName::FName(const FString& Text)
{
	Assign(Text);
}

void FName::Assign(const FString& Text)
{
	// Split "<base>_<digits>": at most ten digits without a leading zero (but "0" itself), below the largest int32.
	const int32 Length = Text.Len();
	int32 Digits = 0;
	while (Digits < Length && Text[Length - 1 - Digits] >= TCHAR('0') && Text[Length - 1 - Digits] <= TCHAR('9'))
	{
		++Digits;
	}
	const int32 Underscore = Length - 1 - Digits;
	// "Wall_07" stays whole, since splitting it would print back as "Wall_7"; "_5" stays whole
	// because its base would be empty.
	const bool bNumbered = Digits > 0 && Digits <= 10 && Underscore > 0 && Text[Underscore] == TCHAR('_')
						   && (Digits == 1 || Text[Underscore + 1] != TCHAR('0'));
	int64 Value = 0;
	for (int32 Position = Underscore + 1; bNumbered && Position < Length; ++Position)
	{
		Value = Value * 10 + (Text[Position] - TCHAR('0'));
	}
	// Leaves room for the plus one: "Wall_2147483646" stores 2147483647, while "Wall_2147483647"
	// is interned whole. Ten digits can exceed int32, hence the int64.
	if (bNumbered && Value < std::numeric_limits<int32>::max())
	{
		Index = Intern(Text.Left(Underscore));
		Number = static_cast<int32>(Value) + 1;
		return;
	}
	Index = Intern(Text);
	Number = 0;
}

uint32 FName::Intern(const FString& Text)
{
	if (Text.IsEmpty() || Text.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		return 0;
	}
	FNameTable& Table = GetNameTable();
	std::lock_guard<std::mutex> Guard(Table.Lock);
	if (const uint32* Existing = Table.IndexByText.Find(Text))
	{
		return *Existing;
	}
	// The size before the push is the new text's slot, so both insertions must happen under the
	// same lock.
	const uint32 NewIndex = static_cast<uint32>(Table.Spellings.size());
	Table.Spellings.push_back(Text);
	Table.IndexByText.Add(Text, NewIndex);
	return NewIndex;
}

FString FName::ToString() const
{
	FString Base;
	{
		FNameTable& Table = GetNameTable();
		std::lock_guard<std::mutex> Guard(Table.Lock);
		Base = Table.Spellings[Index];
	}
	return Number == 0 ? Base : Base + TEXT("_") + FString::FromInt(Number - 1);
}

int32 FName::Compare(const FName& Other) const
{
	// Equal names are settled without building any strings.
	return *this == Other ? 0 : ToString().Compare(Other.ToString(), ESearchCase::IgnoreCase);
}

bool FName::LexicalLess(const FName& Other) const
{
	return Compare(Other) < 0;
}

FString LexToString(const FName& Name)
{
	return Name.ToString();
}
