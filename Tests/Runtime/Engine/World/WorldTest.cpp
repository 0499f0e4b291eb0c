// Worlds: time and pause, ticking, spawning and destroying actors, actor iteration, several worlds at once.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/EngineTestTypes.h"

#include "Core/Logging.h"
#include "CoreUObject/Package.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/WorldSettings.h"

namespace
{
using WorldTest = FEngineWorldTest;

TEST_F(WorldTest, FixedFramesAdvanceGameRealAndDeltaTime)
{
	StartPlay();
	// Thirty frames of 1/30 add up to one second on both clocks, so the time since 0.25 is 0.75.
	TickFrames(30, 1.0f / 30.0f);
	EXPECT_NEAR(World->GetTimeSeconds(), 1.0, 1e-5);
	EXPECT_NEAR(World->GetRealTimeSeconds(), 1.0, 1e-5);
	EXPECT_FLOAT_EQ(World->GetDeltaSeconds(), 1.0f / 30.0f);
	EXPECT_NEAR(World->TimeSince(0.25), 0.75, 1e-5);

	// Time dilation scales game time, not real time.
	World->GetWorldSettings()->SetTimeDilation(0.5f);
	TickFrames(10, 0.1f);
	// Ten frames of 0.1 add a full second of real time, but at half speed only 0.5 of game time:
	// 1.0 + 0.5 against 1.0 + 1.0. The delta is the scaled one too.
	EXPECT_NEAR(World->GetTimeSeconds(), 1.5, 1e-5);
	EXPECT_NEAR(World->GetRealTimeSeconds(), 2.0, 1e-5);
	EXPECT_FLOAT_EQ(World->GetDeltaSeconds(), 0.05f);
}

TEST_F(WorldTest, PauseStopsGameTimeAndActorTicksButNotRealTime)
{
	AEngineTestTickActor* Ticker = Spawn<AEngineTestTickActor>();
	APlayerState* Pauser = Spawn<APlayerState>();
	StartPlay();
	TickFrames(2, 0.5f);
	ASSERT_EQ(Ticker->Deltas.Num(), 2);

	// A world is paused while its settings name a player state as the pauser; setting that back to
	// null resumes it.
	World->GetWorldSettings()->SetPauserPlayerState(Pauser);
	EXPECT_TRUE(World->IsPaused());
	TickFrames(4, 0.5f);
	// Two frames of 0.5 ran before the pause and four during it. Game time stays at 1.0, while
	// real time and GetUnpausedTimeSeconds both go on to 3.0. Despite its name, the latter does
	// not stop during a pause.
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 1.0);
	EXPECT_DOUBLE_EQ(World->GetRealTimeSeconds(), 3.0);
	EXPECT_DOUBLE_EQ(World->GetUnpausedTimeSeconds(), 3.0);
	EXPECT_FLOAT_EQ(World->GetDeltaSeconds(), 0.5f);
	EXPECT_EQ(Ticker->Deltas.Num(), 2) << "a paused world does not tick actors";

	World->GetWorldSettings()->SetPauserPlayerState(nullptr);
	TickFrames(1, 0.5f);
	// Game time picks up where it stopped, with none of the two paused seconds made up.
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 1.5);
	EXPECT_EQ(Ticker->Deltas.Num(), 3);
}

TEST_F(WorldTest, TimeOnlyTickAdvancesTimeAndNothingElse)
{
	AEngineTestTickActor* Ticker = Spawn<AEngineTestTickActor>();
	StartPlay();
	int32 TimerCalls = 0;
	FTimerHandle Handle;
	World->GetTimerManager().SetTimer(Handle, [&TimerCalls] { ++TimerCalls; }, 0.1f, true);
	// Half a second would be long enough for several calls of the 0.1 timer, so the zero count
	// shows that the timer manager is not ticked in this mode.
	TickFrames(5, 0.1f, LEVELTICK_TimeOnly);
	EXPECT_NEAR(World->GetTimeSeconds(), 0.5, 1e-6);
	EXPECT_TRUE(Ticker->Deltas.IsEmpty());
	EXPECT_EQ(TimerCalls, 0);
}

