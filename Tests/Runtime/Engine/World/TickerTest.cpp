// The core ticker: delays, removal by return value and by handle, additions during a tick.

#include "Engine/World/Ticker.h"

#include <gtest/gtest.h>

namespace
{
TEST(Ticker, RunsEveryTickOrEveryDelayUntilItReturnsFalse)
{
	FTSTicker Ticker;
	int32 EveryTick = 0;
	TArray<float> Delayed;
	// The third call returns false and removes the ticker, so seven of the ten ticks pass without
	// it.
	Ticker.AddTicker(TEXT("EveryTick"), 0.0f, [&EveryTick](float) { return ++EveryTick < 3; });
	Ticker.AddTicker(FTickerDelegate::CreateLambda([&Delayed](float DeltaTime) {
		Delayed.Add(DeltaTime);
		return true;
	}), 0.25f);
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Ticker.Tick(0.1f);
	}
	EXPECT_EQ(EveryTick, 3) << "false removes the ticker";
	// Due at 0.25 (tick at 0.3), then 0.25 after that (0.6), then 0.9.
	EXPECT_EQ(Delayed, (TArray<float>{0.1f, 0.1f, 0.1f}));
	// The delayed ticker is the one left. After running at 0.9 it is next due at 1.15, beyond the
	// ten ticks' total of 1.0.
	EXPECT_EQ(Ticker.GetNumTickers(), 1);
}

TEST(Ticker, RemovedTickersAreNotCalledEvenLaterInTheSameTick)
{
	FTSTicker Ticker;
	int32 SecondCalls = 0;
	// Declared ahead of both tickers because First captures it by reference; it is filled in
	// below, before the first tick reads it.
	FTSTicker::FDelegateHandle Second;
	Ticker.AddTicker(TEXT("First"), 0.0f, [&Second](float) {
		FTSTicker::RemoveTicker(Second);
		return true;
	});
	Second = Ticker.AddTicker(TEXT("Second"), 0.0f, [&SecondCalls](float) {
		++SecondCalls;
		return true;
	});
	Ticker.Tick(0.1f);
	// First removes the same handle again here, which shows that removing a ticker already gone
	// does no harm.
	Ticker.Tick(0.1f);
	EXPECT_EQ(SecondCalls, 0);
	EXPECT_EQ(Ticker.GetNumTickers(), 1);
	EXPECT_TRUE(Second.expired());
}

TEST(Ticker, TickersAddedDuringATickStartOnTheNextOne)
{
	FTSTicker Ticker;
	int32 AddedCalls = 0;
	bool bAdded = false;
	Ticker.AddTicker(TEXT("Adder"), 0.0f, [&](float) {
		// Without this guard the adder would add another ticker on every tick, and the count below
		// would no longer show when one starts.
		if (!bAdded)
		{
			bAdded = true;
			Ticker.AddTicker(TEXT("Added"), 0.0f, [&AddedCalls](float) {
				++AddedCalls;
				return true;
			});
		}
		return true;
	});
	Ticker.Tick(0.1f);
	EXPECT_EQ(AddedCalls, 0);
	Ticker.Tick(0.1f);
	EXPECT_EQ(AddedCalls, 1);
}

TEST(Ticker, UnboundDelegatesAreNotAdded)
{
	FTSTicker Ticker;
	// The caller gets an expired handle back, the same state a removed ticker's handle ends in.
	EXPECT_TRUE(Ticker.AddTicker(FTickerDelegate()).expired());
	EXPECT_EQ(Ticker.GetNumTickers(), 0);
}
} // namespace
