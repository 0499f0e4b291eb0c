/*
 * Joins client worlds to a server world in one process, changes actors on the server, lets the
 * test clock run, and compares the clients' copies with the originals. SpawnServerActor makes the
 * original, Run ticks both ends so that changes can travel, and ClientCopy looks up one client's
 * counterpart. Nothing reaches a client until Run or RunUntil has ticked the session, so a check
 * straight after a change would still see the old state. The order of AddClient calls matters too:
 * the tests take ServerController(0) as the first client's controller and hand it to actors as
 * their owner.
 */
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "CoreUObject/GarbageCollection.h"
#include "Engine/Components/SceneComponent.h"

// The two ends mirror each other: what the server holds as the remote role (autonomous proxy) is
// the client's local role, and the client sees authority on the far side.
TEST_F(FReplicationTest, LoginRunsThroughTheGameModeAndTheControllerArrivesAsAutonomousProxy)
{
	FClient& Client = AddClient(TEXT("?Name=Ada"), TEXT("account-7"));
	APlayerController* ServerPC = ServerController(0);
	ASSERT_NE(ServerPC, nullptr);
	EXPECT_EQ(GameMode->PostLogins, 1);
	ASSERT_EQ(GameMode->PreLoginOptions.Num(), 1);
	EXPECT_TRUE(GameMode->PreLoginOptions[0].Contains(TEXT("Name=Ada")));
	EXPECT_EQ(GameMode->PreLoginUniqueIds[0], FString(TEXT("account-7")));
	EXPECT_EQ(ServerPC->GetRemoteRole(), ROLE_AutonomousProxy);
	// On the server a remote player's controller has the connection itself as its Player, which is
	// how ownership later leads to a connection.
	EXPECT_EQ(ServerPC->Player.Get(), ServerDriver->ClientConnections[0].Get());
	EXPECT_EQ(ServerWorld->GetNetMode(), NM_DedicatedServer);

	APlayerController* ClientPC = Client.Driver->ServerConnection->PlayerController;
	ASSERT_NE(ClientPC, nullptr);
	EXPECT_EQ(ClientPC->GetClass(), ServerPC->GetClass());
	EXPECT_EQ(ClientPC->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(ClientPC->GetRemoteRole(), ROLE_Authority);
	EXPECT_TRUE(ClientPC->IsLocalController());
	EXPECT_EQ(Client.World->GetNetMode(), NM_Client);
	// A join without a token never gets a key: both ends still say so.
	EXPECT_FALSE(Client.Driver->ServerConnection->IsEncryptionEnabled());
	EXPECT_FALSE(ServerDriver->ClientConnections[0]->IsEncryptionEnabled());
}

TEST_F(FReplicationTest, PreLoginRefusalReachesTheClientAsItsFailureText)
{
	// The last argument turns off waiting for the join. This join never completes, so waiting
	// would only run the full three seconds of test time before the real check.
	FClient& Client = AddClient(TEXT("?Banned=1"), TEXT("account-9"), false);
	ASSERT_TRUE(RunUntil([&Client] { return !Client.Driver->GetConnectionFailure().IsEmpty(); }, 3.0));
	EXPECT_EQ(Client.Driver->GetConnectionFailure(), FString(TEXT("You are banned from this server.")));
	EXPECT_EQ(GameMode->PostLogins, 0);
	// The refusal comes from PreLogin, before a controller is made, so neither PostLogin nor a
	// server controller may show up.
	EXPECT_EQ(ServerController(0), nullptr);
}

TEST_F(FReplicationTest, EncryptionTokenAndKeyGoThroughBothGameInstances)
{
	TArray<uint8> Key;
	for (int32 Index = 0; Index < 32; ++Index)
	{
		// Gives 32 different bytes, 1, 6, 11 and so on up to 31 * 5 + 1 = 156, so nothing wraps at
		// 255 and a shifted or cut key would not match.
		Key.Add(static_cast<uint8>(Index * 5 + 1));
	}
	UReplTestGameInstance* ServerInstance = NewObject<UReplTestGameInstance>();
	ServerInstance->Key = Key;
	// Has to be in place before AddClient, because the token is handed to the server's game
	// instance while the join is running.
	ServerWorld->SetGameInstance(ServerInstance);
	UReplTestGameInstance* ClientInstance = NewObject<UReplTestGameInstance>();
	ClientInstance->Key = Key;
	FClient& Client = AddClient(TEXT("?EncryptionToken=join-credential"), TEXT("account-1"), true, ClientInstance);

	ASSERT_NE(ServerController(0), nullptr);
	EXPECT_EQ(ServerInstance->Tokens, (TArray<FString>{FString(TEXT("join-credential"))}));
	// The delegate given to the game instance is bound to the very connection that is joining, so
	// the answer cannot land on another one.
	EXPECT_EQ(ServerInstance->DelegateTarget, ServerDriver->ClientConnections[0].Get());
	EXPECT_EQ(ClientInstance->Acks, 1);
	// Encryption is checked on both ends and at two levels: the packet connection really sends
	// encrypted, and the net connection reports it as enabled.
	EXPECT_TRUE(ServerDriver->ClientConnections[0]->GetPacketConnection()->IsSendingEncrypted());
	EXPECT_TRUE(Client.Driver->ServerConnection->GetPacketConnection()->IsSendingEncrypted());
	EXPECT_TRUE(Client.Driver->ServerConnection->IsEncryptionEnabled());
	EXPECT_TRUE(ServerDriver->ClientConnections[0]->IsEncryptionEnabled());
	EXPECT_TRUE(ServerInstance->EncryptionFailures.IsEmpty());
	Client.World->SetGameInstance(nullptr);
	ServerWorld->SetGameInstance(nullptr);
}

TEST_F(FReplicationTest, RefusedEncryptionTokenEndsTheJoinWithTheGameInstancesText)
{
	UReplTestGameInstance* ServerInstance = NewObject<UReplTestGameInstance>();
	// A non-empty text makes the test instance answer the token with a failure that carries this
	// text.
	ServerInstance->RefusalText = TEXT("Encrypted account service unavailable.");
	ServerWorld->SetGameInstance(ServerInstance);
	FClient& Client = AddClient(TEXT("?EncryptionToken=join-credential"), TEXT("account-1"), false);
	ASSERT_TRUE(RunUntil([&Client] { return !Client.Driver->GetConnectionFailure().IsEmpty(); }, 3.0));
	// Looks for the text inside the failure, so wording around it does not break the test.
	EXPECT_TRUE(Client.Driver->GetConnectionFailure().Contains(TEXT("Encrypted account service unavailable.")));
	EXPECT_EQ(GameMode->PostLogins, 0);
	// The game instance heard of the failure for that connection, and its wish to allow the join was not granted.
	ASSERT_EQ(ServerInstance->EncryptionFailures.Num(), 1);
	EXPECT_NE(ServerInstance->EncryptionFailures[0], nullptr);
	ServerWorld->SetGameInstance(nullptr);
}

TEST_F(FReplicationTest, OwnerOnlyAndSkipOwnerPropertiesReachOnlyTheirSide)
{
	// Both references stay usable while clients are added, since the session keeps them in a
	// std::deque, which does not move its elements when it grows at an end.
	FClient& Owner = AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	AReplTestActor* Actor = SpawnServerActor(ServerController(0));
	Actor->OwnerSecret = TEXT("for the owner");
	Actor->HiddenFromOwner = TEXT("for everyone else");
	Actor->PublicCount = 3;
	// At the default step of 0.01 this is about 30 ticks, enough for the actor to be created on
	// both clients and its first values to arrive.
	Run(0.3);

	AReplTestActor* OwnerCopy = ClientCopy<AReplTestActor>(Owner, Actor);
	AReplTestActor* OtherCopy = ClientCopy<AReplTestActor>(Other, Actor);
	ASSERT_NE(OwnerCopy, nullptr);
	ASSERT_NE(OtherCopy, nullptr);
	EXPECT_EQ(OwnerCopy->GetClass(), AReplTestActor::StaticClass());
	EXPECT_EQ(OwnerCopy->OwnerSecret, FString(TEXT("for the owner")));
	// An empty string is the field's default, so it shows that the value was never sent to this
	// client.
	EXPECT_TRUE(OtherCopy->OwnerSecret.IsEmpty());
	EXPECT_TRUE(OwnerCopy->HiddenFromOwner.IsEmpty());
	EXPECT_EQ(OtherCopy->HiddenFromOwner, FString(TEXT("for everyone else")));
	EXPECT_EQ(OwnerCopy->PublicCount, 3);
	EXPECT_EQ(OtherCopy->PublicCount, 3);
	// The owner's controller never reaches the other client, so there the owner stays unknown.
	EXPECT_EQ(OwnerCopy->GetOwner(), Owner.Driver->ServerConnection->PlayerController.Get());
	EXPECT_EQ(OtherCopy->GetOwner(), nullptr);
	// Being the owner does not by itself make a copy autonomous; that takes SetAutonomousProxy,
	// which this test leaves alone.
	EXPECT_EQ(OwnerCopy->GetLocalRole(), ROLE_SimulatedProxy);
	// Either end finds its own connection by way of the owning controller: the client its server
	// connection, the server the first client's connection.
	EXPECT_EQ(OwnerCopy->GetNetConnection(), Owner.Driver->ServerConnection.Get());
	EXPECT_EQ(Actor->GetNetConnection(), ServerDriver->ClientConnections[0].Get());

	// A change later still goes to the owner only.
	Actor->OwnerSecret = TEXT("changed");
	Run(0.2);
	EXPECT_EQ(OwnerCopy->OwnerSecret, FString(TEXT("changed")));
	EXPECT_TRUE(OtherCopy->OwnerSecret.IsEmpty());
}

// Channels skip comparing an actor whose values have not changed since they last had all of them: a new owner
// must still get what only owners get though no value changed, and a value that goes and comes back must arrive.
TEST_F(FReplicationTest, AnActorLeftUnchangedStillSendsWhatANewOwnerOrAReturningValueNeeds)
{
	FClient& First = AddClient(FString(), TEXT("first"));
	FClient& Second = AddClient(FString(), TEXT("second"));
	AReplTestActor* Actor = SpawnServerActor(ServerController(0));
	Actor->OwnerSecret = TEXT("for the owner");
	Actor->PublicCount = 1;
	Run(0.5);
	AReplTestActor* SecondCopy = ClientCopy<AReplTestActor>(Second, Actor);
	ASSERT_NE(SecondCopy, nullptr);
	EXPECT_TRUE(SecondCopy->OwnerSecret.IsEmpty());

	// Only the owner changes here. OwnerSecret keeps its value, so a comparison of values alone
	// would find nothing to send to the second client.
	Actor->SetOwner(ServerController(1));
	Run(0.3);
	EXPECT_EQ(SecondCopy->OwnerSecret, FString(TEXT("for the owner")));

	// Within one pass the count goes and comes back: nothing to send. Across passes it must arrive each time.
	Actor->PublicCount = 2;
	Actor->PublicCount = 1;
	Run(0.2);
	Actor->PublicCount = 2;
	Run(0.2);
	EXPECT_EQ(SecondCopy->PublicCount, 2);
	EXPECT_EQ(ClientCopy<AReplTestActor>(First, Actor)->PublicCount, 2);
	// The clients have held 1 before, then 2. Going back to 1 must count as a change against the
	// last value sent, not be taken for something they already have.
	Actor->PublicCount = 1;
	Run(0.2);
	EXPECT_EQ(SecondCopy->PublicCount, 1);
	EXPECT_EQ(ClientCopy<AReplTestActor>(First, Actor)->PublicCount, 1);
}

TEST_F(FReplicationTest, InitialOnlyAndRoleConditionsFollowTheReceiver)
{
	FClient& Owner = AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	AReplTestActor* Actor = SpawnServerActor(ServerController(0));
	// Splits the receivers: the owner's copy becomes an autonomous proxy while the other client's
	// stays simulated, so the two role conditions each pick a different client.
	Actor->SetAutonomousProxy(true);
	Actor->InitialOnlyValue = 5;
	Actor->AutonomousValue = 6;
	Actor->SimulatedValue = 7;
	Run(0.3);
	AReplTestActor* OwnerCopy = ClientCopy<AReplTestActor>(Owner, Actor);
	AReplTestActor* OtherCopy = ClientCopy<AReplTestActor>(Other, Actor);
	ASSERT_NE(OwnerCopy, nullptr);
	ASSERT_NE(OtherCopy, nullptr);
	EXPECT_EQ(OwnerCopy->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(OtherCopy->GetLocalRole(), ROLE_SimulatedProxy);
	EXPECT_EQ(OwnerCopy->AutonomousValue, 6);
	// Zero is the default of both fields, so it marks the value that was withheld from that side.
	EXPECT_EQ(OtherCopy->AutonomousValue, 0);
	EXPECT_EQ(OwnerCopy->SimulatedValue, 0);
	EXPECT_EQ(OtherCopy->SimulatedValue, 7);
	EXPECT_EQ(OwnerCopy->InitialOnlyValue, 5);

	// The copies already exist, so their initial send is over: 50 stays on the server and both
	// clients keep 5.
	Actor->InitialOnlyValue = 50;
	Run(0.2);
	EXPECT_EQ(OwnerCopy->InitialOnlyValue, 5);
	EXPECT_EQ(OtherCopy->InitialOnlyValue, 5);
}

TEST_F(FReplicationTest, RepNotifyGetsTheOldValueOncePerChange)
{
	FClient& Client = AddClient();
	AReplTestActor* Actor = SpawnServerActor();
	// Set before the first pass, yet the client's copy starts from the class default of 100, so
	// the first update already counts as a change from 100 to 80.
	Actor->Health = 80;
	Run(0.2);
	AReplTestActor* Copy = ClientCopy<AReplTestActor>(Client, Actor);
	ASSERT_NE(Copy, nullptr);
	Actor->Health = 55;
	Run(0.2);
	// A second run without a change: a notify fired again for the same value would add a third
	// entry to the lists below.
	Run(0.2);
	EXPECT_EQ(Copy->Health, 55);
	EXPECT_EQ(Copy->OldHealths, (TArray<int32>{100, 80}));
	EXPECT_EQ(Copy->NewHealths, (TArray<int32>{80, 55}));
}

TEST_F(FReplicationTest, ArraysOfStructsAndReferencesArrive)
{
	FClient& Client = AddClient();
	AReplTestActor* Target = SpawnServerActor();
	AReplTestActor* Actor = SpawnServerActor();
	Actor->Items.Add(FReplTestItem{TEXT("lamp"), 2, Target});
	Actor->Items.Add(FReplTestItem{TEXT("almond water"), 5, nullptr});
	Actor->Target = Target;
	Actor->SomeClass = AReplTestGameMode::StaticClass();
	Run(0.3);
	AReplTestActor* Copy = ClientCopy<AReplTestActor>(Client, Actor);
	AReplTestActor* TargetCopy = ClientCopy<AReplTestActor>(Client, Target);
	ASSERT_NE(Copy, nullptr);
	ASSERT_NE(TargetCopy, nullptr);
	ASSERT_EQ(Copy->Items.Num(), 2);
	EXPECT_EQ(Copy->Items[0].Label, FString(TEXT("lamp")));
	EXPECT_EQ(Copy->Items[0].Count, 2);
	// A reference arrives as the client's own copy of the target, not as the server's actor.
	EXPECT_EQ(Copy->Items[0].Ref.Get(), TargetCopy);
	EXPECT_EQ(Copy->Items[1].Label, FString(TEXT("almond water")));
	EXPECT_EQ(Copy->Items[1].Ref.Get(), nullptr);
	EXPECT_EQ(Copy->Target.Get(), TargetCopy);
	// Unlike actors, classes are shared by the worlds of this process, so here the pointer itself
	// is equal on both ends.
	EXPECT_EQ(Copy->SomeClass.Get(), AReplTestGameMode::StaticClass());

	// The second item moves down to index 0, so the client has to shorten its array and also
	// replace the contents of the first element.
	Actor->Items.RemoveAt(0);
	Run(0.2);
	ASSERT_EQ(Copy->Items.Num(), 1);
	EXPECT_EQ(Copy->Items[0].Label, FString(TEXT("almond water")));
}

TEST_F(FReplicationTest, RelevanceFollowsOwnershipAndCullDistance)
{
	FClient& Owner = AddClient(FString(), TEXT("owner"));
	FClient& Other = AddClient(FString(), TEXT("other"));
	AReplTestActor* OwnerOnly = SpawnServerActor(ServerController(0));
	// The test actor is always relevant by default. That is switched off here and for Far, so that
	// ownership and distance decide.
	OwnerOnly->SetAlwaysRelevant(false);
	OwnerOnly->SetOnlyRelevantToOwner(true);
	AReplTestActor* Far = SpawnServerActor();
	Far->SetAlwaysRelevant(false);
	// The limit is a squared distance: 1000 units give 1,000,000. At 5000 units from the origin
	// Far is at 25,000,000 and out of range; at 500 it is at 250,000 and inside.
	Far->SetNetCullDistanceSquared(1000.0f * 1000.0f);
	Far->SetActorLocation(FVector(5000.0, 0.0, 0.0));
	Run(0.3);
	EXPECT_NE(ClientCopy<AReplTestActor>(Owner, OwnerOnly), nullptr);
	EXPECT_EQ(ClientCopy<AReplTestActor>(Other, OwnerOnly), nullptr);
	EXPECT_EQ(ClientCopy<AReplTestActor>(Owner, Far), nullptr);

	// Coming into range makes it arrive; going out again removes the client's copy.
	Far->SetActorLocation(FVector(500.0, 0.0, 0.0));
	Run(0.3);
	ASSERT_NE(ClientCopy<AReplTestActor>(Owner, Far), nullptr);
	Far->SetActorLocation(FVector(5000.0, 0.0, 0.0));
	Run(0.3);
	EXPECT_EQ(ClientCopy<AReplTestActor>(Owner, Far), nullptr);
}

TEST_F(FReplicationTest, DestroyedActorsGoAwayOnClients)
{
	FClient& Client = AddClient();
	AReplTestActor* Actor = SpawnServerActor();
	Run(0.2);
	// Held weakly because the copy is expected to be destroyed; a raw pointer could not tell
	// afterwards whether it was gone.
	TWeakObjectPtr<AReplTestActor> Copy(ClientCopy<AReplTestActor>(Client, Actor));
	ASSERT_TRUE(Copy.IsValid());
	Actor->Destroy();
	Run(0.3);
	EXPECT_FALSE(Copy.IsValid());
}

// Actors that come and go, some collected before the next ones spawn (so a new one may take an old one's place and
// address), and one that stops and starts replicating: every client keeps a copy of exactly the live, replicating
// ones, each with its own latest values.
TEST_F(FReplicationTest, ActorsThatComeAndGoEachKeepTheirOwnCopyOnEveryClient)
{
	FClient& First = AddClient(FString(), TEXT("first"));
	FClient& Second = AddClient(FString(), TEXT("second"));
	AReplTestActor* Stays = SpawnServerActor();
	TArray<TWeakObjectPtr<AActor>> GoneCopies;
	int32 Value = 1;
	for (int32 Round = 0; Round < 4; ++Round)
	{
		TArray<AReplTestActor*> Spawned;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Spawned.Add(SpawnServerActor());
			// Values are never reused, so a copy mixed up with another actor's shows as a
			// mismatch. The first round gives 2, 3 and 4 here, 5 to Stays and 6 to the survivor,
			// and four rounds end at 21.
			Spawned.Last()->PublicCount = ++Value;
		}
		Stays->PublicCount = ++Value;
		Run(0.2);
		for (FClient* Client : {&First, &Second})
		{
			for (AReplTestActor* Actor : Spawned)
			{
				const AReplTestActor* Copy = ClientCopy<AReplTestActor>(*Client, Actor);
				ASSERT_NE(Copy, nullptr) << "round " << Round;
				EXPECT_EQ(Copy->PublicCount, Actor->PublicCount) << "round " << Round;
			}
			ASSERT_NE(ClientCopy<AReplTestActor>(*Client, Stays), nullptr);
			EXPECT_EQ(ClientCopy<AReplTestActor>(*Client, Stays)->PublicCount, Value) << "round " << Round;
			// The copies of the two actors about to be destroyed are noted now, while they can
			// still be looked up by their server actor.
			GoneCopies.Add(ClientCopy<AReplTestActor>(*Client, Spawned[0]));
			GoneCopies.Add(ClientCopy<AReplTestActor>(*Client, Spawned[1]));
		}
		Spawned[0]->Destroy();
		Spawned[1]->Destroy();
		Spawned[2]->PublicCount = ++Value;
		Run(0.2);
		// Runs after the clients have been told of the destruction, so the freed memory is open to
		// the next round's spawns. Spawned[0] and Spawned[1] must not be dereferenced from here
		// on.
		CollectGarbage();
		for (FClient* Client : {&First, &Second})
		{
			EXPECT_EQ(ClientCopy<AReplTestActor>(*Client, Spawned[2])->PublicCount, Value) << "round " << Round;
		}
	}
	for (const TWeakObjectPtr<AActor>& Copy : GoneCopies)
	{
		EXPECT_FALSE(Copy.IsValid());
	}

	// Out of replication and back: the copy goes, and a fresh one comes with the values of now.
	const TWeakObjectPtr<AActor> StaysCopy(ClientCopy<AReplTestActor>(First, Stays));
	Stays->SetReplicates(false);
	Run(0.2);
	EXPECT_FALSE(StaysCopy.IsValid());
	// Changed while the actor is not replicating, so 22 can reach the clients only with the fresh
	// copy.
	Stays->PublicCount = ++Value;
	Stays->SetReplicates(true);
	Run(0.2);
	for (FClient* Client : {&First, &Second})
	{
		ASSERT_NE(ClientCopy<AReplTestActor>(*Client, Stays), nullptr);
		EXPECT_EQ(ClientCopy<AReplTestActor>(*Client, Stays)->PublicCount, Value);
	}
}

// An actor destroyed and collected, and a new one made at its address, all between two passes: the new one is a
// new actor to every client (its own copy, its own values), not an update of the old one's copy.
TEST_F(FReplicationTest, NewActorAtAGoneActorsAddressBeforeTheNextPassGetsItsOwnCopy)
{
	FClient& First = AddClient(FString(), TEXT("first"));
	FClient& Second = AddClient(FString(), TEXT("second"));
	AReplTestActor* Old = SpawnServerActor();
	Old->PublicCount = 5;
	Run(0.2);
	// Kept as a plain address for comparison, as the actor behind it will be collected.
	const void* const OldAddress = Old;
	TArray<TWeakObjectPtr<AActor>> OldCopies;
	for (FClient* Client : {&First, &Second})
	{
		OldCopies.Add(ClientCopy<AReplTestActor>(*Client, Old));
		ASSERT_TRUE(OldCopies.Last().IsValid());
	}

	Old->Destroy();
	// There is deliberately no Run between Destroy, this collection and the spawns: a pass in
	// between would let the server notice the loss before the address is taken again.
	CollectGarbage();
	TArray<AReplTestActor*> Spawned;
	AReplTestActor* AtOldAddress = nullptr;
	for (int32 Index = 0; Index < 8 && !AtOldAddress; ++Index)
	{
		Spawned.Add(SpawnServerActor());
		// Values from 100 to 107 cannot be confused with the old actor's 5.
		Spawned.Last()->PublicCount = 100 + Index;
		AtOldAddress = static_cast<const void*>(Spawned.Last()) == OldAddress ? Spawned.Last() : nullptr;
	}
	// Without a reused address the checks below would pass without testing the case, so the test
	// fails here instead.
	ASSERT_NE(AtOldAddress, nullptr) << "no new actor took the collected one's address";
	Run(0.3);

	for (const TWeakObjectPtr<AActor>& Copy : OldCopies)
	{
		EXPECT_FALSE(Copy.IsValid());
	}
	for (FClient* Client : {&First, &Second})
	{
		for (AReplTestActor* Actor : Spawned)
		{
			const AReplTestActor* Copy = ClientCopy<AReplTestActor>(*Client, Actor);
			ASSERT_NE(Copy, nullptr);
			EXPECT_EQ(Copy->PublicCount, Actor->PublicCount);
		}
	}
	// Still its own channel afterwards: changes reach the copy.
	AtOldAddress->PublicCount = 77;
	Run(0.3);
	for (FClient* Client : {&First, &Second})
	{
		EXPECT_EQ(ClientCopy<AReplTestActor>(*Client, AtOldAddress)->PublicCount, 77);
	}
}

TEST_F(FReplicationTest, NetUpdateFrequencyLimitsUpdatesAndForceNetUpdateOverridesIt)
{
	FClient& Client = AddClient();
	AReplTestActor* Actor = SpawnServerActor();
	// One update per second. The first copy, the wait that must show nothing and the forced update
	// take 0.2 + 0.3 + 0.2 = 0.7 seconds, so the regular update is not yet due and cannot deliver
	// the 9 by itself.
	Actor->SetNetUpdateFrequency(1.0f);
	Run(0.2);
	AReplTestActor* Copy = ClientCopy<AReplTestActor>(Client, Actor);
	ASSERT_NE(Copy, nullptr);
	Actor->PublicCount = 9;
	Run(0.3);
	EXPECT_EQ(Copy->PublicCount, 0);
	Actor->ForceNetUpdate();
	Run(0.2);
	EXPECT_EQ(Copy->PublicCount, 9);
}

TEST_F(FReplicationTest, MovementOfTheRootReplicates)
{
	FClient& Client = AddClient();
	AReplTestActor* Actor = SpawnServerActor();
	Actor->SetReplicateMovement(true);
	Run(0.2);
	AReplTestActor* Copy = ClientCopy<AReplTestActor>(Client, Actor);
	ASSERT_NE(Copy, nullptr);
	Actor->SetActorLocationAndRotation(FVector(120.0, -40.0, 8.0), FRotator(0.0, -90.0, 0.0));
	// Velocity is written straight to the root component, since moving the actor by setting its
	// location is not relied on to produce one.
	Actor->GetRootComponent()->ComponentVelocity = FVector(10.0, 0.0, -5.0);
	Run(0.2);
	EXPECT_NEAR(Copy->GetActorLocation().X, 120.0, 1e-3);
	EXPECT_NEAR(Copy->GetActorLocation().Y, -40.0, 1e-3);
	EXPECT_NEAR(Copy->GetActorLocation().Z, 8.0, 1e-3);
	// ClampAxis brings angles into 0 to 360, so a yaw of -90 and one of 270 both compare as 270.
	EXPECT_NEAR(FRotator::ClampAxis(Copy->GetActorRotation().Yaw), 270.0, 0.01);
	EXPECT_EQ(Copy->GetVelocity(), FVector(10.0, 0.0, -5.0));
}

TEST_F(FReplicationTest, LogoutRunsWhenAClientDisconnects)
{
	FClient& Client = AddClient();
	APlayerController* ServerPC = ServerController(0);
	ASSERT_NE(ServerPC, nullptr);
	// Logout is expected to destroy the controller. The weak pointer shows that, and the raw one
	// is afterwards compared by address only.
	TWeakObjectPtr<APlayerController> WeakPC(ServerPC);
	Client.Driver->Shutdown(TEXT("Quit"));
	Run(0.3);
	ASSERT_EQ(GameMode->LoggedOut.Num(), 1);
	EXPECT_EQ(GameMode->LoggedOut[0], ServerPC);
	EXPECT_FALSE(WeakPC.IsValid());
	EXPECT_TRUE(ServerDriver->ClientConnections.IsEmpty());
}

TEST_F(FReplicationTest, LogoutRunsWhenAClientStopsAnswering)
{
	FClient& Client = AddClient();
	ASSERT_NE(ServerController(0), nullptr);
	FLoopbackConditions Silent;
	// Drops everything the client sends, including any goodbye, so the server can learn of the
	// loss only from the silence.
	Silent.LossRate = 1.0;
	Network.SetSendConditions(Client.Endpoint->GetLocalAddress(), Silent);
	// Has to outlast the server's patience with a silent client. The coarser step makes this 700
	// ticks instead of 3500.
	Run(35.0, 0.05);
	EXPECT_EQ(GameMode->LoggedOut.Num(), 1);
}
