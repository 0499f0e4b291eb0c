/*
 * Plays the account service through scripted HTTP replies and moves a test clock to follow browser
 * sign-in attempts from start to end. Start queues a start reply and leaves the attempt waiting
 * for its first poll; PollWith queues one poll reply and advances by one interval so that it is
 * consumed. Results are read from the event recorder, the request counts, the remembered session
 * file and the game instance's fields. Taking the recorder's events also empties it, so later
 * checks see only what happened since. Several tests run more than one attempt on the same game
 * instance, which works only if an ended attempt leaves nothing behind.
 */
#include "Core/Json/JsonSerializer.h"
#include "Ostrel_Grove/Framework/OstrelSignInTestFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The browser sign-in: start, the approval page in the browser, a poll every 2 s, and every way it ends.
class OstrelBrowserLoginTest : public FOstrelSignInTest
{
protected:
	FString ApprovalURL() const { return URL(TEXT("approve?code=abc")); }

	// The values go into the JSON unescaped, so they must not contain quotes or backslashes. An
	// empty PollToken leaves the field present but empty, which is how the "no poll token" case is
	// made.
	FFakeHttpReply StartReply(const FString& BrowserURL, const FString& PollToken = TEXT("poll-1")) const
	{
		return FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"browser_url\":\"%s\",\"poll_token\":\"%s\"}"), *BrowserURL, *PollToken));
	}

	static FFakeHttpReply Pending() { return FFakeHttpReply::Respond(202, TEXT("{\"pending\":true}")); }

	// Extra is pasted in just before the closing brace, so it has to begin with a comma. Without
	// it the approval has no expiry.
	static FFakeHttpReply Approved(const FString& Token, const FString& Extra = FString())
	{
		return FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"token\":\"%s\",\"display_name\":\"Ann\"%s}"), *Token, *Extra));
	}

	// Starts an attempt whose start reply has arrived; the first poll is 2 s away.
	void Start()
	{
		// The reply has to be queued before the request that will consume it. The ASSERT at the
		// end leaves only this helper when it fails; the calling test carries on.
		Fake->AddReply(TEXT("POST"), URL(TEXT("login/start")), StartReply(ApprovalURL()));
		GameInstance->RequestBrowserLogin();
		PumpHttp();
		ASSERT_EQ(GameInstance->BrowserLoginPollToken, FString(TEXT("poll-1")));
	}

	// Waits the 2 s for the next poll, which gets Reply.
	void PollWith(const FFakeHttpReply& Reply)
	{
		Fake->AddReply(TEXT("POST"), URL(TEXT("login/poll")), Reply);
		// Advancing by exactly one interval lets one poll fall due, so the reply just queued is
		// the one it gets.
		Advance(UOstrelGameInstance::BrowserLoginPollIntervalSeconds);
	}

	// Counts over the whole test, not per attempt.
	int32 Polls() const { return Fake->CountRequests(TEXT("POST"), URL(TEXT("login/poll"))); }

	bool RememberedFileExists() const { return std::filesystem::exists(std::filesystem::path(GetRememberedSessionPath().ToUtf8())); }
};

