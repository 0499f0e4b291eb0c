/*
 * Checks how components of a replicated actor carry their properties and remote calls to clients.
 * The fixture joins two clients and spawns an actor owned by the first; tests change the server's
 * components, let time run, and compare the copies found through CopyPart. Components are also
 * added, destroyed and switched off while the actor lives, and updates are replayed cut short to
 * show that the client stays in step. The last two tests leave the fixture's actor aside: one uses
 * a component on a player state, the other a world without a network.
 */
#include "Runtime/Engine/Replication/ReplicatedComponentTestTypes.h"
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "CoreUObject/Function.h"
#include "CoreUObject/Property.h"

#include <cstddef>
#include <vector>

namespace
{
const FName ChatName(TEXT("Chat"));
const FName VoiceName(TEXT("Voice"));
// Marks the part whose values must never reach a client.
const FName UnreplicatedName(TEXT("Unreplicated"));
} // namespace

// A component-carrying actor owned by the first client's controller, with its copies on up to two clients.
class FReplicatedComponentTest : public FReplicationTest
{
protected:
	// The clients join first because the actor's owner is the first client's controller. No time
	// is run after the spawn, so a test can still change the actor or add components before it
	// first replicates.
	void SetUp() override
	{
		FReplicationTest::SetUp();
		Owner = &AddClient(FString(), TEXT("owner"));
		Other = &AddClient(FString(), TEXT("other"));
		FActorSpawnParameters Parameters;
		Parameters.Owner = ServerController(0);
		ServerActor = ServerWorld->SpawnActor<AReplTestComponentActor>(AReplTestComponentActor::StaticClass(), FVector::ZeroVector,
			FRotator::ZeroRotator, Parameters);
		ASSERT_NE(ServerActor, nullptr);
	}

	// Null either when the client has no copy of the actor or when that copy has no such part.
	// Looks the part up afresh each time, so it also shows when a component has gone.
	UReplTestComponent* CopyPart(const FClient& Client, FName Name)
	{
		AReplTestComponentActor* Copy = ClientCopy<AReplTestComponentActor>(Client, ServerActor);
		return Copy ? Copy->FindPart(Name) : nullptr;
	}

	FClient* Owner = nullptr;
	FClient* Other = nullptr;
	AReplTestComponentActor* ServerActor = nullptr;
};

TEST_F(FReplicatedComponentTest, ComponentPropertiesReplicateUnderTheirOwnersConditions)
{
	ServerActor->FindPart(ChatName)->Topic = TEXT("weather");
	ServerActor->FindPart(ChatName)->OwnerOnlyCount = 5;
	ServerActor->FindPart(VoiceName)->Topic = TEXT("voice line");
	ServerActor->FindPart(UnreplicatedName)->Topic = TEXT("stays on the server");
	ServerActor->FindPart(ChatName)->LocalOnly = 9;
	Run(0.3);

	UReplTestComponent* OwnerChat = CopyPart(*Owner, ChatName);
	UReplTestComponent* OtherChat = CopyPart(*Other, ChatName);
	ASSERT_NE(OwnerChat, nullptr);
	ASSERT_NE(OtherChat, nullptr);
	EXPECT_EQ(OwnerChat->Topic, FString(TEXT("weather")));
	EXPECT_EQ(OtherChat->Topic, FString(TEXT("weather")));
	EXPECT_EQ(OwnerChat->OwnerOnlyCount, 5);
	// The count is sent to the owner only, so the other client keeps the default of 0.
	EXPECT_EQ(OtherChat->OwnerOnlyCount, 0);
	EXPECT_EQ(OwnerChat->LocalOnly, 0);
	EXPECT_EQ(CopyPart(*Owner, VoiceName)->Topic, FString(TEXT("voice line")));
	EXPECT_TRUE(CopyPart(*Owner, UnreplicatedName)->Topic.IsEmpty());
	// The callback is given the value being replaced; for the first update that is the empty
	// default.
	EXPECT_EQ(OwnerChat->OldTopics, (TArray<FString>{FString()}));

	// Later changes travel alone, with the callback seeing the value they replace.
	ServerActor->FindPart(ChatName)->Topic = TEXT("storms");
	Run(0.3);
	EXPECT_EQ(OwnerChat->Topic, FString(TEXT("storms")));
	EXPECT_EQ(OwnerChat->OldTopics, (TArray<FString>{FString(), FString(TEXT("weather"))}));
	// Only Chat changed the second time, so Voice must not have had another callback.
	EXPECT_EQ(CopyPart(*Other, VoiceName)->OldTopics.Num(), 1);
}

