/*
 * Moves a character over the ground for one update and hands it to falling when the floor ends.
 * PhysWalking cuts the time into steps: it sets the velocity, moves with MoveAlongFloor, looks up
 * the floor, then settles on it or leaves the ledge through CheckFall and StartFalling.
 * MoveAlongFloor follows ramps, climbs with StepUp and slides along what blocks it. These methods
 * share CurrentFloor, Velocity and bJustTeleported, which marks a displacement that must not
 * become velocity. The slide overrides at the end correct the base class results, so that walkers
 * keep to their floor and fallers gain no height.
 */
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Movement/ScopedMovementUpdate.h"
#include "Engine/World/SceneQueryStat.h"
#include "Engine/World/World.h"

namespace
{
// A step's side steeper than this (normal Z) counts as a wall when no floor was found on top of it.
constexpr float MaxStepSideZ = 0.08f;
}

void UCharacterMovementComponent::PhysWalking(float DeltaTime, int32 Iterations)
{
	if (DeltaTime < MIN_TICK_TIME || !HasValidData())
	{
		return;
	}
	if (!CharacterOwner->GetController() && !bRunPhysicsWithNoController && CharacterOwner->GetLocalRole() != ROLE_SimulatedProxy)
	{
		Acceleration = FVector::ZeroVector;
		Velocity = FVector::ZeroVector;
		return;
	}
	if (!UpdatedPrimitive || !UpdatedPrimitive->IsQueryCollisionEnabled())
	{
		SetMovementMode(MOVE_Walking);
		return;
	}

	bJustTeleported = false;
	bool bCheckedFall = false;
	bool bTriedLedgeMove = false;
	float RemainingTime = DeltaTime;

	// Time still left when the iteration cap is reached is dropped. The data is checked again on
	// each pass because the calls in the body can change the character's state.
	while (RemainingTime >= MIN_TICK_TIME && Iterations < MaxSimulationIterations && HasValidData())
	{
		Iterations++;
		bJustTeleported = false;
		const float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
		RemainingTime -= TimeTick;

		// Taken before anything moves: RevertMove restores these three together, and the achieved
		// velocity is measured from OldLocation.
		UPrimitiveComponent* const OldBase = GetMovementBase();
		const FVector OldLocation = UpdatedComponent->GetComponentLocation();
		const FFindFloorResult OldFloor = CurrentFloor;

		MaintainHorizontalGroundVelocity();
		Acceleration.Z = 0.0;
		CalcVelocity(TimeTick, GroundFriction, false, GetMaxBrakingDeceleration());

		const FVector MoveVelocity = Velocity;
		const FVector Delta = MoveVelocity * TimeTick;
		const bool bZeroDelta = Delta.IsNearlyZero();
		FStepDownResult StepDownResult;

		if (bZeroDelta)
		{
			// Ends the loop after this pass, but the floor check below still runs, so a character
			// standing still notices that its floor has gone.
			RemainingTime = 0.0f;
		}
		else
		{
			MoveAlongFloor(MoveVelocity, TimeTick, &StepDownResult);
			if (IsFalling())
			{
				// Stepping up threw the character into the air: the rest of the step falls.
				const double DesiredDist = Delta.Size();
				if (DesiredDist > UE_KINDA_SMALL_NUMBER)
				{
					// A 0.02 s step meant to cover 10 units that got only 4 gives back 0.6 of its
					// time, 0.012 s. The Min keeps a move longer than planned from giving back
					// negative time.
					const double ActualDist = (UpdatedComponent->GetComponentLocation() - OldLocation).Size2D();
					RemainingTime += TimeTick * static_cast<float>(1.0 - FMath::Min(1.0, ActualDist / DesiredDist));
				}
				StartNewPhysics(RemainingTime, Iterations);
				return;
			}
			if (!IsMovingOnGround())
			{
				// The move switched to a mode that is neither walking nor falling, so that mode
				// gets the whole step again, not just a share of it.
				StartNewPhysics(RemainingTime + TimeTick, Iterations);
				return;
			}
		}

		if (StepDownResult.bComputedFloor)
		{
			CurrentFloor = StepDownResult.FloorResult;
		}
		else
		{
			FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, bZeroDelta, nullptr);
		}
		// The floor is fresh now; standing still may reuse it until something moves the character.
		bForceNextFloorCheck = false;

		const bool bCheckLedges = !CanWalkOffLedges();
		if (bCheckLedges && !CurrentFloor.IsWalkableFloor())
		{
			// Not allowed off the ledge: try sliding along it, else stay on it.
			const FVector GravDir = GetGravityDirection();
			// One sideways attempt per call: bTriedLedgeMove is not reset between steps, so two
			// ledges in a corner cannot send the character back and forth.
			const FVector NewDelta = bTriedLedgeMove ? FVector::ZeroVector : GetLedgeMove(OldLocation, Delta, GravDir);
			if (!NewDelta.IsZero())
			{
				RevertMove(OldLocation, OldBase, OldFloor);
				bTriedLedgeMove = true;
				// The next pass starts from this sideways velocity and gets the step's time back.
				// The iteration is not given back, so the loop stays bounded.
				Velocity = NewDelta / TimeTick;
				RemainingTime += TimeTick;
				continue;
			}
			// Ledges are forbidden in this branch, so CheckFall can only succeed through
			// bMustJump. Without it, a character standing over nothing would be put back in the
			// air on every update.
			const bool bMustJump = bZeroDelta || OldBase == nullptr;
			if ((bMustJump || !bCheckedFall) && CheckFall(OldFloor, CurrentFloor.HitResult, Delta, OldLocation, RemainingTime, TimeTick, Iterations, bMustJump))
			{
				return;
			}
			bCheckedFall = true;
			RevertMove(OldLocation, OldBase, OldFloor);
			RemainingTime = 0.0f;
			break;
		}

		if (CurrentFloor.IsWalkableFloor())
		{
			// The height is corrected before the base is set, so the base is taken from the floor
			// as it is after the correction.
			AdjustFloorHeight();
			SetBaseFromFloor(CurrentFloor);
		}
		else if (CurrentFloor.HitResult.bStartPenetrating && RemainingTime <= 0.0f)
		{
			// Stuck in the floor at the end of the update: push out so the next one starts free.
			FHitResult Hit(CurrentFloor.HitResult);
			Hit.TraceEnd = Hit.TraceStart + FVector(0.0, 0.0, MAX_FLOOR_DIST);
			const FVector RequestedAdjustment = GetPenetrationAdjustment(Hit);
			ResolvePenetration(RequestedAdjustment, Hit, UpdatedComponent->GetComponentQuat());
			// The push moved the capsule after CurrentFloor was measured, so that result may not
			// be reused.
			bForceNextFloorCheck = true;
		}

		// A floor query that began inside geometry does not prove that the ground is missing, so
		// penetration alone does not start a fall.
		if (!CurrentFloor.IsWalkableFloor() && !CurrentFloor.HitResult.bStartPenetrating)
		{
			const bool bMustJump = bJustTeleported || bZeroDelta || OldBase == nullptr;
			if ((bMustJump || !bCheckedFall) &&
				CheckFall(OldFloor, CurrentFloor.HitResult, Delta, OldLocation, RemainingTime, TimeTick, Iterations, bMustJump))
			{
				return;
			}
			bCheckedFall = true;
		}

		if (IsMovingOnGround())
		{
			// The velocity is what the move achieved (a wall slowed it, a step lifted it).
			if (!bJustTeleported && TimeTick >= MIN_TICK_TIME)
			{
				// With a step of 0.02 s, a wall that allows 4 of 10 units turns a speed of 500
				// into 200. Displacements flagged by bJustTeleported are left out, since they were
				// not walked.
				Velocity = (UpdatedComponent->GetComponentLocation() - OldLocation) / TimeTick;
				MaintainHorizontalGroundVelocity();
			}
		}
		// No progress at all means that another pass from the same place would most likely end the
		// same way, so the rest of the time is given up.
		if (UpdatedComponent->GetComponentLocation() == OldLocation)
		{
			RemainingTime = 0.0f;
			break;
		}
	}
	if (IsMovingOnGround())
	{
		MaintainHorizontalGroundVelocity();
	}
}