TEST_F(OstrelBrowserLoginTest, ApprovedAttemptSignsInAndRemembersTheSession)
{
	Start();
	const FFakeHttpRequestRecord* Started = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("login/start")));
	ASSERT_NE(Started, nullptr);
	// The start request still sends an empty JSON object as its body.
	EXPECT_EQ(Started->GetContentAsString(), FString(TEXT("{}")));
	EXPECT_EQ(Started->GetHeader(TEXT("Content-Type")), FString(TEXT("application/json")));
	EXPECT_DOUBLE_EQ(Started->TimeoutSeconds, 15.0);
	// The browser gets the approval address as its one argument.
	EXPECT_THAT(OpenedAddresses(), ElementsAre("1 " + ApprovalURL().ToUtf8()));

	// Not before 2 s, then one poll at a time
	Advance(1.9);
	EXPECT_EQ(Polls(), 0);
	// This brings the time since the start to 3.9 s: past the first poll at 2 s, still short of a
	// second.
	PollWith(Pending());
	EXPECT_EQ(Polls(), 1);
	const FFakeHttpRequestRecord* Poll = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("login/poll")));
	TSharedPtr<FJsonObject> PollBody;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Poll->GetContentAsString()), PollBody));
	EXPECT_EQ(PollBody->GetStringField(TEXT("poll_token")), FString(TEXT("poll-1")));
	EXPECT_EQ(Poll->GetHeader(TEXT("Content-Type")), FString(TEXT("application/json")));
	EXPECT_DOUBLE_EQ(Poll->TimeoutSeconds, 10.0);
	EXPECT_TRUE(GameInstance->bLoginRequestInFlight);

	const FString Token = MakeToken(1);
	// An expiry in the future is what lets the session be written to the remembered file, which is
	// read back below.
	PollWith(Approved(Token, TEXT(",\"expires_at\":\"2099-01-01T00:00:00.000Z\"")));
	EXPECT_THAT(Recorder->Take(), ElementsAre("succeeded " + Token.ToUtf8() + " Ann"));
	EXPECT_EQ(GameInstance->AuthSessionToken, Token);
	EXPECT_FALSE(GameInstance->bLoginRequestInFlight);
	EXPECT_TRUE(GameInstance->BrowserLoginPollToken.IsEmpty());
	FString Restored;
	FString Name;
	EXPECT_TRUE(LoadRememberedSession(GetRememberedSessionPath(), ServiceURL, Restored, Name));
	EXPECT_EQ(Restored, Token);
	EXPECT_EQ(Name, FString(TEXT("Ann")));
	// No timer is left behind.
	Advance(10.0);
	// Ten seconds would have room for five more polls; the count stays at the two already made.
	EXPECT_EQ(Polls(), 2);
}

TEST_F(OstrelBrowserLoginTest, ApprovalWithoutExpiryIsNotRememberedAndDropsTheOldFile)
{
	// The old session is valid for another hour, so its file can only disappear because the new
	// approval removes it. Keeping it would bring back the former sign-in at the next start.
	ASSERT_TRUE(SaveRememberedSession(GetRememberedSessionPath(), ServiceURL, MakeToken(9), TEXT("Old"),
		FDateTime::UtcNow() + FTimespan::FromHours(1)));
	Start();
	PollWith(Approved(MakeToken(2)));
	EXPECT_EQ(GameInstance->AuthSessionToken, MakeToken(2));
	EXPECT_FALSE(RememberedFileExists());
}

TEST_F(OstrelBrowserLoginTest, StartRepliesThatOpenNoBrowser)
{
	struct FCase
	{
		const char* Name;
		FFakeHttpReply Reply;
	};
	// "approved" begins with "approve", so comparing only that prefix would let the wrong page
	// through. The 201 reply has a usable body and fails on its status alone, since a start has to
	// answer 200.
	const std::vector<FCase> Cases = {
		{"elsewhere", StartReply(TEXT("https://evil.test/ostrel/approve?code=abc"))},
		{"service page other than approval", StartReply(URL(TEXT("approved?code=abc")))},
		{"status 201", FFakeHttpReply::Respond(201, FString::Printf(TEXT("{\"browser_url\":\"%s\",\"poll_token\":\"p\"}"), *ApprovalURL()))},
		{"no poll token", StartReply(ApprovalURL(), FString())},
		{"not JSON", FFakeHttpReply::Respond(200, TEXT("approve"))},
		{"unreachable", FFakeHttpReply::NoConnection()},
	};
	for (const FCase& Case : Cases)
	{
		Fake->AddReply(TEXT("POST"), URL(TEXT("login/start")), Case.Reply);
		// Each round depends on the one before having ended fully; an attempt still marked as in
		// flight would make this call do nothing.
		GameInstance->RequestBrowserLogin();
		PumpHttp();
		EXPECT_THAT(Recorder->Take(), ElementsAre("failed Could not start browser sign-in. Please try again.")) << Case.Name;
		EXPECT_FALSE(GameInstance->bLoginRequestInFlight) << Case.Name;
	}
	// Letter case alone is no other address.
	Fake->AddReply(TEXT("POST"), URL(TEXT("login/start")), StartReply(TEXT("HTTPS://ACCOUNTS.TEST/ostrel/APPROVE?code=abc")));
	GameInstance->RequestBrowserLogin();
	PumpHttp();
	// This is the only address in the list, so none of the failed replies above opened a browser.
	EXPECT_THAT(OpenedAddresses(), ElementsAre("1 HTTPS://ACCOUNTS.TEST/ostrel/APPROVE?code=abc"));
}

