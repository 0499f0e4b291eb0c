/*
 * Drives a client and a server packet connection against each other in simulated time, checking
 * delivery, rate limiting, encryption, channel lifetime and closing. Tests queue payloads on a
 * channel, then run the pair: each step hands arrived datagrams to both connections, ticks them
 * and advances the clock, so nothing moves between runs. Payloads begin with a number, from which
 * a test can rebuild the expected bytes and detect loss, repeats or disorder. Receive handlers
 * must be in place before the first step that brings in a bunch, and they store results in the
 * fixture's lists or in the test's own maps.
 */
#include "NetTestSupport.h"

#include "Net/PacketHeader.h"

#include <gtest/gtest.h>

#include <map>

using namespace NetTest;

namespace
{
// Collects what the server side receives on channels the client opens.
class PacketConnectionTest : public ::testing::Test
{
protected:
	// Hooks the server's channel-opened callback, which in turn gives each new channel a receive
	// handler that sorts payloads by kind. The inner handler captures only the fixture, so it
	// stays valid after the outer callback returns. Call it before running the pair, or early
	// messages find no handler.
	void Wire(FConnectionPair& Pair)
	{
		Pair.Server->OnChannelOpened = [this](FNetChannel& Channel) {
			OpenedNames.Add(Channel.GetName());
			Channel.OnReceive = [this](FNetChannel&, const TArray<uint8>& Payload, bool bReliable) {
				(bReliable ? Reliable : Unreliable).Add(Payload);
			};
		};
	}

	// Baseline for the bad-network tests, which raise single values on top of it. The delay of
	// 0.050 equals ten default steps of 0.005.
	static FLoopbackConditions Lossy()
	{
		FLoopbackConditions Conditions;
		Conditions.LossRate = 0.10;
		Conditions.Delay = 0.050;
		Conditions.ReorderRate = 0.02;
		return Conditions;
	}

	TArray<FName> OpenedNames;
	// Payloads from all wired channels land here in arrival order, so a test with several channels
	// must tell them apart by payload number.
	TArray<TArray<uint8>> Reliable;
	TArray<TArray<uint8>> Unreliable;
};

// Queues 1000 numbered reliable messages while the network loses and reorders datagrams, then
// compares both the number and the full content at each position.
TEST_F(PacketConnectionTest, ReliableMessagesArriveExactlyOnceAndInOrderOverALossyNetwork)
{
	FConnectionPair Pair;
	Pair.Network.SetConditions(Lossy());
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	ASSERT_NE(Channel, nullptr);

	int32 NextToSend = 0;
	// The predicate is also the sender: RunUntil evaluates it before each step, so ten messages
	// are queued per step and all 1000 are in after 100 evaluations, about half a simulated
	// second. The NextToSend limit keeps later evaluations from adding more.
	const bool bDone = Pair.RunUntil(
		[&] {
			for (int32 Count = 0; Count < 10 && NextToSend < 1000; ++Count)
			{
				EXPECT_TRUE(Channel->SendBunch(MakePayload(NextToSend++, 16), true));
			}
			return Reliable.Num() >= 1000;
		},
		60.0);
	ASSERT_TRUE(bDone) << Reliable.Num() << " of 1000 arrived";
	// Two more simulated seconds give a late second delivery the chance to show up as a count
	// above 1000, and let the last acknowledgements empty the backlog checked below.
	Pair.Run(400);
	ASSERT_EQ(Reliable.Num(), 1000);
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		EXPECT_EQ(PayloadNumber(Reliable[Index]), Index);
		EXPECT_EQ(Reliable[Index], MakePayload(Index, 16));
	}
	EXPECT_EQ(OpenedNames, (TArray<FName>{FName(TEXT("Game"))}));
	// Without a resend the run would not have exercised recovery from loss at all.
	EXPECT_GT(Pair.Client->GetStats().ReliableResends, 0);
	EXPECT_TRUE(Pair.Client->IsOpen());
	EXPECT_EQ(Channel->GetReliableBacklog(), 0);
}

