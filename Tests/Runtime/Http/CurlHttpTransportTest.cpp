/*
 * Checks the HTTP module end to end over real loopback sockets, covering trust, host names, time
 * limits, cancelling, size limits, verbs, redirects and connection reuse. Two small servers run on
 * their own threads. One is routed and can hold back its /slow reply, while the other drops
 * kept-alive connections on purpose. A test starts a server, sets the module's trust or limits,
 * sends a request, then ticks the manager on the test thread until the completion log fills. Time
 * here is wall-clock time, so waits have bounds. Tests with kept-alive connections drop the
 * client's pool before their server goes out of scope, because the server's destructor joins its
 * thread.
 */
#include "HttpTestSupport.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace HttpTest;

namespace
{
// 65536 bytes, which is over the 16 KiB limit and under the default one in
// ResponsesLargerThanTheLimitFail, so the same body fails once and arrives whole once.
const std::string BigBody(64 * 1024, 'b');

// A small loopback server (HTTPS when given a certificate folder of Scripts/make-test-certs) on its own thread.
class FLoopbackServer
{
public:
	// Without bKeepAlive every connection carries one request, so stopping never waits out an idle kept-alive one.
	FLoopbackServer(const std::string& InHost, const std::filesystem::path* CertificateDir, bool bKeepAlive = false,
		int KeepAliveTimeoutSeconds = 5)
		: Host(InHost)
	{
		if (CertificateDir)
		{
			Server = std::make_unique<httplib::SSLServer>(
				(*CertificateDir / "server.crt").c_str(), (*CertificateDir / "server.key").c_str());
			Scheme = "https";
		}
		else
		{
			Server = std::make_unique<httplib::Server>();
		}
		// With a maximum of 1 the server closes the connection after its first reply. With 100 a
		// test can send several requests over one connection.
		Server->set_keep_alive_max_count(bKeepAlive ? 100 : 1);
		Server->set_keep_alive_timeout(KeepAliveTimeoutSeconds);
		AddRoutes();
		// Binding happens before the thread starts, so Port is already fixed when URL() is called.
		// A failed bind leaves Port at or below zero, no thread is started and IsRunning() reports
		// false.
		Port = Server->bind_to_any_port(Host);
		if (Port > 0)
		{
			Thread = std::thread([this] { Server->listen_after_bind(); });
			// Waits up to about a second (500 rounds of 2 ms) for the listening loop to come up.
			// Running out of rounds is not an error here; the tests find out through IsRunning().
			for (int Wait = 0; Wait < 500 && !Server->is_running(); ++Wait)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}
	}

	~FLoopbackServer()
	{
		// A /slow handler may still be waiting on the condition. Releasing it first keeps the join
		// below from lasting as long as that handler's 5 s wait.
		ReleaseSlowReplies();
		Server->stop();
		// Not joinable when the bind failed. Otherwise the join must come before the members go,
		// as the handlers use the mutex, the condition and the counter of this object.
		if (Thread.joinable())
		{
			Thread.join();
		}
	}

	// Tests assert this before using URL(). It covers a failed bind, a TLS server that could not
	// load its certificate or key, and a loop that did not start in time.
	bool IsRunning() const { return Port > 0 && Server->is_valid() && Server->is_running(); }
	FString URL(const std::string& Path) const
	{
		return FString::FromUtf8(Scheme + "://" + Host + ":" + std::to_string(Port) + Path);
	}

	// Lets waiting /slow handlers answer. The flag is never set back, so later /slow requests on
	// this server are answered without waiting. Calling it twice is harmless, and the destructor
	// does so after a test's own call.
	void ReleaseSlowReplies()
	{
		{
			// The flag changes under the mutex that the waiting handler holds while it tests the
			// flag, so the notification cannot fall between that test and the start of its wait.
			const std::lock_guard<std::mutex> Lock(SlowMutex);
			bSlowReleased = true;
		}
		SlowReleased.notify_all();
	}

