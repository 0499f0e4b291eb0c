/*
 * Carries an actor through its life: spawning places the root, registers the components and runs
 * construction, then initialisation and BeginPlay follow as far as the world has got. Ticks reach
 * Tick through the actor's tick function, and RouteEndPlay undoes play, timers and ticking on the
 * way out. The stages are guarded by shared state (bSpawnFinished, bActorInitialized,
 * ActorHasBegunPlay, bActorIsBeingDestroyed), because user code called in one stage may destroy
 * the actor or call back in. Location, rotation and scale belong to the root component, so the
 * transform methods forward to it.
 */
#include "Engine/GameFramework/Actor.h"

#include "Core/Logging.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/World/Level.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"

namespace
{
// The owned components with the root first, so that children attach under a registered parent.
TArray<UActorComponent*> ComponentsRootFirst(const TSet<UActorComponent*>& Owned, USceneComponent* Root)
{
	TArray<UActorComponent*> Result;
	// A root missing from the owned set is left out altogether, since the loop below walks owned
	// components only.
	if (Root && Owned.Contains(Root))
	{
		Result.Add(Root);
	}
	for (UActorComponent* Component : Owned)
	{
		if (Component != Root)
		{
			Result.Add(Component);
		}
	}
	return Result;
}

// A placeholder for GetWorldTimerManager on an actor outside any world, so callers need not check.
FTimerManager& OrphanTimerManager()
{
	// One manager, made on first use and shared by the actors that ask without a world.
	static FTimerManager Manager;
	return Manager;
}
} // namespace

AActor::AActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	// Ticking is opt-in: a subclass sets this before BeginPlay, because RegisterActorTickFunctions
	// skips an actor that has it false.
	PrimaryActorTick.bCanEverTick = false;
	PrimaryActorTick.bStartWithTickEnabled = true;
}

// ---- Tick ----

void AActor::SetActorTickEnabled(bool bEnabled)
{
	// Templates and actors that can never tick ignore the call.
	if (!IsTemplate() && PrimaryActorTick.bCanEverTick)
	{
		PrimaryActorTick.SetTickFunctionEnable(bEnabled);
	}
}

bool AActor::IsActorTickEnabled() const
{
	return PrimaryActorTick.IsTickFunctionEnabled();
}

