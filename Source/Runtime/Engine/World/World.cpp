/*
 * Builds, ticks and tears down one world with its actors, controllers and game mode. CreateWorld
 * makes the object and its persistent level, InitializeActorsForPlay and BeginPlay start play, and
 * DestroyWorld ends it and marks the world and its actors as garbage. Tick advances the clocks,
 * then drives the tick groups, timers and navigation between the network dispatch and flush.
 * SpawnActor and DestroyActor keep the level's actor list in step with the actors that exist.
 * Flags such as bActorsInitialized, bEndedPlay and bIsTearingDown keep the stages from running
 * twice.
 */
#include "Engine/World/World.h"

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "CoreUObject/UObjectHash.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/World/Level.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/WorldDelegates.h"
#include "Engine/World/WorldSettings.h"

namespace
{
// A package name no object holds, so a new world never meets one that waits for collection.
FString MakeUniqueTempPackageName()
{
	static int32 Counter = 0;
	FString Name;
	// Names can already be in use by packages made elsewhere, so the counter alone is not enough.
	do
	{
		Name = FString::Printf(TEXT("/Temp/Untitled_%d"), Counter++);
	} while (FindPackage(nullptr, *Name));
	return Name;
}

bool IsFiniteTransform(const FTransform& Transform)
{
	return !Transform.ContainsNaN();
}
} // namespace

UWorld::UWorld() : TimerManager(std::make_unique<FTimerManager>()), TickTaskManager(std::make_unique<FTickTaskManager>())
{
}

UWorld::~UWorld() = default;

// ---- Making and ending worlds ----

UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName, UPackage* InWorldPackage, bool bAddToRoot)
{
	UPackage* Package = InWorldPackage ? InWorldPackage : CreatePackage(*MakeUniqueTempPackageName());
	if (!Package)
	{
		UE_LOG(LogTemp, Error, TEXT("CreateWorld: no package could be made for the world."));
		return nullptr;
	}
	const FName Name = WorldName.IsNone() ? FName(TEXT("Untitled")) : WorldName;
	UWorld* World = NewObject<UWorld>(Package, Name, RF_Transactional);
	if (!World)
	{
		return nullptr;
	}
	World->WorldType = InWorldType;
	// Rooted before InitWorld creates further objects, so a garbage collection cannot take the
	// world meanwhile.
	if (bAddToRoot)
	{
		World->AddToRoot();
	}
	// Only a Game world in a dedicated server process starts as NM_DedicatedServer; a world of
	// another type there starts standalone.
	World->NetMode = (IsRunningDedicatedServer() && InWorldType == EWorldType::Game) ? NM_DedicatedServer : NM_Standalone;
	World->InitWorld();
	if (bInformEngineOfWorld && GEngine)
	{
		// Remembered so that DestroyWorld tells the engine even when its caller passes false.
		World->bInformedEngine = true;
		GEngine->WorldAdded(World);
		FWorldDelegates::OnPostWorldCreation.Broadcast(World);
	}
	return World;
}

void UWorld::InitWorld()
{
	PersistentLevel = NewObject<ULevel>(this, FName(TEXT("PersistentLevel")), RF_Transactional);
	// Must be set before the spawn below: SpawnActor refuses a level whose OwningWorld is not this
	// world.
	PersistentLevel->OwningWorld = this;
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Name = FName(TEXT("WorldSettings"));
	PersistentLevel->WorldSettings = Cast<AWorldSettings>(SpawnActor(AWorldSettings::StaticClass(), nullptr, nullptr, SpawnParameters));
}

bool UWorld::IsGameWorld() const
{
	return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview ||
		   WorldType == EWorldType::GameRPC;
}