// A component left unchanged for many passes: a new owner still gets what only owners get, a value that goes and
// comes back arrives each time, and a change to one component reaches every client while its sibling stays as it was.
TEST_F(FReplicatedComponentTest, AComponentLeftUnchangedStillSendsWhatANewOwnerOrAReturningValueNeeds)
{
	UReplTestComponent* Chat = ServerActor->FindPart(ChatName);
	Chat->Topic = TEXT("weather");
	Chat->OwnerOnlyCount = 5;
	Run(0.5);
	ASSERT_NE(CopyPart(*Other, ChatName), nullptr);
	EXPECT_EQ(CopyPart(*Other, ChatName)->OwnerOnlyCount, 0);

	// The count itself does not change here, only who may see it. Comparing values alone would
	// find nothing to send, yet the new owner must get the 5.
	ServerActor->SetOwner(ServerController(1));
	Run(0.3);
	EXPECT_EQ(CopyPart(*Other, ChatName)->OwnerOnlyCount, 5);

	// The topic starts as "weather", so each step is a change, and the second and third bring back
	// a value that was sent before. Each has to arrive although the clients have already seen it.
	for (const TCHAR* Topic : {TEXT("storms"), TEXT("weather"), TEXT("storms")})
	{
		Chat->Topic = Topic;
		Run(0.2);
		for (FClient* Client : {Owner, Other})
		{
			EXPECT_EQ(CopyPart(*Client, ChatName)->Topic, FString(Topic));
			EXPECT_TRUE(CopyPart(*Client, VoiceName)->Topic.IsEmpty());
		}
	}
	// Now the roles are swapped: the sibling that was quiet so far changes, and Chat must keep its
	// last topic.
	ServerActor->FindPart(VoiceName)->Topic = TEXT("voice line");
	Run(0.2);
	for (FClient* Client : {Owner, Other})
	{
		EXPECT_EQ(CopyPart(*Client, VoiceName)->Topic, FString(TEXT("voice line")));
		EXPECT_EQ(CopyPart(*Client, ChatName)->Topic, FString(TEXT("storms")));
	}
}

TEST_F(FReplicatedComponentTest, ComponentRemoteCallsTravelOnTheirOwnersConnection)
{
	Run(0.3);
	UReplTestComponent* OwnerChat = CopyPart(*Owner, ChatName);
	UReplTestComponent* OtherChat = CopyPart(*Other, ChatName);
	ASSERT_NE(OwnerChat, nullptr);
	ASSERT_NE(OtherChat, nullptr);
	// Lossy and out of order, the reliable calls still arrive once each and in order, on the component they name.
	FLoopbackConditions Bad;
	Bad.LossRate = 0.1;
	Bad.ReorderRate = 0.02;
	Network.SetConditions(Bad);
	TArray<FString> Sent;
	for (int32 Index = 0; Index < 30; ++Index)
	{
		Sent.Add(FString::Printf(TEXT("line %d"), Index));
		OwnerChat->ServerSay(Sent.Last());
	}
	// Sent on a copy its client does not own, so the text must not turn up among the lines the
	// server heard.
	OtherChat->ServerSay(TEXT("not my chat"));
	ServerActor->FindPart(ChatName)->ClientHear(TEXT("for the owner"));
	ServerActor->FindPart(VoiceName)->MulticastShout(TEXT("everyone"));
	// Long enough for lost reliable calls to be sent again.
	Run(2.0);
	// Comparing whole arrays covers loss, repeats and order at once, and also shows that the other
	// client's line is absent.
	EXPECT_EQ(ServerActor->FindPart(ChatName)->ServerHeard, Sent);
	EXPECT_TRUE(ServerActor->FindPart(VoiceName)->ServerHeard.IsEmpty());
	EXPECT_EQ(OwnerChat->ClientHeard, (TArray<FString>{FString(TEXT("for the owner"))}));
	EXPECT_TRUE(OtherChat->ClientHeard.IsEmpty());
	EXPECT_EQ(CopyPart(*Owner, VoiceName)->Shouts, (TArray<FString>{FString(TEXT("everyone"))}));
	EXPECT_EQ(CopyPart(*Other, VoiceName)->Shouts, (TArray<FString>{FString(TEXT("everyone"))}));
	// The shout was made on Voice. An entry here would mean that the call reached the right actor
	// but the wrong component.
	EXPECT_TRUE(OwnerChat->Shouts.IsEmpty());
}