// Puts the character back where the step began, without a sweep. The bone name comes from the
// current based movement, not from a snapshot, so this has to run before SetBaseFromFloor changes
// the base, as it does in both places in PhysWalking.
void UCharacterMovementComponent::RevertMove(const FVector& OldLocation, UPrimitiveComponent* OldBase, const FFindFloorResult& OldFloor)
{
	UpdatedComponent->SetWorldLocation(OldLocation, false, nullptr, ETeleportType::TeleportPhysics);
	bJustTeleported = false;
	CurrentFloor = OldFloor;
	SetBase(OldBase, CharacterOwner->GetBasedMovement().BoneName);
}

// The crouching flag can only take the permission away: when bCanWalkOffLedges is off, the answer
// is false whatever that flag says.
bool UCharacterMovementComponent::CanWalkOffLedges() const
{
	if (!bCanWalkOffLedgesWhenCrouching && IsCrouching())
	{
		return false;
	}
	return bCanWalkOffLedges;
}

// Returns true when walking is over for this update, and the caller must then return at once,
// because StartFalling has already run the next physics with the remaining time. It is also true
// when HandleWalkingOffLedge itself changed the mode; StartFalling is then skipped so that it does
// not override that choice.
bool UCharacterMovementComponent::CheckFall(const FFindFloorResult& OldFloor, const FHitResult& Hit, const FVector& Delta,
	const FVector& OldLocation, float RemainingTime, float TimeTick, int32 Iterations, bool bMustJump)
{
	if (!HasValidData())
	{
		return false;
	}
	if (bMustJump || CanWalkOffLedges())
	{
		HandleWalkingOffLedge(OldFloor.HitResult.ImpactNormal, OldFloor.HitResult.Normal, OldLocation, TimeTick);
		if (IsMovingOnGround())
		{
			StartFalling(Iterations, RemainingTime, TimeTick, Delta, OldLocation);
		}
		return true;
	}
	return false;
}