	// Raised on the server's threads and read on the test's thread, hence atomic.
	std::atomic<int> SlowRequestsSeen{0};

private:
	void AddRoutes()
	{
		Server->Get("/health", [](const httplib::Request&, httplib::Response& Reply) {
			Reply.set_header("X-Service", "loopback");
			Reply.set_content("{\"online\":true,\"joining_enabled\":true,\"message\":\"ok\"}", "application/json");
		});
		Server->Get("/big", [](const httplib::Request&, httplib::Response& Reply) { Reply.set_content(BigBody, "text/plain"); });
		// Redirects to a route that exists, so a client that followed it would come back with a
		// 200 instead of the redirect.
		Server->Get("/moved", [](const httplib::Request&, httplib::Response& Reply) { Reply.set_redirect("/health"); });
		Server->Get("/slow", [this](const httplib::Request&, httplib::Response& Reply) {
			// Counted before the wait, so a test can tell that the request has reached the server
			// while its reply is still held back.
			++SlowRequestsSeen;
			std::unique_lock<std::mutex> Lock(SlowMutex);
			// Ends when the flag is set or after 5 s, whichever comes first, and "late" is sent in
			// both cases. Time limits tested against this route must therefore stay well under 5
			// s.
			SlowReleased.wait_for(Lock, std::chrono::seconds(5), [this] { return bSlowReleased; });
			Reply.set_content("late", "text/plain");
		});
		// Sends the request's own parts back as reply headers and body, so a test can compare what
		// arrived with what it sent. It captures nothing, so the copies kept by the routes do not
		// depend on this function's locals.
		const auto Echo = [](const httplib::Request& Request, httplib::Response& Reply) {
			const auto HeaderOrNone = [&](const char* Name) {
				return Request.has_header(Name) ? Request.get_header_value(Name) : std::string("<none>");
			};
			Reply.set_header("X-Echo-Method", Request.method);
			Reply.set_header("X-Echo-Content-Type", HeaderOrNone("Content-Type"));
			Reply.set_header("X-Echo-Authorization", HeaderOrNone("Authorization"));
			Reply.set_header("X-Echo-Expect", HeaderOrNone("Expect"));
			Reply.set_content(Request.body, "application/octet-stream");
			// A status other than the usual 200, so the test also sees that the server's own code
			// is passed on.
			Reply.status = 201;
		};
		Server->Get("/echo", Echo);
		Server->Post("/echo", Echo);
		Server->Put("/echo", Echo);
		Server->Patch("/echo", Echo);
		Server->Delete("/echo", Echo);
	}

