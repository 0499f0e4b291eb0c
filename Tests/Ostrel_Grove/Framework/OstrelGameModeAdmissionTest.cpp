/*
 * Tests how the server decides whether a player may join. PreLogin answers at once with an error
 * text, based on the password lockout, the server's own identity and the server password.
 * PostLogin then takes the server session, posts it to the account service and holds the player
 * without a pawn. A good validation reply stores the session and a lease and asks for the profile;
 * a bad one sends the player back. Replies arrive when PumpHttp runs and time moves when the test
 * clock is advanced, so a test can place a logout or an expiry between request and reply.
 */
#include "Ostrel_Grove/Framework/OstrelGameModeTestFixture.h"

#include "Core/Json/JsonSerializer.h"

#include <vector>

namespace
{
// The address PreLogin uses by default. Failed passwords are counted under it, so calls within one
// test add up.
constexpr const TCHAR* ClientIP = TEXT("198.51.100.4");

// Null when the text is not a JSON object; callers check before they read fields.
TSharedPtr<FJsonObject> ParseObject(const FString& Text)
{
	TSharedPtr<FJsonObject> Object;
	FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object);
	return Object;
}
} // namespace

// After set-up the server passes its identity checks and has no password, so a PreLogin without
// options is let in. Each test changes what it needs from there.
class OstrelGameModeAdmissionTest : public FOstrelGameModeTest
{
protected:
	void SetUp() override
	{
		FOstrelGameModeTest::SetUp();
		StartPlay();
	}

	// Returns the refusal text; an empty string means that the player may go on.
	FString PreLogin(const FString& Options, const FString& Address = FString(ClientIP))
	{
		FString Error;
		GameMode->PreLogin(Options, Address, FString(TEXT("player")), Error);
		return Error;
	}

	static FString WithPassword(const FString& Password) { return FString(TEXT("?password=")) + Password; }
};

TEST_F(OstrelGameModeAdmissionTest, FifthWrongPasswordLocksTheAddressForSixtySeconds)
{
	GameMode->ServerPassword = TEXT("Grove-Key_1");
	for (int32 Attempt = 1; Attempt <= 5; ++Attempt)
	{
		// The fifth wrong password still gets the ordinary message; the lockout shows from the
		// next attempt on.
		EXPECT_EQ(PreLogin(WithPassword(TEXT("wrong"))), FString(TEXT("Invalid server password."))) << "attempt " << Attempt;
	}
	EXPECT_TRUE(Log.Contains(TEXT("IP 198.51.100.4 locked out after 5 failed password attempts")));
	EXPECT_FALSE(Log.Contains(TEXT("locked out after 4")));

	// Locked: even the right password is refused, from another port of the same client too.
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1"))), FString(TEXT("Too many failed attempts. Try again later.")));
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1")), TEXT("198.51.100.4:61000")),
		FString(TEXT("Too many failed attempts. Try again later.")));
	// Another address is not affected.
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1")), TEXT("198.51.100.5")), FString());

	// Still locked at 59.9 seconds and free at 60. The refused attempts in between do not extend
	// the time, or the next step would still be locked.
	Clock.Advance(59.9);
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1"))), FString(TEXT("Too many failed attempts. Try again later.")));
	Clock.Advance(0.1);
	// The lockout is over and forgotten: counting starts from zero again.
	EXPECT_EQ(PreLogin(WithPassword(TEXT("wrong"))), FString(TEXT("Invalid server password.")));
	// A count of 1 shows that the earlier five are gone, and the lockout entry is removed too, not
	// just expired.
	EXPECT_EQ(GameMode->FailedPasswordAttempts.FindRef(FString(ClientIP)), 1);
	EXPECT_FALSE(GameMode->PasswordLockoutUntil.Contains(FString(ClientIP)));
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1"))), FString());
}

