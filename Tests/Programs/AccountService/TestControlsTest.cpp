/*
 * Drives the service's /ostrel/test/ routes over HTTP and watches how they change the ordinary
 * routes. The plain fixture runs the service without those routes, while
 * AccountServiceControlsTest has them. Most tests follow one pattern: a control call sets up a
 * state or a fault, ordinary requests show its effect, and a further request shows that the effect
 * ended or stayed within its bounds. Control calls are asserted first, because the later
 * expectations mean nothing if the setup was refused.
 */
#include "AccountServiceFixture.h"

#include <chrono>

namespace AccountServiceTest
{
using AccountService::BoolField;
using AccountService::IntegralField;

TEST_F(AccountServiceTest, TestControlsDoNotExistWithoutTheTestFlag)
{
	const char* const Controls[] = {"health", "fault", "faults/clear", "revoke", "requests/clear", "clock"};
	for (const char* Control : Controls)
	{
		EXPECT_EQ(PostServer(std::string("/ostrel/test/") + Control, FJson{{"online", false}}).Status, 404) << Control;
	}
	// The right key is sent, so 404 means that the route is absent and not that the caller was
	// refused.
	EXPECT_EQ(Get("/ostrel/test/requests", {{"X-Server-Key", TestServerKey}}).Status, 404);
	// The posts above asked for online to become false; this shows that none of them took effect.
	EXPECT_EQ(BoolField(Get("/ostrel/health").Json, "online"), true);
}

TEST_F(AccountServiceControlsTest, TestControlsNeedTheServerKey)
{
	// 403 and not 404: with the controls enabled the route exists, but it refuses a caller without
	// the key.
	EXPECT_EQ(PostJson("/ostrel/test/health", FJson{{"online", false}}).Status, 403);
	EXPECT_EQ(Get("/ostrel/test/requests").Status, 403);
	EXPECT_EQ(BoolField(Get("/ostrel/health").Json, "online"), true);
}

TEST_F(AccountServiceControlsTest, HealthAndJoiningCanBeSwitched)
{
	CreateAccount("mira");
	const std::string Token = SignIn("mira");
	FHeaders JoinHeaders = Bearer(Token);
	JoinHeaders.emplace_back("X-Ostrel-Release", TestRelease);

	ASSERT_EQ(PostControl("health", FJson{{"joining_enabled", false}, {"message", "Maintenance tonight"}}).Status, 200);
	FReply Health = Get("/ostrel/health");
	// Compares the whole object, so an unexpected extra field would fail too. "online" wasn't part
	// of the control call and keeps its value of true.
	EXPECT_EQ(Health.Json, (FJson{{"online", true}, {"joining_enabled", false}, {"message", "Maintenance tonight"}}));
	const FReply Closed = Post("/ostrel/join", std::string(), JoinHeaders);
	EXPECT_EQ(Closed.Status, 503);
	EXPECT_EQ(Closed.String("reason"), "Joining is closed right now. Try again later.");

	// Joining is switched on but the service is offline, and the health reply must then report
	// joining as disabled. The offline state overrides the stored switch.
	ASSERT_EQ(PostControl("health", FJson{{"online", false}, {"joining_enabled", true}}).Status, 200);
	Health = Get("/ostrel/health");
	EXPECT_EQ(BoolField(Health.Json, "online"), false);
	EXPECT_EQ(BoolField(Health.Json, "joining_enabled"), false);
	EXPECT_EQ(Post("/ostrel/join", std::string(), JoinHeaders).Status, 503);

	// Sends only "online". Joining works again because the joining_enabled value of true from the
	// previous call was kept, so a field left out of a control call means "unchanged".
	ASSERT_EQ(PostControl("health", FJson{{"online", true}}).Status, 200);
	EXPECT_EQ(Post("/ostrel/join", std::string(), JoinHeaders).Status, 200);
}

TEST_F(AccountServiceControlsTest, ForcedStatusLastsForItsCountThenClears)
{
	// With a count of 2 the first two requests get 503 and the third gets the real answer.
	ASSERT_EQ(PostControl("fault", FJson{{"route", "health"}, {"kind", "status"}, {"status", 503}, {"count", 2}}).Status, 200);

	EXPECT_EQ(Get("/ostrel/health").Status, 503);
	EXPECT_EQ(Get("/ostrel/health").Status, 503);
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

TEST_F(AccountServiceControlsTest, ForcedFaultWithoutCountLastsUntilCleared)
{
	ASSERT_EQ(PostControl("fault", FJson{{"route", "login/poll"}, {"kind", "status"}, {"status", 429}}).Status, 200);
	// Three attempts in a row show that a fault without a count isn't used up by being applied.
	for (int Attempt = 0; Attempt < 3; ++Attempt)
	{
		EXPECT_EQ(PostJson("/ostrel/login/poll", FJson{{"poll_token", "x"}}).Status, 429);
	}
	// Other routes are untouched.
	EXPECT_EQ(Get("/ostrel/health").Status, 200);

	ASSERT_EQ(PostControl("faults/clear", FJson::object()).Status, 200);
	// 404 is the route's own answer to an unknown poll token, so the request reaches the real
	// handler again.
	EXPECT_EQ(PostJson("/ostrel/login/poll", FJson{{"poll_token", "x"}}).Status, 404);
}

TEST_F(AccountServiceControlsTest, AForcedReplyKeepsAKeptAliveConnectionInStep)
{
	// One fault only: the first login is forced to 500 and the second is handled normally on the
	// same connection.
	ASSERT_EQ(PostControl("fault", FJson{{"route", "login"}, {"kind", "status"}, {"status", 500}, {"count", 1}}).Status, 200);
	httplib::SSLClient Client("127.0.0.1", Service->Port());
	Client.set_ca_cert_path(TestCertificates().CaFile.c_str());
	Client.enable_server_certificate_verification(true);
	Client.set_keep_alive(true);
	// The body is over 2000 bytes so that a forced reply which left it unread would show. The
	// leftover bytes would be taken for the start of the next request, and the second login would
	// fail.
	const std::string Body = FJson{{"username", "nobody"}, {"password", std::string(2000, 'p')}}.dump();

	const httplib::Result Forced = Client.Post("/ostrel/login", Body, "application/json");
	const httplib::Result Next = Client.Post("/ostrel/login", Body, "application/json");

	ASSERT_TRUE(Forced);
	EXPECT_EQ(Forced->status, 500);
	ASSERT_TRUE(Next);
	// A wrong password is reported inside a 200 reply, so the message in the body is what proves
	// that the login handler ran.
	EXPECT_EQ(Next->status, 200);
	EXPECT_NE(Next->body.find("Wrong username or password."), std::string::npos) << Next->body;
	Client.stop();
}

TEST_F(AccountServiceControlsTest, MalformedAndOversizedReplies)
{
	ASSERT_EQ(PostControl("fault", FJson{{"route", "health"}, {"kind", "malformed"}, {"count", 1}}).Status, 200);
	const FReply Malformed = Get("/ostrel/health");
	EXPECT_EQ(Malformed.Status, 200);
	EXPECT_FALSE(Malformed.Body.empty());
	// Passing false for exceptions makes parse return a discarded value instead of throwing on bad
	// JSON.
	EXPECT_TRUE(FJson::parse(Malformed.Body, nullptr, false).is_discarded());

	const AccountService::FAccount Account = CreateAccount("mira");
	// The token "x" was never issued, so a reply saying valid is true comes from the fault and not
	// from a lookup. The padding has to keep the JSON parseable while bringing the body to exactly
	// 4096 bytes.
	ASSERT_EQ(PostControl("fault", FJson{{"route", "validate"}, {"kind", "oversized"}, {"bytes", 4096}, {"count", 1}}).Status, 200);
	const FReply Oversized = PostServer("/ostrel/validate", FJson{{"authtoken", "x"}, {"account_id", Account.AccountId}});
	EXPECT_EQ(Oversized.Status, 200);
	EXPECT_EQ(Oversized.Body.size(), 4096u);
	EXPECT_EQ(BoolField(Oversized.Json, "valid"), true);
}

TEST_F(AccountServiceControlsTest, DroppedConnectionGivesNoReplyAndTheServiceGoesOn)
{
	ASSERT_EQ(PostControl("fault", FJson{{"route", "join/redeem"}, {"kind", "drop"}, {"count", 1}}).Status, 200);

	const FReply Dropped = PostServer("/ostrel/join/redeem", FJson{{"join_token", "x"}});

	// No HTTP status exists for a dropped connection, so the test looks at bConnected. The fault
	// is then spent, and the same request gets the route's normal 401.
	EXPECT_FALSE(Dropped.bConnected);
	EXPECT_EQ(PostServer("/ostrel/join/redeem", FJson{{"join_token", "x"}}).Status, 401);
}

TEST_F(AccountServiceControlsTest, DelayHoldsTheReplyBack)
{
	ASSERT_EQ(PostControl("fault", FJson{{"route", "health"}, {"kind", "delay"}, {"delay_ms", 300}, {"count", 1}}).Status, 200);

	const auto Start = std::chrono::steady_clock::now();
	const FReply Delayed = Get("/ostrel/health");
	const auto Elapsed = std::chrono::steady_clock::now() - Start;

	EXPECT_EQ(Delayed.Status, 200);
	// Only a lower bound is checked, so a slow machine can't make this fail.
	EXPECT_GE(Elapsed, std::chrono::milliseconds(300));
}

TEST_F(AccountServiceControlsTest, StopDoesNotWaitForAForcedDelay)
{
	// No count is given, and the delay of 60 seconds is far longer than the 10 allowed for
	// stopping.
	ASSERT_EQ(PostControl("fault", FJson{{"route", "health"}, {"kind", "delay"}, {"delay_ms", 60000}}).Status, 200);
	std::thread Caller([this] { Get("/ostrel/health"); });
	// Gives the other thread time to get its request to the service, so that the stop happens
	// while the reply is being held.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));

	const auto Start = std::chrono::steady_clock::now();
	// Has to come before the join: the caller returns only when its request ends, which without
	// the stop would take the full delay.
	StopService();
	Caller.join();

	EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(10));
}

TEST_F(AccountServiceControlsTest, FaultsNeedARouteAndAKnownKind)
{
	EXPECT_EQ(PostControl("fault", FJson{{"kind", "status"}}).Status, 400);
	EXPECT_EQ(PostControl("fault", FJson{{"route", "health"}, {"kind", "explode"}}).Status, 400);
	// The control routes themselves can't be given a fault.
	EXPECT_EQ(PostControl("fault", FJson{{"route", "test/health"}, {"kind", "status"}}).Status, 400);
	// None of the refused calls may have left a fault behind on the health route.
	EXPECT_EQ(Get("/ostrel/health").Status, 200);
}

TEST_F(AccountServiceControlsTest, RevokedSessionsStopValidatingAndJoining)
{
	AccountService::FAccount Account;
	const std::string ServerSession = AdmitPlayer("mira", &Account);
	const std::string SignInToken = SignIn("mira");
	const std::string OtherSession = AdmitPlayer("oren");

	// Revoking by token ends that one session only: the count is 1, and the sign-in token of the
	// same player can still join.
	const FReply One = PostControl("revoke", FJson{{"token", ServerSession}});
	EXPECT_EQ(IntegralField(One.Json, "revoked", 0, 100), 1);
	EXPECT_EQ(BoolField(PostServer("/ostrel/validate", FJson{{"authtoken", ServerSession}}).Json, "valid"), false);
	EXPECT_EQ(Join(SignInToken).Key.size(), 32u);

	const FReply All = PostControl("revoke", FJson{{"username", "mira"}});
	// A lower bound, because the steps above created several credentials for this player. A
	// missing field becomes 0 and fails the check.
	EXPECT_GE(IntegralField(All.Json, "revoked", 0, 100).value_or(0), 2);
	FHeaders Headers = Bearer(SignInToken);
	Headers.emplace_back("X-Ostrel-Release", TestRelease);
	// The same token joined successfully a few lines earlier, so 401 is the effect of the
	// revocation. The other player's session must survive it.
	EXPECT_EQ(Post("/ostrel/join", std::string(), Headers).Status, 401);
	EXPECT_EQ(BoolField(PostServer("/ostrel/validate", FJson{{"authtoken", OtherSession}}).Json, "valid"), true);
	EXPECT_EQ(PostControl("revoke", FJson{{"username", "nobody"}}).Status, 404);
}

TEST_F(AccountServiceControlsTest, RequestLogListsRoutesAndStatusesInOrder)
{
	// Starts from an empty log so that the count of 4 below is exact. Neither this call nor the
	// one that reads the log appears among the entries.
	ASSERT_EQ(PostControl("requests/clear", FJson::object()).Status, 200);
	Get("/ostrel/health");
	PostJson("/ostrel/login", FJson{{"username", "nobody"}, {"password", "secret-password"}});
	// The query must not be logged: the route is expected as plain "approve", and the code holds
	// the word that the last check searches for.
	Get("/ostrel/approve?code=secret-code");
	Get("/ostrel/nothing");

	const FReply Log = Get("/ostrel/test/requests", {{"X-Server-Key", TestServerKey}});

	ASSERT_EQ(Log.Status, 200);
	const FJson& Requests = Log.Json["requests"];
	// Stops here on a wrong count, since the loop below indexes Expected by the log's size.
	ASSERT_EQ(Requests.size(), 4u) << Log.Body;
	const std::tuple<const char*, const char*, int> Expected[] = {
		{"GET", "health", 200}, {"POST", "login", 200}, {"GET", "approve", 404}, {"GET", "nothing", 404}};
	for (size_t Index = 0; Index < Requests.size(); ++Index)
	{
		EXPECT_EQ(Requests[Index]["method"], std::get<0>(Expected[Index]));
		EXPECT_EQ(Requests[Index]["route"], std::get<1>(Expected[Index]));
		EXPECT_EQ(Requests[Index]["status"], std::get<2>(Expected[Index]));
	}
	EXPECT_LT(Requests[0]["sequence"].get<uint64_t>(), Requests[3]["sequence"].get<uint64_t>());
	// One search covers both the password in the login body and the code in the query.
	EXPECT_EQ(Log.Body.find("secret"), std::string::npos);
}

TEST_F(AccountServiceControlsTest, ClockControlMovesServiceTimeForward)
{
	CreateAccount("mira");
	const FJoinReply Joined = Join(SignIn("mira"));

	// Moving the service clock by 30 seconds is enough to expire the unused join token, so the
	// test needs no real wait.
	ASSERT_EQ(PostControl("clock", FJson{{"advance_seconds", 30}}).Status, 200);

	EXPECT_EQ(PostServer("/ostrel/join/redeem", FJson{{"join_token", Joined.JoinToken}}).Status, 401);
	// Negative steps are refused, so service time can't be moved backwards through this control.
	EXPECT_EQ(PostControl("clock", FJson{{"advance_seconds", -5}}).Status, 400);
}
} // namespace AccountServiceTest
