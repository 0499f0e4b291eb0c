/*
 * Runs the UDP transport over real loopback sockets: alone, beneath a server read between frames,
 * and between two processes. Sockets bind to port 0 and the tests then ask for the port the system
 * chose, so no fixed port has to be free. Nothing runs in the background except one flooding
 * thread, so each test drives its sockets itself by receiving, ticking or waiting up to a
 * deadline. The two-process test starts the peer program, learns its port from its output, and
 * judges it by its exit code and last line.
 */
#include "NetTestSupport.h"

#include "Core/NetworkVersion.h"
#include "Core/PlatformTime.h"
#include "Net/HandshakePacket.h"
#include "Net/NetClient.h"
#include "Net/NetServer.h"
#include "Net/UdpTransport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace NetTest;

namespace
{
// Tries to receive before it waits, so a datagram already queued is returned at once. The waits
// are at most 10 ms long, which keeps the deadline close even when nothing arrives. From and Data
// are only meaningful when the result is true.
bool ReceiveWithin(FUdpTransport& Transport, FNetAddress& From, TArray<uint8>& Data, double Seconds)
{
	const double End = FPlatformTime::Seconds() + Seconds;
	while (FPlatformTime::Seconds() < End)
	{
		if (Transport.Receive(From, Data, FPlatformTime::Seconds()))
		{
			return true;
		}
		Transport.WaitForData(0.01);
	}
	return false;
}

TEST(UdpTransportTest, ExchangesDatagramsOnLoopback)
{
	FUdpTransport A;
	FUdpTransport B;
	ASSERT_TRUE(A.Bind(FNetAddress::Loopback(0)));
	ASSERT_TRUE(B.Bind(FNetAddress::Loopback(0)));
	EXPECT_NE(A.GetLocalAddress().Port, 0);
	EXPECT_EQ(A.GetLocalAddress().Ip, FNetAddress::LoopbackIp);

	const TArray<uint8> Payload = MakePayload(77, 1200);
	ASSERT_TRUE(A.Send(B.GetLocalAddress(), Payload.GetData(), Payload.Num(), 0.0));
	FNetAddress From;
	TArray<uint8> Received;
	ASSERT_TRUE(ReceiveWithin(B, From, Received, 2.0));
	EXPECT_EQ(Received, Payload);
	EXPECT_EQ(From, A.GetLocalAddress());
	// Only one datagram was sent, so a second read must find nothing and return without waiting.
	EXPECT_FALSE(B.Receive(From, Received, 0.0));

	TArray<uint8> Huge;
	Huge.SetNum(INetTransport::MaxDatagramBytes + 1);
	EXPECT_FALSE(A.Send(B.GetLocalAddress(), Huge.GetData(), Huge.Num(), 0.0));

	// The same port twice cannot be bound.
	FUdpTransport C;
	EXPECT_FALSE(C.Bind(A.GetLocalAddress()));
}

// Only dotted addresses and localhost are accepted: example.org is refused and not looked up. The
// port may be left out and is then 0, but one that is present must be a number within range.
TEST(UdpTransportTest, AddressesParseAndPrint)
{
	FNetAddress Address;
	ASSERT_TRUE(FNetAddress::Parse(TEXT("127.0.0.1:7777"), Address));
	EXPECT_EQ(Address, FNetAddress::Loopback(7777));
	EXPECT_EQ(Address.ToString(), FString(TEXT("127.0.0.1:7777")));
	ASSERT_TRUE(FNetAddress::Parse(TEXT("localhost"), Address));
	EXPECT_EQ(Address.Port, 0);
	for (const TCHAR* Bad : {TEXT(""), TEXT("example.org:1"), TEXT("1.2.3:4"), TEXT("1.2.3.4:70000"), TEXT("1.2.3.4:x")})
	{
		EXPECT_FALSE(FNetAddress::Parse(Bad, Address)) << FString(Bad).ToUtf8();
	}
}

// Starts the peer program and reads its port; stops it when the test ends.
class FPeerProcess
{
public:
	// Leaves Pid at -1 when the pipe or the process cannot be made, so a test must check Pid
	// before it uses the peer.
	FPeerProcess(const std::string& Token, const std::string& KeyHex)
	{
		int Pipe[2];
		if (::pipe(Pipe) != 0)
		{
			return;
		}
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		// The peer's standard output becomes the write end of the pipe, which is how its port and
		// its summary reach this process. The peer has no use for the read end.
		posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
		std::string Program = OSTREL_NET_TEST_PEER;
		char* Args[] = {Program.data(), const_cast<char*>(Token.c_str()), const_cast<char*>(KeyHex.c_str()), nullptr};
		if (posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Args, environ) != 0)
		{
			Pid = -1;
		}
		// The parent gives up its own write end next. While it held that open, a read could never
		// see the end of the output after the peer had exited.
		posix_spawn_file_actions_destroy(&Actions);
		::close(Pipe[1]);
		Output = Pipe[0];
	}
	~FPeerProcess()
	{
		// Once Wait has collected the exit status the system may give the same pid to another
		// process, so the kill is only sent to a peer that has not been collected. Waiting after
		// the kill leaves no zombie behind.
		if (Pid > 0 && !bExited)
		{
			::kill(Pid, SIGKILL);
			::waitpid(Pid, nullptr, 0);
		}
		if (Output >= 0)
		{
			::close(Output);
		}
	}