TEST_F(FReplicatedComponentTest, ServerCallOnAnotherPlayersComponentIsDroppedEvenOnTheWire)
{
	Run(0.3);
	UReplTestComponent* OtherChat = CopyPart(*Other, ChatName);
	ASSERT_NE(OtherChat, nullptr);
	UFunction* Function = UReplTestComponent::StaticClass()->FindFunctionByName(FName(TEXT("ServerSay")));
	ASSERT_NE(Function, nullptr);
	// Units of max_align_t keep the block aligned for ordinary parameter types, and the added one
	// covers the remainder: with 16-byte units, 40 bytes of parameters give 3 units, or 48 bytes.
	std::vector<std::max_align_t> Parms(Function->ParmsSize / sizeof(std::max_align_t) + 1);
	// The vector holds only raw storage, so the string parameter must be constructed before it is
	// assigned, and destroyed by DestroyParms after the send has read it.
	Function->InitializeParms(Parms.data());
	*Function->GetParameters()[0]->ContainerPtrToValuePtr<FString>(Parms.data()) = TEXT("forged");
	// The actor is passed first, as its channel carries the call, and the component last, as the
	// object to run it on.
	Other->Driver->ProcessRemoteFunction(OtherChat->GetOwner(), Function, Parms.data(), OtherChat);
	Function->DestroyParms(Parms.data());
	Run(0.3);
	EXPECT_TRUE(ServerActor->FindPart(ChatName)->ServerHeard.IsEmpty());
	// The forged call is dropped, but on its own it does not cost the sender its connection.
	EXPECT_EQ(ServerDriver->ClientConnections.Num(), 2);
}

TEST_F(FReplicatedComponentTest, FailedComponentValidationClosesThatClientOnly)
{
	Run(0.3);
	UReplTestComponent* OwnerChat = CopyPart(*Owner, ChatName);
	ASSERT_NE(OwnerChat, nullptr);
	// An empty line fails the validation of ServerSay, which closes the connection of the client
	// that sent it.
	OwnerChat->ServerSay(FString());
	ASSERT_TRUE(RunUntil([this] { return !Owner->Driver->GetConnectionFailure().IsEmpty(); }, 3.0));
	EXPECT_TRUE(Owner->Driver->GetConnectionFailure().Contains(TEXT("ServerSay")));
	EXPECT_TRUE(Other->Driver->IsConnectedToServer());
	EXPECT_EQ(ServerDriver->ClientConnections.Num(), 1);
	EXPECT_TRUE(ServerActor->FindPart(ChatName)->ServerHeard.IsEmpty());
}

TEST_F(FReplicatedComponentTest, ComponentAddedAtRunTimeArrivesWithItsValuesAndLeavesWithIt)
{
	Run(0.3);
	UReplTestComponent* Extra = NewObject<UReplTestComponent>(ServerActor, UReplTestComponent::StaticClass(), FName(TEXT("Extra")));
	// Listed with the actor and then registered, so the new component is treated as part of the
	// actor from here on.
	ServerActor->AddInstanceComponent(Extra);
	Extra->RegisterComponent();
	Extra->Topic = TEXT("late arrival");
	Run(0.3);
	UReplTestComponent* Copy = CopyPart(*Other, FName(TEXT("Extra")));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Topic, FString(TEXT("late arrival")));
	EXPECT_TRUE(Copy->GetIsReplicated());
	// A multicast called on a client runs there and is not passed on.
	Copy->MulticastShout(TEXT("only local"));
	EXPECT_EQ(Copy->Shouts.Num(), 1);

	// Gone on the server: the copy made for it goes; a default component that stops replicating stays.
	Extra->DestroyComponent();
	ServerActor->FindPart(VoiceName)->SetIsReplicated(false);
	Run(0.3);
	EXPECT_EQ(CopyPart(*Other, FName(TEXT("Extra"))), nullptr);
	// The pointer kept from before shows that the copy itself was destroyed, not merely dropped
	// from the actor's list.
	EXPECT_TRUE(Copy->IsBeingDestroyed());
	EXPECT_NE(CopyPart(*Other, VoiceName), nullptr);
}