void AActor::SetActorTickInterval(float TickInterval)
{
	PrimaryActorTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

float AActor::GetActorTickInterval() const
{
	return PrimaryActorTick.TickInterval;
}

void AActor::SetTickGroup(ETickingGroup NewTickGroup)
{
	PrimaryActorTick.TickGroup = NewTickGroup;
}

void AActor::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	// Both sides must be able to tick, and an actor waiting for itself could never run.
	if (PrerequisiteActor && PrerequisiteActor != this && PrimaryActorTick.bCanEverTick && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
	{
		PrimaryActorTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void AActor::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrerequisiteComponent && PrimaryActorTick.bCanEverTick && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
	{
		PrimaryActorTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

void AActor::RemoveTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	if (PrerequisiteActor)
	{
		// Removal does not ask for bCanEverTick, so a prerequisite can still be dropped after
		// ticking was ruled out on either side.
		PrimaryActorTick.RemovePrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void AActor::RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrerequisiteComponent)
	{
		PrimaryActorTick.RemovePrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

void AActor::Tick(float DeltaSeconds)
{
}

void AActor::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	// Another tick earlier in the same frame may have destroyed this actor.
	if (!IsValid(this) || bActorIsBeingDestroyed)
	{
		return;
	}
	if (HasActorBegunPlay() || bAllowTickBeforeBeginPlay)
	{
		Tick(DeltaTime);
	}
}

void AActor::RegisterActorTickFunctions(bool bRegister)
{
	if (!bRegister)
	{
		// Unregistering ignores bCanEverTick, so a function registered before the flag was cleared
		// still goes away.
		PrimaryActorTick.UnRegisterTickFunction();
		return;
	}
	if (PrimaryActorTick.bCanEverTick)
	{
		// ExecuteTick reaches the actor through Target, so it is set before the function can run.
		PrimaryActorTick.Target = this;
		PrimaryActorTick.RegisterTickFunction(GetLevel());
	}
}

void AActor::RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents)
{
	RegisterActorTickFunctions(bRegister);
	if (bDoComponents)
	{
		for (UActorComponent* Component : OwnedComponents)
		{
			// Only registered components may start ticking, but stopping reaches the unregistered
			// ones too.
			if (Component && (!bRegister || Component->IsRegistered()))
			{
				Component->RegisterComponentTickFunctions(bRegister);
			}
		}
	}
}

void FActorTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
	if (Target && IsValid(Target) && !Target->IsActorBeingDestroyed())
	{
		// The actor's own time scale applies here: a 0.02 s frame at CustomTimeDilation 0.5
		// reaches TickActor as 0.01 s.
		Target->TickActor(DeltaTime * Target->CustomTimeDilation, TickType, *this);
	}
}

FString FActorTickFunction::DiagnosticMessage() const
{
	return Target ? Target->GetFullName() + TEXT("[TickActor]") : FString(TEXT("[TickActor of no actor]"));
}

// ---- Spawning and initialisation ----

void AActor::ApplySpawnTransform(const FTransform& SpawnTransform)
{
	if (!RootComponent)
	{
		return;
	}
	// The root's own relative transform (from the class defaults) is kept as an offset under the spawn transform.
	const FTransform RootTransform = RootComponent->GetRelativeTransform() * SpawnTransform;
	// The direct setters only store values; the one update after them works out the world
	// transform once, as a teleport. A root offset of (0, 0, 50) spawned at (100, 0, 0) without
	// rotation or scaling ends at (100, 0, 50).
	RootComponent->SetRelativeLocation_Direct(RootTransform.GetLocation());
	RootComponent->SetRelativeRotation_Direct(RootTransform.Rotator());
	RootComponent->SetRelativeScale3D_Direct(RootTransform.GetScale3D());
	RootComponent->UpdateComponentToWorld(ETeleportType::TeleportPhysics);
}

void AActor::PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, APawn* InInstigator, bool bRemoteOwned,
	bool bNoFail, bool bDeferConstruction, ESpawnActorCollisionHandlingMethod CollisionHandling)
{
	bSpawnFinished = false;
	Role = ROLE_Authority;
	RemoteRole = bReplicates ? ROLE_SimulatedProxy : ROLE_None;
	if (bRemoteOwned)
	{
		// Swaps the two roles for an actor owned by the other side: a replicating one becomes
		// ROLE_SimulatedProxy here and ROLE_Authority remotely.
		const ENetRole LocalRole = Role;
		Role = RemoteRole;
		RemoteRole = LocalRole;
	}
	SetOwner(InOwner);
	Instigator = InInstigator;

	// The root is placed before registration, so components register at the spawn place and not at
	// the origin.
	ApplySpawnTransform(SpawnTransform);
	// Remembered for OnConstruction, which gets this transform when the actor has no root.
	PendingSpawnTransform = SpawnTransform;

	RegisterAllComponents();
	PostActorCreated();

	// A deferred spawn stops here, registered but not constructed, until the caller calls
	// FinishSpawning.
	if (!bDeferConstruction)
	{
		FinishSpawning(SpawnTransform, true);
	}
}

void AActor::FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform)
{
	if (bSpawnFinished)
	{
		return;
	}
	// Set before any user code runs, so a second call, even one made from OnConstruction, does
	// nothing.
	bSpawnFinished = true;
	if (!bIsDefaultTransform)
	{
		// A deferred spawn may be finished somewhere else than it began.
		if (RootComponent)
		{
			// ApplySpawnTransform builds on the root's current relative transform, which already
			// holds the first spawn place. Without this reset, a spawn begun at (100, 0, 0) and
			// finished at (300, 0, 0) would land at (400, 0, 0).
			RootComponent->SetRelativeLocation_Direct(FVector::ZeroVector);
			RootComponent->SetRelativeRotation_Direct(FRotator::ZeroRotator);
			RootComponent->SetRelativeScale3D_Direct(FVector::OneVector);
		}
		ApplySpawnTransform(Transform);
		PendingSpawnTransform = Transform;
	}
	OnConstruction(RootComponent ? RootComponent->GetComponentTransform() : PendingSpawnTransform);
	// Overlaps come after construction, which may still have moved the actor or added primitives.
	UpdateInitialOverlaps();
	// Construction or an overlap handler may have destroyed the actor.
	if (IsValid(this) && !bActorIsBeingDestroyed)
	{
		PostActorConstruction();
	}
}

