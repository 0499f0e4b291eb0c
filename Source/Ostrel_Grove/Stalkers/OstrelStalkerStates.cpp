// The server's state steps: roaming, chasing with its tactic roll, searching, flanking and ambushing.

#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Engine/AI/AISenseConfig.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

namespace
{
// Shared by roaming, searching and ambushing as the distance at which a point counts as reached.
constexpr double RoamArrivalRadius = 100.0;
constexpr double SearchArrivalRadius = 150.0;
constexpr double FlankArrivalRadius = 150.0;
// A flank or ambush ends once the target is nearer than its give-up distance, and the entity goes
// straight for it.
constexpr double FlankGiveUpDistance = 600.0;
constexpr double AmbushGiveUpDistance = 1000.0;
constexpr double TacticMinDistance = 800.0;

// Direction on the ground plane. A flat length under 1e-4 yields a zero vector, so standing
// directly above or below a point gives no direction instead of a random one.
FVector SafeNormal2D(const FVector& V)
{
	const FVector Flat(V.X, V.Y, 0.0);
	return Flat.SizeSquared() < 1e-8 ? FVector::ZeroVector : Flat.GetSafeNormal(1e-8);
}
} // namespace

float AOstrelStalker::GetSightRadius() const
{
	return SightConfig ? SightConfig->SightRadius : 2000.0f;
}

// Traces between points 50 units above both actor locations. Only the entity itself is ignored;
// without a world the answer is false.
bool AOstrelStalker::HasLineOfSightTo(const APawn& Target) const
{
	const UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	const FVector Up(0.0, 0.0, 50.0);
	FCollisionQueryParams Params(FName(TEXT("StalkerSight")), false, this);
	FHitResult Hit;
	return !World->LineTraceSingleByChannel(Hit, GetActorLocation() + Up, Target.GetActorLocation() + Up, ECC_Visibility, Params);
}

// The wait after each sound is drawn between the two bounds: 5 and 15 with a roll of 0.5 give 10
// seconds. The empty check also protects the random index, whose upper bound would otherwise be
// -1.
void AOstrelStalker::TickWanderSounds(float DeltaSeconds, float VolumeScale, float MinInterval, float MaxInterval)
{
	if (WanderingSounds.IsEmpty())
	{
		return;
	}
	WanderSoundTimer -= DeltaSeconds;
	if (WanderSoundTimer <= 0.0f)
	{
		Multicast_PlayWanderSound(FMath::RandRange(0, WanderingSounds.Num() - 1), VolumeScale * StalkerAudioVolume);
		WanderSoundTimer = MinInterval + RandomFraction() * (MaxInterval - MinInterval);
	}
}

void AOstrelStalker::UpdateRoaming(float DeltaSeconds)
{
	// UpdateSearching clears bHasDestination when it gives up, which makes roaming choose a fresh
	// point here instead of returning to an old one.
	if (!bHasDestination)
	{
		Destination = GetRoamDestination();
		bHasDestination = true;
	}
	if (FVector::Dist2D(GetActorLocation(), Destination) < RoamArrivalRadius)
	{
		// On arrival a Partygoer lies in wait six times out of ten. Without a target
		// UpdateAmbushing passes straight on to Chasing, which then looks for one.
		if (EntityType == EStalkerEntityType::Partygoer && RandomFraction() < 0.6f)
		{
			SetState(EStalkerState::Ambushing);
			return;
		}
		Destination = GetRoamDestination();
	}
	if (EntityType == EStalkerEntityType::Smiler)
	{
		SmilerRoamTeleport(DeltaSeconds);
		// SmilerRoamTeleport may have switched to Chasing, and the roaming sounds must not be
		// ticked for a state already left.
		if (CurrentState != EStalkerState::Roaming)
		{
			return;
		}
	}
	else
	{
		MoveTowardLocation(Destination, DeltaSeconds);
	}
	TickWanderSounds(DeltaSeconds, 1.0f, WanderSoundMinInterval, WanderSoundMaxInterval);
}

