#pragma once

#include "Core/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "Core/Set.h"
#include "CoreUObject/CoreNet.h"
#include "CoreUObject/EnumAsByte.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/ActorTickFunction.h"
#include "Engine/GameFramework/EngineTypes.h"
#include "Engine/World/TimerHandle.h"

#include "Actor.generated.h"

class UActorComponent;
class UInputComponent;
class USceneComponent;
class UPrimitiveComponent;
class UWorld;
class ULevel;
class APawn;
class AController;
class AWorldSettings;
class UGameInstance;
class FTimerManager;
class UNetConnection;
class UNetDriver;
struct FHitResult;
struct FDamageEvent;
class APlayerController;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FActorDestroyedSignature, AActor*, DestroyedActor);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorEndPlaySignature, AActor*, Actor, EEndPlayReason::Type, EndPlayReason);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorBeginOverlapSignature, AActor*, OverlappedActor, AActor*, OtherActor);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorEndOverlapSignature, AActor*, OverlappedActor, AActor*, OtherActor);

// Something placed or spawned in a world. Its life, in order: construction (default subobjects), registration of its
// components, PostActorCreated, OnConstruction, PreInitializeComponents, the components' InitializeComponent,
// PostInitializeComponents (once the world's actors are initialised), BeginPlay (once the world has begun play),
// ticks, EndPlay with its reason, Destroyed (for an explicit destroy), and BeginDestroy when the garbage collector
// frees it. Location, rotation and scale are those of its root component.
UCLASS(BlueprintType, Blueprintable)
class AActor : public UObject
{
	GENERATED_BODY()

public:
	explicit AActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// ---- Tick ----
	FActorTickFunction PrimaryActorTick;

	// Scales the delta time of this actor's own tick.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float CustomTimeDilation = 1.0f;

	// Lets the tick run between initialisation and BeginPlay (a world that has not begun play ticks nothing anyway).
	UPROPERTY()
	bool bAllowTickBeforeBeginPlay = false;

