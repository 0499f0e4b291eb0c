// How a client's connection ends: an end the server or the network caused sends the player back to the menu with
// the reason; an end the client chose does not.
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Core/Text.h"

// Every client's world gets the same game instance, so MenuReturns gathers the reason of each
// return to the menu, whichever client made it.
class FConnectionLossTest : public FReplicationTest
{
protected:
	void SetUp() override
	{
		FReplicationTest::SetUp();
		GameInstance = NewObject<UReplTestGameInstance>();
		// Rooted, since garbage collection does not see the fixture's plain pointer.
		GameInstance->AddToRoot();
	}

	void TearDown() override
	{
		// The worlds let go of the shared instance before it loses its root and before the base
		// fixture tears down.
		for (FClient& Client : Clients)
		{
			Client.World->SetGameInstance(nullptr);
		}
		GameInstance->RemoveFromRoot();
		FReplicationTest::TearDown();
	}

	FClient& AddPlayer(const FString& Options = FString())
	{
		return AddClient(Options, TEXT("player"), Options.IsEmpty(), GameInstance);
	}

	UReplTestGameInstance* GameInstance = nullptr;
};

TEST_F(FConnectionLossTest, ServerThatGoesAwaySendsTheClientToTheMenuWithItsReason)
{
	FClient& Client = AddPlayer();
	ASSERT_TRUE(Client.Driver->IsConnectedToServer());
	ServerDriver->Shutdown(TEXT("The server is restarting."));
	Run(0.5);
	EXPECT_FALSE(Client.Driver->IsConnectedToServer());
	EXPECT_FALSE(Client.Driver->WasClosedLocally());
	EXPECT_EQ(GameInstance->MenuReturns, (TArray<FString>{FString(TEXT("The server is restarting."))}));
}

TEST_F(FConnectionLossTest, SilentServerTimesOutAndTheClientLeavesForTheMenu)
{
	FClient& Client = AddPlayer();
	ASSERT_TRUE(Client.Driver->IsConnectedToServer());
	FLoopbackConditions Silent;
	Silent.LossRate = 1.0;
	Network.SetConditions(Silent);
	// 20 s pass without a return and 15 s more bring one, so the test holds the timeout between 20
	// and 35 s.
	Run(20.0, 0.1);
	EXPECT_TRUE(GameInstance->MenuReturns.IsEmpty()) << "a quiet spell shorter than the timeout is not a failure";
	Run(15.0, 0.1);
	EXPECT_EQ(GameInstance->MenuReturns, (TArray<FString>{FString(TEXT("Connection timed out."))}));
	EXPECT_EQ(GameMode->LoggedOut.Num(), 1) << "the server times the player out too";
}

TEST_F(FConnectionLossTest, RefusedLoginReturnsToTheMenuWithTheRefusal)
{
	FClient& Client = AddPlayer(TEXT("?Banned=1"));
	ASSERT_TRUE(RunUntil([&Client] { return !Client.Driver->GetConnectionFailure().IsEmpty(); }, 3.0));
	EXPECT_EQ(GameInstance->MenuReturns, (TArray<FString>{FString(TEXT("You are banned from this server."))}));
}

TEST_F(FConnectionLossTest, ConnectionTheClientClosedIsNoFailure)
{
	FClient& Leaving = AddPlayer();
	FClient& Closing = AddPlayer();
	// Two ways for a client to leave: shutting down its whole driver, or closing just its server
	// connection. Both must count as local, and the server must still log both players out.
	Leaving.Driver->Shutdown();
	Closing.Driver->ServerConnection->Close(TEXT("Closing from the pause menu."));
	Run(0.5);
	EXPECT_TRUE(Leaving.Driver->WasClosedLocally());
	EXPECT_TRUE(Closing.Driver->WasClosedLocally());
	EXPECT_FALSE(Closing.Driver->IsConnectedToServer());
	EXPECT_TRUE(GameInstance->MenuReturns.IsEmpty());
	EXPECT_EQ(GameMode->LoggedOut.Num(), 2);
}

TEST_F(FConnectionLossTest, ReturnToMainMenuWithTextReasonLeavesForTheMenuOnce)
{
	AddPlayer();
	// Called on the server's controller and carried out on the client. A single entry in
	// MenuReturns shows that the loss of the connection that goes with leaving adds no second
	// return with a reason of its own.
	ServerController(0)->ClientReturnToMainMenuWithTextReason(FText::FromString(TEXT("Your session has expired. Please sign in again.")));
	Run(0.5);
	EXPECT_EQ(GameInstance->MenuReturns, (TArray<FString>{FString(TEXT("Your session has expired. Please sign in again."))}));
	EXPECT_EQ(GameMode->LoggedOut.Num(), 1);
}
