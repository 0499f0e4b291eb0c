/*
 * Sets the hostile entity up, steps it every frame and plays its sounds. Construction and
 * BeginPlay prepare the senses, audio, mesh, first target and first destination. Tick then runs on
 * every machine, but only the one with authority goes on to TickAuthority, which drops or
 * refreshes the target, applies the rules of the entity's type and finally runs the step for
 * CurrentState. State changes go through SetState, which also sets walking speed and timers;
 * clients receive the replicated state and only redo the ambient fade. Sounds the server starts
 * reach the other machines through the multicast functions, whose bodies are the _Implementation
 * methods.
 */
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Core/Logging.h"
#include "CoreUObject/CoreNet.h"
#include "Engine/AI/AIController.h"
#include "Engine/AI/AIPerceptionComponent.h"
#include "Engine/AI/AISenseConfig.h"
#include "Engine/Assets/SkeletalMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"

#include <cstdlib>

namespace
{
// An ambient-style looping source heard up to Falloff away.
void SetUpEntityAudio(UAudioComponent& Audio, USceneComponent* Root, float Falloff, const FVector& ShapeExtents)
{
	Audio.SetupAttachment(Root);
	// Stays silent until Play is called, because the sound is assigned later.
	Audio.bAutoActivate = false;
	Audio.bIsUISound = false;
	Audio.bAllowSpatialization = true;
	Audio.bOverrideAttenuation = true;
	Audio.AttenuationOverrides.bAttenuate = true;
	Audio.AttenuationOverrides.bSpatialize = true;
	Audio.AttenuationOverrides.AttenuationShapeExtents = ShapeExtents;
	Audio.AttenuationOverrides.FalloffDistance = Falloff;
}

// Accepts null and skips a component already being destroyed. The pointer is passed by value, so
// the caller has to clear its own member afterwards.
void DestroyRuntimeComponent(UActorComponent* Component)
{
	if (Component && !Component->IsBeingDestroyed())
	{
		Component->DestroyComponent();
	}
}
} // namespace

// Stalkers move with the game's movement, so generated floors are no movement base for them either.
AOstrelStalker::AOstrelStalker(const FObjectInitializer& ObjectInitializer)
	: ACharacter(ObjectInitializer.SetDefaultSubobjectClass<UOstrelCharacterMovement>(ACharacter::CharacterMovementComponentName))
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	SetReplicateMovement(true);
	// Distance from a player never stops replication, so clients keep their copy through long
	// teleports.
	bAlwaysRelevant = true;
	// Covers entities spawned at run time as well as placed ones; the default setting would leave
	// a spawned one without an AI controller.
	AutoPossessAI = EAutoPossessAI::PlacedInWorldOrSpawned;

	AIPerceptionComponent = CreateDefaultSubobject<UAIPerceptionComponent>(TEXT("AIPerceptionComponent"));
	SightConfig = CreateDefaultSubobject<UAISenseConfig_Sight>(TEXT("SightConfig"));
	SightConfig->SightRadius = 2000.0f;
	// Larger than SightRadius so that a player at the edge does not flicker in and out: one is
	// first seen within 2000 and lost only beyond 2500.
	SightConfig->LoseSightRadius = 2500.0f;
	SightConfig->PeripheralVisionAngleDegrees = 60.0f;
	SightConfig->SetMaxAge(5.0f);
	SightConfig->AutoSuccessRangeFromLastSeenLocation = 500.0f;
	// Accepts enemies, neutrals and friendlies alike, so detection does not depend on a team
	// setup.
	SightConfig->DetectionByAffiliation = {true, true, true};
	HearingConfig = CreateDefaultSubobject<UAISenseConfig_Hearing>(TEXT("HearingConfig"));
	HearingConfig->HearingRange = 1500.0f;
	HearingConfig->SetMaxAge(3.0f);
	HearingConfig->DetectionByAffiliation = {true, true, true};
	AIPerceptionComponent->ConfigureSense(*SightConfig);
	AIPerceptionComponent->ConfigureSense(*HearingConfig);
	AIPerceptionComponent->SetDominantSense(UAISense_Sight::StaticClass());

	StalkerAudioComponent = CreateDefaultSubobject<UAudioComponent>(TEXT("StalkerAudioComponent"));
	// Hands the component its own default extents back, so only the falloff distance changes here.
	SetUpEntityAudio(*StalkerAudioComponent, GetRootComponent(), 3000.0f, StalkerAudioComponent->AttenuationOverrides.AttenuationShapeExtents);
	WanderAudioComponent = CreateDefaultSubobject<UAudioComponent>(TEXT("WanderAudioComponent"));
	SetUpEntityAudio(*WanderAudioComponent, GetRootComponent(), 2000.0f, FVector(600.0, 0.0, 0.0));

	// Players and other entities pass through: an entity can never pin a player in place.
	GetCapsuleComponent()->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
	if (USkeletalMeshComponent* Body = GetMesh())
	{
		// The yaw of -90 degrees turns a mesh modelled facing +Y to the actor's forward axis, +X.
		Body->SetRelativeLocationAndRotation(FVector(0.0, 0.0, -90.0), FRotator(0.0, -90.0, 0.0));
		Body->SetHiddenInGame(false);
		Body->SetVisibility(true);
		Body->bCastDynamicShadow = true;
	}
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->MaxWalkSpeed = RoamSpeed;
		// Degrees per second around yaw, so turning right round to face backwards takes one
		// second.
		Movement->RotationRate = FRotator(0.0, 180.0, 0.0);
		Movement->bOrientRotationToMovement = true;
	}
}

