// The Smiler: no light of its own, frozen while watched, keeping its distance until a flashlight, a sprint, loud
// footsteps or a voice anger it, disputing territory with other Smilers, and moving by teleport steps.

#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Core/Logging.h"
#include "Engine/AI/AIController.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Components/LightComponentBase.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
// The feet, middle and head of the entity, as a watcher may see them.
constexpr double WatchHeights[] = {20.0, 90.0, 160.0};
} // namespace

// Also marks the entity as unlit through bUnlitApplied. GetComponents fills a separate array
// first, so destroying a light inside the loop does not disturb the collection being walked.
void AOstrelStalker::RemoveLights()
{
	bUnlitApplied = true;
	TArray<ULightComponentBase*> Lights;
	GetComponents(Lights);
	for (ULightComponentBase* Light : Lights)
	{
		if (Light && !Light->IsBeingDestroyed())
		{
			Light->DestroyComponent();
		}
	}
	// The glow light is one of the components the loop may have destroyed, so the pointer is
	// dropped before later code can reach it.
	GlowLightComponent = nullptr;
	// With the light components gone the mesh could still brighten its surroundings through
	// emissive or indirect lighting, so those contributions are switched off as well.
	if (USkeletalMeshComponent* Body = GetMesh())
	{
		Body->bAffectDistanceFieldLighting = false;
		Body->bEmissiveLightSource = false;
		Body->bAffectDynamicIndirectLighting = false;
	}
}

// Height used for every teleport that snaps to the layer: 90 units above its floor, the same
// offset UpdateSmilerRecovery expects. Without a generator the current height is kept, so a jump
// stays level.
double AOstrelStalker::TeleportFloorZ() const
{
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	return Generator ? Generator->GetLayerFloorZ(EntityLayerIndex) + 90.0 : GetActorLocation().Z;
}

// Moves a wanted spot onto the navigation mesh, searching one room size sideways and 200 units up
// and down. Only X and Y are taken from the projection; Z stays at TeleportFloorZ. If nothing
// navigable is found, the requested X and Y are used unchanged.
FVector AOstrelStalker::PlaceOnFloor(const FVector& Spot) const
{
	FVector Placed(Spot.X, Spot.Y, TeleportFloorZ());
	const double RoomSize = GetEntityRoomSize();
	FNavLocation Projected;
	if (const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());
		Navigation && Navigation->ProjectPointToNavigation(Placed, Projected, FVector(RoomSize, RoomSize, 200.0)))
	{
		Placed.X = Projected.Location.X;
		Placed.Y = Projected.Location.Y;
	}
	return Placed;
}

// Three corrections run in order: fallen through the floor, too close to a player, standing in an
// unloaded room. Each may move the entity, so the later ones read GetActorLocation again instead
// of reusing Location.
void AOstrelStalker::UpdateSmilerRecovery()
{
	AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	const FVector Location = GetActorLocation();
	if (Generator)
	{
		const double Expected = Generator->GetLayerFloorZ(EntityLayerIndex) + 90.0;
		// With a floor at 0 the expected height is 90, so the rescue starts below -410. Smaller
		// drops are tolerated.
		if (Location.Z < Expected - 500.0)
		{
			UE_LOG(LogTemp, Warning, TEXT("Smiler %s: Fell through floor (Z: %.1f, Expected: %.1f). Teleporting back."), *GetName(), Location.Z, Expected);
			TeleportToNearPlayer();
		}
	}
	// Lurk retreat from the nearest player (2D), judged by the previous tick's watch.
	APawn* Nearest = nullptr;
	double NearestDistance = 0.0;
	for (APawn* Candidate : GatherCandidates())
	{
		const double Distance = FVector::Dist2D(GetActorLocation(), Candidate->GetActorLocation());
		if (!Nearest || Distance < NearestDistance)
		{
			Nearest = Candidate;
			NearestDistance = Distance;
		}
	}
	// The retreat distance never falls below 1000: a LurkDistance of 2000 gives 1600, while one of
	// 1000 gives 1000 and not 800.
	const double Retreat = FMath::Max(0.8 * LurkDistance, 1000.0);
	if (Nearest && NearestDistance < Retreat && !bObserved && !bFlashlightEnraged)
	{
		UE_LOG(LogTemp, Warning, TEXT("Smiler %s: Too close to %s (%.1f < %.1f). Teleporting away."), *GetName(), *Nearest->GetName(), NearestDistance, Retreat);
		const FVector PlayerLocation = Nearest->GetActorLocation();
		FVector Away = (GetActorLocation() - PlayerLocation).GetSafeNormal(1e-8);
		// GetSafeNormal returns a zero vector when both stand on the same point. The way behind
		// the player's back is used then, because a zero direction would put the entity right on
		// the player.
		if (FMath::Abs(Away.X) <= 1e-4 && FMath::Abs(Away.Y) <= 1e-4 && FMath::Abs(Away.Z) <= 1e-4)
		{
			Away = -Nearest->GetActorForwardVector();
		}
		FVector Spot = PlayerLocation + Away * (LurkDistance + 500.0);
		Spot.Z = PlayerLocation.Z;
		// The retreat spot must lie in a loaded room of this layer, otherwise there may be no
		// floor to stand on. Without a generator that cannot be tested, and TeleportToNearPlayer
		// chooses the place.
		if (Generator && Generator->IsWorldLocationInLoadedRoom(Spot, EntityLayerIndex))
		{
			SetActorLocation(Spot, false, nullptr, ETeleportType::TeleportPhysics);
		}
		else
		{
			TeleportToNearPlayer();
		}
	}
	if (Generator && !Generator->IsWorldLocationInLoadedRoom(GetActorLocation(), EntityLayerIndex))
	{
		UE_LOG(LogTemp, Warning, TEXT("Smiler %s: In unloaded room. Teleporting back."), *GetName());
		TeleportToNearPlayer();
	}
}