	std::string Host;
	std::string Scheme = "http";
	std::unique_ptr<httplib::Server> Server;
	int Port = -1;
	std::thread Thread;
	// Guards bSlowReleased, which the test's thread writes and the /slow handlers read.
	std::mutex SlowMutex;
	std::condition_variable SlowReleased;
	bool bSlowReleased = false;
};

// A server on loopback that answers the first request of each connection and keeps it open, then closes it on the
// next request without a reply: a kept-alive connection dying just as the client reuses it. Plain HTTP, or TLS
// when given a certificate folder of Scripts/make-test-certs.
class FDroppingServer
{
public:
	explicit FDroppingServer(const std::filesystem::path* CertificateDir = nullptr)
	{
		// Tls stays null for plain HTTP, and that null is what URL() and Serve() go by when they
		// choose between the two.
		if (CertificateDir)
		{
			Tls = SSL_CTX_new(TLS_server_method());
			SSL_CTX_use_certificate_chain_file(Tls, (*CertificateDir / "server.crt").c_str());
			SSL_CTX_use_PrivateKey_file(Tls, (*CertificateDir / "server.key").c_str(), SSL_FILETYPE_PEM);
		}
		Listener = ::socket(AF_INET, SOCK_STREAM, 0);
		// Zeroed, so the port is 0 and the system picks a free one. getsockname then reads the
		// chosen port back into the same structure.
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t Length = sizeof(Address);
		if (::bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0 && ::listen(Listener, 8) == 0 &&
			::getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
		{
			Port = ntohs(Address.sin_port);
			Thread = std::thread([this] { Serve(); });
		}
	}
	// Shutting the listener down makes a blocked accept fail, which ends Serve(). If Serve() is
	// instead reading from a client, the join waits until that client closes, so tests drop their
	// pooled connections first. The context is freed after the join, since Serve() creates its SSL
	// objects from it; freeing a null one does nothing.
	~FDroppingServer()
	{
		::shutdown(Listener, SHUT_RDWR);
		::close(Listener);
		if (Thread.joinable())
		{
			Thread.join();
		}
		SSL_CTX_free(Tls);
	}

	FString URL() const
	{
		return FString::FromUtf8(std::string(Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port) + "/health");
	}
	// Accepted connections, counted before any handshake or request. Serve() writes it on its own
	// thread while the test reads it.
	std::atomic<int> Connections{0};

private:
	// One connection's reads and writes, through TLS or not.
	struct FStream
	{
		// Borrowed, like Ssl below: Serve() opens and closes both, and copying or dropping an
		// FStream releases nothing.
		int Socket = -1;
		SSL* Ssl = nullptr;

		// Both branches give a positive byte count on success and zero or less on close or error,
		// so ReadRequest() needs one check for the two.
		int Read(char* Buffer, int Size) { return Ssl ? SSL_read(Ssl, Buffer, Size) : static_cast<int>(::recv(Socket, Buffer, Size, 0)); }
		bool Write(const std::string& Text)
		{
			// MSG_NOSIGNAL makes a plain send to a peer that has gone return an error instead of
			// raising SIGPIPE, which would end the test process.
			return Ssl ? SSL_write(Ssl, Text.data(), static_cast<int>(Text.size())) > 0
					   : ::send(Socket, Text.data(), Text.size(), MSG_NOSIGNAL) > 0;
		}
		// Reads up to the end of one request's headers; false when the peer closed first.
		bool ReadRequest()
		{
			// Kept across reads, so a blank line split between two of them is still found. It is
			// local to one call: body bytes that came along with the headers are dropped with it,
			// and body bytes that come later are simply read ahead of the next request's headers.
			std::string Received;
			char Buffer[1024];
			while (Received.find("\r\n\r\n") == std::string::npos)
			{
				// The local variable hides the method of the same name, so the call has to go
				// through this.
				const int Read = this->Read(Buffer, sizeof(Buffer));
				if (Read <= 0)
				{
					return false;
				}
				Received.append(Buffer, static_cast<size_t>(Read));
			}
			return true;
		}
	};

	// Handles one connection at a time; a further client waits in the listen queue until the
	// current one is closed. The loop ends when accept fails, which the destructor brings about.
	void Serve()
	{
		for (;;)
		{
			FStream Stream;
			Stream.Socket = ::accept(Listener, nullptr, nullptr);
			if (Stream.Socket < 0)
			{
				return;
			}
			++Connections;
			if (Tls)
			{
				Stream.Ssl = SSL_new(Tls);
				SSL_set_fd(Stream.Ssl, Stream.Socket);
			}
			// The length matches the two bytes of "{}" and there is no "Connection: close", so an
			// HTTP/1.1 client takes the reply as complete and keeps the connection for its next
			// request.
			const std::string Reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
			// Handshake, first request and first reply must succeed in this order; a failure in
			// one skips the rest and goes straight to closing.
			if ((!Stream.Ssl || SSL_accept(Stream.Ssl) == 1) && Stream.ReadRequest() && Stream.Write(Reply))
			{
				// Waits for the next request and leaves it unanswered. The result is not needed,
				// as the connection is closed whether a request came or the client left.
				Stream.ReadRequest();
			}
			// Does nothing for a plain connection, where Ssl is null. SSL_set_fd does not hand
			// over the socket, so it is closed separately, after the SSL object that uses it.
			SSL_free(Stream.Ssl);
			::close(Stream.Socket);
		}
	}

	SSL_CTX* Tls = nullptr;
	int Listener = -1;
	int Port = 0;
	std::thread Thread;
};

// Ticks the manager, as the game's frames do, until the completion ran or a generous wall-clock bound passed.
bool PumpUntilDone(const FCompletionLog& Done, double MaxSeconds = 10.0)
{
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(MaxSeconds);
	while (Done.Calls == 0 && std::chrono::steady_clock::now() < Deadline)
	{
		TickHttp();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return Done.Calls > 0;
}

// Keeps ticking for a fixed wall-clock time. Tests use it to show that nothing more arrives, or to
// let a connection sit idle while the manager goes on running.
void PumpFor(double Seconds)
{
	const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
	while (std::chrono::steady_clock::now() < End)
	{
		TickHttp();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

// Closes the client's pooled connections, so a kept-alive server can stop at once.
void DropPooledConnections()
{
	FHttpModule::Get().SetTransport(nullptr);
}

// The quotes keep a path with spaces in one argument. The script's output is thrown away, so its
// exit status is the one sign of failure.
bool MakeTestCertificates(const std::filesystem::path& Dir)
{
	const std::string Command =
		"bash '" + std::string(OSTREL_SOURCE_ROOT) + "/Scripts/make-test-certs' '" + Dir.string() + "' >/dev/null 2>&1";
	return std::system(Command.c_str()) == 0;
}
} // namespace

// Real sockets on loopback. Two throw-away authorities: the servers' own ("trusted") and an unrelated one ("other").
class FLoopbackHttpTest : public FHttpModuleTestBase
{
protected:
	// Runs once for all tests here, so the certificates are made a single time and shared. The
	// outcome is stored and checked in SetUp(), which makes each test fail with a clear message
	// when the script did not work.
	static void SetUpTestSuite()
	{
		Certificates = std::make_unique<PlatformTest::FScopedTempDir>();
		bCertificatesMade = Certificates->IsValid() && MakeTestCertificates(Certificates->Native() / "trusted") &&
							MakeTestCertificates(Certificates->Native() / "other");
	}
	static void TearDownTestSuite() { Certificates.reset(); }

	void SetUp() override
	{
		FHttpModuleTestBase::SetUp();
		// A fatal failure in SetUp() keeps the test body from running, so no test starts a server
		// with missing certificate files.
		ASSERT_TRUE(bCertificatesMade) << "Scripts/make-test-certs failed";
	}

	static std::filesystem::path CertificateDir(const char* Name) { return Certificates->Native() / Name; }
	static FString CaFile(const char* Name) { return FString::FromUtf8((CertificateDir(Name) / "ca.crt").string()); }

	static std::unique_ptr<PlatformTest::FScopedTempDir> Certificates;
	static bool bCertificatesMade;
};

std::unique_ptr<PlatformTest::FScopedTempDir> FLoopbackHttpTest::Certificates;
bool FLoopbackHttpTest::bCertificatesMade = false;

TEST_F(FLoopbackHttpTest, HttpsHealthAnswersWithTheTestCaTrusted)
{
	const std::filesystem::path Trusted = CertificateDir("trusted");
	FLoopbackServer Server("127.0.0.1", &Trusted);
	ASSERT_TRUE(Server.IsRunning());
	FHttpModule::Get().SetExtraCaFile(CaFile("trusted"));

	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/health"));
	Request->SetHeader(TEXT("Accept"), TEXT("application/json"));
	Request->SetTimeout(10.0f);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntilDone(*Done));

	ASSERT_TRUE(Done->bConnected);
	ASSERT_TRUE(Done->Response.IsValid());
	EXPECT_EQ(Done->Response->GetResponseCode(), 200);
	EXPECT_EQ(Utf8(Done->Response->GetContentAsString()), "{\"online\":true,\"joining_enabled\":true,\"message\":\"ok\"}");
	EXPECT_EQ(Utf8(Done->Response->GetContentType()), "application/json");
	// The server sends "X-Service"; asking in lower case shows that header names are matched
	// without regard to case.
	EXPECT_EQ(Utf8(Done->Response->GetHeader(TEXT("x-service"))), "loopback");
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Succeeded);
}

TEST_F(FLoopbackHttpTest, HttpsFailsUnlessTheServersAuthorityIsTrusted)
{
	const std::filesystem::path Trusted = CertificateDir("trusted");
	// Kept alive, so a connection verified under one trust setting is there to be wrongly reused under the next.
	FLoopbackServer Server("127.0.0.1", &Trusted, true);
	ASSERT_TRUE(Server.IsRunning());
	struct FTrustCase
	{
		const char* Name;
		FString ExtraCaFile;
	};
	// Each case must still start and complete, even with a CA file that does not exist: bad trust
	// shows up as a ConnectionError, not as a refused start.
	const FTrustCase Cases[] = {
		{"another CA", CaFile("other")},
		{"system CAs only", FString()},
		{"unreadable CA file", FString::FromUtf8((CertificateDir("trusted") / "missing.crt").string())},
		// The trusted CA first, so a pooled connection or cached store that kept it would let the later cases pass.
		{"the trusted CA", CaFile("trusted")},
		{"another CA after the trusted one", CaFile("other")},
	};
	for (const FTrustCase& Case : Cases)
	{
		FHttpModule::Get().SetExtraCaFile(Case.ExtraCaFile);
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/health"));
		Request->SetTimeout(10.0f);
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		ASSERT_TRUE(Request->ProcessRequest()) << Case.Name;
		ASSERT_TRUE(PumpUntilDone(*Done)) << Case.Name;
		// Derived from the path instead of being stored per case, so it is true just for "the
		// trusted CA". The comparison is case-sensitive because these are file paths.
		const bool bShouldConnect = Case.ExtraCaFile.Equals(CaFile("trusted"), ESearchCase::CaseSensitive);
		EXPECT_EQ(Done->bConnected, bShouldConnect) << Case.Name;
		EXPECT_EQ(Done->Response.IsValid(), bShouldConnect) << Case.Name;
		EXPECT_EQ(Request->GetFailureReason(), bShouldConnect ? EHttpFailureReason::None : EHttpFailureReason::ConnectionError)
			<< Case.Name;
	}
	DropPooledConnections();
}

TEST_F(FLoopbackHttpTest, HttpsFailsWhenTheCertificateNamesAnotherHost)
{
	// The certificate is for 127.0.0.1, ::1 and localhost; 127.0.0.2 is loopback too, but not named in it.
	const std::filesystem::path Trusted = CertificateDir("trusted");
	FLoopbackServer Server("127.0.0.2", &Trusted);
	ASSERT_TRUE(Server.IsRunning());
	// The issuing authority is trusted here, which leaves the host name as the reason for the
	// failure.
	FHttpModule::Get().SetExtraCaFile(CaFile("trusted"));
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/health"));
	Request->SetTimeout(10.0f);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntilDone(*Done));
	EXPECT_FALSE(Done->bConnected);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::ConnectionError);
}

