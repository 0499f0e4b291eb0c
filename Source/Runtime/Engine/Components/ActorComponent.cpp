/*
 * Takes a component through registration, activation, play and destruction, and ties its tick to
 * those states. The owner is the actor the component was created inside, and its world is used
 * before WorldPrivate matters, which is set only for a component without owner. Registering comes
 * first, since the tick is refused to an unregistered component; one that joins an actor already
 * in play is then activated, initialized and begun at once. Destruction runs the steps backwards
 * and ends by marking the object as garbage.
 */
#include "Engine/Components/ActorComponent.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/Level.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"

UActorComponent::UActorComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// A subclass opts in to ticking by setting bCanEverTick; the tick group and the enabled start
	// matter only then.
	PrimaryComponentTick.TickGroup = TG_DuringPhysics;
	PrimaryComponentTick.bCanEverTick = false;
	PrimaryComponentTick.bStartWithTickEnabled = true;
	OwnerPrivate = GetTypedOuter<AActor>();
}

void UActorComponent::PostInitProperties()
{
	Super::PostInitProperties();
	// Components made at run time belong to their actor from the start, so GetComponents finds them at once.
	if (OwnerPrivate)
	{
		OwnerPrivate->AddOwnedComponent(this);
	}
}

UWorld* UActorComponent::GetWorld() const
{
	if (WorldPrivate)
	{
		return WorldPrivate;
	}
	return OwnerPrivate ? OwnerPrivate->GetWorld() : nullptr;
}

ENetMode UActorComponent::GetNetMode() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetNetMode() : NM_Standalone;
}

ENetRole UActorComponent::GetOwnerRole() const
{
	return OwnerPrivate ? OwnerPrivate->GetLocalRole() : ROLE_Authority;
}

// Without an owner the role counts as authority, so such a component is never simulating.
bool UActorComponent::IsNetSimulating() const
{
	return GetIsReplicated() && GetOwnerRole() != ROLE_Authority;
}

// ---- Registration ----

void UActorComponent::RegisterComponent()
{
	UWorld* World = OwnerPrivate ? OwnerPrivate->GetWorld() : GetWorld();
	if (!World)
	{
		UE_LOG(LogTemp, Warning, TEXT("RegisterComponent: %s has no world to register in."), *GetPathName());
		return;
	}
	RegisterComponentWithWorld(World);
}

void UActorComponent::RegisterComponentWithWorld(UWorld* InWorld)
{
	// Registering twice does nothing, and templates stay out of any world.
	if (bRegistered || !InWorld || !IsValid(this) || IsTemplate())
	{
		return;
	}
	if (OwnerPrivate && OwnerPrivate->GetWorld() != InWorld)
	{
		UE_LOG(LogTemp, Warning, TEXT("RegisterComponent: %s belongs to an actor of another world."), *GetPathName());
		return;
	}
	if (!OwnerPrivate)
	{
		// With an owner the world is looked up through it each time, so no copy is kept that could
		// go stale.
		WorldPrivate = InWorld;
	}
	// Set before the events, because RegisterComponentTickFunctions does nothing for an
	// unregistered component and OnRegister may call it.
	bRegistered = true;
	ExecuteRegisterEvents();

	// A component that joins an actor already in play catches up with its owner.
	if (OwnerPrivate && OwnerPrivate->IsActorInitialized())
	{
		if (bAutoActivate && !bIsActive)
		{
			Activate(true);
		}
		if (bWantsInitializeComponent && !bHasBeenInitialized)
		{
			InitializeComponent();
		}
	}
	// Unregistering took the tick away; a component registered again in play gets it back.
	if (OwnerPrivate && (OwnerPrivate->HasActorBegunPlay() || OwnerPrivate->IsActorBeginningPlay()))
	{
		RegisterComponentTickFunctions(true);
		// Unregistering leaves bHasBegunPlay set, so a component registered again does not begin
		// play a second time.
		if (!bHasBegunPlay)
		{
			BeginPlay();
		}
	}
}

void UActorComponent::ExecuteRegisterEvents()
{
	OnRegister();
	// No actor will activate a component without owner later, so it happens here.
	if (!OwnerPrivate && bAutoActivate && !bIsActive)
	{
		Activate(true);
	}
}

void UActorComponent::UnregisterComponent()
{
	if (!bRegistered)
	{
		return;
	}
	// The events run while the flag and the world are still set, so an OnUnregister override can
	// use both.
	ExecuteUnregisterEvents();
	bRegistered = false;
	WorldPrivate = nullptr;
}

void UActorComponent::ExecuteUnregisterEvents()
{
	RegisterComponentTickFunctions(false);
	OnUnregister();
}

void UActorComponent::ReregisterComponent()
{
	if (!bRegistered)
	{
		return;
	}
	// Unlike UnregisterComponent, this does not clear WorldPrivate, and the world is taken before
	// the events so that the component returns to the same one.
	UWorld* World = GetWorld();
	ExecuteUnregisterEvents();
	bRegistered = false;
	RegisterComponentWithWorld(World);
}