void UCharacterMovementComponent::StartFalling(int32 Iterations, float RemainingTime, float TimeTick, const FVector& Delta,
	const FVector& SubLoc)
{
	// The part of the step the walk did not use is spent falling.
	const double DesiredDist = Delta.Size();
	// If 7 of 10 units were walked in 0.02 s, 0.3 of the step, 0.006 s, is added to the fall. With
	// almost no wished distance there is no ratio to form, and the time becomes zero.
	const double ActualDist = (UpdatedComponent->GetComponentLocation() - SubLoc).Size2D();
	RemainingTime = DesiredDist < UE_KINDA_SMALL_NUMBER ? 0.0f
														: RemainingTime + TimeTick * static_cast<float>(1.0 - FMath::Min(1.0, ActualDist / DesiredDist));
	if (IsMovingOnGround())
	{
		SetMovementMode(MOVE_Falling);
	}
	StartNewPhysics(RemainingTime, Iterations);
}

FVector UCharacterMovementComponent::GetLedgeMove(const FVector& OldLocation, const FVector& Delta, const FVector& GravDir) const
{
	if (!HasValidData() || Delta.IsZero())
	{
		return FVector::ZeroVector;
	}
	// Delta turned by a right angle in the horizontal plane, with its length kept: (10, 0, 0)
	// gives (0, -10, 0) first and (0, 10, 0) as the other side. The first side with a floor wins.
	FVector SideDir(Delta.Y, -Delta.X, 0.0);
	if (CheckLedgeDirection(OldLocation, SideDir, GravDir))
	{
		return SideDir;
	}
	SideDir = -SideDir;
	if (CheckLedgeDirection(OldLocation, SideDir, GravDir))
	{
		return SideDir;
	}
	return FVector::ZeroVector;
}