void AOstrelStalker::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AOstrelStalker, CurrentState);
	DOREPLIFETIME(AOstrelStalker, EntityType);
	DOREPLIFETIME(AOstrelStalker, EntityLayerIndex);
}

float AOstrelStalker::RandomFraction()
{
	// The mask keeps 15 bits, which gives the same range whatever RAND_MAX is. The largest value,
	// 32767, yields exactly 1.0, so callers that scale and truncate must cope with the upper end.
	return static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
}

// Rolls anew on each call, so BeginPlay may replace the mesh picked in OnConstruction. When it
// returns false, whatever mesh the component already had stays in place.
bool AOstrelStalker::ApplyRandomMesh()
{
	USkeletalMeshComponent* Body = GetMesh();
	if (!Body)
	{
		return false;
	}
	USkeletalMesh* Picked = StalkerMesh;
	if (!StalkerMeshes.IsEmpty())
	{
		// RandRange includes both ends, hence Num() - 1; the emptiness test above keeps that from
		// becoming -1.
		USkeletalMesh* Entry = StalkerMeshes[FMath::RandRange(0, StalkerMeshes.Num() - 1)];
		Picked = Entry ? Entry : StalkerMesh.Get();
	}
	if (!Picked)
	{
		return false;
	}
	Body->SetSkeletalMesh(Picked, true);
	Body->SetRelativeScale3D(MeshScale);
	Body->SetHiddenInGame(false);
	Body->SetVisibility(true);
	return true;
}

void AOstrelStalker::OnConstruction(const FTransform& Transform)
{
	Super::OnConstruction(Transform);
	ApplyRandomMesh();
}