void AActor::UpdateInitialOverlaps()
{
	TArray<UPrimitiveComponent*> Primitives;
	GetComponents(Primitives);
	for (UPrimitiveComponent* Primitive : Primitives)
	{
		// Checked again for each primitive, since an overlap handler can destroy the actor or a
		// later primitive in the list.
		if (IsValid(this) && !bActorIsBeingDestroyed && IsValid(Primitive) && Primitive->IsRegistered())
		{
			Primitive->UpdateOverlaps();
		}
	}
}

void AActor::PostActorConstruction()
{
	UWorld* World = GetWorld();
	// While the world has not initialised its actors, spawning ends here with the actor
	// uninitialised. Later spawns are initialised at once and, in a world already playing, also
	// begin play before the spawn returns.
	if (!World || !World->AreActorsInitialized())
	{
		return;
	}
	RunActorInitialization();
	if (bActorInitialized && IsValid(this) && !bActorIsBeingDestroyed && World->HasBegunPlay())
	{
		DispatchBeginPlay();
	}
}

void AActor::RunActorInitialization()
{
	// Makes initialisation run once, however many paths lead here.
	if (bActorInitialized || !IsValid(this) || bActorIsBeingDestroyed)
	{
		return;
	}
	PreInitializeComponents();
	// PreInitializeComponents may have destroyed the actor, and its components must then stay
	// uninitialised.
	if (!IsValid(this) || bActorIsBeingDestroyed)
	{
		return;
	}
	InitializeComponents();
	PostInitializeComponents();
	// Set last, so code running in the three steps above still sees an uninitialised actor.
	bActorInitialized = true;
}

void AActor::PreInitializeComponents()
{
}

void AActor::PostInitializeComponents()
{
}

void AActor::InitializeComponents()
{
	// Works on a copy, because activating or initialising a component may change the owned set.
	const TArray<UActorComponent*> Components = ComponentsRootFirst(OwnedComponents, RootComponent);
	for (UActorComponent* Component : Components)
	{
		if (Component->IsRegistered())
		{
			// Activation comes first, so InitializeComponent finds an auto-activated component
			// already active.
			if (Component->bAutoActivate && !Component->IsActive())
			{
				Component->Activate(true);
			}
			if (Component->bWantsInitializeComponent && !Component->HasBeenInitialized())
			{
				Component->InitializeComponent();
			}
		}
	}
}

void AActor::UninitializeComponents()
{
	const TArray<UActorComponent*> Components = OwnedComponents.Array();
	for (UActorComponent* Component : Components)
	{
		// Components that never asked for initialisation, or joined too late for it, get no
		// matching call.
		if (Component->HasBeenInitialized())
		{
			Component->UninitializeComponent();
		}
	}
}

// ---- Play ----

void AActor::DispatchBeginPlay(bool bFromLevelStreaming)
{
	UWorld* World = GetWorld();
	// Only an actor that has not begun play passes, so a nested call from within BeginPlay returns
	// here.
	if (!World || ActorHasBegunPlay != EActorBeginPlayState::HasNotBegunPlay || !IsValid(this) || bActorIsBeingDestroyed)
	{
		return;
	}
	ActorHasBegunPlay = EActorBeginPlayState::BeginningPlay;
	BeginPlay();
	// If BeginPlay led to EndPlay, the state is already back at HasNotBegunPlay and must not be
	// overwritten.
	if (ActorHasBegunPlay == EActorBeginPlayState::BeginningPlay)
	{
		ActorHasBegunPlay = EActorBeginPlayState::HasBegunPlay;
	}
}

