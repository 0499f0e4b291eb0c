#include "Core/RingQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The queue's items in order, front first, as read through indexing.
std::vector<int32> Items(const TRingQueue<int32>& Queue)
{
	std::vector<int32> Out;
	for (size_t Index = 0; Index < Queue.size(); ++Index)
	{
		Out.push_back(Queue[Index]);
	}
	return Out;
}

// A queue that fills and drains as a channel's does: its front moves round the ring, and it grows while the ring
// has wrapped, yet it always hands the items back in the order they came.
TEST(RingQueue, KeepsOrderWhileWrappingAndGrowing)
{
	TRingQueue<int32> Queue;
	std::vector<int32> Expected;
	int32 Next = 0;
	// Rounds of adds and removes, so the ring's front stands at every place before each growth.
	const struct
	{
		int32 Adds;
		int32 Removes;
	} Rounds[] = {{3, 2}, {2, 2}, {5, 1}, {9, 4}, {1, 6}, {20, 3}, {0, 19}, {40, 0}};
	for (const auto& Round : Rounds)
	{
		for (int32 Add = 0; Add < Round.Adds; ++Add)
		{
			Queue.push_back(int32(Next));
			Expected.push_back(Next++);
			EXPECT_EQ(Queue.back(), Expected.back());
		}
		for (int32 Remove = 0; Remove < Round.Removes; ++Remove)
		{
			ASSERT_FALSE(Queue.empty());
			EXPECT_EQ(Queue.front(), Expected.front());
			Queue.pop_front();
			Expected.erase(Expected.begin());
		}
		EXPECT_EQ(Items(Queue), Expected);
		EXPECT_EQ(Queue.empty(), Expected.empty());
	}
}

// Items are moved when the ring grows and destroyed as they leave, on clear and with the queue: each once.
TEST(RingQueue, DestroysEveryItemOnce)
{
	const auto Token = std::make_shared<int32>(7);
	{
		TRingQueue<std::shared_ptr<int32>> Queue;
		for (int32 Index = 0; Index < 6; ++Index)
		{
			Queue.emplace_back(Token);
		}
		Queue.pop_front();
		Queue.pop_front();
		for (int32 Index = 0; Index < 7; ++Index)
		{
			Queue.emplace_back(Token);
		}
		EXPECT_EQ(Token.use_count(), 1 + 11);
		Queue.clear();
		EXPECT_EQ(Token.use_count(), 1);
		EXPECT_TRUE(Queue.empty());
		for (int32 Index = 0; Index < 5; ++Index)
		{
			Queue.emplace_back(Token);
		}
		EXPECT_EQ(*Queue.front(), 7);
	}
	EXPECT_EQ(Token.use_count(), 1);
}
} // namespace
