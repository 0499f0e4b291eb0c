/*
 * Checks that the account service keeps its data across a restart and that bad input gets a clear
 * refusal without bringing it down. The tests send their requests through the fixture's helpers,
 * from ordinary posts down to raw bytes on a socket. Those that send bad input finish by asking
 * /ostrel/health for a 200, which shows that the same service is still answering.
 */
#include "AccountServiceFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace AccountServiceTest
{
using AccountService::BoolField;
using AccountService::IntegralField;

namespace
{
// Routes that must refuse a malformed body with 400; a new route that reads a JSON body belongs
// here too.
const char* const JsonRoutes[] = {"/ostrel/login", "/ostrel/login/start", "/ostrel/login/poll", "/ostrel/join/redeem",
	"/ostrel/validate", "/ostrel/profile", "/ostrel/save", "/ostrel/death"};

// DeeplyNested(2) gives {"a":[[]]}: valid JSON whose only fault is its depth.
std::string DeeplyNested(int Depth)
{
	return "{\"a\":" + std::string(Depth, '[') + std::string(Depth, ']') + "}";
}
} // namespace

TEST_F(AccountServiceTest, RestartOnTheSameFolderKeepsAccountsSessionsAndProgress)
{
	AccountService::FAccount Account;
	const std::string ServerSession = AdmitPlayer("mira", &Account);
	const std::string SignInToken = SignIn("mira");
	// Revision 3 is what the older save at the end is measured against.
	const FJson Save{{"account_id", Account.AccountId}, {"last_level_id", "Level2"}, {"life_id", 1}, {"stamina", 42},
		{"sanity", 17.25}, {"inventory", FJson::array()}, {"checkpoint", nullptr}, {"revision", 3}};
	ASSERT_EQ(PostServer("/ostrel/save", Save).Status, 200);

	StopService();
	StartService();

	EXPECT_FALSE(SignIn("mira").empty());
	// This token was issued before the restart, so a 32-byte key shows that the session itself was
	// kept and not only the account.
	EXPECT_EQ(Join(SignInToken).Key.size(), 32u);
	EXPECT_EQ(BoolField(PostServer("/ostrel/validate", FJson{{"authtoken", ServerSession}}).Json, "valid"), true);
	const FReply Profile = PostServer("/ostrel/profile", FJson{{"authtoken", ServerSession}, {"account_id", Account.AccountId}});
	ASSERT_EQ(Profile.Status, 200) << Profile.Body;
	EXPECT_EQ(Profile.String("last_level_id"), "Level2");
	EXPECT_EQ(IntegralField(Profile.Json, "revision", 0, 100), 3);
	EXPECT_EQ(IntegralField(Profile.Json, "stamina", 0, 100), 42);
	// 17.25 has an exact binary form, so comparing with == is reliable here.
	EXPECT_EQ(Profile.Json["sanity"], 17.25);
	// The stored revision still guards against older saves after the restart.
	FJson Older = Save;
	// 2 is below the stored 3, so the save conflicts and gets 409.
	Older["revision"] = 2;
	EXPECT_EQ(PostServer("/ostrel/save", Older).Status, 409);
}

TEST_F(AccountServiceTest, MalformedJsonBodiesGetBadRequest)
{
	// The three zero bytes need an explicit length, or the string would end at the first one. The
	// deepest body is 5 + 200000 + 1 = 200006 bytes, still under the 262144-byte limit, so it is
	// refused for its depth with 400 and not for its size with 413.
	const std::string Bodies[] = {
		"",
		"{",
		"{\"username\":",
		"[]",
		"\"text\"",
		"null",
		"42",
		"{\"a\":1}}",
		"{'single':'quotes'}",
		std::string("{\"a\":\"\xff\xfe\"}"),
		std::string("\0\0\0", 3),
		DeeplyNested(100),
		DeeplyNested(100000),
	};
	// Sent to every route, so that a missing key cannot be the reason for a refusal where one is
	// required.
	const FHeaders ServerKey = {{"X-Server-Key", TestServerKey}};
	for (const char* Route : JsonRoutes)
	{
		for (size_t Index = 0; Index < std::size(Bodies); ++Index)
		{
			const FReply Reply = Post(Route, Bodies[Index], ServerKey);
			EXPECT_EQ(Reply.Status, 400) << Route << " body " << Index;
			EXPECT_FALSE(Reply.String("reason").empty()) << Route << " body " << Index;
		}
	}
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

TEST_F(AccountServiceTest, OversizedBodiesAreRefusedWithoutHarm)
{
	// 307230 bytes in all: past the limit of 262144, but within the further 1 MiB the service
	// drains. The client can therefore send it whole and still read the answer.
	const std::string Huge = "{\"username\":\"" + std::string(300 * 1024, 'a') + "\",\"password\":\"x\"}";

	const FReply Reply = Post("/ostrel/login", Huge);

	// Checked first, because a dropped connection would otherwise show only as status 0.
	ASSERT_TRUE(Reply.bConnected);
	EXPECT_EQ(Reply.Status, 413);
	EXPECT_EQ(Reply.String("reason"), "The request body is too large.");
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

// A declared length past what the service ever drains is answered 413 from the headers alone, before any of the body
// is read, and the connection closes; a client that asks to continue is told so for any body over the limit.
TEST_F(AccountServiceTest, DeclaredOversizedBodyIsRefusedBeforeItIsSent)
{
	// The third case declares 262145 bytes, one over the limit, and the fourth 1310721, one past
	// the limit and the drain together. A Declared of 0 stands for a length too large for 64 bits,
	// which is written out as text below.
	const struct
	{
		const char* Name;
		size_t Declared;
		bool bExpectContinue;
	} Cases[] = {
		{"3 MB", 3 * 1024 * 1024, false},
		{"3 MB asking to continue", 3 * 1024 * 1024, true},
		{"one byte over, asking to continue", 256 * 1024 + 1, true},
		{"past the drain", 256 * 1024 + 1024 * 1024 + 1, false},
		{"past any integer", 0, false},
	};
	for (const auto& Case : Cases)
	{
		const std::string Length = Case.Declared ? std::to_string(Case.Declared) : std::string("99999999999999999999999");
		const std::string Head = "POST /ostrel/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
								 Length + "\r\n" + (Case.bExpectContinue ? "Expect: 100-continue\r\n" : "") + "\r\n";
		const auto Start = std::chrono::steady_clock::now();
		// Only the headers are sent; the answer must come, and the connection end, without the body.
		const std::string Answer = SendRaw(Head);
		const auto Waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
		// rfind from position 0 tests only the start of the answer, so a "100 Continue" sent
		// before the 413 would fail here.
		EXPECT_EQ(Answer.rfind("HTTP/1.1 413", 0), 0u) << Case.Name << ": " << Answer.substr(0, 200);
		EXPECT_NE(Answer.find("The request body is too large."), std::string::npos) << Case.Name;
		// SendRaw() gives up on a silent connection after 5 seconds, so this limit also catches a
		// 413 whose connection is left open.
		EXPECT_LT(Waited.count(), 2000) << Case.Name << ": the service waited for a body it will not take";
	}
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

TEST_F(AccountServiceTest, UnknownRoutesAndMethodsGetNotFound)
{
	// The list covers a trailing slash, an extra segment, a wrong prefix and different letter
	// case. The /ostrel/test/ routes belong here because this fixture does not turn the test
	// controls on.
	const std::pair<const char*, const char*> Requests[] = {
		{"GET", "/ostrel/nothing"},
		{"GET", "/"},
		{"GET", "/ostrel"},
		{"GET", "/ostrel/"},
		{"GET", "/ostrel/health/extra"},
		{"GET", "/other/health"},
		{"GET", "/OSTREL/health"},
		{"POST", "/ostrel/test/health"},
		{"GET", "/ostrel/test/requests"},
		{"POST", "/ostrel/../ostrel/nothing"},
	};
	for (const auto& [Method, Route] : Requests)
	{
		const FReply Reply = std::string(Method) == "GET" ? Get(Route) : Post(Route, "{}");
		EXPECT_EQ(Reply.Status, 404) << Method << " " << Route;
		EXPECT_EQ(Reply.String("reason"), "No such route.") << Method << " " << Route;
	}
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

TEST_F(AccountServiceTest, RawGarbageOnTheConnectionDoesNotStopTheService)
{
	// Plain text and random bytes where a TLS handshake belongs.
	for (const std::string& Garbage : {std::string("GET /ostrel/health HTTP/1.1\r\nHost: x\r\n\r\n"), std::string(4096, '\x16')})
	{
		const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
		ASSERT_GE(Socket, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_port = htons(static_cast<uint16_t>(Service->Port()));
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		ASSERT_EQ(::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
		// With MSG_NOSIGNAL, writing to a connection the service has already closed returns an
		// error instead of raising SIGPIPE, which would end the test process.
		EXPECT_GT(::send(Socket, Garbage.data(), Garbage.size(), MSG_NOSIGNAL), 0);
		::close(Socket);
	}

	httplib::SSLClient Client("127.0.0.1", Service->Port());
	Client.set_ca_cert_path(TestCertificates().CaFile.c_str());
	Client.enable_server_certificate_verification(true);
	const httplib::Result Weird = Client.send([] {
		httplib::Request Request;
		Request.method = "BREW";
		Request.path = "/ostrel/health";
		return Request;
	}());
	// The service may drop the connection without answering an unknown method. If it does answer,
	// the status has to be in the 4xx range.
	if (Weird)
	{
		EXPECT_GE(Weird->status, 400);
		EXPECT_LT(Weird->status, 500);
	}
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}
} // namespace AccountServiceTest
