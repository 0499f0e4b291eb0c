// The service's headers (cpp-httplib, nlohmann-json) come before the runtime's, whose macros they must not see.
#include "AccountServiceFixture.h"

#include "Core/Base64.h"
#include "Runtime/Http/HttpTestSupport.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using AccountService::FJson;
using namespace AccountServiceTest;
using namespace HttpTest;

namespace
{
// Every wait below is bounded by this much real time, well inside a test's few seconds.
constexpr double MaxWaitSeconds = 4.0;

// Ticks the client as the game's frames do, until Done says so or the bound passed; true when Done said so.
bool PumpUntil(const std::function<bool()>& Done, double MaxSeconds = MaxWaitSeconds)
{
	// The steady clock keeps the bound unaffected by changes to the system time. Done is tested
	// before the deadline, so a condition that already holds returns true without a tick.
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(MaxSeconds);
	while (!Done())
	{
		if (std::chrono::steady_clock::now() >= Deadline)
		{
			return false;
		}
		TickHttp();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// The condition never holds, so this ticks for the whole time given, and the false result is
// expected and dropped.
void PumpFor(double Seconds)
{
	PumpUntil([] { return false; }, Seconds);
}

// Runs the certificate script through the shell and reports success by its exit status. The paths
// are quoted so that spaces don't split them; only standard output is discarded, so error messages
// still show.
bool MakeCertificates(const std::filesystem::path& Dir)
{
	const std::string Command = std::string("bash '") + OSTREL_MAKE_TEST_CERTS + "' '" + Dir.string() + "' >/dev/null";
	return std::system(Command.c_str()) == 0;
}

// How a request through the runtime's client ended.
struct FClientReply
{
	// A count and not a flag, so that a test can tell one completion from none or from several.
	int32 Completions = 0;
	bool bConnected = false;
	EHttpFailureReason Failure = EHttpFailureReason::None;
	// Stays 0 when there was no response, which is how tests recognise a request that never got an
	// HTTP status.
	int32 Status = 0;
	std::string Body;
	FJson Json; // null unless the body is a JSON object
	float ElapsedSeconds = 0.0f;

	// A missing or non-string field reads as empty text.
	std::string String(const char* Key) const { return AccountService::StringField(Json, Key).value_or(std::string()); }
};

FClientReply ReplyOf(const IHttpRequest& Request, const FCompletionLog& Done)
{
	FClientReply Reply;
	Reply.Completions = Done.Calls;
	Reply.bConnected = Done.bConnected;
	Reply.Failure = Request.GetFailureReason();
	Reply.ElapsedSeconds = Request.GetElapsedTime();
	// A request that failed before a response arrived leaves Status at 0, Body empty and Json
	// null.
	if (Done.Response.IsValid())
	{
		Reply.Status = Done.Response->GetResponseCode();
		Reply.Body = BytesToString(Done.Response->GetContent());
		Reply.Json = AccountService::ParseJsonObject(Reply.Body).value_or(FJson());
	}
	return Reply;
}

// The decoder's own result is dropped, so callers have to check the length of what comes back
// before they rely on it.
TArray<uint8> DecodeBase64(const std::string& Text, EBase64Mode Mode)
{
	TArray<uint8> Bytes;
	FBase64::Decode(FString::FromUtf8(Text), Bytes, Mode);
	return Bytes;
}
} // namespace

// The runtime's HTTP client on its real transport, talking to the service started in this process with its test
// controls, trusting the test CA.
class FAccountServiceClientTest : public AccountServiceControlsTest
{
protected:
	// The HTTP module is shared by the tests in this process, so its settings are reloaded before
	// and after each one. The test CA is set after the reload, and the service is started last.
	void SetUp() override
	{
		FHttpModule::Get().ReloadConfiguration();
		FHttpModule::Get().SetExtraCaFile(FString::FromUtf8(TestCertificates().CaFile.string()));
		AccountServiceControlsTest::SetUp();
	}

	void TearDown() override
	{
		// Closes the client's kept-alive connections before the service stops.
		FHttpModule::Get().SetTransport(nullptr);
		FHttpModule::Get().ReloadConfiguration();
		AccountServiceControlsTest::TearDown();
	}

	// Builds a request without starting it, so that a test can still change its timeout or bind
	// callbacks. Without a Body, neither content nor a Content-Type header is set.
	FHttpRequestRef NewRequest(const TCHAR* Verb, const std::string& Route, const FHeaders& Headers = {},
		const std::optional<FJson>& Body = std::nullopt) const
	{
		FHttpRequestRef Request = MakeRequest(Verb, FString::FromUtf8(Service->BaseUrl() + "/" + Route));
		// The same length as the default bound of PumpUntil. A test that is about timeouts sets a
		// shorter one afterwards.
		Request->SetTimeout(static_cast<float>(MaxWaitSeconds));
		for (const auto& [Name, Value] : Headers)
		{
			Request->SetHeader(FString::FromUtf8(Name), FString::FromUtf8(Value));
		}
		if (Body)
		{
			Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
			Request->SetContentAsString(FString::FromUtf8(Body->dump()));
		}
		return Request;
	}

	// Starts the request and pumps until it completes (or the bound passes).
	static FClientReply Send(const FHttpRequestRef& Request)
	{
		// Recording is attached before the request starts, so that no completion can be missed.
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		if (!Request->ProcessRequest())
		{
			ADD_FAILURE() << "The request did not start: " << Utf8(Request->GetURL());
			// The empty reply has Completions at 0, so a test that asserts exactly one completion
			// stops there.
			return FClientReply();
		}
		// The result isn't needed: if the bound passes first, the reply shows 0 completions.
		PumpUntil([&Done] { return Done->Calls > 0; });
		return ReplyOf(*Request, *Done);
	}

	FClientReply Send(const TCHAR* Verb, const std::string& Route, const FHeaders& Headers = {},
		const std::optional<FJson>& Body = std::nullopt) const
	{
		return Send(NewRequest(Verb, Route, Headers, Body));
	}

	// The routes and statuses the service has logged so far (test controls only).
	std::vector<std::pair<std::string, int>> LoggedRequests()
	{
		std::vector<std::pair<std::string, int>> Logged;
		// Read with the fixture's own Get and not the client under test, so the log can still be
		// read when that client has been made to distrust the service.
		const FReply Reply = Get("/ostrel/test/requests", {{"X-Server-Key", TestServerKey}});
		const auto Entries = Reply.Json.find("requests");
		// A failed read gives an empty list, so a check that something was not logged would also
		// pass then.
		if (Reply.Status == 200 && Entries != Reply.Json.end() && Entries->is_array())
		{
			for (const FJson& Entry : *Entries)
			{
				// An entry without a usable route or status is kept, with an empty name or 0, so
				// the number of entries still matches the log.
				Logged.emplace_back(AccountService::StringField(Entry, "route").value_or(""),
					static_cast<int>(AccountService::IntegralField(Entry, "status", 0, 999).value_or(0)));
			}
		}
		return Logged;
	}

	bool WasLogged(const std::string& Route) { return WasLogged(LoggedRequests(), Route); }
	static bool WasLogged(const std::vector<std::pair<std::string, int>>& Logged, const std::string& Route)
	{
		for (const auto& Entry : Logged)
		{
			if (Entry.first == Route)
			{
				return true;
			}
		}
		return false;
	}

	FClientReply SignInThroughClient(const std::string& Username)
	{
		return Send(TEXT("POST"), "login", {}, FJson{{"username", Username}, {"password", TestPassword}});
	}
};

TEST_F(FAccountServiceClientTest, HealthAnswersOverHttpsWithTheTestCa)
{
	const FClientReply Reply = Send(TEXT("GET"), "health", {{"Accept", "application/json"}});

	// Stops here if the request never completed, since the fields checked below would then hold
	// only their defaults.
	ASSERT_EQ(Reply.Completions, 1);
	ASSERT_TRUE(Reply.bConnected) << Utf8(LexToString(Reply.Failure));
	EXPECT_EQ(Reply.Status, 200);
	EXPECT_EQ(Reply.Json, (FJson{{"online", true}, {"joining_enabled", true}, {"message", "Online"}})) << Reply.Body;
	EXPECT_TRUE(WasLogged("health"));
}

TEST_F(FAccountServiceClientTest, AnotherCaFailsNotConnectedBeforeAnyRequestIsSent)
{
	FTempDir OtherCa;
	ASSERT_TRUE(MakeCertificates(OtherCa.Path())) << "Scripts/make-test-certs failed";
	// Replaces the test CA set in SetUp. The service keeps its certificate, so the client now
	// trusts an authority that didn't sign it.
	FHttpModule::Get().SetExtraCaFile(FString::FromUtf8((OtherCa.Path() / "ca.crt").string()));

	const FClientReply Reply = Send(TEXT("GET"), "health");

	ASSERT_EQ(Reply.Completions, 1);
	EXPECT_FALSE(Reply.bConnected);
	EXPECT_EQ(Reply.Status, 0);
	EXPECT_EQ(Reply.Failure, EHttpFailureReason::ConnectionError);
	// Refused in the handshake: the service never saw the request.
	EXPECT_FALSE(WasLogged("health"));
}

TEST_F(FAccountServiceClientTest, ReplyThatNeverComesEndsNotConnectedAtTheTimeout)
{
	ASSERT_EQ(PostControl("fault", FJson{{"route", "health"}, {"kind", "delay"}, {"delay_ms", 60000}, {"count", 1}}).Status, 200);
	FHttpRequestRef Request = NewRequest(TEXT("GET"), "health");
	// Overrides the 4 seconds set by NewRequest. The service holds its reply for 60 seconds, so
	// the client's limit of 0.5 is what ends the request.
	Request->SetTimeout(0.5f);

	const FClientReply Reply = Send(Request);

	ASSERT_EQ(Reply.Completions, 1);
	EXPECT_FALSE(Reply.bConnected);
	EXPECT_EQ(Reply.Status, 0);
	EXPECT_EQ(Reply.Failure, EHttpFailureReason::TimedOut);
	// The lower bound rules out an early failure. The upper bound of 2 seconds is below the 4 that
	// NewRequest sets, which shows that the shorter limit was the one applied.
	EXPECT_GE(Reply.ElapsedSeconds, 0.5f);
	EXPECT_LT(Reply.ElapsedSeconds, 2.0f);

	// The fault was used up; the client is not left stuck and the next request is answered.
	const FClientReply Next = Send(TEXT("GET"), "health");
	EXPECT_TRUE(Next.bConnected);
	EXPECT_EQ(Next.Status, 200);
}

TEST_F(FAccountServiceClientTest, CancelledRequestNeverCompletesEvenWhenTheReplyIsSent)
{
	// The 400 ms leave room to cancel after the body is sent but before the reply comes, and the
	// single count leaves later requests alone.
	ASSERT_EQ(PostControl("fault", FJson{{"route", "login"}, {"kind", "delay"}, {"delay_ms", 400}, {"count", 1}}).Status, 200);
	// Serialised here and not by NewRequest, because its exact size is needed below to tell when
	// the whole body has gone out.
	const std::string Body = FJson{{"username", "nobody"}, {"password", "not a password"}}.dump();
	FHttpRequestRef Request = NewRequest(TEXT("POST"), "login");
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetContentAsString(FString::FromUtf8(Body));
	uint64 BytesSent = 0;
	Request->OnRequestProgress64().BindLambda([&BytesSent](FHttpRequestPtr, uint64 Sent, uint64) { BytesSent = Sent; });
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());

	// Cancelled once the service has the whole request and is holding its reply back.
	ASSERT_TRUE(PumpUntil([&] { return BytesSent >= Body.size(); })) << "the request body was not sent";
	// Confirms that the cancel below comes before any reply; otherwise the test would prove
	// nothing.
	ASSERT_EQ(Done->Calls, 0);
	Request->CancelRequest();
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);
	// The request has to leave the manager at once, without waiting for the service to answer.
	EXPECT_EQ(FHttpModule::Get().GetHttpManager().GetNumRequestsInFlight(), 0);