TEST_F(WorldTest, ActorsOfANewWorldStayBareUntilPlayBegins)
{
	AEngineTestLifeCycleActor* Actor = Spawn<AEngineTestLifeCycleActor>();
	ASSERT_NE(Actor, nullptr);
	EXPECT_FALSE(Actor->IsActorInitialized());
	EXPECT_FALSE(Actor->HasActorBegunPlay());
	// Components are registered at spawn, well before the actor is initialized or begins play.
	EXPECT_TRUE(Actor->Recorder->IsRegistered());
	TickFrames(3, 0.1f);
	// Frames may run before play begins, but they must not reach the actor's tick.
	EXPECT_TRUE(FEngineTestLog::With(TEXT("Actor:Tick")).IsEmpty());

	// Play starts in two steps: this one initializes the actors, and BeginPlay then starts them
	// and their components. The checks in between keep the two apart.
	World->InitializeActorsForPlay(FURL());
	EXPECT_TRUE(Actor->IsActorInitialized());
	EXPECT_FALSE(Actor->HasActorBegunPlay());
	World->BeginPlay();
	EXPECT_TRUE(World->HasBegunPlay());
	EXPECT_TRUE(Actor->HasActorBegunPlay());
	EXPECT_TRUE(Actor->Recorder->HasBegunPlay());

	// Spawned into a world in play, an actor goes all the way at once.
	AEngineTestTickActor* Late = Spawn<AEngineTestTickActor>();
	// The world has already begun play, so no further call is needed for an actor spawned now.
	EXPECT_TRUE(Late->HasActorBegunPlay());
}

TEST_F(WorldTest, SpawnPlacesTheActorAndKeepsOwnerAndInstigator)
{
	StartPlay();
	APawn* Instigator = Spawn<APawn>();
	AEngineTestSceneActor* Owner = Spawn<AEngineTestSceneActor>();
	FActorSpawnParameters Parameters;
	Parameters.Owner = Owner;
	Parameters.Instigator = Instigator;
	const FVector Location(100.0, -50.0, 20.0);
	const FRotator Rotation(0.0, 90.0, 0.0);
	// Owner and Instigator travel in the parameters and have to exist first; the instigator is a
	// pawn.
	AEngineTestSceneActor* Actor = Spawn<AEngineTestSceneActor>(Location, Rotation, Parameters);
	ASSERT_NE(Actor, nullptr);
	EXPECT_EQ(Actor->GetActorLocation(), Location);
	EXPECT_TRUE(Actor->GetActorRotation().Equals(Rotation, 1e-9));
	EXPECT_EQ(Actor->GetOwner(), Owner);
	EXPECT_EQ(Actor->GetInstigator(), Instigator);
	EXPECT_TRUE(Actor->IsOwnedBy(Owner));
	EXPECT_EQ(Actor->GetWorld(), World);
	EXPECT_EQ(Actor->GetLevel(), World->PersistentLevel);
}

TEST_F(WorldTest, SpawnRefusesWhatCannotBeAnActor)
{
	// The capture has to be in place before the spawns so that it holds their messages. Each
	// refusal below gives null and leaves the test running.
	FLogCapture Log;
	EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
	// A class that is a valid object type but does not derive from an actor.
	EXPECT_EQ(World->SpawnActor(UEngineTestTimerTarget::StaticClass()), nullptr);
	EXPECT_EQ(World->SpawnActor(AGameModeBase::StaticClass()->GetSuperClass()), nullptr) << "AInfo is abstract";
	// One NaN in the location is enough to refuse the whole transform, even though the class could
	// be spawned.
	const FTransform NotFinite(FVector(std::nan(""), 0.0, 0.0));
	EXPECT_EQ(World->SpawnActor(AEngineTestSceneActor::StaticClass(), &NotFinite), nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("is not an actor class")));
	EXPECT_TRUE(Log.Contains(TEXT("abstract")));
	EXPECT_TRUE(Log.Contains(TEXT("not finite")));
}

