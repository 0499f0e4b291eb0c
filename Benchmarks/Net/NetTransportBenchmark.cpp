// Side by side over loopback UDP, the same loss applied on receipt at both ends of both stacks:
//   bulk: as many reliable messages as each stack takes, keeping at most a fixed number unacknowledged;
//   paced: a steady rate of reliable messages, for the delivery delay each message sees.
// Ours runs with AES-256-GCM after a full encrypted join; ENet runs unencrypted, once with its default throttle (which
// narrows its window as loss raises the round trip) and once with the throttle held at its maximum. Each stack runs
// several times, and the median stands beside the runs, as single runs swing.
#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "Net/NetClient.h"
#include "Net/NetLog.h"
#include "Net/NetServer.h"
#include "Net/UdpTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Applied to each datagram at the end that receives it, so a datagram and the answer to it both
// get through about 0.95 * 0.95 = 90 % of the time.
constexpr double LossRate = 0.05;
constexpr int32 MessageBytes = 256;
constexpr int32 BulkMessages = 40000;
constexpr int32 MaxOutstanding = 900;
constexpr double PacedRate = 2000.0;
constexpr double PacedSeconds = 4.0;
constexpr int32 Runs = 5;

double Now()
{
	return FPlatformTime::Seconds();
}

// The same loss for both stacks: a fixed-seed generator deciding per received datagram.
class FLossDice
{
public:
	// The seed must not be 0: shifts and xors of zero give zero, and Drop() would then answer true
	// for every datagram.
	explicit FLossDice(uint64 Seed) : State(Seed) {}
	// One xorshift step, then the top 53 bits scaled by 2^-53 to a fraction in [0, 1). With seed 1
	// the state becomes 8193, 8257 and then 1082269761, a fraction of about 6e-11, so the first
	// datagram is dropped; seed 2 doubles these values and drops its first one too. Connecting
	// therefore has to survive the loss of the first datagram at both ends.
	bool Drop()
	{
		State ^= State << 13;
		State ^= State >> 7;
		State ^= State << 17;
		return static_cast<double>(State >> 11) * (1.0 / 9007199254740992.0) < LossRate;
	}

private:
	uint64 State;
};

// A UDP transport that loses a share of what it receives.
class FLossyUdp : public INetTransport
{
public:
	explicit FLossyUdp(uint64 Seed) : Dice(Seed) {}
	bool Bind(const FNetAddress& Address) { return Socket.Bind(Address); }
	bool Send(const FNetAddress& To, const uint8* Data, int32 NumBytes, double Time) override { return Socket.Send(To, Data, NumBytes, Time); }
	bool Receive(FNetAddress& OutFrom, TArray<uint8>& OutData, double Time) override
	{
		// Reads on past dropped datagrams, so false still means that the socket has nothing more
		// to give, not that one was lost. Stopping at a loss would leave the datagrams behind it
		// waiting.
		while (Socket.Receive(OutFrom, OutData, Time))
		{
			if (!Dice.Drop())
			{
				return true;
			}
		}
		return false;
	}
	FNetAddress GetLocalAddress() const override { return Socket.GetLocalAddress(); }

private:
	FUdpTransport Socket;
	FLossDice Dice;
};

struct FResult
{
	double Seconds = 0.0;
	int32 Delivered = 0;
	// Seconds from send to receipt, filled by RunPaced; RunBulk leaves it empty.
	std::vector<double> Delays;
	bool bInOrder = true;
};

// Works on a copy because it sorts. The index is the fraction of the count, rounded down and held
// to the last element: of 8000 delays, 0.5 gives index 4000, 0.99 gives 7920, and 1.0 gives 8000,
// cut to 7999, which is the maximum.
double Percentile(std::vector<double> Values, double Fraction)
{
	if (Values.empty())
	{
		return 0.0;
	}
	std::sort(Values.begin(), Values.end());
	const size_t Index = std::min(Values.size() - 1, static_cast<size_t>(Fraction * static_cast<double>(Values.size())));
	return Values[Index];
}

// The number is written after the fill, which would otherwise overwrite it. The remaining bytes
// repeat the number's low byte: message 300 carries 44 from byte 4 on.
void FillMessage(uint8* Out, int32 Number)
{
	std::memset(Out, static_cast<uint8>(Number), MessageBytes);
	std::memcpy(Out, &Number, sizeof(Number));
}