	// The next line of the peer's output that starts with Prefix (its log lines are skipped), or empty after the
	// time passes.
	std::string ReadLine(const std::string& Prefix, double Seconds)
	{
		const double End = FPlatformTime::Seconds() + Seconds;
		while (FPlatformTime::Seconds() < End)
		{
			const std::string Line = ReadAnyLine(End - FPlatformTime::Seconds());
			// Searching backwards from position 0 can only match at the start, so this tests for
			// the prefix without scanning the line.
			if (Line.rfind(Prefix, 0) == 0)
			{
				return Line;
			}
		}
		return std::string();
	}

	// Reads one byte at a time so that nothing after the newline is taken from the pipe and the
	// next call starts on the next line. Text that has no newline when the time passes or the
	// output ends is dropped, and the result is empty.
	std::string ReadAnyLine(double Seconds)
	{
		const double End = FPlatformTime::Seconds() + Seconds;
		std::string Line;
		while (FPlatformTime::Seconds() < End)
		{
			pollfd Entry{Output, POLLIN, 0};
			// Polls in steps of 50 ms, because a plain read would block past the deadline if the
			// peer stayed silent.
			if (::poll(&Entry, 1, 50) <= 0)
			{
				continue;
			}
			char Character = 0;
			if (::read(Output, &Character, 1) != 1)
			{
				break;
			}
			if (Character == '\n')
			{
				return Line;
			}
			Line += Character;
		}
		return std::string();
	}

	// The exit code, or -1 when the peer is still running after the time passes.
	int Wait(double Seconds)
	{
		const double End = FPlatformTime::Seconds() + Seconds;
		while (FPlatformTime::Seconds() < End)
		{
			int Status = 0;
			// WNOHANG makes this a check and not a wait, repeated every 10 ms. A peer ended by a
			// signal also gives -1, as it has no exit code.
			if (::waitpid(Pid, &Status, WNOHANG) == Pid)
			{
				bExited = true;
				return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
			}
			::usleep(10000);
		}
		return -1;
	}

	// Stays -1 when the peer did not start.
	pid_t Pid = -1;

private:
	// The read end of the pipe, owned by this object and closed in the destructor.
	int Output = -1;
	// Set once the exit status has been collected; from then on Pid must not be signalled.
	bool bExited = false;
};