// Only raises bObserved and never lowers it, so the flag has to be cleared before a call that
// should give a fresh verdict. One watcher who sees one of the heights is enough to end the
// search.
void AOstrelStalker::UpdateWatched()
{
	const FVector Location = GetActorLocation();
	for (APawn* Candidate : GatherCandidates())
	{
		const APlayerController* Controller = Cast<APlayerController>(Candidate->GetController());
		if (!Controller || FVector::Dist(Candidate->GetActorLocation(), Location) > WeepingAngelMaxDistance)
		{
			continue;
		}
		FVector View;
		FRotator Rotation;
		Controller->GetPlayerViewPoint(View, Rotation);
		// Compares the camera's forward vector with the direction to the entity. A threshold of
		// 0.5, for example, rejects anyone looking more than 60 degrees away, before the costlier
		// tests per height.
		if (FVector::DotProduct(Rotation.Vector(), (Location - View).GetSafeNormal()) < WeepingAngelDotThreshold)
		{
			continue;
		}
		for (const double Height : WatchHeights)
		{
			// The view angle was already tested above, so -1, the lowest value a dot product can
			// have, is passed where the flashlight test passes its own limit.
			if (DoesViewWatch(View, Rotation, Location + FVector(0.0, 0.0, Height), -1.0f, Candidate))
			{
				bObserved = true;
				return;
			}
		}
	}
}

// Handles the flashlight first, then the running provocation, then loud footsteps. Flashlight rage
// and sprint provocation have separate timers and can be active together.
void AOstrelStalker::UpdateSmilerAnger(float DeltaSeconds)
{
	TArray<AOstrelPlayer*> Players;
	for (APawn* Candidate : GatherCandidates())
	{
		// GatherCandidates may fall back to the current target without testing its layer, so the
		// layer is tested again here.
		if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Candidate); Player && IsTargetOnEntityLayer(Player))
		{
			Players.Add(Player);
		}
	}
	const FVector Location = GetActorLocation();
	for (AOstrelPlayer* Player : Players)
	{
		if (!Player->FlashlightComponent || !Player->bFlashlightOn || FVector::Dist(Player->GetActorLocation(), Location) > FlashlightAggressionRadius ||
			!DoesViewWatch(Player->GetPawnViewLocation(), Player->GetViewRotation(), Location + FVector(0.0, 0.0, 90.0), FlashlightDetectionDot, Player))
		{
			continue;
		}
		// Each tick in the beam refills the timer, so the rage outlasts the light by about
		// FlashlightEnrageDuration. Only the player who starts it becomes the target; a further
		// beam prolongs the rage without switching targets.
		FlashlightEnrageTimeRemaining = FlashlightEnrageDuration;
		if (!bFlashlightEnraged)
		{
			bFlashlightEnraged = true;
			TargetPlayer = Player;
			if (FlashlightEnrageSound)
			{
				Multicast_PlaySoundAtLocation(FlashlightEnrageSound, Location, 1.2f);
			}
			SetState(EStalkerState::Chasing);
			break;
		}
	}
	if (bFlashlightEnraged)
	{
		FlashlightEnrageTimeRemaining -= DeltaSeconds;
		bFlashlightEnraged = FlashlightEnrageTimeRemaining > 0.0f;
	}
	if (bSprintProvoked)
	{
		SprintProvokeTimeRemaining -= DeltaSeconds;
		// While a provocation runs, footsteps are not examined, so the shorter footstep time
		// cannot overwrite a longer sprint time. On the tick it runs out, the loop below may start
		// a new one at once.
		if (SprintProvokeTimeRemaining > 0.0f)
		{
			return;
		}
		bSprintProvoked = false;
	}
	// Loud footsteps: walking fast nearby provokes for half the time a sprint does.
	const double LoudSpeed = FMath::Max(static_cast<double>(NoiseSpeedThreshold), 350.0);
	for (AOstrelPlayer* Player : Players)
	{
		// Sprinters are left out because CheckSprintHearing handles them with its own radius and
		// the full duration.
		if (!Player->bIsSprinting && FVector::Dist(Player->GetActorLocation(), Location) <= FootstepNoiseRadius && Player->GetVelocity().Size() > LoudSpeed)
		{
			bSprintProvoked = true;
			SprintProvokeTimeRemaining = 0.5f * SprintProvokeDuration;
			TargetPlayer = Player;
			return;
		}
	}
}