// Sent bunches hand their buffers on to later ones: under loss, reordering and duplicates, payloads that grow and
// shrink from one message to the next, on several channels and both kinds, still arrive byte for byte, the
// reliable ones each once and in order per channel.
TEST_F(PacketConnectionTest, ReusedBunchBuffersCarryExactlyTheirOwnPayload)
{
	FConnectionPair Pair;
	FLoopbackConditions Conditions = Lossy();
	Conditions.DuplicateRate = 0.05;
	Conditions.ReorderRate = 0.05;
	Pair.Network.SetConditions(Conditions);
	// Keyed by channel index because order is promised per channel only; the three channels
	// interleave freely.
	std::map<uint32, TArray<TArray<uint8>>> ReliableByChannel;
	Pair.Server->OnChannelOpened = [&](FNetChannel& Opened) {
		Opened.OnReceive = [&](FNetChannel& Channel, const TArray<uint8>& Payload, bool bReliable) {
			(bReliable ? ReliableByChannel[Channel.GetIndex()] : Unreliable).Add(Payload);
		};
	};
	const TArray<FName> Names = {FName(TEXT("A")), FName(TEXT("B")), FName(TEXT("C"))};
	TArray<FNetChannel*> Channels;
	for (const FName& Name : Names)
	{
		Channels.Add(Pair.Client->OpenChannel(Name));
		ASSERT_NE(Channels.Last(), nullptr);
	}
	// Sizes from a byte short of the 4-byte number up to more than one bunch, in an order that makes later
	// payloads both shorter and longer than the buffers they inherit.
	const auto SizeOf = [](int32 Number) { return 4 + (Number * 389) % 1500; };
	constexpr int32 PerChannel = 300;
	for (int32 Number = 0; Number < PerChannel; ++Number)
	{
		for (int32 Index = 0; Index < Channels.Num(); ++Index)
		{
			// Gives each message a number unique across channels: channel 1, message 5 is 305. The
			// size follows from it, so the checks can rebuild the payload from the number alone.
			// Messages 0 to 4 are 4, 393, 782, 1171 and 60 bytes long.
			const int32 Message = Index * PerChannel + Number;
			ASSERT_TRUE(Channels[Index]->SendBunch(MakePayload(Message, SizeOf(Message)), true));
			// The offset of 1000000 keeps unreliable numbers apart from reliable ones. Message 0
			// takes SizeOf(7) = 1227, and 1227 % 900 gives 327 bytes; a remainder below 4 is
			// raised to 4 by MakePayload. The result is not asserted, as these messages may be
			// lost anyway.
			Channels[Index]->SendBunch(MakePayload(1000000 + Message, SizeOf(Message + 7) % 900), false);
		}
		Pair.Run(2);
	}
	ASSERT_TRUE(Pair.RunUntil(
		[&] {
			for (const FNetChannel* Channel : Channels)
			{
				// Indexing the map creates an empty list for a channel that has delivered nothing
				// yet, which counts as 0 and keeps the wait going.
				if (ReliableByChannel[Channel->GetIndex()].Num() < PerChannel)
				{
					return false;
				}
			}
			return true;
		},
		60.0));
	Pair.Run(400);
	for (int32 Index = 0; Index < Names.Num(); ++Index)
	{
		const TArray<TArray<uint8>>& Got = ReliableByChannel[Channels[Index]->GetIndex()];
		ASSERT_EQ(Got.Num(), PerChannel) << "channel " << Index;
		for (int32 Number = 0; Number < PerChannel; ++Number)
		{
			const int32 Message = Index * PerChannel + Number;
			ASSERT_EQ(Got[Number], MakePayload(Message, SizeOf(Message))) << "reliable message " << Message;
		}
	}
	ASSERT_GT(Unreliable.Num(), 0);
	std::map<int32, int32> Seen;
	for (const TArray<uint8>& Payload : Unreliable)
	{
		// Recovers the message number, from which the expected size and bytes are computed again.
		// Bytes left over from a reused buffer would show up as a wrong length or content.
		const int32 Message = PayloadNumber(Payload) - 1000000;
		ASSERT_GE(Message, 0);
		EXPECT_EQ(Payload, MakePayload(1000000 + Message, SizeOf(Message + 7) % 900)) << "unreliable message " << Message;
		// The count is raised before the comparison, so a first arrival gives 1 and a repeated one
		// gives 2 and fails.
		EXPECT_EQ(++Seen[Message], 1) << "unreliable message " << Message;
	}
	EXPECT_GT(Pair.Client->GetStats().ReliableResends, 0);
}

// Mixes unreliable and reliable traffic on one channel while datagrams are lost, duplicated,
// jittered and reordered. Unreliable messages may go missing but must not repeat; reliable ones
// must all arrive in order.
TEST_F(PacketConnectionTest, DuplicatedAndReorderedDatagramsNeverDeliverTwice)
{
	FConnectionPair Pair;
	FLoopbackConditions Conditions = Lossy();
	Conditions.DuplicateRate = 0.10;
	Conditions.ReorderRate = 0.05;
	Conditions.Jitter = 0.010;
	Pair.Network.SetConditions(Conditions);
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	ASSERT_NE(Channel, nullptr);

	for (int32 Step = 0; Step < 2000; ++Step)
	{
		Channel->SendBunch(MakePayload(Step), false);
		// Every fourth step adds a reliable message, so 2000 steps produce 500, numbered 100000 to
		// 100499.
		if (Step % 4 == 0)
		{
			Channel->SendBunch(MakePayload(100000 + Step / 4), true);
		}
		Pair.Run(1);
	}
	Pair.Run(1000);

	std::map<int32, int32> Seen;
	for (const TArray<uint8>& Payload : Unreliable)
	{
		++Seen[PayloadNumber(Payload)];
	}
	for (const auto& [Number, Count] : Seen)
	{
		EXPECT_EQ(Count, 1) << "unreliable " << Number << " arrived " << Count << " times";
	}
	// Unreliable messages are not resent, so at a loss rate of 0.10 roughly 1800 of 2000 should
	// arrive. The upper bound shows that loss took place, the lower one that delivery did not
	// collapse.
	EXPECT_LT(Unreliable.Num(), 2000);
	EXPECT_GT(Unreliable.Num(), 1500);
	ASSERT_EQ(Reliable.Num(), 500);
	for (int32 Index = 0; Index < 500; ++Index)
	{
		EXPECT_EQ(PayloadNumber(Reliable[Index]), 100000 + Index);
	}
	// Shows that duplicates really reached the server and were turned away there, rather than
	// never having been produced.
	EXPECT_GT(Pair.Server->GetStats().DroppedReplay, 0);
}