// The order matters: a Smiler without a reason to be angry leaves first, a dispute comes before
// any player, and only then is a target needed and its visibility tested.
void AOstrelStalker::UpdateChasing(float DeltaSeconds)
{
	if (EntityType == EStalkerEntityType::Smiler && !bSprintProvoked && !bFlashlightEnraged && !bInTerritorialDispute)
	{
		SetState(EStalkerState::Roaming);
		return;
	}
	if (EntityType == EStalkerEntityType::Smiler && bInTerritorialDispute)
	{
		SmilerDisputeTeleport(DeltaSeconds);
		return;
	}
	if (!TargetPlayer.IsValid())
	{
		TargetPlayer = EntityType == EStalkerEntityType::Smiler ? FindSmilerTarget() : FindNearestTarget();
		if (!TargetPlayer.IsValid())
		{
			SetState(EStalkerState::Searching);
			return;
		}
	}
	const APawn* Target = TargetPlayer.Get();
	const FVector Location = GetActorLocation();
	const FVector TargetLocation = Target->GetActorLocation();
	const double Distance = FVector::Dist(Location, TargetLocation);
	// LastKnownTargetLocation is not updated on this path, so the search starts from the place
	// where the target was last really seen.
	if (!HasLineOfSightTo(*Target) || Distance >= GetSightRadius())
	{
		SetState(EStalkerState::Searching);
		return;
	}
	LastKnownTargetLocation = TargetLocation;
	// MovementPredictionFactor scales both the lead and the blend below. A factor of 0.5, a time
	// of 1 second and a speed of 400 put the point 200 units ahead of the target.
	const FVector Predicted = TargetLocation + MovementPredictionFactor * PredictionTime * FVector(SmoothedTargetVelocity.X, SmoothedTargetVelocity.Y, 0.0);
	const FVector ToPrediction = SafeNormal2D(Predicted - Location);
	const FVector Direct = SafeNormal2D(TargetLocation - Location);
	// Prediction counts for less at close range: with a factor of 0.8 the weight is 0.4 at 500
	// units and reaches its full 0.8 from 1000 on.
	const double Weight = FMath::Clamp(Distance * 0.001, 0.0, 1.0) * MovementPredictionFactor;
	const FVector ChaseDirection = (Direct + (ToPrediction - Direct) * Weight).GetSafeNormal();
	if (EntityType == EStalkerEntityType::Smiler)
	{
		SmilerChaseTeleport(ChaseDirection, DeltaSeconds);
	}
	else
	{
		// Walkers head for the target's real position; the predicted direction only decides where
		// they face.
		MoveTowardLocation(TargetLocation, DeltaSeconds);
	}
	TurnToward(ChaseDirection, DeltaSeconds);
	ChaseTacticTimer += DeltaSeconds;
	// The timer keeps growing while the target is within 800 units, so an overdue roll happens as
	// soon as the gap opens.
	if (ChaseTacticTimer >= ChaseTacticInterval && Distance > TacticMinDistance)
	{
		if (TargetPlayer.IsValid())
		{
			RunChaseTacticRoll();
		}
		ChaseTacticTimer = 0.0f;
	}
}

// TargetPlayer must be valid, which the caller checks. With a FlankingChance of 0.3, rolls below
// 0.3 flank beyond 600 units, and rolls from 0.3 to below 0.45 ambush beyond 1000. Any other
// result leaves the chase as it is.
void AOstrelStalker::RunChaseTacticRoll()
{
	if (SmoothedTargetVelocity.Size() < MinVelocityForAmbush)
	{
		SetState(EStalkerState::Chasing);
		return;
	}
	const float Roll = RandomFraction();
	const double Distance = FVector::Dist(GetActorLocation(), TargetPlayer->GetActorLocation());
	if (Roll < FlankingChance && Distance > 600.0)
	{
		SetState(EStalkerState::Flanking);
	}
	else if (Roll < 1.5f * FlankingChance && Distance > 1000.0)
	{
		SetState(EStalkerState::Ambushing);
	}
}

