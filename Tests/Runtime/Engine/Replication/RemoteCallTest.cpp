/*
 * Calls server, client and multicast functions on a replicated actor and checks on which side each
 * one runs, how often and in what order. Most tests add clients first and then call
 * SpawnOwnedActor, which gives the actor to the first client's controller and finds that client's
 * copy; the calls then travel between ServerActor and the copies while Run advances the session.
 * Bad network conditions, forged calls and broken payloads test what the server refuses and when
 * it closes the sender. Two tests use no session: one runs calls in a standalone world, the other
 * feeds the refusal limiter directly.
 */
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Engine/GameFramework/LocalPlayer.h"

namespace
{
// The actor a test calls on, owned by the first client's controller, and each side's copy.
class FRemoteCallTest : public FReplicationTest
{
protected:
	// At least one client must have joined, because both ServerController(0) and Clients[0] are
	// read here. The short run gives the actor time to reach the owner before its copy is looked
	// up.
	void SpawnOwnedActor()
	{
		ServerActor = SpawnServerActor(ServerController(0));
		Run(0.2);
		OwnerCopy = ClientCopy<AReplTestActor>(Clients[0], ServerActor);
		ASSERT_NE(OwnerCopy, nullptr);
	}

	AReplTestActor* ServerActor = nullptr;
	AReplTestActor* OwnerCopy = nullptr;
};
} // namespace

TEST(RemoteCallStandaloneTest, CallsRunInPlaceWithoutANetDriver)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	AReplTestActor* Actor = World->SpawnActor<AReplTestActor>();
	Actor->ServerSubmit(4);
	Actor->ServerSubmit(-1);
	Actor->ClientNotify(5);
	Actor->MulticastAnnounce(TEXT("hello"));
	EXPECT_EQ(Actor->ServerReceived, (TArray<int32>{4}));
	// Both submits were validated, 4 and -1, but only 4 went on to the function body.
	EXPECT_EQ(Actor->ValidateCalls, 2);
	EXPECT_EQ(Actor->ClientReceived, (TArray<int32>{5}));
	EXPECT_EQ(Actor->Announcements, (TArray<FString>{FString(TEXT("hello"))}));
	World->DestroyWorld(false);
	CollectGarbage();
}

TEST_F(FRemoteCallTest, ReliableServerAndClientCallsArriveInOrder)
{
	AddClient(FString(), TEXT("owner"));
	SpawnOwnedActor();
	for (int32 Index = 0; Index < 20; ++Index)
	{
		OwnerCopy->ServerSubmit(Index);
		// The offset of 100 keeps the two directions apart: a server call that ended up in the
		// client's list would show as a value below 100.
		ServerActor->ClientNotify(100 + Index);
	}
	// Nothing runs on the calling side.
	EXPECT_TRUE(OwnerCopy->ServerReceived.IsEmpty());
	EXPECT_TRUE(ServerActor->ClientReceived.IsEmpty());
	Run(0.3);
	ASSERT_EQ(ServerActor->ServerReceived.Num(), 20);
	ASSERT_EQ(OwnerCopy->ClientReceived.Num(), 20);
	for (int32 Index = 0; Index < 20; ++Index)
	{
		EXPECT_EQ(ServerActor->ServerReceived[Index], Index);
		EXPECT_EQ(OwnerCopy->ClientReceived[Index], 100 + Index);
	}
}

