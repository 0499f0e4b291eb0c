#include "Net/ChannelIndexSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Walks the whole set once from Start, as the packet filler does.
std::vector<uint32> WalkFrom(const FChannelIndexSet& Set, uint32 Start)
{
	std::vector<uint32> Order;
	uint32 Cursor = Start;
	for (int32 Visit = 0; Visit < Set.Num(); ++Visit)
	{
		const uint32 Index = Set.FindFrom(Cursor);
		Order.push_back(Index);
		Cursor = Index + 1;
	}
	return Order;
}

TEST(ChannelIndexSetTest, WalksInNumberOrderFromAnyStartAndWrapsRound)
{
	FChannelIndexSet Set;
	EXPECT_EQ(Set.FindFrom(0), FChannelIndexSet::None);
	for (uint32 Index : {130u, 3u, 64u, 63u, 65535u, 0u})
	{
		EXPECT_TRUE(Set.Add(Index));
	}
	EXPECT_FALSE(Set.Add(64));
	EXPECT_EQ(Set.Num(), 6);
	EXPECT_EQ(WalkFrom(Set, 0), (std::vector<uint32>{0, 3, 63, 64, 130, 65535}));
	EXPECT_EQ(WalkFrom(Set, 64), (std::vector<uint32>{64, 130, 65535, 0, 3, 63}));
	EXPECT_EQ(WalkFrom(Set, 131), (std::vector<uint32>{65535, 0, 3, 63, 64, 130}));
	// Past the highest number the walk starts again at the lowest.
	EXPECT_EQ(Set.FindFrom(65536), 0u);
	EXPECT_EQ(Set.FindFrom(1u << 30), 0u);
}

TEST(ChannelIndexSetTest, RemovingKeepsTheRestAndTheCount)
{
	FChannelIndexSet Set;
	for (uint32 Index = 0; Index < 200; Index += 2)
	{
		Set.Add(Index);
	}
	for (uint32 Index = 0; Index < 200; Index += 4)
	{
		Set.Remove(Index);
	}
	// Numbers never added, or beyond any added, change nothing.
	Set.Remove(1);
	Set.Remove(100000);
	EXPECT_EQ(Set.Num(), 50);
	EXPECT_FALSE(Set.Contains(4));
	EXPECT_TRUE(Set.Contains(6));
	EXPECT_FALSE(Set.Contains(100000));
	EXPECT_EQ(Set.FindFrom(0), 2u);
	EXPECT_EQ(Set.FindFrom(7), 10u);
	EXPECT_EQ(Set.FindFrom(199), 2u);
	for (uint32 Index = 2; Index < 200; Index += 4)
	{
		Set.Remove(Index);
	}
	EXPECT_TRUE(Set.IsEmpty());
	EXPECT_EQ(Set.FindFrom(0), FChannelIndexSet::None);
}
} // namespace