TEST_F(WorldTest, TakenNamesFollowTheNameMode)
{
	// The first spawn takes the name and its actor stays alive, so each case below runs into the
	// same conflict.
	FActorSpawnParameters Named;
	Named.Name = FName(TEXT("Crate"));
	ASSERT_NE(Spawn<AEngineTestSceneActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named), nullptr);

	struct FCase
	{
		ESpawnActorNameMode Mode;
		bool bSpawns;
		bool bLogsError;
	};
	// Both required modes that log are expected to return null here, Required_Fatal included.
	// Required_ReturnNull fails without an error, and Requested spawns under another name instead.
	const FCase Cases[] = {
		{ESpawnActorNameMode::Required_Fatal, false, true},
		{ESpawnActorNameMode::Required_ErrorAndReturnNull, false, true},
		{ESpawnActorNameMode::Required_ReturnNull, false, false},
		{ESpawnActorNameMode::Requested, true, false},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh capture for each case keeps an error logged by an earlier one from counting
		// here.
		FLogCapture Log;
		FActorSpawnParameters Parameters = Named;
		Parameters.NameMode = Case.Mode;
		AActor* Actor = Spawn<AEngineTestSceneActor>(FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
		EXPECT_EQ(Actor != nullptr, Case.bSpawns) << static_cast<int32>(Case.Mode);
		EXPECT_EQ(Log.Contains(TEXT("already taken"), ELogVerbosity::Error), Case.bLogsError) << static_cast<int32>(Case.Mode);
		if (Actor)
		{
			EXPECT_NE(Actor->GetFName(), Named.Name);
			// The replacement name is built from the requested one, with an underscore and a
			// suffix.
			EXPECT_TRUE(Actor->GetName().StartsWith(TEXT("Crate_")));
		}
	}
}

TEST_F(WorldTest, ADestroyedActorGivesItsNameToTheNextOneInEveryNameMode)
{
	FActorSpawnParameters Named;
	Named.Name = FName(TEXT("Crate"));
	for (const ESpawnActorNameMode Mode : {ESpawnActorNameMode::Required_ErrorAndReturnNull, ESpawnActorNameMode::Requested})
	{
		AActor* Destroyed = Spawn<AEngineTestSceneActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named);
		ASSERT_NE(Destroyed, nullptr);
		// The destroyed actor still exists as an object until it is collected, so its name is only
		// free if destroying takes it away.
		ASSERT_TRUE(World->DestroyActor(Destroyed));
		FLogCapture Log;
		FActorSpawnParameters Parameters = Named;
		Parameters.NameMode = Mode;
		AActor* Next = Spawn<AEngineTestSceneActor>(FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
		ASSERT_NE(Next, nullptr) << static_cast<int32>(Mode);
		EXPECT_EQ(Next->GetFName(), Named.Name) << static_cast<int32>(Mode);
		// The old actor has been given a different name, which is why the next one could take
		// Crate without a message.
		EXPECT_NE(Destroyed->GetFName(), Named.Name) << static_cast<int32>(Mode);
		EXPECT_EQ(Log.Count(TEXT("already")), 0) << static_cast<int32>(Mode);
		// Frees the name again for the next mode in the loop.
		ASSERT_TRUE(World->DestroyActor(Next));
	}
}

TEST_F(WorldTest, DeferredSpawnRunsConstructionWhenFinished)
{
	StartPlay();
	AEngineTestLifeCycleActor* Actor =
		World->SpawnActorDeferred<AEngineTestLifeCycleActor>(AEngineTestLifeCycleActor::StaticClass(), FTransform(FVector(1.0, 2.0, 3.0)));
	ASSERT_NE(Actor, nullptr);
	// The actor is in the world but its construction waits, which leaves room to set properties
	// that the construction reads.
	EXPECT_FALSE(Actor->IsSpawnFinished());
	EXPECT_TRUE(FEngineTestLog::With(TEXT("Actor:OnConstruction")).IsEmpty());
	EXPECT_FALSE(Actor->HasActorBegunPlay());

	Actor->ConstructionValue = 7;
	UGameplayStatics::FinishSpawningActor(Actor, FTransform(FVector(5.0, 0.0, 0.0)));
	// The logged 7 shows that construction ran once, and after the value was set. The world is in
	// play, so finishing also begins play for the actor.
	EXPECT_EQ(FEngineTestLog::With(TEXT("Actor:OnConstruction")), (TArray<FString>{TEXT("Actor:OnConstruction(7)")}));
	EXPECT_TRUE(Actor->HasActorBegunPlay());
	// The transform given at the finish replaces the one from the deferred spawn, (1, 2, 3).
	EXPECT_EQ(Actor->GetActorLocation(), FVector(5.0, 0.0, 0.0));
}

