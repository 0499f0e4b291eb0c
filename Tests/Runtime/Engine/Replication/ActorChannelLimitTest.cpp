#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Core/Logging.h"

// A client that takes only a few actor channels at once, against a server with more relevant actors than that.
class FActorChannelLimitTest : public FReplicationTest
{
protected:
	static constexpr int32 ClientChannelLimit = 8;

	void SetUp() override
	{
		FReplicationTest::SetUp();
		Session.ConfigureClientDriver = [](UNetDriver& Driver) { Driver.ClientSettings.Connection.MaxChannels = ClientChannelLimit; };
		Client = &AddClient();
		ASSERT_TRUE(FLoopbackTestSession::HasJoined(*Client));
		Run(0.3);
		ChannelsAtJoin = Client->Driver->ServerConnection->GetActorChannels().Num();
		ASSERT_LT(ChannelsAtJoin, ClientChannelLimit);
	}

	TArray<AReplTestActor*> SpawnActors(int32 Count)
	{
		TArray<AReplTestActor*> Actors;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Actors.Add(SpawnServerActor());
		}
		return Actors;
	}

	int32 CountCopies(const TArray<AReplTestActor*>& Actors)
	{
		int32 Count = 0;
		for (const AReplTestActor* Actor : Actors)
		{
			Count += ClientCopy<AReplTestActor>(*Client, Actor) ? 1 : 0;
		}
		return Count;
	}

	FClient* Client = nullptr;
	int32 ChannelsAtJoin = 0;
};

// The limit counts channels open at once: actors that came and went free their channels for later ones, so a long
// session never runs out.
TEST_F(FActorChannelLimitTest, ChannelsClosedFreeTheirPlaceForLaterActors)
{
	const int32 Room = ClientChannelLimit - ChannelsAtJoin;
	for (int32 Round = 0; Round < 3; ++Round)
	{
		TArray<AReplTestActor*> Actors = SpawnActors(Room);
		ASSERT_TRUE(RunUntil([&] { return CountCopies(Actors) == Room; }, 3.0)) << "round " << Round;
		for (AReplTestActor* Actor : Actors)
		{
			Actor->Destroy();
		}
		ASSERT_TRUE(RunUntil([&] { return Client->Driver->ServerConnection->GetActorChannels().Num() == ChannelsAtJoin; }, 3.0));
		Run(0.5);
	}
}

// Past the limit the client refuses a channel with a close: the server hears it once per actor, stops sending to
// that channel, and does not offer the actor again while it stays relevant.
TEST_F(FActorChannelLimitTest, ARefusedChannelIsResolvedOnceNotRetried)
{
	const int32 Room = ClientChannelLimit - ChannelsAtJoin;
	constexpr int32 Extra = 5;
	FLogCapture Log;
	TArray<AReplTestActor*> Actors = SpawnActors(Room + Extra);
	Run(1.0);
	EXPECT_EQ(CountCopies(Actors), Room);
	EXPECT_EQ(Log.Count(TEXT("refused the channel of")), Extra);
	EXPECT_EQ(ServerDriver->ClientConnections[0]->GetActorChannels().Num(), ClientChannelLimit);

	// Moving every actor keeps the server sending; none of it goes to the refused actors.
	const int64 DatagramsBefore = Network.GetDatagramsSent();
	for (int32 Step = 0; Step < 100; ++Step)
	{
		for (AReplTestActor* Actor : Actors)
		{
			Actor->SetActorLocation(FVector(Step * 10.0, 0.0, 0.0));
		}
		TickOnce(0.01);
	}
	EXPECT_EQ(Log.Count(TEXT("refused the channel of")), Extra);
	EXPECT_EQ(Log.Count(TEXT("channels open; channel")), Extra);
	EXPECT_EQ(ServerDriver->ClientConnections[0]->GetActorChannels().Num(), ClientChannelLimit);
	EXPECT_GT(Network.GetDatagramsSent(), DatagramsBefore);
	EXPECT_TRUE(Client->Driver->IsConnectedToServer());
}

// A refusal holds while the actor stays relevant; once it has been out of relevance, the actor is offered again and
// arrives where the client has room.
TEST_F(FActorChannelLimitTest, ARefusedActorIsOfferedAgainAfterLeavingRelevance)
{
	const int32 Room = ClientChannelLimit - ChannelsAtJoin;
	TArray<AReplTestActor*> Admitted = SpawnActors(Room);
	ASSERT_TRUE(RunUntil([&] { return CountCopies(Admitted) == Room; }, 3.0));
	AReplTestActor* Refused = SpawnServerActor();
	Run(0.5);
	ASSERT_EQ(ClientCopy<AReplTestActor>(*Client, Refused), nullptr);

	// Room on the client again, but the refused actor is not retried while it stays relevant.
	Admitted[0]->Destroy();
	Run(0.5);
	EXPECT_EQ(ClientCopy<AReplTestActor>(*Client, Refused), nullptr);

	Refused->SetAlwaysRelevant(false);
	Refused->SetOnlyRelevantToOwner(true);
	Run(0.2);
	Refused->SetAlwaysRelevant(true);
	Refused->SetOnlyRelevantToOwner(false);
	EXPECT_TRUE(RunUntil([&] { return ClientCopy<AReplTestActor>(*Client, Refused) != nullptr; }, 3.0));
}