TEST_F(OstrelGameModeAdmissionTest, CorrectPasswordClearsEarlierWrongOnes)
{
	GameMode->ServerPassword = TEXT("Grove-Key_1");
	// Four wrong, one right, four wrong: eight failures, but never five without a success between
	// them. If the right password did not reset the count, the first wrong one of the second loop
	// would be the fifth and lock the address.
	for (int32 Attempt = 0; Attempt < 4; ++Attempt)
	{
		PreLogin(WithPassword(TEXT("wrong")));
	}
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1"))), FString());
	for (int32 Attempt = 0; Attempt < 4; ++Attempt)
	{
		EXPECT_EQ(PreLogin(WithPassword(TEXT("wrong"))), FString(TEXT("Invalid server password.")));
	}
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1"))), FString());
	EXPECT_FALSE(Log.Contains(TEXT("locked out after")));
}

TEST_F(OstrelGameModeAdmissionTest, PasswordIsComparedExactly)
{
	GameMode->ServerPassword = TEXT("Grove-Key_1");
	// Differs in case, one character short, one too many, and empty. Keep the list at four rows:
	// five failures lock the address, so with one more row the last check of this test would get
	// the lockout message instead.
	const std::vector<const TCHAR*> Refused = {TEXT("grove-key_1"), TEXT("Grove-Key_"), TEXT("Grove-Key_12"), TEXT("")};
	for (const TCHAR* Given : Refused)
	{
		EXPECT_EQ(PreLogin(WithPassword(Given)), FString(TEXT("Invalid server password."))) << FString(Given).ToUtf8();
	}
	// A missing password option is treated like a wrong password.
	EXPECT_EQ(PreLogin(FString()), FString(TEXT("Invalid server password.")));
}

TEST_F(OstrelGameModeAdmissionTest, EmptyServerPasswordIgnoresThePasswordOption)
{
	EXPECT_EQ(PreLogin(WithPassword(TEXT("anything"))), FString());
	EXPECT_EQ(PreLogin(FString()), FString());
	// Without a server password nothing is counted, so such joins cannot lead to a lockout.
	EXPECT_TRUE(GameMode->FailedPasswordAttempts.IsEmpty());
}

