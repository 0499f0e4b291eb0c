// More due than a client's send rate carries: the server replicates in order of priority while the connection has
// room, and the rest wait, growing more urgent, so every copy still arrives and follows.
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "Net/PacketConnection.h"
#include "Support/ScopedEngineConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32 ClientRate = 4000;
// The server's frame rate.
constexpr double Step = 1.0 / 30.0;
}

class FReplicationPriorityTest : public FReplicationTest
{
protected:
	void SetUp() override
	{
		Session.ConfigureServerDriver = [](UNetDriver& Driver) { Driver.ServerSettings.Connection.MaxBytesPerSecond = ClientRate; };
		FReplicationTest::SetUp();
		Client = &AddClient();
		ASSERT_TRUE(FLoopbackTestSession::HasJoined(*Client));
	}

	// Moving actors on a circle of Radius around the player's view (the origin: the test player has no pawn).
	TArray<AReplTestActor*> SpawnMovers(int32 Count, double Radius)
	{
		TArray<AReplTestActor*> Actors;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			AReplTestActor* Actor = SpawnServerActor();
			Actor->SetReplicateMovement(true);
			const double Angle = 2.0 * 3.14159265358979 * Index / Count;
			Actor->SetActorLocation(FVector(Radius * std::cos(Angle), Radius * std::sin(Angle), 0.0));
			Actors.Add(Actor);
		}
		return Actors;
	}

	// One step of every world, each mover a centimetre further along +Y first.
	void MoveAndTick(const TArray<AReplTestActor*>& Actors)
	{
		for (AReplTestActor* Actor : Actors)
		{
			Actor->SetActorLocation(Actor->GetActorLocation() + FVector(0.0, 1.0, 0.0));
		}
		TickOnce(Step);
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

	// Every mover reaches the client, and then the copies made early, which waited while the later ones opened (an
	// actor the client lacks goes first), get two seconds to catch up.
	bool SettleCopies(const TArray<AReplTestActor*>& Actors)
	{
		for (int32 Tick = 0; Tick < 300 && CountCopies(Actors) < Actors.Num(); ++Tick)
		{
			MoveAndTick(Actors);
		}
		if (CountCopies(Actors) < Actors.Num())
		{
			return false;
		}
		for (int32 Tick = 0; Tick < 60; ++Tick)
		{
			MoveAndTick(Actors);
		}
		return true;
	}

	FPacketConnection* ServerSide() const { return ServerDriver->ClientConnections[0]->GetPacketConnection(); }

	FClient* Client = nullptr;
};

// Sixty movers want about six times the client's rate: all arrive, none is left behind for long, and the wire
// carries no more than the rate.
TEST_F(FReplicationPriorityTest, EveryCopyArrivesAndFollowsWithinTheRate)
{
	const TArray<AReplTestActor*> Actors = SpawnMovers(60, 1000.0);
	ASSERT_TRUE(SettleCopies(Actors));

	const FPacketConnectionStats Before = ServerSide()->GetStats();
	double WorstLag = 0.0;
	constexpr int32 Ticks = 150;
	for (int32 Tick = 0; Tick < Ticks; ++Tick)
	{
		MoveAndTick(Actors);
		for (const AReplTestActor* Actor : Actors)
		{
			const AReplTestActor* Copy = ClientCopy<AReplTestActor>(*Client, Actor);
			ASSERT_NE(Copy, nullptr);
			WorstLag = std::max(WorstLag, FVector::Dist(Copy->GetActorLocation(), Actor->GetActorLocation()));
		}
	}
	const FPacketConnectionStats& After = ServerSide()->GetStats();
	const double Seconds = Ticks * Step;
	const double Wire = static_cast<double>(After.BytesSent - Before.BytesSent) + FPacketConnection::UdpIpHeaderBytes * static_cast<double>(After.PacketsSent - Before.PacketsSent);
	EXPECT_LE(Wire, ClientRate * Seconds + 2.0 * ServerSide()->GetSettings().MaxPacketBytes);
	EXPECT_GE(Wire, ClientRate * Seconds * 0.8);
	// A centimetre a frame: every copy is updated at least once a second.
	EXPECT_LT(WorstLag, 30.0);
	EXPECT_GT(WorstLag, 1.0) << "the movers should need more than the rate carries";
}