TEST_F(FRemoteCallTest, ThousandReliableCallsArriveOnceAndInOrderOverABadNetwork)
{
	AddClient(FString(), TEXT("owner"));
	SpawnOwnedActor();
	FLoopbackConditions Bad;
	Bad.LossRate = 0.10;
	Bad.Delay = 0.05;
	Bad.ReorderRate = 0.02;
	Network.SetConditions(Bad);
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		OwnerCopy->ServerSubmit(Index);
		ServerActor->ClientNotify(Index);
		// Lets time pass after each 50 calls, at Index 49, 99 and so on to 999, so the thousand
		// calls go out in 20 bursts while earlier ones are still being lost and resent.
		if (Index % 50 == 49)
		{
			Run(0.05);
		}
	}
	ASSERT_TRUE(RunUntil([this] { return ServerActor->ServerReceived.Num() >= 1000 && OwnerCopy->ClientReceived.Num() >= 1000; }, 30.0));
	// The wait above ends as soon as 1000 calls are in. The extra second gives a late duplicate
	// time to arrive, which the exact counts below would then catch.
	Run(1.0);
	ASSERT_EQ(ServerActor->ServerReceived.Num(), 1000);
	ASSERT_EQ(OwnerCopy->ClientReceived.Num(), 1000);
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		ASSERT_EQ(ServerActor->ServerReceived[Index], Index);
		ASSERT_EQ(OwnerCopy->ClientReceived[Index], Index);
	}
	// Without a dropped datagram the test would have proved nothing about recovery from loss.
	EXPECT_GT(Network.GetDatagramsDropped(), 0);
}

TEST_F(FRemoteCallTest, UnreliableServerCallsNeverArriveTwice)
{
	AddClient(FString(), TEXT("owner"));
	SpawnOwnedActor();
	FLoopbackConditions Bad;
	Bad.LossRate = 0.2;
	Bad.DuplicateRate = 0.2;
	Bad.ReorderRate = 0.05;
	Network.SetConditions(Bad);
	for (int32 Index = 0; Index < 200; ++Index)
	{
		OwnerCopy->ServerUnreliableSubmit(Index);
		Run(0.01);
	}
	Run(1.0);
	TArray<int32> Seen;
	// Only repeats are checked, not order, because unreliable calls may overtake one another on
	// this network.
	for (int32 Value : ServerActor->ServerReceived)
	{
		EXPECT_FALSE(Seen.Contains(Value)) << Value;
		Seen.Add(Value);
	}
	// Some calls must be missing, which shows that lost ones are not sent again; some must have
	// arrived, or the check for repeats would pass on an empty list.
	EXPECT_LT(ServerActor->ServerReceived.Num(), 200);
	EXPECT_GT(ServerActor->ServerReceived.Num(), 0);
}

TEST_F(FRemoteCallTest, ServerCallOnAnActorTheClientDoesNotOwnIsNotDelivered)
{
	AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	SpawnOwnedActor();
	Run(0.2);
	AReplTestActor* OtherCopy = ClientCopy<AReplTestActor>(Other, ServerActor);
	ASSERT_NE(OtherCopy, nullptr);
	// The other client has no way to route it: the call stops there.
	OtherCopy->ServerSubmit(7);
	Run(0.2);
	EXPECT_TRUE(ServerActor->ServerReceived.IsEmpty());
	EXPECT_TRUE(OtherCopy->ServerReceived.IsEmpty());

	// Even sent on the wire from the other client's connection, the server drops it.
	UFunction* Function = AReplTestActor::StaticClass()->FindFunctionByName(FName(TEXT("ServerSubmit")));
	// A raw parameter block for ServerSubmit: the first integer is the argument. The value 8
	// differs from the 7 sent above, so a call that got through could be told apart.
	int32 Parms[4] = {8, 0, 0, 0};
	FActorChannel* Channel = Other.Driver->ServerConnection->FindActorChannel(OtherCopy);
	ASSERT_NE(Channel, nullptr);
	// Handing the call straight to the driver skips the routing that stopped the previous one, so
	// this time the refusal has to come from the server.
	Other.Driver->ProcessRemoteFunction(OtherCopy, Function, Parms);
	Run(0.2);
	EXPECT_TRUE(ServerActor->ServerReceived.IsEmpty());
	// A single refused call is dropped without closing its sender; closing takes many of them, as
	// ForgedCallsAreSummarisedAndTheirSenderIsClosed shows.
	EXPECT_EQ(ServerDriver->ClientConnections.Num(), 2);
}

