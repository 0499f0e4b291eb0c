/*
 * Tests two jobs of the game instance: redeeming a client's join token on the server, and giving
 * access to the level registry. In the join tests Present hands over a token, the game instance
 * posts it to the account service, and PumpHttp delivers the reply. The engine's answer lands in
 * Answer, while the server session waits in ServerHandshakeSessions until it is taken for its
 * connection. The registry tests need no HTTP: they fill a registry with two themes in memory, and
 * one test loads the real asset.
 */
#include "Ostrel_Grove/Framework/OstrelGameModeTestFixture.h"

#include "Core/Base64.h"
#include "Core/Json/JsonSerializer.h"
#include "Engine/Replication/NetDriver.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <optional>
#include <vector>

namespace
{
// Pads to the 43 characters that redemption accepts: "join-0001-" has 10, so 33 times "j" follow.
// The tests below take one off or add one to get a refused token.
FString JoinToken(int32 Seed)
{
	FString Token = FString::Printf(TEXT("join-%04d-"), Seed);
	while (Token.Len() < 43)
	{
		Token += TEXT("j");
	}
	return Token;
}

// Up to 33 bytes, the longest used here, the values 1, 8, 15 and so on do not repeat, so a shifted
// or shortened key would not compare equal.
TArray<uint8> Key(int32 Bytes)
{
	TArray<uint8> Result;
	for (int32 Index = 0; Index < Bytes; ++Index)
	{
		Result.Add(static_cast<uint8>(Index * 7 + 1));
	}
	return Result;
}
} // namespace

// The server half of an encrypted join: a client's join credential is redeemed with the account service for the
// connection key (handed to the engine) and the server session (kept for the admission).
class OstrelGameInstanceJoinTest : public FOstrelGameModeTest
{
protected:
	void SetUp() override
	{
		FOstrelGameModeTest::SetUp();
		Driver = NewObject<UNetDriver>(World);
		World->NetDriver = Driver;
		Connection = NewObject<UNetConnection>(Driver);
		// Listing the connection in the driver keeps it reachable for the garbage collector; the
		// test of a connection that left has to undo this first.
		Driver->ClientConnections.Add(Connection);
	}

	void TearDown() override
	{
		// Detached before the base fixture tears down, so the world no longer points at the driver
		// by then.
		World->NetDriver = nullptr;
		FOstrelGameModeTest::TearDown();
	}

	FString RedeemURL() const { return FString(ServiceURL) + TEXT("/join/redeem"); }

	// Presents Token for the connection; the engine's answer, once it has come.
	void Present(const FString& Token)
	{
		// Emptied first, so that has_value speaks for this token and not for an earlier one in the
		// same test.
		Answer.reset();
		// The lambda is bound weakly to the connection and does not run once that object is gone.
		GameInstance->ReceivedNetworkEncryptionToken(Token,
			FOnEncryptionKeyResponse::CreateWeakLambda(Connection, [this](const FEncryptionKeyResponse& Response) { Answer = Response; }));
	}

	// Takes keys of any length, which lets the tests send 31 or 33 bytes.
	static FFakeHttpReply RedeemReply(const FString& Session, const TArray<uint8>& KeyBytes)
	{
		return FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"server_session\":\"%s\",\"encryption_key\":\"%s\"}"), *Session,
												*FBase64::Encode(KeyBytes)));
	}

	UNetDriver* Driver = nullptr;
	UNetConnection* Connection = nullptr;
	// Empty means that no answer has come yet, which is different from a failure.
	std::optional<FEncryptionKeyResponse> Answer;
};

TEST_F(OstrelGameInstanceJoinTest, RedeemedCredentialGivesTheKeyAndKeepsTheServerSession)
{
	Fake->AddReply(TEXT("POST"), RedeemURL(), RedeemReply(MakeServerSession(1), Key(32)));
	Present(JoinToken(1));
	// A redemption that has started gives no answer until its reply is pumped.
	EXPECT_FALSE(Answer.has_value());
	PumpHttp();
	ASSERT_TRUE(Answer.has_value());
	EXPECT_EQ(Answer->Response, EEncryptionResponse::Success);
	EXPECT_EQ(Answer->EncryptionData.Key, Key(32));

	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("POST"), RedeemURL());
	ASSERT_NE(Sent, nullptr);
	EXPECT_EQ(Sent->GetHeader(TEXT("X-Server-Key")), FString(ServerKey));
	EXPECT_DOUBLE_EQ(Sent->TimeoutSeconds, 10.0);
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Sent->GetContentAsString()), Body));
	EXPECT_EQ(Body->GetStringField(TEXT("join_token")), JoinToken(1));

	const FOstrelServerHandshakeSession* Entry = GameInstance->ServerHandshakeSessions.Find(TWeakObjectPtr<UNetConnection>(Connection));
	ASSERT_NE(Entry, nullptr);
	// The test clock stands at 1000 seconds and a session is kept for 35, hence 1035.
	EXPECT_DOUBLE_EQ(Entry->ExpiresAtSeconds, 1035.0);
	EXPECT_EQ(GameInstance->TakeServerSessionForConnection(Connection), MakeServerSession(1));
	// Taking a session removes it, so a second admission cannot use it again.
	EXPECT_EQ(GameInstance->TakeServerSessionForConnection(Connection), FString());
}

