/*
 * Tests signing in through a browser page against a running service. A start request yields two
 * secrets: a code inside the page's address and a poll token kept by the game. The page is
 * submitted with the code and the player's credentials, and polling then changes from 202 to a
 * single 200 that carries the session token. The fixture's helpers play both sides, the game
 * through Poll and the browser through SubmitApproval, and the manual clock drives expiry.
 */
#include "AccountServiceFixture.h"

#include "TokenCrypto.h"

namespace AccountServiceTest
{
using AccountService::BoolField;

namespace
{
// Takes all that follows the marker, so the code has to be the last parameter of the address.
// Without the marker the result is empty, which the tests then see as a code that does not work.
std::string CodeOf(const std::string& BrowserUrl)
{
	const std::string Marker = "approve?code=";
	const size_t At = BrowserUrl.find(Marker);
	return At == std::string::npos ? std::string() : BrowserUrl.substr(At + Marker.size());
}

httplib::Params ApprovalForm(const std::string& Code, const std::string& Username, const std::string& Password)
{
	return httplib::Params{{"code", Code}, {"username", Username}, {"password", Password}};
}
} // namespace

class AccountServiceBrowserSignInTest : public AccountServiceTest
{
protected:
	struct FStarted
	{
		std::string BrowserUrl;
		std::string PollToken;
		std::string Code;
	};

	// A failed start is reported but does not stop the test; the fields then hold whatever the
	// reply's String gives for them.
	FStarted StartSignIn()
	{
		const FReply Reply = Post("/ostrel/login/start", "{}");
		EXPECT_EQ(Reply.Status, 200) << Reply.Body;
		return FStarted{Reply.String("browser_url"), Reply.String("poll_token"), CodeOf(Reply.String("browser_url"))};
	}

	FReply Poll(const std::string& PollToken) { return PostJson("/ostrel/login/poll", FJson{{"poll_token", PollToken}}); }