void AOstrelStalker::BeginPlay()
{
	// Repeated from the constructor because capsule settings saved in a Blueprint subclass can
	// override the constructor's value.
	GetCapsuleComponent()->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
	Super::BeginPlay();
	if (AIPerceptionComponent)
	{
		AIPerceptionComponent->OnTargetPerceptionUpdated.AddDynamic(this, &AOstrelStalker::OnPerceptionUpdated);
	}
	if (APawn* Nearest = FindNearestTarget())
	{
		TargetPlayer = Nearest;
	}
	if (USkeletalMeshComponent* Body = GetMesh())
	{
		ApplyRandomMesh();
		// ApplyRandomMesh returns before these settings when it has no mesh to assign; repeating
		// them covers a mesh set directly on the component.
		Body->SetRelativeScale3D(MeshScale);
		Body->SetHiddenInGame(false);
		Body->SetVisibility(true);
	}
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->SetMovementMode(MOVE_Walking);
		// Set directly because SetState returns early for a state that is already current, and
		// CurrentState starts as Roaming.
		Movement->MaxWalkSpeed = RoamSpeed;
	}
	if (StalkerAmbientSound && StalkerAudioComponent)
	{
		StalkerAudioComponent->SetSound(StalkerAmbientSound);
		UOstrelAudioSubsystem::RouteAudioComponent(StalkerAudioComponent, true);
		StalkerAudioComponent->SetVolumeMultiplier(StalkerAudioVolume);
		StalkerAudioComponent->Play();
	}
	if (WanderAudioComponent)
	{
		// Editable values are not loaded yet when the constructor runs, so its fixed 600 and 2000
		// are replaced here.
		WanderAudioComponent->AttenuationOverrides.AttenuationShapeExtents = FVector(WanderSoundInnerRadius, 0.0, 0.0);
		WanderAudioComponent->AttenuationOverrides.FalloffDistance = WanderSoundFalloffDistance;
	}
	const APawn* Target = TargetPlayer.Get();
	Destination = Target ? Target->GetActorLocation() : GetRoamDestination();
	bHasDestination = true;
	// A client's copy already holds the server's state; setting it here would hide the server's until it changes.
	if (HasAuthority())
	{
		SetState(EStalkerState::Roaming);
	}
}

void AOstrelStalker::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UWorld* World = GetWorld(); World && RestartTimerHandle.IsValid())
	{
		// A pending timer must not fire for an entity that has left play.
		World->GetTimerManager().ClearTimer(RestartTimerHandle);
	}
	ResetGazeCamera();
	GazeTime = 0.0f;
	if (GazeAudioComponent && !GazeAudioComponent->IsBeingDestroyed())
	{
		GazeAudioComponent->Stop();
	}
	DestroyRuntimeComponent(GazeAudioComponent);
	if (LureAudioComponent && !LureAudioComponent->IsBeingDestroyed())
	{
		LureAudioComponent->Stop();
	}
	DestroyRuntimeComponent(LureAudioComponent);
	DestroyRuntimeComponent(GlowLightComponent);
	// Cleared only after stopping and destroying, since those calls need the pointers. A null
	// LureAudioComponent also makes the lure playback build a new one.
	GazeAudioComponent = nullptr;
	LureAudioComponent = nullptr;
	GlowLightComponent = nullptr;
	// These two come from the constructor and belong to the actor, so they are stopped but not
	// destroyed here.
	for (UAudioComponent* Audio : {StalkerAudioComponent.Get(), WanderAudioComponent.Get()})
	{
		if (Audio && !Audio->IsBeingDestroyed())
		{
			Audio->Stop();
		}
	}
	Super::EndPlay(EndPlayReason);
}

// Returns the cached generator while it is alive, otherwise registers with the first one found in
// the world. The result is read back from LevelGenerator, so it stays null unless registering has
// set that field.
AOstrelLevelGenerator* AOstrelStalker::FindOrRegisterGenerator()
{
	if (AOstrelLevelGenerator* Generator = LevelGenerator.Get(); Generator && !Generator->IsActorBeingDestroyed())
	{
		return Generator;
	}
	for (TActorIterator<AOstrelLevelGenerator> It(GetWorld()); It; ++It)
	{
		It->RegisterStalker(this);
		break;
	}
	return LevelGenerator.Get();
}

void AOstrelStalker::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	FindOrRegisterGenerator();
	TickGazeEffects(DeltaSeconds);
	// Tested every tick rather than once in BeginPlay, because the type can reach a client by
	// replication later.
	if (EntityType == EStalkerEntityType::Smiler && !bUnlitApplied)
	{
		RemoveLights();
	}
	if (HasAuthority())
	{
		TickAuthority(DeltaSeconds);
	}
}