// Changes made while the connection is saturated, to movers waiting behind the rate, still reach the client: the last
// of several quick changes, a value for the owner alone once the client's player takes a mover, and a mover that only
// its owner sees, which leaves the client and comes back to it with its owner.
TEST_F(FReplicationPriorityTest, ChangesMadeWhileTheRateIsFullStillArrive)
{
	const TArray<AReplTestActor*> Actors = SpawnMovers(60, 1000.0);
	ASSERT_TRUE(SettleCopies(Actors));
	AReplTestActor* Counted = Actors[7];
	AReplTestActor* Taken = Actors[23];
	AReplTestActor* Private = Actors[41];
	APlayerController* Player = ServerController(0);
	ASSERT_NE(Player, nullptr);

	ASSERT_TRUE(ServerSide()->IsSaturated(FPlatformTime::Seconds())) << "the movers should need more than the rate carries";
	for (int32 Count = 1; Count <= 3; ++Count)
	{
		Counted->PublicCount = Count;
		MoveAndTick(Actors);
	}
	ASSERT_TRUE(ServerSide()->IsSaturated(FPlatformTime::Seconds()));
	Taken->SetOwner(Player);
	Taken->OwnerSecret = TEXT("taken while full");
	Private->SetAlwaysRelevant(false);
	Private->SetOnlyRelevantToOwner(true);
	const auto Arrived = [&] {
		const AReplTestActor* CountedCopy = ClientCopy<AReplTestActor>(*Client, Counted);
		const AReplTestActor* TakenCopy = ClientCopy<AReplTestActor>(*Client, Taken);
		return CountedCopy && CountedCopy->PublicCount == 3 && TakenCopy && TakenCopy->OwnerSecret == TEXT("taken while full") &&
			!ClientCopy<AReplTestActor>(*Client, Private);
	};
	for (int32 Tick = 0; Tick < 90 && !Arrived(); ++Tick)
	{
		MoveAndTick(Actors);
	}
	EXPECT_TRUE(Arrived());

	ASSERT_TRUE(ServerSide()->IsSaturated(FPlatformTime::Seconds()));
	Private->SetOwner(Player);
	Private->OwnerSecret = TEXT("back with its owner");
	const auto CameBack = [&] {
		const AReplTestActor* Copy = ClientCopy<AReplTestActor>(*Client, Private);
		return Copy && Copy->OwnerSecret == TEXT("back with its owner");
	};
	for (int32 Tick = 0; Tick < 90 && !CameBack(); ++Tick)
	{
		MoveAndTick(Actors);
	}
	EXPECT_TRUE(CameBack());
	const AReplTestActor* CountedCopy = ClientCopy<AReplTestActor>(*Client, Counted);
	ASSERT_NE(CountedCopy, nullptr);
	EXPECT_TRUE(CountedCopy->OwnerSecret.IsEmpty()) << "a value for the owner reached a client that does not own the mover";
}

// Near the player's view and long waiting count: near movers are updated more often than far ones, and far ones
// still are.
TEST_F(FReplicationPriorityTest, NearActorsAreUpdatedMoreOftenAndFarOnesStillAre)
{
	const TArray<AReplTestActor*> Near = SpawnMovers(30, 500.0);
	const TArray<AReplTestActor*> Far = SpawnMovers(30, 8000.0);
	TArray<AReplTestActor*> All = Near;
	All.Append(Far);
	for (int32 Tick = 0; Tick < 300 && CountCopies(All) < All.Num(); ++Tick)
	{
		MoveAndTick(All);
	}
	ASSERT_EQ(CountCopies(All), All.Num());

	TMap<const AReplTestActor*, FVector> Seen;
	TMap<const AReplTestActor*, int32> Updates;
	for (int32 Tick = 0; Tick < 300; ++Tick)
	{
		MoveAndTick(All);
		for (const AReplTestActor* Actor : All)
		{
			const FVector Now = ClientCopy<AReplTestActor>(*Client, Actor)->GetActorLocation();
			const FVector* Last = Seen.Find(Actor);
			if (Last && *Last != Now)
			{
				++Updates.FindOrAdd(Actor);
			}
			Seen.Add(Actor, Now);
		}
	}
	const auto Total = [&Updates](const TArray<AReplTestActor*>& Actors) {
		int32 Sum = 0;
		int32 Fewest = INT32_MAX;
		for (const AReplTestActor* Actor : Actors)
		{
			const int32* Count = Updates.Find(Actor);
			Sum += Count ? *Count : 0;
			Fewest = std::min(Fewest, Count ? *Count : 0);
		}
		return TPair<int32, int32>(Sum, Fewest);
	};
	const TPair<int32, int32> NearUpdates = Total(Near);
	const TPair<int32, int32> FarUpdates = Total(Far);
	EXPECT_GT(NearUpdates.Key, FarUpdates.Key * 3 / 2);
	EXPECT_GE(FarUpdates.Value, 3) << "a far mover was starved";
}

// The configuration's MaxClientRate sets the server's send rate to each client; below the least rate it is raised
// to it, with a warning.
TEST(FReplicationRateConfigTest, MaxClientRateComesFromTheEngineConfiguration)
{
	struct FCase
	{
		const TCHAR* Ini;
		int32 Expected;
		bool bWarns;
	};
	const FCase Cases[] = {
		{TEXT(""), FPacketConnectionSettings().MaxBytesPerSecond, false},
		{TEXT("[/Script/Engine.NetDriver]\nMaxClientRate=10000\n"), 10000, false},
		{TEXT("[/Script/Engine.NetDriver]\nMaxClientRate=10\n"), 2000, true},
	};
	for (const FCase& Case : Cases)
	{
		FScopedEngineConfig Config(Case.Ini);
		FLoopbackTestSession Session;
		UWorld* World = Session.CreateServerWorld(AReplTestGameMode::StaticClass());
		ASSERT_NE(World, nullptr);
		FLogCapture Log;
		FString Error;
		ASSERT_TRUE(Session.Listen(World, Error)) << Error.ToUtf8();
		EXPECT_EQ(Session.ServerDriver->ServerSettings.Connection.MaxBytesPerSecond, Case.Expected) << FString(Case.Ini).ToUtf8();
		EXPECT_EQ(Log.Contains(TEXT("is below the least rate"), ELogVerbosity::Warning), Case.bWarns) << FString(Case.Ini).ToUtf8();
	}
}
