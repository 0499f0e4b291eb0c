/*
 * Engine callbacks are written as strings into one log shared by the whole process, so a test can
 * compare their order as plain text. The life cycle actor and component, the tick actor, the game
 * mode and the subsystems append to it from their overrides. Where an override logs before or
 * after its Super call decides how its entry falls against those the base call sets off. The log
 * outlives every world, so FEngineWorldTest::SetUp empties it before each test. The socket, scene,
 * movement and character types log nothing and supply fixed set-ups instead.
 */
#include "Runtime/Engine/EngineTestTypes.h"

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/SubsystemCollection.h"

TArray<FString>& FEngineTestLog::Events()
{
	// Built on the first call and returned by reference, so Add and Reset work on the same array
	// whichever type logs first.
	static TArray<FString> Log;
	return Log;
}

TArray<FString> FEngineTestLog::With(const FString& Prefix)
{
	// Matches the start of the text with case and returns copies, which stay valid after Reset.
	// "Tick:" finds "Tick:A" but not "Actor:Tick".
	return Events().FilterByPredicate([&Prefix](const FString& Event) { return Event.StartsWith(Prefix, ESearchCase::CaseSensitive); });
}

// ---- Life cycle ----

UEngineTestLifeCycleComponent::UEngineTestLifeCycleComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryComponentTick.bCanEverTick = true;
	// The engine calls InitializeComponent just for components that set this flag.
	bWantsInitializeComponent = true;
}

void UEngineTestLifeCycleComponent::OnRegister()
{
	Super::OnRegister();
	FEngineTestLog::Add(TEXT("Component:OnRegister"));
}

void UEngineTestLifeCycleComponent::OnUnregister()
{
	// Logged before the base call, so the entry stands ahead of the base class's own
	// unregistering.
	FEngineTestLog::Add(TEXT("Component:OnUnregister"));
	Super::OnUnregister();
}

void UEngineTestLifeCycleComponent::InitializeComponent()
{
	Super::InitializeComponent();
	FEngineTestLog::Add(TEXT("Component:InitializeComponent"));
}

void UEngineTestLifeCycleComponent::BeginPlay()
{
	Super::BeginPlay();
	FEngineTestLog::Add(TEXT("Component:BeginPlay"));
}

void UEngineTestLifeCycleComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	FEngineTestLog::Add(TEXT("Component:Tick"));
}

void UEngineTestLifeCycleComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The reason goes in as its enum number, so expected strings are built with the same cast.
	FEngineTestLog::Add(FString::Printf(TEXT("Component:EndPlay(%d)"), static_cast<int32>(EndPlayReason)));
	Super::EndPlay(EndPlayReason);
}

void UEngineTestLifeCycleComponent::BeginDestroy()
{
	// Class default objects are destroyed too, but were never part of a test's world, so they stay
	// out of the log.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		FEngineTestLog::Add(TEXT("Component:BeginDestroy"));
	}
	Super::BeginDestroy();
}

AEngineTestLifeCycleActor::AEngineTestLifeCycleActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	Recorder = CreateDefaultSubobject<UEngineTestLifeCycleComponent>(TEXT("Recorder"));
	// The class default object runs this constructor as well; without the check, the first use of
	// the class could add a second "Actor:Constructor".
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		FEngineTestLog::Add(TEXT("Actor:Constructor"));
	}
}

void AEngineTestLifeCycleActor::PostActorCreated()
{
	Super::PostActorCreated();
	FEngineTestLog::Add(TEXT("Actor:PostActorCreated"));
}

void AEngineTestLifeCycleActor::OnConstruction(const FTransform& Transform)
{
	Super::OnConstruction(Transform);
	// Reads ConstructionValue at the time of the call: a plain spawn logs
	// "Actor:OnConstruction(0)", a deferred spawn the number set before it was finished.
	FEngineTestLog::Add(FString::Printf(TEXT("Actor:OnConstruction(%d)"), ConstructionValue));
}

void AEngineTestLifeCycleActor::PreInitializeComponents()
{
	Super::PreInitializeComponents();
	FEngineTestLog::Add(TEXT("Actor:PreInitializeComponents"));
}

void AEngineTestLifeCycleActor::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	FEngineTestLog::Add(TEXT("Actor:PostInitializeComponents"));
}

