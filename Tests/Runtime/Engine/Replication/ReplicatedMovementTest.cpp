// Replicated movement and quantized values on the wire: what arrives is the engine's quantized form, and an actor its
// owner drives itself is not moved by the server's replicated movement.
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Engine/Components/SceneComponent.h"

#include <cmath>

TEST_F(FReplicationTest, MovementArrivesInWholeCentimetresFarFromTheOrigin)
{
	FClient& Client = AddClient();
	AReplTestActor* Actor = SpawnServerActor();
	Actor->SetReplicateMovement(true);
	// The copy must exist before the move, so that what is checked is an update to it and not its
	// first state.
	Run(0.2);
	AReplTestActor* Copy = ClientCopy<AReplTestActor>(Client, Actor);
	ASSERT_NE(Copy, nullptr);
	Actor->SetActorLocationAndRotation(FVector(4.0e7 + 0.4, -123.6, 0.5), FRotator(0.0, 45.0, 0.0));
	Actor->GetRootComponent()->ComponentVelocity = FVector(599.7, 0.2, -0.6);
	Run(0.2);
	// Each axis is rounded on its own: 4.0e7 + 0.4 drops to 4.0e7, -123.6 goes to -124 and 0.5
	// goes up to 1. The comparison is exact, so any loss of precision at this distance shows.
	EXPECT_EQ(Copy->GetActorLocation(), FVector(4.0e7, -124.0, 1.0));
	EXPECT_EQ(Copy->GetVelocity(), FVector(600.0, 0.0, -1.0));
	// The tolerance is one 65536th of a turn, about 0.0055 degrees.
	EXPECT_NEAR(Copy->GetActorRotation().Yaw, 45.0, 360.0 / 65536.0);
	EXPECT_EQ(Copy->GetActorRotation().Pitch, 0.0);
}

TEST_F(FReplicationTest, AutonomousProxyIsNotMovedByReplicatedMovement)
{
	FClient& Owner = AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	AReplTestActor* Actor = SpawnServerActor(ServerController(0));
	Actor->SetReplicateMovement(true);
	Actor->SetAutonomousProxy(true);
	Run(0.2);
	AReplTestActor* OwnerCopy = ClientCopy<AReplTestActor>(Owner, Actor);
	AReplTestActor* OtherCopy = ClientCopy<AReplTestActor>(Other, Actor);
	ASSERT_NE(OwnerCopy, nullptr);
	ASSERT_NE(OtherCopy, nullptr);
	EXPECT_EQ(OwnerCopy->GetLocalRole(), ROLE_AutonomousProxy);
	// The owner's copy is put somewhere the server never had the actor, so any replicated location
	// applied to it would show. The other client's copy is the control: it proves that the
	// server's move was sent.
	OwnerCopy->SetActorLocation(FVector(5.0, 5.0, 0.0));
	Actor->SetActorLocation(FVector(300.0, 0.0, 0.0));
	Run(0.2);
	EXPECT_EQ(OwnerCopy->GetActorLocation(), FVector(5.0, 5.0, 0.0));
	EXPECT_EQ(OtherCopy->GetActorLocation(), FVector(300.0, 0.0, 0.0));
}

TEST_F(FReplicationTest, NetSerializeStructsTravelInTheirOwnFormAsPropertiesAndParameters)
{
	FClient& Client = AddClient(FString(), TEXT("owner"));
	AReplTestActor* Actor = SpawnServerActor(ServerController(0));
	Actor->Aim = FVector(1.26, -7.04, 2.0);
	Run(0.2);
	AReplTestActor* Copy = ClientCopy<AReplTestActor>(Client, Actor);
	ASSERT_NE(Copy, nullptr);
	// Aim keeps one decimal, 1.26 becoming 1.3 and -7.04 becoming -7.0, while the parameter of
	// ServerAim below keeps two: 0.123 becomes 0.12 and -0.456 becomes -0.46.
	EXPECT_EQ(static_cast<FVector>(Copy->Aim), FVector(1.3, -7.0, 2.0));

	Copy->ServerAim(FVector(0.123, 10.0, -0.456), 1);
	Actor->ClientFace(FVector(0.0, 1.0, 0.0));
	Run(0.2);
	ASSERT_EQ(Actor->AimsReceived.Num(), 1);
	EXPECT_EQ(Actor->AimsReceived[0], FVector(0.12, 10.0, -0.46));
	EXPECT_EQ(Actor->ServerReceived, (TArray<int32>{1}));
	EXPECT_EQ(Copy->FacesReceived, (TArray<FVector>{FVector(0.0, 1.0, 0.0)}));
}

TEST_F(FReplicationTest, MovementStepsNeverDriftOverALossyNetworkOrAcrossAReopenedChannel)
{
	FClient& Client = AddClient();
	AReplTestActor* Actor = SpawnServerActor();
	Actor->SetReplicateMovement(true);
	Actor->SetNetUpdateFrequency(100.0f);
	Run(0.2);
	FLoopbackConditions Bad;
	Bad.LossRate = 0.1;
	Bad.Delay = 0.05;
	Bad.ReorderRate = 0.05;
	Network.SetConditions(Bad);
	FVector Location(-5000.3, 20000.7, 12.2);
	for (int32 Step = 0; Step < 300; ++Step)
	{
		// Z changes by -0.9 up to 0.9 and sums to zero over seven steps, so many moves are less
		// than a centimetre. After 300 steps the location is about (-2789.3, 18947.7, 11.3),
		// expected as (-2789, 18948, 11).
		Location += FVector(7.37, -3.51, (Step % 7) * 0.3 - 0.9);
		Actor->SetActorLocation(Location);
		Run(0.01);
	}
	// Time for lost and delayed updates to be made good before the final location is compared.
	Run(2.0);
	AReplTestActor* Copy = ClientCopy<AReplTestActor>(Client, Actor);
	ASSERT_NE(Copy, nullptr);
	const FVector Expected(std::round(Location.X), std::round(Location.Y), std::round(Location.Z));
	EXPECT_EQ(Copy->GetActorLocation(), Expected);

	// Out of relevance the channel closes; back in, the new channel starts again from a whole location.
	Network.SetConditions(FLoopbackConditions());
	Actor->SetAlwaysRelevant(false);
	// A cull distance of one centimetre, with the actor thousands away. The later 1.0e8 is a
	// distance of 10000, well beyond the 40 it is moved to.
	Actor->SetNetCullDistanceSquared(1.0f);
	Run(0.3);
	EXPECT_EQ(ClientCopy<AReplTestActor>(Client, Actor), nullptr);
	Actor->SetActorLocation(FVector(40.0, 0.0, 0.0));
	Actor->SetNetCullDistanceSquared(1.0e8f);
	Run(0.3);
	AReplTestActor* Again = ClientCopy<AReplTestActor>(Client, Actor);
	ASSERT_NE(Again, nullptr);
	EXPECT_EQ(Again->GetActorLocation(), FVector(40.0, 0.0, 0.0));
	// A second move checks that updates after the first one on the new channel are right too.
	Actor->SetActorLocation(FVector(123.0, -77.0, 5.0));
	Run(0.3);
	EXPECT_EQ(Again->GetActorLocation(), FVector(123.0, -77.0, 5.0));
}