void AOstrelStalker::TickAuthority(float DeltaSeconds)
{
	if (VoiceAttraction > 0.0f)
	{
		// Fades by 0.5 per second and stops at zero: an attraction of 1.0 is gone after two
		// seconds.
		VoiceAttraction = FMath::Max(VoiceAttraction - 0.5f * DeltaSeconds, 0.0f);
	}
	// A target that left the layer, died or was destroyed sends the entity back to roaming.
	if (!TargetPlayer.IsExplicitlyNull() && !IsTargetOnEntityLayer(TargetPlayer.Get()))
	{
		TargetPlayer = nullptr;
		SetState(EStalkerState::Roaming);
	}
	// Follows the drop above, so a replacement can be chosen in the same tick. If none is found,
	// the rest of the step, movement included, is skipped.
	RefreshTarget(DeltaSeconds);
	if (!TargetPlayer.IsValid())
	{
		return;
	}
	ApplyDrainAndKills();
	CheckSprintHearing();
	EnforceTargetLeash();
	const bool bSmiler = EntityType == EStalkerEntityType::Smiler;
	if (bSmiler)
	{
		UpdateSmilerRecovery();
	}
	// Fetched again because the steps above may have changed or cleared the target.
	if (const APawn* Target = TargetPlayer.Get())
	{
		// Smooths out sudden turns of the target. At 60 frames per second each tick closes about
		// 0.05 of the gap (3.0 / 60).
		SmoothedTargetVelocity = FMath::VInterpTo(SmoothedTargetVelocity, Target->GetVelocity(), DeltaSeconds, 3.0);
	}
	// Cleared every tick, otherwise one watched moment would hold the entity at the return below
	// for good.
	bObserved = false;
	if (bSmiler && bWeepingAngelBehavior)
	{
		UpdateWatched();
	}
	if (bSmiler)
	{
		UpdateSmilerAnger(DeltaSeconds);
		UpdateTerritorialDispute(DeltaSeconds);
	}
	if (EntityType == EStalkerEntityType::Partygoer)
	{
		ApplyPartygoerRules(DeltaSeconds);
	}
	if (bSmiler)
	{
		UpdateSmilerSpeed();
	}
	// A watched Smiler skips only its state step; drains, anger and disputes have already run this
	// tick.
	if (bObserved)
	{
		return;
	}
	// Reads the state after the rules above, so a Partygoer that has just lunged already runs its
	// chase step in this tick.
	switch (CurrentState)
	{
	case EStalkerState::Roaming:
		UpdateRoaming(DeltaSeconds);
		break;
	case EStalkerState::Chasing:
		UpdateChasing(DeltaSeconds);
		break;
	case EStalkerState::Searching:
		UpdateSearching(DeltaSeconds);
		break;
	case EStalkerState::Flanking:
		UpdateFlanking(DeltaSeconds);
		break;
	case EStalkerState::Ambushing:
		UpdateAmbushing(DeltaSeconds);
		break;
	case EStalkerState::Idle:
		break;
	}
}

// Asking for the current state does nothing, so repeated calls neither restart timers nor reset a
// speed that was changed after the transition.
void AOstrelStalker::SetState(EStalkerState NewState)
{
	if (NewState == CurrentState)
	{
		return;
	}
	CurrentState = NewState;
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!Movement)
	{
		return;
	}
	switch (NewState)
	{
	case EStalkerState::Idle:
		Movement->MaxWalkSpeed = 0.0f;
		break;
	case EStalkerState::Roaming:
		Movement->MaxWalkSpeed = RoamSpeed;
		// One to three seconds: a fraction of 0.5 gives 2.
		WanderSoundTimer = 1.0f + 2.0f * RandomFraction();
		break;
	case EStalkerState::Chasing:
		Movement->MaxWalkSpeed = ChaseSpeed;
		WanderSoundTimer = WanderSoundMaxInterval;
		TargetEvalTimer = 0.0f;
		ChaseTacticTimer = 0.0f;
		if (EntityType == EStalkerEntityType::Smiler)
		{
			// Starts from twice the cooldown, 20 seconds with the default of 10.
			SmilerTeleportTimer = 2.0f * SmilerTeleportCooldown;
		}
		break;
	case EStalkerState::Searching:
		Movement->MaxWalkSpeed = 1.5f * RoamSpeed;
		SearchElapsed = 0.0f;
		WanderSoundTimer = 1.5f + 2.0f * RandomFraction();
		break;
	case EStalkerState::Flanking:
		Movement->MaxWalkSpeed = 1.1f * ChaseSpeed;
		// The point uses the side rolled at the previous flank; the next flank gets a new roll.
		FlankTarget = GetFlankLocation();
		// The product is truncated: 0.3 gives 0 and side -1, 0.7 gives 1 and side 1. A fraction of
		// exactly 1.0 gives 2, which is why the test is >= 1 and not == 1.
		FlankSide = static_cast<int32>(2.0f * RandomFraction()) >= 1 ? 1 : -1;
		WanderSoundTimer = WanderSoundMaxInterval;
		StateElapsed = 0.0f;
		break;
	case EStalkerState::Ambushing:
		Movement->MaxWalkSpeed = 0.8f * ChaseSpeed;
		// Fixed on entry from the target's motion at that moment.
		AmbushPoint = GetInterceptLocation();
		WanderSoundTimer = WanderSoundMaxInterval;
		StateElapsed = 0.0f;
		break;
	}
	// A C++ rep notify does not run on the server, so the fade is started here; clients get it
	// through OnRep_CurrentState.
	if (HasAuthority())
	{
		ApplyAmbientFade();
	}
}

