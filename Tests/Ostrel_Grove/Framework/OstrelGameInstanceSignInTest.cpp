/*
 * Tests the client side of the account service: how addresses, names and tokens are worked out,
 * the health check, the password sign-in and the sign-out. The address tests set properties on a
 * bare game instance and read the answer at once. The others queue a fake HTTP reply, start a
 * request and pump HTTP to deliver it. Outcomes then show up in the recorder as short strings, and
 * taking them empties it, so a list with one expected entry also proves that nothing else was
 * reported. Failures found before a request goes out are reported without any pumping.
 */
#include "Core/Json/JsonSerializer.h"
#include "Ostrel_Grove/Framework/OstrelSignInTestFixture.h"

#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// The object stays null when the text is not a JSON object, as the result of Deserialize is
// dropped here; callers test IsValid before they read a field.
TSharedPtr<FJsonObject> ParseObject(const FString& Text)
{
	TSharedPtr<FJsonObject> Object;
	FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object);
	return Object;
}
} // namespace

// Service addresses: one '/' between the base and the path, whatever either brings.
TEST(OstrelGameInstanceAddressTest, ServiceAddressesJoinBaseAndPathWithOneSlash)
{
	struct FCase
	{
		const TCHAR* Base;
		const TCHAR* Path;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{TEXT("https://a.test/ostrel"), TEXT("health"), TEXT("https://a.test/ostrel/health")},
		{TEXT("https://a.test/ostrel"), TEXT("/health"), TEXT("https://a.test/ostrel/health")},
		{TEXT("https://a.test/ostrel/"), TEXT("//login/start"), TEXT("https://a.test/ostrel/login/start")},
		{TEXT("  https://a.test/ostrel/  "), TEXT("  join "), TEXT("https://a.test/ostrel/join")},
		{TEXT("https://a.test/ostrel/"), TEXT(""), TEXT("https://a.test/ostrel")},
		{TEXT("https://a.test/ostrel"), TEXT("  /  "), TEXT("https://a.test/ostrel")},
		{TEXT("https://a.test/ostrel\\"), TEXT("health"), TEXT("https://a.test/ostrel\\health")},
		{TEXT(""), TEXT("health"), TEXT("health")},
	};
	UOstrelGameInstance* Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	for (const FCase& Case : Cases)
	{
		Instance->LoginApiBaseURL = Case.Base;
		// Both sides are compared as UTF-8 std::string; the streamed base tells which row failed.
		EXPECT_EQ(Instance->BuildLoginApiURL(Case.Path).ToUtf8(), FString(Case.Expected).ToUtf8()) << FString(Case.Base).ToUtf8();
	}
}

TEST(OstrelGameInstanceAddressTest, OnlyAnHttpsServiceAndAPortedServerCountAsConfigured)
{
	UOstrelGameInstance* Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	// The scheme is matched after trimming and without regard to case.
	for (const TCHAR* Base : {TEXT("https://a.test"), TEXT("  HTTPS://a.test/ostrel ")})
	{
		Instance->LoginApiBaseURL = Base;
		EXPECT_TRUE(Instance->HasConfiguredLoginApi()) << FString(Base).ToUtf8();
	}
	// An address without a scheme is refused just like one with the wrong scheme; https is not
	// assumed.
	for (const TCHAR* Base : {TEXT(""), TEXT("http://a.test"), TEXT("ftp://a.test"), TEXT("a.test")})
	{
		Instance->LoginApiBaseURL = Base;
		EXPECT_FALSE(Instance->HasConfiguredLoginApi()) << FString(Base).ToUtf8();
	}
	Instance->MasterServerAddress = TEXT("  ");
	EXPECT_FALSE(Instance->HasConfiguredMasterServer());
	Instance->MasterServerAddress = TEXT("203.0.113.7");
	// Valid ports run from 1 to 65535, both ends included. The neighbours 0 and 65536 are refused
	// below, so the port must be held in a type wider than 16 bits: there, 65536 would wrap to 0
	// and -1 to 65535.
	for (const int32 Port : {1, 7777, 65535})
	{
		Instance->MasterServerPort = Port;
		EXPECT_TRUE(Instance->HasConfiguredMasterServer()) << Port;
	}
	for (const int32 Port : {0, -1, 65536})
	{
		Instance->MasterServerPort = Port;
		EXPECT_FALSE(Instance->HasConfiguredMasterServer()) << Port;
	}
}