TEST_F(FLoopbackHttpTest, ReplyThatNeverComesEndsNotConnectedAtTheTimeLimit)
{
	const std::filesystem::path Trusted = CertificateDir("trusted");
	FLoopbackServer Server("127.0.0.1", &Trusted);
	ASSERT_TRUE(Server.IsRunning());
	FHttpModule::Get().SetExtraCaFile(CaFile("trusted"));
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/slow"));
	Request->SetTimeout(0.3f);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	// The 5 s bound is far above the 0.3 s limit, so a limit that does not work fails the test
	// instead of hanging it.
	ASSERT_TRUE(PumpUntilDone(*Done, 5.0));
	// Proves that the request reached the handler, so the time ran out while waiting for the reply
	// and not while connecting.
	EXPECT_EQ(Server.SlowRequestsSeen.load(), 1);
	EXPECT_FALSE(Done->bConnected);
	EXPECT_FALSE(Done->Response.IsValid());
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::TimedOut);
	EXPECT_GE(Request->GetElapsedTime(), 0.3f);
	// Well under the 5 s for which /slow holds its reply, so it was the time limit that ended the
	// request and not the late answer.
	EXPECT_LT(Request->GetElapsedTime(), 3.0f);
	// A few more ticks show that the completion is not run a second time.
	PumpFor(0.05);
	EXPECT_EQ(Done->Calls, 1);
}

