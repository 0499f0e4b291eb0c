// Level transition requests and the level card between a dedicated server and two clients in one process: a player
// can ask to move only its own pawn, and only machines with a local player show a card.

#include "Core/Logging.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Generation/LevelGeneratorNetFixture.h"

namespace
{
class LevelGeneratorTransitionNetworkTest : public FLevelGeneratorNetTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorNetTest::SetUp();
		FString Error;
		Other = &Session.AddClient(FString(), TEXT("other"), nullptr, Error);
		ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
		ASSERT_TRUE(RunUntil([this] { return FLoopbackTestSession::HasJoined(*Other); }, 3.0));

		Theme = MakeTheme();
		Pools = MakeTheme();
		Pools->LevelId = EOstrelLevelId::Poolrooms;
		Pools->LevelZOffset = -4000.0f;
		Server = SpawnServerGenerator(Theme);
		ASSERT_NE(Server, nullptr);
		FirstPawn = Session.ServerController(0)->GetPawn();
		OtherPawn = Session.ServerController(1)->GetPawn();
		ASSERT_NE(FirstPawn, nullptr);
		ASSERT_NE(OtherPawn, nullptr);
		Server->RegisterPlayerPawn(FirstPawn);
		Server->RegisterPlayerPawn(OtherPawn);
		ASSERT_TRUE(RunUntil(
			[this] {
				OtherCopy = Session.ClientCopy<AOstrelLevelGenerator>(*Other, Server);
				FirstPawnOnOther = Session.ClientCopy<APawn>(*Other, FirstPawn);
				return OtherCopy && OtherCopy->bWorldSeedReady && OtherCopy->GetCurrentTheme() == Theme && FirstPawnOnOther;
			},
			3.0));
	}

	// The other client sends the request for the first player's pawn over its own connection, as a modified client
	// could, whatever its generator copy would allow.
	void SendRequestFromOther(APawn* PawnCopy)
	{
		struct
		{
			APawn* Player;
			UOstrelLevelTheme* DestinationTheme;
			EOstrelTransitionType TransitionType;
		} Parms{PawnCopy, Pools, EOstrelTransitionType::Door};
		UFunction* Function = AOstrelLevelGenerator::StaticClass()->FindFunctionByName(FName(TEXT("ServerRequestLevelTransition")));
		ASSERT_NE(Function, nullptr);
		Other->Driver->ProcessRemoteFunction(OtherCopy, Function, &Parms);
		Session.Run(0.3);
	}

	void ExpectNobodyMoved(const FVector& FirstLocation) const
	{
		EXPECT_EQ(FirstPawn->GetActorLocation(), FirstLocation);
		const FPlayerThemeState* State = Server->FindPlayerThemeState(FirstPawn);
		ASSERT_NE(State, nullptr);
		EXPECT_EQ(State->CurrentTheme.Get(), Theme);
		EXPECT_EQ(State->LayerIndex, 0);
		EXPECT_EQ(Server->FindLayerInfo(Pools), nullptr);
		EXPECT_TRUE(Server->GetReceivedTransitions().IsEmpty());
	}

	FLoopbackTestSession::FClient* Other = nullptr;
	UOstrelLevelTheme* Theme = nullptr;
	UOstrelLevelTheme* Pools = nullptr;
	AOstrelLevelGenerator* Server = nullptr;
	AOstrelLevelGenerator* OtherCopy = nullptr;
	APawn* FirstPawn = nullptr;
	APawn* OtherPawn = nullptr;
	APawn* FirstPawnOnOther = nullptr;
};

TEST_F(LevelGeneratorTransitionNetworkTest, ClientNamingAnotherPlayersPawnMovesNobody)
{
	const FVector FirstLocation = FirstPawn->GetActorLocation();
	const FLogCapture Log;

	// Through its generator copy the request goes nowhere: the generator is not the client's.
	OtherCopy->ServerRequestLevelTransition(FirstPawnOnOther, Pools, EOstrelTransitionType::Door);
	Session.Run(0.3);
	ExpectNobodyMoved(FirstLocation);

	// Sent on the wire anyway, the server drops it: the caller does not own the generator.
	SendRequestFromOther(FirstPawnOnOther);
	EXPECT_TRUE(Log.Contains(TEXT("ServerRequestLevelTransition on ") + Server->GetName() + TEXT(" came from a connection that does not own")));
	ExpectNobodyMoved(FirstLocation);
	EXPECT_TRUE(Other->Driver->IsConnectedToServer());

	// Even where the caller owns the generator, a pawn that is not its own is refused.
	Server->SetOwner(Session.ServerController(1));
	Session.Run(0.2);
	SendRequestFromOther(FirstPawnOnOther);
	EXPECT_TRUE(Log.Contains(TEXT("LevelGenerator: Refused transition for ") + FirstPawn->GetName(), ELogVerbosity::Warning));
	ExpectNobodyMoved(FirstLocation);

	// Its own pawn gets through the same checks: the destination's level is made for it.
	APawn* OwnPawnOnOther = Session.ClientCopy<APawn>(*Other, OtherPawn);
	ASSERT_NE(OwnPawnOnOther, nullptr);
	SendRequestFromOther(OwnPawnOnOther);
	EXPECT_NE(Server->FindLayerInfo(Pools), nullptr);
	EXPECT_EQ(FirstPawn->GetActorLocation(), FirstLocation);
	EXPECT_EQ(Server->FindPlayerThemeState(FirstPawn)->CurrentTheme.Get(), Theme);
}

TEST_F(LevelGeneratorTransitionNetworkTest, RequestNamingNoPawnClosesTheSendersConnection)
{
	Server->SetOwner(Session.ServerController(1));
	Session.Run(0.2);
	const FLogCapture Log;
	SendRequestFromOther(nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("ServerRequestLevelTransition_Validate failed"), ELogVerbosity::Warning));
	EXPECT_TRUE(Other->Driver->GetConnectionFailure().Contains(TEXT("ServerRequestLevelTransition")));
	EXPECT_TRUE(Session.Clients.front().Driver->GetConnectionFailure().IsEmpty());
	EXPECT_EQ(Server->FindLayerInfo(Pools), nullptr);
}

// A joined player whose arrival completed: its client has built the level it stands in.
using LevelGeneratorTransitionCardTest = FOstrelGameModeJoinTest;

TEST_F(LevelGeneratorTransitionCardTest, OnlyAClientThatBuiltTheLevelShowsItsCard)
{
	ASSERT_NE(JoinAndRelease(0, true), nullptr);
	UOstrelLevelTheme* Theme = Generator->GetCurrentTheme();
	ASSERT_NE(Theme, nullptr);
	AOstrelLevelGenerator* Client = nullptr;
	ASSERT_TRUE(RunUntil(
		[&] {
			Client = ClientCopy(Generator);
			return Client && Client->IsGeneratorInitialized();
		},
		5.0));

	// The dedicated server has players but none of its own.
	Generator->ShowLevelTransitionPopup(Theme);
	EXPECT_EQ(Generator->GetLastShownTransitionTheme(), nullptr);

	// A client shows the card of the level it built, not of one it was only told about.
	UOstrelLevelTheme* Pools = NewObject<UOstrelLevelTheme>();
	Pools->LevelId = EOstrelLevelId::Poolrooms;
	Client->ShowLevelTransitionPopup(Pools);
	EXPECT_EQ(Client->GetLastShownTransitionTheme(), nullptr);
	Client->ShowLevelTransitionPopup(Theme);
	EXPECT_EQ(Client->GetLastShownTransitionTheme(), Theme);
}
} // namespace