void UWorld::InitializeActorsForPlay(const FURL& InURL, bool bResetTime)
{
	if (bActorsInitialized || bIsTearingDown)
	{
		return;
	}
	// Stored first, because GetMapName below reads the map from it.
	URL = InURL;
	if (bResetTime)
	{
		TimeSeconds = 0.0;
		UnpausedTimeSeconds = 0.0;
		RealTimeSeconds = 0.0;
		AudioTimeSeconds = 0.0;
	}
	// The game mode is set up before the level's actors are initialized. An error from InitGame is
	// logged and start-up goes on.
	if (AuthorityGameMode && !AuthorityGameMode->IsActorInitialized())
	{
		FString Error;
		AuthorityGameMode->InitGame(GetMapName(), InURL.OptionsString(), Error);
		if (!Error.IsEmpty())
		{
			UE_LOG(LogTemp, Error, TEXT("InitGame of %s failed: %s"), *AuthorityGameMode->GetName(), *Error);
		}
	}
	if (IsGameWorld() && NetMode != NM_Client)
	{
		UNavigationSystemV1::CreateForWorld(*this);
	}
	PersistentLevel->RouteActorInitialize();
	bActorsInitialized = true;
}

void UWorld::BeginPlay()
{
	if (bBegunPlay || bIsTearingDown)
	{
		return;
	}
	if (!bActorsInitialized)
	{
		// Keeps the clocks as they are and uses the URL stored so far.
		InitializeActorsForPlay(URL, false);
	}
	if (AuthorityGameMode)
	{
		AuthorityGameMode->StartPlay();
	}
	else if (AWorldSettings* WorldSettings = GetWorldSettings(false, false))
	{
		WorldSettings->NotifyBeginPlay();
	}
}

void UWorld::MarkBegunPlay()
{
	bBegunPlay = true;
}

void UWorld::EndPlay(EEndPlayReason::Type Reason)
{
	if (bEndedPlay)
	{
		return;
	}
	// Set before the loop, so an EndPlay called again from an actor returns at once. bBegunPlay
	// stays true until the loop is done.
	bEndedPlay = true;
	// Walks a copy of the list, so actors may be spawned or destroyed meanwhile; IsValid skips
	// those an earlier actor destroyed.
	for (AActor* Actor : GetAllActors())
	{
		if (IsValid(Actor))
		{
			Actor->RouteEndPlay(Reason);
		}
	}
	bBegunPlay = false;
}

void UWorld::DestroyWorld(bool bInformEngineOfWorld, UWorld* NewWorld)
{
	if (bIsTearingDown)
	{
		return;
	}
	if (NetDriver)
	{
		NetDriver->Shutdown();
	}
	// Runs before bIsTearingDown is set, so actors ending play can still spawn; the loop below
	// fetches the list anew and takes those actors too.
	EndPlay(EEndPlayReason::RemovedFromWorld);
	bIsTearingDown = true;
	for (AActor* Actor : GetAllActors())
	{
		if (Actor)
		{
			// Marked directly and not through DestroyActor, so Destroyed is not called here and
			// the level's list is cleared in one go afterwards.
			Actor->bActorIsBeingDestroyed = true;
			Actor->UnregisterAllComponents();
			Actor->MarkComponentsAsGarbage();
			Actor->MarkAsGarbage();
		}
	}
	if (PersistentLevel)
	{
		PersistentLevel->Actors.Reset();
		PersistentLevel->WorldSettings = nullptr;
		PersistentLevel->MarkAsGarbage();
	}
	AuthorityGameMode = nullptr;
	GameState = nullptr;
	ControllerList.Reset();
	PlayerControllerList.Reset();
	if (bInformedEngine)
	{
		FWorldDelegates::OnWorldBeginTearDown.Broadcast(this);
	}
	if ((bInformEngineOfWorld || bInformedEngine) && GEngine)
	{
		GEngine->WorldDestroyed(this);
	}
	// The root set would otherwise keep the world from being collected.
	RemoveFromRoot();
	MarkAsGarbage();
	// The world's own package goes with it; a package it shares with other objects (the transient one) stays.
	TArray<UObject*> PackageContents;
	UPackage* Package = GetPackage();
	// Looks at direct children only: the package goes only if this world is the single object in
	// it.
	GetObjectsWithOuter(Package, PackageContents, false);
	if (Package && Package != GetTransientPackage() && PackageContents.Num() == 1 && PackageContents[0] == this)
	{
		Package->ClearFlags(RF_Standalone);
		Package->MarkAsGarbage();
	}
}

// ---- Time ----