// Many channels under loss, reordering, duplicates and the rate cap: while a few busy channels hold seconds of
// backlog, a message on any quiet channel still gets through within a few packets; every channel's reliable
// messages arrive exactly once and in order, and channels that close mid-way are removed on both sides.
TEST_F(PacketConnectionTest, ManyChannelsEachDeliverInOrderAndBusyOnesStarveNone)
{
	constexpr int32 NumBusy = 4;
	constexpr int32 NumQuiet = 40;
	constexpr int32 BusyMessages = 40;
	constexpr int32 QuietMessages = 25;
	constexpr double Step = 0.005;
	FPacketConnectionSettings Settings;
	// The busy channels queue 4 * 40 * 900 = 144000 payload bytes, at least 4.8 s at this cap. The
	// quiet phase lasts 25 * 0.1 = 2.5 s, so the backlog outlives it.
	Settings.MaxBytesPerSecond = 30000;
	FConnectionPair Pair(Settings);
	FLoopbackConditions Conditions = Lossy();
	Conditions.DuplicateRate = 0.05;
	Conditions.ReorderRate = 0.05;
	Conditions.Jitter = 0.01;
	Pair.Network.SetConditions(Conditions);
	std::map<uint32, TArray<int32>> Received;
	// Send time by message number. Only quiet messages are entered, so the lookup in the receive
	// handler skips the busy channels' numbers 0 to 39.
	std::map<int32, double> QueuedAt;
	double WorstQuietDelay = 0.0;
	Pair.Server->OnChannelOpened = [&](FNetChannel& Channel) {
		Channel.OnReceive = [&](FNetChannel& From, const TArray<uint8>& Payload, bool bReliable) {
			if (!bReliable)
			{
				return;
			}
			const int32 Number = PayloadNumber(Payload);
			Received[From.GetIndex()].Add(Number);
			if (const auto Found = QueuedAt.find(Number); Found != QueuedAt.end())
			{
				// Handlers run while the pair pumps arrived datagrams, so Pair.Now is the time of
				// the arrival step and the difference covers queueing, transit and any resends.
				WorstQuietDelay = std::max(WorstQuietDelay, Pair.Now - Found->second);
			}
		};
	};
	TArray<FNetChannel*> Busy;
	TArray<FNetChannel*> Quiet;
	// Channel numbers, as a closed channel's object goes away.
	TArray<uint32> Numbers;
	for (int32 Index = 0; Index < NumBusy + NumQuiet; ++Index)
	{
		(Index < NumBusy ? Busy : Quiet).Add(Pair.Client->OpenChannel(FName(TEXT("Game"))));
		// Busy channels come first: Numbers[0] to Numbers[3] are busy and Numbers[4] is the first
		// quiet one. The final check relies on this order.
		Numbers.Add((Index < NumBusy ? Busy : Quiet).Last()->GetIndex());
	}
	for (FNetChannel* Channel : Busy)
	{
		for (int32 Message = 0; Message < BusyMessages; ++Message)
		{
			ASSERT_TRUE(Channel->SendBunch(MakePayload(Message, 900), true));
		}
	}
	// One small message on every quiet channel every 0.1 s, well within the cap beside the backlog.
	for (int32 Message = 0; Message < QuietMessages; ++Message)
	{
		for (int32 Index = 0; Index < NumQuiet; ++Index)
		{
			// Encodes channel and message in one number: quiet channel 3, message 12 becomes
			// 103012. The final loop computes the same value to check the order.
			const int32 Number = 100000 + Index * 1000 + Message;
			QueuedAt[Number] = Pair.Now;
			ASSERT_TRUE(Quiet[Index]->SendBunch(MakePayload(Number, 20), true));
		}
		Pair.Run(20, Step);
	}
	EXPECT_LT(Received[Busy[0]->GetIndex()].Num(), BusyMessages) << "the busy channels still have a backlog";
	TArray<uint32> Closed;
	for (int32 Index = 0; Index < NumQuiet; Index += 7)
	{
		// Save the index before closing, since the channel pointer must not be used once the
		// channel has been removed. The stride of 7 closes six channels: 0, 7, 14, 21, 28 and 35.
		Closed.Add(Quiet[Index]->GetIndex());
		Quiet[Index]->Close();
	}
	// Looks only at busy channels, which stay open, so it never touches the pointer of a closed
	// quiet channel.
	const auto AllIn = [&] {
		for (FNetChannel* Channel : Busy)
		{
			if (Received[Channel->GetIndex()].Num() < BusyMessages)
			{
				return false;
			}
		}
		return true;
	};
	ASSERT_TRUE(Pair.RunUntil(AllIn, 60.0, Step));
	Pair.Run(400, Step);
	EXPECT_LT(WorstQuietDelay, 1.0);
	// One entry per opened channel: each of the 44 delivered something and no unexpected channel
	// appeared.
	ASSERT_EQ(static_cast<int32>(Received.size()), NumBusy + NumQuiet);
	for (int32 Index = 0; Index < NumBusy + NumQuiet; ++Index)
	{
		const bool bBusy = Index < NumBusy;
		const TArray<int32>& Got = Received[Numbers[Index]];
		// Quiet channels that were closed are held to the full 25 messages too, because closing
		// must not discard what was queued before it.
		ASSERT_EQ(Got.Num(), bBusy ? BusyMessages : QuietMessages) << "channel " << Index;
		for (int32 Message = 0; Message < Got.Num(); ++Message)
		{
			EXPECT_EQ(Got[Message], bBusy ? Message : 100000 + (Index - NumBusy) * 1000 + Message) << "channel " << Index;
		}
	}
	for (uint32 Index : Closed)
	{
		EXPECT_EQ(Pair.Client->GetChannel(Index), nullptr);
		EXPECT_EQ(Pair.Server->GetChannel(Index), nullptr);
	}
	EXPECT_GT(Pair.Client->GetStats().ReliableResends, 0);
	EXPECT_TRUE(Pair.Client->IsOpen());
}