// Tests a side step with the full capsule: first sideways, then down by a step height plus the
// floor distance. A sideways sweep stopped by a walkable surface has already found its floor and
// skips the second sweep; one stopped by anything else fails.
bool UCharacterMovementComponent::CheckLedgeDirection(const FVector& OldLocation, const FVector& SideStep, const FVector& GravDir) const
{
	const UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	const FVector SideDest = OldLocation + SideStep;
	const FCollisionQueryParams Params = MakeSweepParams(SCENE_QUERY_STAT(CheckLedgeDirection));
	const FCollisionShape CapsuleShape = FCollisionShape::MakeCapsule(CharacterOwner->GetCapsuleComponent()->GetScaledCapsuleRadius(),
		CharacterOwner->GetCapsuleComponent()->GetScaledCapsuleHalfHeight());
	FHitResult Result(1.0f);
	World->SweepSingleByChannel(Result, OldLocation, SideDest, UpdatedComponent->GetComponentQuat(), GetCapsuleChannel(), CapsuleShape,
		Params, GetCapsuleResponseParams());
	if (!Result.bBlockingHit || IsWalkable(Result))
	{
		if (!Result.bBlockingHit)
		{
			World->SweepSingleByChannel(Result, SideDest, SideDest + GravDir * (MaxStepHeight + MAX_FLOOR_DIST), UpdatedComponent->GetComponentQuat(),
				GetCapsuleChannel(), CapsuleShape, Params, GetCapsuleResponseParams());
		}
		if (Result.Time < 1.0f && IsWalkable(Result))
		{
			return true;
		}
	}
	return false;
}

// Bends a horizontal move onto a ramp. For a walkable normal of (-0.6, 0, 0.8) and a Delta of (10,
// 0, 0), the dot product is -6 and Z becomes 7.5. With horizontal speed maintained the result is
// (10, 0, 7.5), which is longer than Delta; otherwise it is scaled back to length 10, giving (8,
// 0, 6). Flat or unwalkable floors and line trace hits return Delta unchanged.
FVector UCharacterMovementComponent::ComputeGroundMovementDelta(const FVector& Delta, const FHitResult& RampHit, bool bHitFromLineTrace) const
{
	const FVector FloorNormal = RampHit.ImpactNormal;
	const FVector ContactNormal = RampHit.Normal;
	if (FloorNormal.Z < (1.0 - UE_KINDA_SMALL_NUMBER) && FloorNormal.Z > UE_KINDA_SMALL_NUMBER && ContactNormal.Z > UE_KINDA_SMALL_NUMBER &&
		!bHitFromLineTrace && IsWalkable(RampHit))
	{
		// Along the ramp: the horizontal move lifted (or lowered) onto the floor's plane.
		const double FloorDotDelta = FloorNormal | Delta;
		const FVector RampMovement(Delta.X, Delta.Y, -FloorDotDelta / FloorNormal.Z);
		if (bMaintainHorizontalGroundVelocity)
		{
			return RampMovement;
		}
		return RampMovement.GetSafeNormal() * Delta.Size();
	}
	return Delta;
}