TEST(UdpTransportTest, TwoProcessesConnectExchangeInOrderAndClose)
{
	const TArray<uint8> Key = MakeKey(99);
	std::string KeyHex;
	for (const uint8 Byte : Key)
	{
		// Room for two hex digits and the terminating zero. The peer turns each pair back into one
		// byte.
		char Pair[3];
		std::snprintf(Pair, sizeof(Pair), "%02x", Byte);
		KeyHex += Pair;
	}
	const std::string Token = "two-process-join-token";
	// These must equal the values the peer sets in its main, since both sides announce them when
	// they connect.
	FNetworkVersion::SetProjectVersion(TEXT("2026.10.22.35"));
	FNetworkVersion::SetGameNetworkProtocolVersion(2026102235);
	FNetworkVersion::SetGameCompatibleNetworkProtocolVersion(2026102235);
	FPeerProcess Peer(Token, KeyHex);
	ASSERT_GT(Peer.Pid, 0);
	// The peer prints this line only after its socket is bound, so waiting for it also ensures the
	// client does not send too early. The number starts after the five characters of the prefix.
	const std::string PortLine = Peer.ReadLine("PORT ", 10.0);
	ASSERT_EQ(PortLine.rfind("PORT ", 0), 0u) << PortLine;
	const int Port = std::stoi(PortLine.substr(5));

	FUdpTransport Transport;
	ASSERT_TRUE(Transport.Bind(FNetAddress::Loopback(0)));
	FNetClient Client(Transport, FNetClientSettings());
	// The key itself is not sent in the join: the peer got it on its command line, and the client
	// supplies its own copy here when the server acknowledges the token.
	Client.OnEncryptionAck = [&Key](const FOnEncryptionKeyResponse& Respond) {
		FEncryptionKeyResponse Response(EEncryptionResponse::Success, FString());
		Response.EncryptionData.Key = Key;
		Respond.ExecuteIfBound(Response);
	};
	FURL URL(*FString::Printf(TEXT("127.0.0.1:%d"), Port));
	URL.AddOption(*(FString(TEXT("EncryptionToken=")) + FString(Token.c_str())));
	ASSERT_TRUE(Client.Connect(URL, FPlatformTime::Seconds()));

	// Drives the client until the condition holds or the time passes; the peer ticks itself in its
	// own process. The condition is asked once more at the end, so one met by the last tick still
	// counts.
	auto RunFor = [&](double Seconds, const std::function<bool()>& Done) {
		const double End = FPlatformTime::Seconds() + Seconds;
		while (!Done() && FPlatformTime::Seconds() < End)
		{
			Transport.WaitForData(0.002);
			Client.Tick(FPlatformTime::Seconds());
		}
		return Done();
	};
	// Also stops on Closed, so a refused join fails at once with its reason and does not use up
	// the ten seconds.
	RunFor(10.0, [&] { return Client.GetState() == EClientConnectionState::Joined || Client.GetState() == EClientConnectionState::Closed; });
	ASSERT_EQ(Client.GetState(), EClientConnectionState::Joined) << Client.GetCloseReason().ToUtf8();
	EXPECT_TRUE(Client.GetConnection()->IsSendingEncrypted());

	TArray<int32> Echoes;
	FNetChannel* Channel = Client.GetConnection()->OpenChannel(FName(TEXT("Echo")));
	Channel->OnReceive = [&Echoes](FNetChannel&, const TArray<uint8>& Payload, bool) { Echoes.Add(PayloadNumber(Payload)); };
	for (int32 Index = 0; Index < 300; ++Index)
	{
		ASSERT_TRUE(Channel->SendBunch(MakePayload(Index, 64 + Index), true));
	}
	ASSERT_TRUE(RunFor(10.0, [&] { return Echoes.Num() >= 300; })) << Echoes.Num();
	// Echoes are stored as they arrive, so comparing each number with its index proves the order
	// as well as the completeness.
	for (int32 Index = 0; Index < 300; ++Index)
	{
		EXPECT_EQ(Echoes[Index], Index);
	}

	Client.Disconnect(TEXT("Test finished."), FPlatformTime::Seconds());
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Closed);
	// The peer returns 0 only after a joined connection has closed; a timeout on its side gives 2.
	EXPECT_EQ(Peer.Wait(10.0), 0);
	// The pipe keeps what was written after the peer has exited, so the summary can still be read
	// here.
	const std::string Summary = Peer.ReadLine("CLOSED ", 2.0);
	EXPECT_NE(Summary.find("echoed=300"), std::string::npos) << Summary;
	EXPECT_NE(Summary.find("encrypted=1"), std::string::npos) << Summary;
	EXPECT_NE(Summary.find("reason=Test finished."), std::string::npos) << Summary;
}
} // namespace