TEST_F(OstrelGameInstanceJoinTest, RedemptionIsNotAttemptedWithoutASecureConfiguredService)
{
	struct FCase
	{
		const char* Name;
		FString Token;
		const TCHAR* URL;
		FString ServerKey;
	};
	// One thing is wrong in each row: a token of 42 or 44 characters, an address without https, or
	// a server key of 31 characters. All of them fail inside the call, before a request is made.
	const std::vector<FCase> Cases = {
		{"short credential", JoinToken(1).LeftChop(1), ServiceURL, FString(ServerKey)},
		{"long credential", JoinToken(1) + TEXT("j"), ServiceURL, FString(ServerKey)},
		{"plain http", JoinToken(1), TEXT("http://accounts.test/ostrel"), FString(ServerKey)},
		{"short server key", JoinToken(1), ServiceURL, FString(ServerKey).Left(31)},
	};
	for (const FCase& Case : Cases)
	{
		// Both settings are written for every row, so that a bad value does not carry over into
		// the next.
		GameMode->LoginDatabaseURL = Case.URL;
		GameMode->LoginDatabaseServerKey = Case.ServerKey;
		Present(Case.Token);
		ASSERT_TRUE(Answer.has_value()) << Case.Name;
		EXPECT_EQ(Answer->Response, EEncryptionResponse::Failure) << Case.Name;
		EXPECT_EQ(Answer->ErrorMsg, FString(TEXT("Encrypted account service unavailable."))) << Case.Name;
	}
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
	// A key of exactly 32 characters is enough.
	GameMode->LoginDatabaseURL = ServiceURL;
	GameMode->LoginDatabaseServerKey = FString(ServerKey).Left(32);
	Present(JoinToken(1));
	// No answer yet, together with one logged request, means that the redemption is under way.
	EXPECT_FALSE(Answer.has_value());
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), RedeemURL()), 1);
}

TEST_F(OstrelGameInstanceJoinTest, RedemptionRepliesThatRefuseTheJoin)
{
	struct FCase
	{
		const char* Name;
		FFakeHttpReply Reply;
	};
	// Session and key are accepted together or not at all: a short session spoils a good key and
	// the other way round. The key must decode to exactly 32 bytes. Whatever the cause, the client
	// is given the same message, so it cannot tell a refusal by the service from a broken reply.
	const std::vector<FCase> Cases = {
		{"refused", FFakeHttpReply::Respond(403, TEXT("{\"error\":\"expired\"}"))},
		{"short session", RedeemReply(MakeServerSession(1).LeftChop(1), Key(32))},
		{"short key", RedeemReply(MakeServerSession(1), Key(31))},
		{"long key", RedeemReply(MakeServerSession(1), Key(33))},
		{"key not base64", FFakeHttpReply::Respond(200,
							   FString::Printf(TEXT("{\"server_session\":\"%s\",\"encryption_key\":\"%s\"}"), *MakeServerSession(1),
								   TEXT("not base64 at all!")))},
		{"not JSON", FFakeHttpReply::Respond(200, TEXT("session"))},
		{"unreachable", FFakeHttpReply::NoConnection()},
	};
	for (const FCase& Case : Cases)
	{
		Fake->AddReply(TEXT("POST"), RedeemURL(), Case.Reply);
		Present(JoinToken(1));
		PumpHttp();
		ASSERT_TRUE(Answer.has_value()) << Case.Name;
		EXPECT_EQ(Answer->Response, EEncryptionResponse::Failure) << Case.Name;
		EXPECT_EQ(Answer->ErrorMsg, FString(TEXT("Join credential expired or invalid."))) << Case.Name;
		EXPECT_TRUE(Answer->EncryptionData.Key.IsEmpty()) << Case.Name;
		// A failed join must not leave a session behind that a later admission could take.
		EXPECT_TRUE(GameInstance->ServerHandshakeSessions.IsEmpty()) << Case.Name;
	}
}