// One lost packet costs one resend: the lost packet's record stays after its timeout has passed, and neither the
// acknowledgements that give the loss away nor that timeout send the bunch a second time.
TEST_F(PacketConnectionTest, OneLostPacketCostsOneResend)
{
	// The steps lie below and above the 0.02 delay, so acknowledgements and timeouts fall
	// differently against the ticks in each pass.
	for (const double Step : {0.002, 0.005, 0.05})
	{
		FConnectionPair Pair;
		FLoopbackConditions Delayed;
		Delayed.Delay = 0.02;
		Pair.Network.SetConditions(Delayed);
		Wire(Pair);
		FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
		Pair.Run(100, Step);
		// The first packet with a body carries the reliable message.
		bool bDropped = false;
		Pair.ClientTransport.DropFilter = [&bDropped](const TArray<uint8>& Datagram) {
			// Lets header-only datagrams through and drops just the first one that is longer;
			// bDropped then stays set, so the resend gets past. The recording transport still
			// reports a dropped send as successful, so the client learns of the loss only from the
			// missing acknowledgement.
			if (bDropped || Datagram.Num() <= FPacketHeader::Bytes)
			{
				return false;
			}
			bDropped = true;
			return true;
		};
		ASSERT_TRUE(Channel->SendBunch(MakePayload(42, 64), true));
		// Unreliable traffic behind it keeps packets (and their acknowledgements) flowing.
		for (int32 Index = 0; Index < 200; ++Index)
		{
			Channel->SendBunch(MakePayload(Index), false);
			Pair.Run(1, Step);
		}
		EXPECT_TRUE(bDropped);
		ASSERT_EQ(Reliable.Num(), 1) << "step " << Step;
		EXPECT_EQ(PayloadNumber(Reliable[0]), 42);
		EXPECT_EQ(Pair.Client->GetStats().ReliableResends, 1) << "step " << Step;
		EXPECT_EQ(Channel->GetReliableBacklog(), 0);
		// The fixture's list outlives the pair, and the next pass again expects exactly one entry.
		Reliable.Reset();
	}
}

// Both directions go silent for a while and come back: everything queued before and during the silence arrives
// once and in order on each channel.
TEST_F(PacketConnectionTest, ReliableTrafficSurvivesASilenceInBothDirections)
{
	FConnectionPair Pair;
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	FNetChannel* Other = Pair.Client->OpenChannel(FName(TEXT("Game")));
	Pair.Run(50);
	const FLoopbackConditions Silent{1.0};
	// Conditions are set per sending endpoint, so both need them: silencing one side alone would
	// still let data or acknowledgements through.
	Pair.Network.SetSendConditions(Pair.ClientEndpoint->GetLocalAddress(), Silent);
	Pair.Network.SetSendConditions(Pair.ServerEndpoint->GetLocalAddress(), Silent);
	// Forty rounds of 5 steps at 0.01 make 2 s of silence, with 80 messages queued over the two
	// channels.
	for (int32 Index = 0; Index < 40; ++Index)
	{
		ASSERT_TRUE(Channel->SendBunch(MakePayload(Index, 100), true));
		ASSERT_TRUE(Other->SendBunch(MakePayload(1000 + Index, 100), true));
		Pair.Run(5, 0.01);
	}
	Pair.Network.ClearSendConditions(Pair.ClientEndpoint->GetLocalAddress());
	Pair.Network.ClearSendConditions(Pair.ServerEndpoint->GetLocalAddress());
	ASSERT_TRUE(Pair.RunUntil([&] { return Reliable.Num() >= 80; }, 10.0)) << Reliable.Num();
	Pair.Run(200);
	ASSERT_EQ(Reliable.Num(), 80);
	int32 First = 0;
	int32 Second = 1000;
	for (const TArray<uint8>& Payload : Reliable)
	{
		const int32 Number = PayloadNumber(Payload);
		// Each number is compared with its own channel's counter and only that counter advances.
		// The sequence 0, 1000, 1, 1001 passes, while 0, 2 fails at the second entry.
		EXPECT_EQ(Number, Number < 1000 ? First++ : Second++);
	}
	EXPECT_EQ(Channel->GetReliableBacklog(), 0);
	EXPECT_EQ(Other->GetReliableBacklog(), 0);
}

