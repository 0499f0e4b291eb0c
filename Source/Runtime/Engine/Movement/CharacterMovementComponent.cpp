/*
 * Drives a character's movement each frame: input becomes acceleration, acceleration becomes
 * velocity, and the physics of the current movement mode moves the updated component.
 * TickComponent picks the path by network role, and PerformMovement runs one full update in a
 * fixed order: base motion, pending launch, physics, rotation, then saving the base pose.
 * Velocity, Acceleration, MovementMode and CurrentFloor are shared by these steps, and hooks may
 * change them or invalidate the owner, so HasValidData is checked again along the way.
 */
#include "Engine/Movement/CharacterMovementComponent.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/World/World.h"

#include <cmath>

namespace
{
// Gravity of every world: the runtime has no per-world gravity setting.
constexpr float DefaultGravityZ = -980.0f;

// Gives the most degrees one axis may turn this frame: a rate of 540 over 1/60 s allows 9. The
// result 360 is what makes FixedTurn snap to the target, so a fast rate over a long frame snaps
// too.
float AxisDeltaRotation(double AxisRotationRate, float DeltaTime)
{
	// A negative rate turns at once.
	return AxisRotationRate >= 0.0 ? FMath::Min(static_cast<float>(AxisRotationRate) * DeltaTime, 360.0f) : 360.0f;
}

// Turns Current toward Desired by at most DeltaRate degrees, the short way round.
double FixedTurn(double Current, double Desired, double DeltaRate)
{
	if (DeltaRate == 0.0)
	{
		return FRotator::ClampAxis(Current);
	}
	if (DeltaRate >= 360.0)
	{
		return FRotator::ClampAxis(Desired);
	}
	// Both angles are brought into one turn first, so the comparisons below only have to deal with
	// a single wrap.
	double Result = FRotator::ClampAxis(Current);
	Current = Result;
	Desired = FRotator::ClampAxis(Desired);
	if (Current > Desired)
	{
		// From 350 to 10 with a limit of 5 the difference is 340, so the short way is up through
		// 360: 350 + min(20, 5) = 355.
		Result = Current - Desired < 180.0 ? Result - FMath::Min(Current - Desired, DeltaRate) : Result + FMath::Min(Desired + 360.0 - Current, DeltaRate);
	}
	else
	{
		// From 10 to 350 with a limit of 30 the short way is down: 10 - min(20, 30) = -10, which
		// the final clamp turns into 350. The min keeps the turn from passing the target.
		Result = Desired - Current < 180.0 ? Result + FMath::Min(Desired - Current, DeltaRate) : Result - FMath::Min(Current + 360.0 - Desired, DeltaRate);
	}
	return FRotator::ClampAxis(Result);
}
}

UCharacterMovementComponent::UCharacterMovementComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	NavAgentProps.bCanJump = true;
	NavAgentProps.bCanWalk = true;
}

bool UCharacterMovementComponent::HasValidData() const
{
	// A non-null owner is not enough: IsValid also rejects one that is being destroyed, which can
	// happen inside a callback during an update.
	return UpdatedComponent && CharacterOwner && IsValid(CharacterOwner.Get());
}

// ---- Settings ----

void UCharacterMovementComponent::SetWalkableFloorZ(float InWalkableFloorZ)
{
	WalkableFloorZ = FMath::Clamp(InWalkableFloorZ, 0.0f, 1.0f);
	// The two fields describe one limit and must change together. The Z is the cosine of the
	// slope, so 0.5 means 60 degrees.
	WalkableFloorAngle = FMath::RadiansToDegrees(FMath::Acos(WalkableFloorZ));
}

void UCharacterMovementComponent::SetWalkableFloorAngle(float InWalkableFloorAngle)
{
	WalkableFloorAngle = FMath::Clamp(InWalkableFloorAngle, 0.0f, 90.0f);
	WalkableFloorZ = FMath::Cos(FMath::DegreesToRadians(WalkableFloorAngle));
}