TEST_F(FRemoteCallTest, ServerCallKnowsTheConnectionThatSentIt)
{
	AddClient(FString(), TEXT("owner"));
	AddClient(FString(), TEXT("other"));
	SpawnOwnedActor();
	OwnerCopy->ServerSubmit(1);
	Run(0.2);
	// The server's own call has no caller, and nothing of the remote one is left behind.
	ServerActor->ServerSubmit(2);
	// Read outside any server call, so the connection set for the remote call must have been
	// cleared again.
	EXPECT_EQ(ServerDriver->GetServerCallConnection(), nullptr);
	// ServerCallers holds one entry for each call that ran: first the remote call with the owner's
	// connection, then the local one with null.
	ASSERT_EQ(ServerActor->ServerCallers.Num(), 2);
	ASSERT_NE(ServerActor->ServerCallers[0], nullptr);
	EXPECT_EQ(ServerActor->ServerCallers[0]->PlayerController, ServerController(0));
	EXPECT_EQ(ServerActor->ServerCallers[1], nullptr);
}

TEST_F(FRemoteCallTest, FailedValidationClosesThatClientOnly)
{
	FClient& Owner = AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	SpawnOwnedActor();
	// Taken before the bad call, because the owner's connection is gone by the time the logout is
	// compared with it.
	APlayerController* OwnerPC = ServerController(0);
	OwnerCopy->ServerSubmit(-5);
	Run(0.5);
	EXPECT_TRUE(ServerActor->ServerReceived.IsEmpty());
	ASSERT_EQ(GameMode->LoggedOut.Num(), 1);
	EXPECT_EQ(GameMode->LoggedOut[0], OwnerPC);
	EXPECT_TRUE(Owner.Driver->GetConnectionFailure().Contains(TEXT("ServerSubmit")));
	EXPECT_TRUE(Other.Driver->GetConnectionFailure().IsEmpty());
	// One connection is left, and since the other client reports no failure, it is that client's.
	ASSERT_EQ(ServerDriver->ClientConnections.Num(), 1);
	EXPECT_TRUE(ServerDriver->ClientConnections[0]->IsOpen());
}

TEST_F(FRemoteCallTest, MulticastReachesEveryRelevantClientAndTheServer)
{
	FClient& First = AddClient(FString(), TEXT("a"));
	FClient& Second = AddClient(FString(), TEXT("b"));
	// Spawned without an owner: a multicast goes to clients by relevance, not by ownership. The
	// run that follows lets both clients get their copies before the call is made.
	AReplTestActor* Actor = SpawnServerActor();
	Run(0.2);
	Actor->MulticastAnnounce(TEXT("lights out"));
	Run(0.2);
	const TArray<FString> Expected{FString(TEXT("lights out"))};
	// Exactly one entry on each side, so the server ran the call once itself and did not get it
	// back from a client.
	EXPECT_EQ(Actor->Announcements, Expected);
	EXPECT_EQ(ClientCopy<AReplTestActor>(First, Actor)->Announcements, Expected);
	EXPECT_EQ(ClientCopy<AReplTestActor>(Second, Actor)->Announcements, Expected);
}

TEST_F(FRemoteCallTest, ReturnToMainMenuWithTextReasonMakesTheClientLeave)
{
	FClient& Client = AddClient(FString(), TEXT("owner"));
	UGameInstance* GameInstance = NewObject<UGameInstance>();
	// Set before the call, so that the client has a game instance in which to keep the reason.
	Client.World->SetGameInstance(GameInstance);
	APlayerController* ServerPC = ServerController(0);
	ServerPC->ClientReturnToMainMenuWithTextReason(FText::FromString(TEXT("Your level did not finish loading in time. Please reconnect.")));
	Run(0.5);
	EXPECT_EQ(GameInstance->ReturnToMainMenuReason.ToString(), FString(TEXT("Your level did not finish loading in time. Please reconnect.")));
	EXPECT_EQ(Client.Driver->GetConnectionFailure(), FString(TEXT("Your level did not finish loading in time. Please reconnect.")));
	// The client's leaving must also reach the server, which logs out that player's controller.
	ASSERT_EQ(GameMode->LoggedOut.Num(), 1);
	EXPECT_EQ(GameMode->LoggedOut[0], ServerPC);
	Client.World->SetGameInstance(nullptr);
}