	// Sends a URL-encoded form as a browser would, not JSON, which is why it uses its own client
	// instead of PostJson. If no connection is made, the default FReply is returned.
	FReply SubmitApproval(const std::string& Code, const std::string& Username, const std::string& Password)
	{
		httplib::SSLClient Client("127.0.0.1", Service->Port());
		Client.set_ca_cert_path(TestCertificates().CaFile.c_str());
		Client.enable_server_certificate_verification(true);
		const httplib::Result Result = Client.Post("/ostrel/approve", ApprovalForm(Code, Username, Password));
		FReply Reply;
		if (Result)
		{
			Reply.bConnected = true;
			Reply.Status = Result->status;
			Reply.Body = Result->body;
			Reply.ContentType = Result->get_header_value("Content-Type");
		}
		return Reply;
	}
};

TEST_F(AccountServiceBrowserSignInTest, StartGivesAnApprovalPageUnderTheServiceAndAPollToken)
{
	const FStarted Started = StartSignIn();

	// The game opens the page only when it begins with its own BuildLoginApiURL("approve?").
	EXPECT_EQ(Started.BrowserUrl.rfind(Service->BaseUrl() + "/approve?", 0), 0u) << Started.BrowserUrl;
	EXPECT_EQ(Service->BaseUrl(), "https://127.0.0.1:" + std::to_string(Service->Port()) + "/ostrel");
	EXPECT_TRUE(AccountService::IsTokenShaped(Started.PollToken));
	EXPECT_TRUE(AccountService::IsTokenShaped(Started.Code));
	EXPECT_NE(Started.Code, Started.PollToken);
}

TEST_F(AccountServiceBrowserSignInTest, PollIsPendingUntilApprovedThenSignsInOnce)
{
	CreateAccount("mira", "Mira Vale");
	const FStarted Started = StartSignIn();

	const FReply Pending = Poll(Started.PollToken);
	EXPECT_EQ(Pending.Status, 202);
	EXPECT_EQ(Pending.Json, (FJson{{"pending", true}}));

	// Opening the page approves nothing; it only offers the form, with the code in it so that the
	// submission can carry it back.
	const FReply Page = Get("/ostrel/approve?code=" + Started.Code);
	EXPECT_EQ(Page.Status, 200);
	EXPECT_NE(Page.Body.find("<form method=\"post\" action=\"/ostrel/approve\">"), std::string::npos);
	EXPECT_NE(Page.Body.find(Started.Code), std::string::npos);

	const FReply Approved = SubmitApproval(Started.Code, "mira", TestPassword);
	EXPECT_EQ(Approved.Status, 200);
	EXPECT_NE(Approved.Body.find("Signed in as Mira Vale."), std::string::npos);

	const FReply SignedIn = Poll(Started.PollToken);
	ASSERT_EQ(SignedIn.Status, 200) << SignedIn.Body;
	EXPECT_TRUE(AccountService::IsTokenShaped(SignedIn.String("token")));
	EXPECT_EQ(SignedIn.String("display_name"), "Mira Vale");
	EXPECT_EQ(SignedIn.String("expires_at"), "2026-10-21T14:13:20Z");
	// The token from the poll must work like one from a password login, so it is used for a real
	// join.
	EXPECT_EQ(Join(SignedIn.String("token")).Key.size(), 32u);

	// Handing over the token uses up the sign-in: the same poll token and the page's code are both
	// unknown from now on.
	EXPECT_EQ(Poll(Started.PollToken).Status, 404);
	EXPECT_EQ(Get("/ostrel/approve?code=" + Started.Code).Status, 404);
}

TEST_F(AccountServiceBrowserSignInTest, WrongPasswordOnThePageLeavesTheSignInPending)
{
	CreateAccount("mira");
	const FStarted Started = StartSignIn();

	const FReply Refused = SubmitApproval(Started.Code, "mira", "not the password");

	EXPECT_EQ(Refused.Status, 401);
	EXPECT_NE(Refused.Body.find("Wrong username or password."), std::string::npos);
	// A refused submission must not consume the code, so a player who mistypes can try again on
	// the same page.
	EXPECT_EQ(Poll(Started.PollToken).Status, 202);
	EXPECT_EQ(SubmitApproval(Started.Code, "mira", TestPassword).Status, 200);
	EXPECT_EQ(Poll(Started.PollToken).Status, 200);
}

TEST_F(AccountServiceBrowserSignInTest, TheTwoSecretsCannotStandInForEachOther)
{
	CreateAccount("mira");
	const FStarted Started = StartSignIn();

	EXPECT_EQ(Poll(Started.Code).Status, 404);
	EXPECT_EQ(SubmitApproval(Started.PollToken, "mira", TestPassword).Status, 404);
	EXPECT_EQ(Get("/ostrel/approve?code=" + Started.PollToken).Status, 404);
	// Trying each secret in the other's place must also leave the sign-in as it was, neither
	// approved nor removed.
	EXPECT_EQ(Poll(Started.PollToken).Status, 202);
}

TEST_F(AccountServiceBrowserSignInTest, SignInExpiresFiveMinutesAfterTheStart)
{
	CreateAccount("mira");
	const FStarted Started = StartSignIn();

	// Five minutes are 300000 ms: one millisecond earlier the sign-in is pending, at the exact
	// mark it is gone. The poll in between must not extend it.
	Clock->AdvanceMs(299999);
	EXPECT_EQ(Poll(Started.PollToken).Status, 202);
	Clock->AdvanceMs(1);
	EXPECT_EQ(Poll(Started.PollToken).Status, 404);
	EXPECT_EQ(SubmitApproval(Started.Code, "mira", TestPassword).Status, 404);
}

TEST_F(AccountServiceBrowserSignInTest, PollRefusesBodiesWithoutAToken)
{
	// A missing or non-string token is a malformed request and gets 400. A string of the wrong
	// shape is treated like an unknown token and gets 404.
	EXPECT_EQ(PostJson("/ostrel/login/poll", FJson::object()).Status, 400);
	EXPECT_EQ(PostJson("/ostrel/login/poll", FJson{{"poll_token", 42}}).Status, 400);
	EXPECT_EQ(PostJson("/ostrel/login/poll", FJson{{"poll_token", "short"}}).Status, 404);
}

TEST_F(AccountServiceBrowserSignInTest, PageEscapesWhatItShows)
{
	CreateAccount("mira", "<b>Mira</b>");
	const FStarted Started = StartSignIn();

	const FReply Approved = SubmitApproval(Started.Code, "mira", TestPassword);

	// Both checks are needed: the first shows that the name appears in escaped form, the second
	// that it appears nowhere as raw markup.
	EXPECT_NE(Approved.Body.find("Signed in as &lt;b&gt;Mira&lt;/b&gt;."), std::string::npos);
	EXPECT_EQ(Approved.Body.find("<b>Mira</b>"), std::string::npos);
}
} // namespace AccountServiceTest