void AActor::BeginPlay()
{
	// Starts the countdown for a life span stored before the actor had a world; zero means no
	// limit.
	SetLifeSpan(InitialLifeSpan);
	// Components are left out here because the loop below registers their ticks one by one, each
	// just before its own BeginPlay.
	RegisterAllActorTickFunctions(true, false);
	// A snapshot: a component's BeginPlay may add components, which begin play as they register.
	const TArray<UActorComponent*> Components = ComponentsRootFirst(OwnedComponents, RootComponent);
	for (UActorComponent* Component : Components)
	{
		if (Component->IsRegistered() && !Component->HasBegunPlay())
		{
			Component->RegisterComponentTickFunctions(true);
			Component->BeginPlay();
		}
	}
}

void AActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (ActorHasBegunPlay == EActorBeginPlayState::HasNotBegunPlay)
	{
		return;
	}
	// Reset before the broadcast, so a listener that calls EndPlay again gets no second round.
	ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
	OnEndPlay.Broadcast(this, EndPlayReason);
	const TArray<UActorComponent*> Components = OwnedComponents.Array();
	for (UActorComponent* Component : Components)
	{
		if (Component->HasBegunPlay())
		{
			Component->EndPlay(EndPlayReason);
		}
	}
}

void AActor::RouteEndPlay(EEndPlayReason::Type EndPlayReason)
{
	// An actor that was never initialised has no play to end, but its timers and ticks are still
	// removed below.
	if (bActorInitialized)
	{
		if (ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay)
		{
			EndPlay(EndPlayReason);
		}
		// Mirrors the start: components end play before they are uninitialised.
		UninitializeComponents();
	}
	if (UWorld* World = GetWorld())
	{
		// Nothing of this actor runs any more: no timer calls into it, no tick of it or its components.
		World->GetTimerManager().ClearAllTimersForObject(this);
		const TArray<UActorComponent*> Components = OwnedComponents.Array();
		for (UActorComponent* Component : Components)
		{
			World->GetTimerManager().ClearAllTimersForObject(Component);
		}
	}
	RegisterAllActorTickFunctions(false, true);
	bActorInitialized = false;
}

bool AActor::Destroy(bool bNetForce, bool bShouldModifyLevel)
{
	// Repeated calls succeed without starting a second destruction.
	if (IsPendingKillPending())
	{
		return true;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		UE_LOG(LogTemp, Warning, TEXT("Destroying %s, which is in no world: it is only marked as garbage."), *GetFullName());
		// Without a world there is no EndPlay and no OnDestroyed broadcast, only the flag and the
		// garbage marks.
		bActorIsBeingDestroyed = true;
		MarkComponentsAsGarbage();
		MarkAsGarbage();
		return true;
	}
	return World->DestroyActor(this, bNetForce, bShouldModifyLevel);
}

void AActor::K2_DestroyActor()
{
	Destroy();
}

bool AActor::IsPendingKillPending() const
{
	return bActorIsBeingDestroyed || !IsValid(this);
}

void AActor::Destroyed()
{
	// Play ends before OnDestroyed is sent, so its listeners see an actor that no longer ticks.
	RouteEndPlay(EEndPlayReason::Destroyed);
	OnDestroyed.Broadcast(this);
}

void AActor::SetLifeSpan(float InLifespan)
{
	UWorld* World = GetWorld();
	if (!World || IsTemplate())
	{
		// No timer can run here, so the value is kept for BeginPlay to start. In a world the call
		// changes the timer and leaves InitialLifeSpan alone.
		InitialLifeSpan = InLifespan;
		return;
	}
	if (InLifespan > 0.0f)
	{
		World->GetTimerManager().SetTimer(TimerHandle_LifeSpanExpired, this, &AActor::DestroyFromLifeSpan, InLifespan);
	}
	else
	{
		// Zero or a negative span cancels a countdown: SetLifeSpan(5) followed by SetLifeSpan(0)
		// leaves the actor without a limit.
		World->GetTimerManager().ClearTimer(TimerHandle_LifeSpanExpired);
	}
}