TEST_F(FLoopbackHttpTest, CancelledRequestNeverCompletes)
{
	const std::filesystem::path Trusted = CertificateDir("trusted");
	FLoopbackServer Server("127.0.0.1", &Trusted);
	ASSERT_TRUE(Server.IsRunning());
	FHttpModule::Get().SetExtraCaFile(CaFile("trusted"));
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/slow"));
	Request->SetTimeout(2.0f);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	// Ticks until the handler has the request, so the cancel meets an exchange under way and not
	// one still waiting to be sent.
	while (Server.SlowRequestsSeen.load() == 0 && std::chrono::steady_clock::now() < Deadline)
	{
		TickHttp();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_EQ(Server.SlowRequestsSeen.load(), 1);
	Request->CancelRequest();
	// The reply is released now; neither it nor the time limit may reach the caller.
	Server.ReleaseSlowReplies();
	PumpFor(0.3);
	EXPECT_EQ(Done->Calls, 0);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);
	EXPECT_EQ(FHttpModule::Get().GetHttpManager().GetNumRequestsInFlight(), 0);
}

TEST_F(FLoopbackHttpTest, ResponsesLargerThanTheLimitFail)
{
	FLoopbackServer Server("127.0.0.1", nullptr);
	ASSERT_TRUE(Server.IsRunning());
	struct FLimitCase
	{
		int64 MaxBytes;
		bool bExpectConnected;
	};
	// The 65536-byte body is over the first limit of 16384 bytes and must fail with reason Other,
	// which sets it apart from connection errors and time-outs. Under the default limit it must
	// arrive complete.
	const FLimitCase Cases[] = {{16 * 1024, false}, {FHttpModule::DefaultMaxResponseSizeBytes, true}};
	for (const FLimitCase& Case : Cases)
	{
		FHttpModule::Get().SetMaxResponseSize(Case.MaxBytes);
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/big"));
		Request->SetTimeout(10.0f);
		uint64 LastReceived = 0;
		Request->OnRequestProgress64().BindLambda([&](FHttpRequestPtr, uint64, uint64 Received) { LastReceived = Received; });
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntilDone(*Done));
		EXPECT_EQ(Done->bConnected, Case.bExpectConnected) << Case.MaxBytes;
		if (Case.bExpectConnected)
		{
			ASSERT_TRUE(Done->Response.IsValid());
			EXPECT_EQ(BytesToString(Done->Response->GetContent()), BigBody);
			// The last progress report must give the whole body, 65536 bytes, and not stop at an
			// earlier chunk.
			EXPECT_EQ(LastReceived, BigBody.size());
		}
		else
		{
			EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Other);
		}
	}
}

