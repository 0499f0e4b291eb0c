#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"

namespace
{
// The fastest a character falls (cm/s).
constexpr float TerminalVelocity = 4000.0f;
// Below this horizontal speed a faller gets more of its air control, so it can still steer from a standstill.
constexpr float AirControlBoostVelocityThreshold = 25.0f;
constexpr float AirControlBoostMultiplier = 2.0f;
// Friction of the air and water a flyer or swimmer moves through.
constexpr float FluidFriction = 0.3f;
// Hits whose normal Z is below this are walls for the landing check.
constexpr float VerticalSlopeNormalZ = 0.001f;
}

// ---- Jumping ----

bool UCharacterMovementComponent::CanAttemptJump() const
{
	return IsJumpAllowed() && !bWantsToCrouch && (IsMovingOnGround() || IsFalling());
}

bool UCharacterMovementComponent::DoJump(bool bReplayingMoves)
{
	if (!CharacterOwner || !CharacterOwner->CanJump())
	{
		return false;
	}
	// A jump never lowers an upward velocity (a held jump keeps pushing at the jump speed).
	Velocity.Z = FMath::Max(Velocity.Z, static_cast<double>(JumpZVelocity));
	SetMovementMode(MOVE_Falling);
	return true;
}

// ---- Falling ----

FVector UCharacterMovementComponent::GetAirControl(float DeltaTime, float TickAirControl, const FVector& FallAcceleration) const
{
	if (TickAirControl != 0.0f && Velocity.SizeSquared2D() < FMath::Square(static_cast<double>(AirControlBoostVelocityThreshold)))
	{
		TickAirControl = FMath::Min(1.0f, AirControlBoostMultiplier * TickAirControl);
	}
	return FallAcceleration * TickAirControl;
}

FVector UCharacterMovementComponent::GetFallingLateralAcceleration(float DeltaTime) const
{
	FVector FallAcceleration(Acceleration.X, Acceleration.Y, 0.0);
	if (FallAcceleration.SizeSquared2D() > 0.0)
	{
		FallAcceleration = GetAirControl(DeltaTime, AirControl, FallAcceleration);
		FallAcceleration = FallAcceleration.GetClampedToMaxSize(GetMaxAcceleration());
	}
	return FallAcceleration;
}

FVector UCharacterMovementComponent::NewFallVelocity(const FVector& InitialVelocity, const FVector& Gravity, float DeltaTime) const
{
	FVector Result = InitialVelocity;
	if (DeltaTime > 0.0f)
	{
		Result += Gravity * DeltaTime;
		const FVector GravityDir = Gravity.GetSafeNormal();
		const double DownSpeed = Result | GravityDir;
		if (!GravityDir.IsZero() && DownSpeed > TerminalVelocity)
		{
			Result = Result - GravityDir * DownSpeed + GravityDir * TerminalVelocity;
		}
	}
	return Result;
}