float AActor::GetLifeSpan() const
{
	UWorld* World = GetWorld();
	const float Remaining = World ? World->GetTimerManager().GetTimerRemaining(TimerHandle_LifeSpanExpired) : -1.0f;
	// The timer manager answers -1 for a timer that is not running, so 0 here means no life span
	// is set.
	return Remaining >= 0.0f ? Remaining : 0.0f;
}

void AActor::DestroyFromLifeSpan()
{
	Destroy();
}

void AActor::BeginDestroy()
{
	UnregisterAllComponents();
	RegisterAllActorTickFunctions(false, true);
	ULevel* Level = GetLevel();
	// The level may be collected in the same pass as the actor, and its actor list is only touched
	// while the level is still reachable.
	if (Level && !Level->IsUnreachable())
	{
		Level->Actors.RemoveSingle(this);
	}
	Super::BeginDestroy();
}

UWorld* AActor::GetWorld() const
{
	const ULevel* Level = GetLevel();
	// The world is found through the level, so an actor outside any level, such as a class
	// default, has none.
	return Level ? Level->OwningWorld.Get() : nullptr;
}

ULevel* AActor::GetLevel() const
{
	return GetTypedOuter<ULevel>();
}

UGameInstance* AActor::GetGameInstance() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameInstance() : nullptr;
}

FTimerManager& AActor::GetWorldTimerManager() const
{
	UWorld* World = GetWorld();
	// Returns a reference either way; timers set on the placeholder do not carry over when the
	// actor later enters a world.
	return World ? World->GetTimerManager() : OrphanTimerManager();
}

AWorldSettings* AActor::GetWorldSettings() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetWorldSettings(false, false) : nullptr;
}

// ---- Network role ----

void AActor::SetReplicates(bool bInReplicates)
{
	bReplicates = bInReplicates;
	if (Role == ROLE_Authority)
	{
		// Only a RemoteRole of ROLE_None is raised, so an autonomous proxy stays autonomous when
		// replication is switched on again.
		if (bReplicates && RemoteRole == ROLE_None)
		{
			RemoteRole = ROLE_SimulatedProxy;
		}
		else if (!bReplicates)
		{
			RemoteRole = ROLE_None;
		}
	}
}

void AActor::SetAutonomousProxy(bool bInAutonomousProxy, bool bAllowForcePropertyCompare)
{
	// Has no effect until the actor replicates, so SetReplicates must come first.
	if (bReplicates)
	{
		RemoteRole = bInAutonomousProxy ? ROLE_AutonomousProxy : ROLE_SimulatedProxy;
	}
}

ENetMode AActor::GetNetMode() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetNetMode() : NM_Standalone;
}

void AActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// A property takes part in replication only if it is listed here.
	DOREPLIFETIME(AActor, bReplicateMovement);
	DOREPLIFETIME(AActor, Role);
	DOREPLIFETIME(AActor, RemoteRole);
	DOREPLIFETIME(AActor, Owner);
	DOREPLIFETIME(AActor, bHidden);
	DOREPLIFETIME(AActor, bCanBeDamaged);
	DOREPLIFETIME(AActor, Instigator);
}

// ---- Owner, instigator, tags, visibility ----

void AActor::SetOwner(AActor* NewOwner)
{
	if (NewOwner == Owner)
	{
		return;
	}
	// An owner chain may not loop back to this actor.
	for (const AActor* Test = NewOwner; Test; Test = Test->Owner)
	{
		// If A already owns B, making B the owner of A walks from B to A and is refused; otherwise
		// the walk in IsOwnedBy would never end. A null owner skips the loop and clears the
		// ownership.
		if (Test == this)
		{
			UE_LOG(LogTemp, Warning, TEXT("SetOwner: %s would own itself through %s; the owner is not changed."), *GetName(),
				*NewOwner->GetName());
			return;
		}
	}
	Owner = NewOwner;
}

bool AActor::IsOwnedBy(const AActor* TestOwner) const
{
	// The walk starts at the actor itself, so an actor counts as owned by itself; a null TestOwner
	// gives false.
	for (const AActor* Arg = this; Arg; Arg = Arg->Owner)
	{
		if (Arg == TestOwner)
		{
			return true;
		}
	}
	return false;
}