TEST_F(OstrelGameModeAdmissionTest, ServerIdentityChecksRefuseInOrder)
{
	struct FCase
	{
		const char* Name;
		ENetMode NetMode;
		const TCHAR* Authorised;
		bool bResolved;
		const TCHAR* Resolved;
		const TCHAR* Expected;
	};
	// The rows follow the checks: net mode, a configured address, a resolved own address, and
	// whether the two match. An address left from an earlier lookup does not help while the
	// resolved flag is down, and a raised flag does not help when the address is empty. The last
	// row passes, since the two addresses differ in letter case alone.
	const std::vector<FCase> Cases = {
		{"listen server", NM_ListenServer, PublicIP, true, PublicIP,
			TEXT("Connection rejected: only the official dedicated server can host games.")},
		{"standalone", NM_Standalone, PublicIP, true, PublicIP,
			TEXT("Connection rejected: only the official dedicated server can host games.")},
		{"no authorised address", NM_DedicatedServer, TEXT(""), true, PublicIP,
			TEXT("Connection rejected: server is misconfigured (no AuthorisedServerIP).")},
		{"lookup pending", NM_DedicatedServer, PublicIP, false, TEXT(""),
			TEXT("Connection rejected: server could not verify its own identity.")},
		{"lookup failed after an earlier answer", NM_DedicatedServer, PublicIP, false, PublicIP,
			TEXT("Connection rejected: server could not verify its own identity.")},
		{"empty answer", NM_DedicatedServer, PublicIP, true, TEXT(""),
			TEXT("Connection rejected: server could not verify its own identity.")},
		{"other address", NM_DedicatedServer, PublicIP, true, TEXT("203.0.113.8"),
			TEXT("Connection rejected: this server instance is not authorised to host.")},
		{"same address", NM_DedicatedServer, TEXT("2001:DB8::1"), true, TEXT("2001:db8::1"), TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		// All four values are set for each row, so none carries over from the row before.
		World->SetNetMode(Case.NetMode);
		GameMode->AuthorisedServerIP = Case.Authorised;
		GameMode->bPublicIPResolved = Case.bResolved;
		GameMode->ResolvedPublicIP = Case.Resolved;
		EXPECT_EQ(PreLogin(FString()), FString(Case.Expected)) << Case.Name;
	}
}

TEST_F(OstrelGameModeAdmissionTest, LockoutComesBeforeEveryOtherCheck)
{
	GameMode->ServerPassword = TEXT("Grove-Key_1");
	for (int32 Attempt = 0; Attempt < 5; ++Attempt)
	{
		PreLogin(WithPassword(TEXT("wrong")));
	}
	// On its own this would be refused with the identity message; getting the lockout text instead
	// shows which check comes first.
	GameMode->bPublicIPResolved = false;
	EXPECT_EQ(PreLogin(WithPassword(TEXT("Grove-Key_1"))), FString(TEXT("Too many failed attempts. Try again later.")));
}

TEST_F(OstrelGameModeAdmissionTest, LoginDatabaseURLJoinsBaseAndPathWithOneSlash)
{
	struct FCase
	{
		const TCHAR* Base;
		const TCHAR* Path;
		const TCHAR* Expected;
	};
	const std::vector<FCase> Cases = {
		{TEXT("https://a.test/ostrel"), TEXT("validate"), TEXT("https://a.test/ostrel/validate")},
		{TEXT("https://a.test/ostrel/"), TEXT("validate"), TEXT("https://a.test/ostrel/validate")},
		{TEXT("  https://a.test/ostrel/  "), TEXT("  ///profile "), TEXT("https://a.test/ostrel/profile")},
		{TEXT("https://a.test/ostrel//"), TEXT("save"), TEXT("https://a.test/ostrel//save")},
		{TEXT("https://a.test/ostrel"), TEXT(""), TEXT("https://a.test/ostrel")},
		{TEXT("https://a.test/ostrel/"), TEXT(" / "), TEXT("https://a.test/ostrel")},
		{TEXT("https://a.test"), TEXT("join/redeem"), TEXT("https://a.test/join/redeem")},
	};
	for (const FCase& Case : Cases)
	{
		GameMode->LoginDatabaseURL = Case.Base;
		EXPECT_EQ(GameMode->BuildLoginDatabaseURL(Case.Path), FString(Case.Expected)) << FString(Case.Base).ToUtf8();
	}
}

TEST_F(OstrelGameModeAdmissionTest, PublicAddressReplyIsTrimmedAndAFailureRevokesIt)
{
	const FString LookupURL = TEXT("https://ip.test/");
	// Two replies for one address are handed out in the order they were added: first the good one,
	// then the failure.
	Fake->AddReply(TEXT("GET"), LookupURL, FFakeHttpReply::Respond(200, TEXT("  203.0.113.9\r\n")));
	Fake->AddReply(TEXT("GET"), LookupURL, FFakeHttpReply::Respond(503, TEXT("203.0.113.10")));
	for (int32 Lookup = 0; Lookup < 2; ++Lookup)
	{
		const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->SetURL(LookupURL);
		// The test sends its own request and passes the result to the handler, so the handler is
		// tested apart from the code that starts the lookup.
		Request->OnProcessRequestComplete().BindLambda([this](FHttpRequestPtr Sent, FHttpResponsePtr Response, bool bConnected)
			{ GameMode->HandleServerPublicIPResponse(Sent, Response, bConnected); });
		ASSERT_TRUE(Request->ProcessRequest());
		PumpHttp();
		if (Lookup == 0)
		{
			EXPECT_TRUE(GameMode->bPublicIPResolved);
			EXPECT_EQ(GameMode->ResolvedPublicIP, FString(TEXT("203.0.113.9")));
		}
	}
	// The 503 body looks like an address, but the status decides. A failed lookup also takes back
	// the earlier success, so new players are refused until a lookup succeeds again.
	EXPECT_FALSE(GameMode->bPublicIPResolved);
	EXPECT_TRUE(Log.Contains(TEXT("MasterServer: Failed to resolve public IP via https://ip.test/ - all connections will be REJECTED")));
	EXPECT_EQ(PreLogin(FString()), FString(TEXT("Connection rejected: server could not verify its own identity.")));
}

TEST_F(OstrelGameModeAdmissionTest, WithoutTheAccountServerConfigurationNobodyIsValidated)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* URL;
		const TCHAR* Key;
		ENetMode NetMode;
	};
	// Each row breaks one condition and leaves the others in order, so each is enough on its own
	// to refuse the player.
	const std::vector<FCase> Cases = {
		{"no server key", ServiceURL, TEXT(""), NM_DedicatedServer},
		{"no service address", TEXT(""), ServerKey, NM_DedicatedServer},
		{"listen server", ServiceURL, ServerKey, NM_ListenServer},
	};
	for (const FCase& Case : Cases)
	{
		// Both logs start empty, so nothing from the previous row can count for this one.
		Log.Clear();
		Fake->ClearRequestLog();
		World->SetNetMode(Case.NetMode);
		GameMode->LoginDatabaseURL = Case.URL;
		GameMode->LoginDatabaseServerKey = Case.Key;
		APlayerController* PC = LoginPlayer(MakeServerSession(1));
		GameMode->PostLogin(PC);
		EXPECT_TRUE(WasSentBack(TEXT("Online play requires the configured official account server."))) << Case.Name;
		// The player stays held after being told to leave, which keeps it without a pawn until it
		// is gone.
		EXPECT_TRUE(IsHeld(PC)) << Case.Name;
		EXPECT_EQ(PC->GetPawn(), nullptr) << Case.Name;
		EXPECT_TRUE(Fake->GetRequestLog().IsEmpty()) << Case.Name;
	}
}

