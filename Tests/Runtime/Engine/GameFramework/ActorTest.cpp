// Actors: life cycle order, weak references across slot reuse, roles, tags, ticking and its order, components.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/EngineTestTypes.h"

#include "CoreUObject/UObjectArray.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/GameFramework/Pawn.h"

namespace
{
using ActorTest = FEngineWorldTest;

// With play already begun, Spawn alone runs everything from the constructor to BeginPlay. One
// frame, the destruction and the collection supply the remaining entries.
TEST_F(ActorTest, LifeCycleRunsInTheEngineOrder)
{
	StartPlay();
	AEngineTestLifeCycleActor* Actor = Spawn<AEngineTestLifeCycleActor>();
	ASSERT_NE(Actor, nullptr);
	TickFrames(1, 0.1f);
	World->DestroyActor(Actor);
	CollectGarbage();

	const TArray<FString> Expected = {
		TEXT("Actor:Constructor"),
		TEXT("Component:OnRegister"),
		TEXT("Actor:PostActorCreated"),
		TEXT("Actor:OnConstruction(0)"),
		TEXT("Actor:PreInitializeComponents"),
		TEXT("Component:InitializeComponent"),
		TEXT("Actor:PostInitializeComponents"),
		TEXT("Actor:BeginPlay"),
		TEXT("Component:BeginPlay"),
		// The actor's tick comes before its components' in the same group.
		TEXT("Actor:Tick"),
		TEXT("Component:Tick"),
		FString::Printf(TEXT("Actor:EndPlay(%d)"), static_cast<int32>(EEndPlayReason::Destroyed)),
		FString::Printf(TEXT("Component:EndPlay(%d)"), static_cast<int32>(EEndPlayReason::Destroyed)),
		TEXT("Actor:Destroyed"),
		TEXT("Component:OnUnregister"),
	};
	// Filters on both prefixes in one pass, since joining two results of With would lose the order
	// between actor and component entries.
	const TArray<FString> Events = FEngineTestLog::Events().FilterByPredicate(
		[](const FString& Event) { return Event.StartsWith(TEXT("Actor:")) || Event.StartsWith(TEXT("Component:")); });
	// The two extra entries are the BeginDestroy calls: 15 ordered steps plus 2. Asserted, because
	// the indexing below reads that far.
	ASSERT_EQ(Events.Num(), Expected.Num() + 2);
	for (int32 Index = 0; Index < Expected.Num(); ++Index)
	{
		EXPECT_EQ(Events[Index], Expected[Index]) << "step " << Index;
	}
	// The collection frees the actor and its component last, in no particular order between the two.
	const TArray<FString> Freed = {Events[Expected.Num()], Events[Expected.Num() + 1]};
	EXPECT_TRUE(Freed.Contains(TEXT("Actor:BeginDestroy")));
	EXPECT_TRUE(Freed.Contains(TEXT("Component:BeginDestroy")));
}

TEST_F(ActorTest, WorldTeardownEndsPlayWithoutDestroyed)
{
	StartPlay();
	Spawn<AEngineTestLifeCycleActor>();
	// Drops the entries of the spawn, leaving those of the teardown.
	FEngineTestLog::Reset();
	World->DestroyWorld(false);
	// TearDown tests this pointer and would otherwise destroy the world a second time.
	World = nullptr;
	// Neither "Actor:Destroyed" nor "Actor:BeginDestroy" may appear; the fixture's own collection
	// runs later, in TearDown.
	EXPECT_EQ(FEngineTestLog::With(TEXT("Actor:")),
		(TArray<FString>{FString::Printf(TEXT("Actor:EndPlay(%d)"), static_cast<int32>(EEndPlayReason::RemovedFromWorld))}));
}

TEST_F(ActorTest, WeakPointerToADestroyedActorStaysInvalidAfterItsSlotIsReused)
{
	AEngineTestSceneActor* Actor = Spawn<AEngineTestSceneActor>();
	// The unique ID is the object's index in the global object array, and an index is handed out
	// again once its object is freed.
	const int32 Slot = Actor->GetUniqueID();
	const TWeakObjectPtr<AEngineTestSceneActor> Weak(Actor);
	World->DestroyActor(Actor);
	CollectGarbage();
	// Passing true also accepts objects that are marked for destruction but not yet freed, so
	// false here means the object is really gone.
	EXPECT_FALSE(Weak.IsValid(true));

	// Spawn until a new object takes the freed slot.
	AEngineTestSceneActor* Reuser = nullptr;
	// Bounded, so a slot that is never handed out again fails the assertion below instead of
	// looping forever.
	for (int32 Attempt = 0; Attempt < 1000 && !Reuser; ++Attempt)
	{
		AEngineTestSceneActor* Candidate = Spawn<AEngineTestSceneActor>();
		if (Candidate->GetUniqueID() == Slot)
		{
			Reuser = Candidate;
		}
		// Each spawn makes an actor and its root component, and either may land in the freed slot.
		// Both count, and Reuser is the actor in both cases.
		for (UActorComponent* Component : Candidate->GetComponents())
		{
			if (Component->GetUniqueID() == Slot)
			{
				Reuser = Candidate;
			}
		}
	}
	ASSERT_NE(Reuser, nullptr) << "the freed slot was never reused";
	// The index names a live object again, but a weak pointer also stores a serial number, and the
	// new occupant has a different one.
	EXPECT_FALSE(Weak.IsValid(true));
	EXPECT_EQ(Weak.Get(true), nullptr);
	EXPECT_TRUE(Weak.IsStale());
	EXPECT_NE(Weak, TWeakObjectPtr<AEngineTestSceneActor>(Reuser));
}

TEST_F(ActorTest, RolesFollowReplicationAndRemoteOwnership)
{
	AEngineTestSceneActor* Local = Spawn<AEngineTestSceneActor>();
	EXPECT_TRUE(Local->HasAuthority());
	EXPECT_EQ(Local->GetLocalRole(), ROLE_Authority);
	EXPECT_EQ(Local->GetRemoteRole(), ROLE_None);
	Local->SetReplicates(true);
	EXPECT_EQ(Local->GetRemoteRole(), ROLE_SimulatedProxy);
	// Changes the remote role of an actor that already replicates; turning replication off below
	// returns it to ROLE_None.
	Local->SetAutonomousProxy(true);
	EXPECT_EQ(Local->GetRemoteRole(), ROLE_AutonomousProxy);
	Local->SetReplicates(false);
	EXPECT_EQ(Local->GetRemoteRole(), ROLE_None);

	APawn* Pawn = Spawn<APawn>();
	EXPECT_EQ(Pawn->GetRemoteRole(), ROLE_SimulatedProxy) << "pawns replicate by default";

	FActorSpawnParameters FromServer;
	// Reverses the usual pair of roles: this side holds a simulated proxy and authority lies with
	// the remote side.
	FromServer.bRemoteOwned = true;
	APawn* Proxy = Spawn<APawn>(FVector::ZeroVector, FRotator::ZeroRotator, FromServer);
	EXPECT_EQ(Proxy->GetLocalRole(), ROLE_SimulatedProxy);
	EXPECT_EQ(Proxy->GetRemoteRole(), ROLE_Authority);
	EXPECT_FALSE(Proxy->HasAuthority());
}

TEST_F(ActorTest, OwnerChainsNeverLoop)
{
	AEngineTestSceneActor* A = Spawn<AEngineTestSceneActor>();
	AEngineTestSceneActor* B = Spawn<AEngineTestSceneActor>();
	B->SetOwner(A);
	// B is already owned by A, so this call would close a loop. It is refused and A keeps its null
	// owner.
	A->SetOwner(B);
	EXPECT_EQ(A->GetOwner(), nullptr);
	EXPECT_TRUE(B->IsOwnedBy(A));
	EXPECT_FALSE(A->IsOwnedBy(B));
}

TEST_F(ActorTest, TagsAndHiddenState)
{
	AEngineTestSceneActor* Actor = Spawn<AEngineTestSceneActor>();
	Actor->Tags.Add(FName(TEXT("Loot")));
	// FName comparison ignores case, so "loot" finds "Loot".
	EXPECT_TRUE(Actor->ActorHasTag(FName(TEXT("loot"))));
	EXPECT_FALSE(Actor->ActorHasTag(FName(TEXT("Door"))));
	EXPECT_FALSE(Actor->ActorHasTag(NAME_None));
	EXPECT_FALSE(Actor->IsHidden());
	Actor->SetActorHiddenInGame(true);
	EXPECT_TRUE(Actor->IsHidden());
}

TEST_F(ActorTest, TickEnablingAndIntervals)
{
	StartPlay();
	AEngineTestTickActor* EveryFrame = Spawn<AEngineTestTickActor>();
	AEngineTestTickActor* Interval = Spawn<AEngineTestTickActor>();
	Interval->SetActorTickInterval(0.5f);
	AEngineTestTickActor* Disabled = Spawn<AEngineTestTickActor>();
	Disabled->SetActorTickEnabled(false);
	EXPECT_FALSE(Disabled->IsActorTickEnabled());

	// Eleven frames of 0.1 s reach 1.1 s, just enough for the interval actor's third tick.
	TickFrames(11, 0.1f);
	EXPECT_EQ(EveryFrame->Deltas.Num(), 11);
	EXPECT_TRUE(Disabled->Deltas.IsEmpty());
	// First on the first frame (0.1 s), then every 0.5 s of game time (0.6 s, 1.1 s) with the time since its last run.
	ASSERT_EQ(Interval->Deltas.Num(), 3);
	EXPECT_FLOAT_EQ(Interval->Deltas[0], 0.1f);
	// Near rather than equal, because the delta adds up several float frame times.
	EXPECT_NEAR(Interval->Deltas[1], 0.5f, 1e-5f);
	EXPECT_NEAR(Interval->Deltas[2], 0.5f, 1e-5f);

	// Enabling takes effect in the next frame, and the frames missed are not made up.
	Disabled->SetActorTickEnabled(true);
	TickFrames(1, 0.1f);
	EXPECT_EQ(Disabled->Deltas.Num(), 1);
}

TEST_F(ActorTest, StartWithTickDisabledHoldsUntilEnabled)
{
	AEngineTestTickActor* Actor = Spawn<AEngineTestTickActor>();
	// The flag decides the tick's state as play begins, so it is changed between the spawn and
	// StartPlay.
	Actor->PrimaryActorTick.bStartWithTickEnabled = false;
	StartPlay();
	TickFrames(2, 0.1f);
	EXPECT_TRUE(Actor->Deltas.IsEmpty());
	Actor->SetActorTickEnabled(true);
	TickFrames(2, 0.1f);
	EXPECT_EQ(Actor->Deltas.Num(), 2);
}

TEST_F(ActorTest, TickGroupsAndPrerequisitesOrderTheFrame)
{
	StartPlay();
	struct FSetup
	{
		const TCHAR* Label;
		ETickingGroup Group;
	};
	// Listed out of group order, so a frame that merely followed spawn order would fail the
	// comparison.
	const FSetup Setups[] = {
		{TEXT("PostPhysicsA"), TG_PostPhysics}, {TEXT("PrePhysicsB"), TG_PrePhysics}, {TEXT("DuringC"), TG_DuringPhysics},
		{TEXT("PrePhysicsD"), TG_PrePhysics}, {TEXT("LastE"), TG_PostUpdateWork}};
	TMap<FString, AEngineTestTickActor*> Actors;
	for (const FSetup& Setup : Setups)
	{
		AEngineTestTickActor* Actor = Spawn<AEngineTestTickActor>();
		Actor->Label = Setup.Label;
		Actor->SetTickGroup(Setup.Group);
		Actors.Add(Setup.Label, Actor);
	}
	// B waits for D within its group; D waits for C, which moves D (and B after it) into C's later group.
	Actors[TEXT("PrePhysicsB")]->AddTickPrerequisiteActor(Actors[TEXT("PrePhysicsD")]);
	// B was spawned before D in the same group, so D coming first is the work of the prerequisite.
	TickFrames(1, 0.1f);
	EXPECT_EQ(FEngineTestLog::With(TEXT("Tick:")), (TArray<FString>{TEXT("Tick:PrePhysicsD"), TEXT("Tick:PrePhysicsB"), TEXT("Tick:DuringC"),
													   TEXT("Tick:PostPhysicsA"), TEXT("Tick:LastE")}));

	FEngineTestLog::Reset();
	Actors[TEXT("PrePhysicsD")]->AddTickPrerequisiteActor(Actors[TEXT("DuringC")]);
	TickFrames(1, 0.1f);
	EXPECT_EQ(FEngineTestLog::With(TEXT("Tick:")), (TArray<FString>{TEXT("Tick:DuringC"), TEXT("Tick:PrePhysicsD"), TEXT("Tick:PrePhysicsB"),
													   TEXT("Tick:PostPhysicsA"), TEXT("Tick:LastE")}));

	// A prerequisite that is destroyed no longer holds anything back.
	FEngineTestLog::Reset();
	// With C gone, D no longer has to wait for the later group and leads the frame again; B still
	// follows D.
	World->DestroyActor(Actors[TEXT("DuringC")]);
	TickFrames(1, 0.1f);
	EXPECT_EQ(FEngineTestLog::With(TEXT("Tick:")),
		(TArray<FString>{TEXT("Tick:PrePhysicsD"), TEXT("Tick:PrePhysicsB"), TEXT("Tick:PostPhysicsA"), TEXT("Tick:LastE")}));
}

TEST_F(ActorTest, ActorsThatAreNotAllowedOnADedicatedServerDoNotTickThere)
{
	// Net mode and the flag on ClientOnly are both set before StartPlay, so they are in place when
	// the actors come into play.
	World->SetNetMode(NM_DedicatedServer);
	AEngineTestTickActor* Allowed = Spawn<AEngineTestTickActor>();
	AEngineTestTickActor* ClientOnly = Spawn<AEngineTestTickActor>();
	ClientOnly->PrimaryActorTick.bAllowTickOnDedicatedServer = false;
	StartPlay();
	TickFrames(3, 0.1f);
	// Shows that the server does tick actors, so the empty list of ClientOnly comes from its flag.
	EXPECT_EQ(Allowed->Deltas.Num(), 3);
	EXPECT_TRUE(ClientOnly->Deltas.IsEmpty());
}

TEST_F(ActorTest, DestroyingAnotherActorDuringTicksStopsItsTick)
{
	StartPlay();
	AEngineTestTickActor* First = Spawn<AEngineTestTickActor>();
	AEngineTestTickActor* Second = Spawn<AEngineTestTickActor>();
	First->Label = TEXT("First");
	Second->Label = TEXT("Second");
	// The raw captures hold because the timer fires within the first frame below, while Second is
	// still alive.
	World->GetTimerManager().SetTimerForNextTick([this, Second] { World->DestroyActor(Second); });
	TickFrames(2, 0.1f);
	// Frame 1: both ticked, then the timer destroyed Second. Frame 2: only First.
	EXPECT_EQ(FEngineTestLog::With(TEXT("Tick:")),
		(TArray<FString>{TEXT("Tick:First"), TEXT("Tick:Second"), TEXT("Tick:First")}));
}

TEST_F(ActorTest, LifeSpanDestroysTheActorOnTime)
{
	StartPlay();
	AEngineTestSceneActor* Actor = Spawn<AEngineTestSceneActor>();
	// The actor may be gone after the later frames, so its end is checked through this pointer and
	// not through Actor.
	const TWeakObjectPtr<AEngineTestSceneActor> Weak(Actor);
	Actor->SetLifeSpan(1.0f);
	// Nine frames use up 0.9 s of the 1.0 s span, leaving about 0.1 s.
	TickFrames(9, 0.1f);
	EXPECT_TRUE(Weak.IsValid());
	EXPECT_NEAR(Actor->GetLifeSpan(), 0.1f, 1e-4f);
	// Two more frames reach 1.1 s; the second gives room for rounding in the summed frame times.
	TickFrames(2, 0.1f);
	EXPECT_FALSE(Weak.IsValid());
}

TEST_F(ActorTest, TransformSettersNeedARootComponent)
{
	// This class creates no root component, and the root is what stores an actor's transform.
	// Setting a location therefore returns false and the location reads as zero.
	AEngineTestTickActor* Rootless = Spawn<AEngineTestTickActor>();
	EXPECT_FALSE(Rootless->SetActorLocation(FVector(1.0, 2.0, 3.0)));
	EXPECT_EQ(Rootless->GetActorLocation(), FVector::ZeroVector);

	AEngineTestSceneActor* Actor = Spawn<AEngineTestSceneActor>();
	EXPECT_TRUE(Actor->SetActorLocation(FVector(1.0, 2.0, 3.0), true, nullptr, ETeleportType::TeleportPhysics));
	EXPECT_TRUE(Actor->SetActorRotation(FRotator(0.0, 45.0, 0.0)));
	EXPECT_EQ(Actor->GetActorLocation(), FVector(1.0, 2.0, 3.0));
	EXPECT_TRUE(Actor->GetActorRotation().Equals(FRotator(0.0, 45.0, 0.0), 1e-9));
	// The offset follows the actor's own axes. At yaw 45, 10 units forward add about 7.07 to both
	// X and Y, giving roughly (8.07, 9.07, 3).
	Actor->AddActorLocalOffset(FVector(10.0, 0.0, 0.0));
	EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(1.0 + 10.0 * std::sqrt(0.5), 2.0 + 10.0 * std::sqrt(0.5), 3.0), 1e-9));
	EXPECT_TRUE(Actor->SetActorTransform(FTransform(FRotator::ZeroRotator, FVector(5.0, 5.0, 5.0), FVector(2.0))));
	EXPECT_EQ(Actor->GetActorScale3D(), FVector(2.0));
	EXPECT_TRUE(Actor->TeleportTo(FVector(0.0, 0.0, 50.0), FRotator(0.0, 180.0, 0.0)));
	EXPECT_EQ(Actor->GetActorLocation(), FVector(0.0, 0.0, 50.0));
	// The rootless actor counts as standing at the origin, so the distance is the 50 units in Z.
	EXPECT_FLOAT_EQ(Actor->GetDistanceTo(Rootless), 50.0f);
}

