/*
 * Runs the account service inside the test process on a temporary folder and talks to it over TLS
 * as a real client would. Each ordinary request goes through MakeClient() and comes back through
 * ToReply() as an FReply. The account helpers build on one another: CreateAccount() writes to the
 * database, SignIn() gets a token, Join() trades it for a join token, and Redeem() trades that for
 * a server session. They share DataDir, Clock and Service, so StartService() has to come before
 * any request.
 */
#include "AccountServiceFixture.h"

#include "PasswordHash.h"
#include "TokenCrypto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace AccountServiceTest
{
namespace
{
// mkdtemp creates the folder and writes its unique name over the six X's in place, so Template
// holds the real path on return. That is why it needs a writable string.
std::filesystem::path MakeTempDir(const std::string& Prefix)
{
	std::string Template = (std::filesystem::temp_directory_path() / (Prefix + "XXXXXX")).string();
	if (!mkdtemp(Template.data()))
	{
		throw std::runtime_error("Could not make a temporary folder.");
	}
	return Template;
}

FTestCertificates MakeCertificates()
{
	FTestCertificates Certificates;
	Certificates.Dir = OSTREL_TEST_CERTS_DIR;
	// The single quotes keep paths with spaces in one piece. Only the standard output is dropped,
	// so the script's error messages still reach the test log.
	const std::string Command = std::string("bash '") + OSTREL_MAKE_TEST_CERTS + "' '" + Certificates.Dir.string() + "' >/dev/null";
	if (std::system(Command.c_str()) != 0)
	{
		throw std::runtime_error("Scripts/make-test-certs failed.");
	}
	Certificates.CaFile = Certificates.Dir / "ca.crt";
	Certificates.CertFile = Certificates.Dir / "server.crt";
	Certificates.KeyFile = Certificates.Dir / "server.key";
	return Certificates;
}
} // namespace

const FTestCertificates& TestCertificates()
{
	// Made on first use and once per process. If MakeCertificates() throws, the static stays unset
	// and the next call tries again.
	static const FTestCertificates Certificates = MakeCertificates();
	return Certificates;
}

FTempDir::FTempDir()
	: Dir(MakeTempDir("ostrel-accounts-"))
{
}

FTempDir::~FTempDir()
{
	// With an error code remove_all reports failure instead of throwing, which a destructor must
	// not do. A folder that cannot be removed is left behind.
	std::error_code Error;
	std::filesystem::remove_all(Dir, Error);
}

// Turns an absent value into an empty string, so a test can compare the result directly.
std::string FReply::String(const std::string& Key) const
{
	return AccountService::StringField(Json, Key).value_or(std::string());
}

AccountService::FServiceOptions DefaultTestOptions(const std::filesystem::path& DataDir)
{
	const FTestCertificates& Certificates = TestCertificates();
	AccountService::FServiceOptions Options;
	Options.DataDir = DataDir;
	Options.CertFile = Certificates.CertFile;
	Options.KeyFile = Certificates.KeyFile;
	// Port 0 lets the system pick a free port, so test processes can run side by side. Requests
	// ask Service->Port() for the real one.
	Options.Port = 0;
	Options.ServerKey = TestServerKey;
	Options.bLogActivity = false;
	Options.PasswordIterations = TestPasswordIterations;
	return Options;
}

void AccountServiceTest::SetUp()
{
	DataDir = std::make_unique<FTempDir>();
	// The cast comes before the multiplication because 1790000000 * 1000 does not fit in a 32-bit
	// int. A fixed start time makes the tests independent of the real clock.
	Clock = std::make_shared<AccountService::FManualClock>(int64_t(1790000000) * 1000);
	StartService();
}

void AccountServiceTest::TearDown()
{
	// The service has to stop before its data folder is removed from under it.
	StopService();
	DataDir.reset();
}

void AccountServiceTest::StartService(const std::function<void(AccountService::FServiceOptions&)>& Customise)
{
	// A running service is shut down first, so two never use the same folder. DataDir and Clock
	// are left alone, and a restart therefore keeps both the data and the time.
	StopService();
	AccountService::FServiceOptions Options = DefaultTestOptions(DataDir->Path());
	if (Customise)
	{
		Customise(Options);
	}
	Service = std::make_unique<AccountService::FAccountService>(Options, Clock);
	std::string Error;
	// A failed ASSERT returns from this method only. During SetUp() gtest then skips the test
	// body, but a test that calls StartService() itself carries on.
	ASSERT_TRUE(Service->Start(Error)) << Error;
}

void AccountServiceTest::StopService()
{
	// Does nothing without a service, so it can be called twice, or before the first start.
	if (Service)
	{
		Service->Stop();
		Service.reset();
	}
}

namespace
{
FReply ToReply(const httplib::Result& Result)
{
	FReply Reply;
	// Without a response the reply keeps its defaults: bConnected false and Status 0, which fails
	// any check for an HTTP status.
	if (!Result)
	{
		return Reply;
	}
	Reply.bConnected = true;
	Reply.Status = Result->status;
	Reply.Body = Result->body;
	Reply.ContentType = Result->get_header_value("Content-Type");
	// A body that is not a JSON object leaves Json null, while Body still holds the text.
	if (std::optional<FJson> Parsed = AccountService::ParseJsonObject(Result->body))
	{
		Reply.Json = std::move(*Parsed);
	}
	return Reply;
}

httplib::Headers ToHeaders(const FHeaders& Headers)
{
	return httplib::Headers(Headers.begin(), Headers.end());
}

// Each request gets a client and a connection of its own, so nothing carries over between requests
// or across a restart on another port. The timeouts are in seconds and microseconds: 2 s to
// connect, 5 s to read or write.
std::unique_ptr<httplib::SSLClient> MakeClient(int Port)
{
	auto Client = std::make_unique<httplib::SSLClient>("127.0.0.1", Port);
	Client->set_ca_cert_path(TestCertificates().CaFile.c_str());
	Client->enable_server_certificate_verification(true);
	Client->set_connection_timeout(2, 0);
	Client->set_read_timeout(5, 0);
	Client->set_write_timeout(5, 0);
	return Client;
}
} // namespace

FReply AccountServiceTest::Get(const std::string& Route, const FHeaders& Headers)
{
	return ToReply(MakeClient(Service->Port())->Get(Route.c_str(), ToHeaders(Headers)));
}

FReply AccountServiceTest::Post(const std::string& Route, const std::string& Body, const FHeaders& Headers, const std::string& ContentType)
{
	return ToReply(MakeClient(Service->Port())->Post(Route.c_str(), ToHeaders(Headers), Body, ContentType.c_str()));
}

FReply AccountServiceTest::PostJson(const std::string& Route, const FJson& Body, const FHeaders& Headers)
{
	return Post(Route, Body.dump(), Headers);
}

FReply AccountServiceTest::PostServer(const std::string& Route, const FJson& Body)
{
	return PostJson(Route, Body, {{"X-Server-Key", TestServerKey}});
}

AccountService::FAccount AccountServiceTest::CreateAccount(const std::string& Username, const std::string& DisplayName,
	const std::string& Password)
{
	// Opens a second store on the service's folder, so the account appears without going through a
	// route. An empty DisplayName becomes the username. A failure is only recorded, and Account is
	// returned as it stands.
	AccountService::FAccountStore Store(DataDir->Path());
	AccountService::FAccount Account;
	const auto Result = Store.CreateAccount(Username, DisplayName.empty() ? Username : DisplayName,
		AccountService::HashPassword(Password, TestPasswordIterations), Clock->NowMs(), Account);
	EXPECT_EQ(Result, AccountService::ECreateAccountResult::Created) << Username;
	return Account;
}

std::string AccountServiceTest::SignIn(const std::string& Username, const std::string& Password)
{
	const FReply Reply = PostJson("/ostrel/login", FJson{{"username", Username}, {"password", Password}});
	EXPECT_EQ(Reply.Status, 200) << Reply.Body;
	// A missing "success" field fails this check just as false does, since an empty optional is
	// not equal to true.
	EXPECT_EQ(AccountService::BoolField(Reply.Json, "success"), true) << Reply.Body;
	return Reply.String("token");
}

AccountServiceTest::FJoinReply AccountServiceTest::Join(const std::string& SignInToken)
{
	FHeaders Headers = Bearer(SignInToken);
	Headers.emplace_back("X-Ostrel-Release", TestRelease);
	const FReply Reply = Post("/ostrel/join", std::string(), Headers);
	EXPECT_EQ(Reply.Status, 200) << Reply.Body;
	// A failed join gives an empty token and an empty key, besides the recorded failure.
	return FJoinReply{Reply.String("join_token"), DecodeKey(Reply.String("encryption_key"))};
}

AccountServiceTest::FRedeemReply AccountServiceTest::Redeem(const std::string& JoinToken)
{
	const FReply Reply = PostServer("/ostrel/join/redeem", FJson{{"join_token", JoinToken}});
	EXPECT_EQ(Reply.Status, 200) << Reply.Body;
	return FRedeemReply{Reply.String("server_session"), DecodeKey(Reply.String("encryption_key"))};
}

std::string AccountServiceTest::AdmitPlayer(const std::string& Username, AccountService::FAccount* OutAccount)
{
	const AccountService::FAccount Account = CreateAccount(Username);
	if (OutAccount)
	{
		*OutAccount = Account;
	}
	// Runs from the inside out: sign in, join, redeem. The steps use EXPECT, so a failed one
	// passes an empty token on and the later ones fail as well.
	return Redeem(Join(SignIn(Username)).JoinToken).ServerSession;
}

// Bypasses httplib, so a test can send requests that a proper client would not. An empty answer
// can mean a failed connection, handshake or write as well as silence.
std::string AccountServiceTest::SendRaw(const std::string& RequestText)
{
	const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
	timeval Timeout{5, 0};
	// Bounds each wait for data to 5 seconds, so a service that keeps the connection open cannot
	// block the test for ever.
	setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof(Timeout));
	sockaddr_in Address{};
	Address.sin_family = AF_INET;
	Address.sin_port = htons(static_cast<uint16_t>(Service->Port()));
	Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	std::string Answer;
	SSL_CTX* Context = SSL_CTX_new(TLS_client_method());
	SSL_CTX_load_verify_locations(Context, TestCertificates().CaFile.c_str(), nullptr);
	SSL_CTX_set_verify(Context, SSL_VERIFY_PEER, nullptr);
	SSL* Connection = SSL_new(Context);
	// The order matters: TCP connects first, then the socket is attached, then comes the handshake
	// and then the write. The first failure skips the rest, but the cleanup below still runs.
	if (::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0 && SSL_set_fd(Connection, Socket) == 1
		&& SSL_connect(Connection) == 1 && SSL_write(Connection, RequestText.data(), static_cast<int>(RequestText.size())) > 0)
	{
		char Buffer[4096];
		int Read = 0;
		// Reads until the service closes the connection, an error occurs or the timeout passes,
		// since an answer may come in several pieces.
		while ((Read = SSL_read(Connection, Buffer, sizeof(Buffer))) > 0)
		{
			Answer.append(Buffer, static_cast<size_t>(Read));
		}
	}
	// SSL_set_fd does not hand over the socket, so it is closed separately after the TLS objects
	// are freed.
	SSL_free(Connection);
	SSL_CTX_free(Context);
	::close(Socket);
	return Answer;
}

FHeaders AccountServiceTest::Bearer(const std::string& Token)
{
	return {{"Authorization", "Bearer " + Token}};
}

std::vector<uint8_t> AccountServiceTest::DecodeKey(const std::string& Base64)
{
	std::vector<uint8_t> Key;
	if (!AccountService::Base64Decode(Base64, Key))
	{
		// Whatever a failed decode may have left is thrown away, so bad Base64 gives an empty key
		// and a check on its length fails.
		Key.clear();
	}
	return Key;
}

// Repeats the base SetUp() instead of calling it, because that would first start a service without
// the test controls.
void AccountServiceControlsTest::SetUp()
{
	DataDir = std::make_unique<FTempDir>();
	Clock = std::make_shared<AccountService::FManualClock>(int64_t(1790000000) * 1000);
	StartService([](AccountService::FServiceOptions& Options) { Options.bTestControls = true; });
}

FReply AccountServiceControlsTest::PostControl(const std::string& Control, const FJson& Body)
{
	// PostControl("requests", Body) posts to /ostrel/test/requests with the server key.
	return PostServer("/ostrel/test/" + Control, Body);
}
} // namespace AccountServiceTest
