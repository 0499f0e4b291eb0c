/*
 * Checks how the replay window keeps its sequences: one counts as new until it is accepted, the
 * ack bits describe those just below the highest, and short wire values are widened against that
 * highest.
 */
#include "Net/ReplayWindow.h"

#include <gtest/gtest.h>

namespace
{
TEST(ReplayWindowTest, AcceptsEachSequenceOnceWithinTheWindow)
{
	FReplayWindow Window;
	EXPECT_TRUE(Window.IsNew(1));
	Window.Accept(1);
	EXPECT_FALSE(Window.IsNew(1));
	Window.Accept(5);
	EXPECT_TRUE(Window.IsNew(3));
	Window.Accept(3);
	EXPECT_FALSE(Window.IsNew(3));
	EXPECT_TRUE(Window.IsNew(4));
	EXPECT_EQ(Window.GetHighest(), 5u);
	// Bits for 4, 3, 2, 1: 3 and 1 seen.
	EXPECT_EQ(Window.GetAckBits() & 0xF, 0b1010u);

	// The window moves far enough that 5 falls just off its old end, while 7, never accepted,
	// still fits.
	Window.Accept(5 + FReplayWindow::WindowSize);
	EXPECT_FALSE(Window.IsNew(5)) << "older than the window: cannot tell, so refused";
	EXPECT_FALSE(Window.IsNew(4));
	EXPECT_TRUE(Window.IsNew(6 + 1));
	EXPECT_EQ(Window.GetAckBits(), 0u);
}

TEST(ReplayWindowTest, SlotsAreClearedAsTheWindowMoves)
{
	FReplayWindow Window;
	for (uint64 Sequence = 1; Sequence <= 3000; Sequence += 2)
	{
		Window.Accept(Sequence);
	}
	for (uint64 Sequence = 3000 - 900; Sequence < 3000; ++Sequence)
	{
		EXPECT_EQ(Window.IsNew(Sequence), Sequence % 2 == 0) << Sequence;
	}
}

TEST(ReplayWindowTest, ExpandsWireSequencesAcrossTheWrap)
{
	FReplayWindow Window;
	EXPECT_EQ(Window.Expand(1), 1u);
	Window.Accept(65530);
	EXPECT_EQ(Window.Expand(65535), 65535u);
	// With 65530 as the highest, wire value 3 is nearer as 65539 than as 3.
	EXPECT_EQ(Window.Expand(3), 65536u + 3);
	EXPECT_EQ(Window.Expand(65000), 65000u);
	Window.Accept(65536 + 10);
	EXPECT_EQ(Window.Expand(65520), 65520u);
	EXPECT_EQ(Window.Expand(12), 65536u + 12);
}
} // namespace
