#pragma once

#include "Core/Array.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/GameFramework/EngineTypes.h"
#include "Engine/World/AudioDeviceHandle.h"
#include "Engine/World/TickTaskManager.h"
#include "Engine/World/SceneQueryStat.h"
#include "Engine/World/TimerManager.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/HitResult.h"
#include "PhysicsCore/OverlapResult.h"
#include "Net/URL.h"

#include <memory>

#include "World.generated.h"

class AActor;
class AController;
class FCollisionScene;
class AGameModeBase;
class AGameStateBase;
class APlayerController;
class AWorldSettings;
class UGameInstance;
class ULevel;
class ULocalPlayer;
class UNetDriver;
class UPackage;
class UNavigationSystemV1;

// Walks a list of weak references, as the engine's player-controller iterator does: `It->Get()`, `*It`, `++It`,
// and `if (It)` while there are entries left. Entries whose object is gone resolve to null.
template <typename T>
class TWeakObjectPtrIterator
{
public:
	explicit TWeakObjectPtrIterator(const TArray<TWeakObjectPtr<T>>& InList) : List(&InList) {}

	explicit operator bool() const { return List->IsValidIndex(Index); }
	TWeakObjectPtrIterator& operator++()
	{
		++Index;
		return *this;
	}
	const TWeakObjectPtr<T>& operator*() const { return (*List)[Index]; }
	const TWeakObjectPtr<T>* operator->() const { return &(*List)[Index]; }
	int32 GetIndex() const { return Index; }

private:
	const TArray<TWeakObjectPtr<T>>* List;
	int32 Index = 0;
};

using FConstPlayerControllerIterator = TWeakObjectPtrIterator<APlayerController>;
using FConstControllerIterator = TWeakObjectPtrIterator<AController>;

// A world: its persistent level of actors, its net mode, time, tick functions and timers, and the game framework
// actors of a game world (the authority game mode, the game state).
//
// Time: Tick(TickType, DeltaSeconds) adds the delta (scaled by the world settings' time dilation) to the game time
// unless the game is paused, and always to the real time. Tests and checks tick worlds themselves with fixed deltas;
// the engine ticks the worlds of its contexts once per frame.
//
// A new world (CreateWorld) has not initialised its actors nor begun play: actors spawned into it are constructed and
// registered but get neither PostInitializeComponents nor BeginPlay until InitializeActorsForPlay and BeginPlay run.
UCLASS()
class UWorld : public UObject
{
	GENERATED_BODY()

public:
	UWorld();
	~UWorld() override;