void UActorComponent::OnRegister()
{
}

void UActorComponent::OnUnregister()
{
}

void UActorComponent::RegisterComponentTickFunctions(bool bRegister)
{
	if (!bRegister)
	{
		PrimaryComponentTick.UnRegisterTickFunction();
		return;
	}
	UWorld* World = GetWorld();
	if (!PrimaryComponentTick.bCanEverTick || !bRegistered || !World)
	{
		return;
	}
	PrimaryComponentTick.Target = this;
	PrimaryComponentTick.RegisterTickFunction(World->PersistentLevel);
}

void FActorComponentTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
	// The target may have been unregistered or destroyed since the tick was set up; its tick is
	// then skipped.
	if (Target && IsValid(Target) && Target->IsRegistered() && !Target->IsBeingDestroyed())
	{
		const AActor* Owner = Target->GetOwner();
		// The owner's dilation scales the step: at 0.5, a frame of 0.02 seconds reaches
		// TickComponent as 0.01.
		const float Dilation = Owner ? Owner->CustomTimeDilation : 1.0f;
		Target->TickComponent(DeltaTime * Dilation, TickType, this);
	}
}

FString FActorComponentTickFunction::DiagnosticMessage() const
{
	return Target ? Target->GetFullName() + TEXT("[TickComponent]") : FString(TEXT("[TickComponent of no component]"));
}

// ---- Life cycle ----

void UActorComponent::InitializeComponent()
{
	bHasBeenInitialized = true;
}

void UActorComponent::UninitializeComponent()
{
	bHasBeenInitialized = false;
}

void UActorComponent::BeginPlay()
{
	bHasBegunPlay = true;
}

void UActorComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	bHasBegunPlay = false;
	if (UWorld* World = GetWorld())
	{
		// Timers bound to this component would otherwise outlast its play.
		World->GetTimerManager().ClearAllTimersForObject(this);
	}
}

void UActorComponent::OnComponentCreated()
{
}

void UActorComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	if (bIsActive)
	{
		Deactivate();
	}
}

void UActorComponent::DestroyComponent(bool bPromoteChildren)
{
	if (bIsBeingDestroyed)
	{
		return;
	}
	// Set before the steps below, so a DestroyComponent call made from one of their overrides
	// returns at once.
	bIsBeingDestroyed = true;
	if (bHasBegunPlay)
	{
		// Play must end before unregistering: EndPlay needs the world to clear timers, and for a
		// component without owner UnregisterComponent drops it.
		EndPlay(EEndPlayReason::Destroyed);
	}
	if (bHasBeenInitialized)
	{
		UninitializeComponent();
	}
	UnregisterComponent();
	OnComponentDestroyed(false);
	if (OwnerPrivate)
	{
		OwnerPrivate->RemoveOwnedComponent(this);
		// The actor must not keep a destroyed component as its root.
		if (OwnerPrivate->GetRootComponent() == this)
		{
			OwnerPrivate->SetRootComponent(nullptr);
		}
	}
	MarkAsGarbage();
}

void UActorComponent::BeginDestroy()
{
	// Reached still registered when DestroyComponent was not called first; this path unregisters
	// but does not call EndPlay itself.
	if (bRegistered)
	{
		ExecuteUnregisterEvents();
		bRegistered = false;
	}
	RegisterComponentTickFunctions(false);
	Super::BeginDestroy();
}

// ---- Activation ----

bool UActorComponent::ShouldActivate() const
{
	return !bIsActive;
}

void UActorComponent::Activate(bool bReset)
{
	// With bReset an already active component passes too, which turns its tick back on if it had
	// been disabled separately.
	if (bReset || ShouldActivate())
	{
		bIsActive = true;
		SetComponentTickEnabled(true);
	}
}

void UActorComponent::Deactivate()
{
	if (bIsActive)
	{
		bIsActive = false;
		SetComponentTickEnabled(false);
	}
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
	if (bNewActive)
	{
		Activate(bReset);
	}
	else
	{
		Deactivate();
	}
}

// ---- Tick ----

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
	// The tick of a template, or of a component that cannot tick, is left untouched.
	if (PrimaryComponentTick.bCanEverTick && !IsTemplate())
	{
		PrimaryComponentTick.SetTickFunctionEnable(bEnabled);
	}
}

void UActorComponent::SetComponentTickInterval(float TickInterval)
{
	PrimaryComponentTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

void UActorComponent::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	if (PrerequisiteActor && PrimaryComponentTick.bCanEverTick && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
	{
		PrimaryComponentTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void UActorComponent::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	// A tick waiting for itself could never start, so the component is refused as its own
	// prerequisite. Both sides must be able to tick.
	if (PrerequisiteComponent && PrerequisiteComponent != this && PrimaryComponentTick.bCanEverTick &&
		PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
	{
		PrimaryComponentTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}
