// How an entity gets somewhere on the server: path moves over the navigation mesh when it can, direct steering that
// slides along walls otherwise, stuck detection, the teleport ahead of its target and the points its states aim at.

#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Core/Math/RandomStream.h"
#include "Engine/AI/AIController.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include <cstdlib>

namespace
{
// Matches the acceptance radius given to MoveToLocation, so direct steering and path moves agree
// on what counts as arrived.
constexpr double ArrivalRadius = 50.0;
// Shortest time in seconds between two path requests, whether the last one succeeded or failed.
constexpr float RepathInterval = 0.35f;
// A target that has shifted by no more than this from the goal of the running path does not cause
// a new request.
constexpr double SameGoalRadius = 100.0;
constexpr int32 TeleportAttempts = 10;

// Kept when of unit length, zero when too short to have a direction (the engine's safe normalisation).
FVector SafeNormal(const FVector& V)
{
	return V.SizeSquared() < 1e-8 ? FVector::ZeroVector : V.GetSafeNormal(1e-8);
}

bool HasMotion(const FVector& V)
{
	return FMath::Abs(V.X) > 1e-4 || FMath::Abs(V.Y) > 1e-4 || FMath::Abs(V.Z) > 1e-4;
}
} // namespace

// Looks for the most specific size first: the theme of the entity's layer, then the generator's
// own, then 1000 when there is no generator.
float AOstrelStalker::GetEntityRoomSize() const
{
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!Generator)
	{
		return 1000.0f;
	}
	const UOstrelLevelTheme* Theme = Generator->GetLayerTheme(EntityLayerIndex);
	return Theme ? Theme->RoomSize : Generator->RoomSize;
}

// Only yaw turns towards the direction; pitch and roll are kept, so a sloping direction does not
// tilt the entity.
void AOstrelStalker::TurnToward(const FVector& Direction, float DeltaSeconds)
{
	const FRotator Current = GetActorRotation();
	const FRotator Wanted(Current.Pitch, Direction.Rotation().Yaw, Current.Roll);
	SetActorRotation(FMath::RInterpTo(Current, Wanted, DeltaSeconds, 5.0));
}

// One step towards a point: stop if arrived, check for being stuck, then try a path, and steer
// directly only when no path move is in charge.
void AOstrelStalker::MoveTowardLocation(const FVector& TargetLocation, float DeltaSeconds)
{
	const FVector Location = GetActorLocation();
	// Height is left out, so a target straight above or below counts as reached.
	FVector Direction(TargetLocation.X - Location.X, TargetLocation.Y - Location.Y, 0.0);
	if (Direction.Size() <= ArrivalRadius)
	{
		StopPathMove();
		return;
	}
	if (Direction.SizeSquared() > 1e-8)
	{
		Direction.Normalize();
	}

	StuckCheckTimer += DeltaSeconds;
	if (StuckCheckTimer >= StuckCheckInterval)
	{
		// Progress is measured from the position at the last check, not per frame. Good progress
		// takes back one strike instead of clearing them all, so an entity that keeps catching
		// still builds up to the third strike, which teleports it.
		if (FVector::Dist2D(Location, StuckCheckLocation) >= StuckMinProgress)
		{
			StuckCount = FMath::Max(StuckCount - 1, 0);
		}
		else if (++StuckCount < 3)
		{
			// Side-step: half again as much sideways as forward, to one side or the other.
			const double Side = static_cast<int32>(2.0f * RandomFraction()) < 1 ? 1.0 : -1.0;
			const FVector Perpendicular = FVector::CrossProduct(Direction, FVector::UpVector) * Side;
			AddMovementInput((Direction + Perpendicular * 1.5).GetSafeNormal(), 1.0f);
		}
		else
		{
			// If the teleport is refused, StuckCount stays at three or more, and the next failed
			// check tries again.
			TeleportToNearPlayer();
		}
		// Read afresh because a teleport may just have moved the entity; the earlier Location
		// would make the next check see false progress.
		StuckCheckLocation = GetActorLocation();
		StuckCheckTimer = 0.0f;
	}

	// When this returns true the path following moves the entity, so adding steering input as well
	// would pull against it.
	if (TryNavMeshMove(TargetLocation, DeltaSeconds))
	{
		return;
	}

	// Direct steering that slides along a wall ahead.
	FVector Move = Direction;
	if (const UWorld* World = GetWorld())
	{
		// Raised by 50 so that the probe passes over the floor and low edges.
		const FVector Start = Location + FVector(0.0, 0.0, 50.0);
		FCollisionQueryParams Params(FName(TEXT("StalkerSteer")), false, this);
		FHitResult Hit;
		if (World->LineTraceSingleByChannel(Hit, Start, Start + Move * 120.0, ECC_WorldStatic, Params))
		{
			const FVector Normal = FVector(Hit.ImpactNormal.X, Hit.ImpactNormal.Y, 0.0).GetSafeNormal();
			// Takes out the part of the move that points into the wall. Moving (0.8, 0.6) against
			// a normal of (-1, 0) leaves (0, 0.6), which is then scaled back to unit length.
			Move -= Normal * FVector::DotProduct(Move, Normal);
			// A nearly head-on hit leaves almost nothing to slide with, so the entity turns along
			// the wall instead of standing still.
			if (Move.SizeSquared() < 0.01)
			{
				Move = FVector::CrossProduct(Normal, FVector::UpVector);
			}
			Move = Move.GetSafeNormal();
		}
	}
	AddMovementInput(Move, 1.0f);
	TurnToward(Move, DeltaSeconds);
}

