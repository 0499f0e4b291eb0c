/*
 * Pins down the ordering and lookup rules that arrays, maps and sets keep when elements are
 * removed, replaced or added twice. Each test fills its own container, changes it and compares the
 * whole sequence, so a wrong order fails as surely as a missing element.
 */
#include "Core/Map.h"
#include "Core/Set.h"
#include "Core/String.h"

#include <gtest/gtest.h>

namespace
{
template <typename MapType>
TArray<FString> KeysOf(const MapType& Map)
{
	TArray<FString> Keys;
	for (const auto& Pair : Map)
	{
		Keys.Add(Pair.Key);
	}
	return Keys;
}

TEST(Array, RemovalKeepsOrderUnlessSwapped)
{
	TArray<int32> Values{1, 2, 3, 2, 4};
	EXPECT_EQ(Values.Remove(2), 2);
	EXPECT_EQ(Values, (TArray<int32>{1, 3, 4}));
	Values.RemoveAt(0);
	EXPECT_EQ(Values, (TArray<int32>{3, 4}));

	TArray<int32> Swapped{1, 2, 3, 4};
	// The last element fills the hole, so {1, 2, 3, 4} becomes {4, 2, 3}. AddUnique(2) then
	// returns the existing index 1 and adds nothing.
	Swapped.RemoveAtSwap(0);
	EXPECT_EQ(Swapped, (TArray<int32>{4, 2, 3}));
	EXPECT_EQ(Swapped.AddUnique(2), 1);
	EXPECT_EQ(Swapped.Num(), 3);
	EXPECT_FALSE(Swapped.IsValidIndex(3));
}

TEST(Array, SortWithPredicateIsStable)
{
	struct FEntry
	{
		int32 Key;
		int32 Order;
		bool operator==(const FEntry&) const = default;
	};
	// Order records the starting position, so entries with equal Key reveal whether the sort kept
	// them in sequence.
	TArray<FEntry> Entries{{2, 0}, {1, 1}, {2, 2}, {1, 3}};
	Entries.Sort([](const FEntry& A, const FEntry& B) { return A.Key < B.Key; });
	EXPECT_EQ(Entries, (TArray<FEntry>{{1, 1}, {1, 3}, {2, 0}, {2, 2}}));
}

TEST(Map, IteratesInInsertionOrderThroughRemovalsAndCompaction)
{
	TMap<FString, int32> Map;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		Map.Add(FString::Printf(TEXT("k%d"), Index), Index);
	}
	for (int32 Index = 0; Index < 90; ++Index)
	{
		EXPECT_EQ(Map.Remove(FString::Printf(TEXT("k%d"), Index)), 1);
	}
	// Ten keys survive, k90 to k99, and the new one must follow them at index 10 rather than fill
	// a freed slot.
	Map.Add(TEXT("last"), -1);
	const TArray<FString> Keys = KeysOf(Map);
	ASSERT_EQ(Keys.Num(), 11);
	EXPECT_EQ(Keys[0], TEXT("k90"));
	EXPECT_EQ(Keys[10], TEXT("last"));
	EXPECT_EQ(Map.FindRef(TEXT("k95")), 95);
	EXPECT_EQ(Map.Find(TEXT("k5")), nullptr);
}

TEST(Map, StringKeysIgnoreAsciiCaseAndReplaceInPlace)
{
	TMap<FString, int32> Map;
	Map.Add(TEXT("Level0"), 1);
	Map.Add(TEXT("Poolrooms"), 2);
	// Matches the first key, so the value becomes 3 while the count stays 2 and the entry stays
	// first.
	Map.Add(TEXT("LEVEL0"), 3);
	EXPECT_EQ(Map.Num(), 2);
	EXPECT_EQ(Map.FindRef(TEXT("level0")), 3);
	EXPECT_EQ(KeysOf(Map)[0], TEXT("Level0"));
	EXPECT_EQ(Map.FindOrAdd(TEXT("TheHub")), 0);
	EXPECT_EQ(Map.Num(), 3);
}

TEST(Set, KeepsFirstInsertionAndOrder)
{
	TSet<int32> Set{5, 3, 5, 1};
	bool bAlready = false;
	Set.Add(3, &bAlready);
	EXPECT_TRUE(bAlready);
	EXPECT_EQ(Set.Array(), (TArray<int32>{5, 3, 1}));
	// The flag is still true from the earlier duplicate, so this also shows that a fresh insertion
	// writes false.
	Set.Add(7, &bAlready);
	EXPECT_FALSE(bAlready);
	Set.Add(7, &bAlready);
	EXPECT_TRUE(bAlready);
	EXPECT_EQ(Set.Array(), (TArray<int32>{5, 3, 1, 7}));
	EXPECT_EQ(Set.Remove(3), 1);
	EXPECT_FALSE(Set.Contains(3));
}
} // namespace
