#pragma once

#include "Core/Math/Color.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/AI/AISense.h"
#include "Engine/Camera/CameraShakeBase.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/TimerHandle.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "OstrelStalker.generated.h"

class AAIController;
class APlayerController;
class UCameraComponent;
class UAIPerceptionComponent;
class UAISenseConfig_Hearing;
class UAISenseConfig_Sight;
class UAudioComponent;
class UPointLightComponent;
class USkeletalMesh;
class USoundBase;

// What an entity is doing; its walking speed follows the state.
UENUM(BlueprintType)
enum class EStalkerState : uint8
{
	Idle,
	Roaming,
	Chasing,
	Searching,
	Flanking,
	Ambushing,
};

// The hostile entity that haunts the room grid. The level generator spawns it on the server, gives it its kind, its
// layer and its number; from then on the server alone decides whom it hunts, where it walks or teleports and what it
// does to the players of its layer. Clients get its movement, state, kind and layer by replication and play its
// sounds.
UCLASS(Blueprintable)
class AOstrelStalker : public ACharacter
{
	GENERATED_BODY()

public:
	explicit AOstrelStalker(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	void OnConstruction(const FTransform& Transform) override;

	UFUNCTION(NetMulticast, Unreliable)
	void Multicast_PlayLureSound(float VolumeMultiplier);
	virtual void Multicast_PlayLureSound_Implementation(float VolumeMultiplier);
	UFUNCTION(NetMulticast, Unreliable)
	void Multicast_PlayWanderSound(int32 SoundIndex, float VolumeMultiplier);
	virtual void Multicast_PlayWanderSound_Implementation(int32 SoundIndex, float VolumeMultiplier);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_PlaySoundReliable(USoundBase* Sound, FVector Location, float VolumeMultiplier);
	virtual void Multicast_PlaySoundReliable_Implementation(USoundBase* Sound, FVector Location, float VolumeMultiplier);
	UFUNCTION(NetMulticast, Unreliable)
	void Multicast_PlaySoundAtLocation(USoundBase* Sound, FVector Location, float VolumeMultiplier);
	virtual void Multicast_PlaySoundAtLocation_Implementation(USoundBase* Sound, FVector Location, float VolumeMultiplier);

	// ---- Components ----
	// Perception of players by sight and hearing.
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Stalker")
	TObjectPtr<UAIPerceptionComponent> AIPerceptionComponent;
	UPROPERTY()
	TObjectPtr<UAISenseConfig_Sight> SightConfig;
	UPROPERTY()
	TObjectPtr<UAISenseConfig_Hearing> HearingConfig;

	// walking speed while roaming (cm/s)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float RoamSpeed = 150.0f;
	// walking speed while chasing
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float ChaseSpeed = 400.0f;
	// meshes of which one is picked at random per entity
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TArray<TObjectPtr<USkeletalMesh>> StalkerMeshes;
	// mesh used when the array is empty or the picked entry is null
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USkeletalMesh> StalkerMesh;
	// relative scale of the mesh (0.7 is the single-precision 0.7 widened)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	FVector MeshScale = FVector(0.7f, 0.7f, 2.5f);
	// behaviour type
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Replicated, Category = "Stalker")
	EStalkerEntityType EntityType = EStalkerEntityType::Default;
	// radius within which the level generator darkens room lights around a Smiler
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SmilerDarkRadius = 3000.0f;
	// Smiler freezes while watched
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	bool bWeepingAngelBehavior = true;
	// minimum cosine between a viewer's view direction and the direction to the entity for the entity to count as watched
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float WeepingAngelDotThreshold = 0.5f;
	// farthest distance at which watching counts; also the gaze-drain range
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float WeepingAngelMaxDistance = 5000.0f;
	// speed factor of an unwatched Smiler
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float UnobservedSpeedMultiplier = 1.8f;
	// seconds between Smiler teleport steps
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SmilerTeleportCooldown = 10.0f;
	// sound of a Smiler teleport step
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USoundBase> SmilerTeleportSound;
	// range within which a flashlight beam enrages a Smiler
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FlashlightAggressionRadius = 2000.0f;
	// minimum cosine between the beam's view direction and the direction to the Smiler
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FlashlightDetectionDot = 0.9f;
	// seconds an enrage lasts after the last lit tick
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FlashlightEnrageDuration = 6.0f;
	// teleport cooldown factor while enraged
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float EnragedTeleportCooldownMultiplier = 0.6f;
	// proximity drain factor while enraged
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float EnragedSanityDrainMultiplier = 2.0f;
	// played once when an enrage starts
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USoundBase> FlashlightEnrageSound;
	// lurk-distance factor while provoked
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SprintProvokeLurkMultiplier = 0.5f;
	// seconds a provocation lasts (half of it for loud footsteps)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SprintProvokeDuration = 5.0f;
	// teleport cooldown factor while provoked
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float ProvokedTeleportCooldownMultiplier = 0.8f;
	// two Smilers closer than this start a dispute
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float TerritorialDisputeRadius = 1200.0f;
	// seconds a dispute lasts
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float TerritorialDisputeDuration = 5.0f;
	// seconds before a Smiler may dispute again
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float TerritorialDisputeCooldown = 20.0f;
	// range of the loud-footstep test
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FootstepNoiseRadius = 400.0f;
	// speed above which footsteps are loud (never below 350 in effect)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float NoiseSpeedThreshold = 120.0f;
	// weight of fear against proximity in the Smiler's target score
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FrightenedTargetWeight = 0.6f;
	// seconds between Smiler target re-evaluations
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FrightenedTargetEvalInterval = 3.0f;
	// glow tuning; not read by the native behaviour
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	FLinearColor GlowColor = FLinearColor(1.0f, 0.95f, 0.8f, 1.0f);
	// glow tuning; not read by the native behaviour
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float GlowIntensity = 50.0f;
	// glow tuning; not read by the native behaviour
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float GlowRadius = 80.0f;
	// glow tuning; not read by the native behaviour
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float GlowHeightOffset = 160.0f;
	// shake played on a player gazing at a Smiler
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TSubclassOf<UCameraShakeBase> GazeCameraShake;
	// non-spatial sound that swells while a player gazes at a Smiler
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USoundBase> GazeDistortionSound;
	// seconds of gazing that give full gaze intensity
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float MaxGazeTime = 10.0f;
	// seconds in which full gaze intensity decays to zero
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float GazeDecayTime = 5.0f;
	// Partygoer uses its own sense radii and weighs voices more
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	bool bSoundHunting = true;
	// Partygoer sight radius (lose-sight radius is 1.25 times it)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float PartygoerSightRadius = 600.0f;
	// Partygoer hearing range
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float PartygoerHearingRadius = 3500.0f;
	// the Partygoer's lure sound
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USoundBase> PartygoerLureSound;
	// falloff distance of the lure sound (inner radius 0.3 times it)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float LureSoundRadius = 2500.0f;
	// shortest pause between lure sounds
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float LureSoundMinInterval = 6.0f;
	// longest pause between lure sounds
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float LureSoundMaxInterval = 15.0f;
	// a player this close makes a Partygoer lunge
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float AmbushTriggerRadius = 450.0f;
	// lunge speed as a multiple of ChaseSpeed
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float AmbushLungeSpeedMultiplier = 2.0f;
	// seconds a lunge lasts
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float AmbushLungeDuration = 1.5f;
	// played when a lunge starts
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USoundBase> AmbushLungeSound;
	// Partygoer infection drain per second at close range
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float InfectionSanityDrain = 2.0f;
	// range of the infection drain
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float InfectionRadius = 800.0f;
	// weight of isolation against proximity in the Partygoer's target score
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float IsolatedTargetWeight = 0.7f;
	// seconds between Partygoer target re-evaluations
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float PartygoerTargetEvalInterval = 4.0f;
	// the ambient loop; also the kill sound when JumpscareSound is unset
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USoundBase> StalkerAmbientSound;
	// base volume of the entity's sounds
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float StalkerAudioVolume = 1.0f;
	// wander sounds, one picked at random each time
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TArray<TObjectPtr<USoundBase>> WanderingSounds;
	// shortest pause between wander sounds
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float WanderSoundMinInterval = 4.0f;
	// longest pause between wander sounds
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float WanderSoundMaxInterval = 10.0f;
	// inner radius of the wander sounds' attenuation
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float WanderSoundInnerRadius = 600.0f;
	// falloff distance of the wander sounds
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float WanderSoundFalloffDistance = 2000.0f;
	// read-only
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, ReplicatedUsing = OnRep_CurrentState, Category = "Stalker")
	EStalkerState CurrentState = EStalkerState::Roaming;
	// seconds a search lasts at most
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SearchDuration = 8.0f;
	// weight of the predicted target position while chasing
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float MovementPredictionFactor = 0.6f;
	// seconds of target motion that the chase and ambush predict
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float PredictionTime = 1.5f;
	// chance per tactic roll to flank (ambush up to 1.5 times it)
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FlankingChance = 0.3f;
	// sideways distance of the flank point from the target
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float FlankingDistance = 800.0f;
	// seconds an ambush waits at its point
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float AmbushDuration = 4.0f;
	// target speed from which flanking or ambush is considered
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float MinVelocityForAmbush = 200.0f;
	// number given by the spawner (read-only)
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Stalker")
	int32 StalkerID = 0;
	// owning generator (not editable)
	UPROPERTY(BlueprintReadOnly, Category = "Stalker")
	TWeakObjectPtr<AOstrelLevelGenerator> LevelGenerator;
	// the level layer the entity belongs to (read-only)
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Replicated, Category = "Stalker")
	int32 EntityLayerIndex = -1;
	// leash: rooms beyond the generator's render radius before the entity teleports
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	int32 MaxDistanceRooms = 2;
	// nearest teleport distance from the target, in rooms
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	int32 TeleportMinDistance = 5;
	// farthest teleport distance from the target, in rooms
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	int32 TeleportMaxDistance = 8;
	// range within which a sprinting player or a voice is heard
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SprintHearingRadius = 2000.0f;
	// move along the navigation mesh when possible
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	bool bUseNavMesh = true;
	// distance of full proximity effect
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float ProximityMinDistance = 200.0f;
	// distance beyond which there is no proximity effect
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float ProximityMaxDistance = 2000.0f;
	// proximity drain per second at full proximity
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SanityDrainPerSecond = 1.5f;
	// drain per second on a player who watches a non-Smiler entity
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float GazeSanityDrainPerSecond = 0.0f;
	// within KillDistance the entity kills only a player whose sanity is exhausted
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	bool bSanityKillOnly = true;
	// extra drain per second within KillDistance when bSanityKillOnly
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float CloseRangeSanityDrain = 6.0f;
	// distance a Smiler keeps from players
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float LurkDistance = 2000.0f;
	// kill range
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float KillDistance = 120.0f;
	// kill sound
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TObjectPtr<USoundBase> JumpscareSound;
	// camera shake of the victim
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	TSubclassOf<UCameraShakeBase> KillCameraShake;
	// seconds from the kill to handing the victim to the game mode
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float RestartDelay = 0.5f;
	// current target (not editable, not replicated)
	UPROPERTY(BlueprintReadOnly, Category = "Stalker")
	TWeakObjectPtr<APawn> TargetPlayer;
	// editable only; not read by the native behaviour
	UPROPERTY(EditAnywhere, Category = "Stalker")
	float RoamDirectionInterval = 3.0f;

	// The ambient loop of the entity.
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Sounds")
	TObjectPtr<UAudioComponent> StalkerAudioComponent;
	// Plays the wander sounds.
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Sounds")
	TObjectPtr<UAudioComponent> WanderAudioComponent;
	// Made when the first lure sound plays.
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Sounds")
	TObjectPtr<UAudioComponent> LureAudioComponent;
	// Made on the watching client for the gaze distortion sound.
	UPROPERTY(Instanced)
	TObjectPtr<UAudioComponent> GazeAudioComponent;
	// Glow light slot; the native code only clears it.
	UPROPERTY(Instanced)
	TObjectPtr<UPointLightComponent> GlowLightComponent;

	// ---- Reflected functions ----
	// 1 within ProximityMinDistance of the target, 0 from ProximityMaxDistance on and without a target.
	UFUNCTION(BlueprintCallable, BlueprintPure, Category = "Stalker")
	float GetProximityIntensity() const;
	// A speaking player was heard; the attraction it builds up may turn the entity toward the speaker.
	UFUNCTION(BlueprintCallable, Category = "Stalker")
	void OnVoiceDetected(AActor* Speaker, float AttractionLevel);
	UFUNCTION(BlueprintCallable, Category = "Stalker")
	void SetState(EStalkerState NewState);
	// Places the entity some rooms ahead of its target, on the target's layer, and sends it roaming.
	UFUNCTION(BlueprintCallable, Category = "Stalker")
	void TeleportToNearPlayer();
	UFUNCTION()
	void OnRep_CurrentState();

	void SetLevelGenerator(AOstrelLevelGenerator* Generator) { LevelGenerator = Generator; }

	// ---- Targeting ----
	// Whether the pawn is on this entity's layer (an entity never placed on a layer accepts any pawn only while it
	// has no generator).
	bool IsTargetOnEntityLayer(const APawn* Pawn) const;
	APawn* FindNearestTarget() const;
	// The player farthest from the others, weighed against nearness.
	APawn* FindIsolatedTarget() const;
	// The most frightened visible player, weighed against nearness.
	APawn* FindSmilerTarget() const;
	void CheckSprintHearing();
	void EnforceTargetLeash();
	// X and Y lead the target by LeadSeconds of its smoothed velocity; the last known location without a target.
	FVector GetPredictedTargetLocation(float LeadSeconds) const;

	// ---- Movement ----
	void MoveTowardLocation(const FVector& TargetLocation, float DeltaSeconds);
	bool TryNavMeshMove(const FVector& TargetLocation, float DeltaSeconds);
	void StopPathMove();
	FVector GetRoamDestination() const;
	FVector GetFlankLocation() const;
	FVector GetInterceptLocation() const;
	float GetEntityRoomSize() const;
	// Where teleports put the entity: its layer's floor + 90, or its own height without a generator.
	double TeleportFloorZ() const;

	// ---- Drain, kill and Smiler rules (server) ----
	// Hands the victim to the game mode after RestartDelay; the entity stands idle meanwhile.
	void FinishKill(APawn* Player);
	// A view at ViewLocation facing ViewRotation watches Point within Threshold (cosine), with a clear line.
	bool DoesViewWatch(const FVector& ViewLocation, const FRotator& ViewRotation, const FVector& Point, float Threshold, const AActor* Viewer) const;
	// The local player's side of the entity: the ambient loop's loudness by distance and a gazed-at Smiler's
	// screen distortion and sound (every machine with a local player).
	void TickGazeEffects(float DeltaSeconds);
	// Drops every light of the entity and keeps its mesh out of the scene's lighting (a Smiler lights nothing).
	void RemoveLights();
	// The navigation layer the current path move was issued on (-1 before any).
	int32 GetPathLayerIndex() const { return PathLayerIndex; }

	// ---- Runtime state (server) ----
	float VoiceAttraction = 0.0f;
	TWeakObjectPtr<APawn> LastVoiceSpeaker;
	float SmilerTeleportTimer = 0.0f;
	bool bFlashlightEnraged = false;
	float FlashlightEnrageTimeRemaining = 0.0f;
	bool bSprintProvoked = false;
	float SprintProvokeTimeRemaining = 0.0f;
	float TerritorialCooldownRemaining = 0.0f;
	bool bInTerritorialDispute = false;
	float TerritorialDisputeTimeRemaining = 0.0f;
	TWeakObjectPtr<AOstrelStalker> TerritorialRival;
	float LureSoundTimer = 0.0f;
	bool bAmbushLunging = false;
	float AmbushLungeTimeRemaining = 0.0f;
	float PartygoerTargetEvalTimer = 0.0f;
	float SmilerTargetEvalTimer = 0.0f;
	float TargetEvalTimer = 0.0f;
	// The chase tactic roll has its own accumulator, so the target refresh cannot starve it.
	float ChaseTacticTimer = 0.0f;
	float ChaseTacticInterval = 2.0f;
	float SearchElapsed = 0.0f;
	float StateElapsed = 0.0f;
	FVector LastKnownTargetLocation = FVector::ZeroVector;
	FVector Destination = FVector::ZeroVector;
	bool bHasDestination = false;
	FVector FlankTarget = FVector::ZeroVector;
	FVector AmbushPoint = FVector::ZeroVector;
	int32 FlankSide = 1;
	FVector SmoothedTargetVelocity = FVector::ZeroVector;
	float WanderSoundTimer = 0.0f;
	bool bObserved = false;
	float GazeTime = 0.0f;
	float GazeShakeTimer = 0.0f;
	bool bWarnedMissingGazeSound = false;
	bool bUnlitApplied = false;
	bool bKillInProgress = false;
	FTimerHandle RestartTimerHandle;
	float RepathCooldown = 0.0f;
	FVector PathGoal = FVector::ZeroVector;
	int32 PathLayerIndex = -1;
	TWeakObjectPtr<AAIController> PathController;
	bool bPathMoveActive = false;
	FVector StuckCheckLocation = FVector::ZeroVector;
	float StuckCheckTimer = 0.0f;
	float StuckCheckInterval = 2.0f;
	float StuckMinProgress = 40.0f;
	int32 StuckCount = 0;

	// ---- State steps (server; the tick runs the current state's, checks drive one directly) ----
	void UpdateRoaming(float DeltaSeconds);
	void UpdateChasing(float DeltaSeconds);
	void UpdateSearching(float DeltaSeconds);
	void UpdateFlanking(float DeltaSeconds);
	void UpdateAmbushing(float DeltaSeconds);

