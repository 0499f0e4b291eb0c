// The front door under a handshake flood, run by hand (never registered as a test): a dedicated-server loop at
// 30 Hz on loopback UDP, one real client that joins and sends a movement update every frame, and flooder
// processes sending handshake requests from many loopback addresses (127.0.x.y). Prints the server's frame
// times and what the client and the server received of each other's per-frame traffic while the flood ran.
//
// Usage: HandshakeFloodRun [requests=1000000] [addresses=1000] [requests per second=25000]
#include "Core/Logging.h"
#include "Core/NetworkVersion.h"
#include "Core/PlatformTime.h"
#include "Net/HandshakePacket.h"
#include "Net/NetClient.h"
#include "Net/NetServer.h"
#include "Net/UdpTransport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr double FrameSeconds = 1.0 / 30.0;
constexpr int FlooderProcesses = 4;

// One flooder process: its share of the addresses, each a socket bound to its own 127.0.x.y, taking turns.
[[noreturn]] void RunFlooder(int Index, int Addresses, long Requests, double Rate, uint16 ServerPort)
{
	std::vector<int> Sockets;
	// Striding by the process count deals the addresses out without overlap: with four processes,
	// process 1 takes 1, 5, 9 and so on.
	for (int Address = Index; Address < Addresses; Address += FlooderProcesses)
	{
		const int Socket = ::socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in Local{};
		Local.sin_family = AF_INET;
		Local.sin_addr.s_addr = htonl(0x7F000000u | (static_cast<uint32>(1 + Address / 250) << 8) | static_cast<uint32>(1 + Address % 250));
		// An address that cannot be bound is left out. With no socket at all, the send loop is
		// skipped and the process ends at once.
		if (Socket >= 0 && ::bind(Socket, reinterpret_cast<sockaddr*>(&Local), sizeof(Local)) == 0)
		{
			Sockets.push_back(Socket);
		}
	}
	sockaddr_in Server{};
	Server.sin_family = AF_INET;
	Server.sin_port = htons(ServerPort);
	Server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	const auto Start = std::chrono::steady_clock::now();
	const long Share = Requests / FlooderProcesses;
	const double ShareRate = Rate / FlooderProcesses;
	for (long Sent = 0; Sent < Share && !Sockets.empty(); ++Sent)
	{
		// The multiplier is larger than any process index, so no two requests of a run carry the
		// same value, within a process or across them.
		const TArray<uint8> Request = HandshakePacket::MakeRequest(static_cast<uint64>(Sent) * 7919u + static_cast<uint64>(Index));
		::sendto(Sockets[static_cast<size_t>(Sent) % Sockets.size()], Request.GetData(), static_cast<size_t>(Request.Num()), 0,
			reinterpret_cast<sockaddr*>(&Server), sizeof(Server));
		// Pacing once per 64 sends avoids a sleep for each datagram. The due time counts from the
		// start, so a late process catches up: at the default 6250 per second each, request 64 is
		// due after 10.24 ms.
		if (Sent % 64 == 0)
		{
			const auto Due = Start + std::chrono::duration<double>(static_cast<double>(Sent) / ShareRate);
			std::this_thread::sleep_until(Due);
		}
	}
	// Ends the forked child without running the exit handlers and static destructors it inherited
	// from the parent.
	std::_Exit(0);
}

// Shared between the client thread, which writes the figures, and the main thread, which sets
// bStop and reads the packet count during the flood; hence the atomics.
struct FClientFigures
{
	std::atomic<bool> bJoined{false};
	std::atomic<bool> bStop{false};
	std::atomic<double> JoinSeconds{0.0};
	std::atomic<int64> PacketsFromServer{0};
	std::atomic<int64> FramesSent{0};
};