bool UWorld::IsPaused() const
{
	// Pause is not stored in the world; it lasts as long as the world settings name a pauser.
	const AWorldSettings* WorldSettings = GetWorldSettings(false, false);
	return WorldSettings && WorldSettings->GetPauserPlayerState() != nullptr;
}

void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
	// A Tick started from inside a tick is ignored, which keeps StartFrame from being entered
	// while a frame is open.
	if (bIsTearingDown || bInTick)
	{
		return;
	}
	bInTick = true;
	// Network dispatch comes before anything ticks, and TickFlush follows the last group, so it
	// comes after this frame's changes.
	if (NetDriver)
	{
		NetDriver->TickDispatch(FPlatformTime::Seconds());
	}
	// A negative, NaN or infinite delta counts as 0, so real time never runs backwards and the
	// frame still runs.
	const float RealDelta = FMath::IsFinite(DeltaSeconds) && DeltaSeconds > 0.0f ? DeltaSeconds : 0.0f;
	const AWorldSettings* WorldSettings = GetWorldSettings(false, false);
	// A real delta of 0.1 at dilation 0.5 gives 0.05 of game time.
	const float GameDelta = RealDelta * (WorldSettings ? WorldSettings->GetEffectiveTimeDilation() : 1.0f);
	// Read once, so a pause that begins during the frame takes effect on the next one.
	const bool bPaused = IsPaused();

	RealTimeSeconds += RealDelta;
	DeltaRealTimeSeconds = RealDelta;
	// Goes on through a pause but follows time dilation, unlike RealTimeSeconds.
	UnpausedTimeSeconds += GameDelta;
	if (!bPaused)
	{
		TimeSeconds += GameDelta;
		AudioTimeSeconds += GameDelta;
	}
	DeltaTimeSeconds = GameDelta;

	FTickTaskManager::FFrameSettings Frame;
	Frame.DeltaSeconds = GameDelta;
	Frame.TickType = TickType;
	Frame.bPaused = bPaused;
	Frame.bDedicatedServer = NetMode == NM_DedicatedServer;
	Frame.GameTimeSeconds = TimeSeconds;
	// With LEVELTICK_TimeOnly nothing is queued, and the group calls below find empty lists.
	TickTaskManager->StartFrame(Frame);
	for (ETickingGroup Group : {TG_PrePhysics, TG_StartPhysics, TG_DuringPhysics, TG_EndPhysics, TG_PostPhysics})
	{
		TickTaskManager->RunTickGroup(Group);
	}
	// Timers and navigation run between the physics groups and the last two, so TG_PostUpdateWork
	// functions see what timer calls changed this frame.
	if (TickType != LEVELTICK_TimeOnly && !bPaused)
	{
		TimerManager->Tick(GameDelta);
	}
	if (NavigationSystem && TickType != LEVELTICK_TimeOnly && !bPaused)
	{
		NavigationSystem->Tick(GameDelta);
	}
	TickTaskManager->RunTickGroup(TG_PostUpdateWork);
	TickTaskManager->RunTickGroup(TG_LastDemotable);
	TickTaskManager->EndFrame();
	if (NetDriver)
	{
		NetDriver->TickFlush(FPlatformTime::Seconds());
	}
	bInTick = false;
}

// ---- Actors ----

FName UWorld::ChooseSpawnName(UClass* Class, ULevel* Level, const FActorSpawnParameters& SpawnParameters) const
{
	if (SpawnParameters.Name.IsNone())
	{
		return MakeUniqueObjectName(Level, Class);
	}
	// A destroyed actor gives its name up to the new one (see StaticConstructObject_Internal).
	const UObject* Holder = StaticFindObjectFast(nullptr, Level, SpawnParameters.Name);
	if (!Holder || Holder->IsGarbage())
	{
		return SpawnParameters.Name;
	}
	// A NAME_None from here makes SpawnActor return null. Required_ReturnNull does so without a
	// log line; Requested asks for a free name based on the taken one.
	switch (SpawnParameters.NameMode)
	{
	case ESpawnActorNameMode::Requested:
		return MakeUniqueObjectName(Level, Class, SpawnParameters.Name);
	case ESpawnActorNameMode::Required_ReturnNull:
		return NAME_None;
	default:
		// The engine ends the process here; a failed spawn is enough to show the programming error.
		UE_LOG(LogTemp, Error, TEXT("SpawnActor: the name %s is already taken in %s; nothing was spawned."),
			*SpawnParameters.Name.ToString(), *Level->GetPathName());
		return NAME_None;
	}
}

AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation, const FActorSpawnParameters& SpawnParameters)
{
	const FTransform Transform(Rotation ? *Rotation : FRotator::ZeroRotator, Location ? *Location : FVector::ZeroVector);
	return SpawnActor(Class, &Transform, SpawnParameters);
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* UserTransform, const FActorSpawnParameters& SpawnParameters)
{
	// The refusals from here to the choice of name come before NewObject, so they leave no object
	// and no entry in the level.
	if (!Class)
	{
		UE_LOG(LogTemp, Error, TEXT("SpawnActor failed: no class was given."));
		return nullptr;
	}
	if (!Class->IsChildOf(AActor::StaticClass()))
	{
		UE_LOG(LogTemp, Error, TEXT("SpawnActor failed: %s is not an actor class."), *Class->GetName());
		return nullptr;
	}
	if (Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated))
	{
		UE_LOG(LogTemp, Error, TEXT("SpawnActor failed: class %s is abstract or deprecated."), *Class->GetName());
		return nullptr;
	}
	if (bIsTearingDown)
	{
		UE_LOG(LogTemp, Warning, TEXT("SpawnActor of %s refused: world %s is being torn down."), *Class->GetName(), *GetName());
		return nullptr;
	}
	// The classes must match exactly; a template of a subclass is refused as well.
	if (SpawnParameters.Template && SpawnParameters.Template->GetClass() != Class)
	{
		UE_LOG(LogTemp, Error, TEXT("SpawnActor failed: the template %s is not of class %s."), *SpawnParameters.Template->GetName(),
			*Class->GetName());
		return nullptr;
	}
	const FTransform SpawnTransform = UserTransform ? *UserTransform : FTransform::Identity;
	if (!IsFiniteTransform(SpawnTransform))
	{
		UE_LOG(LogTemp, Error, TEXT("SpawnActor failed: the transform for %s is not finite (%s)."), *Class->GetName(),
			*SpawnTransform.ToString());
		return nullptr;
	}
	ULevel* Level = SpawnParameters.OverrideLevel ? SpawnParameters.OverrideLevel : PersistentLevel.Get();
	if (!Level || Level->OwningWorld != this)
	{
		UE_LOG(LogTemp, Error, TEXT("SpawnActor failed: the level to spawn %s into is not one of %s."), *Class->GetName(), *GetName());
		return nullptr;
	}

	const AActor* Defaults = GetDefault<AActor>(Class);
	// The class's own setting counts only when the caller left the override Undefined.
	const ESpawnActorCollisionHandlingMethod CollisionHandling =
		SpawnParameters.SpawnCollisionHandlingOverride != ESpawnActorCollisionHandlingMethod::Undefined
			? SpawnParameters.SpawnCollisionHandlingOverride
			: Defaults->SpawnCollisionHandlingMethod;
	const bool bMayRefuse = CollisionHandling == ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding ||
							CollisionHandling == ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButDontSpawnIfColliding;
	// Tested with the class defaults, since the actor does not exist yet. bNoFail skips the test.
	if (bMayRefuse && !SpawnParameters.bNoFail &&
		EncroachingBlockingGeometry(Defaults, SpawnTransform.GetLocation(), SpawnTransform.Rotator()))
	{
		UE_LOG(LogTemp, Log, TEXT("SpawnActor of %s refused: the spot is blocked."), *Class->GetName());
		return nullptr;
	}

	const FName Name = ChooseSpawnName(Class, Level, SpawnParameters);
	if (Name.IsNone())
	{
		return nullptr;
	}
	AActor* Actor = NewObject<AActor>(Level, Class, Name, SpawnParameters.ObjectFlags, SpawnParameters.Template);
	if (!Actor)
	{
		UE_LOG(LogTemp, Error, TEXT("SpawnActor failed: %s could not be constructed."), *Class->GetName());
		return nullptr;
	}
	// Listed before PostSpawnInitialize, so code run from construction or BeginPlay already finds
	// the actor through GetAllActors, and DestroyActor can take it out again.
	Level->Actors.Add(Actor);
	Actor->PostSpawnInitialize(SpawnTransform, SpawnParameters.Owner, SpawnParameters.Instigator, SpawnParameters.bRemoteOwned,
		SpawnParameters.bNoFail, SpawnParameters.bDeferConstruction, CollisionHandling);
	if (!IsValid(Actor) || Actor->IsActorBeingDestroyed())
	{
		// Destroyed by its own construction or BeginPlay.
		return nullptr;
	}
	return Actor;
}

