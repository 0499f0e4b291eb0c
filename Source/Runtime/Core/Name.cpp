#include "Core/Name.h"

#include "Core/Map.h"

#include <deque>
#include <mutex>

namespace
{
struct FNameTable
{
	std::mutex Lock;
	// Keyed by FString, which compares ignoring ASCII case.
	TMap<FString, uint32> IndexByText;
	std::deque<FString> Spellings{FString(TEXT("None"))};
};

FNameTable& GetNameTable()
{
	static FNameTable Table;
	return Table;
}
} // namespace

FName::FName(const TCHAR* Text) : Index(Intern(FString(Text))) {}

FName::FName(const ANSICHAR* Text) : Index(Intern(FString(Text))) {}

FName::FName(const FString& Text) : Index(Intern(Text)) {}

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
	const uint32 NewIndex = static_cast<uint32>(Table.Spellings.size());
	Table.Spellings.push_back(Text);
	Table.IndexByText.Add(Text, NewIndex);
	return NewIndex;
}

FString FName::ToString() const
{
	FNameTable& Table = GetNameTable();
	std::lock_guard<std::mutex> Guard(Table.Lock);
	return Table.Spellings[Index];
}

int32 FName::Compare(const FName& Other) const
{
	return Index == Other.Index ? 0 : ToString().Compare(Other.ToString(), ESearchCase::IgnoreCase);
}

bool FName::LexicalLess(const FName& Other) const
{
	return Compare(Other) < 0;
}

FString LexToString(const FName& Name)
{
	return Name.ToString();
}