	void SetActorTickEnabled(bool bEnabled);
	bool IsActorTickEnabled() const;
	void SetActorTickInterval(float TickInterval);
	float GetActorTickInterval() const;
	void SetTickGroup(ETickingGroup NewTickGroup);
	// This actor's tick then runs after the other actor's (or component's) tick in each frame.
	void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
	void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
	void RemoveTickPrerequisiteActor(AActor* PrerequisiteActor);
	void RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
	virtual void Tick(float DeltaSeconds);
	// Called by the tick function; runs Tick when the actor may tick.
	virtual void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction);
	virtual void RegisterActorTickFunctions(bool bRegister);
	void RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents);

	// ---- Life cycle ----
	// The steps of a spawn, in order (see UWorld::SpawnActor); FinishSpawning ends a deferred spawn.
	void PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, APawn* InInstigator, bool bRemoteOwned, bool bNoFail,
		bool bDeferConstruction, ESpawnActorCollisionHandlingMethod CollisionHandling);
	void FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform = false);
	bool IsSpawnFinished() const { return bSpawnFinished; }
	// The first overlaps of the actor's registered primitives, once its spawn is finished.
	void UpdateInitialOverlaps();
	virtual void PostActorCreated() {}
	// A blocking hit while this actor moved (bSelfMoved) or was run into; the actor's own reaction to it.
	virtual void NotifyHit(UPrimitiveComponent* MyComp, AActor* Other, UPrimitiveComponent* OtherComp, bool bSelfMoved,
		FVector HitLocation, FVector HitNormal, FVector NormalImpulse, const FHitResult& Hit) {}
	virtual void OnConstruction(const FTransform& Transform) {}
	virtual void PreInitializeComponents();
	virtual void PostInitializeComponents();
	// After construction: in a world whose actors are initialised, runs the initialisation and, once the world has
	// begun play, BeginPlay.
	void PostActorConstruction();
	// PreInitializeComponents, the components' activation and InitializeComponent, PostInitializeComponents: once.
	// InitializeActorsForPlay runs it for the actors spawned before it.
	void RunActorInitialization();
	void InitializeComponents();
	void UninitializeComponents();
	bool IsActorInitialized() const { return bActorInitialized; }

	// Runs BeginPlay once; the world calls it when play begins, spawning calls it after that.
	void DispatchBeginPlay(bool bFromLevelStreaming = false);
	bool HasActorBegunPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay; }
	bool IsActorBeginningPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::BeginningPlay; }
	// Runs EndPlay once, for an actor that has begun play.
	void RouteEndPlay(EEndPlayReason::Type EndPlayReason);

	// Destroys the actor through its world; false when it cannot be destroyed (already being destroyed).
	bool Destroy(bool bNetForce = false, bool bShouldModifyLevel = true);
	UFUNCTION(BlueprintCallable)
	void K2_DestroyActor();
	bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }
	// Being destroyed, marked as garbage, or not valid.
	bool IsPendingKillPending() const;
	// Called by DestroyActor: ends play (EEndPlayReason::Destroyed), then notifies OnDestroyed.
	virtual void Destroyed();
	void SetLifeSpan(float InLifespan);
	float GetLifeSpan() const;
	UPROPERTY(EditDefaultsOnly)
	float InitialLifeSpan = 0.0f;

	UPROPERTY(BlueprintAssignable)
	FActorDestroyedSignature OnDestroyed;
	UPROPERTY(BlueprintAssignable)
	FActorEndPlaySignature OnEndPlay;

	// The first of this actor's components began overlapping one of Other's / the last such overlap ended. The base
	// versions broadcast OnActorBeginOverlap / OnActorEndOverlap.
	virtual void NotifyActorBeginOverlap(AActor* OtherActor);
	virtual void NotifyActorEndOverlap(AActor* OtherActor);
	UPROPERTY(BlueprintAssignable)
	FActorBeginOverlapSignature OnActorBeginOverlap;
	UPROPERTY(BlueprintAssignable)
	FActorEndOverlapSignature OnActorEndOverlap;

	void BeginDestroy() override;
	UWorld* GetWorld() const override;
	ULevel* GetLevel() const;
	UGameInstance* GetGameInstance() const;
	template <typename T>
	T* GetGameInstance() const
	{
		return Cast<T>(GetGameInstance());
	}
	FTimerManager& GetWorldTimerManager() const;
	AWorldSettings* GetWorldSettings() const;

	// ---- Network role (values only until actors replicate) ----
	ENetRole GetLocalRole() const { return Role; }
	ENetRole GetRemoteRole() const { return RemoteRole; }
	bool HasAuthority() const { return Role == ROLE_Authority; }
	void SetRole(ENetRole InRole) { Role = InRole; }
	void SetReplicates(bool bInReplicates);
	bool GetIsReplicated() const { return bReplicates; }
	void SetReplicateMovement(bool bInReplicateMovement) { bReplicateMovement = bInReplicateMovement; }
	bool IsReplicatingMovement() const { return bReplicateMovement; }
	// A client received the root's replicated location, rotation and velocity; by default the root goes there at once
	// (a predicting or smoothing subclass decides otherwise).
	virtual void PostNetReceiveLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, const FVector& NewVelocity);
	void SetAutonomousProxy(bool bInAutonomousProxy, bool bAllowForcePropertyCompare = true);
	// Asks the net driver to consider this actor for replication at its next flush, whatever its update frequency.
	void ForceNetUpdate();
	// How often per second the net driver considers the actor for replication.
	void SetNetUpdateFrequency(float Frequency) { NetUpdateFrequency = Frequency; }
	float GetNetUpdateFrequency() const { return NetUpdateFrequency; }
	// Beyond this distance (squared) from a player's view the actor is not relevant to that player.
	float GetNetCullDistanceSquared() const { return NetCullDistanceSquared; }
	ENetMode GetNetMode() const;
	bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }
	bool IsSupportedForNetworking() const override { return true; }
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	// Remote calls: with a net driver, Server calls go from the owning client to the server, Client calls from the
	// server to the owning client, multicasts to every client the actor is relevant to; without one they run here.
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) override;
	UNetDriver* GetNetDriver() const;
	// The connection of the player controller this actor belongs to (through its owners), if any.
	UNetConnection* GetNetConnection() const;

	UFUNCTION()
	virtual void OnRep_Owner() {}
	UFUNCTION()
	virtual void OnRep_Instigator() {}

	// ---- Owner, instigator, tags, visibility ----
	virtual void SetOwner(AActor* NewOwner);
	AActor* GetOwner() const { return Owner; }
	template <typename T>
	T* GetOwner() const
	{
		return Cast<T>(GetOwner());
	}
	bool IsOwnedBy(const AActor* TestOwner) const;
	APawn* GetInstigator() const { return Instigator; }
	template <typename T>
	T* GetInstigator() const
	{
		return Cast<T>(GetInstigator());
	}
	void SetInstigator(APawn* InInstigator) { Instigator = InInstigator; }
	AController* GetInstigatorController() const;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TArray<FName> Tags;
	bool ActorHasTag(FName Tag) const;

	UFUNCTION(BlueprintCallable)
	virtual void SetActorHiddenInGame(bool bNewHidden);
	bool IsHidden() const { return bHidden; }
	void SetHidden(bool bInHidden) { bHidden = bInHidden; }

	// As a view target, the actor is seen through its first active camera component rather than from its eyes.
	UPROPERTY(EditAnywhere)
	bool bFindCameraComponentWhenViewTarget = false;

	// ---- Components ----
	USceneComponent* GetRootComponent() const { return RootComponent; }
	UFUNCTION(BlueprintCallable)
	USceneComponent* K2_GetRootComponent() const { return RootComponent; }
	// False when the component belongs to another actor.
	bool SetRootComponent(USceneComponent* NewRootComponent);

	// Every component this actor owns (default subobjects, components made with this actor as outer), in creation order.
	template <typename T>
	void GetComponents(TArray<T*>& OutComponents, bool bIncludeFromChildActors = false) const
	{
		OutComponents.Reset();
		for (UActorComponent* Component : OwnedComponents)
		{
			if (T* Typed = Cast<T>(Component))
			{
				OutComponents.Add(Typed);
			}
		}
	}
	void GetComponents(TSubclassOf<UActorComponent> ComponentClass, TArray<UActorComponent*>& OutComponents) const;
	const TSet<UActorComponent*>& GetComponents() const { return OwnedComponents; }
	UActorComponent* FindComponentByClass(const TSubclassOf<UActorComponent> ComponentClass) const;
	template <typename T>
	T* FindComponentByClass() const
	{
		return static_cast<T*>(FindComponentByClass(T::StaticClass()));
	}
	UActorComponent* GetComponentByClass(TSubclassOf<UActorComponent> ComponentClass) const { return FindComponentByClass(ComponentClass); }
	TArray<UActorComponent*> GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const;
	template <typename T>
	T* FindComponentByTag(FName Tag) const
	{
		const TArray<UActorComponent*> Found = GetComponentsByTag(T::StaticClass(), Tag);
		return Found.IsEmpty() ? nullptr : static_cast<T*>(Found[0]);
	}

	// Components made at run time that the actor should keep as its own (saved and listed as instance components).
	void AddInstanceComponent(UActorComponent* Component);
	void RemoveInstanceComponent(UActorComponent* Component);
	void ClearInstanceComponents(bool bDestroyComponents);
	const TArray<TObjectPtr<UActorComponent>>& GetInstanceComponents() const { return InstanceComponents; }

	// Called by components as they are made and destroyed.
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);

	void RegisterAllComponents();
	void UnregisterAllComponents(bool bForReregister = false);
	virtual void PreRegisterAllComponents() {}
	virtual void PostRegisterAllComponents() {}
	bool HasActorRegisteredAllComponents() const { return bHasRegisteredAllComponents; }
	void UpdateComponentTransforms();
	// Marks every owned component as garbage (the actor is being destroyed).
	void MarkComponentsAsGarbage();

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	// ---- Transform ----
	FVector GetActorLocation() const;
	FRotator GetActorRotation() const;
	FQuat GetActorQuat() const;
	FVector GetActorScale3D() const;
	FTransform GetActorTransform() const;
	FVector GetActorForwardVector() const;
	FVector GetActorRightVector() const;
	FVector GetActorUpVector() const;

	// The setters move the root component and return false without one (or when the move is refused). bSweep asks
	// for the move to stop at blocking geometry once collision exists; a teleport moves without carrying velocity.
	bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	bool SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport = ETeleportType::None);
	bool SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport = ETeleportType::None);
	bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	bool SetActorLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetActorScale3D(const FVector& NewScale3D);
	void SetActorRelativeLocation(const FVector& NewRelativeLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetActorRelativeRotation(const FRotator& NewRelativeRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetActorRelativeScale3D(const FVector& NewRelativeScale);
	void SetActorRelativeTransform(const FTransform& NewRelativeTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddActorWorldOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddActorWorldRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddActorLocalOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddActorLocalRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	// Moves the actor as a teleport; with bIsATest only tells whether it could. Spots blocked by geometry are a
	// matter of collision, which decides nothing yet.
	virtual bool TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest = false, bool bNoCheck = false);

	float GetDistanceTo(const AActor* OtherActor) const;
	float GetSquaredDistanceTo(const AActor* OtherActor) const;
	float GetHorizontalDistanceTo(const AActor* OtherActor) const;
	virtual FVector GetVelocity() const;
	// Where the actor looks from: its location and rotation (pawns look from their eyes).
	virtual void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
	// The view of a camera looking through this actor: its first active camera component's, else its eyes'.
	virtual void CalcCamera(float DeltaTime, struct FMinimalViewInfo& OutResult);
	// The box around the bounds of its registered primitive components, those without collision only with
	// bNonColliding (not valid without any).
	virtual FBox GetComponentsBoundingBox(bool bNonColliding = false, bool bIncludeFromChildActors = false) const;

	// ---- Damage, noise and collision (ActorGameplay.cpp) ----
	// Takes damage from an instigating controller through a causing actor; returns the damage actually taken. The
	// base takes none unless the actor can be damaged, and then all of it.
	virtual float TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator, AActor* DamageCauser);
	bool CanBeDamaged() const { return bCanBeDamaged; }
	void SetCanBeDamaged(bool bInCanBeDamaged) { bCanBeDamaged = bInCanBeDamaged; }
	// A noise others may hear: Loudness at NoiseLocation (the actor's own location when zero), heard within MaxRange
	// (0: no limit), made by NoiseInstigator (this actor's instigator when null). The instigator's noise emitter
	// records it and every noise listener is told.
	void MakeNoise(float Loudness = 1.0f, APawn* NoiseInstigator = nullptr, FVector NoiseLocation = FVector::ZeroVector, float MaxRange = 0.0f,
		FName Tag = NAME_None);
	// Turns the collision of every primitive of the actor off (or back to what each component asks for).
	void SetActorEnableCollision(bool bNewActorEnableCollision);
	bool GetActorEnableCollision() const { return bActorEnableCollision; }

	// ---- Input ----
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAutoReceiveInput::Type> AutoReceiveInput = EAutoReceiveInput::Disabled;
	// While disabled, the actor's input component is left out of its player's input.
	virtual void EnableInput(APlayerController* PlayerController);
	virtual void DisableInput(APlayerController* PlayerController);
	bool InputEnabled() const { return bInputEnabled; }
	// The actor's input bindings, when it takes input (a pawn possessed by a local player does).
	UPROPERTY(Transient)
	TObjectPtr<UInputComponent> InputComponent;

	// ---- Spawning ----
	UPROPERTY(EditDefaultsOnly)
	ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;

protected:
	virtual void BeginPlay();
	virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);

	UPROPERTY(EditDefaultsOnly, BlueprintReadOnly)
	bool bReplicates = false;
	UPROPERTY(ReplicatedUsing = OnRep_ReplicateMovement)
	bool bReplicateMovement = false;
	UPROPERTY(EditDefaultsOnly)
	bool bAlwaysRelevant = false;
	UPROPERTY(EditDefaultsOnly)
	bool bOnlyRelevantToOwner = false;
	UPROPERTY(EditDefaultsOnly)
	bool bNetLoadOnClient = true;
	UPROPERTY(EditDefaultsOnly)
	float NetCullDistanceSquared = 225000000.0f;
	UPROPERTY(EditDefaultsOnly)
	float NetUpdateFrequency = 100.0f;
	// How much the actor counts against others when a connection's rate cap cannot carry every update.
	UPROPERTY(EditDefaultsOnly)
	float NetPriority = 1.0f;
	UPROPERTY(Replicated)
	bool bCanBeDamaged = true;

	UFUNCTION()
	virtual void OnRep_ReplicateMovement() {}

	UPROPERTY(BlueprintReadOnly)
	TObjectPtr<USceneComponent> RootComponent;

	UPROPERTY(Transient)
	TArray<TObjectPtr<UActorComponent>> InstanceComponents;