TEST_F(OstrelGameModeAdmissionTest, PlayerWithoutAServerSessionIsSentBack)
{
	// An empty session stands for a connection whose join token was never redeemed.
	APlayerController* PC = LoginPlayer(FString());
	GameMode->PostLogin(PC);
	EXPECT_TRUE(WasSentBack(TEXT("No authentication token provided. Please log in through the official launcher.")));
	// Unlike with a missing configuration, the player is not held here.
	EXPECT_FALSE(IsHeld(PC));
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
}

TEST_F(OstrelGameModeAdmissionTest, ServerSessionIsTakenOnceAndLapsesAfterThirtyFiveSeconds)
{
	UNetConnection* Connection = NewObject<UNetConnection>(GetTransientPackage());
	const TWeakObjectPtr<UNetConnection> Key(Connection);
	// Puts the entry in directly, with the expiry a redemption at clock 1000 would give it: 1000
	// plus 35.
	GameInstance->ServerHandshakeSessions.Add(Key, FOstrelServerHandshakeSession{MakeServerSession(1), 1035.0});
	EXPECT_EQ(GameInstance->TakeServerSessionForConnection(Connection), MakeServerSession(1));
	EXPECT_EQ(GameInstance->TakeServerSessionForConnection(Connection), FString());

	GameInstance->ServerHandshakeSessions.Add(Key, FOstrelServerHandshakeSession{MakeServerSession(2), 1035.0});
	// The limit itself still counts as valid; a thousandth of a second later the session is
	// refused.
	Clock.SetSeconds(1035.0);
	EXPECT_EQ(GameInstance->TakeServerSessionForConnection(Connection), MakeServerSession(2));
	GameInstance->ServerHandshakeSessions.Add(Key, FOstrelServerHandshakeSession{MakeServerSession(3), 1035.0});
	Clock.SetSeconds(1035.001);
	EXPECT_EQ(GameInstance->TakeServerSessionForConnection(Connection), FString());
	// A lapsed session is removed by the attempt to take it, even though nothing is returned.
	EXPECT_TRUE(GameInstance->ServerHandshakeSessions.IsEmpty());
	EXPECT_EQ(GameInstance->TakeServerSessionForConnection(nullptr), FString());
}

