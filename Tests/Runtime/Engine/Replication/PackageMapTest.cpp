#include "Runtime/Engine/Movement/CharacterPredictionTestTypes.h"
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Movement/CharacterNetworkMoveData.h"
#include "Engine/Replication/PackageMap.h"

namespace
{
// One client joined to the server, with a replicated test actor and platform both sides know. References a client
// writes are read back by the server's map, as a remote call's parameters would be.
class FPackageMapTest : public FReplicationTest
{
protected:
	void SetUp() override
	{
		FReplicationTest::SetUp();
		Owner = &AddClient();
		ServerActor = SpawnServerActor();
		ServerActor->SetAlwaysRelevant(true);
		ServerPlatform = ServerWorld->SpawnActor<APredictionTestPlatform>(FVector::ZeroVector, FRotator::ZeroRotator);
		ASSERT_NE(ServerPlatform, nullptr);
		ASSERT_TRUE(RunUntil(
			[this]
			{
				ClientActor = ClientCopy<AReplTestActor>(*Owner, ServerActor);
				ClientPlatform = ClientCopy<APredictionTestPlatform>(*Owner, ServerPlatform);
				return ClientActor && ClientPlatform;
			},
			3.0));
	}

	UPackageMap& ClientMap() { return Owner->Driver->GetPackageMap(); }

	UObject* ServerReads(UObject* ClientObject)
	{
		FBitWriter Writer(0, true);
		ClientMap().WriteObject(Writer, ClientObject);
		FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
		UObject* Read = nullptr;
		uint32 UnresolvedGUID = 0;
		EXPECT_TRUE(ServerDriver->GetPackageMap().ReadObject(Reader, Read, UnresolvedGUID));
		EXPECT_EQ(UnresolvedGUID, 0u);
		return Read;
	}

	FClient* Owner = nullptr;
	AReplTestActor* ServerActor = nullptr;
	AReplTestActor* ClientActor = nullptr;
	APredictionTestPlatform* ServerPlatform = nullptr;
	APredictionTestPlatform* ClientPlatform = nullptr;
};
} // namespace

TEST_F(FPackageMapTest, WhatTheServerNamedReachesItsServerCounterpart)
{
	EXPECT_EQ(ServerReads(ClientActor), ServerActor);
	EXPECT_EQ(ServerReads(ClientPlatform), ServerPlatform);
	EXPECT_EQ(ServerReads(ClientPlatform->GetDeck()), ServerPlatform->GetDeck()) << "a default subobject of a server-named actor";
	EXPECT_EQ(ServerReads(AReplTestActor::StaticClass()), AReplTestActor::StaticClass());
	EXPECT_EQ(ServerReads(nullptr), nullptr);
}

TEST_F(FPackageMapTest, ClientOnlyObjectsTravelAsNoObjectInsteadOfMeaningAServerOne)
{
	UWorld* ClientWorld = Owner->World;
	AReplTestActor* OwnActor = ClientWorld->SpawnActor<AReplTestActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	APredictionTestPlatform* OwnPlatform = ClientWorld->SpawnActor<APredictionTestPlatform>(FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(OwnActor, nullptr);
	ASSERT_NE(OwnPlatform, nullptr);
	ASSERT_TRUE(OwnActor->GetIsReplicated());
	// The same name on both sides, added at run time: by name alone the server would find its own one.
	const FName ExtraName(TEXT("RuntimeExtra"));
	UBoxComponent* ServerExtra = NewObject<UBoxComponent>(ServerPlatform, ExtraName);
	UBoxComponent* ClientExtra = NewObject<UBoxComponent>(ClientPlatform, ExtraName);
	ASSERT_TRUE(ServerPlatform->GetComponents().Contains(ServerExtra));
	ASSERT_TRUE(ClientPlatform->GetComponents().Contains(ClientExtra));

	const struct
	{
		const char* What;
		UObject* Object;
	} Cases[] = {
		{"an actor the client spawned", OwnActor},
		{"a default subobject of an actor the client spawned", OwnPlatform->GetDeck()},
		{"a client's run-time component of a server-named actor", ClientExtra},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(ServerReads(Case.Object), nullptr) << Case.What;
	}
	EXPECT_EQ(ClientMap().GetOrAssignNetGUID(OwnActor), 0u) << "a client never makes up a GUID";
	EXPECT_EQ(ClientMap().FindNetGUID(OwnActor), 0u);
	// The server's own objects are unaffected.
	EXPECT_EQ(ServerReads(ClientActor), ServerActor);
}

TEST_F(FPackageMapTest, MoveOnABaseTheMapCannotNameGoesInTheWorld)
{
	UBoxComponent* Deck = ClientPlatform->GetDeck();
	ASSERT_TRUE(UCharacterMovementComponent::CanSendMovementBase(Deck));
	const FVector OnDeck(30.0, -20.0, 50.0);
	const auto MoveOnDeck = [&]
	{
		FCharacterNetworkMoveData Move;
		Move.bRelativeToBase = true;
		Move.MovementBase = Deck;
		Move.MovementBaseBoneName = FName(TEXT("Bone"));
		Move.Location = OnDeck;
		Move.DropBaseUnlessNamed(&ClientMap());
		return Move;
	};
	const FCharacterNetworkMoveData Named = MoveOnDeck();
	EXPECT_TRUE(Named.bRelativeToBase);
	EXPECT_EQ(Named.MovementBase, Deck);
	EXPECT_EQ(FVector(Named.Location), OnDeck);

	// The server closed the platform's channel: the movement still sees the base, the map no longer names it.
	ClientMap().RemoveNetGUID(ClientMap().FindNetGUID(ClientPlatform));
	ASSERT_FALSE(ClientMap().CanReference(Deck));
	const FCharacterNetworkMoveData Dropped = MoveOnDeck();
	EXPECT_FALSE(Dropped.bRelativeToBase);
	EXPECT_EQ(Dropped.MovementBase, nullptr);
	EXPECT_EQ(Dropped.MovementBaseBoneName, NAME_None);
	EXPECT_LT(FVector::Dist(Dropped.Location, UCharacterMovementComponent::BaseRelativeToWorld(Deck, OnDeck)), 0.01);
}

// The server gives a GUID to another actor once the first's channel went: the GUID names only the newer actor, and
// the older one, still in the client's world, is named by none.
TEST_F(FPackageMapTest, GuidGivenToAnotherActorNoLongerNamesTheFirst)
{
	const uint32 NetGUID = ClientMap().FindNetGUID(ClientActor);
	ASSERT_NE(NetGUID, 0u);
	AReplTestActor* Newer = Owner->World->SpawnActor<AReplTestActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(Newer, nullptr);
	ClientMap().RegisterRemoteActor(NetGUID, Newer);
	EXPECT_EQ(ClientMap().GetActorFromNetGUID(NetGUID), Newer);
	EXPECT_EQ(ClientMap().FindNetGUID(Newer), NetGUID);
	EXPECT_EQ(ClientMap().FindNetGUID(ClientActor), 0u);
	EXPECT_FALSE(ClientMap().CanReference(ClientActor));
	// Learnt again, the first is named once more and the newer no longer.
	ClientMap().RegisterRemoteActor(NetGUID, ClientActor);
	EXPECT_EQ(ClientMap().FindNetGUID(ClientActor), NetGUID);
	EXPECT_EQ(ClientMap().FindNetGUID(Newer), 0u);
}