TEST_F(WorldTest, DestroyedActorsLeaveTheWorldAtOnce)
{
	StartPlay();
	AEngineTestSceneActor* Actor = Spawn<AEngineTestSceneActor>();
	const TWeakObjectPtr<AEngineTestSceneActor> Weak(Actor);
	const int32 Before = World->GetActorCount();

	EXPECT_TRUE(World->DestroyActor(Actor));
	// No collection has run; the weak pointer turns invalid because the actor is marked as
	// destroyed. The raw pointer can still be read below for the same reason.
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_TRUE(Actor->IsActorBeingDestroyed());
	EXPECT_EQ(World->GetActorCount(), Before - 1);
	EXPECT_FALSE(World->GetAllActors().Contains(Actor));
	EXPECT_TRUE(World->DestroyActor(Actor)) << "a second destroy is already satisfied";
	EXPECT_TRUE(Actor->Destroy());

	FLogCapture Log;
	// The world refuses to destroy its own settings actor, and the settings stay valid.
	EXPECT_FALSE(World->DestroyActor(World->GetWorldSettings()));
	EXPECT_TRUE(IsValid(World->GetWorldSettings()));
}

TEST_F(WorldTest, ActorIteratorWalksOneWorldInSpawnOrderSkippingTheDestroyed)
{
	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
	AEngineTestTickActor* First = Spawn<AEngineTestTickActor>();
	APawn* Pawn = Spawn<APawn>();
	AEngineTestTickActor* Second = Spawn<AEngineTestTickActor>();
	AEngineTestTickActor* Third = Spawn<AEngineTestTickActor>();
	Other->SpawnActor<AEngineTestTickActor>();

	TArray<AEngineTestTickActor*> Seen;
	for (TActorIterator<AEngineTestTickActor> It(World); It; ++It)
	{
		Seen.Add(*It);
		// Changes the list in the middle of the walk: Second is destroyed before the iterator gets
		// to it, and a new actor of the same class is added. The first must be skipped and the
		// second left out, so only First and Third are seen.
		if (*It == First)
		{
			World->DestroyActor(Second);
			Spawn<AEngineTestTickActor>();
		}
	}
	EXPECT_EQ(Seen, (TArray<AEngineTestTickActor*>{First, Third}));

	TArray<AActor*> Pawns;
	UGameplayStatics::GetAllActorsOfClass(World, APawn::StaticClass(), Pawns);
	EXPECT_EQ(Pawns, (TArray<AActor*>{Pawn}));
	int32 InOther = 0;
	for (AActor* Actor : TActorRange<AActor>(Other))
	{
		// The range covers every actor class, so actors that the world has of its own may turn up
		// and are not counted.
		InOther += Actor->IsA<AEngineTestTickActor>() ? 1 : 0;
	}
	EXPECT_EQ(InOther, 1);
	// The test created this world itself, so it also has to destroy it.
	Other->DestroyWorld(false);
}