TEST_F(OstrelGameModeAdmissionTest, ValidationRequestCarriesTheSessionAndTheServerKey)
{
	APlayerController* PC = LoginPlayer(MakeServerSession(7));
	// Set before PostLogin, because the request with the name is built inside that call.
	PC->GetPlayerState()->SetPlayerName(TEXT("Wanderer"));
	GameMode->PostLogin(PC);
	EXPECT_TRUE(IsHeld(PC));
	// No reply has been pumped, so this is the state while validation is running.
	EXPECT_EQ(PC->GetPawn(), nullptr);

	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("POST"), ValidateURL());
	ASSERT_NE(Sent, nullptr);
	EXPECT_EQ(Sent->GetHeader(TEXT("X-Server-Key")), FString(ServerKey));
	EXPECT_EQ(Sent->GetHeader(TEXT("Content-Type")), FString(TEXT("application/json")));
	const TSharedPtr<FJsonObject> Body = ParseObject(Sent->GetContentAsString());
	ASSERT_TRUE(Body.IsValid());
	EXPECT_EQ(Body->GetStringField(TEXT("authtoken")), MakeServerSession(7));
	EXPECT_EQ(Body->GetStringField(TEXT("player_name")), FString(TEXT("Wanderer")));
	EXPECT_EQ(Body->GetStringField(TEXT("server_ip")), FString(PublicIP));
	// Checked for being a string, not for its value.
	EXPECT_TRUE(Body->HasTypedField<EJson::String>(TEXT("player_ip")));
	// The session was handed over once: the game instance no longer has it.
	EXPECT_TRUE(GameInstance->ServerHandshakeSessions.IsEmpty());
}

TEST_F(OstrelGameModeAdmissionTest, ValidatedPlayerIsStoredLeasedAndAskedForItsProfile)
{
	GameMode->LoginDatabaseProfilePath = TEXT("/profile");
	// The blanks around id and name in the reply must be gone from the stored values; an untrimmed
	// id would not match the same account on a later join.
	APlayerController* PC = JoinWithValidationReply(
		3, FFakeHttpReply::Respond(200, TEXT("{\"valid\":true,\"account_id\":\"  acct-3 \",\"display_name\":\"  Ann  \"}")));

	FOstrelAuthenticatedPlayerSession Session;
	ASSERT_TRUE(GameMode->GetAuthenticatedPlayerSession(PC, Session));
	EXPECT_EQ(Session.AccountId, FString(TEXT("acct-3")));
	EXPECT_EQ(Session.DisplayName, FString(TEXT("Ann")));
	EXPECT_TRUE(Session.bLoginDatabaseValidated);
	// The clock has not moved since set-up, so session and lease both carry 1000.
	EXPECT_DOUBLE_EQ(Session.LoginValidatedAtSeconds, 1000.0);
	const AOstrelPlayerState* PlayerState = Cast<AOstrelPlayerState>(PC->GetPlayerState());
	ASSERT_NE(PlayerState, nullptr);
	EXPECT_EQ(PlayerState->GetAccountId(), FString(TEXT("acct-3")));
	EXPECT_EQ(PlayerState->GetAuthenticatedDisplayName(), FString(TEXT("Ann")));
	EXPECT_TRUE(PlayerState->IsLoginDatabaseValidated());

	// The lease keeps the server session after the game instance has given it up; the profile
	// request below sends it again as "authtoken".
	const FOstrelSessionLease* Lease = GameMode->SessionLeases.Find(TWeakObjectPtr<APlayerController>(PC));
	ASSERT_NE(Lease, nullptr);
	EXPECT_EQ(Lease->ServerSession, MakeServerSession(3));
	EXPECT_DOUBLE_EQ(Lease->LastValidatedAtSeconds, 1000.0);
	EXPECT_FALSE(Lease->bValidationInFlight);

	// Still held and without a pawn: only the profile reply releases the player.
	EXPECT_TRUE(IsHeld(PC));
	EXPECT_EQ(PC->GetPawn(), nullptr);
	const FFakeHttpRequestRecord* Profile = Fake->FindLastRequest(TEXT("POST"), ProfileURL());
	ASSERT_NE(Profile, nullptr);
	EXPECT_DOUBLE_EQ(Profile->TimeoutSeconds, 15.0);
	EXPECT_EQ(Profile->GetHeader(TEXT("X-Server-Key")), FString(ServerKey));
	const TSharedPtr<FJsonObject> Body = ParseObject(Profile->GetContentAsString());
	ASSERT_TRUE(Body.IsValid());
	EXPECT_EQ(Body->GetStringField(TEXT("authtoken")), MakeServerSession(3));
	EXPECT_EQ(Body->GetStringField(TEXT("account_id")), FString(TEXT("acct-3")));
	EXPECT_EQ(Body->GetStringField(TEXT("server_ip")), FString(PublicIP));
	EXPECT_TRUE(Body->HasTypedField<EJson::String>(TEXT("player_ip")));
}

