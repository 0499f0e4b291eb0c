#include "AccountServiceFixture.h"
#include "SqliteDatabase.h"

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <thread>

namespace AccountServiceTest
{
namespace
{
using FClock = std::chrono::steady_clock;

// A plain TCP connection to the service that sends a TLS record header announcing a long ClientHello, then one
// byte of it at a time: the way a slow client holds a worker without ever completing a request.
class FDribblingClient
{
public:
	// From FromAddress (a loopback address in host order), so that tests can tell one client machine from another.
	explicit FDribblingClient(int Port, uint32_t FromAddress = INADDR_LOOPBACK)
	{
		Socket = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in From{};
		From.sin_family = AF_INET;
		From.sin_addr.s_addr = htonl(FromAddress);
		bConnected = ::bind(Socket, reinterpret_cast<sockaddr*>(&From), sizeof(From)) == 0;
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_port = htons(static_cast<uint16_t>(Port));
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bConnected = bConnected && ::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
		const char RecordHeader[] = {0x16, 0x03, 0x01, 0x02, 0x00};
		bConnected = bConnected && ::send(Socket, RecordHeader, sizeof(RecordHeader), MSG_NOSIGNAL) == sizeof(RecordHeader);
	}
	~FDribblingClient() { ::close(Socket); }
	FDribblingClient(const FDribblingClient&) = delete;
	FDribblingClient& operator=(const FDribblingClient&) = delete;