// Makes one horizontal move in up to three stages: along the current floor, on along a ramp that
// was hit, then a step up or a slide with what remains. It does nothing without a walkable
// CurrentFloor, so the floor must be known beforehand.
void UCharacterMovementComponent::MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult)
{
	if (!CurrentFloor.IsWalkableFloor())
	{
		return;
	}
	const FVector Delta(InVelocity.X * DeltaSeconds, InVelocity.Y * DeltaSeconds, 0.0);
	FHitResult Hit(1.0f);
	FVector RampVector = ComputeGroundMovementDelta(Delta, CurrentFloor.HitResult, CurrentFloor.bLineTrace);
	SafeMoveUpdatedComponent(RampVector, UpdatedComponent->GetComponentQuat(), true, Hit);
	float LastMoveTimeSlice = DeltaSeconds;

	if (Hit.bStartPenetrating)
	{
		// Still stuck after trying to push out: slide along whatever holds it.
		HandleImpact(Hit);
		SlideAlongSurface(Delta, 1.0f, Hit.Normal, Hit, true);
		return;
	}
	if (!Hit.IsValidBlockingHit())
	{
		return;
	}
	float PercentTimeApplied = Hit.Time;
	if (Hit.Time > 0.0f && Hit.Normal.Z > UE_KINDA_SMALL_NUMBER && IsWalkable(Hit))
	{
		// A walkable ramp ahead: go on along it for the rest of the move.
		const float InitialPercentRemaining = 1.0f - PercentTimeApplied;
		RampVector = ComputeGroundMovementDelta(Delta * InitialPercentRemaining, Hit, false);
		LastMoveTimeSlice = InitialPercentRemaining * LastMoveTimeSlice;
		SafeMoveUpdatedComponent(RampVector, UpdatedComponent->GetComponentQuat(), true, Hit);
		const float SecondHitPercent = Hit.Time * InitialPercentRemaining;
		// Both shares are fractions of the original move. A first hit at 0.4 and a second at 0.5
		// of the remaining 0.6 make 0.7, leaving 0.3 for the step or slide below.
		PercentTimeApplied = FMath::Clamp(PercentTimeApplied + SecondHitPercent, 0.0f, 1.0f);
	}
	// Hit now belongs to the ramp move if there was one, so an unobstructed ramp ends here.
	if (!Hit.IsValidBlockingHit())
	{
		return;
	}
	if (CanStepUp(Hit))
	{
		const FVector GravDir = GetGravityDirection();
		// A failed step leaves the capsule at the obstacle, so the slide can start from there with
		// the same unused share of the move.
		if (!StepUp(GravDir, Delta * (1.0f - PercentTimeApplied), Hit, OutStepDownResult))
		{
			HandleImpact(Hit, LastMoveTimeSlice, RampVector);
			SlideAlongSurface(Delta, 1.0f - PercentTimeApplied, Hit.Normal, Hit, true);
		}
		else
		{
			// The lift of the step is not speed: keep the walking velocity horizontal.
			bJustTeleported |= !bMaintainHorizontalGroundVelocity;
		}
	}
	else
	{
		HandleImpact(Hit, LastMoveTimeSlice, RampVector);
		SlideAlongSurface(Delta, 1.0f - PercentTimeApplied, Hit.Normal, Hit, true);
	}
}

bool UCharacterMovementComponent::CanStepUp(const FHitResult& Hit) const
{
	if (!Hit.IsValidBlockingHit() || !HasValidData() || MovementMode == MOVE_Falling)
	{
		return false;
	}
	// Another character is no step.
	const AActor* HitActor = Hit.GetActor();
	return !Cast<ACharacter>(HitActor);
}