TEST_F(OstrelGameModeAdmissionTest, ValidationRepliesThatAdmitOrRefuse)
{
	struct FCase
	{
		const char* Name;
		FFakeHttpReply Reply;
		bool bAdmitted;
		const TCHAR* ExpectedAccount;
		const TCHAR* ExpectedName;
	};
	// "valid" decides when it is a boolean, even against a true "success". When it is missing or
	// of another type, "success" is asked: "yes" with success true is admitted, the text "true"
	// alone is not. Without either verdict the player is refused, whereas the client's password
	// sign-in accepts such a reply. The id may come as account_id, player_id or user_id and must
	// not be blank. A 500 is refused however good its body looks.
	const std::vector<FCase> Cases = {
		{"valid", FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-a"))), true, TEXT("acct-a"), TEXT("Ann")},
		{"success instead of valid", FFakeHttpReply::Respond(200, TEXT("{\"success\":true,\"player_id\":\"acct-b\",\"username\":\"Bo\"}")),
			true, TEXT("acct-b"), TEXT("Bo")},
		{"user_id last", FFakeHttpReply::Respond(200, TEXT("{\"valid\":true,\"user_id\":\"acct-c\"}")), true, TEXT("acct-c"), nullptr},
		{"valid not a boolean falls back to success",
			FFakeHttpReply::Respond(200, TEXT("{\"valid\":\"yes\",\"success\":true,\"account_id\":\"acct-d\"}")), true, TEXT("acct-d"),
			nullptr},
		{"valid as the string true", FFakeHttpReply::Respond(200, TEXT("{\"valid\":\"true\",\"account_id\":\"acct-e\"}")), false, nullptr, nullptr},
		{"neither valid nor success", FFakeHttpReply::Respond(200, TEXT("{\"account_id\":\"acct-f\"}")), false, nullptr, nullptr},
		{"valid false", FFakeHttpReply::Respond(200, TEXT("{\"valid\":false,\"account_id\":\"acct-g\",\"reason\":\"banned\"}")), false, nullptr, nullptr},
		{"valid false wins over success", FFakeHttpReply::Respond(200, TEXT("{\"valid\":false,\"success\":true,\"account_id\":\"h\"}")),
			false, nullptr, nullptr},
		{"no account id", FFakeHttpReply::Respond(200, TEXT("{\"valid\":true}")), false, nullptr, nullptr},
		{"blank account id", FFakeHttpReply::Respond(200, TEXT("{\"valid\":true,\"account_id\":\"   \"}")), false, nullptr, nullptr},
		{"not an object", FFakeHttpReply::Respond(200, TEXT("[true]")), false, nullptr, nullptr},
		{"not JSON", FFakeHttpReply::Respond(200, TEXT("valid")), false, nullptr, nullptr},
		{"server error", FFakeHttpReply::Respond(500, ValidReply(TEXT("acct-i"))), false, nullptr, nullptr},
		{"unreachable", FFakeHttpReply::NoConnection(), false, nullptr, nullptr},
	};
	int32 Seed = 0;
	for (const FCase& Case : Cases)
	{
		Log.Clear();
		// A new seed gives each row its own server session.
		APlayerController* PC = JoinWithValidationReply(++Seed, Case.Reply);
		// Session, lease and hold go together. An admitted player has all three, as it stays held
		// until the profile arrives; a refused one has none.
		EXPECT_EQ(HasSession(PC), Case.bAdmitted) << Case.Name;
		EXPECT_EQ(HasLease(PC), Case.bAdmitted) << Case.Name;
		EXPECT_EQ(IsHeld(PC), Case.bAdmitted) << Case.Name;
		EXPECT_EQ(WasSentBack(TEXT("Authentication failed. Please log in through the official launcher.")), !Case.bAdmitted)
			<< Case.Name;
		FOstrelAuthenticatedPlayerSession Session;
		// The lookup is skipped for refused rows, which have no expected account or name to
		// compare with.
		if (Case.bAdmitted && GameMode->GetAuthenticatedPlayerSession(PC, Session))
		{
			EXPECT_EQ(Session.AccountId, FString(Case.ExpectedAccount)) << Case.Name;
			// Without a display name the player state's name stands.
			const FString ExpectedName = Case.ExpectedName ? FString(Case.ExpectedName) : PC->GetPlayerState()->GetPlayerName();
			EXPECT_EQ(Session.DisplayName, ExpectedName) << Case.Name;
		}
		// Admitted players leave again so that the next case's account is not a duplicate.
		GameMode->Logout(PC);
	}
}

TEST_F(OstrelGameModeAdmissionTest, ServiceReasonIsLoggedButNeverShown)
{
	JoinWithValidationReply(1, FFakeHttpReply::Respond(200, TEXT("{\"valid\":false,\"reason\":\"token revoked by support\"}")));
	EXPECT_TRUE(Log.Contains(TEXT("— token revoked by support")));
	// The text shown to the player follows this prefix in the log. The service's reason may stand
	// elsewhere in the log for the operator, but not here.
	EXPECT_FALSE(Log.Contains(TEXT("Ostrel connection ended: token revoked by support")));
	JoinWithValidationReply(2, FFakeHttpReply::Respond(200, TEXT("{\"valid\":false}")));
	// A reply without a reason is logged with a fixed text instead of an empty one.
	EXPECT_TRUE(Log.Contains(TEXT("— No reason provided.")));
}

TEST_F(OstrelGameModeAdmissionTest, SecondPlayerOfOneAccountIsRefused)
{
	APlayerController* First = JoinWithValidationReply(1, FFakeHttpReply::Respond(200, ValidReply(TEXT("Acct-Same"))));
	ASSERT_TRUE(HasSession(First));
	// The ids differ in letter case alone and count as the same account. The newcomer is refused;
	// the player already in the game keeps session and lease.
	APlayerController* Second = JoinWithValidationReply(2, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-same"))));
	EXPECT_TRUE(WasSentBack(TEXT("This account is already connected.")));
	EXPECT_FALSE(HasSession(Second));
	EXPECT_FALSE(HasLease(Second));
	EXPECT_TRUE(HasSession(First));
	EXPECT_TRUE(HasLease(First));
	// The one profile request belongs to the first player; the second is refused before it gets
	// that far.
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), ProfileURL()), 1);
}