// Sends one 102400-byte reliable message alongside 200 unreliable ones of 3000 bytes, all too
// large for a single bunch, over a lossy network.
TEST_F(PacketConnectionTest, LargePayloadsAreSplitAndJoined)
{
	FPacketConnectionSettings Settings;
	// The unreliable load is 3000 bytes per 0.01 s, or 300000 bytes per second. The raised cap
	// leaves room beside it for the big message and its resends.
	Settings.MaxBytesPerSecond = 2000000;
	FConnectionPair Pair(Settings);
	Pair.Network.SetConditions(Lossy());
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	const TArray<uint8> Big = MakePayload(42, 100 * 1024);
	ASSERT_TRUE(Channel->SendBunch(Big, true));
	for (int32 Index = 0; Index < 200; ++Index)
	{
		Channel->SendBunch(MakePayload(Index, 3000), false);
		Pair.Run(2);
	}
	ASSERT_TRUE(Pair.RunUntil([&] { return Reliable.Num() == 1; }, 30.0));
	Pair.Run(200);
	EXPECT_EQ(Reliable[0], Big);
	// Unreliable messages arrive whole or not at all.
	EXPECT_GT(Unreliable.Num(), 0);
	// Losing any piece of a split unreliable message costs the whole message, so with this loss
	// some of the 200 must be missing.
	EXPECT_LT(Unreliable.Num(), 200);
	for (const TArray<uint8>& Payload : Unreliable)
	{
		EXPECT_EQ(Payload, MakePayload(PayloadNumber(Payload), 3000));
	}
	// Larger than the peer accepts: refused at the source.
	EXPECT_FALSE(Channel->SendBunch(MakePayload(1, Pair.Client->GetSettings().MaxMessageBytes + 1), true));
	// An oversized message is refused as a single failed send; the connection itself carries on.
	EXPECT_TRUE(Pair.Client->IsOpen());
}

// Queues reliable messages that are never acknowledged until the backlog limit closes the
// connection, then checks that both ends agree on the reason.
TEST_F(PacketConnectionTest, SilentPeerFillsTheBacklogAndTheConnectionCloses)
{
	FPacketConnectionSettings Settings;
	Settings.MaxReliableBacklog = 64;
	FConnectionPair Pair(Settings);
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	// Only the server's sending side is silenced. The client gets no acknowledgements, yet its own
	// datagrams still arrive, which is how the server can learn of the close.
	Pair.Network.SetSendConditions(Pair.ServerEndpoint->GetLocalAddress(), FLoopbackConditions{1.0});

	FString Reason;
	Pair.Client->OnClosed = [&Reason](FPacketConnection&, const FString& InReason, bool) { Reason = InReason; };
	int32 Accepted = 0;
	for (int32 Index = 0; Index < 200 && Pair.Client->IsOpen(); ++Index)
	{
		Accepted += Channel->SendBunch(MakePayload(Index), true) ? 1 : 0;
		EXPECT_LE(Channel->GetReliableBacklog(), 64);
		Pair.Run(1);
	}
	// With nothing acknowledged, no slot is freed: messages 0 to 63 are accepted and the next is
	// refused. The loop then ends on the closed connection, well before 200.
	EXPECT_EQ(Accepted, 64);
	EXPECT_FALSE(Pair.Client->IsOpen());
	EXPECT_TRUE(Reason.Contains(TEXT("Outgoing reliable buffer overflow")));
	EXPECT_FALSE(Channel->SendBunch(MakePayload(1), true));
	// The peer was told.
	Pair.Run(10);
	EXPECT_FALSE(Pair.Server->IsOpen());
	EXPECT_TRUE(Pair.Server->WasClosedByPeer());
	EXPECT_EQ(Pair.Server->GetCloseReason(), Reason);
}

TEST_F(PacketConnectionTest, QuietPeerTimesOut)
{
	FPacketConnectionSettings Settings;
	Settings.TimeoutSeconds = 2.0;
	FConnectionPair Pair(Settings);
	Pair.Run(100);
	EXPECT_TRUE(Pair.Client->IsOpen());
	// Keep-alives hold an idle connection open; silence ends it.
	Pair.Network.SetSendConditions(Pair.ServerEndpoint->GetLocalAddress(), FLoopbackConditions{1.0});
	// Three simulated seconds, longer than the 2.0 s timeout.
	Pair.Run(300, 0.01);
	EXPECT_FALSE(Pair.Client->IsOpen());
	EXPECT_EQ(Pair.Client->GetCloseReason(), FString(TEXT("Connection timed out.")));
	// The client closed on its own clock, so the close must not be reported as coming from the
	// peer.
	EXPECT_FALSE(Pair.Client->WasClosedByPeer());
}

// The cap counts what the wire carries: every datagram with its IP and UDP headers.
TEST_F(PacketConnectionTest, SendRateStaysUnderTheCap)
{
	FPacketConnectionSettings Settings;
	Settings.MaxBytesPerSecond = 20000;
	FConnectionPair Pair(Settings);
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	// 300 * 900 = 270000 payload bytes would take 13.5 s at this cap, so the queue cannot run dry
	// in the 5 s measured and the lower bound is meaningful.
	for (int32 Index = 0; Index < 300; ++Index)
	{
		ASSERT_TRUE(Channel->SendBunch(MakePayload(Index, 900), true));
	}
	// Before has to be a copy: After refers to the stats once the run is over, and the differences
	// need the old values.
	const FPacketConnectionStats Before = Pair.Client->GetStats();
	Pair.Run(500, 0.01);
	const FPacketConnectionStats& After = Pair.Client->GetStats();
	const int64 Wire = (After.BytesSent - Before.BytesSent) + FPacketConnection::UdpIpHeaderBytes * (After.PacketsSent - Before.PacketsSent);
	// Five seconds at 20000 allow 100000 bytes. The extra terms leave room for a burst at the
	// start and a final packet that overdraws, and the lower bound of 80000 catches a sender that
	// wastes its allowance.
	EXPECT_LE(Wire, 20000 * 5 + 2 * Settings.MaxPacketBytes + 1200);
	EXPECT_GE(Wire, 20000 * 5 * 8 / 10);
	EXPECT_LT(Reliable.Num(), 300);
	EXPECT_GT(Reliable.Num(), 80);
}

