/*
 * Runs the client's join request against scripted account service replies and checks what the game
 * instance keeps, where it travels and what it tells the caller. Join asks and records the
 * completion's answer; a granted reply leaves a credential, a key and an expiry on the game
 * instance and sets the world context's travel address. The engine later collects the key through
 * ReceivedNetworkEncryptionAck, which uses it up. The three values belong together: the address is
 * built only for the held credential, with a 32-byte key, before the expiry. Refused grants must
 * leave none of them behind.
 */
#include "Core/Base64.h"
#include "Core/NetworkVersion.h"
#include "Ostrel_Grove/Framework/OstrelSignInTestFixture.h"

#include <optional>
#include <utility>

using ::testing::ElementsAre;

// The client half of an encrypted join: the join credential and key from the account service, the travel address
// that carries the credential, and the key's single hand-over to the engine.
class OstrelJoinClientTest : public FOstrelSignInTest
{
protected:
	void SetUp() override
	{
		FOstrelSignInTest::SetUp();
		// The session and the join credential use different tokens throughout, so a mix-up of the
		// two shows in the comparisons.
		GameInstance->SetAuthSession(MakeToken(1, 'a'), TEXT("Ann"));
	}

	static TArray<uint8> Key(int32 Bytes)
	{
		TArray<uint8> Result;
		for (int32 Index = 0; Index < Bytes; ++Index)
		{
			// Gives distinct, predictable bytes: 3, 8, 13 and so on up to 158 for the last of 32.
			// The values would wrap past 255 only from index 51, beyond the lengths used here.
			Result.Add(static_cast<uint8>(Index * 5 + 3));
		}
		return Result;
	}

	// KeyBytes is the length before Base64, so 31 or 33 gives a grant that decodes properly but
	// has a key of the wrong size.
	static FFakeHttpReply Grant(const FString& JoinToken, int32 KeyBytes = 32)
	{
		return FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"join_token\":\"%s\",\"encryption_key\":\"%s\"}"), *JoinToken,
												*FBase64::Encode(Key(KeyBytes))));
	}

	// Asks to join; the completion's answer once it has come.
	void Join()
	{
		// Cleared before the request, because a refusal can answer inside the call itself;
		// clearing afterwards would lose it.
		Answer.reset();
		GameInstance->RequestOfficialServerJoin(Controller, [this](bool bSuccess, const FString& Message) {
			Answer = std::make_pair(bSuccess, Message.ToUtf8());
		});
	}

	// Empty means the completion has not run, which is different from a completion that reported
	// failure.
	std::optional<std::pair<bool, std::string>> Answer;
};

TEST_F(OstrelJoinClientTest, GrantedJoinTravelsWithTheCredentialAndHoldsTheKey)
{
	// These characters would break the address if sent raw: "?" starts a new option, for example.
	// The ü becomes two escapes, %C3%BC, because its UTF-8 bytes are encoded.
	GameInstance->MasterServerPassword = TEXT("p w?&=ü");
	Fake->AddReply(TEXT("POST"), URL(TEXT("join")), Grant(MakeToken(2, 'j')));
	Join();
	EXPECT_TRUE(GameInstance->bJoinRequestInFlight);
	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("join")));
	ASSERT_NE(Sent, nullptr);
	// The account session goes only into this header; the travel address checked below carries the
	// join credential instead.
	EXPECT_EQ(Sent->GetHeader(TEXT("Authorization")), TEXT("Bearer ") + MakeToken(1, 'a'));
	EXPECT_EQ(Sent->GetHeader(TEXT("X-Ostrel-Release")), FNetworkVersion::GetProjectVersion());
	EXPECT_DOUBLE_EQ(Sent->TimeoutSeconds, 10.0);
	EXPECT_FALSE(Answer.has_value());

	PumpHttp();
	ASSERT_TRUE(Answer.has_value());
	EXPECT_TRUE(Answer->first);
	EXPECT_EQ(Answer->second, "Connecting securely to the official server\u2026");
	EXPECT_FALSE(GameInstance->bJoinRequestInFlight);
	EXPECT_EQ(GameInstance->JoinEncryptionKey, Key(32));
	// The test clock stands at 1000, so the credential lasts 30 s.
	EXPECT_DOUBLE_EQ(GameInstance->JoinCredentialExpiresAt, 1030.0);
	// The password before the credential, both percent-encoded; never the account session.
	const std::string Expected = "203.0.113.7:7777?password=p%20w%3F%26%3D%C3%BC?EncryptionToken=" + MakeToken(2, 'j').ToUtf8();
	EXPECT_EQ(WorldContext.TravelURL.ToUtf8(), Expected);
	EXPECT_EQ(WorldContext.TravelType, TRAVEL_Absolute);
	// Building the address does not use up the credential; the same call gives the same result
	// while it is held and fresh.
	EXPECT_EQ(GameInstance->BuildMasterServerTravelURL(MakeToken(2, 'j')).ToUtf8(), Expected);
}