TEST_F(FLoopbackHttpTest, PlainHttpCarriesVerbsHeadersAndBodiesBothWays)
{
	FLoopbackServer Server("127.0.0.1", nullptr);
	ASSERT_TRUE(Server.IsRunning());
	struct FVerbCase
	{
		const TCHAR* Verb;
		const char* Body;
		const TCHAR* ContentType;
		const char* ExpectedContentType;
	};
	// The first body holds a letter that takes two bytes in UTF-8. It goes through FString and
	// back, so comparing the echoed bytes with the original shows that the encoding survives the
	// trip.
	const FVerbCase Cases[] = {
		{TEXT("POST"), "{\"username\":\"J\xC3\xB8rn\",\"password\":\"p w\"}", TEXT("application/json"), "application/json"},
		// A body without a content type goes without one: no form type of the library's own.
		{TEXT("POST"), "", nullptr, "<none>"},
		{TEXT("PUT"), "revision=3", TEXT("text/plain"), "text/plain"},
		{TEXT("PATCH"), "x", TEXT("text/plain"), "text/plain"},
		{TEXT("DELETE"), "", nullptr, "<none>"},
		{TEXT("GET"), "", nullptr, "<none>"},
	};
	for (const FVerbCase& Case : Cases)
	{
		FHttpRequestRef Request = MakeRequest(Case.Verb, Server.URL("/echo"));
		Request->SetTimeout(10.0f);
		Request->SetHeader(TEXT("Authorization"), TEXT("Bearer abc.def"));
		// Left unset when the case has none, since setting an empty value would be a different
		// request from the one being tested.
		if (Case.ContentType)
		{
			Request->SetHeader(TEXT("Content-Type"), Case.ContentType);
		}
		Request->SetContentAsString(FString::FromUtf8(Case.Body));
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		ASSERT_TRUE(Request->ProcessRequest()) << Utf8(Case.Verb);
		ASSERT_TRUE(PumpUntilDone(*Done)) << Utf8(Case.Verb);
		ASSERT_TRUE(Done->bConnected) << Utf8(Case.Verb);
		const FHttpResponsePtr Response = Done->Response;
		EXPECT_EQ(Response->GetResponseCode(), 201);
		EXPECT_EQ(Utf8(Response->GetHeader(TEXT("X-Echo-Method"))), Utf8(Case.Verb));
		EXPECT_EQ(Utf8(Response->GetHeader(TEXT("X-Echo-Content-Type"))), Case.ExpectedContentType) << Utf8(Case.Verb);
		EXPECT_EQ(Utf8(Response->GetHeader(TEXT("X-Echo-Authorization"))), "Bearer abc.def");
		// No Expect header may be added by the client on its own, as a request carrying one can be
		// held up waiting for an interim reply.
		EXPECT_EQ(Utf8(Response->GetHeader(TEXT("X-Echo-Expect"))), "<none>");
		EXPECT_EQ(BytesToString(Response->GetContent()), Case.Body) << Utf8(Case.Verb);
	}
}