// ---- Movement modes ----

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
	// The custom mode is forced to 0 outside MOVE_Custom, so a stray value cannot make two equal
	// modes look different below.
	const uint8 NewCustom = NewMovementMode == MOVE_Custom ? NewCustomMode : 0;
	if (MovementMode == NewMovementMode && CustomMovementMode == NewCustom)
	{
		return;
	}
	const EMovementMode PreviousMode = MovementMode;
	const uint8 PreviousCustomMode = CustomMovementMode;
	// The new mode is stored before the notification because OnMovementModeChanged branches on it;
	// the previous one is passed as an argument.
	MovementMode = NewMovementMode;
	CustomMovementMode = NewCustom;
	OnMovementModeChanged(PreviousMode, PreviousCustomMode);
}

void UCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
	if (!HasValidData())
	{
		if (MovementMode == MOVE_None)
		{
			Velocity = FVector::ZeroVector;
		}
		return;
	}
	if (IsMovingOnGround())
	{
		// Back on the ground: find the floor now so the first walking step starts from it.
		Velocity.Z = 0.0;
		bCrouchMaintainsBaseLocation = true;
		FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, false);
		AdjustFloorHeight();
		// Needs the floor found just above: a walkable one becomes the base, any other result
		// clears it.
		SetBaseFromFloor(CurrentFloor);
	}
	else
	{
		CurrentFloor.Clear();
		bCrouchMaintainsBaseLocation = false;
		if (MovementMode == MOVE_Falling)
		{
			// Has to come before the base is cleared, since the imparted velocity is read from the
			// base. A character stepping off a moving platform keeps the platform's motion this
			// way.
			Velocity += GetImpartedMovementBaseVelocity();
		}
		SetBase(nullptr);
		if (MovementMode == MOVE_None)
		{
			Velocity = FVector::ZeroVector;
			Acceleration = FVector::ZeroVector;
		}
	}
	// The owner is told last, when floor, base and velocity already fit the new mode.
	CharacterOwner->OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

// ---- Per-frame update ----

bool UCharacterMovementComponent::ShouldRunMovementLocally() const
{
	// Dereferences CharacterOwner unchecked, so it may only be called after HasValidData has
	// passed, as TickComponent does.
	const AController* Controller = CharacterOwner->GetController();
	if (Controller)
	{
		return Controller->IsLocalController() || CharacterOwner->GetNetMode() == NM_Standalone;
	}
	return bRunPhysicsWithNoController;
}

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	// Input is consumed every frame, even one that does not move, so it never piles up.
	const FVector ConsumedInput = ConsumeInputVector();
	const FVector InputVector = ConsumedInput.ContainsNaN() ? FVector::ZeroVector : ConsumedInput;
	// A NaN, infinite or tiny delta time would spoil the integration, so the frame is skipped; its
	// input has been consumed all the same.
	if (!HasValidData() || !std::isfinite(DeltaTime) || DeltaTime < MIN_TICK_TIME)
	{
		return;
	}
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);

	const ENetRole Role = CharacterOwner->GetLocalRole();
	if (Role == ROLE_AutonomousProxy)
	{
		if (CharacterOwner->IsLocallyControlled())
		{
			ControlledCharacterMove(InputVector, DeltaTime);
		}
	}
	else if (Role == ROLE_Authority)
	{
		// A remotely controlled pawn moves by the moves its owner sends, not by this tick.
		if (ShouldRunMovementLocally())
		{
			ControlledCharacterMove(InputVector, DeltaTime);
		}
	}
	else if (Role == ROLE_SimulatedProxy)
	{
		SimulatedTick(DeltaTime);
	}
}

void UCharacterMovementComponent::ControlledCharacterMove(const FVector& InputVector, float DeltaSeconds)
{
	// Jump input goes first because it may change the movement mode, and the constraint on the
	// next line depends on the mode.
	CharacterOwner->CheckJumpInput(DeltaSeconds);
	Acceleration = ScaleInputAcceleration(ConstrainInputAcceleration(InputVector));
	// Derived from Acceleration, so it has to follow the line that sets it; CalcVelocity uses it
	// to scale the top speed.
	AnalogInputModifier = ComputeAnalogInputModifier();
	if (CharacterOwner->GetLocalRole() == ROLE_Authority)
	{
		PerformMovement(DeltaSeconds);
	}
	else if (CharacterOwner->GetLocalRole() == ROLE_AutonomousProxy)
	{
		ReplicateMoveToServer(DeltaSeconds, Acceleration);
	}
}