// Copies the bytes instead of casting the pointer, as a payload need not be aligned for an int32.
// The data must hold at least four bytes.
int32 MessageNumber(const uint8* Data)
{
	int32 Number = 0;
	std::memcpy(&Number, Data, sizeof(Number));
	return Number;
}

// Drives one stack: Send(Number) queues a message, Pump() moves traffic, Delivered(Number) is called on receipt.
struct FStack
{
	// False means the stack refused the message; RunBulk then pumps and offers the same number
	// again.
	std::function<bool(int32)> Send;
	std::function<void()> Pump;
	// Messages counted against MaxOutstanding. Ours asks the channel for its backlog, ENet
	// compares what was sent with what arrived.
	std::function<int32()> Outstanding;
};

// Sends the numbers 0 to BulkMessages - 1 and measures until the last has arrived or 60 seconds
// are over. Received is filled by the stack's own callbacks during Pump(), so a loop that did not
// pump would make no progress.
FResult RunBulk(FStack& Stack, std::vector<int32>& Received)
{
	FResult Result;
	std::vector<double> SentAt(BulkMessages, 0.0);
	const double Start = Now();
	int32 Next = 0;
	// Received may already hold messages of an earlier phase, so counts and order are taken
	// relative to this point.
	const size_t Before = Received.size();
	while (Received.size() - Before < static_cast<size_t>(BulkMessages) && Now() - Start < 60.0)
	{
		// Tops the window up before each pump. If 850 messages are outstanding, up to 50 more go
		// out here, which keeps the stack supplied without an unbounded queue.
		while (Next < BulkMessages && Stack.Outstanding() < MaxOutstanding)
		{
			SentAt[Next] = Now();
			if (!Stack.Send(Next))
			{
				break;
			}
			++Next;
		}
		Stack.Pump();
	}
	Result.Seconds = Now() - Start;
	Result.Delivered = static_cast<int32>(Received.size() - Before);
	for (size_t Index = Before; Index < Received.size(); ++Index)
	{
		// The position in the list must equal the number sent, so a gap, a duplicate or a swap
		// clears the flag for good. Messages missing at the end do not show here; the delivered
		// count tells of them.
		Result.bInOrder = Result.bInOrder && Received[Index] == static_cast<int32>(Index - Before);
	}
	return Result;
}

// Numbers start at FirstNumber, which the callers set to BulkMessages, so paced messages cannot be
// mistaken for bulk ones. Received and ReceivedAt must grow together, as one index reads both.
FResult RunPaced(FStack& Stack, std::vector<int32>& Received, std::vector<double>& ReceivedAt, int32 FirstNumber)
{
	FResult Result;
	const int32 Count = static_cast<int32>(PacedRate * PacedSeconds);
	std::vector<double> SentAt(Count, 0.0);
	const size_t Before = Received.size();
	const double Start = Now();
	int32 Next = 0;
	// The 10 seconds beyond the sending time leave room for the last messages to be resent and
	// arrive.
	while (Received.size() - Before < static_cast<size_t>(Count) && Now() - Start < PacedSeconds + 10.0)
	{
		// Message Next is due Next / 2000 seconds after the start, so message 5 at 2.5 ms. After a
		// slow pump the loop sends everything that has fallen due, which holds the average rate.
		while (Next < Count && Now() - Start >= Next / PacedRate)
		{
			SentAt[Next] = Now();
			Stack.Send(FirstNumber + Next);
			++Next;
		}
		Stack.Pump();
	}
	Result.Seconds = Now() - Start;
	Result.Delivered = static_cast<int32>(Received.size() - Before);
	for (size_t Index = Before; Index < Received.size(); ++Index)
	{
		const int32 Number = Received[Index] - FirstNumber;
		Result.bInOrder = Result.bInOrder && Number == static_cast<int32>(Index - Before);
		// A number from outside this phase counts against the order but must not index SentAt.
		if (Number >= 0 && Number < Count)
		{
			Result.Delays.push_back(ReceivedAt[Index] - SentAt[Number]);
		}
	}
	return Result;
}