TEST_F(OstrelBrowserLoginTest, AttemptsThatCannotStart)
{
	Fake->SetRefuseToStart(true);
	GameInstance->RequestBrowserLogin();
	EXPECT_FALSE(GameInstance->bLoginRequestInFlight);
	// Requests are still refused here, yet the second message is about configuration: the missing
	// service URL is noticed before a request is tried.
	GameInstance->LoginApiBaseURL.Empty();
	GameInstance->RequestBrowserLogin();
	EXPECT_THAT(Recorder->Take(),
		ElementsAre("failed Could not start sign-in request. Please try again.",
			"failed The online account service is not configured yet. Please try again once the service is available."));
}

TEST_F(OstrelBrowserLoginTest, ThreeUnusableRepliesInARowEndTheAttempt)
{
	Start();
	// Failures count up 1, 2, go back to 0 on the pending reply, then 1, 2 again. The third in a
	// row ends the attempt at the sixth poll. No connection, 429 and 5xx count alike.
	PollWith(FFakeHttpReply::NoConnection());
	PollWith(FFakeHttpReply::Respond(503));
	// A pending reply in between starts the count again.
	PollWith(Pending());
	PollWith(FFakeHttpReply::Respond(429));
	PollWith(FFakeHttpReply::Respond(500));
	EXPECT_THAT(Recorder->Take(), IsEmpty());
	PollWith(FFakeHttpReply::NoConnection());
	EXPECT_THAT(Recorder->Take(), ElementsAre("failed The account service is not responding. Please try signing in again."));
	EXPECT_FALSE(GameInstance->bLoginRequestInFlight);
	Advance(10.0);
	EXPECT_EQ(Polls(), 6);
}

TEST_F(OstrelBrowserLoginTest, PollsThatCannotStartCountAsUnusable)
{
	Start();
	// Set only after Start, so that the start request itself still goes through and just the polls
	// fail.
	Fake->SetRefuseToStart(true);
	Advance(2.0);
	Advance(2.0);
	EXPECT_TRUE(GameInstance->bLoginRequestInFlight);
	Advance(2.0);
	EXPECT_THAT(Recorder->Take(), ElementsAre("failed The account service is not responding. Please try signing in again."));
}

TEST_F(OstrelBrowserLoginTest, RefusalsAndMalformedApprovalsEndAtOnce)
{
	// Unlike 429 or 5xx, these replies get no second try. A 202 counts as pending only when
	// "pending" is true, and a token counts only with status 200. The reason sent with the 403 is
	// not shown to the player.
	for (const FFakeHttpReply& Reply : {FFakeHttpReply::Respond(403, TEXT("{\"reason\":\"Invalid confirmation.\"}")),
			 FFakeHttpReply::Respond(404), FFakeHttpReply::Respond(200, TEXT("{}")), FFakeHttpReply::Respond(202, TEXT("{}")),
			 FFakeHttpReply::Respond(202, TEXT("{\"pending\":false}")), FFakeHttpReply::Respond(201, TEXT("{\"token\":\"t\"}"))})
	{
		Start();
		PollWith(Reply);
		EXPECT_THAT(Recorder->Take(), ElementsAre("failed Sign-in could not be completed. Please try again."));
		EXPECT_FALSE(GameInstance->HasAuthSession());
	}
}