void AEngineTestLifeCycleActor::BeginPlay()
{
	// Must precede Super, which begins play on the components; logged afterwards, this entry would
	// follow "Component:BeginPlay".
	FEngineTestLog::Add(TEXT("Actor:BeginPlay"));
	Super::BeginPlay();
}

void AEngineTestLifeCycleActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	FEngineTestLog::Add(TEXT("Actor:Tick"));
}

void AEngineTestLifeCycleActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Super ends play on the components, so logging first keeps the actor's entry ahead of theirs.
	FEngineTestLog::Add(FString::Printf(TEXT("Actor:EndPlay(%d)"), static_cast<int32>(EndPlayReason)));
	Super::EndPlay(EndPlayReason);
}

void AEngineTestLifeCycleActor::Destroyed()
{
	Super::Destroyed();
	FEngineTestLog::Add(TEXT("Actor:Destroyed"));
}

void AEngineTestLifeCycleActor::BeginDestroy()
{
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		FEngineTestLog::Add(TEXT("Actor:BeginDestroy"));
	}
	Super::BeginDestroy();
}

// ---- Ticks ----

AEngineTestTickActor::AEngineTestTickActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
}

void AEngineTestTickActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Kept per actor, so a test can check how often and with what delta each one ticked; the log
	// holds just the order.
	Deltas.Add(DeltaSeconds);
	FEngineTestLog::Add(TEXT("Tick:") + Label);
}

// ---- Scene ----

const FName UEngineTestSocketComponent::HandSocket(TEXT("Hand"));

UEngineTestSocketComponent::UEngineTestSocketComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

FTransform UEngineTestSocketComponent::HandOffset()
{
	return FTransform(FRotator(0.0, 90.0, 0.0), FVector(10.0, 0.0, 0.0));
}

FTransform UEngineTestSocketComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	// Other sockets and other transform spaces fall through to the base class.
	if (InSocketName == HandSocket && TransformSpace == RTS_World)
	{
		// The left transform applies first: the offset is taken in the component's space, then
		// moved to the world. A component at (100, 0, 0) with yaw 90 and scale 1 puts the hand at
		// (100, 10, 0) with yaw 180.
		return HandOffset() * GetComponentTransform();
	}
	return Super::GetSocketTransform(InSocketName, TransformSpace);
}

AEngineTestSceneActor::AEngineTestSceneActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

// ---- Game framework ----

UEngineTestMovement::UEngineTestMovement(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	MaxWalkSpeed = 123.0f;
}

// The class has to be replaced before the base constructor runs, since that is where the movement
// component is created; the constructor body would be too late.
AEngineTestCharacter::AEngineTestCharacter(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer.SetDefaultSubobjectClass<UEngineTestMovement>(ACharacter::CharacterMovementComponentName))
{
}

AEngineTestGameMode::AEngineTestGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	DefaultPawnClass = AEngineTestCharacter::StaticClass();
}

void AEngineTestGameMode::PostLogin(APlayerController* NewPlayer)
{
	FEngineTestLog::Add(TEXT("GameMode:PostLogin"));
	Super::PostLogin(NewPlayer);
}

void AEngineTestGameMode::Logout(AController* Exiting)
{
	FEngineTestLog::Add(TEXT("GameMode:Logout"));
	Super::Logout(Exiting);
}

void UEngineTestSubsystemB::Initialize(FSubsystemCollectionBase& Collection)
{
	FEngineTestLog::Add(TEXT("Subsystem:B:Initialize"));
}

void UEngineTestSubsystemB::Deinitialize()
{
	FEngineTestLog::Add(TEXT("Subsystem:B:Deinitialize"));
}

void UEngineTestSubsystemA::Initialize(FSubsystemCollectionBase& Collection)
{
	// A needs B: B initialises first although A comes first in class order.
	Collection.InitializeDependency<UEngineTestSubsystemB>();
	// Logged after the dependency call, so "Subsystem:B:Initialize" stands before this entry.
	FEngineTestLog::Add(TEXT("Subsystem:A:Initialize"));
}

void UEngineTestSubsystemA::Deinitialize()
{
	FEngineTestLog::Add(TEXT("Subsystem:A:Deinitialize"));
}
