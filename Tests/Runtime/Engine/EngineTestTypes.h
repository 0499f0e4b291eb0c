#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameInstanceSubsystem.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Components/SceneComponent.h"

#include "EngineTestTypes.generated.h"

// One shared record of engine callbacks, in the order they happened ("Actor:BeginPlay", "Tick:A").
struct FEngineTestLog
{
	static TArray<FString>& Events();
	static void Add(const FString& Event) { Events().Add(Event); }
	static void Reset() { Events().Reset(); }
	// The events that start with Prefix, in order.
	static TArray<FString> With(const FString& Prefix);
};

// Records every step of a component's life into FEngineTestLog as "Component:<Step>".
UCLASS()
class UEngineTestLifeCycleComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UEngineTestLifeCycleComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void InitializeComponent() override;
	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void BeginDestroy() override;

protected:
	void OnRegister() override;
	void OnUnregister() override;
};

// Records every step of an actor's life into FEngineTestLog as "Actor:<Step>".
UCLASS()
class AEngineTestLifeCycleActor : public AActor
{
	GENERATED_BODY()

public:
	explicit AEngineTestLifeCycleActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void PostActorCreated() override;
	void OnConstruction(const FTransform& Transform) override;
	void PreInitializeComponents() override;
	void PostInitializeComponents() override;
	void Tick(float DeltaSeconds) override;
	void Destroyed() override;
	void BeginDestroy() override;

	UPROPERTY()
	TObjectPtr<UEngineTestLifeCycleComponent> Recorder;

	// Set between a deferred spawn and FinishSpawning; OnConstruction records it.
	UPROPERTY()
	int32 ConstructionValue = 0;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};

// Ticks every frame (or at its interval) and records "Tick:<Label>" with the delta it got.
UCLASS()
class AEngineTestTickActor : public AActor
{
	GENERATED_BODY()

public:
	explicit AEngineTestTickActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void Tick(float DeltaSeconds) override;

	FString Label;
	TArray<float> Deltas;
};

// A component with one socket, "Hand", 10 units forward of the component and turned 90 degrees in yaw.
UCLASS()
class UEngineTestSocketComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit UEngineTestSocketComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	static const FName HandSocket;
	static FTransform HandOffset();

	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
	bool DoesSocketExist(FName InSocketName) const override { return InSocketName == HandSocket; }
	bool HasAnySockets() const override { return true; }
};

// An actor with a plain scene root, for attachment tests.
UCLASS()
class AEngineTestSceneActor : public AActor
{
	GENERATED_BODY()

public:
	explicit AEngineTestSceneActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};

// The target of timers bound to objects.
UCLASS()
class UEngineTestTimerTarget : public UObject
{
	GENERATED_BODY()

public:
	UEngineTestTimerTarget() = default;

	void OnTimer() { ++Calls; }
	int32 Calls = 0;
};

// A movement class that characters can be given instead of the default one.
UCLASS()
class UEngineTestMovement : public UCharacterMovementComponent
{
	GENERATED_BODY()

public:
	explicit UEngineTestMovement(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};

// A character made with UEngineTestMovement through the object initializer.
UCLASS()
class AEngineTestCharacter : public ACharacter
{
	GENERATED_BODY()

public:
	explicit AEngineTestCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};

// A game mode whose players get AEngineTestCharacter pawns.
UCLASS()
class AEngineTestGameMode : public AGameModeBase
{
	GENERATED_BODY()

public:
	explicit AEngineTestGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void PostLogin(APlayerController* NewPlayer) override;
	void Logout(AController* Exiting) override;
};

// Two game instance subsystems, the second needing the first initialised before it.
UCLASS()
class UEngineTestSubsystemB : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UEngineTestSubsystemB() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
};

UCLASS()
class UEngineTestSubsystemA : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UEngineTestSubsystemA() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
};