void UCharacterMovementComponent::SimulatedTick(float DeltaSeconds)
{
	// Without prediction data a proxy keeps moving with the replicated velocity so it does not freeze between updates.
	if (!HasValidData() || MovementMode == MOVE_None || Velocity.IsNearlyZero())
	{
		return;
	}
	FHitResult Hit;
	// Moves without a sweep, so geometry does not stop the proxy between updates.
	SafeMoveUpdatedComponent(Velocity * DeltaSeconds, UpdatedComponent->GetComponentQuat(), false, Hit);
}

void UCharacterMovementComponent::PerformMovement(float DeltaSeconds)
{
	if (!HasValidData() || MovementMode == MOVE_None || !std::isfinite(DeltaSeconds) || DeltaSeconds <= 0.0f)
	{
		return;
	}
	// A broken value (from a bad move or a script) must not spread into the transform: it stops instead.
	if (Velocity.ContainsNaN() || Acceleration.ContainsNaN() || PendingLaunchVelocity.ContainsNaN())
	{
		Velocity = FVector::ZeroVector;
		Acceleration = FVector::ZeroVector;
		PendingLaunchVelocity = FVector::ZeroVector;
	}
	const FVector OldVelocity = Velocity;
	// Taken before the base carries the character, so OnMovementUpdated gets a start point that
	// includes the base's motion in the frame's travel.
	const FVector OldLocation = UpdatedComponent->GetComponentLocation();
	// Placed elsewhere since the last update (without TeleportTo): the remembered floor is not under it any more.
	if (IsMovingOnGround() && OldLocation != LastUpdateLocation)
	{
		bForceNextFloorCheck = true;
	}

	// Runs before the physics, so walking starts from where the base has brought the character.
	UpdateBasedMovement(DeltaSeconds);
	// Cleared here so that only a request made during the next call can skip this update.
	bSkipMovementUpdate = false;
	UpdateCharacterStateBeforeMovement(DeltaSeconds);
	// The call above can end the owner, disable movement or ask for a skip, so everything is
	// tested again before physics.
	if (!HasValidData() || MovementMode == MOVE_None || bSkipMovementUpdate)
	{
		bSkipMovementUpdate = false;
		return;
	}
	// Applied ahead of the physics so a launched character already falls in this update instead of
	// walking one more step.
	HandlePendingLaunch();
	// Cleared before the physics so that landing (or other movement events) may start the next jump.
	CharacterOwner->ClearJumpInput(DeltaSeconds);

	StartNewPhysics(DeltaSeconds, 0);
	if (!HasValidData())
	{
		return;
	}
	// Turns after the physics, so the upright rule follows the mode the character ended up in, for
	// example after landing.
	PhysicsRotation(DeltaSeconds);
	UpdateCharacterStateAfterMovement(DeltaSeconds);
	OnMovementUpdated(DeltaSeconds, OldLocation, OldVelocity);
	// Taken after moving and turning are done, because the next UpdateBasedMovement measures the
	// base's motion from this pose.
	SaveBaseLocation();
	UpdateComponentVelocity();
	// Compared with the location at the next update to notice that something else moved the
	// character in between.
	LastUpdateLocation = UpdatedComponent->GetComponentLocation();
}

void UCharacterMovementComponent::StartNewPhysics(float DeltaTime, int32 Iterations)
{
	// Iterations bounds the sub-steps of one update; once the limit is reached the remaining time
	// is dropped rather than simulated.
	if (DeltaTime < MIN_TICK_TIME || Iterations >= MaxSimulationIterations || !HasValidData())
	{
		return;
	}
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		PhysWalking(DeltaTime, Iterations);
		break;
	case MOVE_Falling:
		PhysFalling(DeltaTime, Iterations);
		break;
	case MOVE_Flying:
		PhysFlying(DeltaTime, Iterations);
		break;
	case MOVE_Swimming:
		PhysSwimming(DeltaTime, Iterations);
		break;
	case MOVE_Custom:
		PhysCustom(DeltaTime, Iterations);
		break;
	default:
		break;
	}
}