TEST_F(OstrelGameModeAdmissionTest, PlayerWhoLeftAndCameBackIsAdmittedAgain)
{
	APlayerController* First = JoinWithValidationReply(1, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))));
	ASSERT_TRUE(HasSession(First));
	// Logging out has to drop session and lease, or the next join would be refused as a second
	// player of the same account.
	GameMode->Logout(First);
	EXPECT_FALSE(HasSession(First));
	EXPECT_FALSE(HasLease(First));
	APlayerController* Again = JoinWithValidationReply(2, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))));
	EXPECT_TRUE(HasSession(Again));
	EXPECT_FALSE(WasSentBack(TEXT("This account is already connected.")));
}

TEST_F(OstrelGameModeAdmissionTest, ReplyAfterThePlayerLeftChangesNothing)
{
	// The reply is held back for a second, so that the player can leave while validation is
	// running.
	Fake->AddReply(TEXT("POST"), ValidateURL(), FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))).After(1.0));
	APlayerController* PC = LoginPlayer(MakeServerSession(1));
	GameMode->PostLogin(PC);
	GameMode->Logout(PC);
	// Logout alone would leave the controller in place; destroying it tests a reply whose player
	// no longer exists.
	PC->Destroy();
	Clock.Advance(1.0);
	PumpHttp();
	EXPECT_TRUE(GameMode->AuthenticatedSessions.IsEmpty());
	EXPECT_TRUE(GameMode->SessionLeases.IsEmpty());
	// A late reply must not start a profile load either.
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), ProfileURL()), 0);
}