// Saturation is what waits for the cap against what the cap lets out: it comes with a backlog, goes once the
// backlog has left (sent, acknowledged, or its channel gone), and a resend waiting counts again.
TEST_F(PacketConnectionTest, SaturationFollowsWhatWaitsForTheCap)
{
	FPacketConnectionSettings Settings;
	Settings.MaxBytesPerSecond = 10000;
	FConnectionPair Pair(Settings);
	Wire(Pair);
	Pair.Run(10);
	EXPECT_FALSE(Pair.Client->IsSaturated(Pair.Now));
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	ASSERT_TRUE(Channel->SendBunch(MakePayload(1, 200), true));
	EXPECT_FALSE(Pair.Client->IsSaturated(Pair.Now)) << "one small message fits the allowance";
	for (int32 Index = 0; Index < 20; ++Index)
	{
		ASSERT_TRUE(Channel->SendBunch(MakePayload(100 + Index, 900), true));
	}
	// Checked before any tick, so saturation has to follow from what is queued and not only from
	// what has been sent.
	EXPECT_TRUE(Pair.Client->IsSaturated(Pair.Now));
	// 18 kB at 10 kB/s: still saturated after one second, clear within three.
	Pair.Run(100, 0.01);
	EXPECT_TRUE(Pair.Client->IsSaturated(Pair.Now));
	ASSERT_TRUE(Pair.RunUntil([&] { return Reliable.Num() == 21; }, 3.0));
	// The last packet may have overdrawn the allowance; a moment refills it.
	Pair.Run(20, 0.01);
	EXPECT_FALSE(Pair.Client->IsSaturated(Pair.Now));

	// A backlog on a channel that closes and is removed no longer counts.
	FNetChannel* Closing = Pair.Client->OpenChannel(FName(TEXT("Game")));
	for (int32 Index = 0; Index < 20; ++Index)
	{
		ASSERT_TRUE(Closing->SendBunch(MakePayload(200 + Index, 900), true));
	}
	EXPECT_TRUE(Pair.Client->IsSaturated(Pair.Now));
	Closing->Close();
	// 21 earlier messages plus these 20 make 41: closing the channel still delivers its backlog.
	// Closing is not used again, as its object goes away with the channel.
	ASSERT_TRUE(Pair.RunUntil([&] { return Reliable.Num() == 41; }, 5.0));
	Pair.Run(50, 0.01);
	EXPECT_FALSE(Pair.Client->IsSaturated(Pair.Now));
}

// Captures one encrypted datagram without delivering it, then hands the server altered copies, the
// original, and the original again. Only the first intact copy may deliver.
TEST_F(PacketConnectionTest, AlteredAndReplayedPacketsAreDroppedAndCounted)
{
	FConnectionPair Pair;
	Pair.SetBothKeys(MakeKey(3));
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	Channel->SendBunch(MakePayload(1), true);
	Pair.Run(20);
	ASSERT_EQ(Reliable.Num(), 1);

	// Send one more message but keep its datagram from the network.
	Pair.ClientTransport.DropFilter = [](const TArray<uint8>&) { return true; };
	Channel->SendBunch(MakePayload(2), true);
	// Ticks the client alone, so the datagram is built but the server sees nothing. The recording
	// transport stores a datagram before asking the filter, which makes the withheld one the last
	// entry in Sent.
	Pair.Client->Tick(Pair.Now);
	Pair.ClientTransport.DropFilter = nullptr;
	const TArray<uint8> Original = Pair.ClientTransport.Sent.Last();
	ASSERT_TRUE(Original[0] & FPacketHeader::EncryptedFlag);

	// Bit 20, for instance, is bit 4 of byte 2. The four positions cover the first byte, two other
	// early bytes and the very last bit of the datagram.
	for (const int32 Bit : {3, 20, 40, Original.Num() * 8 - 1})
	{
		TArray<uint8> Altered = Original;
		Altered[Bit / 8] ^= static_cast<uint8>(1u << (Bit % 8));
		// Which check rejects a copy depends on the bit that changed, so the three counters are
		// summed and exactly one of them must rise by one.
		const int64 Before = Pair.Server->GetStats().DroppedAuthentication + Pair.Server->GetStats().DroppedReplay +
							 Pair.Server->GetStats().DroppedMalformed;
		Pair.Server->ReceivedRawPacket(Altered.GetData(), Altered.Num(), Pair.Now);
		EXPECT_EQ(Pair.Server->GetStats().DroppedAuthentication + Pair.Server->GetStats().DroppedReplay +
					  Pair.Server->GetStats().DroppedMalformed,
			Before + 1)
			<< "bit " << Bit;
	}
	EXPECT_GE(Pair.Server->GetStats().DroppedAuthentication, 3);
	EXPECT_EQ(Reliable.Num(), 1);

	// The intact datagram is still accepted, so the rejected copies must not have marked its
	// sequence as received.
	Pair.Server->ReceivedRawPacket(Original.GetData(), Original.Num(), Pair.Now);
	EXPECT_EQ(Reliable.Num(), 2);
	const int64 Replays = Pair.Server->GetStats().DroppedReplay;
	Pair.Server->ReceivedRawPacket(Original.GetData(), Original.Num(), Pair.Now);
	EXPECT_EQ(Pair.Server->GetStats().DroppedReplay, Replays + 1);
	EXPECT_EQ(Reliable.Num(), 2);
	EXPECT_TRUE(Pair.Server->IsOpen());
}