TEST_F(FRemoteCallTest, RandomAndTruncatedActorPayloadsAreDroppedWithoutHarm)
{
	FClient& Client = AddClient(FString(), TEXT("owner"));
	SpawnOwnedActor();
	FActorChannel* ClientChannel = Client.Driver->ServerConnection->FindActorChannel(OwnerCopy);
	ASSERT_NE(ClientChannel, nullptr);
	// The two directions use different channels: towards the server the actor's existing one,
	// towards the client one newly opened by the server, so the client gets junk on a channel that
	// has not yet introduced an actor.
	FNetChannel* ToServer = Client.Driver->ServerConnection->GetPacketConnection()->GetChannel(ClientChannel->ChIndex);
	FNetChannel* ToClient = ServerDriver->ClientConnections[0]->GetPacketConnection()->OpenChannel(FName(TEXT("Actor")));
	ASSERT_NE(ToServer, nullptr);
	ASSERT_NE(ToClient, nullptr);

	// A well-formed call to learn the wire form, then random bytes and every truncation of it.
	FBitWriter Valid(0, true);
	uint32 Message = 1;
	// Message kind 1 stands for a remote call; 2 is the exclusive upper bound of the value.
	Valid.SerializeInt(Message, 2);
	// On the actor itself, not one of its components.
	Valid.WriteBit(0);
	FString Name(TEXT("ServerSubmit"));
	Valid << Name;
	int32 Value = 41;
	Valid << Value;
	// Copied out as whole bytes, so that the call can be cut at any byte below.
	const TArray<uint8> Call(Valid.GetData(), static_cast<int32>(Valid.GetNumBytes()));
	// A fixed seed makes each run send the same payloads, so a failure can be repeated.
	uint32 Seed = 12345;
	for (int32 Round = 0; Round < 200; ++Round)
	{
		TArray<uint8> Payload;
		// The remainder is 0 to 63, so a payload has 1 to 64 bytes. The unsigned arithmetic wraps
		// by definition.
		const int32 Size = 1 + static_cast<int32>((Seed = Seed * 1103515245u + 12345u) % 64u);
		for (int32 Index = 0; Index < Size; ++Index)
		{
			Payload.Add(static_cast<uint8>((Seed = Seed * 1103515245u + 12345u) >> 16));
		}
		ToServer->SendBunch(Payload, true);
		ToClient->SendBunch(Payload, true);
	}
	// Cut inside the function name: nothing to call, dropped.
	for (int32 Length = 1; Length < 4; ++Length)
	{
		ToServer->SendBunch(TArray<uint8>(Call.GetData(), Length), true);
	}
	// The intact call follows the junk on the same reliable channel. That it runs, and runs once,
	// shows the channel is still in step and that no junk was taken for a submit.
	ToServer->SendBunch(Call, true);
	Run(0.5);
	EXPECT_EQ(ServerActor->ServerReceived, (TArray<int32>{41}));
	EXPECT_TRUE(Client.Driver->IsConnectedToServer());

	// A known call whose parameters are cut short closes the sender, as a failed validation does.
	ToServer->SendBunch(TArray<uint8>(Call.GetData(), Call.Num() - 1), true);
	Run(0.5);
	EXPECT_EQ(ServerActor->ServerReceived, (TArray<int32>{41}));
	EXPECT_TRUE(Client.Driver->GetConnectionFailure().Contains(TEXT("Malformed remote call ServerSubmit")));
	EXPECT_EQ(GameMode->LoggedOut.Num(), 1);
}