AController* AActor::GetInstigatorController() const
{
	return Instigator ? Instigator->GetController() : nullptr;
}

bool AActor::ActorHasTag(FName Tag) const
{
	// NAME_None never matches, even if it is among the tags.
	return Tag != NAME_None && Tags.Contains(Tag);
}

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
	bHidden = bNewHidden;
}

// ---- Components ----

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
	if (NewRootComponent && NewRootComponent->GetOwner() != this)
	{
		UE_LOG(LogTemp, Warning, TEXT("SetRootComponent: %s belongs to another actor than %s."), *NewRootComponent->GetName(), *GetName());
		return false;
	}
	// Null is accepted and leaves the actor without a root. The old root stays an owned component.
	RootComponent = NewRootComponent;
	return true;
}

void AActor::GetComponents(TSubclassOf<UActorComponent> ComponentClass, TArray<UActorComponent*>& OutComponents) const
{
	// Emptied before the class check, so a null class gives an empty result and not the caller's
	// old entries.
	OutComponents.Reset();
	UClass* Class = ComponentClass.Get();
	if (!Class)
	{
		return;
	}
	for (UActorComponent* Component : OwnedComponents)
	{
		if (Component->IsA(Class))
		{
			OutComponents.Add(Component);
		}
	}
}

UActorComponent* AActor::FindComponentByClass(const TSubclassOf<UActorComponent> ComponentClass) const
{
	UClass* Class = ComponentClass.Get();
	if (!Class)
	{
		return nullptr;
	}
	for (UActorComponent* Component : OwnedComponents)
	{
		if (Component->IsA(Class))
		{
			// With several matches, the first in the set's own order wins.
			return Component;
		}
	}
	return nullptr;
}

TArray<UActorComponent*> AActor::GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const
{
	TArray<UActorComponent*> Found;
	GetComponents(ComponentClass, Found);
	return Found.FilterByPredicate([Tag](const UActorComponent* Component) { return Component->ComponentHasTag(Tag); });
}

void AActor::AddInstanceComponent(UActorComponent* Component)
{
	if (!Component)
	{
		return;
	}
	Component->CreationMethod = EComponentCreationMethod::Instance;
	// Adding the same component again leaves one entry here and one in the owned set.
	InstanceComponents.AddUnique(Component);
	AddOwnedComponent(Component);
}

void AActor::RemoveInstanceComponent(UActorComponent* Component)
{
	// The component stays owned and registered; only its listing as an instance component ends.
	InstanceComponents.Remove(Component);
}

void AActor::ClearInstanceComponents(bool bDestroyComponents)
{
	// The list is copied and emptied first, because destroying a component can reach
	// RemoveOwnedComponent, which edits the same list. Without bDestroyComponents the components
	// remain owned.
	const TArray<TObjectPtr<UActorComponent>> Components = InstanceComponents;
	InstanceComponents.Reset();
	if (bDestroyComponents)
	{
		for (UActorComponent* Component : Components)
		{
			if (Component)
			{
				Component->DestroyComponent();
			}
		}
	}
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
	// Null and components of another owner are ignored, so the set holds only this actor's own.
	if (Component && Component->GetOwner() == this)
	{
		OwnedComponents.Add(Component);
	}
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
	OwnedComponents.Remove(Component);
	InstanceComponents.Remove(Component);
}

void AActor::RegisterAllComponents()
{
	PreRegisterAllComponents();
	// Taken after PreRegisterAllComponents, so components added there are included, while those
	// created during the loop are not visited by it.
	const TArray<UActorComponent*> Components = ComponentsRootFirst(OwnedComponents, RootComponent);
	for (UActorComponent* Component : Components)
	{
		// Checked at each turn, since registering one component may already have registered or
		// destroyed another.
		if (Component->bAutoRegister && !Component->IsRegistered() && IsValid(Component))
		{
			Component->RegisterComponent();
		}
	}
	bHasRegisteredAllComponents = true;
	PostRegisterAllComponents();
}