// The real player: joins, then sends one unreliable movement update per frame.
void RunClient(uint16 ServerPort, FClientFigures& Figures)
{
	FUdpTransport Transport;
	Transport.Bind(FNetAddress::Loopback(0));
	FNetClient Client(Transport, FNetClientSettings());
	const double Start = FPlatformTime::Seconds();
	Client.Connect(FURL(*FString::Printf(TEXT("127.0.0.1:%u"), ServerPort)), Start);
	const TArray<uint8> Movement = [] {
		TArray<uint8> Bytes;
		Bytes.SetNumZeroed(24);
		return Bytes;
	}();
	// Next advances by a fixed step, so a late frame is followed by shorter waits, or none, until
	// the schedule is met again.
	for (double Next = Start; !Figures.bStop; Next += FrameSeconds)
	{
		std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, Next - FPlatformTime::Seconds())));
		const double Now = FPlatformTime::Seconds();
		Client.TickReceive(Now);
		if (Client.GetState() == EClientConnectionState::Joined && Client.GetConnection())
		{
			if (!Figures.bJoined)
			{
				// Stored before bJoined, so whoever sees the flag set also sees the join time.
				Figures.JoinSeconds = Now - Start;
				Figures.bJoined = true;
			}
			Client.GetConnection()->GetControlChannel()->SendBunch(Movement, false);
			++Figures.FramesSent;
			Figures.PacketsFromServer = Client.GetConnection()->GetStats().PacketsReceived;
		}
		Client.Tick(Now);
	}
}

// Takes its own copy to sort, so the caller's samples stay in frame order. The index is clamped to
// the last element: of 200 values, 0.99 picks index 198 and 1.0 picks 199, the maximum.
double Percentile(std::vector<double> Values, double Fraction)
{
	if (Values.empty())
	{
		return 0.0;
	}
	std::sort(Values.begin(), Values.end());
	return Values[std::min(Values.size() - 1, static_cast<size_t>(Fraction * static_cast<double>(Values.size())))];
}
} // namespace