TEST(OstrelGameInstanceAddressTest, DisplayNameAndConnectionTokenFallBackInOrder)
{
	UOstrelGameInstance* Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	// The name held from the sign-in wins, then the caller's fallback, then "Player".
	EXPECT_EQ(Instance->GetEffectivePlayerDisplayName(FString()), FString(TEXT("Player")));
	EXPECT_EQ(Instance->GetEffectivePlayerDisplayName(TEXT("Guest")), FString(TEXT("Guest")));
	Instance->AuthPlayerDisplayName = TEXT("Ann");
	EXPECT_EQ(Instance->GetEffectivePlayerDisplayName(TEXT("Guest")), FString(TEXT("Ann")));
	Instance->AuthSessionToken = TEXT("held");
	// Tokens go the other way round from names: what the caller passes wins over the held one. It
	// is trimmed first, so blanks count as nothing given and the held token is used.
	EXPECT_EQ(Instance->GetAuthTokenForConnection(TEXT("   ")), FString(TEXT("held")));
	EXPECT_EQ(Instance->GetAuthTokenForConnection(TEXT(" given ")), FString(TEXT("given")));
}

// The health check the main menu shows.
class OstrelLoginServiceStatusTest : public FOstrelSignInTest
{
protected:
	// Runs one health check from request to reply. The in-flight flag has to be down again at the
	// end, or the next call on the same instance would be dropped.
	void Check(const FFakeHttpReply& Reply)
	{
		Fake->AddReply(TEXT("GET"), URL(TEXT("health")), Reply);
		// Starting from true means that a false afterwards must come from this reply and not from
		// an earlier one.
		GameInstance->bLastJoinServiceEnabled = true;
		GameInstance->RequestLoginServiceStatus();
		EXPECT_TRUE(GameInstance->bLoginServiceStatusRequestInFlight);
		PumpHttp();
		EXPECT_FALSE(GameInstance->bLoginServiceStatusRequestInFlight);
	}
};

TEST_F(OstrelLoginServiceStatusTest, RepliesGiveStatusMessageAndJoinAvailability)
{
	struct FCase
	{
		const char* Name;
		FFakeHttpReply Reply;
		bool bOnline;
		bool bJoin;
		const char* Event;
	};
	// "online" must be a JSON boolean: the text "true" or the number 1 makes the whole reply
	// invalid. "joining_enabled" is treated more mildly: anything but a boolean true just leaves
	// joining off. The message comes from "message" or "status" and falls back to Online or
	// Offline. A 503 counts as offline even though its body says online.
	const std::vector<FCase> Cases = {
		{"joinable", FFakeHttpReply::Respond(200, TEXT("{\"online\":true,\"joining_enabled\":true,\"message\":\" Open \"}")), true, true,
			"status online Open"},
		{"online without joining", FFakeHttpReply::Respond(200, TEXT("{\"online\":true}")), true, false, "status online Online"},
		{"joining not a boolean", FFakeHttpReply::Respond(200, TEXT("{\"online\":true,\"joining_enabled\":1}")), true, false,
			"status online Online"},
		{"status text as message", FFakeHttpReply::Respond(200, TEXT("{\"online\":false,\"status\":\"Maintenance\"}")), false, false,
			"status offline Maintenance"},
		{"offline keeps joining off", FFakeHttpReply::Respond(200, TEXT("{\"online\":false,\"joining_enabled\":true}")), false, false,
			"status offline Offline"},
		{"online as text", FFakeHttpReply::Respond(200, TEXT("{\"online\":\"true\"}")), false, false,
			"status offline Login service returned an invalid health response."},
		{"online as number", FFakeHttpReply::Respond(200, TEXT("{\"online\":1}")), false, false,
			"status offline Login service returned an invalid health response."},
		{"array", FFakeHttpReply::Respond(200, TEXT("[]")), false, false, "status offline Login service returned an invalid health response."},
		{"empty", FFakeHttpReply::Respond(204, TEXT("")), false, false, "status offline Login service returned an invalid health response."},
		{"server error", FFakeHttpReply::Respond(503, TEXT("{\"online\":true}")), false, false, "status offline Login service returned HTTP 503."},
		{"unreachable", FFakeHttpReply::NoConnection(), false, false, "status offline Login service is unreachable."},
	};
	for (const FCase& Case : Cases)
	{
		Check(Case.Reply);
		EXPECT_EQ(GameInstance->bLastLoginServiceOnline, Case.bOnline) << Case.Name;
		EXPECT_EQ(GameInstance->bLastJoinServiceEnabled, Case.bJoin) << Case.Name;
		EXPECT_THAT(Recorder->Take(), ElementsAre(Case.Event)) << Case.Name;
	}
	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("GET"), URL(TEXT("health")));
	// An assertion, because the pointer is dereferenced right after.
	ASSERT_NE(Sent, nullptr);
	EXPECT_EQ(Sent->GetHeader(TEXT("Accept")), FString(TEXT("application/json")));
	EXPECT_DOUBLE_EQ(Sent->TimeoutSeconds, 10.0);
}