TEST_F(OstrelGameInstanceJoinTest, RedemptionThatCannotStartReportsTheServiceUnreachable)
{
	Fake->SetRefuseToStart(true);
	Present(JoinToken(1));
	// Answered without pumping, and with another message than a reply that refuses the join.
	ASSERT_TRUE(Answer.has_value());
	EXPECT_EQ(Answer->Response, EEncryptionResponse::Failure);
	EXPECT_EQ(Answer->ErrorMsg, FString(TEXT("Account service unreachable.")));
}

TEST_F(OstrelGameInstanceJoinTest, ConnectionThatLeftBeforeTheReplyKeepsNoSession)
{
	// The reply is held back for one second of test time, so the connection can vanish while the
	// redemption is running.
	Fake->AddReply(TEXT("POST"), RedeemURL(), RedeemReply(MakeServerSession(1), Key(32)).After(1.0));
	Present(JoinToken(1));
	// Three steps make the connection go away for good: the driver lets go of it, it is marked as
	// garbage, and the collector runs, which clears weak pointers to it. Only then is the clock
	// advanced to make the reply due.
	Driver->ClientConnections.Empty();
	Connection->MarkAsGarbage();
	CollectGarbage();
	Clock.Advance(1.0);
	PumpHttp();
	EXPECT_TRUE(GameInstance->ServerHandshakeSessions.IsEmpty());
}

TEST_F(OstrelGameInstanceJoinTest, LapsedSessionsArePurgedByTheNextRedemption)
{
	UNetConnection* Earlier = NewObject<UNetConnection>(Driver);
	// Lapsed already, as 999 lies before the clock's 1000. The connection itself still exists, so
	// its entry can only go because of its age.
	GameInstance->ServerHandshakeSessions.Add(TWeakObjectPtr<UNetConnection>(Earlier), FOstrelServerHandshakeSession{MakeServerSession(9), 999.0});
	Present(JoinToken(1));
	// Nothing was pumped: the purge happens when a redemption starts, not when its reply arrives.
	EXPECT_FALSE(GameInstance->ServerHandshakeSessions.Contains(TWeakObjectPtr<UNetConnection>(Earlier)));
	// A connection whose encryption fails is turned away instead of going on without it.
	EXPECT_EQ(GameInstance->ReceivedNetworkEncryptionFailure(Connection), EEncryptionFailureAction::RejectConnection);
}

// The level registry as the game instance hands it out: loaded once, forwarded, and empty-handed without one.
class OstrelGameInstanceRegistryTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		Registry = NewObject<UOstrelLevelRegistry>(GetTransientPackage(), FName(TEXT("GameInstanceTestRegistry")));
		Level0 = NewObject<UOstrelLevelTheme>(GetTransientPackage(), FName(TEXT("GameInstanceTestLevel0")));
		Level0->LevelId = EOstrelLevelId::Level0;
		// One entry serves for both rows: Add copies it, so the later changes do not reach the row
		// already added.
		FOstrelLevelRegistryEntry Entry;
		Entry.Theme = TSoftObjectPtr<UOstrelLevelTheme>(Level0);
		Entry.bServerAllowed = true;
		Registry->Levels.Add(Entry);
		Hidden = NewObject<UOstrelLevelTheme>(GetTransientPackage(), FName(TEXT("GameInstanceTestHidden")));
		Hidden->LevelId = EOstrelLevelId::Poolrooms;
		Entry.Theme = TSoftObjectPtr<UOstrelLevelTheme>(Hidden);
		Entry.bServerAllowed = false;
		Entry.bShowInMenus = false;
		Registry->Levels.Add(Entry);
	}

	UOstrelGameInstance* Instance = nullptr;
	UOstrelLevelRegistry* Registry = nullptr;
	UOstrelLevelTheme* Level0 = nullptr;
	UOstrelLevelTheme* Hidden = nullptr;
};