// Runs the cooldown, then a dispute in progress, and only then looks for a new rival. While a
// dispute lasts, UpdateChasing hands movement to SmilerDisputeTeleport.
void AOstrelStalker::UpdateTerritorialDispute(float DeltaSeconds)
{
	if (TerritorialCooldownRemaining > 0.0f)
	{
		TerritorialCooldownRemaining -= DeltaSeconds;
	}
	if (bInTerritorialDispute)
	{
		TerritorialDisputeTimeRemaining -= DeltaSeconds;
		// Each side counts its own timer and ends its own part, starting its cooldown and going
		// back near a player.
		if (TerritorialDisputeTimeRemaining <= 0.0f)
		{
			TerritorialCooldownRemaining = TerritorialDisputeCooldown;
			bInTerritorialDispute = false;
			TerritorialRival = nullptr;
			TeleportToNearPlayer();
		}
		return;
	}
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (TerritorialCooldownRemaining > 0.0f || !Generator)
	{
		return;
	}
	for (const TWeakObjectPtr<AOstrelStalker>& Weak : Generator->SpawnedStalkers)
	{
		AOstrelStalker* Other = Weak.Get();
		if (!Other || Other == this || Other->IsActorBeingDestroyed() || Other->EntityType != EStalkerEntityType::Smiler || Other->bInTerritorialDispute ||
			FVector::Dist(Other->GetActorLocation(), GetActorLocation()) >= TerritorialDisputeRadius)
		{
			continue;
		}
		// Both sides are entered together with the same duration, so the other one's next update
		// finds itself already in the dispute and does not go looking for a rival.
		for (AOstrelStalker* Side : {this, Other})
		{
			Side->bInTerritorialDispute = true;
			Side->TerritorialDisputeTimeRemaining = TerritorialDisputeDuration;
		}
		TerritorialRival = Other;
		Other->TerritorialRival = this;
		return;
	}
}

void AOstrelStalker::UpdateSmilerSpeed()
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!bWeepingAngelBehavior || !Movement)
	{
		return;
	}
	if (bObserved)
	{
		// Zero speed alone would leave the present velocity and path request alive, so both are
		// stopped too.
		Movement->MaxWalkSpeed = 0.0f;
		Movement->StopMovementImmediately();
		if (AAIController* AI = Cast<AAIController>(GetController()))
		{
			AI->StopMovement();
		}
		return;
	}
	const bool bSlow = CurrentState == EStalkerState::Roaming || CurrentState == EStalkerState::Searching;
	Movement->MaxWalkSpeed = (bSlow ? RoamSpeed : ChaseSpeed) * UnobservedSpeedMultiplier;
}

// Covers the whole way to Destination in one jump, then picks the next one. It may change the
// state to Chasing, which UpdateRoaming checks for after the call.
void AOstrelStalker::SmilerRoamTeleport(float DeltaSeconds)
{
	if (bFlashlightEnraged || bInTerritorialDispute)
	{
		SetState(EStalkerState::Chasing);
		return;
	}
	// Returns before the timer is counted down, so being watched pauses the wait for the next
	// jump.
	if (bObserved && bWeepingAngelBehavior)
	{
		return;
	}
	const float Cooldown = SmilerTeleportCooldown * (bSprintProvoked ? ProvokedTeleportCooldownMultiplier : 1.0f);
	SmilerTeleportTimer -= DeltaSeconds;
	if (SmilerTeleportTimer > 0.0f)
	{
		return;
	}
	const FVector Spot = PlaceOnFloor(Destination);
	SetActorLocation(Spot, false, nullptr, ETeleportType::TeleportPhysics);
	if (SmilerTeleportSound)
	{
		Multicast_PlaySoundAtLocation(SmilerTeleportSound, Spot, bSprintProvoked ? 0.8f : 1.0f);
	}
	Destination = GetRoamDestination();
	SmilerTeleportTimer = Cooldown;
	// The entity moves by jumps, not by walking, so stuck detection starts afresh after each one.
	StuckCount = 0;
	StuckCheckTimer = 0.0f;
}