TEST_F(WorldTest, WorldsKeepTheirOwnTimeAndDestroyingOneLeavesTheOther)
{
	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
	AEngineTestSceneActor* Mine = Spawn<AEngineTestSceneActor>();
	AEngineTestSceneActor* Theirs = Other->SpawnActor<AEngineTestSceneActor>();
	// Only World is ticked by this, four times 0.25. Other gets a single tick of its own, and
	// neither clock may show the other's time.
	TickFrames(4, 0.25f);
	Other->Tick(LEVELTICK_All, 0.1f);
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 1.0);
	EXPECT_NEAR(Other->GetTimeSeconds(), 0.1, 1e-7);

	const TWeakObjectPtr<UWorld> WeakOther(Other);
	const TWeakObjectPtr<AEngineTestSceneActor> WeakTheirs(Theirs);
	Other->DestroyWorld(false);
	// Destroying the world invalidates it and its actors at once, before anything is collected.
	EXPECT_FALSE(WeakOther.IsValid());
	EXPECT_FALSE(WeakTheirs.IsValid());
	CollectGarbage();
	// Passing true makes the weak pointer accept objects that are merely marked as garbage, so a
	// false answer means the world has really been freed.
	EXPECT_FALSE(WeakOther.IsValid(true)) << "the destroyed world is collected";
	EXPECT_TRUE(IsValid(Mine));
	EXPECT_EQ(Mine->GetWorld(), World);
}

TEST_F(WorldTest, AWorldInASharedPackageLeavesThePackageAlone)
{
	UWorld* Shared = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("SharedWorld")), GetTransientPackage());
	ASSERT_EQ(Shared->GetOuter(), GetTransientPackage());
	// The package was passed in from outside and is shared with other objects, so destroying the
	// world must not take it along.
	Shared->DestroyWorld(false);
	CollectGarbage();
	EXPECT_TRUE(IsValid(GetTransientPackage()));
	// A world made with its own package takes the package with it.
	UWorld* Own = UWorld::CreateWorld(EWorldType::Game, false);
	// Has to be taken before the world is destroyed, and weakly, so that it does not keep the
	// package alive.
	const TWeakObjectPtr<UPackage> OwnPackage(Own->GetPackage());
	Own->DestroyWorld(false);
	CollectGarbage();
	EXPECT_FALSE(OwnPackage.IsValid(true));
}

TEST_F(WorldTest, EngineWorldContextsNameWorldsUntilDestroyed)
{
	UEngine* Engine = NewObject<UEngine>(GetTransientPackage(), UGameEngine::StaticClass());
	Engine->AddToRoot();
	// The global engine is swapped for the length of the test and put back at the end. The checks
	// in between are EXPECTs; an ASSERT that failed would return early and leave GEngine pointing
	// at this engine.
	UEngine* const PreviousEngine = GEngine;
	GEngine = Engine;

	FWorldContext& Context = Engine->CreateNewWorldContext(EWorldType::Game);
	// Adding a second context must not move the first one, because the reference to it is compared
	// by address below.
	FWorldContext& Second = Engine->CreateNewWorldContext(EWorldType::Game);
	EXPECT_NE(Context.ContextHandle, Second.ContextHandle);
	Context.SetCurrentWorld(World);
	EXPECT_EQ(Engine->GetWorldContextFromWorld(World), &Context);
	EXPECT_EQ(Engine->GetWorldContextFromHandle(Context.ContextHandle), &Context);
	AActor* Actor = Spawn<AEngineTestSceneActor>();
	// An actor leads to its world. The engine object used next belongs to none, so that lookup
	// gives null and logs a message in the mode that asks for it.
	EXPECT_EQ(Engine->GetWorldFromContextObject(Actor, EGetWorldErrorMode::ReturnNull), World);
	{
		FLogCapture Log;
		EXPECT_EQ(Engine->GetWorldFromContextObject(Engine, EGetWorldErrorMode::LogAndReturnNull), nullptr);
		EXPECT_TRUE(Log.Contains(TEXT("No world was found")));
	}
	// The engine leaves worlds of contexts without a game instance to their owners.
	Engine->Tick(0.5f, false);
	// The context names World but has no game instance, so half a second of engine time leaves the
	// world's clock at zero.
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 0.0);

	Engine->DestroyWorldContext(World);
	EXPECT_EQ(Engine->GetWorldContextFromWorld(World), nullptr);
	// The context is looked up by its world, so only the first goes; the second, which never had a
	// world, remains.
	EXPECT_EQ(Engine->GetWorldContexts().Num(), 1);

	GEngine = PreviousEngine;
	// With the root reference gone and the object marked, a later collection can free this engine.
	Engine->RemoveFromRoot();
	Engine->MarkAsGarbage();
}
} // namespace