TEST_F(OstrelJoinClientTest, TravelAddressOnlyForTheHeldCredentialWhileItIsFresh)
{
	// The held values are set directly, so each condition can be broken by itself without a
	// request. With no server password the address has no password option at all.
	GameInstance->JoinToken = MakeToken(2, 'j');
	GameInstance->JoinEncryptionKey = Key(32);
	GameInstance->JoinCredentialExpiresAt = 1010.0;
	EXPECT_EQ(GameInstance->BuildMasterServerTravelURL(MakeToken(2, 'j')).ToUtf8(), "203.0.113.7:7777?EncryptionToken=" + MakeToken(2, 'j').ToUtf8());
	// Credentials are compared exactly: another letter case is another credential.
	EXPECT_TRUE(GameInstance->BuildMasterServerTravelURL(MakeToken(2, 'J')).IsEmpty());
	EXPECT_TRUE(GameInstance->BuildMasterServerTravelURL(MakeToken(1, 'a')).IsEmpty());
	EXPECT_TRUE(GameInstance->BuildMasterServerTravelURL(FString()).IsEmpty());
	// Credential and expiry still match here, so the key's length alone makes the address empty.
	// The full key is put back before the expiry is tried.
	GameInstance->JoinEncryptionKey = Key(31);
	EXPECT_TRUE(GameInstance->BuildMasterServerTravelURL(MakeToken(2, 'j')).IsEmpty());
	GameInstance->JoinEncryptionKey = Key(32);
	// Reaches 1010, exactly the expiry, which already counts as expired.
	Clock.Advance(10.0);
	EXPECT_TRUE(GameInstance->BuildMasterServerTravelURL(MakeToken(2, 'j')).IsEmpty());
}

TEST_F(OstrelJoinClientTest, GrantsThatAreRefused)
{
	struct FCase
	{
		const char* Name;
		FFakeHttpReply Reply;
		std::string Message;
	};
	const std::string Unavailable = "Encrypted joining is unavailable. Try again shortly.";
	// Key and credential lengths are tried one below and one above the valid size. A refusal's
	// "reason" is passed on to the player when there is one; otherwise the general message is
	// used. The late grant has valid contents and fails only because it takes 30 s to come.
	const std::vector<FCase> Cases = {
		{"short key", Grant(MakeToken(2, 'j'), 31), Unavailable},
		{"long key", Grant(MakeToken(2, 'j'), 33), Unavailable},
		{"short credential", Grant(MakeToken(2, 'j').LeftChop(1)), Unavailable},
		{"long credential", Grant(MakeToken(2, 'j') + TEXT("j")), Unavailable},
		{"not JSON", FFakeHttpReply::Respond(200, TEXT("join")), Unavailable},
		{"unreachable", FFakeHttpReply::NoConnection(), Unavailable},
		{"explained refusal", FFakeHttpReply::Respond(503, TEXT("{\"reason\":\"Joining is closed right now. Try again later.\"}")),
			"Joining is closed right now. Try again later."},
		{"bare refusal", FFakeHttpReply::Respond(409, TEXT("")), Unavailable},
		{"late grant", Grant(MakeToken(2, 'j')).After(30.0), Unavailable},
	};
	for (const FCase& Case : Cases)
	{
		Fake->AddReply(TEXT("POST"), URL(TEXT("join")), Case.Reply);
		Join();
		// The full 30 s are needed for the delayed grant; the other replies are in long before.
		Advance(30.0);
		ASSERT_TRUE(Answer.has_value()) << Case.Name;
		EXPECT_FALSE(Answer->first) << Case.Name;
		EXPECT_EQ(Answer->second, Case.Message) << Case.Name;
		EXPECT_TRUE(GameInstance->JoinEncryptionKey.IsEmpty()) << Case.Name;
		EXPECT_TRUE(GameInstance->JoinToken.IsEmpty()) << Case.Name;
		EXPECT_TRUE(WorldContext.TravelURL.IsEmpty()) << Case.Name;
		// A failed join does not cost the player the sign-in; the 401 reply in the next test does.
		EXPECT_TRUE(GameInstance->HasAuthSession()) << Case.Name;
	}
}

TEST_F(OstrelJoinClientTest, RejectedSignInSignsOut)
{
	// The service's own reason is not shown for a 401. The player gets a fixed message instead,
	// and the session is dropped with a "cleared" event.
	Fake->AddReply(TEXT("POST"), URL(TEXT("join")), FFakeHttpReply::Respond(401, TEXT("{\"reason\":\"expired\"}")));
	Join();
	PumpHttp();
	ASSERT_TRUE(Answer.has_value());
	EXPECT_EQ(*Answer, std::make_pair(false, std::string("Your remembered sign-in expired. Please sign in again.")));
	EXPECT_FALSE(GameInstance->HasAuthSession());
	EXPECT_THAT(Recorder->Take(), ElementsAre("cleared"));
}