// Works out a desired distance to the target and, once per cooldown, jumps part of the way toward
// it. The timer restarts even when the entity is already well placed and does not move.
void AOstrelStalker::SmilerChaseTeleport(const FVector& ChaseDirection, float DeltaSeconds)
{
	const APawn* Target = TargetPlayer.Get();
	if (!Target)
	{
		return;
	}
	const AOstrelPlayer* Player = Cast<AOstrelPlayer>(Target);
	const double Sanity = Player ? Player->GetSanityPercent() : 1.0;
	float Cooldown = SmilerTeleportCooldown;
	const double Near = 3.0 * KillDistance;
	double Desired = 0.0;
	if (bFlashlightEnraged)
	{
		Desired = FMath::Max(Near, 400.0);
		Cooldown *= EnragedTeleportCooldownMultiplier;
	}
	else
	{
		// It comes closer only once sanity is below a fifth.
		Desired = Near + FMath::Clamp(5.0 * Sanity, 0.0, 1.0) * (LurkDistance - Near);
		if (bSprintProvoked)
		{
			Desired *= SprintProvokeLurkMultiplier;
			Cooldown *= ProvokedTeleportCooldownMultiplier;
		}
	}
	SmilerTeleportTimer -= DeltaSeconds;
	if (SmilerTeleportTimer > 0.0f)
	{
		return;
	}
	const double RoomSize = GetEntityRoomSize();
	const FVector Location = GetActorLocation();
	const double Distance = FVector::Dist(Location, Target->GetActorLocation());
	if (Distance > Desired)
	{
		// Only a share of the excess is covered, so a jump never passes the desired distance. From
		// 3000 with 2000 desired it moves 120; enraged, with 400 desired, it moves 650, in both
		// cases capped at half a room.
		const double Step = FMath::Min((Distance - Desired) * (bFlashlightEnraged ? 0.25 : 0.12), 0.5 * RoomSize);
		const FVector Spot = PlaceOnFloor(Location + ChaseDirection * Step);
		SetActorLocation(Spot, false, nullptr, ETeleportType::TeleportPhysics);
		if (SmilerTeleportSound)
		{
			Multicast_PlaySoundAtLocation(SmilerTeleportSound, Spot, bFlashlightEnraged ? 1.0f : 0.6f);
		}
	}
	else if (!bFlashlightEnraged && Distance < 0.5 * Desired && Sanity > 0.2)
	{
		SetActorLocation(PlaceOnFloor(Location - ChaseDirection * (Desired - Distance + 200.0)), false, nullptr, ETeleportType::TeleportPhysics);
	}
	SmilerTeleportTimer = Cooldown;
	StuckCount = 0;
	StuckCheckTimer = 0.0f;
}

// Needs no player target, only the rival. If the rival is gone the entity waits here until
// UpdateTerritorialDispute ends the dispute by its timer.
void AOstrelStalker::SmilerDisputeTeleport(float DeltaSeconds)
{
	const AOstrelStalker* Rival = TerritorialRival.Get();
	if (!Rival)
	{
		return;
	}
	SmilerTeleportTimer -= DeltaSeconds;
	if (SmilerTeleportTimer > 0.0f)
	{
		return;
	}
	const FVector Location = GetActorLocation();
	const FVector ToRival = (Rival->GetActorLocation() - Location).GetSafeNormal();
	const double Distance = FVector::Dist(Location, Rival->GetActorLocation());
	// Beyond 200 units it closes 40 percent of the gap, at most 800: from 1000 it jumps 400, from
	// 3000 it jumps 800. Within 200 it springs 500 back, so the two keep lunging and parting.
	FVector Spot = Distance > 200.0 ? Location + ToRival * FMath::Min(0.4 * Distance, 800.0) : Location - ToRival * 500.0;
	Spot.Z = TeleportFloorZ();
	SetActorLocation(Spot, false, nullptr, ETeleportType::TeleportPhysics);
	SmilerTeleportTimer = 0.8f * SmilerTeleportCooldown;
	if (SmilerTeleportSound)
	{
		Multicast_PlaySoundAtLocation(SmilerTeleportSound, Spot, 0.4f);
	}
}