// Climbs an obstacle by moving up, forward and down. On false the capsule is back where it was.
// True normally means the move was made, but also covers an impact that made the character fall,
// in which case OutStepDownResult is not written.
bool UCharacterMovementComponent::StepUp(const FVector& GravDir, const FVector& Delta, const FHitResult& InHit, FStepDownResult* OutStepDownResult)
{
	if (!CanStepUp(InHit) || MaxStepHeight <= 0.0f)
	{
		return false;
	}
	const FVector OldLocation = UpdatedComponent->GetComponentLocation();
	float PawnRadius = 0.0f;
	float PawnHalfHeight = 0.0f;
	CharacterOwner->GetCapsuleComponent()->GetScaledCapsuleSize(PawnRadius, PawnHalfHeight);

	// What the upper hemisphere hits is over our head, not a step.
	const double InitialImpactZ = InHit.ImpactPoint.Z;
	// With a half height of 88, a radius of 34 and the centre at Z 100, the upper hemisphere
	// begins at 154.
	if (InitialImpactZ > OldLocation.Z + (PawnHalfHeight - PawnRadius))
	{
		return false;
	}
	if (GravDir.IsZero())
	{
		return false;
	}

	// How far the struck side faces up, against gravity: 0 for a vertical wall, 1 for level
	// ground.
	const double StepSideZ = -1.0 * (InHit.ImpactNormal | GravDir);
	double PawnInitialFloorBaseZ = OldLocation.Z - PawnHalfHeight;
	double PawnFloorPointZ = PawnInitialFloorBaseZ;
	float StepTravelUpHeight = MaxStepHeight;
	float StepTravelDownHeight = StepTravelUpHeight;
	if (IsMovingOnGround() && CurrentFloor.IsWalkableFloor())
	{
		// The step height counts from the floor, not from the hovering capsule.
		const float FloorDist = FMath::Max(0.0f, CurrentFloor.GetDistanceToFloor());
		PawnInitialFloorBaseZ -= FloorDist;
		// Hovering 2 units above the floor with a step height of 45 leaves 43 to rise. The way
		// down is made longer than the way up so that it also bridges the hover gap and reaches
		// the floor. A negative distance counts as zero.
		StepTravelUpHeight = FMath::Max(StepTravelUpHeight - FloorDist, 0.0f);
		StepTravelDownHeight = MaxStepHeight + MAX_FLOOR_DIST * 2.0f;
		const bool bHitVerticalFace = !IsWithinEdgeTolerance(InHit.Location, InHit.ImpactPoint, PawnRadius);
		if (!CurrentFloor.bLineTrace && !bHitVerticalFace)
		{
			// This height is the zero level for measuring the step after landing. The floor's real
			// contact point is used where the sweep supplied one; otherwise the level is worked
			// out from the capsule's bottom.
			PawnFloorPointZ = CurrentFloor.HitResult.ImpactPoint.Z;
		}
		else
		{
			PawnFloorPointZ -= CurrentFloor.FloorDist;
		}
	}
	// An impact at or below the feet is floor, not something to climb.
	if (InitialImpactZ <= PawnInitialFloorBaseZ)
	{
		return false;
	}

	// The three moves count as one. Every failure from here on must call RevertMove before
	// returning, or the capsule would stay partly lifted.
	FScopedMovementUpdate ScopedStepUpMovement(UpdatedComponent, EScopedUpdate::DeferredUpdates);
	const FQuat PawnRotation = UpdatedComponent->GetComponentQuat();

	// Up.
	FHitResult SweepUpHit(1.0f);
	// A ceiling in the way only shortens the rise; only starting inside something rejects the step
	// here.
	MoveUpdatedComponent(-GravDir * StepTravelUpHeight, PawnRotation, true, &SweepUpHit);
	if (SweepUpHit.bStartPenetrating)
	{
		ScopedStepUpMovement.RevertMove();
		return false;
	}

	// Forward.
	FHitResult Hit(1.0f);
	MoveUpdatedComponent(Delta, PawnRotation, true, &Hit);
	if (Hit.bBlockingHit)
	{
		if (Hit.bStartPenetrating)
		{
			ScopedStepUpMovement.RevertMove();
			return false;
		}
		if (SweepUpHit.bBlockingHit && Hit.bBlockingHit)
		{
			HandleImpact(SweepUpHit);
		}
		HandleImpact(Hit);
		if (IsFalling())
		{
			// The impact has changed the mode, so the moves made so far are kept and PhysWalking
			// hands the rest of its step to falling.
			return true;
		}
		// Blocked at the top as well: slide along it, and give up if that moves nothing.
		const float ForwardHitTime = Hit.Time;
		const float ForwardSlideAmount = SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
		if (IsFalling())
		{
			ScopedStepUpMovement.RevertMove();
			return false;
		}
		if (ForwardHitTime == 0.0f && ForwardSlideAmount == 0.0f)
		{
			ScopedStepUpMovement.RevertMove();
			return false;
		}
	}

	// Down onto the step.
	MoveUpdatedComponent(GravDir * StepTravelDownHeight, UpdatedComponent->GetComponentQuat(), true, &Hit);
	if (Hit.bStartPenetrating)
	{
		ScopedStepUpMovement.RevertMove();
		return false;
	}
	FStepDownResult StepDownResult;
	if (Hit.IsValidBlockingHit())
	{
		// The lift alone does not bound the step, because the capsule's rounded bottom can touch
		// an edge above its lowest point. A landing 50 above the floor is refused when the step
		// height is 45.
		const double DeltaZ = Hit.ImpactPoint.Z - PawnFloorPointZ;
		if (DeltaZ > MaxStepHeight)
		{
			ScopedStepUpMovement.RevertMove();
			return false;
		}
		if (!IsWalkable(Hit))
		{
			// Onto an unwalkable surface only when moving away from it, and never higher than we were.
			const bool bNormalTowardsMe = (Delta | Hit.ImpactNormal) < 0.0;
			if (bNormalTowardsMe || Hit.Location.Z > OldLocation.Z)
			{
				ScopedStepUpMovement.RevertMove();
				return false;
			}
		}
		// A contact out at the capsule's rim would leave it hanging on an edge, not standing on
		// the step.
		if (!IsWithinEdgeTolerance(Hit.Location, Hit.ImpactPoint, PawnRadius))
		{
			ScopedStepUpMovement.RevertMove();
			return false;
		}
		// Landing higher on something that cannot be stepped on, such as another character, is
		// refused; a landing at the same level or lower passes.
		if (DeltaZ > 0.0 && !CanStepUp(Hit))
		{
			ScopedStepUpMovement.RevertMove();
			return false;
		}
		if (OutStepDownResult)
		{
			// The downward hit is passed on to the floor search, and the result spares PhysWalking
			// a second one. If the way down hit nothing, bComputedFloor stays unset and
			// PhysWalking searches itself.
			FindFloor(UpdatedComponent->GetComponentLocation(), StepDownResult.FloorResult, false, &Hit);
			// A step that ends higher with no floor on top was the side of a wall.
			if (Hit.Location.Z > OldLocation.Z && !StepDownResult.FloorResult.bBlockingHit && StepSideZ < MaxStepSideZ)
			{
				ScopedStepUpMovement.RevertMove();
				return false;
			}
			StepDownResult.bComputedFloor = true;
		}
	}
	if (OutStepDownResult)
	{
		*OutStepDownResult = StepDownResult;
	}
	bJustTeleported |= !bMaintainHorizontalGroundVelocity;
	return true;
}