TEST_F(OstrelJoinClientTest, JoinNeedsASignInAConfigurationAndNoJoinUnderWay)
{
	const std::string NotReady = "Sign in and configure the official online service before joining.";
	// Called directly because Join always passes the fixture's controller. Reading the answer
	// straight away relies on refusals being given before the call returns.
	GameInstance->RequestOfficialServerJoin(
		nullptr, [this](bool bSuccess, const FString& Message) { Answer = std::make_pair(bSuccess, Message.ToUtf8()); });
	EXPECT_EQ(*Answer, std::make_pair(false, NotReady));
	GameInstance->MasterServerAddress.Empty();
	Join();
	EXPECT_EQ(*Answer, std::make_pair(false, NotReady));
	GameInstance->MasterServerAddress = TEXT("203.0.113.7");
	// A plain http service URL counts as not configured, so the session token is not sent over it.
	GameInstance->LoginApiBaseURL = TEXT("http://accounts.test/ostrel");
	Join();
	EXPECT_EQ(*Answer, std::make_pair(false, NotReady));
	GameInstance->LoginApiBaseURL = ServiceURL;
	// Nothing pumps HTTP after this, so the request stays outstanding and the next Join meets a
	// join under way. The count of 1 shows that no refused call reached the service.
	Join();
	EXPECT_FALSE(Answer.has_value());
	Join();
	EXPECT_EQ(*Answer, std::make_pair(false, NotReady));
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), URL(TEXT("join"))), 1);
	GameInstance->ClearAuthSession();
	Join();
	EXPECT_EQ(*Answer, std::make_pair(false, NotReady));
	// A caller that wants no answer gets none.
	GameInstance->RequestOfficialServerJoin(Controller, nullptr);
}

TEST_F(OstrelJoinClientTest, JoinThatCannotStartSaysTheServiceCouldNotBeReached)
{
	Fake->SetRefuseToStart(true);
	Join();
	EXPECT_EQ(*Answer, std::make_pair(false, std::string("The online service could not be reached.")));
	// Clearing the flag matters: left set, it would make later joins look as if one were still
	// under way.
	EXPECT_FALSE(GameInstance->bJoinRequestInFlight);
}

TEST_F(OstrelJoinClientTest, SigningInAgainMakesTheOutstandingReplyANoOp)
{
	Fake->AddReply(TEXT("POST"), URL(TEXT("join")), Grant(MakeToken(2, 'j')).After(1.0));
	Join();
	// A new sign-in arrives while the grant is on its way. That grant was issued for the earlier
	// session, so it must not be stored or travelled with, and the completion is never called, not
	// even with a failure.
	GameInstance->SetAuthSession(MakeToken(3, 'b'), TEXT("Bob"));
	Advance(1.0);
	EXPECT_FALSE(Answer.has_value());
	EXPECT_TRUE(GameInstance->JoinToken.IsEmpty());
	EXPECT_TRUE(WorldContext.TravelURL.IsEmpty());
}

TEST_F(OstrelJoinClientTest, KeyIsHandedToTheEngineOnceAndOnlyWhileFresh)
{
	std::optional<FEncryptionKeyResponse> Response;
	// Response is emptied first, so that what is read afterwards comes from this acknowledgement
	// and not the one before.
	const auto Ack = [this, &Response] {
		Response.reset();
		GameInstance->ReceivedNetworkEncryptionAck(
			FOnEncryptionKeyResponse::CreateLambda([&Response](const FEncryptionKeyResponse& Given) { Response = Given; }));
	};
	Fake->AddReply(TEXT("POST"), URL(TEXT("join")), Grant(MakeToken(2, 'j')));
	Join();
	PumpHttp();
	Ack();
	ASSERT_TRUE(Response.has_value());
	EXPECT_EQ(Response->Response, EEncryptionResponse::Success);
	EXPECT_EQ(Response->EncryptionData.Key, Key(32));
	// Handing over the key also forgets the credential, so a second acknowledgement finds nothing
	// to give and fails with an empty key.
	EXPECT_TRUE(GameInstance->JoinToken.IsEmpty());
	Ack();
	EXPECT_EQ(Response->Response, EEncryptionResponse::Failure);
	EXPECT_EQ(Response->ErrorMsg, FString(TEXT("Join credential expired. Sign in and try again.")));
	EXPECT_TRUE(Response->EncryptionData.Key.IsEmpty());

	GameInstance->JoinEncryptionKey = Key(32);
	// The key is back at its full length, but the expiry equals the current time. As with the
	// travel address, the credential has to be strictly before its expiry.
	GameInstance->JoinCredentialExpiresAt = FPlatformTime::Seconds();
	Ack();
	EXPECT_EQ(Response->Response, EEncryptionResponse::Failure);
}