// Seeing the target again takes precedence over everything else. SearchDuration is tested only
// once the entity is within SearchArrivalRadius of the last known place, so the walk there is not
// cut short by it.
void AOstrelStalker::UpdateSearching(float DeltaSeconds)
{
	SearchElapsed += DeltaSeconds;
	TickWanderSounds(DeltaSeconds, 1.2f, 0.6f * WanderSoundMinInterval, 0.7f * WanderSoundMaxInterval);
	const FVector Location = GetActorLocation();
	if (const APawn* Target = TargetPlayer.Get();
		Target && HasLineOfSightTo(*Target) && FVector::Dist(Location, Target->GetActorLocation()) < GetSightRadius())
	{
		LastKnownTargetLocation = Target->GetActorLocation();
		SetState(EStalkerState::Chasing);
		return;
	}
	if (FVector::Dist(Location, LastKnownTargetLocation) > SearchArrivalRadius)
	{
		MoveTowardLocation(LastKnownTargetLocation, DeltaSeconds);
		const FVector Offset = LastKnownTargetLocation - Location;
		// The entity may stand directly above or below the point, and then there is no flat
		// direction to turn toward.
		if (FMath::Abs(Offset.X) > 1e-4 || FMath::Abs(Offset.Y) > 1e-4)
		{
			TurnToward(Offset, DeltaSeconds);
		}
		return;
	}
	const auto FinishIfTimedOut = [this] {
		if (SearchElapsed >= SearchDuration)
		{
			bHasDestination = false;
			SetState(EStalkerState::Roaming);
		}
	};
	if (bHasDestination && FVector::Dist2D(Location, Destination) >= RoamArrivalRadius)
	{
		MoveTowardLocation(Destination, DeltaSeconds);
		FinishIfTimedOut();
		return;
	}
	if (SearchElapsed > 3.0f && RandomFraction() < 0.02f)
	{
		bHasDestination = false;
		SetState(EStalkerState::Roaming);
		return;
	}
	// Circles out around where the target was last seen, wider the longer the search lasts.
	const double Angle = RandomFraction() * UE_DOUBLE_TWO_PI;
	// Grows by 50 units per second from 300: 500 after 4 seconds, and 800 from 10 seconds on.
	const double Radius = FMath::Min(50.0 * SearchElapsed + 300.0, 800.0);
	Destination = FVector(LastKnownTargetLocation.X + FMath::Cos(Angle) * Radius, LastKnownTargetLocation.Y + FMath::Sin(Angle) * Radius, Location.Z);
	bHasDestination = true;
	MoveTowardLocation(Destination, DeltaSeconds);
	FinishIfTimedOut();
}

// Ends on arrival, after 3 seconds, when the target comes within 600 units or when it is lost. All
// of these lead back to Chasing, which also copes with a missing target.
void AOstrelStalker::UpdateFlanking(float DeltaSeconds)
{
	StateElapsed += DeltaSeconds;
	if (const APawn* Target = TargetPlayer.Get())
	{
		// The point follows the target about twice a second.
		if (DeltaSeconds > FMath::Fmod(StateElapsed, 0.5f))
		{
			FlankTarget = GetFlankLocation();
		}
		const FVector Location = GetActorLocation();
		if (FVector::Dist2D(Location, FlankTarget) >= FlankArrivalRadius && StateElapsed <= 3.0f &&
			FVector::Dist(Location, Target->GetActorLocation()) >= FlankGiveUpDistance)
		{
			MoveTowardLocation(FlankTarget, DeltaSeconds);
			return;
		}
	}
	SetState(EStalkerState::Chasing);
}

// StateElapsed covers the walk and the wait together. With an AmbushDuration of 4 the entity may
// walk for up to 6 seconds, but if it arrives after 5 the wait is already over and it chases at
// once.
void AOstrelStalker::UpdateAmbushing(float DeltaSeconds)
{
	StateElapsed += DeltaSeconds;
	const APawn* Target = TargetPlayer.Get();
	const FVector Location = GetActorLocation();
	if (Target && FVector::Dist(Location, Target->GetActorLocation()) >= AmbushGiveUpDistance)
	{
		if (FVector::Dist2D(Location, AmbushPoint) >= RoamArrivalRadius)
		{
			if (StateElapsed <= 1.5f * AmbushDuration)
			{
				MoveTowardLocation(AmbushPoint, DeltaSeconds);
				return;
			}
		}
		else
		{
			TurnToward(Target->GetActorLocation() - Location, DeltaSeconds);
			if (StateElapsed <= AmbushDuration)
			{
				return;
			}
		}
	}
	SetState(EStalkerState::Chasing);
}