TEST_F(ActorTest, ComponentsAreFoundByClassAndTag)
{
	StartPlay();
	AEngineTestLifeCycleActor* Actor = Spawn<AEngineTestLifeCycleActor>();
	TArray<USceneComponent*> SceneComponents;
	Actor->GetComponents(SceneComponents);
	// The recorder derives from UActorComponent, not USceneComponent, so the root is the sole
	// match.
	EXPECT_EQ(SceneComponents, (TArray<USceneComponent*>{Actor->GetRootComponent()}));
	EXPECT_EQ(Actor->FindComponentByClass<UEngineTestLifeCycleComponent>(), Actor->Recorder);

	// A component made at run time belongs to its actor at once; registering it brings it into play.
	UEngineTestLifeCycleComponent* Added = NewObject<UEngineTestLifeCycleComponent>(Actor);
	Added->ComponentTags.Add(FName(TEXT("Extra")));
	Actor->AddInstanceComponent(Added);
	EXPECT_EQ(Added->CreationMethod, EComponentCreationMethod::Instance);
	EXPECT_EQ(Actor->GetInstanceComponents().Num(), 1);
	// The owner is in play, but a component that is not registered has no part in it yet.
	EXPECT_FALSE(Added->HasBegunPlay());
	// Catches up with the owner: initialising and beginning play both happen within this call,
	// with no frame in between.
	Added->RegisterComponent();
	EXPECT_TRUE(Added->IsRegistered());
	EXPECT_TRUE(Added->HasBeenInitialized());
	EXPECT_TRUE(Added->HasBegunPlay());
	EXPECT_EQ(Actor->FindComponentByTag<UEngineTestLifeCycleComponent>(FName(TEXT("Extra"))), Added);
	TArray<UEngineTestLifeCycleComponent*> Recorders;
	Actor->GetComponents(Recorders);
	EXPECT_EQ(Recorders.Num(), 2);

	Added->DestroyComponent();
	EXPECT_FALSE(Added->IsRegistered());
	EXPECT_FALSE(IsValid(Added));
	// Reuses the array that held two entries. Getting one back shows that the call replaces the
	// contents instead of appending.
	Actor->GetComponents(Recorders);
	EXPECT_EQ(Recorders, (TArray<UEngineTestLifeCycleComponent*>{Actor->Recorder}));
	EXPECT_TRUE(Actor->GetInstanceComponents().IsEmpty());
}

TEST_F(ActorTest, ComponentActivationSwitchesItsTick)
{
	StartPlay();
	AEngineTestLifeCycleActor* Actor = Spawn<AEngineTestLifeCycleActor>();
	UEngineTestLifeCycleComponent* Recorder = Actor->Recorder;
	// The component starts inactive, yet LifeCycleRunsInTheEngineOrder sees it tick. A tick's
	// starting state does not depend on activation; Activate and Deactivate switch it afterwards.
	EXPECT_FALSE(Recorder->IsActive());
	Recorder->Activate();
	EXPECT_TRUE(Recorder->IsActive());
	Recorder->Deactivate();
	EXPECT_FALSE(Recorder->IsComponentTickEnabled());
	// Discards the entries of the spawn, so what follows can come from the next frames alone.
	FEngineTestLog::Reset();
	TickFrames(2, 0.1f);
	EXPECT_TRUE(FEngineTestLog::With(TEXT("Component:Tick")).IsEmpty());
	Recorder->SetActive(true);
	TickFrames(1, 0.1f);
	EXPECT_EQ(FEngineTestLog::With(TEXT("Component:Tick")).Num(), 1);
}
} // namespace