TEST_F(OstrelBrowserLoginTest, AttemptExpiresFiveMinutesAfterItsStartEvenWhilePending)
{
	// A standing reply for the route, since a queued one would have to be added for each of the
	// 149 polls.
	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("login/poll")), Pending());
	Start();
	for (int32 Poll = 0; Poll < 149; ++Poll)
	{
		Advance(2.0);
	}
	EXPECT_THAT(Recorder->Take(), IsEmpty());
	// The loop covered 149 polls in 298 s. At 300 s the expiry is checked before polling, so the
	// attempt ends without a 150th request.
	Advance(2.0);
	EXPECT_THAT(Recorder->Take(), ElementsAre("failed Sign-in expired. Please try again."));
	EXPECT_EQ(Polls(), 149);
}

TEST_F(OstrelBrowserLoginTest, RepliesOfAnEndedAttemptChangeNothing)
{
	Start();
	// The generation tells attempts apart. It is noted before the cancel so that a reply of the
	// first attempt can be replayed afterwards.
	const int32 First = GameInstance->BrowserLoginGeneration;
	GameInstance->CancelBrowserLogin();
	EXPECT_THAT(Recorder->Take(), ElementsAre("failed Sign-in cancelled. You can try again."));
	// Calls the handler directly, as a reply arriving too late would. The token in it is well
	// formed, so only the outdated generation can make it return false.
	EXPECT_FALSE(GameInstance->HandleBrowserLoginPollResponse(First, true, 200, FString::Printf(TEXT("{\"token\":\"%s\"}"), *MakeToken(3))));
	EXPECT_FALSE(GameInstance->HasAuthSession());

	// A late reply neither signs in nor disturbs the attempt that replaced it.
	Start();
	EXPECT_FALSE(GameInstance->HandleBrowserLoginPollResponse(First, true, 200, FString::Printf(TEXT("{\"token\":\"%s\"}"), *MakeToken(3))));
	EXPECT_TRUE(GameInstance->bLoginRequestInFlight);
	EXPECT_FALSE(GameInstance->HasAuthSession());
	// Nor does a second start while it runs.
	GameInstance->RequestBrowserLogin();
	// Start ran twice, so a count of 2 means the third request was dropped, and the empty recorder
	// shows it was dropped without a message.
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), URL(TEXT("login/start"))), 2);
	EXPECT_THAT(Recorder->Take(), IsEmpty());
}

TEST_F(OstrelBrowserLoginTest, SignOutAbandonsTheAttemptSilently)
{
	Start();
	// In contrast to CancelBrowserLogin, this reports no failure, and the poll due at 2 s is never
	// sent.
	GameInstance->ClearAuthSession();
	EXPECT_FALSE(GameInstance->bLoginRequestInFlight);
	EXPECT_TRUE(GameInstance->BrowserLoginPollToken.IsEmpty());
	Advance(2.0);
	EXPECT_EQ(Polls(), 0);
	EXPECT_THAT(Recorder->Take(), IsEmpty());
}

// Cancelling the browser sign-in does not end a password sign-in that is under way.
TEST_F(OstrelBrowserLoginTest, CancelLeavesARunningPasswordSignInAlone)
{
	// The one second delay keeps the password sign-in outstanding while the cancel and the second
	// login are tried.
	Fake->AddReply(TEXT("POST"), URL(TEXT("login")),
		FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"token\":\"%s\"}"), *MakeToken(4))).After(1.0));
	GameInstance->RequestLogin(TEXT("ann"), TEXT("pw"));
	GameInstance->CancelBrowserLogin();
	EXPECT_TRUE(GameInstance->bLoginRequestInFlight);
	GameInstance->RequestLogin(TEXT("bob"), TEXT("pw"));
	EXPECT_THAT(Recorder->Take(), ElementsAre("failed Login already in progress."));
	Advance(1.0);
	// The reply has no display name, so the user name that was typed in, "ann", takes its place.
	EXPECT_THAT(Recorder->Take(), ElementsAre("succeeded " + MakeToken(4).ToUtf8() + " ann"));
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), URL(TEXT("login"))), 1);
}
