// A whole join of the official server in one process: a client world travels with its join credential over the
// in-process network, the server redeems it, validates the server session and holds the player without a pawn; once
// its profile is applied the player is released onto the start cell, and the client sees its pawn.

#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"

using OstrelGameModeJoinTest = FOstrelGameModeJoinTest;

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