float UCharacterMovementComponent::GetSimulationTimeStep(float RemainingTime, int32 Iterations) const
{
	// Long frames are cut into sub-steps; the last allowed iteration takes whatever is left.
	if (RemainingTime > MaxSimulationTimeStep && Iterations < MaxSimulationIterations)
	{
		// Halving avoids a tiny last step. With a maximum of 0.05, a frame of 0.12 is cut into
		// 0.05, 0.035 and 0.035.
		RemainingTime = FMath::Min(MaxSimulationTimeStep, RemainingTime * 0.5f);
	}
	// Never below MIN_TICK_TIME, so the step can be longer than the time that was left.
	return FMath::Max(MIN_TICK_TIME, RemainingTime);
}

void UCharacterMovementComponent::UpdateFromCompressedFlags(uint8 Flags)
{
	if (!CharacterOwner)
	{
		return;
	}
	// Read before the flag is overwritten, or a new press could not be told from a held key.
	const bool bWasPressingJump = CharacterOwner->bPressedJump;
	CharacterOwner->bPressedJump = (Flags & 0x01) != 0;
	bWantsToCrouch = (Flags & 0x02) != 0;
	// A new press restarts the hold time, as pressing the key locally does.
	if (!bWasPressingJump && CharacterOwner->bPressedJump)
	{
		CharacterOwner->JumpKeyHoldTime = 0.0f;
	}
}

// ---- Input and speeds ----

FVector UCharacterMovementComponent::ConstrainInputAcceleration(const FVector& InputAcceleration) const
{
	FVector Result = InputAcceleration;
	// Walking and falling characters steer only horizontally.
	if (Result.Z != 0.0 && (IsMovingOnGround() || IsFalling()))
	{
		Result.Z = 0.0;
	}
	return Result;
}

FVector UCharacterMovementComponent::ScaleInputAcceleration(const FVector& InputAcceleration) const
{
	// Clamping to length 1 keeps diagonals from being faster: (1, 1, 0) is cut to length 1, while
	// (0.5, 0, 0) keeps its half share. With a maximum of 2000 that half gives 1000.
	return InputAcceleration.GetClampedToMaxSize(1.0) * GetMaxAcceleration();
}

float UCharacterMovementComponent::ComputeAnalogInputModifier() const
{
	const float MaxAccel = GetMaxAcceleration();
	if (Acceleration.SizeSquared() > 0.0 && MaxAccel > UE_SMALL_NUMBER)
	{
		// Recovers the stick's share from the acceleration: 1000 of 2000 gives 0.5, so half a tilt
		// also halves the top speed in CalcVelocity.
		return FMath::Clamp(static_cast<float>(Acceleration.Size()) / MaxAccel, 0.0f, 1.0f);
	}
	return 0.0f;
}

bool UCharacterMovementComponent::IsCrouching() const
{
	return CharacterOwner && CharacterOwner->bIsCrouched;
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		return IsCrouching() ? MaxWalkSpeedCrouched : MaxWalkSpeed;
	case MOVE_Falling:
		// Crouching does not lower the limit in the air.
		return MaxWalkSpeed;
	case MOVE_Swimming:
		return MaxSwimSpeed;
	case MOVE_Flying:
		return MaxFlySpeed;
	case MOVE_Custom:
		return MaxCustomMovementSpeed;
	default:
		return 0.0f;
	}
}

float UCharacterMovementComponent::GetMaxAcceleration() const
{
	return MaxAcceleration;
}

float UCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		return BrakingDecelerationWalking;
	case MOVE_Falling:
		return BrakingDecelerationFalling;
	case MOVE_Swimming:
		return BrakingDecelerationSwimming;
	case MOVE_Flying:
		return BrakingDecelerationFlying;
	default:
		// Custom mode and no mode have no braking deceleration of their own, so there only
		// friction slows the character.
		return 0.0f;
	}
}

float UCharacterMovementComponent::GetGravityZ() const
{
	// Negative is downward. A scale of 0.5 gives -490, 0 removes gravity and a negative scale
	// pulls upward.
	return DefaultGravityZ * GravityScale;
}

bool UCharacterMovementComponent::IsExceedingMaxSpeed(float MaxSpeed) const
{
	MaxSpeed = FMath::Max(0.0f, MaxSpeed);
	// A little slack so rounding at the cap does not count as exceeding it.
	const double OverVelocityPercent = 1.01;
	// Compares squares to avoid a square root: a cap of 600 is exceeded above 606. With a cap of 0
	// any motion exceeds it.
	return Velocity.SizeSquared() > FMath::Square(static_cast<double>(MaxSpeed) * OverVelocityPercent);
}