// Returns true when path following has charge of this tick and false when the caller should steer
// directly. RepathCooldown limits how often the navigation system is asked.
bool AOstrelStalker::TryNavMeshMove(const FVector& TargetLocation, float DeltaSeconds)
{
	AAIController* AI = Cast<AAIController>(GetController());
	// A path belongs to one layer and one controller. The old move is stopped before
	// PathController is overwritten, since StopPathMove needs the old controller, and the cooldown
	// is cleared so a new path can start at once.
	if (EntityLayerIndex != PathLayerIndex || AI != PathController.Get())
	{
		StopPathMove();
		PathLayerIndex = EntityLayerIndex;
		PathController = AI;
		RepathCooldown = 0.0f;
	}
	RepathCooldown = FMath::Max(RepathCooldown - FMath::Max(DeltaSeconds, 0.0f), 0.0f);
	if (!bUseNavMesh || !AI)
	{
		StopPathMove();
		return false;
	}
	if (bPathMoveActive)
	{
		switch (AI->GetMoveStatus())
		{
		case EPathFollowingStatus::Paused:
			return true;
		case EPathFollowingStatus::Waiting:
		case EPathFollowingStatus::Moving:
			// A running path is kept while the cooldown lasts, however far the target moves, and
			// after that for as long as the target stays close to the old goal.
			if (RepathCooldown > 0.0f || FVector::Dist(TargetLocation, PathGoal) <= SameGoalRadius)
			{
				return true;
			}
			break;
		case EPathFollowingStatus::Idle:
			// The move has ended, by arrival or failure. Direct steering fills in until the
			// cooldown allows a new request.
			if (RepathCooldown > 0.0f)
			{
				return false;
			}
			break;
		}
	}
	else if (RepathCooldown > 0.0f)
	{
		return false;
	}

	// Set before the attempt, so a target that cannot be reached also waits its turn instead of
	// being queried every tick.
	RepathCooldown = RepathInterval;
	const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	const double HalfHeight = GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + (Movement ? Movement->MaxStepHeight : 0.0f);
	FNavLocation Projected;
	if (Navigation && Navigation->ProjectPointToNavigation(TargetLocation, Projected, FVector(200.0, 200.0, HalfHeight)))
	{
		const EPathFollowingRequestResult::Type Result = AI->MoveToLocation(Projected.Location, 50.0f, true, true, false, true, false);
		if (Result != EPathFollowingRequestResult::Failed)
		{
			// Stores the requested target, not the projected point, because later calls compare
			// against the raw target.
			PathGoal = TargetLocation;
			// Being already at the goal counts as handled, but leaves no running move to follow or
			// stop.
			bPathMoveActive = Result == EPathFollowingRequestResult::RequestSuccessful;
			return true;
		}
	}
	// Ends any earlier path, which would otherwise go on moving the entity while the caller
	// steers.
	StopPathMove();
	return false;
}