TEST_F(OstrelLoginServiceStatusTest, OneCheckAtATimeOnTheConfiguredPath)
{
	GameInstance->LoginHealthPath = TEXT("/status/health");
	GameInstance->RequestLoginServiceStatus();
	// Nothing was pumped in between, so the first check is still out. This call is dropped
	// silently: one request in the log and no event.
	GameInstance->RequestLoginServiceStatus();
	EXPECT_EQ(Fake->CountRequests(TEXT("GET"), URL(TEXT("status/health"))), 1);
	EXPECT_THAT(Recorder->Take(), IsEmpty());
	// Lowering the flag by hand stands for a finished check; otherwise the next call would be
	// dropped too.
	GameInstance->bLoginServiceStatusRequestInFlight = false;
	// A blank path falls back to "health".
	GameInstance->LoginHealthPath = TEXT("  ");
	GameInstance->RequestLoginServiceStatus();
	EXPECT_EQ(Fake->CountRequests(TEXT("GET"), URL(TEXT("health"))), 1);
}

TEST_F(OstrelLoginServiceStatusTest, UnconfiguredOrUnstartableCheckReportsOffline)
{
	Fake->SetRefuseToStart(true);
	GameInstance->RequestLoginServiceStatus();
	// A refused start has to lower the flag again, or no later check could run.
	EXPECT_FALSE(GameInstance->bLoginServiceStatusRequestInFlight);
	GameInstance->LoginApiBaseURL = TEXT("http://accounts.test/ostrel");
	GameInstance->RequestLoginServiceStatus();
	EXPECT_THAT(Recorder->Take(),
		ElementsAre("status offline Could not start login service check.", "status offline Login service is not configured."));
}

// The password sign-in.
class OstrelPasswordLoginTest : public FOstrelSignInTest
{
protected:
	// The default user name has blanks around it, so results that end in "ann" also prove the
	// trimming.
	std::vector<std::string> LoginWith(const FFakeHttpReply& Reply, const FString& Username = TEXT(" ann "))
	{
		Fake->AddReply(TEXT("POST"), URL(TEXT("login")), Reply);
		GameInstance->RequestLogin(Username, TEXT(" pass word "));
		PumpHttp();
		return Recorder->Take();
	}
};