void UCharacterMovementComponent::StopMovementImmediately()
{
	Super::StopMovementImmediately();
	Acceleration = FVector::ZeroVector;
	PendingLaunchVelocity = FVector::ZeroVector;
	UpdateComponentVelocity();
}

// ---- Velocity ----

void UCharacterMovementComponent::CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration)
{
	if (!HasValidData() || DeltaTime < MIN_TICK_TIME)
	{
		return;
	}
	Friction = FMath::Max(0.0f, Friction);
	// A partly tilted stick caps the speed at its share of the maximum (braking down to it from above).
	const float MaxSpeed = FMath::Max(0.0f, GetMaxSpeed() * AnalogInputModifier);

	const bool bZeroAcceleration = Acceleration.IsZero();
	const bool bVelocityOverMax = IsExceedingMaxSpeed(MaxSpeed);
	// Two cases brake: no input, or a speed above the cap. Otherwise friction only steers.
	if (bZeroAcceleration || bVelocityOverMax)
	{
		const FVector OldVelocity = Velocity;
		const float ActualBrakingFriction = bUseSeparateBrakingFriction ? BrakingFriction : Friction;
		ApplyVelocityBraking(DeltaTime, ActualBrakingFriction, BrakingDeceleration);
		// Braking from above the cap stops at the cap while the input still pushes that way.
		if (bVelocityOverMax && Velocity.SizeSquared() < FMath::Square(static_cast<double>(MaxSpeed)) && (Acceleration | OldVelocity) > 0.0)
		{
			// At 610 with a cap of 600, braking down to 560 would undershoot, so the speed is set
			// to 600 in the old direction. Without this a character pushing forward would dip
			// under its top speed.
			Velocity = OldVelocity.GetSafeNormal() * MaxSpeed;
		}
	}
	else if (!bZeroAcceleration)
	{
		// Friction turns the velocity toward the input's direction, keeping its size.
		const FVector AccelDir = Acceleration.GetSafeNormal();
		const double VelSize = Velocity.Size();
		// With Friction 8 and a step of 0.025 s the blend is 0.2: moving at (400, 0) with input
		// along Y gives (320, 80). The blend is capped at 1, where the velocity points fully along
		// the input.
		Velocity = Velocity - (Velocity - AccelDir * VelSize) * FMath::Min(static_cast<double>(DeltaTime * Friction), 1.0);
	}
	if (bFluid)
	{
		// Drag in a fluid; the cap at 1 lets it stop the motion but never reverse it.
		Velocity = Velocity * (1.0 - FMath::Min(static_cast<double>(Friction * DeltaTime), 1.0));
	}
	if (!bZeroAcceleration)
	{
		// Above the cap the present speed becomes the limit, so input can still steer but adds no
		// speed, and the excess is left to braking instead of being cut at once. It must be read
		// before the acceleration is added.
		const double NewMaxInputSpeed = IsExceedingMaxSpeed(MaxSpeed) ? Velocity.Size() : static_cast<double>(MaxSpeed);
		Velocity += Acceleration * DeltaTime;
		Velocity = Velocity.GetClampedToMaxSize(NewMaxInputSpeed);
	}
}