TEST_F(OstrelGameModeAdmissionTest, ReplyForAPlayerNoLongerHeldIsDropped)
{
	Fake->AddReply(TEXT("POST"), ValidateURL(), FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))).After(1.0));
	APlayerController* PC = LoginPlayer(MakeServerSession(1));
	GameMode->PostLogin(PC);
	// Here the controller stays alive and only its place among the waiting players is removed. The
	// reply must therefore check that entry too, not just whether the controller still exists.
	GameMode->PlayersAwaitingLogin.Remove(TWeakObjectPtr<APlayerController>(PC));
	Clock.Advance(1.0);
	PumpHttp();
	EXPECT_FALSE(HasSession(PC));
	EXPECT_FALSE(HasLease(PC));
}

TEST_F(OstrelGameModeAdmissionTest, ProgressStillBeingSavedRefusesTheProfileLoad)
{
	// The account is valid and passes validation; the refusal comes at the next step, before the
	// profile request is sent.
	GameMode->bPersistenceBlocked = true;
	APlayerController* PC = JoinWithValidationReply(1, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))));
	EXPECT_TRUE(WasSentBack(TEXT("Your server progress is still being saved. Reconnect shortly.")));
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), ProfileURL()), 0);
	GameMode->Logout(PC);
}

TEST_F(OstrelGameModeAdmissionTest, UnsentRecordOfTheAccountRefusesTheProfileLoad)
{
	const FString OperationId = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	// Leaves a save record for the account that has not been sent yet. It is stored as "ACCT-1"
	// while the player joins as "acct-1", so the match must ignore letter case.
	ASSERT_TRUE(GameMode->CommitServerOperation(OperationId, TEXT("save"), TEXT("ACCT-1"), TEXT("{\"account_id\":\"ACCT-1\"}")));
	APlayerController* Other = JoinWithValidationReply(1, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-2"))));
	// The block is for one account: the player of another one gets its profile as usual.
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), ProfileURL()), 1);
	APlayerController* Owner = JoinWithValidationReply(2, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))));
	EXPECT_TRUE(WasSentBack(TEXT("Your server progress is still being saved. Reconnect shortly.")));
	// Still one request, so the owner of the waiting record was stopped before a profile could be
	// loaded.
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), ProfileURL()), 1);
	GameMode->Logout(Owner);
	GameMode->Logout(Other);
}

TEST_F(OstrelGameModeAdmissionTest, ServerKeyIsNeverSentOverPlainHttp)
{
	// The server key travels in a request header, so the address is checked before any request is
	// made. The empty log below proves that nothing left the server.
	GameMode->LoginDatabaseURL = TEXT("http://accounts.test/ostrel");
	APlayerController* PC = LoginPlayer(MakeServerSession(1));
	GameMode->PostLogin(PC);
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
	// The player is let go from the waiting list as well as sent back, since no reply will ever
	// come to release it.
	EXPECT_FALSE(IsHeld(PC));
	EXPECT_TRUE(WasSentBack(TEXT("Authentication service could not be reached. Please try again later.")));
	EXPECT_TRUE(Log.Contains(TEXT("is not https")));
}

TEST_F(OstrelGameModeAdmissionTest, ValidationThatCannotStartSendsThePlayerBack)
{
	// The address is fine this time, but the HTTP layer refuses to start the request. The player
	// is told the same as with an address that is not https, and again without any pumping.
	Fake->SetRefuseToStart(true);
	APlayerController* PC = LoginPlayer(MakeServerSession(1));
	GameMode->PostLogin(PC);
	EXPECT_FALSE(IsHeld(PC));
	EXPECT_TRUE(WasSentBack(TEXT("Authentication service could not be reached. Please try again later.")));
}