AActor* UWorld::SpawnActorDeferredInternal(UClass* Class, const FTransform& Transform, AActor* Owner, APawn* Instigator,
	ESpawnActorCollisionHandlingMethod CollisionHandlingOverride)
{
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Owner = Owner;
	SpawnParameters.Instigator = Instigator;
	SpawnParameters.SpawnCollisionHandlingOverride = CollisionHandlingOverride;
	SpawnParameters.bDeferConstruction = true;
	return SpawnActor(Class, &Transform, SpawnParameters);
}

bool UWorld::DestroyActor(AActor* Actor, bool bNetForce, bool bShouldModifyLevel)
{
	if (!Actor)
	{
		return false;
	}
	if (Actor->IsPendingKillPending())
	{
		// Already on its way out: the request is met.
		return true;
	}
	if (Actor->GetWorld() != this)
	{
		UE_LOG(LogTemp, Warning, TEXT("DestroyActor: %s is not in world %s."), *Actor->GetName(), *GetName());
		return false;
	}
	// The world settings sit in the actor list like other actors, so without this check they could
	// be destroyed by this call.
	if (Actor == GetWorldSettings(false, false) && !bIsTearingDown)
	{
		UE_LOG(LogTemp, Warning, TEXT("DestroyActor: the world settings of %s stay until the world goes."), *GetName());
		return false;
	}
	// Set before Destroyed runs, so code called from there sees an actor on its way out.
	Actor->bActorIsBeingDestroyed = true;
	Actor->Destroyed();

	if (USceneComponent* Root = Actor->GetRootComponent())
	{
		// Components of other actors attached to this one stay where they are in the world.
		const TArray<TObjectPtr<USceneComponent>> Children = Root->GetAttachChildren();
		// Children is a copy, because detaching changes the root's own list.
		for (USceneComponent* Child : Children)
		{
			if (Child && Child->GetOwner() != Actor)
			{
				Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
			}
		}
		Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	}
	Actor->SetOwner(nullptr);
	Actor->UnregisterAllComponents();
	// Takes the tick functions of the actor and its components out of the tick manager, which
	// holds plain pointers to them.
	Actor->RegisterAllActorTickFunctions(false, true);
	Actor->MarkComponentsAsGarbage();
	Actor->MarkAsGarbage();
	// Comes last, so the actor is still listed in its level during the steps above.
	RemoveActorFromLevel(Actor);
	return true;
}

void UWorld::RemoveActorFromLevel(AActor* Actor)
{
	if (ULevel* Level = Actor->GetLevel())
	{
		// Newest first: the most recently spawned actors are the ones most often destroyed.
		const int32 Index = Level->Actors.FindLast(Actor);
		if (Index != INDEX_NONE)
		{
			Level->Actors.RemoveAt(Index);
		}
	}
}

bool UWorld::FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, const FRotator& TestRotation) const
{
	FVector Adjustment;
	if (EncroachingBlockingGeometry(TestActor, TestLocation, TestRotation, &Adjustment))
	{
		// TestLocation is changed even when the adjusted spot turns out blocked as well and false
		// is returned; only one adjustment is tried.
		TestLocation += Adjustment;
		return !EncroachingBlockingGeometry(TestActor, TestLocation, TestRotation);
	}
	return true;
}

TArray<AActor*> UWorld::GetAllActors() const
{
	TArray<AActor*> Result;
	if (PersistentLevel)
	{
		Result.Reserve(PersistentLevel->Actors.Num());
		for (AActor* Actor : PersistentLevel->Actors)
		{
			if (Actor)
			{
				Result.Add(Actor);
			}
		}
	}
	return Result;
}