	// The service answers after its delay; neither that answer nor the time limit may reach the caller.
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(MaxWaitSeconds);
	bool bServiceAnswered = false;
	while (!bServiceAnswered && std::chrono::steady_clock::now() < Deadline)
	{
		// Keeps the client ticking between looks at the log, so that a late reply would have its
		// chance to reach the callback.
		PumpFor(0.05);
		bServiceAnswered = WasLogged("login");
	}
	EXPECT_TRUE(bServiceAnswered);
	// The service may log the request slightly before its reply could arrive, so the client is
	// ticked a little longer before the final check.
	PumpFor(0.2);
	EXPECT_EQ(Done->Calls, 0);
	// The late answer mustn't be stored on the request either, not just kept from the callback.
	EXPECT_FALSE(Request->GetResponse().IsValid());

	const FClientReply Next = Send(TEXT("GET"), "health");
	EXPECT_EQ(Next.Status, 200);
}

TEST_F(FAccountServiceClientTest, JoinThenRedeemGiveTheSame32ByteKey)
{
	CreateAccount("mira", "Mira");
	const FClientReply SignIn = SignInThroughClient("mira");
	ASSERT_EQ(SignIn.Status, 200) << SignIn.Body;
	ASSERT_EQ(AccountService::BoolField(SignIn.Json, "success"), true) << SignIn.Body;
	const std::string Token = SignIn.String("token");
	// Tokens use the URL-safe alphabet while encryption keys use the standard one, so each is
	// decoded in its own mode. Here 43 characters must give 32 bytes.
	EXPECT_EQ(DecodeBase64(Token, EBase64Mode::UrlSafe).Num(), 32) << Token;

	const FClientReply Join =
		Send(TEXT("POST"), "join", {{"Authorization", "Bearer " + Token}, {"X-Ostrel-Release", TestRelease}});
	ASSERT_EQ(Join.Status, 200) << Join.Body;
	const std::string JoinToken = Join.String("join_token");
	EXPECT_EQ(JoinToken.size(), 43u);
	const TArray<uint8> JoinKey = DecodeBase64(Join.String("encryption_key"), EBase64Mode::Standard);
	// Has to be checked before the comparison with the redeemed key: two failed decodes could
	// otherwise compare as equal.
	ASSERT_EQ(JoinKey.Num(), 32) << Join.Body;

	const FHeaders ServerKey = {{"X-Server-Key", TestServerKey}};
	const FClientReply Redeem = Send(TEXT("POST"), "join/redeem", ServerKey, FJson{{"join_token", JoinToken}});
	ASSERT_EQ(Redeem.Status, 200) << Redeem.Body;
	// Both sides of a connection get the key separately, the player from join and the game server
	// from redeem, so the decoded bytes must match.
	EXPECT_EQ(DecodeBase64(Redeem.String("encryption_key"), EBase64Mode::Standard), JoinKey);
	EXPECT_EQ(DecodeBase64(Redeem.String("server_session"), EBase64Mode::UrlSafe).Num(), 32) << Redeem.Body;
	EXPECT_EQ(Redeem.String("display_name"), "Mira");

	// The server session it gave is the player's, and the join token was for one use.
	const FClientReply Validate =
		Send(TEXT("POST"), "validate", ServerKey, FJson{{"authtoken", Redeem.String("server_session")}});
	EXPECT_EQ(Validate.Status, 200);
	EXPECT_EQ(AccountService::BoolField(Validate.Json, "valid"), true) << Validate.Body;
	EXPECT_EQ(Validate.String("display_name"), "Mira");
	// Repeats the earlier successful call unchanged, so the 401 can only come from the token
	// having been used.
	EXPECT_EQ(Send(TEXT("POST"), "join/redeem", ServerKey, FJson{{"join_token", JoinToken}}).Status, 401);
}

