/*
 * Tests the in-memory network on simulated time: callers pass the current time to Send and
 * Receive, so nothing sleeps. Random effects come from a seed, which makes the statistical checks
 * repeatable.
 */
#include "Net/LoopbackNetwork.h"

#include <gtest/gtest.h>

namespace
{
// Sends Count numbered datagrams 1 ms apart, then polls for 10 simulated seconds and returns the
// numbers in arrival order. The number travels low byte first: 300 is sent as 44, 1 and read back
// as 44 | 256.
TArray<int32> Deliveries(uint64 Seed, const FLoopbackConditions& Conditions, int32 Count, double& OutLastArrival)
{
	FLoopbackNetwork Network(Seed);
	Network.SetConditions(Conditions);
	auto A = Network.CreateEndpoint();
	auto B = Network.CreateEndpoint();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const uint8 Data[4] = {static_cast<uint8>(Index), static_cast<uint8>(Index >> 8), 0, 0};
		A->Send(B->GetLocalAddress(), Data, 4, Index * 0.001);
	}
	TArray<int32> Order;
	FNetAddress From;
	TArray<uint8> Received;
	OutLastArrival = 0.0;
	for (double Now = 0.0; Now < 10.0; Now += 0.001)
	{
		// Several datagrams can fall due within one step, so the queue is drained before time
		// moves on.
		while (B->Receive(From, Received, Now))
		{
			EXPECT_EQ(From, A->GetLocalAddress());
			Order.Add(Received[0] | (Received[1] << 8));
			OutLastArrival = Now;
		}
	}
	return Order;
}

TEST(LoopbackNetworkTest, SameSeedSameRun)
{
	FLoopbackConditions Conditions;
	Conditions.LossRate = 0.1;
	Conditions.Delay = 0.05;
	Conditions.Jitter = 0.01;
	Conditions.DuplicateRate = 0.05;
	Conditions.ReorderRate = 0.05;
	double Last = 0.0;
	const TArray<int32> First = Deliveries(3, Conditions, 1000, Last);
	const TArray<int32> Second = Deliveries(3, Conditions, 1000, Last);
	// Another seed must give another run, or the equality above would also hold for a network that
	// ignores its seed.
	const TArray<int32> Other = Deliveries(4, Conditions, 1000, Last);
	EXPECT_EQ(First, Second);
	EXPECT_NE(First, Other);
}

TEST(LoopbackNetworkTest, ConditionsShapeTheTraffic)
{
	double Last = 0.0;
	const TArray<int32> Clean = Deliveries(1, FLoopbackConditions(), 500, Last);
	ASSERT_EQ(Clean.Num(), 500);
	for (int32 Index = 0; Index < 500; ++Index)
	{
		EXPECT_EQ(Clean[Index], Index);
	}

	FLoopbackConditions Lossy;
	Lossy.LossRate = 0.2;
	const int32 Survivors = Deliveries(1, Lossy, 2000, Last).Num();
	// A loss of 0.2 leaves about 1600 of 2000.
	EXPECT_GT(Survivors, 1500);
	EXPECT_LT(Survivors, 1700);

	FLoopbackConditions Duplicating;
	Duplicating.DuplicateRate = 0.5;
	const int32 Copies = Deliveries(1, Duplicating, 1000, Last).Num();
	// Half of 1000 sent twice gives about 1500.
	EXPECT_GT(Copies, 1400);
	EXPECT_LT(Copies, 1600);

	FLoopbackConditions Reordering;
	Reordering.ReorderRate = 0.1;
	Reordering.ReorderDelay = 0.02;
	const TArray<int32> Shuffled = Deliveries(1, Reordering, 1000, Last);
	ASSERT_EQ(Shuffled.Num(), 1000);
	int32 Inversions = 0;
	for (int32 Index = 1; Index < Shuffled.Num(); ++Index)
	{
		// A datagram held back 20 ms arrives after later ones, so the sequence drops once where it
		// lands; about 100 are held back.
		Inversions += Shuffled[Index] < Shuffled[Index - 1] ? 1 : 0;
	}
	EXPECT_GT(Inversions, 50);

	FLoopbackConditions Slow;
	Slow.Delay = 0.25;
	Deliveries(1, Slow, 10, Last);
	// The tenth datagram leaves at 0.009 s; the tolerance covers the 1 ms polling step.
	EXPECT_NEAR(Last, 0.009 + 0.25, 0.0015);
}

TEST(LoopbackNetworkTest, EndpointsAreSeparateAndBounded)
{
	FLoopbackNetwork Network;
	auto A = Network.CreateEndpoint(5000);
	EXPECT_EQ(Network.CreateEndpoint(5000), nullptr);
	auto B = Network.CreateEndpoint();
	auto C = Network.CreateEndpoint();
	const uint8 Data[1] = {9};
	for (int32 Index = 0; Index < FLoopbackNetwork::MaxQueuedPerEndpoint + 100; ++Index)
	{
		A->Send(B->GetLocalAddress(), Data, 1, 0.0);
	}
	FNetAddress From;
	TArray<uint8> Received;
	EXPECT_FALSE(C->Receive(From, Received, 1.0));
	int32 Count = 0;
	while (B->Receive(From, Received, 1.0))
	{
		++Count;
	}
	EXPECT_EQ(Count, FLoopbackNetwork::MaxQueuedPerEndpoint);
	// The 100 sends beyond the queue limit are dropped and counted.
	EXPECT_EQ(Network.GetDatagramsDropped(), 100);
	// Nothing for a closed endpoint, and oversized datagrams are refused.
	B.reset();
	EXPECT_TRUE(A->Send(FNetAddress::Loopback(40001), Data, 1, 0.0));
	TArray<uint8> Huge;
	Huge.SetNum(INetTransport::MaxDatagramBytes + 1);
	EXPECT_FALSE(A->Send(C->GetLocalAddress(), Huge.GetData(), Huge.Num(), 0.0));
}
} // namespace