TEST_F(OstrelPasswordLoginTest, AcceptedReplySignsInWithTheTrimmedValues)
{
	const FString Token = MakeToken(1);
	// Token and display name arrive with blanks around them and are reported and stored without.
	EXPECT_THAT(LoginWith(FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"token\":\" %s \",\"display_name\":\" Ann B \"}"), *Token))),
		ElementsAre("succeeded " + Token.ToUtf8() + " Ann B"));
	EXPECT_EQ(GameInstance->AuthSessionToken, Token);
	EXPECT_FALSE(GameInstance->bLoginRequestInFlight);

	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("login")));
	ASSERT_NE(Sent, nullptr);
	EXPECT_EQ(Sent->GetHeader(TEXT("Content-Type")), FString(TEXT("application/json")));
	// Parsed rather than compared as text, so that field order and spacing in the body do not
	// matter.
	const TSharedPtr<FJsonObject> Body = ParseObject(Sent->GetContentAsString());
	ASSERT_TRUE(Body.IsValid());
	EXPECT_EQ(Body->GetStringField(TEXT("username")).ToUtf8(), "ann");
	// The password goes exactly as typed.
	EXPECT_EQ(Body->GetStringField(TEXT("password")).ToUtf8(), " pass word ");
	// A password sign-in is not remembered.
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(GetRememberedSessionPath().ToUtf8())));
}

TEST_F(OstrelPasswordLoginTest, ReplyFieldsAndTheirFallbacks)
{
	struct FCase
	{
		const char* Name;
		FString Body;
		std::string Event;
	};
	const std::string Token = MakeToken(2).ToUtf8();
	// A reply with neither "success" nor "valid" is accepted as long as it has a token. The token
	// may also come as "authtoken". The name is the reply's "display_name" or "username", and if
	// that is blank or absent the trimmed name that was typed. A false verdict is reported with
	// its reason, or with a fixed text when the reason is missing or empty.
	const std::vector<FCase> Cases = {
		{"neither success nor valid", FString::Printf(TEXT("{\"token\":\"%s\"}"), *MakeToken(2)), "succeeded " + Token + " ann"},
		{"legacy token and user name", FString::Printf(TEXT("{\"valid\":true,\"authtoken\":\"%s\",\"username\":\"Annie\"}"), *MakeToken(2)),
			"succeeded " + Token + " Annie"},
		{"blank name", FString::Printf(TEXT("{\"success\":true,\"token\":\"%s\",\"display_name\":\"  \"}"), *MakeToken(2)),
			"succeeded " + Token + " ann"},
		{"rejected with reason", TEXT("{\"success\":false,\"reason\":\"Wrong username or password.\"}"), "failed Wrong username or password."},
		{"rejected without reason", TEXT("{\"success\":false}"), "failed Login was rejected."},
		{"invalid", TEXT("{\"valid\":false,\"reason\":\"\"}"), "failed Login was rejected."},
		{"blank token", TEXT("{\"success\":true,\"token\":\"   \"}"), "failed Login response did not include a token."},
		{"no JSON object", TEXT("[1]"), "failed Login response was invalid."},
	};
	for (const FCase& Case : Cases)
	{
		// Clears what the previous row stored. This must not report an event itself, since the
		// next line expects exactly one.
		GameInstance->SetAuthSession(FString(), FString());
		EXPECT_THAT(LoginWith(FFakeHttpReply::Respond(200, Case.Body)), ElementsAre(Case.Event)) << Case.Name;
		// If an outcome left this flag up, the next row would be refused as already in progress.
		EXPECT_FALSE(GameInstance->bLoginRequestInFlight) << Case.Name;
	}
}

TEST_F(OstrelPasswordLoginTest, FailuresKeepAnEarlierSignIn)
{
	GameInstance->SetAuthSession(MakeToken(7), TEXT("Earlier"));
	// The text is built from the HTTP status; the empty object in the body adds nothing.
	EXPECT_THAT(LoginWith(FFakeHttpReply::Respond(401, TEXT("{}"))), ElementsAre("failed Login failed (401)."));
	EXPECT_THAT(LoginWith(FFakeHttpReply::NoConnection()), ElementsAre("failed Login service is unreachable."));
	EXPECT_EQ(GameInstance->AuthSessionToken, MakeToken(7));
	EXPECT_EQ(GameInstance->AuthPlayerDisplayName, FString(TEXT("Earlier")));
}