struct FRun
{
	FResult Bulk;
	FResult Paced;
};

void Report(const char* Name, const FResult& Bulk, const FResult& Paced)
{
	const double Throughput = Bulk.Delivered / Bulk.Seconds;
	std::printf("%-26s %10.0f msg/s %8.2f MB/s  %s | paced %4.0f msg/s: p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  %s\n", Name,
		Throughput, Throughput * MessageBytes / 1e6, Bulk.bInOrder && Bulk.Delivered == BulkMessages ? "in order" : "BROKEN", PacedRate,
		Percentile(Paced.Delays, 0.50) * 1e3, Percentile(Paced.Delays, 0.99) * 1e3, Percentile(Paced.Delays, 1.0) * 1e3,
		Paced.bInOrder ? "in order" : "BROKEN");
}

bool RunOurs(FRun& Out)
{
	// 32 bytes, the key length of AES-256. Both ends answer with this same key, without which
	// neither could read the other's packets.
	const TArray<uint8> Key = [] {
		TArray<uint8> Bytes;
		for (int32 Index = 0; Index < 32; ++Index)
		{
			Bytes.Add(static_cast<uint8>(Index * 13 + 5));
		}
		return Bytes;
	}();
	FLossyUdp ServerSocket(1);
	FLossyUdp ClientSocket(2);
	// Port 0 lets the system pick a free port; the client learns the server's from
	// GetLocalAddress() below.
	if (!ServerSocket.Bind(FNetAddress::Loopback(0)) || !ClientSocket.Bind(FNetAddress::Loopback(0)))
	{
		return false;
	}
	FPacketConnectionSettings Connection;
	Connection.MaxBytesPerSecond = 200 * 1000 * 1000;
	FNetServerSettings ServerSettings;
	ServerSettings.Connection = Connection;
	FNetServer Server(ServerSocket, ServerSettings);
	Server.OnEncryptionToken = [&Key](FPacketConnection&, const FString&, const FOnEncryptionKeyResponse& Respond) {
		FEncryptionKeyResponse Response(EEncryptionResponse::Success, FString());
		Response.EncryptionData.Key = Key;
		Respond.ExecuteIfBound(Response);
	};
	std::vector<int32> Received;
	std::vector<double> ReceivedAt;
	// Room for 60000 entries against the 48000 messages of both phases, so that the vectors do not
	// reallocate while delays are being measured.
	Received.reserve(BulkMessages + 20000);
	ReceivedAt.reserve(BulkMessages + 20000);
	Server.OnChannelOpened = [&](FNetChannel& Channel) {
		Channel.OnReceive = [&](FNetChannel&, const TArray<uint8>& Payload, bool) {
			Received.push_back(MessageNumber(Payload.GetData()));
			ReceivedAt.push_back(Now());
		};
	};
	FNetClientSettings ClientSettings;
	ClientSettings.Connection = Connection;
	FNetClient Client(ClientSocket, ClientSettings);
	Client.OnEncryptionAck = [&Key](const FOnEncryptionKeyResponse& Respond) {
		FEncryptionKeyResponse Response(EEncryptionResponse::Success, FString());
		Response.EncryptionData.Key = Key;
		Respond.ExecuteIfBound(Response);
	};
	FURL URL(*ServerSocket.GetLocalAddress().ToString());
	URL.AddOption(TEXT("EncryptionToken=benchmark"));
	Client.Connect(URL, Now());
	auto Pump = [&] {
		Server.Tick(Now());
		Client.Tick(Now());
	};
	// Both ends run on this thread, so the join moves on only while both are ticked.
	for (const double Start = Now(); Client.GetState() != EClientConnectionState::Joined && Now() - Start < 10.0;)
	{
		Pump();
	}
	// Being joined is not enough: without the encryption check, a plain connection could be
	// reported under the AES name.
	if (Client.GetState() != EClientConnectionState::Joined || !Client.GetConnection()->IsSendingEncrypted())
	{
		std::printf("ours: join failed: %s\n", Client.GetCloseReason().ToUtf8().c_str());
		return false;
	}
	FNetChannel* Channel = Client.GetConnection()->OpenChannel(FName(TEXT("Bench")));
	uint8 Message[MessageBytes];
	FStack Stack;
	Stack.Send = [&](int32 Number) {
		FillMessage(Message, Number);
		return Channel->SendBunch(Message, MessageBytes, true);
	};
	Stack.Pump = Pump;
	Stack.Outstanding = [&] { return Channel->GetReliableBacklog(); };

	Out.Bulk = RunBulk(Stack, Received);
	Out.Paced = RunPaced(Stack, Received, ReceivedAt, BulkMessages);
	Report("ours (AES-256-GCM)", Out.Bulk, Out.Paced);
	const FPacketConnectionStats& Stats = Client.GetConnection()->GetStats();
	std::printf("%-26s resends %lld, datagrams sent %lld, bytes sent %lld\n", "", static_cast<long long>(Stats.ReliableResends),
		static_cast<long long>(Stats.PacketsSent), static_cast<long long>(Stats.BytesSent));
	return true;
}