// The server skips comparing components whose values are all as last matched; a component that goes while its
// values are older than a sibling's must still be taken off every client.
TEST_F(FReplicatedComponentTest, ComponentThatGoesLeavesEvenWhenASiblingChangedSinceIt)
{
	UReplTestComponent* Extra = NewObject<UReplTestComponent>(ServerActor, UReplTestComponent::StaticClass(), FName(TEXT("Extra")));
	ServerActor->AddInstanceComponent(Extra);
	Extra->RegisterComponent();
	Extra->Topic = TEXT("soon gone");
	Run(0.3);
	// Changing Chat in a later pass makes its values newer than those of Extra, the situation this
	// test is about.
	ServerActor->FindPart(ChatName)->Topic = TEXT("newer");
	Run(0.3);
	for (FClient* Client : {Owner, Other})
	{
		ASSERT_NE(CopyPart(*Client, FName(TEXT("Extra"))), nullptr);
		EXPECT_EQ(CopyPart(*Client, ChatName)->Topic, FString(TEXT("newer")));
	}

	// Nothing else changes along with it, so the removal alone must make the server send an
	// update.
	Extra->DestroyComponent();
	Run(0.3);
	for (FClient* Client : {Owner, Other})
	{
		EXPECT_EQ(CopyPart(*Client, FName(TEXT("Extra"))), nullptr);
		EXPECT_NE(CopyPart(*Client, ChatName), nullptr);
	}
}

TEST_F(FReplicatedComponentTest, ComponentAddedBeforeTheActorFirstReplicatesArrivesWithIt)
{
	UReplTestComponent* Extra = NewObject<UReplTestComponent>(ServerActor, UReplTestComponent::StaticClass(), FName(TEXT("Extra")));
	ServerActor->AddInstanceComponent(Extra);
	Extra->RegisterComponent();
	Extra->Topic = TEXT("from the start");
	// The first time run since the actor was spawned, so the actor and its added component are new
	// to the clients together.
	Run(0.3);
	UReplTestComponent* Copy = CopyPart(*Owner, FName(TEXT("Extra")));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Topic, FString(TEXT("from the start")));
	// The client's copy must be a working component, registered and begun, and not just an object
	// holding the values.
	EXPECT_TRUE(Copy->IsRegistered());
	EXPECT_TRUE(Copy->HasBegunPlay());
}

TEST_F(FReplicatedComponentTest, ComponentReferenceToAnActorNotYetRelevantResolvesWhenItArrives)
{
	AReplTestActor* Far = ServerWorld->SpawnActor<AReplTestActor>(AReplTestActor::StaticClass(), FVector(1.0e6, 0.0, 0.0), FRotator::ZeroRotator);
	ASSERT_NE(Far, nullptr);
	Far->SetAlwaysRelevant(false);
	// The distance is squared: 100 means 10 units, while the actor stands a million units away.
	Far->SetNetCullDistanceSquared(100.0f);
	ServerActor->FindPart(ChatName)->Target = Far;
	Run(0.3);
	UReplTestComponent* Copy = CopyPart(*Other, ChatName);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(ClientCopy<AReplTestActor>(*Other, Far), nullptr);
	// The reference was sent, but the client has nothing to resolve it to yet, so it reads as
	// null.
	EXPECT_EQ(Copy->Target, nullptr);

	Far->SetAlwaysRelevant(true);
	Run(0.3);
	AReplTestActor* FarCopy = ClientCopy<AReplTestActor>(*Other, Far);
	ASSERT_NE(FarCopy, nullptr);
	// The server did not set Target again. The client has to remember the unresolved reference and
	// fill it in once the actor arrives.
	EXPECT_EQ(Copy->Target, FarCopy);
}

TEST_F(FReplicatedComponentTest, TruncatedComponentUpdatesAreDroppedWithoutHarm)
{
	Run(0.3);
	AReplTestComponentActor* Copy = ClientCopy<AReplTestComponentActor>(*Owner, ServerActor);
	ASSERT_NE(Copy, nullptr);
	FActorChannel* State = Owner->Driver->ServerConnection->FindActorChannel(Copy);
	ASSERT_NE(State, nullptr);
	FNetChannel* Channel = Owner->Driver->ServerConnection->GetPacketConnection()->GetChannel(State->ChIndex);
	ASSERT_NE(Channel, nullptr);
	// Real updates of every kind a component makes: changes, a component made and one gone.
	TArray<TArray<uint8>> Captured;
	// Copied so that it can be wrapped while capturing, put back afterwards and called directly
	// for the replay.
	const auto Deliver = Channel->OnReceive;
	Channel->OnReceive = [&Captured, Deliver](FNetChannel& From, const TArray<uint8>& Payload, bool bReliable) {
		Captured.Add(Payload);
		Deliver(From, Payload, bReliable);
	};
	ServerActor->FindPart(ChatName)->Topic = TEXT("captured");
	// Puts an object reference into the captured updates, so that the cuts fall inside one as
	// well.
	ServerActor->FindPart(ChatName)->Target = ServerActor;
	UReplTestComponent* Extra = NewObject<UReplTestComponent>(ServerActor, UReplTestComponent::StaticClass(), FName(TEXT("Extra")));
	ServerActor->AddInstanceComponent(Extra);
	Extra->RegisterComponent();
	Run(0.3);
	Extra->DestroyComponent();
	// Adds a remote call to the captured payloads, next to the property changes and the removal.
	ServerActor->FindPart(ChatName)->ClientHear(TEXT("call"));
	Run(0.3);
	// Put back before Captured goes out of scope, since the capturing handler holds a reference to
	// it.
	Channel->OnReceive = Deliver;
	ASSERT_GE(Captured.Num(), 3);

	for (const TArray<uint8>& Payload : Captured)
	{
		// Delivers every proper prefix, the empty one included: a payload of 5 bytes is replayed
		// with 0, 1, 2, 3 and 4 bytes.
		for (int32 Length = 0; Length < Payload.Num(); ++Length)
		{
			Deliver(*Channel, TArray<uint8>(Payload.GetData(), Length), true);
		}
	}
	EXPECT_TRUE(Owner->Driver->IsConnectedToServer());
	// A normal update after all the broken ones must still apply, and the reference set earlier
	// must have survived them.
	ServerActor->FindPart(ChatName)->Topic = TEXT("still in step");
	Run(0.3);
	EXPECT_EQ(CopyPart(*Owner, ChatName)->Topic, FString(TEXT("still in step")));
	EXPECT_EQ(CopyPart(*Owner, ChatName)->Target, Copy);
}

