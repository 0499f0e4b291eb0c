// A whole join of the official server in one process: a client world travels with its join credential over the
// in-process network, the server redeems it, validates the server session and holds the player without a pawn; once
// its profile is applied the player is released onto the start cell, and the client sees its pawn.

#include "Ostrel_Grove/Framework/OstrelGameModeTestFixture.h"

#include "Core/Base64.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/Pawn.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Support/LoopbackTestSession.h"

#include <functional>

namespace
{
FString JoinCredential()
{
	FString Token = TEXT("join-credential-");
	while (Token.Len() < 43)
	{
		Token += TEXT("c");
	}
	return Token;
}

TArray<uint8> ConnectionKey()
{
	TArray<uint8> Key;
	for (int32 Index = 0; Index < 32; ++Index)
	{
		Key.Add(static_cast<uint8>(0xA0 + Index));
	}
	return Key;
}
} // namespace

class OstrelGameModeJoinTest : public FOstrelGameModeTest
{
protected:
	void SetUp() override
	{
		FOstrelGameModeTest::SetUp();
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelId = EOstrelLevelId::Level0;
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		Generator->CurrentTheme = Theme;
		StartPlay();
		FString Error;
		ASSERT_TRUE(Session.Listen(World, Error)) << Error.ToUtf8();
		ServerDriver = Session.ServerDriver;
		Session.BeforeWorldsTick = [] { PumpHttp(); };
		ASSERT_TRUE(World->IsNetMode(NM_DedicatedServer));

		Fake->SetRouteReply(TEXT("POST"), FString(ServiceURL) + TEXT("/join/redeem"),
			FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"server_session\":\"%s\",\"encryption_key\":\"%s\"}"),
											 *MakeServerSession(1), *FBase64::Encode(ConnectionKey()))));
		Fake->SetRouteReply(TEXT("POST"), ValidateURL(), FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"), TEXT("Ann"))));
	}

	void TearDown() override
	{
		Session.Shutdown();
		ClientWorld = nullptr;
		FOstrelGameModeTest::TearDown();
	}

	// A client holding the key the service granted it, travelling with the matching credential.
	void ConnectClient()
	{
		ClientInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		ClientInstance->JoinToken = JoinCredential();
		ClientInstance->JoinEncryptionKey = ConnectionKey();
		ClientInstance->JoinCredentialExpiresAt = FPlatformTime::Seconds() + 30.0;
		FString Error;
		FLoopbackTestSession::FClient& Client =
			Session.AddClient(FString(TEXT("?EncryptionToken=")) + JoinCredential(), TEXT("player"), ClientInstance, Error);
		ClientWorld = Client.World;
		ClientDriver = Client.Driver;
		ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
	}

	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds, double Step = 0.01) { return Session.RunUntil(Done, MaxSeconds, Step); }

	APlayerController* ServerController() const { return Session.ServerController(0); }

	FLoopbackTestSession Session{7, &Clock};
	UNetDriver* ServerDriver = nullptr;
	UNetDriver* ClientDriver = nullptr;
	UWorld* ClientWorld = nullptr;
	UOstrelGameInstance* ClientInstance = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
};

TEST_F(OstrelGameModeJoinTest, JoinedPlayerIsHeldUntilItsProfileThenStartsOnTheStartCell)
{
	ConnectClient();
	ASSERT_TRUE(RunUntil([this] { return ServerController() && HasLease(ServerController()); }, 5.0));
	APlayerController* PC = ServerController();
	// The key went to the engine once and the session was used once.
	EXPECT_TRUE(ClientInstance->JoinEncryptionKey.IsEmpty());
	EXPECT_TRUE(GameInstance->ServerHandshakeSessions.IsEmpty());
	const FFakeHttpRequestRecord* Validation = Fake->FindLastRequest(TEXT("POST"), ValidateURL());
	ASSERT_NE(Validation, nullptr);
	EXPECT_TRUE(Validation->GetContentAsString().Contains(MakeServerSession(1)));
	EXPECT_TRUE(Validation->GetContentAsString().Contains(TEXT("\"player_ip\":\"127.0.0.1\"")));

	// Validated, profile requested, still held: a second of play gives it no pawn.
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), ProfileURL()), 1);
	RunUntil([] { return false; }, 1.0);
	EXPECT_TRUE(IsHeld(PC));
	EXPECT_EQ(PC->GetPawn(), nullptr);

	// The profile reply's application, then the release.
	Cast<AOstrelPlayerState>(PC->GetPlayerState())->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
	GameMode->FinalizePlayerLogin(PC);
	APawn* Pawn = PC->GetPawn();
	ASSERT_NE(Pawn, nullptr);
	const FVector StartCell = Generator->GetCellWorldLocation(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY());
	EXPECT_FLOAT_EQ(Pawn->GetActorLocation().X, StartCell.X + Generator->RoomSize * 0.5f);
	EXPECT_FLOAT_EQ(Pawn->GetActorLocation().Y, StartCell.Y + Generator->RoomSize * 0.5f);

	ASSERT_TRUE(RunUntil([this] { return ClientDriver->ServerConnection && ClientDriver->ServerConnection->PlayerController
												 && ClientDriver->ServerConnection->PlayerController->GetPawn(); },
		5.0));
	EXPECT_TRUE(ClientDriver->IsConnectedToServer());
}

TEST_F(OstrelGameModeJoinTest, WithoutTheServerKeyTheJoinIsRefusedAndNothingSpawns)
{
	GameMode->LoginDatabaseServerKey.Empty();
	ConnectClient();
	RunUntil([this] { return !ClientDriver->GetConnectionFailure().IsEmpty(); }, 5.0);
	EXPECT_EQ(ClientDriver->GetConnectionFailure(), FString(TEXT("Encrypted account service unavailable.")));
	EXPECT_EQ(ServerController(), nullptr);
	EXPECT_TRUE(GameMode->AuthenticatedSessions.IsEmpty());
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), ValidateURL()), 0);
}

TEST_F(OstrelGameModeJoinTest, ServiceThatStopsAnsweringRevokesThePlayer)
{
	// No profile is asked for, so that only the lease decides how long the player stays.
	GameMode->LoginDatabaseProfilePath.Empty();
	ConnectClient();
	ASSERT_TRUE(RunUntil([this] { return ServerController() && HasLease(ServerController()); }, 5.0));
	Fake->SetRouteReply(TEXT("POST"), ValidateURL(), FFakeHttpReply::NeverAnswer());
	RunUntil([this] { return !ServerController(); }, 40.0, 0.05);
	EXPECT_TRUE(Log.Contains(TEXT("Your online session expired or could not be verified. Please sign in again.")));
	EXPECT_EQ(ServerController(), nullptr);
	EXPECT_TRUE(GameMode->SessionLeases.IsEmpty());
	EXPECT_TRUE(GameMode->AuthenticatedSessions.IsEmpty());
	// The client was told why.
	RunUntil([this] { return !ClientDriver->GetConnectionFailure().IsEmpty(); }, 2.0);
	EXPECT_EQ(ClientDriver->GetConnectionFailure(), FString(TEXT("Your online session expired or could not be verified. Please sign in again.")));
}