void UCharacterMovementComponent::ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration)
{
	if (Velocity.IsZero() || !HasValidData() || DeltaTime < MIN_TICK_TIME)
	{
		return;
	}
	const float FrictionFactor = FMath::Max(0.0f, BrakingFrictionFactor);
	Friction = FMath::Max(0.0f, Friction * FrictionFactor);
	BrakingDeceleration = FMath::Max(0.0f, BrakingDeceleration);
	const bool bZeroFriction = Friction == 0.0f;
	const bool bZeroBraking = BrakingDeceleration == 0.0f;
	// With neither friction nor braking the velocity coasts unchanged, and the stop threshold at
	// the end must not touch it.
	if (bZeroFriction && bZeroBraking)
	{
		return;
	}
	const FVector OldVel = Velocity;
	// Sub-steps keep strong friction from overshooting through zero within one frame.
	const float MaxTimeStep = 1.0f / 33.0f;
	float RemainingTime = DeltaTime;
	// The braking direction is fixed from the starting velocity; the reversal test in the loop
	// relies on that same start direction.
	const FVector RevAccel = bZeroBraking ? FVector::ZeroVector : Velocity.GetSafeNormal() * -BrakingDeceleration;
	while (RemainingTime >= MIN_TICK_TIME)
	{
		// Without friction the deceleration is constant, so a single step is exact and no cutting
		// is needed.
		const float Dt = (RemainingTime > MaxTimeStep && !bZeroFriction) ? FMath::Min(MaxTimeStep, RemainingTime * 0.5f) : RemainingTime;
		RemainingTime -= Dt;
		// Friction grows with speed, braking does not: at 600 with friction 8, braking 2000 and a
		// step of 0.02 s the loss is (4800 + 2000) * 0.02 = 136, leaving 464.
		Velocity = Velocity + (Velocity * -Friction + RevAccel) * Dt;
		// A dot product of zero or less means braking went past standstill, so the velocity
		// becomes zero instead of pointing backwards.
		if ((Velocity | OldVel) <= 0.0)
		{
			Velocity = FVector::ZeroVector;
			return;
		}
	}
	// Ends the long tail of slow creeping. The larger threshold applies only with braking
	// deceleration, so motion slowed by friction alone fades out further.
	if (Velocity.SizeSquared() <= UE_KINDA_SMALL_NUMBER ||
		(!bZeroBraking && Velocity.SizeSquared() <= FMath::Square(static_cast<double>(BRAKE_TO_STOP_VELOCITY))))
	{
		Velocity = FVector::ZeroVector;
	}
}

void UCharacterMovementComponent::MaintainHorizontalGroundVelocity()
{
	if (Velocity.Z != 0.0)
	{
		// For (300, 0, 400) the flag leaves (300, 0, 0); without it the full speed of 500 is
		// turned level, giving (500, 0, 0).
		if (bMaintainHorizontalGroundVelocity)
		{
			Velocity.Z = 0.0;
		}
		else
		{
			// Keep the speed, lose the vertical part.
			Velocity = Velocity.GetSafeNormal2D() * Velocity.Size();
		}
	}
}

void UCharacterMovementComponent::Launch(const FVector& LaunchVel)
{
	if (MovementMode != MOVE_None && HasValidData())
	{
		// Only stored here and applied by the next PerformMovement. A second call before then
		// replaces the first, and a zero velocity counts as no launch.
		PendingLaunchVelocity = LaunchVel;
	}
}

bool UCharacterMovementComponent::HandlePendingLaunch()
{
	if (PendingLaunchVelocity.IsZero() || !HasValidData())
	{
		return false;
	}
	Velocity = PendingLaunchVelocity;
	// Comes after the velocity is set because entering the falling mode adds the base's velocity:
	// launching at (0, 0, 600) from a platform moving at 200 along X gives (200, 0, 600) when X is
	// imparted. If already falling, nothing is added.
	SetMovementMode(MOVE_Falling);
	PendingLaunchVelocity = FVector::ZeroVector;
	return true;
}

// ---- Rotation ----

FRotator UCharacterMovementComponent::GetDeltaRotation(float DeltaTime) const
{
	return FRotator(AxisDeltaRotation(RotationRate.Pitch, DeltaTime), AxisDeltaRotation(RotationRate.Yaw, DeltaTime),
		AxisDeltaRotation(RotationRate.Roll, DeltaTime));
}

FRotator UCharacterMovementComponent::ComputeOrientToMovementRotation(const FRotator& CurrentRotation, float DeltaTime,
	FRotator& DeltaRotation) const
{
	if (Acceleration.SizeSquared() < UE_KINDA_SMALL_NUMBER)
	{
		// No input: keep facing where it faces.
		return CurrentRotation;
	}
	// Faces the input, not the velocity, so a character still sliding one way already turns to
	// where the player steers.
	return Acceleration.GetSafeNormal().Rotation();
}