void AOstrelStalker::StopPathMove()
{
	AAIController* AI = PathController.Get();
	// Stops only a move started here, and only while that controller still possesses this entity,
	// so nobody else's movement is cut short.
	if (bPathMoveActive && AI && AI->GetPawn() == this)
	{
		AI->StopMovement();
	}
	bPathMoveActive = false;
}

// Tries random spots ahead of the target, each far enough away, and falls back to one behind it.
// It does nothing without a generator or a target on the entity's layer.
void AOstrelStalker::TeleportToNearPlayer()
{
	const APawn* Target = TargetPlayer.Get();
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!Generator || !IsTargetOnEntityLayer(Target))
	{
		return;
	}
	const double RoomSize = GetLayerRoomSize();
	const FVector TargetLocation = Target->GetActorLocation();
	// A moving target's heading is its direction of travel; a still one's is where it faces.
	FVector Heading = SafeNormal(Target->GetVelocity());
	if (!HasMotion(Heading))
	{
		Heading = Target->GetActorForwardVector();
	}
	const double FloorZ = TeleportFloorZ();
	// At least four rooms, even when TeleportMinDistance is smaller: a setting of 2 with rooms of
	// 1000 still gives 4000.
	const double MinSeparation = FMath::Max(TeleportMinDistance, 4) * RoomSize;
	const FVector Side = FVector::CrossProduct(Heading, FVector::UpVector).GetSafeNormal();
	const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());

	FRandomStream Stream(std::rand());
	bool bPlaced = false;
	FVector Spot = FVector::ZeroVector;
	for (int32 Attempt = 0; Attempt < TeleportAttempts && !bPlaced; ++Attempt)
	{
		// With rooms of 1000, distances of 5 to 10 and a fraction of 0.5, the spot lies 7500
		// ahead, then shifts sideways by up to two rooms either way.
		const double Distance = (TeleportMinDistance + Stream.GetFraction() * (TeleportMaxDistance - TeleportMinDistance)) * RoomSize;
		const double Lateral = (4.0 * Stream.GetFraction() - 2.0) * RoomSize;
		const FVector Offset = Heading * Distance + Side * Lateral;
		const FVector Candidate(TargetLocation.X + Offset.X, TargetLocation.Y + Offset.Y, TargetLocation.Z);
		if (FVector::Dist2D(TargetLocation, Candidate) < MinSeparation)
		{
			continue;
		}
		if (!Navigation)
		{
			Spot = Candidate;
			bPlaced = true;
			continue;
		}
		FNavLocation Projected;
		if (Navigation->ProjectPointToNavigation(Candidate, Projected, FVector(RoomSize, RoomSize, 200.0)))
		{
			const FVector OnFloor(Projected.Location.X, Projected.Location.Y, FloorZ);
			// Projection may pull the point up to a room along each axis, so the separation is
			// measured again.
			if (FVector::Dist2D(TargetLocation, OnFloor) >= MinSeparation)
			{
				Spot = OnFloor;
				bPlaced = true;
			}
		}
	}
	if (!bPlaced)
	{
		// Placed exactly MinSeparation back along the heading, without asking the navigation mesh.
		Spot = TargetLocation - Heading * MinSeparation;
		Spot.Z = FloorZ;
	}
	SetActorLocation(Spot, false, nullptr, ETeleportType::TeleportPhysics);
	SetState(EStalkerState::Roaming);
	// Clears the strikes and restarts the interval, so trouble at the old place does not count
	// against the new one.
	StuckCount = 0;
	StuckCheckTimer = 0.0f;
}