TEST_F(FAccountServiceClientTest, ServerRoutesRefuseAWrongOrMissingServerKeyWith403)
{
	std::string WrongCase = TestServerKey;
	for (char& Letter : WrongCase)
	{
		// The cast to unsigned char is needed because toupper has undefined behaviour for negative
		// values, which a plain char can hold.
		Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
	}
	struct FKeyCase
	{
		const char* Name;
		FHeaders Headers;
	};
	// The prefix and the longer key differ from the real one by a single character at the end, so
	// a comparison that stopped at the shorter length would let them through. The bearer case has
	// the right key in the wrong header.
	const FKeyCase Cases[] = {
		{"wrong key", {{"X-Server-Key", "another-server-key-0123456789abcdefghij"}}},
		{"missing key", {}},
		{"empty key", {{"X-Server-Key", ""}}},
		{"the key's prefix", {{"X-Server-Key", TestServerKey.substr(0, TestServerKey.size() - 1)}}},
		{"the key and more", {{"X-Server-Key", TestServerKey + "0"}}},
		{"the key in other letter case", {{"X-Server-Key", WrongCase}}},
		{"the key as a bearer token", {{"Authorization", "Bearer " + TestServerKey}}},
	};
	const char* const Routes[] = {"join/redeem", "validate", "profile", "save", "death"};
	for (const FKeyCase& Case : Cases)
	{
		for (const char* Route : Routes)
		{
			// One small body serves all the routes, whatever fields they need. Expecting 403
			// everywhere means that the key is checked before the content is judged.
			const FClientReply Reply = Send(TEXT("POST"), Route, Case.Headers, FJson{{"join_token", "x"}, {"authtoken", "x"}});
			// Checked apart from the status, so that a transport failure isn't mistaken for a
			// wrong answer from the route.
			EXPECT_TRUE(Reply.bConnected) << Case.Name << " " << Route;
			EXPECT_EQ(Reply.Status, 403) << Case.Name << " " << Route << ": " << Reply.Body;
		}
	}

	// The right key passes the check and reaches the route itself.
	const FClientReply Keyed = Send(TEXT("POST"), "validate", {{"X-Server-Key", TestServerKey}}, FJson{{"authtoken", "x"}});
	// An unknown token isn't an error for this route: it answers 200 with valid set to false.
	EXPECT_EQ(Keyed.Status, 200) << Keyed.Body;
	EXPECT_EQ(AccountService::BoolField(Keyed.Json, "valid"), false) << Keyed.Body;
}