void UCharacterMovementComponent::PhysicsRotation(float DeltaTime)
{
	if (!(bOrientRotationToMovement || bUseControllerDesiredRotation) || !HasValidData())
	{
		return;
	}
	const FRotator CurrentRotation = UpdatedComponent->GetComponentRotation();
	FRotator DeltaRot = GetDeltaRotation(DeltaTime);
	FRotator DesiredRotation = CurrentRotation;
	// Orienting to movement takes precedence when both settings are on; the controller's rotation
	// is then ignored.
	if (bOrientRotationToMovement)
	{
		DesiredRotation = ComputeOrientToMovementRotation(CurrentRotation, DeltaTime, DeltaRot);
	}
	else if (const AController* Controller = CharacterOwner->GetController())
	{
		DesiredRotation = Controller->GetControlRotation();
	}
	else
	{
		return;
	}
	// Walking and falling characters stay upright.
	if (IsMovingOnGround() || IsFalling())
	{
		DesiredRotation.Pitch = 0.0;
		DesiredRotation.Roll = 0.0;
	}
	DesiredRotation.Yaw = FRotator::NormalizeAxis(DesiredRotation.Yaw);
	// Within 0.01 degrees there is nothing worth turning, which saves a component move every frame
	// for a character at rest.
	if (CurrentRotation.Equals(DesiredRotation, 0.01))
	{
		return;
	}
	DesiredRotation.Pitch = FixedTurn(CurrentRotation.Pitch, DesiredRotation.Pitch, DeltaRot.Pitch);
	DesiredRotation.Yaw = FixedTurn(CurrentRotation.Yaw, DesiredRotation.Yaw, DeltaRot.Yaw);
	DesiredRotation.Roll = FixedTurn(CurrentRotation.Roll, DesiredRotation.Roll, DeltaRot.Roll);
	// A turn in place without a sweep, so nearby geometry cannot block it.
	MoveUpdatedComponent(FVector::ZeroVector, DesiredRotation.Quaternion(), false);
}

// ---- Teleport ----

void UCharacterMovementComponent::OnTeleported()
{
	if (!HasValidData())
	{
		return;
	}
	bJustTeleported = true;
	// The old floor and base say nothing about the new place.
	const FVector Location = UpdatedComponent->GetComponentLocation();
	FFindFloorResult Floor;
	FindFloor(Location, Floor, false);
	if (IsMovingOnGround() || IsFalling())
	{
		// Walking continues only if the new place has a walkable floor. A falling character stays
		// falling even above one, and the physics has to land it.
		if (Floor.IsWalkableFloor() && IsMovingOnGround())
		{
			CurrentFloor = Floor;
			SetBaseFromFloor(CurrentFloor);
		}
		else if (IsMovingOnGround())
		{
			SetMovementMode(MOVE_Falling);
		}
	}
	else
	{
		SetBase(nullptr);
	}
	// Makes the next floor check run in full instead of relying on the remembered floor.
	bForceNextFloorCheck = true;
	// Records the base's pose for the new place, so the next UpdateBasedMovement does not add
	// motion from before the teleport.
	SaveBaseLocation();
}

// ---- Binding ----

void UCharacterMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	Super::SetUpdatedComponent(NewUpdatedComponent);
	// Null when the pawn is not an ACharacter; HasValidData then fails and ticks move nothing.
	CharacterOwner = Cast<ACharacter>(PawnOwner);
}

void UCharacterMovementComponent::BeginPlay()
{
	Super::BeginPlay();
	// The authority (and a standalone game) starts on the ground; proxies take their mode from the server.
	if (MovementMode == MOVE_None && CharacterOwner && CharacterOwner->HasAuthority())
	{
		SetMovementMode(DefaultLandMovementMode);
	}
}

FCollisionQueryParams UCharacterMovementComponent::MakeSweepParams(FName TraceTag) const
{
	// Passing the owner makes sweeps ignore the character itself, which would otherwise hit its
	// own capsule at the start; false asks for simple collision shapes.
	FCollisionQueryParams Params(TraceTag, false, CharacterOwner.Get());
	return Params;
}

ECollisionChannel UCharacterMovementComponent::GetCapsuleChannel() const
{
	// Queries use the component's own object type, so they see the world as its real moves do;
	// without a primitive the pawn channel stands in.
	return UpdatedPrimitive ? UpdatedPrimitive->GetCollisionObjectType() : ECC_Pawn;
}

FCollisionResponseParams UCharacterMovementComponent::GetCapsuleResponseParams() const
{
	return UpdatedPrimitive ? FCollisionResponseParams(UpdatedPrimitive->GetCollisionResponseToChannels()) : FCollisionResponseParams();
}