TEST_F(FLoopbackHttpTest, RedirectsReachTheCallerInsteadOfBeingFollowed)
{
	FLoopbackServer Server("127.0.0.1", nullptr);
	ASSERT_TRUE(Server.IsRunning());
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/moved"));
	Request->SetTimeout(10.0f);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntilDone(*Done));
	ASSERT_TRUE(Done->bConnected);
	// Following the redirect would have given the 200 of /health, so the 302 and its untouched
	// Location show that the caller gets to decide.
	EXPECT_EQ(Done->Response->GetResponseCode(), 302);
	EXPECT_EQ(Utf8(Done->Response->GetHeader(TEXT("Location"))), "/health");
}

TEST_F(FLoopbackHttpTest, NothingListeningEndsNotConnected)
{
	FString URL;
	{
		// The server lives just long enough to get a port. Its destructor has stopped it by the
		// end of this block, so the URL points to a port that was in use a moment ago and now
		// refuses connections.
		FLoopbackServer Closed("127.0.0.1", nullptr);
		ASSERT_TRUE(Closed.IsRunning());
		URL = Closed.URL("/health");
	}
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), URL);
	Request->SetTimeout(10.0f);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntilDone(*Done));
	EXPECT_FALSE(Done->bConnected);
	EXPECT_FALSE(Done->Response.IsValid());
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::ConnectionError);
	// Half of the 10 s limit, so the failure came from the refused connection and not from waiting
	// until the time ran out.
	EXPECT_LT(Request->GetElapsedTime(), 5.0f);
}