protected:
	UFUNCTION()
	void OnPerceptionUpdated(AActor* Actor, FAIStimulus Stimulus);
	// Kept for old Blueprints; the game mode handles deaths.
	void RestartLevel();

private:
	// The process generator's value as a fraction in 0..1 (both ends included).
	static float RandomFraction();
	void TickAuthority(float DeltaSeconds);
	void ApplyDrainAndKills();
	// Fades a Partygoer's ambient loop in while it lurks and out while it hunts.
	void ApplyAmbientFade();
	bool IsLocalViewGazing(const APlayerController& Controller) const;
	void ApplyGazeScreen(UCameraComponent* Camera, float Intensity, bool bIdle) const;
	void UpdateGazeSound(float DeltaSeconds, float Intensity, bool bDriving);
	void ResetGazeCamera() const;
	void UpdateSmilerRecovery();
	void UpdateWatched();
	void UpdateSmilerAnger(float DeltaSeconds);
	void UpdateTerritorialDispute(float DeltaSeconds);
	void UpdateSmilerSpeed();
	// The Smiler's moves instead of walking: toward its roam destination, toward its target, and around a rival.
	void SmilerRoamTeleport(float DeltaSeconds);
	void SmilerChaseTeleport(const FVector& ChaseDirection, float DeltaSeconds);
	void SmilerDisputeTeleport(float DeltaSeconds);
	// Moves to Spot at TeleportFloorZ, taking the navigation mesh's X and Y when it can be projected.
	FVector PlaceOnFloor(const FVector& Spot) const;
	void RefreshTarget(float DeltaSeconds);
	void ApplyPartygoerRules(float DeltaSeconds);
	void RunChaseTacticRoll();
	void TickWanderSounds(float DeltaSeconds, float VolumeScale, float MinInterval, float MaxInterval);
	// Faces Direction (yaw only) at the entity's turn speed.
	void TurnToward(const FVector& Direction, float DeltaSeconds);
	// The candidate players: the generator's pawns on this layer, else the current target alone.
	TArray<APawn*> GatherCandidates() const;
	// Pawns on this layer from the generator's list, else from the world's player controllers.
	TArray<APawn*> LayerPawns() const;
	bool HasLineOfSightTo(const APawn& Target) const;
	float GetSightRadius() const;
	float GetLayerRoomSize() const;
	// Picks the mesh (a random StalkerMeshes entry or StalkerMesh) and shows it at MeshScale; false without one.
	bool ApplyRandomMesh();
	AOstrelLevelGenerator* FindOrRegisterGenerator();
};