// A client sending calls on an actor it does not own: a few lines and a summary per period, not one line each, and
// past the limit its connection is closed while the owner plays on.
TEST_F(FRemoteCallTest, ForgedCallsAreSummarisedAndTheirSenderIsClosed)
{
	FClient& Owner = AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	SpawnOwnedActor();
	Run(0.2);
	AReplTestActor* OtherCopy = ClientCopy<AReplTestActor>(Other, ServerActor);
	ASSERT_NE(OtherCopy, nullptr);
	UFunction* Function = AReplTestActor::StaticClass()->FindFunctionByName(FName(TEXT("ServerSubmit")));
	// The default limits are read rather than repeated as numbers, so the test follows them if
	// they change.
	const FRemoteCallRefusals::FSettings Limits;
	const auto Forge = [&](int32 Calls)
	{
		int32 Parms[4] = {8, 0, 0, 0};
		// Until the server has closed it: a client with no connection has nothing to send on.
		for (int32 Index = 0; Index < Calls && Other.Driver->GetConnectionFailure().IsEmpty(); ++Index)
		{
			Other.Driver->ProcessRemoteFunction(OtherCopy, Function, Parms);
			// Running after each 20 calls lets the server handle them and its closing reach the
			// client, which is what ends the loop early.
			if (Index % 20 == 19)
			{
				Run(0.05);
			}
		}
		Run(0.3);
	};

	FLogCapture Log;
	Forge(Limits.CloseAfter - 10);
	EXPECT_EQ(Log.Count(TEXT("does not own the actor")), Limits.LinesPerConnection);
	EXPECT_EQ(ServerDriver->ClientConnections.Num(), 2) << "below the limit the sender stays";
	// Passing a whole period makes the limiter write its summary and start counting afresh. If the
	// limit were 100 with 3 lines for a connection, the 90 calls would log 3 lines and a summary
	// of 87 more.
	Run(Limits.PeriodSeconds);
	EXPECT_EQ(Log.Count(FString::Printf(TEXT("%d more remote calls from "), Limits.CloseAfter - 10 - Limits.LinesPerConnection)), 1);

	Log.Clear();
	Forge(Limits.CloseAfter + 50);
	EXPECT_TRUE(ServerActor->ServerReceived.IsEmpty());
	EXPECT_EQ(Log.Count(TEXT("Closing the connection of ")), 1);
	// The 6 leaves room for the closing and the few other lines that may go with it.
	EXPECT_LE(Log.GetLines().Num(), Limits.LinesPerConnection + 6) << "a handful of lines for the whole flood";
	EXPECT_TRUE(Other.Driver->GetConnectionFailure().Contains(TEXT("Too many remote calls")));
	ASSERT_EQ(ServerDriver->ClientConnections.Num(), 1);
	EXPECT_TRUE(Owner.Driver->GetConnectionFailure().IsEmpty());
	// The owner's call still runs, and 3 as the only value shows that none of the forged 8s got
	// in.
	OwnerCopy->ServerSubmit(3);
	Run(0.2);
	EXPECT_EQ(ServerActor->ServerReceived, (TArray<int32>{3}));
}

// Refusals from many connections at once: each gets its few lines until the cap for all of them is reached, and
// what the cap held back is told in one line when the period ends.
TEST(RemoteCallRefusalsTest, LinesOfAllConnectionsAreCappedPerPeriod)
{
	FRemoteCallRefusals::FSettings Settings;
	Settings.LinesPerConnection = 2;
	Settings.LinesPerPeriod = 10;
	FRemoteCallRefusals Refusals(Settings);
	FLogCapture Log;
	int32 Logged = 0;
	for (int32 Connection = 0; Connection < 40; ++Connection)
	{
		for (int32 Call = 0; Call < 3; ++Call)
		{
			// 40 connections with 3 refusals each make 120, all between 100.0 and 100.39 seconds
			// and so within one period. Two lines for each connection would come to 80; the cap of
			// 10 is already used up by the first five.
			const auto Verdict = Refusals.Refuse(FString::Printf(TEXT("10.0.0.%d:5000"), Connection), 100.0 + Connection * 0.01);
			EXPECT_NE(Verdict, FRemoteCallRefusals::EVerdict::Close);
			Logged += Verdict == FRemoteCallRefusals::EVerdict::Log ? 1 : 0;
		}
	}
	EXPECT_EQ(Logged, Settings.LinesPerPeriod);
	// The limiter is given the time by its caller, so the end of the period can be reached without
	// waiting for it.
	Refusals.Flush(100.0 + Settings.PeriodSeconds + 1.0);
	EXPECT_EQ(Log.Count(TEXT("lines of refused remote calls were not logged")), 1);
	// A Log verdict is only counted by this test, so the captured lines are those the limiter
	// writes itself: at most 10 summaries and the one line on what was held back.
	EXPECT_LE(Log.GetLines().Num(), Settings.LinesPerPeriod + 1) << "the summaries of the connections share the next period's cap";
}