// Captures a datagram sent before any key exists and hands it over after the server has its key.
// It must be dropped and counted, and must not open the channel or deliver.
TEST_F(PacketConnectionTest, PlaintextIsRefusedOnceTheKeyIsSet)
{
	FConnectionPair Pair;
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	Pair.ClientTransport.DropFilter = [](const TArray<uint8>&) { return true; };
	Channel->SendBunch(MakePayload(9), true);
	Pair.Client->Tick(Pair.Now);
	Pair.ClientTransport.DropFilter = nullptr;
	const TArray<uint8> Plain = Pair.ClientTransport.Sent.Last();
	ASSERT_FALSE(Plain[0] & FPacketHeader::EncryptedFlag);

	ASSERT_TRUE(Pair.Server->SetEncryptionKey(MakeKey(5), true));
	Pair.Server->ReceivedRawPacket(Plain.GetData(), Plain.Num(), Pair.Now);
	EXPECT_EQ(Pair.Server->GetStats().DroppedPlaintext, 1);
	EXPECT_TRUE(Reliable.IsEmpty());
	// A key of the wrong length is refused through the return value; MakeKey produces 32 bytes.
	EXPECT_FALSE(Pair.Server->SetEncryptionKey(TArray<uint8>{1, 2, 3}, true));
}

// The server holds a key the client has not yet proved to have. New messages wait until the
// client's encrypted traffic arrives, and from then on all the server's datagrams are encrypted.
TEST_F(PacketConnectionTest, KeyHolderWaitsForProofBeforeSendingNewTrafficAndThenNeverSendsPlaintext)
{
	FConnectionPair Pair;
	std::map<int32, int32> ClientGot;
	Pair.Client->OnChannelOpened = [&ClientGot](FNetChannel& Channel) {
		Channel.OnReceive = [&ClientGot](FNetChannel&, const TArray<uint8>& Payload, bool) { ++ClientGot[PayloadNumber(Payload)]; };
	};
	FNetChannel* Channel = Pair.Server->OpenChannel(FName(TEXT("Game")));
	Pair.Run(5);

	// Queued before the key: may still go in clear. Queued after: waits.
	Channel->SendBunch(MakePayload(1), true);
	// Passing false marks the peer as unproven, unlike the other tests, which pass true.
	ASSERT_TRUE(Pair.Server->SetEncryptionKey(MakeKey(8), false));
	Channel->SendBunch(MakePayload(2), true);
	Pair.Run(40);
	EXPECT_EQ(ClientGot[1], 1);
	// Uses count because ClientGot[2] would insert an entry, and the wait below, which tests
	// count(2) == 1, would then succeed at once.
	EXPECT_EQ(ClientGot.count(2), 0u);
	EXPECT_FALSE(Pair.Server->IsSendingEncrypted());

	ASSERT_TRUE(Pair.Client->SetEncryptionKey(MakeKey(8), true));
	// Marks where the scan of sent datagrams starts; those before it were sent while the server
	// could not yet encrypt.
	const int32 SentBeforeProof = Pair.ServerTransport.Sent.Num();
	ASSERT_TRUE(Pair.RunUntil([&] { return ClientGot.count(2) == 1; }, 5.0));
	EXPECT_TRUE(Pair.Server->IsSendingEncrypted());
	Pair.Run(20);
	bool bSawPlainAfterSwitch = false;
	bool bSwitched = false;
	for (int32 Index = SentBeforeProof; Index < Pair.ServerTransport.Sent.Num(); ++Index)
	{
		const bool bEncrypted = Pair.ServerTransport.Sent[Index][0] & FPacketHeader::EncryptedFlag;
		// Plain, plain, encrypted, encrypted passes; one plain datagram after an encrypted one
		// sets the flag for good.
		bSawPlainAfterSwitch = bSawPlainAfterSwitch || (bSwitched && !bEncrypted);
		bSwitched = bSwitched || bEncrypted;
	}
	EXPECT_TRUE(bSwitched);
	EXPECT_FALSE(bSawPlainAfterSwitch);
}