TEST_F(FLoopbackHttpTest, TrustChangedWhileARequestIsInFlightAppliesToTheNextRequest)
{
	const std::filesystem::path Trusted = CertificateDir("trusted");
	FLoopbackServer Server("127.0.0.1", &Trusted, true);
	ASSERT_TRUE(Server.IsRunning());
	FHttpModule::Get().SetExtraCaFile(CaFile("trusted"));

	// Keeps the transport busy, so its pool of verified connections cannot simply be thrown away.
	FHttpRequestRef Slow = MakeRequest(TEXT("GET"), Server.URL("/slow"));
	Slow->SetTimeout(5.0f);
	const TSharedRef<FCompletionLog> SlowDone = RecordCompletion(*Slow);
	ASSERT_TRUE(Slow->ProcessRequest());
	// Leaves a second verified connection idle in the pool.
	FHttpRequestRef Healthy = MakeRequest(TEXT("GET"), Server.URL("/health"));
	Healthy->SetTimeout(10.0f);
	const TSharedRef<FCompletionLog> HealthyDone = RecordCompletion(*Healthy);
	ASSERT_TRUE(Healthy->ProcessRequest());
	ASSERT_TRUE(PumpUntilDone(*HealthyDone));
	ASSERT_TRUE(HealthyDone->bConnected);

	FHttpModule::Get().SetExtraCaFile(CaFile("other"));
	FHttpRequestRef Distrusted = MakeRequest(TEXT("GET"), Server.URL("/health"));
	Distrusted->SetTimeout(10.0f);
	const TSharedRef<FCompletionLog> DistrustedDone = RecordCompletion(*Distrusted);
	ASSERT_TRUE(Distrusted->ProcessRequest());
	ASSERT_TRUE(PumpUntilDone(*DistrustedDone));
	// The idle connection left by Healthy would have answered this request. Failing shows that it
	// was checked against the new authority.
	EXPECT_FALSE(DistrustedDone->bConnected);
	// Slow is still waiting, so the trust did change while a request was in flight. Otherwise the
	// test would not show what its name says.
	EXPECT_EQ(SlowDone->Calls, 0);

	Server.ReleaseSlowReplies();
	ASSERT_TRUE(PumpUntilDone(*SlowDone));
	// The request that began under the old trust is allowed to finish; the change must not cut it
	// off.
	EXPECT_TRUE(SlowDone->bConnected);
	DropPooledConnections();
}

TEST_F(FLoopbackHttpTest, RequestOnAReusedConnectionThatDiesUnansweredIsRetriedOnAFreshOne)
{
	const std::filesystem::path Trusted = CertificateDir("trusted");
	for (const bool bTls : {false, true})
	{
		FDroppingServer Server(bTls ? &Trusted : nullptr);
		// The empty path for the plain round clears any extra authority.
		FHttpModule::Get().SetExtraCaFile(bTls ? CaFile("trusted") : FString());
		for (int Index = 0; Index < 3; ++Index)
		{
			FHttpRequestRef Request = MakeRequest(TEXT("POST"), Server.URL());
			Request->SetContentAsString(TEXT("{\"join\":true}"));
			const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
			ASSERT_TRUE(Request->ProcessRequest());
			ASSERT_TRUE(PumpUntilDone(*Done, 5.0));
			EXPECT_TRUE(Done->bConnected) << (bTls ? "https" : "http") << " request " << Index << ": "
										  << Utf8(FString(LexToString(Request->GetFailureReason())));
			ASSERT_TRUE(Done->Response.IsValid()) << Index;
			EXPECT_EQ(Done->Response->GetResponseCode(), 200) << Index;
		}
		// Request 0 opens the first connection. Request 1 reuses it, loses it and is sent again on
		// a second; request 2 does the same with the second and ends on a third. One connection
		// plus two retries makes 3.
		EXPECT_EQ(Server.Connections.load(), 3) << (bTls ? "https" : "http");
		// The server is still reading from the third connection at this point. Closing it from the
		// client's side lets Serve() move on, so the destructor's join at the end of this round
		// can return.
		DropPooledConnections();
	}
}

TEST_F(FLoopbackHttpTest, ConnectionsIdleLongerThanTheServiceKeepAliveAreNotReused)
{
	// The account service closes connections idle for 2 s.
	const std::filesystem::path Trusted = CertificateDir("trusted");
	// The last argument is the server's keep-alive time in seconds, shorter than the default of 5.
	FLoopbackServer Server("127.0.0.1", &Trusted, true, 2);
	ASSERT_TRUE(Server.IsRunning());
	FHttpModule::Get().SetExtraCaFile(CaFile("trusted"));
	for (int Index = 0; Index < 3; ++Index)
	{
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.URL("/health"));
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntilDone(*Done, 5.0));
		EXPECT_TRUE(Done->bConnected) << "request " << Index << ": " << Utf8(FString(LexToString(Request->GetFailureReason())));
		// 2.2 s is past the server's 2 s, so the next request finds that the server has given up
		// the previous connection and must succeed on another one.
		PumpFor(2.2);
	}
	DropPooledConnections();
}