	bool IsConnected() const { return bConnected; }
	void SendByte() { ::send(Socket, "\x01", 1, MSG_NOSIGNAL); }
	// True once the service has closed its side: a read gives end of file or a reset.
	bool WasClosedByService()
	{
		pollfd Poll{Socket, POLLIN, 0};
		if (::poll(&Poll, 1, 0) <= 0)
		{
			return false;
		}
		char Byte = 0;
		return ::recv(Socket, &Byte, 1, MSG_DONTWAIT) <= 0;
	}

private:
	int Socket = -1;
	bool bConnected = false;
};

// Keeps the clients dribbling for the given time.
void Dribble(std::vector<std::unique_ptr<FDribblingClient>>& Clients, std::chrono::milliseconds Duration)
{
	const FClock::time_point End = FClock::now() + Duration;
	while (FClock::now() < End)
	{
		for (const auto& Client : Clients)
		{
			Client->SendByte();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	}
}

std::string ChunkedLoginRequest(size_t BodyBytes)
{
	const std::string Head = "{\"username\":\"";
	const std::string Tail = "\",\"password\":\"x\"}";
	std::string Body = Head + std::string(BodyBytes - Head.size() - Tail.size(), 'a') + Tail;
	std::string Request = "POST /ostrel/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
						  "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
	constexpr size_t ChunkBytes = 16 * 1024;
	for (size_t Offset = 0; Offset < Body.size(); Offset += ChunkBytes)
	{
		const std::string Chunk = Body.substr(Offset, ChunkBytes);
		char Size[32];
		std::snprintf(Size, sizeof(Size), "%zx\r\n", Chunk.size());
		Request += Size + Chunk + "\r\n";
	}
	return Request + "0\r\n\r\n";
}
} // namespace

TEST_F(AccountServiceTest, ChunkedBodiesAreCountedAgainstTheBodyLimit)
{
	const size_t Limit = 256 * 1024;
	const struct
	{
		size_t BodyBytes;
		const char* StatusLine;
	} Cases[] = {{Limit - 1024, "HTTP/1.1 200"}, {Limit + 32 * 1024, "HTTP/1.1 413"}};
	for (const auto& Case : Cases)
	{
		const std::string Answer = SendRaw(ChunkedLoginRequest(Case.BodyBytes));
		EXPECT_EQ(Answer.rfind(Case.StatusLine, 0), 0u) << Case.BodyBytes << " bytes: " << Answer.substr(0, 200);
	}
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

TEST_F(AccountServiceTest, SlowClientsCannotHoldEveryWorker)
{
	std::vector<std::unique_ptr<FDribblingClient>> Clients;
	for (int Index = 0; Index < 40; ++Index)
	{
		// Each from an address of its own (127.0.0.16 on), so no one address reaches its share of connections.
		Clients.push_back(std::make_unique<FDribblingClient>(Service->Port(), 0x7F000010u + static_cast<uint32_t>(Index)));
		ASSERT_TRUE(Clients.back()->IsConnected());
	}
	Dribble(Clients, std::chrono::milliseconds(600));

	std::thread Dribbler([&Clients] { Dribble(Clients, std::chrono::milliseconds(3000)); });
	const FClock::time_point Start = FClock::now();
	const FReply Health = Get("/ostrel/health");
	const auto Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(FClock::now() - Start);
	Dribbler.join();

	EXPECT_EQ(Health.Status, 200);
	EXPECT_LT(Elapsed.count(), 1000) << "health waited behind the slow clients";
}

// More slow clients from one address than there are workers, each reconnecting as soon as it is cut off: that
// address holds its share of connections and no more, so health probes from elsewhere are answered at once.
TEST_F(AccountServiceTest, SlowClientsOfOneAddressCannotStarveTheOthers)
{
	constexpr uint32_t Crowd = 0x7F000002; // 127.0.0.2
	std::vector<std::unique_ptr<FDribblingClient>> Clients;
	for (int Index = 0; Index < 70; ++Index)
	{
		// Those past the address's share may be cut off before they have sent anything.
		Clients.push_back(std::make_unique<FDribblingClient>(Service->Port(), Crowd));
	}
	int Reconnects = 0;
	const auto KeepUp = [&](std::chrono::milliseconds Duration) {
		const FClock::time_point End = FClock::now() + Duration;
		while (FClock::now() < End)
		{
			for (auto& Client : Clients)
			{
				if (Client->WasClosedByService())
				{
					Client = std::make_unique<FDribblingClient>(Service->Port(), Crowd);
					++Reconnects;
				}
				Client->SendByte();
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
	};
	KeepUp(std::chrono::milliseconds(600));
	std::thread Crowding([&KeepUp] { KeepUp(std::chrono::milliseconds(3000)); });
	int64_t Slowest = 0;
	for (int Probe = 0; Probe < 3; ++Probe)
	{
		const FClock::time_point Start = FClock::now();
		EXPECT_EQ(Get("/ostrel/health").Status, 200) << "probe " << Probe;
		Slowest = std::max<int64_t>(Slowest, std::chrono::duration_cast<std::chrono::milliseconds>(FClock::now() - Start).count());
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	Crowding.join();
	EXPECT_LT(Slowest, 1000) << "a health probe waited behind one address's crowd";
	EXPECT_GT(Reconnects, 0) << "the crowd was cut down to its share";
}

TEST_F(AccountServiceTest, ClientDribblingBytesIsCutOffAtTheRequestDeadline)
{
	StartService([](AccountService::FServiceOptions& Options) { Options.RequestDeadlineMs = 1000; });
	std::vector<std::unique_ptr<FDribblingClient>> Clients;
	Clients.push_back(std::make_unique<FDribblingClient>(Service->Port()));
	ASSERT_TRUE(Clients.back()->IsConnected());

	Dribble(Clients, std::chrono::milliseconds(600));
	EXPECT_FALSE(Clients.back()->WasClosedByService()) << "cut off before its deadline";
	Dribble(Clients, std::chrono::milliseconds(2400));
	EXPECT_TRUE(Clients.back()->WasClosedByService()) << "still held open a second and a half after its deadline";
}

TEST_F(AccountServiceTest, KeptAliveRepliesDoNotWaitForTheDelayedAck)
{
	httplib::SSLClient Client("127.0.0.1", Service->Port());
	Client.set_ca_cert_path(TestCertificates().CaFile.c_str());
	Client.enable_server_certificate_verification(true);
	Client.set_keep_alive(true);
	ASSERT_TRUE(Client.Get("/ostrel/health"));

	// Headers and body leaving in two writes would sit behind the peer's delayed acknowledgement (40 ms here).
	std::vector<long> Milliseconds;
	for (int Index = 0; Index < 4; ++Index)
	{
		const FClock::time_point Start = FClock::now();
		const httplib::Result Result = Client.Get("/ostrel/health");
		Milliseconds.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(FClock::now() - Start).count());
		ASSERT_TRUE(Result);
		EXPECT_EQ(Result->status, 200);
	}
	std::sort(Milliseconds.begin(), Milliseconds.end());
	EXPECT_LT(Milliseconds[Milliseconds.size() / 2], 20);
}

TEST_F(AccountServiceTest, RequestsWithTooManyHeadersAreRefused)
{
	const struct
	{
		int HeaderCount;
		const char* StatusLine;
	} Cases[] = {{90, "HTTP/1.1 200"}, {101, "HTTP/1.1 431"}, {5000, "HTTP/1.1 431"}};
	for (const auto& Case : Cases)
	{
		std::string Request = "GET /ostrel/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
		for (int Index = 0; Index < Case.HeaderCount; ++Index)
		{
			Request += "X-Filler-" + std::to_string(Index) + ": x\r\n";
		}
		const std::string Answer = SendRaw(Request + "\r\n");
		EXPECT_EQ(Answer.rfind(Case.StatusLine, 0), 0u) << Case.HeaderCount << " headers: " << Answer.substr(0, 200);
	}
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

TEST_F(AccountServiceTest, WrongMethodsOnKnownRoutesGetMethodNotAllowed)
{
	const struct
	{
		const char* Method;
		const char* Route;
		const char* Allow;
	} Requests[] = {
		{"GET", "/ostrel/login", "POST"},
		{"POST", "/ostrel/health", "GET"},
		{"PUT", "/ostrel/join", "POST"},
		{"DELETE", "/ostrel/health", "GET"},
	};
	for (const auto& Request : Requests)
	{
		const std::string Answer = SendRaw(std::string(Request.Method) + " " + Request.Route +
			" HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
		EXPECT_EQ(Answer.rfind("HTTP/1.1 405", 0), 0u) << Request.Method << " " << Request.Route << ": " << Answer.substr(0, 200);
		EXPECT_NE(Answer.find(std::string("Allow: ") + Request.Allow + "\r\n"), std::string::npos) << Request.Method << " " << Request.Route;
		EXPECT_NE(Answer.find("That method is not allowed here."), std::string::npos) << Request.Method << " " << Request.Route;
	}
}

TEST_F(AccountServiceTest, ExpiredSessionsArePurgedWhileTheServiceRuns)
{
	CreateAccount("mira");
	for (int Index = 0; Index < 3; ++Index)
	{
		SignIn("mira");
	}
	Clock->AdvanceMs(int64_t(31) * 24 * 3600 * 1000);
	SignIn("mira");

	AccountService::FSqliteDatabase Database(DataDir->Path() / "accounts.sqlite3");
	AccountService::FSqliteStatement Count = Database.Prepare("SELECT COUNT(*) FROM sessions");
	ASSERT_TRUE(Count.Step());
	EXPECT_EQ(Count.ColumnInt64(0), 1) << "the three expired sign-ins are still stored";
}
} // namespace AccountServiceTest

namespace AccountServiceTest
{
TEST_F(AccountServiceTest, RequestFarPastTheSizeLimitsIsCutOffWhileItArrives)
{
	// The cut makes the next write fail with EPIPE, which must not end the test program.
	const auto PreviousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
	// Headers without end, each under the library's line limit, sent in pieces until the service stops taking them.
	const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in Address{};
	Address.sin_family = AF_INET;
	Address.sin_port = htons(static_cast<uint16_t>(Service->Port()));
	Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
	const timeval SendTimeout{5, 0};
	setsockopt(Socket, SOL_SOCKET, SO_SNDTIMEO, &SendTimeout, sizeof(SendTimeout));
	SSL_CTX* Context = SSL_CTX_new(TLS_client_method());
	SSL* Connection = SSL_new(Context);
	SSL_set_fd(Connection, Socket);
	ASSERT_EQ(SSL_connect(Connection), 1);

	std::string Piece = "GET /ostrel/health HTTP/1.1\r\nHost: 127.0.0.1\r\n";
	for (int Index = 0; Piece.size() < 64 * 1024; ++Index)
	{
		Piece += "X-Filler-" + std::to_string(Index) + ": " + std::string(100, 'x') + "\r\n";
	}
	size_t Sent = 0;
	constexpr size_t GiveUpAfter = 64u * 1024 * 1024;
	while (Sent < GiveUpAfter && SSL_write(Connection, Piece.data(), static_cast<int>(Piece.size())) > 0)
	{
		Sent += Piece.size();
	}
	SSL_free(Connection);
	SSL_CTX_free(Context);
	::close(Socket);

	std::signal(SIGPIPE, PreviousPipeHandler);

	EXPECT_LT(Sent, 8u * 1024 * 1024) << "the service kept reading headers";
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}
} // namespace AccountServiceTest