	// ---- Making and ending worlds ----
	// A world in its own package (/Temp/Untitled_N, or the given one), with its persistent level and world settings.
	// bInformEngineOfWorld tells GEngine (no world context is made); bAddToRoot keeps it from collection until
	// DestroyWorld.
	static UWorld* CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName = NAME_None,
		UPackage* InWorldPackage = nullptr, bool bAddToRoot = true);
	// Routes actor initialisation (PreInitializeComponents ... PostInitializeComponents) for every actor, after the
	// authority game mode's InitGame with the URL's map and options.
	void InitializeActorsForPlay(const FURL& InURL, bool bResetTime = true);
	// Begins play: through the game mode's StartPlay when there is one, else every actor's BeginPlay.
	void BeginPlay();
	// Ends play of every actor with the reason (once).
	void EndPlay(EEndPlayReason::Type Reason);
	// Ends play (RemovedFromWorld unless it already ended), destroys every actor (weak references to them and to
	// the world stop resolving at once), tells GEngine when it knows of the world, and leaves the world and its
	// package to the next garbage collection. Engine world contexts naming it are the caller's to destroy.
	void DestroyWorld(bool bInformEngineOfWorld, UWorld* NewWorld = nullptr);

	bool AreActorsInitialized() const { return bActorsInitialized; }
	bool HasBegunPlay() const { return bBegunPlay; }
	bool IsTearingDown() const { return bIsTearingDown; }

	EWorldType::Type WorldType = EWorldType::None;
	bool IsGameWorld() const;

	// ---- Net mode ----
	// The role of a world without a net driver: what the engine chose when it made it (a dedicated server process,
	// a listen URL, a client travel). Standalone by default, dedicated server in a "-server" process.
	ENetMode GetNetMode() const { return NetMode; }
	void SetNetMode(ENetMode InNetMode) { NetMode = InNetMode; }
	bool IsNetMode(ENetMode Mode) const { return NetMode == Mode; }
	bool IsServer() const { return NetMode != NM_Client; }
	bool IsClient() const { return NetMode == NM_Client; }

	// ---- Time ----
	void Tick(ELevelTick TickType, float DeltaSeconds);
	double GetTimeSeconds() const { return TimeSeconds; }
	double GetUnpausedTimeSeconds() const { return UnpausedTimeSeconds; }
	double GetRealTimeSeconds() const { return RealTimeSeconds; }
	double GetAudioTimeSeconds() const { return AudioTimeSeconds; }
	// The game-time delta of the last tick (dilated; also while paused); a check may set it to drive one frame by hand.
	float DeltaTimeSeconds = 0.0f;
	float GetDeltaSeconds() const { return DeltaTimeSeconds; }
	float GetDeltaRealTimeSeconds() const { return DeltaRealTimeSeconds; }
	double TimeSince(double Time) const { return GetTimeSeconds() - Time; }
	// Paused while the world settings name a pauser.
	bool IsPaused() const;
	bool IsInTick() const { return bInTick; }

	FTimerManager& GetTimerManager() const { return *TimerManager; }
	FTickTaskManager& GetTickTaskManager() const { return *TickTaskManager; }

	// ---- Actors ----
	// Spawns an actor of Class at the transform (identity when none): construction, component registration, and,
	// unless deferred, OnConstruction and, in an initialised world, initialisation and BeginPlay. Null (logged) for
	// a missing or abstract class, a class that is not an actor, a taken name, or a world being torn down.
	AActor* SpawnActor(UClass* Class, const FVector* Location = nullptr, const FRotator* Rotation = nullptr,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	AActor* SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	AActor* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return SpawnActor(Class, &Location, &Rotation, SpawnParameters);
	}
	AActor* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return SpawnActor(Class, &Transform, SpawnParameters);
	}
	template <typename T>
	T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(T::StaticClass(), nullptr, nullptr, SpawnParameters));
	}
	template <typename T>
	T* SpawnActor(const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(T::StaticClass(), &Location, &Rotation, SpawnParameters));
	}
	template <typename T>
	T* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, nullptr, nullptr, SpawnParameters));
	}
	template <typename T>
	T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, &Location, &Rotation, SpawnParameters));
	}
	template <typename T>
	T* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, &Transform, SpawnParameters));
	}
	// A spawn that stops before OnConstruction, so the caller can set values first; AActor::FinishSpawning (or
	// UGameplayStatics::FinishSpawningActor) completes it.
	template <typename T>
	T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr, APawn* Instigator = nullptr,
		ESpawnActorCollisionHandlingMethod CollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined)
	{
		return Cast<T>(SpawnActorDeferredInternal(Class, Transform, Owner, Instigator, CollisionHandlingOverride));
	}

	// Ends the actor's play, runs Destroyed, unregisters and marks it and its components as garbage, and removes it
	// from its level; weak references to it stop resolving at once. True also for an actor already being destroyed;
	// false for one of another world and for the world settings.
	bool DestroyActor(AActor* Actor, bool bNetForce = false, bool bShouldModifyLevel = true);

	// Collision hooks of spawning and teleports: whether the actor's root primitive, placed at the spot, would overlap
	// blocking geometry (other than the actor's own), and a nearby free spot.
	bool EncroachingBlockingGeometry(const AActor* TestActor, const FVector& TestLocation, const FRotator& TestRotation,
		FVector* ProposedAdjustment = nullptr) const;
	bool FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, const FRotator& TestRotation) const;

	// ---- Scene queries (against the bodies of registered primitive components) ----
	FCollisionScene& GetCollisionScene() const;
	bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
		ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	UPROPERTY(Transient)
	TObjectPtr<ULevel> PersistentLevel;
	ULevel* GetCurrentLevel() const { return PersistentLevel; }
	// Every actor of every level, in spawn order.
	TArray<AActor*> GetAllActors() const;
	int32 GetActorCount() const;
	AWorldSettings* GetWorldSettings(bool bCheckStreamingPersistent = false, bool bChecked = true) const;

	// ---- Controllers and players ----
	void AddController(AController* Controller);
	void RemoveController(AController* Controller);
	FConstPlayerControllerIterator GetPlayerControllerIterator() const { return FConstPlayerControllerIterator(PlayerControllerList); }
	FConstControllerIterator GetControllerIterator() const { return FConstControllerIterator(ControllerList); }
	int32 GetNumPlayerControllers() const { return PlayerControllerList.Num(); }
	int32 GetNumControllers() const { return ControllerList.Num(); }
	APlayerController* GetFirstPlayerController() const;
	template <typename T>
	T* GetFirstPlayerController() const
	{
		return Cast<T>(GetFirstPlayerController());
	}
	ULocalPlayer* GetFirstLocalPlayerFromController() const;

	// ---- Game framework ----
	// Spawns the game mode the game instance picks for the URL (servers only; clients have none).
	bool SetGameMode(const FURL& InURL);
	AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode; }
	template <typename T>
	T* GetAuthGameMode() const
	{
		return Cast<T>(AuthorityGameMode);
	}
	AGameStateBase* GetGameState() const { return GameState; }
	template <typename T>
	T* GetGameState() const
	{
		return Cast<T>(GameState);
	}
	void SetGameState(AGameStateBase* NewGameState);
	UGameInstance* GetGameInstance() const { return OwningGameInstance; }
	template <typename T>
	T* GetGameInstance() const
	{
		return Cast<T>(OwningGameInstance);
	}
	void SetGameInstance(UGameInstance* NewGameInstance) { OwningGameInstance = NewGameInstance; }

	UPROPERTY(Transient)
	TObjectPtr<AGameModeBase> AuthorityGameMode;
	UPROPERTY(Transient)
	TObjectPtr<AGameStateBase> GameState;
	UPROPERTY(Transient)
	TObjectPtr<UGameInstance> OwningGameInstance;

	// The world's networking (a server's listening driver or a client's connection); null in a standalone world.
	// The world ticks it: dispatch before its actors, flush after them.
	UPROPERTY(Transient)
	TObjectPtr<UNetDriver> NetDriver;
	UNetDriver* GetNetDriver() const { return NetDriver; }

	// ---- Audio ----
	// The device the world's sounds play on; empty where nobody listens (a dedicated server, a world of a check).
	FAudioDeviceHandle GetAudioDevice() const { return AudioDeviceHandle; }
	void SetAudioDevice(const FAudioDeviceHandle& InHandle) { AudioDeviceHandle = InHandle; }
	// Sounds may be started in this world.
	bool AllowAudioPlayback() const { return bAllowAudioPlayback; }
	bool bAllowAudioPlayback = true;

	// The world's navigation (game worlds that are not network clients get one as their actors initialise); the
	// world ticks it after its actors.
	UPROPERTY(Transient)
	TObjectPtr<UNavigationSystemV1> NavigationSystem;
	UNavigationSystemV1* GetNavigationSystem() const { return NavigationSystem; }

	// The URL the world was loaded with (map and options).
	FURL URL;
	// The short name of the world's map ("Lvl_0_Lobby").
	FString GetMapName() const;

	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }
private:
	friend class AActor;
	friend class AWorldSettings;
	// Set by the world settings as they begin play of every actor.
	void MarkBegunPlay();
	AActor* SpawnActorDeferredInternal(UClass* Class, const FTransform& Transform, AActor* Owner, APawn* Instigator,
		ESpawnActorCollisionHandlingMethod CollisionHandlingOverride);
	void InitWorld();
	// Keeps the spawn's class and name rules in one place; null (logged) when the spawn may not happen.
	FName ChooseSpawnName(UClass* Class, ULevel* Level, const FActorSpawnParameters& SpawnParameters) const;
	void RemoveActorFromLevel(AActor* Actor);
	void PruneControllerLists();

	std::unique_ptr<FTimerManager> TimerManager;
	std::unique_ptr<FTickTaskManager> TickTaskManager;
	// Made on first use; shared_ptr so this header needs no complete scene type.
	mutable std::shared_ptr<FCollisionScene> CollisionScene;
	TArray<TWeakObjectPtr<AController>> ControllerList;
	TArray<TWeakObjectPtr<APlayerController>> PlayerControllerList;
	ENetMode NetMode = NM_Standalone;
	FAudioDeviceHandle AudioDeviceHandle;
	double TimeSeconds = 0.0;
	double UnpausedTimeSeconds = 0.0;
	double RealTimeSeconds = 0.0;
	double AudioTimeSeconds = 0.0;
	float DeltaRealTimeSeconds = 0.0f;
	bool bActorsInitialized = false;
	bool bBegunPlay = false;
	bool bEndedPlay = false;
	bool bIsTearingDown = false;
	bool bInTick = false;
	bool bInformedEngine = false;
};