void AOstrelStalker::OnRep_CurrentState()
{
	ApplyAmbientFade();
}

float AOstrelStalker::GetProximityIntensity() const
{
	const APawn* Target = TargetPlayer.Get();
	if (!Target)
	{
		return 0.0f;
	}
	const double Distance = FVector::Dist(GetActorLocation(), Target->GetActorLocation());
	if (Distance <= ProximityMinDistance)
	{
		return 1.0f;
	}
	if (Distance >= ProximityMaxDistance)
	{
		return 0.0f;
	}
	// Falls linearly: with the defaults, a distance of 1100 gives 1 - 900 / 1800 = 0.5. The two
	// returns above also rule out a division by zero, since equal limits leave no distance that
	// gets this far.
	return 1.0f - static_cast<float>((Distance - ProximityMinDistance) / (ProximityMaxDistance - ProximityMinDistance));
}

void AOstrelStalker::RestartLevel()
{
	UE_LOG(LogTemp, Warning, TEXT("RestartLevel called (deprecated) — use GameMode::HandlePlayerDeath instead"));
}

void AOstrelStalker::ApplyPartygoerRules(float DeltaSeconds)
{
	// The sight radius doubles as the marker that the senses are configured. It is copied
	// unchanged, so the exact float comparison holds and the block does not run again until the
	// two differ.
	if (bSoundHunting && SightConfig && HearingConfig && PartygoerSightRadius != SightConfig->SightRadius)
	{
		SightConfig->SightRadius = PartygoerSightRadius;
		SightConfig->LoseSightRadius = 1.25f * PartygoerSightRadius;
		HearingConfig->HearingRange = PartygoerHearingRadius;
		if (AIPerceptionComponent)
		{
			AIPerceptionComponent->ConfigureSense(*SightConfig);
			AIPerceptionComponent->ConfigureSense(*HearingConfig);
			AIPerceptionComponent->RequestStimuliListenerUpdate();
		}
	}
	// The lure countdown pauses while chasing or flanking and resumes where it stopped.
	const bool bQuietState = CurrentState == EStalkerState::Idle || CurrentState == EStalkerState::Roaming ||
							 CurrentState == EStalkerState::Searching || CurrentState == EStalkerState::Ambushing;
	if (bQuietState)
	{
		LureSoundTimer -= DeltaSeconds;
		if (LureSoundTimer <= 0.0f)
		{
			Multicast_PlayLureSound(StalkerAudioVolume * 0.8f);
			// With the defaults a fraction of 0.5 gives 6 + 0.5 * 9 = 10.5 seconds. The timer
			// itself starts at zero, so the first lure comes on the first quiet tick.
			LureSoundTimer = LureSoundMinInterval + RandomFraction() * (LureSoundMaxInterval - LureSoundMinInterval);
		}
	}
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (CurrentState != EStalkerState::Chasing && CurrentState != EStalkerState::Flanking)
	{
		const FVector Location = GetActorLocation();
		// The first candidate in range is taken, not the nearest, and it replaces the current
		// target.
		for (APawn* Candidate : GatherCandidates())
		{
			if (IsTargetOnEntityLayer(Candidate) && FVector::Dist(Location, Candidate->GetActorLocation()) < AmbushTriggerRadius)
			{
				TargetPlayer = Candidate;
				bAmbushLunging = true;
				AmbushLungeTimeRemaining = AmbushLungeDuration;
				if (AmbushLungeSound)
				{
					Multicast_PlaySoundAtLocation(AmbushLungeSound, Location, 1.5f);
				}
				SetState(EStalkerState::Chasing);
				if (Movement)
				{
					// Has to follow SetState, which has just set MaxWalkSpeed to ChaseSpeed; in
					// the other order the lunge speed, 800 with the defaults, would be lost.
					Movement->MaxWalkSpeed = AmbushLungeSpeedMultiplier * ChaseSpeed;
				}
				break;
			}
		}
	}
	if (bAmbushLunging)
	{
		// Also runs in the tick that starts the lunge, so that tick already counts toward its
		// duration.
		AmbushLungeTimeRemaining -= DeltaSeconds;
		if (AmbushLungeTimeRemaining <= 0.0f)
		{
			bAmbushLunging = false;
			if (Movement)
			{
				Movement->MaxWalkSpeed = CurrentState == EStalkerState::Chasing ? ChaseSpeed : RoamSpeed;
			}
		}
	}
	if (const AOstrelLevelGenerator* Generator = LevelGenerator.Get(); Generator && !Generator->IsWorldLocationInLoadedRoom(GetActorLocation(), EntityLayerIndex))
	{
		UE_LOG(LogTemp, Warning, TEXT("Partygoer %s: In unloaded room. Teleporting back."), *GetName());
		TeleportToNearPlayer();
	}
}