// Keeps the capsule hovering between MIN_FLOOR_DIST and MAX_FLOOR_DIST. Outside that band it moves
// to the middle, which leaves slack on both sides: for a band of 2 to 4, a distance of 1 means
// moving up by 2.
void UCharacterMovementComponent::AdjustFloorHeight()
{
	if (!CurrentFloor.IsWalkableFloor())
	{
		return;
	}
	float OldFloorDist = CurrentFloor.FloorDist;
	if (CurrentFloor.bLineTrace)
	{
		if (OldFloorDist < MIN_FLOOR_DIST && CurrentFloor.LineDist >= MIN_FLOOR_DIST)
		{
			// The sweep is close only because of an edge; the line says the floor is far enough.
			return;
		}
		OldFloorDist = CurrentFloor.LineDist;
	}
	if (OldFloorDist >= MIN_FLOOR_DIST && OldFloorDist <= MAX_FLOOR_DIST)
	{
		return;
	}
	const double InitialZ = UpdatedComponent->GetComponentLocation().Z;
	const float AvgFloorDist = (MIN_FLOOR_DIST + MAX_FLOOR_DIST) * 0.5f;
	const float MoveDist = AvgFloorDist - OldFloorDist;
	FHitResult AdjustHit(1.0f);
	SafeMoveUpdatedComponent(FVector(0.0, 0.0, MoveDist), UpdatedComponent->GetComponentQuat(), true, AdjustHit);
	if (!AdjustHit.IsValidBlockingHit())
	{
		CurrentFloor.FloorDist += MoveDist;
	}
	else if (MoveDist > 0.0f)
	{
		// Something overhead stopped the rise, so only the height really gained is added.
		CurrentFloor.FloorDist += static_cast<float>(UpdatedComponent->GetComponentLocation().Z - InitialZ);
	}
	else
	{
		// Going down met a surface before the full distance, so the gap is measured to that hit,
		// and if it is walkable it becomes the current floor.
		CurrentFloor.FloorDist = static_cast<float>(UpdatedComponent->GetComponentLocation().Z - AdjustHit.Location.Z);
		if (IsWalkable(AdjustHit))
		{
			CurrentFloor.SetFromSweep(AdjustHit, CurrentFloor.FloorDist, true);
		}
	}
	// Hovering back to height is not walking speed.
	bJustTeleported |= !bMaintainHorizontalGroundVelocity || OldFloorDist < 0.0f;
}