namespace
{
// A server on a UDP port of its own between two frames: it answers handshakes as they come and drains a flood, but
// what would change a connection waits for the next frame's read.
TEST(UdpTransportTest, ServerReadsBetweenFramesAndLeavesConnectionsToTheFrame)
{
	FUdpTransport ServerSocket;
	FUdpTransport ClientSocket;
	ASSERT_TRUE(ServerSocket.Bind(FNetAddress::Loopback(0)));
	ASSERT_TRUE(ClientSocket.Bind(FNetAddress::Loopback(0)));
	FNetServer Server(ServerSocket, FNetServerSettings());
	const FNetAddress ServerAddress = ServerSocket.GetLocalAddress();

	// A request is answered between frames.
	const TArray<uint8> Request = HandshakePacket::MakeRequest(42);
	ASSERT_TRUE(ClientSocket.Send(ServerAddress, Request.GetData(), Request.Num(), 0.0));
	Server.ReceiveUntil(FPlatformTime::Seconds() + 0.1);
	FNetAddress From;
	TArray<uint8> Reply;
	HandshakePacket::FChallenge Challenge;
	ASSERT_TRUE(ReceiveWithin(ClientSocket, From, Reply, 1.0));
	ASSERT_TRUE(HandshakePacket::ParseChallenge(Reply.GetData(), Reply.Num(), Challenge));

	// Its proven response makes a connection only in the frame.
	const TArray<uint8> Response = HandshakePacket::MakeResponse(Challenge);
	ASSERT_TRUE(ClientSocket.Send(ServerAddress, Response.GetData(), Response.Num(), 0.0));
	Server.ReceiveUntil(FPlatformTime::Seconds() + 0.1);
	EXPECT_EQ(Server.GetNumConnections(), 0);
	Server.TickReceive(FPlatformTime::Seconds());
	EXPECT_EQ(Server.GetNumConnections(), 1);

	// A flood over the address's budget is read and dropped between frames, so none of it is left for the frame.
	const int64 RejectedBefore = Server.GetHandshakesRejected();
	constexpr int32 Flood = 3000;
	for (int32 Index = 0; Index < Flood; ++Index)
	{
		const TArray<uint8> Flooding = HandshakePacket::MakeRequest(1000 + Index);
		ClientSocket.Send(ServerAddress, Flooding.GetData(), Flooding.Num(), 0.0);
	}
	Server.ReceiveUntil(FPlatformTime::Seconds() + 0.2);
	// Of 3000 requests at most 20 may go uncounted, so at least 2980 must be rejected. All are
	// sent before the server reads, so any the kernel discards for lack of buffer space would use
	// up the same allowance.
	EXPECT_GE(Server.GetHandshakesRejected() - RejectedBefore, Flood - 20) << "answered within the address's budget, the rest dropped";
	TArray<uint8> Left;
	EXPECT_FALSE(ServerSocket.Receive(From, Left, 0.0)) << "the socket was drained";

	// While a flood keeps coming, the wait lasts until its time, neither less nor much more.
	std::atomic<bool> bFlooding{true};
	// ReceiveUntil blocks this thread, so the flood needs its own. From here until the join only
	// that thread uses ClientSocket. The limit on sends ends the thread even if the flag were
	// never cleared.
	std::thread Flooder([&] {
		const TArray<uint8> Flooding = HandshakePacket::MakeRequest(7);
		for (int32 Sent = 0; Sent < 200000 && bFlooding; ++Sent)
		{
			ClientSocket.Send(ServerAddress, Flooding.GetData(), Flooding.Num(), 0.0);
		}
	});
	const double Start = FPlatformTime::Seconds();
	Server.ReceiveUntil(Start + 0.1);
	const double Waited = FPlatformTime::Seconds() - Start;
	// Cleared before the join, which would otherwise wait for all the remaining sends.
	bFlooding = false;
	Flooder.join();
	EXPECT_GE(Waited, 0.09);
	EXPECT_LT(Waited, 0.5);
}
} // namespace

namespace
{
// Datagrams are read from the kernel in batches and handed out one by one: across batch ends every one arrives, in
// order and whole, and one too large to be ours (sent by a plain socket) is skipped.
TEST(UdpTransportTest, BatchedReadsKeepEveryDatagramInOrder)
{
	FUdpTransport Sender;
	FUdpTransport Receiver;
	ASSERT_TRUE(Sender.Bind(FNetAddress::Loopback(0)));
	ASSERT_TRUE(Receiver.Bind(FNetAddress::Loopback(0)));
	// Three full batches and five more, so the last read from the kernel finds a batch only partly
	// filled.
	constexpr int32 Count = FUdpTransport::ReadBatch * 3 + 5;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Placed right after the first ReadBatch datagrams, where a new batch can begin. A plain
		// socket is needed because the transport's own Send refuses this size.
		if (Index == FUdpTransport::ReadBatch)
		{
			const int Raw = ::socket(AF_INET, SOCK_DGRAM, 0);
			sockaddr_in To{};
			To.sin_family = AF_INET;
			To.sin_port = htons(Receiver.GetLocalAddress().Port);
			To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			const std::string Oversized(INetTransport::MaxDatagramBytes + 100, 'x');
			::sendto(Raw, Oversized.data(), Oversized.size(), 0, reinterpret_cast<sockaddr*>(&To), sizeof(To));
			::close(Raw);
		}
		// Neighbouring datagrams differ in length, from 1 to 200, so a length taken from the wrong
		// slot of a batch would show.
		const TArray<uint8> Payload = MakePayload(Index, 1 + Index % 200);
		ASSERT_TRUE(Sender.Send(Receiver.GetLocalAddress(), Payload.GetData(), Payload.Num(), 0.0));
	}
	FNetAddress From;
	TArray<uint8> Received;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		ASSERT_TRUE(ReceiveWithin(Receiver, From, Received, 2.0)) << Index;
		EXPECT_EQ(Received, MakePayload(Index, 1 + Index % 200)) << Index;
	}
	EXPECT_FALSE(Receiver.Receive(From, Received, 0.0));
}
} // namespace