TEST_F(OstrelGameInstanceRegistryTest, ConfiguredRegistryIsLoadedOnceAndForwardedTo)
{
	Instance->LevelRegistryAsset = TSoftObjectPtr<UOstrelLevelRegistry>(Registry);
	EXPECT_EQ(Instance->GetLevelRegistry(), Registry);
	// The first call resolves the soft reference and keeps the result here.
	EXPECT_EQ(Instance->LoadedLevelRegistry.Get(), Registry);
	// Once loaded the configured reference no longer matters.
	Instance->LevelRegistryAsset.Reset();
	EXPECT_EQ(Instance->GetLevelRegistry(), Registry);

	EXPECT_EQ(Instance->FindRegisteredThemeById(EOstrelLevelId::Level0), Level0);
	EXPECT_EQ(Instance->FindRegisteredThemeById(EOstrelLevelId::Unknown), nullptr);
	EXPECT_EQ(Instance->FindRegisteredThemeByStableId(Level0->GetStableLevelId()), Level0);
	// Filled with the wrong theme beforehand, to show that the call empties the list instead of
	// adding to it.
	TArray<UOstrelLevelTheme*> Themes = {Hidden, Hidden};
	Instance->GetMenuLevelThemes(Themes, false);
	EXPECT_EQ(Themes, (TArray<UOstrelLevelTheme*>{Level0}));
	Themes = {Hidden};
	Instance->GetServerAllowedLevelThemes(Themes);
	EXPECT_EQ(Themes, (TArray<UOstrelLevelTheme*>{Level0}));
	EXPECT_TRUE(Instance->IsThemeAllowedOnMasterServer(Level0));
	// Being registered is not enough; the entry's bServerAllowed decides.
	EXPECT_FALSE(Instance->IsThemeAllowedOnMasterServer(Hidden));
	EXPECT_FALSE(Instance->IsThemeAllowedOnMasterServer(nullptr));
}

TEST_F(OstrelGameInstanceRegistryTest, WithoutARegistryEveryAnswerIsEmpty)
{
	// The project's configuration names the shipped registry; this instance is left without one.
	Instance->LevelRegistryAsset.Reset();
	EXPECT_EQ(Instance->GetLevelRegistry(), nullptr);
	EXPECT_EQ(Instance->FindRegisteredThemeById(EOstrelLevelId::Level0), nullptr);
	EXPECT_EQ(Instance->FindRegisteredThemeByStableId(TEXT("Level0")), nullptr);
	// Filled beforehand, so an early return that left the list alone would be noticed.
	TArray<UOstrelLevelTheme*> Themes = {Level0};
	Instance->GetMenuLevelThemes(Themes, true);
	EXPECT_TRUE(Themes.IsEmpty());
	Themes = {Level0};
	Instance->GetServerAllowedLevelThemes(Themes);
	EXPECT_TRUE(Themes.IsEmpty());
	// Nothing may be hosted that cannot be checked.
	EXPECT_FALSE(Instance->IsThemeAllowedOnMasterServer(Level0));
}

TEST_F(OstrelGameInstanceRegistryTest, ReferenceToSomethingElseIsNoRegistryAndIsTriedAgain)
{
	// The soft pointer accepts a path to a theme without complaint; the wrong type shows up when
	// it is loaded. The failure is not remembered, so the next call works once the reference is
	// right.
	Instance->LevelRegistryAsset = TSoftObjectPtr<UOstrelLevelRegistry>(FSoftObjectPath(Level0));
	EXPECT_EQ(Instance->GetLevelRegistry(), nullptr);
	EXPECT_EQ(Instance->LoadedLevelRegistry.Get(), nullptr);
	Instance->LevelRegistryAsset = TSoftObjectPtr<UOstrelLevelRegistry>(Registry);
	EXPECT_EQ(Instance->GetLevelRegistry(), Registry);
}

TEST_F(OstrelGameInstanceRegistryTest, ShippedRegistryLoadsFromContent)
{
	// Needs the project's content: the path names the package and, after the dot, the object in
	// it.
	Instance->LevelRegistryAsset = TSoftObjectPtr<UOstrelLevelRegistry>(FSoftObjectPath(TEXT("/Game/Ostrel/DA_LevelRegistry.DA_LevelRegistry")));
	UOstrelLevelRegistry* Loaded = Instance->GetLevelRegistry();
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Instance->GetLevelRegistry(), Loaded);
	UOstrelLevelTheme* Shipped = Instance->FindRegisteredThemeById(EOstrelLevelId::Level0);
	ASSERT_NE(Shipped, nullptr);
	EXPECT_TRUE(Instance->IsThemeAllowedOnMasterServer(Shipped));
}