// Corrects the surface normal for a walker and leaves the slide itself to the base class. In other
// modes the normal goes through as given.
float UCharacterMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& InNormal, FHitResult& Hit, bool bHandleImpact)
{
	if (!Hit.bBlockingHit)
	{
		return 0.0f;
	}
	FVector Normal(InNormal);
	if (IsMovingOnGround())
	{
		if (Normal.Z > 0.0)
		{
			// An unwalkable slope is a wall to a walker: slide sideways, not up it.
			if (!IsWalkable(Hit))
			{
				// A steep normal of (-0.8, 0, 0.6) becomes (-1, 0, 0), which leaves the slide no
				// upward direction.
				Normal = Normal.GetSafeNormal2D();
			}
		}
		else if (Normal.Z < -UE_KINDA_SMALL_NUMBER)
		{
			// A ceiling pressing down must not push the walker into its floor.
			if (CurrentFloor.FloorDist < MIN_FLOOR_DIST && CurrentFloor.bBlockingHit)
			{
				const FVector FloorNormal = CurrentFloor.HitResult.Normal;
				const bool bFloorOpposedToMovement = (Delta | FloorNormal) < 0.0 && (FloorNormal.Z < 1.0 - UE_DELTA);
				if (bFloorOpposedToMovement)
				{
					// Under a low ceiling on a sloping floor that the move runs into, the floor's
					// own normal decides the sideways direction.
					Normal = FloorNormal;
				}
				Normal = Normal.GetSafeNormal2D();
			}
		}
	}
	return Super::SlideAlongSurface(Delta, Time, Normal, Hit, bHandleImpact);
}

FVector UCharacterMovementComponent::ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const
{
	FVector Result = Super::ComputeSlideVector(Delta, Time, Normal, Hit);
	if (IsFalling() && Result.Z > 0.0)
	{
		// A slide while falling never lifts the character higher than its own motion would (no boost up walls).
		const double ZLimit = Delta.Z * Time;
		if (Result.Z - ZLimit > UE_KINDA_SMALL_NUMBER)
		{
			if (ZLimit > 0.0)
			{
				// If 2 units of rise are allowed and the slide has (3, 0, 8), the factor 0.25
				// gives (0.75, 0, 2). A faller with no upward motion of its own loses this part
				// entirely.
				const double UpPercent = ZLimit / Result.Z;
				Result *= UpPercent;
			}
			else
			{
				Result = FVector::ZeroVector;
			}
			// Keep what is left of the slide horizontal along the wall.
			const FVector RemainderXY = (Delta * Time - Result) * FVector(1.0, 1.0, 0.0);
			const FVector NormalXY = Normal.GetSafeNormal2D();
			// Remainder and normal are both flattened first, so the second slide does not bring
			// back the height just removed.
			const FVector Adjust = Super::ComputeSlideVector(RemainderXY, 1.0f, NormalXY, Hit);
			Result += Adjust;
		}
	}
	return Result;
}

// Lets the base class find the way between two surfaces, then limits its vertical part for walkers
// only.
void UCharacterMovementComponent::TwoWallAdjust(FVector& OutDelta, const FHitResult& Hit, const FVector& OldHitNormal) const
{
	const FVector InDelta = OutDelta;
	Super::TwoWallAdjust(OutDelta, Hit, OldHitNormal);
	if (!IsMovingOnGround())
	{
		return;
	}
	if (OutDelta.Z > 0.0)
	{
		// Up only along walkable surfaces; otherwise keep the horizontal part.
		if ((Hit.Normal.Z >= WalkableFloorZ || IsWalkable(Hit)) && Hit.Normal.Z > UE_KINDA_SMALL_NUMBER)
		{
			const double Time = 1.0 - Hit.Time;
			const FVector ScaledDelta = OutDelta.GetSafeNormal() * InDelta.Size();
			OutDelta = FVector(InDelta.X, InDelta.Y, ScaledDelta.Z / Hit.Normal.Z) * Time;
			if (OutDelta.Z > MaxStepHeight)
			{
				// Scales the whole vector, not just Z, to keep the slope: (30, 0, 90) with a step
				// height of 45 becomes (15, 0, 45).
				const double Rescale = MaxStepHeight / OutDelta.Z;
				OutDelta *= Rescale;
			}
		}
		else
		{
			OutDelta.Z = 0.0;
		}
	}
	else if (OutDelta.Z < 0.0)
	{
		// Never down into the floor it stands on.
		if (CurrentFloor.FloorDist < MIN_FLOOR_DIST && CurrentFloor.bBlockingHit)
		{
			OutDelta.Z = 0.0;
		}
	}
}