TEST_F(OstrelPasswordLoginTest, RequestsThatCannotBeSent)
{
	GameInstance->RequestLogin(TEXT("  "), TEXT("pw"));
	GameInstance->RequestLogin(TEXT("ann"), TEXT(""));
	GameInstance->LoginApiBaseURL = TEXT("http://accounts.test/ostrel");
	GameInstance->RequestLogin(TEXT("ann"), TEXT("pw"));
	// The address is put back so that the last attempt gets as far as the HTTP layer, which then
	// refuses it.
	GameInstance->LoginApiBaseURL = ServiceURL;
	Fake->SetRefuseToStart(true);
	GameInstance->RequestLogin(TEXT("ann"), TEXT("pw"));
	EXPECT_THAT(Recorder->Take(), ElementsAre("failed Enter username and password.", "failed Enter username and password.",
									  "failed Login service is not configured.", "failed Could not start login request."));
	EXPECT_FALSE(GameInstance->bLoginRequestInFlight);
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
}

TEST_F(OstrelPasswordLoginTest, SecondSignInWhileOneRunsIsRefusedAndTheFirstStillCompletes)
{
	Fake->AddReply(TEXT("POST"), URL(TEXT("login")), FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"token\":\"%s\"}"), *MakeToken(3))));
	GameInstance->RequestLogin(TEXT("ann"), TEXT("pw"));
	// While the first request is out, this attempt and the browser sign-in add no request and
	// leave one refusal between them.
	GameInstance->RequestLogin(TEXT("bob"), TEXT("pw"));
	GameInstance->RequestBrowserLogin();
	EXPECT_EQ(Fake->GetRequestLog().Num(), 1);
	EXPECT_THAT(Recorder->Take(), ElementsAre("failed Login already in progress."));
	PumpHttp();
	// The name is still "ann": the refused attempt must not replace the user name kept for the
	// running request.
	EXPECT_THAT(Recorder->Take(), ElementsAre("succeeded " + MakeToken(3).ToUtf8() + " ann"));
}

// Signing out.
TEST_F(OstrelPasswordLoginTest, SignOutTellsTheServiceDropsEverythingAndReportsOnce)
{
	GameInstance->SetAuthSession(MakeToken(4), TEXT("Ann"));
	// Asserted, because the later check that the file is gone would also pass if it had never been
	// written.
	ASSERT_TRUE(SaveRememberedSession(GetRememberedSessionPath(), GameInstance->BuildLoginApiURL(FString()), MakeToken(4), TEXT("Ann"),
		FDateTime::UtcNow() + FTimespan::FromHours(1)));
	// Token and key need content now, or the emptiness checks below would prove nothing.
	GameInstance->JoinToken = MakeToken(5);
	GameInstance->JoinEncryptionKey.SetNumZeroed(32);
	GameInstance->ClearAuthSession();
	// Reported without pumping HTTP, so signing out does not wait for the service to answer.
	EXPECT_THAT(Recorder->Take(), ElementsAre("cleared"));
	EXPECT_FALSE(GameInstance->HasAuthSession());
	EXPECT_TRUE(GameInstance->AuthPlayerDisplayName.IsEmpty());
	EXPECT_TRUE(GameInstance->JoinToken.IsEmpty());
	EXPECT_TRUE(GameInstance->JoinEncryptionKey.IsEmpty());
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(GetRememberedSessionPath().ToUtf8())));
	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("logout")));
	ASSERT_NE(Sent, nullptr);
	// The logout request still carries the old token, so it has to be built before the token is
	// dropped.
	EXPECT_EQ(Sent->GetHeader(TEXT("Authorization")), TEXT("Bearer ") + MakeToken(4));
	EXPECT_DOUBLE_EQ(Sent->TimeoutSeconds, 10.0);

	// Already signed out: nothing to tell anyone.
	Fake->ClearRequestLog();
	GameInstance->ClearAuthSession();
	EXPECT_THAT(Recorder->Take(), IsEmpty());
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
}