TEST_F(FReplicationTest, PlayerStateChatComponentTakesServerCallsFromItsOwnerAndClientCallsToIt)
{
	// Set before the clients join, so that their player states are made from this class.
	GameMode->PlayerStateClass = AReplTestPlayerState::StaticClass();
	FClient& Owner = AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	Run(1.5);
	APlayerState* ServerState = ServerController(0)->GetPlayerState();
	ASSERT_NE(ServerState, nullptr);
	UReplTestComponent* ServerChat = ServerState->FindComponentByClass<UReplTestComponent>();
	AReplTestPlayerState* OwnerState = ClientCopy<AReplTestPlayerState>(Owner, ServerState);
	AReplTestPlayerState* OtherState = ClientCopy<AReplTestPlayerState>(Other, ServerState);
	ASSERT_NE(OwnerState, nullptr);
	ASSERT_NE(OtherState, nullptr);
	// The owner's controller must point to the same copy that was found through the server's
	// object, not to a second player state.
	EXPECT_EQ(Owner.Driver->ServerConnection->PlayerController->GetPlayerState(), OwnerState);

	OwnerState->FindComponentByClass<UReplTestComponent>()->ServerSay(TEXT("hello everyone"));
	OtherState->FindComponentByClass<UReplTestComponent>()->ServerSay(TEXT("speaking for someone else"));
	ServerChat->ClientHear(TEXT("whisper"));
	ServerChat->Topic = TEXT("lobby");
	Run(1.5);
	// Only the owner's line is there; the one sent by the other client on a state it does not own
	// was dropped.
	EXPECT_EQ(ServerChat->ServerHeard, (TArray<FString>{FString(TEXT("hello everyone"))}));
	EXPECT_EQ(OwnerState->FindComponentByClass<UReplTestComponent>()->ClientHeard, (TArray<FString>{FString(TEXT("whisper"))}));
	EXPECT_TRUE(OtherState->FindComponentByClass<UReplTestComponent>()->ClientHeard.IsEmpty());
	// The topic has no owner condition, so it reaches the other client, unlike the whisper.
	EXPECT_EQ(OtherState->FindComponentByClass<UReplTestComponent>()->Topic, FString(TEXT("lobby")));
}

TEST(ReplicatedComponentStandaloneTest, RemoteCallsRunInPlaceWithoutANetDriver)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	AReplTestComponentActor* Actor = World->SpawnActor<AReplTestComponentActor>(AReplTestComponentActor::StaticClass(), FVector::ZeroVector,
		FRotator::ZeroRotator);
	ASSERT_NE(Actor, nullptr);
	UReplTestComponent* Chat = Actor->FindPart(ChatName);
	Chat->ServerSay(TEXT("alone"));
	Chat->ClientHear(TEXT("still alone"));
	// Validation also applies without a network: the empty line is refused, and "alone" stays the
	// only one heard.
	Chat->ServerSay(FString());
	EXPECT_EQ(Chat->ServerHeard, (TArray<FString>{FString(TEXT("alone"))}));
	EXPECT_EQ(Chat->ClientHeard, (TArray<FString>{FString(TEXT("still alone"))}));
	World->DestroyWorld(false);
	CollectGarbage();
}