// Checks that a message queued before Close still arrives, that sending afterwards fails at once,
// and that both sides then forget the channel.
TEST_F(PacketConnectionTest, ChannelsOpenAndCloseAndStayClosed)
{
	FConnectionPair Pair;
	Wire(Pair);
	bool bClosedByPeer = false;
	// Replaces the callback that Wire installed, because this test also needs OnClosedByPeer on
	// the server's channel.
	Pair.Server->OnChannelOpened = [&](FNetChannel& Channel) {
		OpenedNames.Add(Channel.GetName());
		Channel.OnReceive = [this](FNetChannel&, const TArray<uint8>& Payload, bool) { Reliable.Add(Payload); };
		Channel.OnClosedByPeer = [&bClosedByPeer](FNetChannel&) { bClosedByPeer = true; };
	};
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Voice")));
	const uint32 Index = Channel->GetIndex();
	EXPECT_EQ(Index % 2, 0u);
	Channel->SendBunch(MakePayload(1), true);
	Channel->Close();
	EXPECT_FALSE(Channel->SendBunch(MakePayload(2), true));
	Pair.Run(40);
	EXPECT_TRUE(bClosedByPeer);
	EXPECT_EQ(Reliable.Num(), 1);
	EXPECT_EQ(Pair.Server->GetChannel(Index), nullptr);
	EXPECT_EQ(Pair.Client->GetChannel(Index), nullptr);

	// A server-opened channel uses odd numbers, and the client sees it under the same name.
	FName ClientSaw;
	Pair.Client->OnChannelOpened = [&ClientSaw](FNetChannel& Opened) { ClientSaw = Opened.GetName(); };
	FNetChannel* FromServer = Pair.Server->OpenChannel(FName(TEXT("Actor")));
	EXPECT_EQ(FromServer->GetIndex() % 2, 1u);
	FromServer->SendBunch(MakePayload(3), false);
	Pair.Run(20);
	EXPECT_EQ(ClientSaw, FName(TEXT("Actor")));
	// Still just the client's channel: opening one locally does not raise the opener's own
	// callback.
	EXPECT_EQ(OpenedNames.Num(), 1);
}

// A factory that returns null refuses the channel. The server must then hold no such channel, yet
// keep the connection open.
TEST_F(PacketConnectionTest, RefusedChannelKindsDeliverNothing)
{
	FConnectionPair Pair;
	Pair.Server->ChannelFactory = [](FPacketConnection&, uint32, FName) { return std::unique_ptr<FNetChannel>(); };
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	Channel->SendBunch(MakePayload(1), true);
	Pair.Run(20);
	EXPECT_EQ(Pair.Server->GetChannel(Channel->GetIndex()), nullptr);
	EXPECT_TRUE(Pair.Server->IsOpen());
}

TEST_F(PacketConnectionTest, SmallReorderingBufferStillDeliversEverything)
{
	FPacketConnectionSettings Settings;
	// 6144 bytes hold about six of the 1000-byte messages, so a gap in the sequence soon leaves
	// later arrivals without room. They are dropped and have to be sent again.
	Settings.MaxBufferedBytes = 6 * 1024;
	FConnectionPair Pair(Settings);
	FLoopbackConditions Conditions = Lossy();
	Conditions.LossRate = 0.2;
	Pair.Network.SetConditions(Conditions);
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	for (int32 Index = 0; Index < 150; ++Index)
	{
		ASSERT_TRUE(Channel->SendBunch(MakePayload(Index, 1000), true));
	}
	ASSERT_TRUE(Pair.RunUntil([&] { return Reliable.Num() == 150; }, 60.0)) << Reliable.Num();
	for (int32 Index = 0; Index < 150; ++Index)
	{
		EXPECT_EQ(PayloadNumber(Reliable[Index]), Index);
	}
	// Shows that the limit was really reached, so full delivery did not simply come from having
	// enough room.
	EXPECT_GT(Pair.Server->GetStats().DroppedNoRoom, 0);
}

// Builds a datagram by hand and passes it straight to the server. No key is set, so it is read as
// plaintext, and its impossible channel sequence must close the connection without delivering the
// payload.
TEST_F(PacketConnectionTest, SequencesOutsideTheWindowAreAProtocolError)
{
	FConnectionPair Pair;
	Wire(Pair);
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	Channel->SendBunch(MakePayload(1), true);
	Pair.Run(10);

	// A hand-made packet whose reliable sequence is far ahead of anything sent.
	FBitWriter Body(8000);
	FNetBunch Bunch;
	Bunch.ChIndex = Channel->GetIndex();
	Bunch.bReliable = true;
	Bunch.ChSequence = 5000;
	Bunch.Payload = MakePayload(7);
	Bunch.Write(Body);
	Body.WriteBit(0);
	FPacketHeader Header;
	// Has to differ from packet sequences already received; otherwise the replay check would drop
	// the datagram before its bunch was looked at.
	Header.Sequence = 30000;
	uint8 HeaderBytes[FPacketHeader::Bytes];
	Header.Write(HeaderBytes);
	TArray<uint8> Datagram(HeaderBytes, FPacketHeader::Bytes);
	Datagram.Append(Body.GetData(), static_cast<int32>(Body.GetNumBytes()));
	Pair.Server->ReceivedRawPacket(Datagram.GetData(), Datagram.Num(), Pair.Now);
	EXPECT_FALSE(Pair.Server->IsOpen());
	EXPECT_TRUE(Pair.Server->GetCloseReason().Contains(TEXT("Protocol error")));
	EXPECT_EQ(Reliable.Num(), 1);
}
} // namespace
