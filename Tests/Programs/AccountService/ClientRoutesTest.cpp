/*
 * Tests the HTTP routes the game client uses: health, password login, join and logout. The usual
 * path is CreateAccount, then SignIn for a session token, then a join that sends the token as a
 * bearer header along with the game release and gets back a join token and an encryption key.
 * Tests that need other settings call StartService with changed options before creating accounts.
 * Expiry and throttling are reached by moving the manual clock, and SendRaw is used where the
 * exact bytes of the request matter.
 */
#include "AccountServiceFixture.h"

#include "TokenCrypto.h"

namespace AccountServiceTest
{
using AccountService::BoolField;

TEST_F(AccountServiceTest, HealthAnswersOnlineWithJoiningEnabled)
{
	const FReply Reply = Get("/ostrel/health", {{"Accept", "application/json"}});

	ASSERT_TRUE(Reply.bConnected);
	EXPECT_EQ(Reply.Status, 200);
	EXPECT_EQ(Reply.ContentType, "application/json");
	EXPECT_EQ(BoolField(Reply.Json, "online"), true);
	EXPECT_EQ(BoolField(Reply.Json, "joining_enabled"), true);
	EXPECT_EQ(Reply.String("message"), "Online");
}

TEST_F(AccountServiceTest, PasswordLoginGivesSessionTokenNameAndExpiry)
{
	CreateAccount("mira", "Mira Vale");

	const FReply Reply = PostJson("/ostrel/login", FJson{{"username", "mira"}, {"password", TestPassword}});

	EXPECT_EQ(Reply.Status, 200);
	EXPECT_EQ(BoolField(Reply.Json, "success"), true);
	EXPECT_TRUE(AccountService::IsTokenShaped(Reply.String("token"))) << Reply.Body;
	EXPECT_EQ(Reply.String("display_name"), "Mira Vale");
	// 30 days after the manual clock's start (2026-09-21T14:13:20Z).
	EXPECT_EQ(Reply.String("expires_at"), "2026-10-21T14:13:20Z");
}

TEST_F(AccountServiceTest, LoginRefusalsCarryTheReasonTheGameShows)
{
	CreateAccount("mira");
	struct FCase
	{
		const char* Name;
		std::string Body;
		int Status;
		const char* Reason;
	};
	// Refused credentials are a normal answer, status 200 with success false, while input that
	// cannot be credentials gets 400. A wrong password and an unknown user give the same status
	// and text, so the reply does not reveal which names exist.
	const FCase Cases[] = {
		{"wrong password", FJson{{"username", "mira"}, {"password", "not the password"}}.dump(), 200, "Wrong username or password."},
		{"unknown user", FJson{{"username", "nobody"}, {"password", TestPassword}}.dump(), 200, "Wrong username or password."},
		{"empty password", FJson{{"username", "mira"}, {"password", ""}}.dump(), 400, "Enter username and password."},
		{"missing user", FJson{{"password", TestPassword}}.dump(), 400, "Enter username and password."},
		{"user as number", FJson{{"username", 7}, {"password", TestPassword}}.dump(), 400, "Enter username and password."},
	};
	for (const FCase& Case : Cases)
	{
		const FReply Reply = Post("/ostrel/login", Case.Body);
		EXPECT_EQ(Reply.Status, Case.Status) << Case.Name;
		EXPECT_EQ(BoolField(Reply.Json, "success"), false) << Case.Name;
		EXPECT_EQ(Reply.String("reason"), Case.Reason) << Case.Name;
		// No refusal may carry a token, whatever its status.
		EXPECT_FALSE(Reply.Json.contains("token")) << Case.Name;
	}
}

namespace
{
constexpr const char* ThrottledReason = "Too many failed sign-ins. Try again in a few minutes.";

FJson Credentials(const std::string& Username, const std::string& Password)
{
	return FJson{{"username", Username}, {"password", Password}};
}
} // namespace

TEST_F(AccountServiceTest, FailedSignInsAreLimitedPerAccount)
{
	// The limit and window are set here so that the test does not depend on the defaults. The five
	// attempts below reach the limit exactly.
	StartService([](AccountService::FServiceOptions& Options) {
		Options.MaxFailedSignInsPerAccount = 5;
		Options.FailedSignInWindowMs = 60 * 1000;
	});
	CreateAccount("mira");
	CreateAccount("oren");
	// The failures use "MIRA" and the locked attempt "mira", so the count must belong to the
	// account and not to the spelling.
	for (int Attempt = 0; Attempt < 5; ++Attempt)
	{
		EXPECT_EQ(PostJson("/ostrel/login", Credentials("MIRA", "guess " + std::to_string(Attempt))).String("reason"),
			"Wrong username or password.") << Attempt;
	}

	// Even the right password waits out the window, so guessing gains nothing; other accounts are untouched.
	const FReply Locked = PostJson("/ostrel/login", Credentials("mira", TestPassword));
	EXPECT_EQ(Locked.Status, 200);
	EXPECT_EQ(BoolField(Locked.Json, "success"), false);
	EXPECT_EQ(Locked.String("reason"), ThrottledReason);
	EXPECT_FALSE(Locked.Json.contains("token"));
	SignIn("oren");

	// 61 seconds is just past the 60-second window, after which the failures no longer count.
	Clock->AdvanceMs(61 * 1000);
	SignIn("mira");
}

TEST_F(AccountServiceTest, FailedSignInsAreLimitedPerAddress)
{
	StartService([](AccountService::FServiceOptions& Options) {
		Options.MaxFailedSignInsPerAddress = 8;
		Options.FailedSignInWindowMs = 60 * 1000;
	});
	// This account never fails a sign-in itself. It is refused below because of the eight failures
	// from the same address, and accepted once the window has passed.
	CreateAccount("mira");
	// One guess each at many names, as a sprayer would.
	for (int Attempt = 0; Attempt < 8; ++Attempt)
	{
		EXPECT_EQ(PostJson("/ostrel/login", Credentials("name" + std::to_string(Attempt), "guess")).String("reason"),
			"Wrong username or password.") << Attempt;
	}

	EXPECT_EQ(PostJson("/ostrel/login", Credentials("mira", TestPassword)).String("reason"), ThrottledReason);
	Clock->AdvanceMs(61 * 1000);
	SignIn("mira");
}

TEST_F(AccountServiceTest, LoginNamesAreMatchedIgnoringCase)
{
	// Stored as "Mira" and signed in as "mIRA", so neither side can match by being lower case
	// already.
	CreateAccount("Mira");

	const std::string Token = SignIn("mIRA");

	EXPECT_TRUE(AccountService::IsTokenShaped(Token));
}

TEST_F(AccountServiceTest, JoinGivesSingleUseCredentialAndStandardBase64Key)
{
	CreateAccount("mira");
	FHeaders Headers = Bearer(SignIn("mira"));
	Headers.emplace_back("X-Ostrel-Release", TestRelease);

	const FReply Reply = Post("/ostrel/join", std::string(), Headers);

	ASSERT_EQ(Reply.Status, 200) << Reply.Body;
	EXPECT_EQ(Reply.String("join_token").size(), 43u);
	EXPECT_TRUE(AccountService::IsTokenShaped(Reply.String("join_token")));
	const std::string Key = Reply.String("encryption_key");
	// In padded Base64, 32 bytes take 44 characters: ten groups of three bytes give 40, and the
	// last two bytes give three more and one '='. The size and the closing '=' thus show that
	// padding is kept.
	EXPECT_EQ(Key.size(), 44u);
	EXPECT_EQ(Key.back(), '=');
	EXPECT_EQ(DecodeKey(Key).size(), 32u);
}

TEST_F(AccountServiceTest, PostWithoutALengthHeaderHasAnEmptyBody)
{
	CreateAccount("mira");
	const std::string Token = SignIn("mira");

	// Written by hand because the point is a request with neither Content-Length nor
	// Transfer-Encoding, which HTTP defines as having no body. The server must answer at once
	// instead of waiting for one.
	const std::string Join = SendRaw("POST /ostrel/join HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + Token
		+ "\r\nX-Ostrel-Release: " + TestRelease + "\r\nConnection: close\r\n\r\n");
	// Searching backwards from position 0 can only match at the very start, so this is a prefix
	// test.
	EXPECT_EQ(Join.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << Join;
	EXPECT_NE(Join.find("\"join_token\""), std::string::npos) << Join;

	const std::string Start = SendRaw("POST /ostrel/login/start HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
	// This route wants a JSON body, such as the "{}" other tests send, so the empty body is read
	// and then refused.
	EXPECT_EQ(Start.rfind("HTTP/1.1 400 ", 0), 0u) << Start;
}

TEST_F(AccountServiceTest, ChunkedBodiesAreRead)
{
	CreateAccount("mira");
	const std::string Body = FJson{{"username", "mira"}, {"password", TestPassword}}.dump();
	char Size[16];
	// A chunk's size is written in hexadecimal: a body of 40 bytes is announced as "28". A decimal
	// number would make the server read the wrong length.
	std::snprintf(Size, sizeof(Size), "%zx", Body.size());

	// The body goes out as one chunk, and the chunk of size 0 with the blank line after it marks
	// the end. Without that the server would keep waiting for more.
	const std::string Reply = SendRaw("POST /ostrel/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
									  "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
		+ std::string(Size) + "\r\n" + Body + "\r\n0\r\n\r\n");

	EXPECT_EQ(Reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << Reply;
	EXPECT_NE(Reply.find("\"success\":true"), std::string::npos) << Reply;
}

TEST_F(AccountServiceTest, JoinKeysDifferPerJoin)
{
	CreateAccount("mira");
	const std::string Token = SignIn("mira");

	// Both joins use the same sign-in, so the differences come from the join and not from the
	// session.
	const FJoinReply First = Join(Token);
	const FJoinReply Second = Join(Token);

	EXPECT_NE(First.JoinToken, Second.JoinToken);
	EXPECT_NE(First.Key, Second.Key);
}

TEST_F(AccountServiceTest, JoinRefusals)
{
	CreateAccount("mira");
	const std::string Token = SignIn("mira");
	struct FCase
	{
		const char* Name;
		FHeaders Headers;
		int Status;
	};
	// Each case but the last fails on authorization and gets 401. The last has a valid token and
	// lacks just the release, which gives 400. The altered token keeps its length and swaps its
	// last character for 'A', or for 'B' if it was 'A' already, so it differs in every run.
	const FCase Cases[] = {
		{"no authorization", {{"X-Ostrel-Release", TestRelease}}, 401},
		{"unknown token", {{"Authorization", "Bearer " + AccountService::NewToken()}, {"X-Ostrel-Release", TestRelease}}, 401},
		{"token with one character changed",
			{{"Authorization", "Bearer " + Token.substr(0, 42) + (Token[42] == 'A' ? "B" : "A")}, {"X-Ostrel-Release", TestRelease}}, 401},
		{"not a bearer scheme", {{"Authorization", "Basic " + Token}, {"X-Ostrel-Release", TestRelease}}, 401},
		{"no release", {{"Authorization", "Bearer " + Token}}, 400},
	};
	for (const FCase& Case : Cases)
	{
		const FReply Reply = Post("/ostrel/join", std::string(), Case.Headers);
		EXPECT_EQ(Reply.Status, Case.Status) << Case.Name;
		EXPECT_FALSE(Reply.Json.contains("join_token")) << Case.Name;
	}
}

TEST_F(AccountServiceTest, JoinRefusesOtherReleasesWhenOneIsRequired)
{
	StartService([](AccountService::FServiceOptions& Options) { Options.RequiredRelease = TestRelease; });
	CreateAccount("mira");
	const std::string Token = SignIn("mira");
	FHeaders Old = Bearer(Token);
	Old.emplace_back("X-Ostrel-Release", "2026.10.01.1");

	const FReply Refused = Post("/ostrel/join", std::string(), Old);

	EXPECT_EQ(Refused.Status, 409);
	EXPECT_EQ(Refused.String("reason"), "This game release cannot join the official server. Please update the game.");
	// The same token still joins with the right release, so the refusal above did not end the
	// sign-in.
	EXPECT_EQ(Join(Token).Key.size(), 32u);
}

TEST_F(AccountServiceTest, LogoutEndsTheSignIn)
{
	CreateAccount("mira");
	const std::string Token = SignIn("mira");

	EXPECT_EQ(Post("/ostrel/logout", std::string(), Bearer(Token)).Status, 200);

	FHeaders Headers = Bearer(Token);
	Headers.emplace_back("X-Ostrel-Release", TestRelease);
	EXPECT_EQ(Post("/ostrel/join", std::string(), Headers).Status, 401);
	// A second logout is refused like any unknown token, since the first removed the session.
	EXPECT_EQ(Post("/ostrel/logout", std::string(), Bearer(Token)).Status, 401);
}

TEST_F(AccountServiceTest, SignInsPastTheCapEndTheOldest)
{
	CreateAccount("mira");
	// Read from the default options so that the test follows if the cap changes. Three sign-ins
	// past the cap mean that indices 0, 1 and 2 are ended and the rest still join.
	const int Cap = AccountService::FServiceOptions().MaxSignInSessionsPerAccount;
	std::vector<std::string> Tokens;
	for (int Index = 0; Index < Cap + 3; ++Index)
	{
		Tokens.push_back(SignIn("mira"));
		// A millisecond between sign-ins gives them different times, so it is clear which are the
		// oldest.
		Clock->AdvanceMs(1);
	}
	for (size_t Index = 0; Index < Tokens.size(); ++Index)
	{
		FHeaders Headers = Bearer(Tokens[Index]);
		Headers.emplace_back("X-Ostrel-Release", TestRelease);
		EXPECT_EQ(Post("/ostrel/join", std::string(), Headers).Status, Index < 3 ? 401 : 200) << "sign-in " << Index;
	}
}

TEST_F(AccountServiceTest, SignInExpiresAfterThirtyDays)
{
	CreateAccount("mira");
	const std::string Token = SignIn("mira");
	FHeaders Headers = Bearer(Token);
	Headers.emplace_back("X-Ostrel-Release", TestRelease);

	// 30 days are 2592000000 ms, more than a 32-bit int holds, hence the int64_t at the front of
	// the product. The join one millisecond before the end also shows that using a session does
	// not prolong it.
	Clock->AdvanceMs(int64_t(30) * 24 * 3600 * 1000 - 1);
	EXPECT_EQ(Post("/ostrel/join", std::string(), Headers).Status, 200);
	Clock->AdvanceMs(1);
	EXPECT_EQ(Post("/ostrel/join", std::string(), Headers).Status, 401);
}

TEST_F(AccountServiceTest, DevelopmentAccountIsReadyAtStartWithTheGivenPassword)
{
	StartService([](AccountService::FServiceOptions& Options) {
		Options.DevAccount = AccountService::FDevAccount{"player", "Local Player", "dev-password-1"};
	});
	EXPECT_TRUE(AccountService::IsTokenShaped(SignIn("player", "dev-password-1")));

	// Starting again with another password resets it: the option, not the database, decides.
	StartService([](AccountService::FServiceOptions& Options) {
		Options.DevAccount = AccountService::FDevAccount{"player", "Local Player", "dev-password-2"};
	});
	// The old password has to fail as well: accepting the new one alone would not show that the
	// old one was replaced.
	const FReply Old = PostJson("/ostrel/login", FJson{{"username", "player"}, {"password", "dev-password-1"}});
	EXPECT_EQ(BoolField(Old.Json, "success"), false);
	const FReply New = PostJson("/ostrel/login", FJson{{"username", "player"}, {"password", "dev-password-2"}});
	EXPECT_EQ(New.String("display_name"), "Local Player");
}
} // namespace AccountServiceTest