FVector AOstrelStalker::GetRoamDestination() const
{
	const FVector Location = GetActorLocation();
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!Generator)
	{
		// With no rooms to measure by, picks a random direction and a distance from 2000 to 5000.
		const double Angle = RandomFraction() * UE_DOUBLE_TWO_PI;
		const double Radius = 2000.0 + 3000.0 * RandomFraction();
		return FVector(Location.X + FMath::Cos(Angle) * Radius, Location.Y + FMath::Sin(Angle) * Radius, Location.Z);
	}
	if (EntityType == EStalkerEntityType::Smiler)
	{
		// A Smiler roams to the darkest room near it.
		FVector Dark;
		return Generator->FindStalkerSpawnLocation(EntityLayerIndex, Location, Dark) ? Dark : Location;
	}
	const double RoomSize = GetLayerRoomSize();
	// Offsets are whole rooms, up to seven each way on both axes. A draw of zero on both would
	// send the entity to where it stands, so it becomes three rooms along X, either way.
	int32 A = FMath::RandRange(-7, 7);
	const int32 B = FMath::RandRange(-7, 7);
	if (A == 0 && B == 0)
	{
		A = static_cast<int32>(2.0f * RandomFraction()) < 1 ? -3 : 3;
	}
	return FVector(Location.X + A * RoomSize, Location.Y + B * RoomSize, Location.Z);
}

// Aims beside the target and slightly ahead of it, using the smoothed velocity when there is one
// and the target's facing otherwise. Without a target the entity's own location is returned.
FVector AOstrelStalker::GetFlankLocation() const
{
	const APawn* Target = TargetPlayer.Get();
	const FVector Location = GetActorLocation();
	if (!Target)
	{
		return Location;
	}
	FVector Heading = HasMotion(SmoothedTargetVelocity) ? SafeNormal(SmoothedTargetVelocity) : Target->GetActorForwardVector();
	Heading.Z = 0.0;
	if (Heading.SizeSquared() > 1e-8)
	{
		Heading.Normalize();
	}
	const FVector TargetLocation = Target->GetActorLocation();
	const double Side = FlankSide * FlankingDistance;
	// The heading turned a quarter gives the sideways axis, and the sign of Side picks the flank.
	// With heading (1, 0), Side 400 and the target at the origin, the point is (300, -400).
	return FVector(TargetLocation.X + Side * Heading.Y + 300.0 * Heading.X, TargetLocation.Y - Side * Heading.X + 300.0 * Heading.Y, Location.Z);
}

// Leads the target by twice PredictionTime: at velocity (300, 0) and a time of 1.5 the point lies
// 900 ahead. Each call draws a new sideways offset of up to 200, so repeated calls give different
// points. A still target has no lead or offset, and its own position is used.
FVector AOstrelStalker::GetInterceptLocation() const
{
	const APawn* Target = TargetPlayer.Get();
	const FVector Location = GetActorLocation();
	if (!Target)
	{
		return Location;
	}
	const FVector Velocity = SmoothedTargetVelocity;
	const FVector Lateral = FVector::CrossProduct(SafeNormal(Velocity), FVector::UpVector) * (400.0 * RandomFraction() - 200.0);
	const FVector TargetLocation = Target->GetActorLocation();
	return FVector(TargetLocation.X + 2.0 * PredictionTime * Velocity.X + Lateral.X, TargetLocation.Y + 2.0 * PredictionTime * Velocity.Y + Lateral.Y,
		Location.Z);
}