void UCharacterMovementComponent::PhysFalling(float DeltaTime, int32 Iterations)
{
	if (DeltaTime < MIN_TICK_TIME || !HasValidData())
	{
		return;
	}
	const FVector FallAcceleration = GetFallingLateralAcceleration(DeltaTime);
	float RemainingTime = DeltaTime;
	while (RemainingTime >= MIN_TICK_TIME && Iterations < MaxSimulationIterations && HasValidData())
	{
		Iterations++;
		float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
		RemainingTime -= TimeTick;

		const FQuat PawnRotation = UpdatedComponent->GetComponentQuat();
		bJustTeleported = false;
		const FVector OldVelocity = Velocity;

		// Steer horizontally with the air control only.
		{
			const double SavedVelocityZ = Velocity.Z;
			const FVector SavedAcceleration = Acceleration;
			Velocity.Z = 0.0;
			Acceleration = FallAcceleration;
			CalcVelocity(TimeTick, FallingLateralFriction, false, GetMaxBrakingDeceleration());
			Acceleration = SavedAcceleration;
			Velocity.Z = SavedVelocityZ;
		}
		Velocity = NewFallVelocity(Velocity, FVector(0.0, 0.0, GetGravityZ()), TimeTick);

		// Midpoint of the old and new velocity: exact for constant gravity.
		const FVector Adjusted = (OldVelocity + Velocity) * (0.5 * TimeTick);
		FHitResult Hit(1.0f);
		SafeMoveUpdatedComponent(Adjusted, PawnRotation, true, Hit);
		if (!HasValidData())
		{
			return;
		}
		float LastMoveTimeSlice = TimeTick;
		float SubTimeTickRemaining = TimeTick * (1.0f - Hit.Time);

		if (IsSwimming())
		{
			RemainingTime += SubTimeTickRemaining;
			StartNewPhysics(RemainingTime, Iterations);
			return;
		}
		if (!Hit.bBlockingHit)
		{
			continue;
		}
		if (IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), Hit))
		{
			RemainingTime += SubTimeTickRemaining;
			ProcessLanded(Hit, RemainingTime, Iterations);
			return;
		}
		// The sweep hit the rim of a step: the floor below the centre may still be walkable.
		if (Hit.Normal.Z > VerticalSlopeNormalZ)
		{
			FFindFloorResult FloorResult;
			FindFloor(UpdatedComponent->GetComponentLocation(), FloorResult, false, nullptr);
			if (FloorResult.IsWalkableFloor() && IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), FloorResult.HitResult))
			{
				RemainingTime += SubTimeTickRemaining;
				ProcessLanded(FloorResult.HitResult, RemainingTime, Iterations);
				return;
			}
		}

		HandleImpact(Hit, LastMoveTimeSlice, Adjusted);
		if (!IsFalling())
		{
			StartNewPhysics(RemainingTime + SubTimeTickRemaining, Iterations);
			return;
		}

		// Slide along what was hit for the rest of the sub-step.
		const FVector OldHitNormal = Hit.Normal;
		const FVector OldHitImpactNormal = Hit.ImpactNormal;
		FVector Delta = ComputeSlideVector(Adjusted, 1.0f - Hit.Time, OldHitNormal, Hit);
		if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && !bJustTeleported)
		{
			Velocity = Delta / SubTimeTickRemaining;
		}
		if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && (Delta | Adjusted) > 0.0)
		{
			SafeMoveUpdatedComponent(Delta, PawnRotation, true, Hit);
			if (Hit.bBlockingHit)
			{
				LastMoveTimeSlice = SubTimeTickRemaining;
				SubTimeTickRemaining = SubTimeTickRemaining * (1.0f - Hit.Time);
				if (IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), Hit))
				{
					RemainingTime += SubTimeTickRemaining;
					ProcessLanded(Hit, RemainingTime, Iterations);
					return;
				}
				HandleImpact(Hit, LastMoveTimeSlice, Delta);
				if (!IsFalling())
				{
					StartNewPhysics(RemainingTime + SubTimeTickRemaining, Iterations);
					return;
				}
				// A second wall: along the crease of both.
				TwoWallAdjust(Delta, Hit, OldHitNormal);
				if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && !bJustTeleported)
				{
					Velocity = Delta / SubTimeTickRemaining;
				}
				// Two upward-facing slopes meeting in a V: the character rests in the ditch.
				const bool bDitch = OldHitImpactNormal.Z > 0.0 && Hit.ImpactNormal.Z > 0.0 && FMath::Abs(Delta.Z) <= UE_KINDA_SMALL_NUMBER &&
									(Hit.ImpactNormal | OldHitImpactNormal) < 0.0;
				SafeMoveUpdatedComponent(Delta, PawnRotation, true, Hit);
				if (Hit.Time == 0.0f)
				{
					// Wedged: step sideways out of the corner.
					FVector SideDelta = (OldHitNormal + Hit.ImpactNormal).GetSafeNormal2D();
					if (SideDelta.IsNearlyZero())
					{
						SideDelta = FVector(OldHitNormal.Y, -OldHitNormal.X, 0.0).GetSafeNormal();
					}
					SafeMoveUpdatedComponent(SideDelta, PawnRotation, true, Hit);
				}
				if (bDitch || IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), Hit) || Hit.Time == 0.0f)
				{
					RemainingTime = 0.0f;
					ProcessLanded(Hit, RemainingTime, Iterations);
					return;
				}
			}
		}
		if (Velocity.SizeSquared2D() <= UE_KINDA_SMALL_NUMBER * 10.0)
		{
			Velocity.X = 0.0;
			Velocity.Y = 0.0;
		}
	}
}