int main(int ArgCount, char** Arguments)
{
	const long Requests = ArgCount > 1 ? std::atol(Arguments[1]) : 1000000;
	const int Addresses = ArgCount > 2 ? std::atoi(Arguments[2]) : 1000;
	const double Rate = ArgCount > 3 ? std::atof(Arguments[3]) : 25000.0;
	GLog->SetConsoleEnabled(false);

	FUdpTransport ServerTransport;
	if (!ServerTransport.Bind(FNetAddress::Loopback(0)))
	{
		return 1;
	}
	// Port 0 lets the system choose, so the real port is read back here, before the flooders and
	// the client need it.
	const uint16 ServerPort = ServerTransport.GetLocalAddress().Port;
	std::vector<pid_t> Flooders;
	for (int Index = 0; Index < FlooderProcesses; ++Index)
	{
		// Forking comes before the client thread is started, because a child gets only the calling
		// thread and could inherit a lock another one held. RunFlooder never returns, so only the
		// parent goes on to the code below.
		const pid_t Child = ::fork();
		if (Child == 0)
		{
			RunFlooder(Index, Addresses, Requests, Rate, ServerPort);
		}
		Flooders.push_back(Child);
	}

	FNetServerSettings Settings;
	FNetServer Server(ServerTransport, Settings);
	FClientFigures Client;
	std::thread ClientThread([ServerPort, &Client] { RunClient(ServerPort, Client); });

	std::vector<double> WorkMs;
	std::vector<double> PeriodMs;
	// -1 means no joined player seen yet, since 0 could be a real packet count.
	int64 FromClientAtJoin = -1;
	int64 FromClient = 0;
	int64 ToClientAtJoin = 0;
	const double Start = FPlatformTime::Seconds();
	double LastFrame = Start;
	int Running = FlooderProcesses;
	const TArray<uint8> State = [] {
		TArray<uint8> Bytes;
		Bytes.SetNumZeroed(48);
		return Bytes;
	}();
	// Runs until every flooder has been reaped, or for 300 seconds at most. With the defaults the
	// flood is paced to last about 40 seconds.
	for (double Next = Start; Running > 0 && FPlatformTime::Seconds() - Start < 300.0; Next += FrameSeconds)
	{
		// Between frames the server reads as datagrams come, as the dedicated server's loop does.
		Server.ReceiveUntil(Next);
		const double FrameStart = FPlatformTime::Seconds();
		// The period includes the wait and the reading in ReceiveUntil, which the work time below
		// leaves out. The first entry is measured from Start and is not a full frame.
		PeriodMs.push_back((FrameStart - LastFrame) * 1000.0);
		LastFrame = FrameStart;
		Server.TickReceive(FrameStart);
		// The frame's game traffic: a state update to every joined player.
		for (const TSharedRef<FPacketConnection>& Connection : Server.GetConnections())
		{
			if (Server.GetLoginState(*Connection) == EServerLoginState::Joined)
			{
				Connection->GetControlChannel()->SendBunch(State, false);
				// Both baselines are taken in the first frame that sees the player joined, so
				// packets counted before then drop out of the totals printed at the end.
				if (FromClientAtJoin < 0)
				{
					FromClientAtJoin = Connection->GetStats().PacketsReceived;
					ToClientAtJoin = Client.PacketsFromServer;
				}
				FromClient = Connection->GetStats().PacketsReceived;
			}
		}
		Server.Tick(FrameStart);
		WorkMs.push_back((FPlatformTime::Seconds() - FrameStart) * 1000.0);
		int Status = 0;
		// WNOHANG keeps the frame from blocking on flooders still running; the loop collects
		// several that ended in the same frame.
		while (Running > 0 && ::waitpid(-1, &Status, WNOHANG) > 0)
		{
			--Running;
		}
	}
	const double FloodSeconds = FPlatformTime::Seconds() - Start;
	// Must precede the join, as this flag is the client loop's only way out.
	Client.bStop = true;
	ClientThread.join();

	// The frames a steady 30 Hz would give, as a yardstick for the packet counts: 40 s makes 1200,
	// and a join after 2 s leaves 1140.
	const double Frames = FloodSeconds / FrameSeconds;
	std::printf("flood: %ld handshake requests from %d addresses in %.1f s (%.0f per second); %lld rejected or over budget\n", Requests,
		Addresses, FloodSeconds, static_cast<double>(Requests) / FloodSeconds, static_cast<long long>(Server.GetHandshakesRejected()));
	std::printf("server frames: %zu; work per frame mean %.2f ms, p99 %.2f ms, max %.2f ms; frame period p1 %.2f ms, p99 %.2f ms, max %.2f ms\n",
		WorkMs.size(), [&] { double Sum = 0; for (double V : WorkMs) Sum += V; return Sum / static_cast<double>(WorkMs.size()); }(),
		Percentile(WorkMs, 0.99), Percentile(WorkMs, 1.0), Percentile(PeriodMs, 0.01), Percentile(PeriodMs, 0.99), Percentile(PeriodMs, 1.0));
	// Skips the first period, which has no frame before it. Percentile sorted only copies, so that
	// entry is still at the front.
	std::printf("frames with a period outside 30 ms..36.7 ms (10%% of a 30 Hz frame): %ld of %zu\n",
		static_cast<long>(std::count_if(PeriodMs.begin() + 1, PeriodMs.end(), [](double V) { return V < 30.0 || V > 36.67; })), PeriodMs.size());
	std::printf("client: joined %s after %.2f s; sent %lld movement frames; the server received %lld packets from it; it received %lld from the server "
				"(%.0f frames of flood after its join)\n",
		Client.bJoined ? "yes" : "NO", Client.JoinSeconds.load(), static_cast<long long>(Client.FramesSent.load()),
		static_cast<long long>(FromClient - std::max<int64>(FromClientAtJoin, 0)), static_cast<long long>(Client.PacketsFromServer - ToClientAtJoin),
		Frames - Client.JoinSeconds / FrameSeconds);
	// The exit status tells only whether the client got in during the flood; frame times do not
	// affect it.
	return Client.bJoined ? 0 : 1;
}