void AActor::UnregisterAllComponents(bool bForReregister)
{
	// Copied, because unregistering can run code that changes the owned set.
	const TArray<UActorComponent*> Components = OwnedComponents.Array();
	for (UActorComponent* Component : Components)
	{
		if (Component->IsRegistered())
		{
			Component->UnregisterComponent();
		}
	}
	bHasRegisteredAllComponents = false;
}

void AActor::UpdateComponentTransforms()
{
	if (RootComponent)
	{
		RootComponent->UpdateComponentToWorld();
	}
}

void AActor::MarkComponentsAsGarbage()
{
	for (UActorComponent* Component : OwnedComponents)
	{
		Component->MarkAsGarbage();
	}
}

void AActor::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	AActor* This = static_cast<AActor*>(InThis);
	// Components marked as garbage are freed by this collection; the set must not keep pointers to them.
	TArray<UActorComponent*> Freed;
	for (UActorComponent* Component : This->OwnedComponents)
	{
		// The collector clears the reference it is given when the object is to be freed. It gets a
		// local copy, because changing an element inside the set would break its hashing.
		UObject* Reference = Component;
		Collector.HandleObjectReference(Reference, This);
		if (!Reference)
		{
			Freed.Add(Component);
		}
	}
	// Removal waits until the walk is over, as the set must not change while it is iterated.
	for (UActorComponent* Component : Freed)
	{
		This->OwnedComponents.Remove(Component);
	}
	Super::AddReferencedObjects(InThis, Collector);
}

// ---- Transform ----