void UCharacterMovementComponent::ProcessLanded(const FHitResult& Hit, float RemainingTime, int32 Iterations)
{
	if (CharacterOwner)
	{
		CharacterOwner->Landed(Hit);
	}
	if (IsFalling())
	{
		SetPostLandedPhysics(Hit);
	}
	StartNewPhysics(RemainingTime, Iterations);
}

void UCharacterMovementComponent::SetPostLandedPhysics(const FHitResult& Hit)
{
	if (!CharacterOwner)
	{
		return;
	}
	SetMovementMode(DefaultLandMovementMode == MOVE_NavWalking ? MOVE_NavWalking : MOVE_Walking);
}

// ---- Flying and swimming ----

void UCharacterMovementComponent::MoveAndSlide(const FVector& Adjusted, float DeltaTime, FVector OldLocation)
{
	FHitResult Hit(1.0f);
	SafeMoveUpdatedComponent(Adjusted, UpdatedComponent->GetComponentQuat(), true, Hit);
	if (Hit.Time < 1.0f)
	{
		const FVector GravDir = GetGravityDirection();
		const FVector VelDir = Velocity.GetSafeNormal();
		const double UpDown = GravDir | VelDir;
		bool bSteppedUp = false;
		// Moving along (not up or down) into a low ledge: climb it like a walker would.
		if (FMath::Abs(Hit.ImpactNormal.Z) < 0.2 && UpDown < 0.5 && UpDown > -0.2 && CanStepUp(Hit))
		{
			const double StepZ = UpdatedComponent->GetComponentLocation().Z;
			bSteppedUp = StepUp(GravDir, Adjusted * (1.0f - Hit.Time), Hit);
			if (bSteppedUp)
			{
				OldLocation.Z = UpdatedComponent->GetComponentLocation().Z + (OldLocation.Z - StepZ);
			}
		}
		if (!bSteppedUp)
		{
			HandleImpact(Hit, DeltaTime, Adjusted);
			SlideAlongSurface(Adjusted, 1.0f - Hit.Time, Hit.Normal, Hit, true);
		}
	}
	if (!bJustTeleported)
	{
		Velocity = (UpdatedComponent->GetComponentLocation() - OldLocation) / DeltaTime;
	}
}

void UCharacterMovementComponent::PhysFlying(float DeltaTime, int32 Iterations)
{
	if (DeltaTime < MIN_TICK_TIME || !HasValidData())
	{
		return;
	}
	CalcVelocity(DeltaTime, 0.5f * FluidFriction, true, GetMaxBrakingDeceleration());
	bJustTeleported = false;
	const FVector OldLocation = UpdatedComponent->GetComponentLocation();
	MoveAndSlide(Velocity * DeltaTime, DeltaTime, OldLocation);
}

void UCharacterMovementComponent::PhysSwimming(float DeltaTime, int32 Iterations)
{
	if (DeltaTime < MIN_TICK_TIME || !HasValidData())
	{
		return;
	}
	// Fully buoyant: water cancels gravity, so the swimmer drifts only with its input.
	CalcVelocity(DeltaTime, 0.5f * FluidFriction, true, GetMaxBrakingDeceleration());
	bJustTeleported = false;
	const FVector OldLocation = UpdatedComponent->GetComponentLocation();
	MoveAndSlide(Velocity * DeltaTime, DeltaTime, OldLocation);
}