private:
	enum class EActorBeginPlayState : uint8
	{
		HasNotBegunPlay,
		BeginningPlay,
		HasBegunPlay,
	};

	void ApplySpawnTransform(const FTransform& SpawnTransform);
	void DestroyFromLifeSpan();

	UPROPERTY(Replicated)
	TEnumAsByte<ENetRole> RemoteRole = ROLE_None;
	UPROPERTY(Replicated)
	TEnumAsByte<ENetRole> Role = ROLE_Authority;
	UPROPERTY(ReplicatedUsing = OnRep_Owner)
	TObjectPtr<AActor> Owner;
	UPROPERTY(ReplicatedUsing = OnRep_Instigator)
	TObjectPtr<APawn> Instigator;
	UPROPERTY(Replicated)
	bool bHidden = false;

	TSet<UActorComponent*> OwnedComponents;
	EActorBeginPlayState ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
	bool bActorInitialized = false;
	bool bActorIsBeingDestroyed = false;
	bool bHasRegisteredAllComponents = false;
	bool bActorEnableCollision = true;
	bool bInputEnabled = true;
	bool bSpawnFinished = true;
	bool bEndPlayRouted = false;
	FTransform PendingSpawnTransform;
	FTimerHandle TimerHandle_LifeSpanExpired;

	friend class UWorld;
	friend class ULevel;
	friend class UNetDriver;
};