FVector AActor::GetActorLocation() const
{
	// Without a root, the getters answer as if the actor stood at the world origin, unrotated and
	// at scale 1.
	return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

FRotator AActor::GetActorRotation() const
{
	return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

FQuat AActor::GetActorQuat() const
{
	return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity;
}

FVector AActor::GetActorScale3D() const
{
	return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

FTransform AActor::GetActorTransform() const
{
	return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

FVector AActor::GetActorForwardVector() const
{
	return RootComponent ? RootComponent->GetForwardVector() : FVector::ForwardVector;
}

FVector AActor::GetActorRightVector() const
{
	return RootComponent ? RootComponent->GetRightVector() : FVector::RightVector;
}

FVector AActor::GetActorUpVector() const
{
	return RootComponent ? RootComponent->GetUpVector() : FVector::UpVector;
}

bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	// MoveComponent takes an offset: going from (100, 0, 0) to (150, 0, 0) passes (50, 0, 0), with
	// the current rotation handed back so that it stays.
	const FVector Delta = NewLocation - GetActorLocation();
	return RootComponent->MoveComponent(Delta, GetActorQuat(), bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport)
{
	return SetActorRotation(NewRotation.Quaternion(), Teleport);
}

bool AActor::SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	// Turns in place, without a sweep, so nothing in the way is looked for.
	return RootComponent->MoveComponent(FVector::ZeroVector, NewRotation, false, nullptr, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	return SetActorLocationAndRotation(NewLocation, NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	const FVector Delta = NewLocation - GetActorLocation();
	return RootComponent->MoveComponent(Delta, NewRotation, bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	const FVector Delta = NewTransform.GetLocation() - GetActorLocation();
	// When the move reports failure, the scale is left as it was.
	if (!RootComponent->MoveComponent(Delta, NewTransform.GetRotation(), bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport))
	{
		return false;
	}
	RootComponent->SetWorldScale3D(NewTransform.GetScale3D());
	return true;
}

void AActor::SetActorScale3D(const FVector& NewScale3D)
{
	if (RootComponent)
	{
		RootComponent->SetWorldScale3D(NewScale3D);
	}
}

void AActor::SetActorRelativeLocation(const FVector& NewRelativeLocation, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (RootComponent)
	{
		// Relative to whatever the root is attached to; for an unattached root this is the same as
		// world space.
		RootComponent->SetRelativeLocation(NewRelativeLocation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::SetActorRelativeRotation(const FRotator& NewRelativeRotation, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (RootComponent)
	{
		RootComponent->SetRelativeRotation(NewRelativeRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::SetActorRelativeScale3D(const FVector& NewRelativeScale)
{
	if (RootComponent)
	{
		RootComponent->SetRelativeScale3D(NewRelativeScale);
	}
}

void AActor::SetActorRelativeTransform(const FTransform& NewRelativeTransform, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (RootComponent)
	{
		RootComponent->SetRelativeTransform(NewRelativeTransform, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorWorldOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent)
	{
		// The offset follows the world axes, whichever way the actor faces.
		RootComponent->AddWorldOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorWorldRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent)
	{
		RootComponent->AddWorldRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorLocalOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent)
	{
		// The offset follows the root's own axes: with a yaw of 90 degrees, (10, 0, 0) moves the
		// actor 10 along world Y.
		RootComponent->AddLocalOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorLocalRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent)
	{
		RootComponent->AddLocalRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

bool AActor::TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest, bool bNoCheck)
{
	if (!RootComponent)
	{
		return false;
	}
	FVector NewLocation = DestLocation;
	UWorld* World = GetWorld();
	// The world may adjust NewLocation to a spot where the actor fits, so the actor can arrive
	// somewhere other than DestLocation. With bNoCheck, or without a world, the destination is
	// taken as given.
	if (!bNoCheck && World && !World->FindTeleportSpot(this, NewLocation, DestRotation))
	{
		return false;
	}
	// A test reports whether the teleport would work, but neither moves the actor nor returns the
	// adjusted spot.
	if (!bIsATest)
	{
		SetActorLocationAndRotation(NewLocation, DestRotation, false, nullptr, ETeleportType::TeleportPhysics);
	}
	return true;
}

float AActor::GetDistanceTo(const AActor* OtherActor) const
{
	// A null actor gives 0, just like an actor at the same place, so callers that care must check
	// first. Between (0, 0, 0) and (3, 4, 12) this gives 13.
	return OtherActor ? static_cast<float>(FVector::Dist(GetActorLocation(), OtherActor->GetActorLocation())) : 0.0f;
}

float AActor::GetSquaredDistanceTo(const AActor* OtherActor) const
{
	// Spares the square root when distances are only compared: the same two points give 169, to be
	// held against a squared limit.
	return OtherActor ? static_cast<float>(FVector::DistSquared(GetActorLocation(), OtherActor->GetActorLocation())) : 0.0f;
}

float AActor::GetHorizontalDistanceTo(const AActor* OtherActor) const
{
	// Height is ignored, so the same two points give 5.
	return OtherActor ? static_cast<float>(FVector::Dist2D(GetActorLocation(), OtherActor->GetActorLocation())) : 0.0f;
}

FVector AActor::GetVelocity() const
{
	return RootComponent ? RootComponent->GetComponentVelocity() : FVector::ZeroVector;
}

void AActor::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetActorLocation();
	OutRotation = GetActorRotation();
}

FBox AActor::GetComponentsBoundingBox(bool bNonColliding, bool bIncludeFromChildActors) const
{
	// Starts as an invalid, empty box that the first added box replaces; with no matching
	// primitive it is returned that way.
	FBox Box(ForceInit);
	for (const UActorComponent* Component : OwnedComponents)
	{
		const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
		// Unregistered primitives are skipped because their bounds may be out of date.
		if (Primitive && Primitive->IsRegistered() && (bNonColliding || Primitive->IsCollisionEnabled()))
		{
			Box += Primitive->Bounds.GetBox();
		}
	}
	return Box;
}

void AActor::CalcCamera(float DeltaTime, FMinimalViewInfo& OutResult)
{
	// Every camera manager asks each frame: the components are walked in place, with no list of cameras made.
	for (UActorComponent* Component : GetComponents())
	{
		// The first active camera found decides the view; inactive ones are passed over, so
		// switching cameras means deactivating the old one.
		if (UCameraComponent* Camera = Cast<UCameraComponent>(Component); Camera && Camera->IsActive())
		{
			Camera->GetCameraView(DeltaTime, OutResult);
			return;
		}
	}
	// Without an active camera only location and rotation are filled in; the other view settings
	// keep the caller's values.
	GetActorEyesViewPoint(OutResult.Location, OutResult.Rotation);
}