void AOstrelStalker::Multicast_PlayLureSound_Implementation(float VolumeMultiplier)
{
	if (!PartygoerLureSound)
	{
		return;
	}
	// Built on first use, separately on each machine that receives the multicast, so entities that
	// never lure carry no such component.
	if (!LureAudioComponent)
	{
		LureAudioComponent = NewObject<UAudioComponent>(this, TEXT("LureAudioComponent"));
		SetUpEntityAudio(*LureAudioComponent, GetRootComponent(), LureSoundRadius, FVector(0.3f * LureSoundRadius, 0.0, 0.0));
		// A component made with NewObject at run time has to be registered before it can play, and
		// SetupAttachment is meant for the time before registration, hence this order.
		LureAudioComponent->RegisterComponent();
	}
	LureAudioComponent->SetSound(PartygoerLureSound);
	UOstrelAudioSubsystem::RouteAudioComponent(LureAudioComponent, true);
	LureAudioComponent->SetVolumeMultiplier(VolumeMultiplier);
	LureAudioComponent->Play();
}

// Only an index travels over the network; each machine looks it up in its own WanderingSounds. An
// index out of range or an empty entry plays nothing, and the range test must come before the
// element is read.
void AOstrelStalker::Multicast_PlayWanderSound_Implementation(int32 SoundIndex, float VolumeMultiplier)
{
	if (!WanderAudioComponent || !WanderingSounds.IsValidIndex(SoundIndex) || !WanderingSounds[SoundIndex])
	{
		return;
	}
	WanderAudioComponent->SetSound(WanderingSounds[SoundIndex]);
	UOstrelAudioSubsystem::RouteAudioComponent(WanderAudioComponent, true);
	WanderAudioComponent->SetVolumeMultiplier(VolumeMultiplier);
	WanderAudioComponent->Play();
}

void AOstrelStalker::Multicast_PlaySoundReliable_Implementation(USoundBase* Sound, FVector Location, float VolumeMultiplier)
{
	// Calls the implementation directly to share the playback; calling
	// Multicast_PlaySoundAtLocation would send a second multicast.
	Multicast_PlaySoundAtLocation_Implementation(Sound, Location, VolumeMultiplier);
}

void AOstrelStalker::Multicast_PlaySoundAtLocation_Implementation(USoundBase* Sound, FVector Location, float VolumeMultiplier)
{
	if (Sound)
	{
		UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, Location, VolumeMultiplier, 1.0f);
	}
}