int32 UWorld::GetActorCount() const
{
	// Counts null entries too, so it can exceed the size of the array from GetAllActors.
	return PersistentLevel ? PersistentLevel->Actors.Num() : 0;
}

AWorldSettings* UWorld::GetWorldSettings(bool bCheckStreamingPersistent, bool bChecked) const
{
	AWorldSettings* WorldSettings = PersistentLevel ? PersistentLevel->WorldSettings.Get() : nullptr;
	if (bChecked)
	{
		check(WorldSettings != nullptr);
	}
	return WorldSettings;
}

// ---- Controllers and players ----

void UWorld::AddController(AController* Controller)
{
	if (!Controller)
	{
		return;
	}
	// The lists hold weak pointers; pruning on every add and remove keeps entries of gone
	// controllers from piling up.
	PruneControllerLists();
	if (!ControllerList.Contains(Controller))
	{
		ControllerList.Add(Controller);
	}
	if (APlayerController* PlayerController = Cast<APlayerController>(Controller))
	{
		// A player controller is put in both lists, each without duplicates.
		if (!PlayerControllerList.Contains(PlayerController))
		{
			PlayerControllerList.Add(PlayerController);
		}
	}
}

void UWorld::RemoveController(AController* Controller)
{
	ControllerList.Remove(Controller);
	if (APlayerController* PlayerController = Cast<APlayerController>(Controller))
	{
		PlayerControllerList.Remove(PlayerController);
	}
	PruneControllerLists();
}

void UWorld::PruneControllerLists()
{
	ControllerList.RemoveAll([](const TWeakObjectPtr<AController>& Entry) { return !Entry.IsValid(); });
	PlayerControllerList.RemoveAll([](const TWeakObjectPtr<APlayerController>& Entry) { return !Entry.IsValid(); });
}

APlayerController* UWorld::GetFirstPlayerController() const
{
	for (const TWeakObjectPtr<APlayerController>& Entry : PlayerControllerList)
	{
		// Entries can go stale between prunings, so dead ones are skipped.
		if (APlayerController* PlayerController = Entry.Get())
		{
			return PlayerController;
		}
	}
	return nullptr;
}

ULocalPlayer* UWorld::GetFirstLocalPlayerFromController() const
{
	for (const TWeakObjectPtr<APlayerController>& Entry : PlayerControllerList)
	{
		if (APlayerController* PlayerController = Entry.Get())
		{
			// Searches on past controllers without a local player, so the result may belong to a
			// later controller than GetFirstPlayerController returns.
			if (ULocalPlayer* LocalPlayer = PlayerController->GetLocalPlayer())
			{
				return LocalPlayer;
			}
		}
	}
	return nullptr;
}

// ---- Game framework ----

bool UWorld::SetGameMode(const FURL& InURL)
{
	// Works only on a server, and an existing game mode is not replaced.
	if (!IsServer() || AuthorityGameMode || bIsTearingDown)
	{
		return false;
	}
	// The game instance makes the game mode when there is one; a world without one falls back to
	// the static functions.
	AuthorityGameMode = OwningGameInstance ? OwningGameInstance->CreateGameModeForURL(InURL, this)
										   : UGameInstance::SpawnGameMode(UGameInstance::FindGameModeClass(InURL, this), this);
	return AuthorityGameMode != nullptr;
}

void UWorld::SetGameState(AGameStateBase* NewGameState)
{
	GameState = NewGameState;
}

FString UWorld::GetMapName() const
{
	// A map of "/Game/Maps/Arena.Arena" becomes "Arena.Arena" and then "Arena". With no map in the
	// URL the package name is used, so "/Temp/Untitled_0" gives "Untitled_0".
	FString Map = URL.Map.IsEmpty() ? GetPackage()->GetName() : URL.Map;
	int32 Slash = INDEX_NONE;
	if (Map.FindLastChar(u'/', Slash))
	{
		Map = Map.RightChop(Slash + 1);
	}
	int32 Dot = INDEX_NONE;
	if (Map.FindChar(u'.', Dot))
	{
		Map = Map.Left(Dot);
	}
	return Map;
}