// ENet's intercept hook carries no user pointer; the two hosts are told apart by address.
ENetHost* GEnetServerHost = nullptr;
FLossDice* GEnetServerDice = nullptr;
FLossDice* GEnetClientDice = nullptr;

// Returning 1 tells ENet that the datagram has been dealt with, so it goes no further; 0 lets ENet
// process it as usual.
int ENET_CALLBACK DropOnReceive(ENetHost* Host, ENetEvent*)
{
	FLossDice* Dice = Host == GEnetServerHost ? GEnetServerDice : GEnetClientDice;
	return Dice && Dice->Drop() ? 1 : 0;
}

bool RunENet(bool bHoldThrottle, FRun& Out)
{
	if (enet_initialize() != 0)
	{
		return false;
	}
	// The same seeds as in RunOurs, server 1 and client 2.
	FLossDice ServerDice(1);
	FLossDice ClientDice(2);
	ENetAddress ServerAddress{};
	enet_address_set_host_ip(&ServerAddress, "127.0.0.1");
	ServerAddress.port = 0;
	ENetHost* ServerHost = enet_host_create(&ServerAddress, 4, 1, 0, 0);
	ENetHost* ClientHost = enet_host_create(nullptr, 1, 1, 0, 0);
	if (!ServerHost || !ClientHost)
	{
		return false;
	}
	// Set before either host is serviced, since the hook reads them on the first datagram. The
	// dice are locals of this run, so each run points the globals at its own.
	GEnetServerHost = ServerHost;
	GEnetServerDice = &ServerDice;
	GEnetClientDice = &ClientDice;
	ServerHost->intercept = DropOnReceive;
	ClientHost->intercept = DropOnReceive;
	ENetAddress Target{};
	enet_address_set_host_ip(&Target, "127.0.0.1");
	Target.port = ServerHost->address.port;
	ENetPeer* Peer = enet_host_connect(ClientHost, &Target, 1, 0);

	std::vector<int32> Received;
	std::vector<double> ReceivedAt;
	Received.reserve(BulkMessages + 20000);
	ReceivedAt.reserve(BulkMessages + 20000);
	int32 Sent = 0;
	bool bConnected = false;
	auto Service = [&](ENetHost* Host) {
		ENetEvent Event;
		// A timeout of 0 makes the call return at once, so the loop takes the events at hand and
		// then gives the other host its turn.
		while (enet_host_service(Host, &Event, 0) > 0)
		{
			// The server host reports a connect event as well; the client's is the one that shows
			// the handshake is complete on the sending side.
			if (Event.type == ENET_EVENT_TYPE_CONNECT && Host == ClientHost)
			{
				bConnected = true;
			}
			else if (Event.type == ENET_EVENT_TYPE_RECEIVE)
			{
				Received.push_back(MessageNumber(Event.packet->data));
				ReceivedAt.push_back(Now());
				// A received packet belongs to the receiver, who must free it once the number has
				// been read.
				enet_packet_destroy(Event.packet);
			}
		}
	};
	auto Pump = [&] {
		Service(ServerHost);
		Service(ClientHost);
		enet_host_flush(ClientHost);
	};
	for (const double Start = Now(); !bConnected && Now() - Start < 10.0;)
	{
		Pump();
	}
	if (!bConnected)
	{
		std::printf("ENet: connect failed\n");
		return false;
	}
	if (bHoldThrottle)
	{
		// Once connected (the setting travels to the peer): back to the full window at once after any slowdown,
		// and never narrowed.
		enet_peer_throttle_configure(Peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
		// ENet scales its window by packetThrottle / ENET_PEER_PACKET_THROTTLE_SCALE, so this
		// value opens it fully from the first message.
		Peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
	}
	uint8 Message[MessageBytes];
	FStack Stack;
	Stack.Send = [&](int32 Number) {
		FillMessage(Message, Number);
		// ENet copies the data unless told otherwise, so Message can be refilled for the next
		// send.
		ENetPacket* Packet = enet_packet_create(Message, MessageBytes, ENET_PACKET_FLAG_RELIABLE);
		++Sent;
		return enet_peer_send(Peer, 0, Packet) == 0;
	};
	Stack.Pump = Pump;
	// ENet tells nothing of its acknowledgements; what the far end has not received is the outstanding work.
	Stack.Outstanding = [&] { return Sent - static_cast<int32>(Received.size()); };

	Out.Bulk = RunBulk(Stack, Received);
	Out.Paced = RunPaced(Stack, Received, ReceivedAt, BulkMessages);
	Report(bHoldThrottle ? "ENet, throttle held at max" : "ENet, default throttle", Out.Bulk, Out.Paced);
	// The hosts go before enet_deinitialize(), as their sockets need the library still running.
	enet_host_destroy(ClientHost);
	enet_host_destroy(ServerHost);
	enet_deinitialize();
	return true;
}
// The middle value for an odd count: of 5 runs, 0.5 * 5 = 2.5 gives index 2, the third smallest.
// An even count gives the upper of the two middle values.
double Median(std::vector<double> Values)
{
	return Percentile(std::move(Values), 0.5);
}

// Runs one stack several times; the median of its runs' throughput and delays, with the spread of the throughput.
bool RunSeveral(const char* Name, const std::function<bool(FRun&)>& RunOnce)
{
	std::vector<double> Throughputs;
	std::vector<double> P50s;
	std::vector<double> P99s;
	bool bSound = true;
	for (int32 Run = 0; Run < Runs; ++Run)
	{
		FRun Result;
		// One failed run ends the whole series, and no median is printed for that stack.
		if (!RunOnce(Result))
		{
			return false;
		}
		bSound = bSound && Result.Bulk.bInOrder && Result.Bulk.Delivered == BulkMessages && Result.Paced.bInOrder;
		Throughputs.push_back(Result.Bulk.Delivered / Result.Bulk.Seconds);
		P50s.push_back(Percentile(Result.Paced.Delays, 0.50) * 1e3);
		P99s.push_back(Percentile(Result.Paced.Delays, 0.99) * 1e3);
	}
	const auto [Least, Most] = std::minmax_element(Throughputs.begin(), Throughputs.end());
	// Each median is taken on its own, so the throughput, p50 and p99 on this line may come from
	// different runs.
	std::printf("MEDIAN %-19s %10.0f msg/s (runs %.0f to %.0f) %s | paced p50 %7.2f ms  p99 %7.2f ms\n", Name, Median(Throughputs), *Least,
		*Most, bSound ? "in order" : "BROKEN", Median(P50s), Median(P99s));
	return true;
}
} // namespace

int main()
{
	LogNet.SetVerbosity(ELogVerbosity::Warning);
	std::printf("Reliable %d-byte messages over loopback UDP, %.0f%% loss on receipt at both ends; bulk %d messages with at most %d "
				"outstanding, then %.0f messages a second for %.0f s.\n",
		MessageBytes, LossRate * 100.0, BulkMessages, MaxOutstanding, PacedRate, PacedSeconds);
	// Each result is stored before they are combined, so a failure in one stack does not keep the
	// others from running.
	const bool bOurs = RunSeveral("ours (AES-256-GCM)", RunOurs);
	const bool bENet = RunSeveral("ENet, default throttle", [](FRun& Out) { return RunENet(false, Out); });
	const bool bENetHeld = RunSeveral("ENet, throttle held", [](FRun& Out) { return RunENet(true, Out); });
	return bOurs && bENet && bENetHeld ? 0 : 1;
}
