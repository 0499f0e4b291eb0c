/*
 * Shrinks and regrows a character's capsule for crouching, and decides when either may happen. The
 * two state updates, before and after a move, compare the wish to crouch with the movement mode
 * and call the crouch or uncrouch step. Those steps work out unscaled heights, turn them into
 * world distances with the capsule's scale, test for room with an overlap query, then resize, move
 * and notify the character. A call flagged as client simulation only resizes and notifies: it
 * skips the room tests, leaves the component where it is and does not touch bIsCrouched.
 */
#include "CoreUObject/Class.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/SceneQueryStat.h"
#include "Engine/World/World.h"

namespace
{
// The capsule's scale along its axis, by which unscaled heights turn into world heights.
float CapsuleAxisScale(const UCapsuleComponent* Capsule)
{
	const float Unscaled = Capsule->GetUnscaledCapsuleHalfHeight();
	// A half height of 88 that measures 176 in the world gives 2. A zero height gives 1, which
	// avoids dividing by zero.
	return Unscaled > 0.0f ? Capsule->GetScaledCapsuleHalfHeight() / Unscaled : 1.0f;
}
}

// Reads the unscaled height from the class default object, because the live capsule may already be
// shrunk by a crouch. The live capsule is only the fallback, and without an owner the result is 0.
float UCharacterMovementComponent::GetStandingHalfHeight() const
{
	const ACharacter* Default = CharacterOwner ? Cast<ACharacter>(CharacterOwner->GetClass()->GetDefaultObject()) : nullptr;
	const UCapsuleComponent* DefaultCapsule = Default ? Default->GetCapsuleComponent() : nullptr;
	if (DefaultCapsule)
	{
		return DefaultCapsule->GetUnscaledCapsuleHalfHeight();
	}
	return CharacterOwner ? CharacterOwner->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight() : 0.0f;
}

bool UCharacterMovementComponent::CanCrouchInCurrentState() const
{
	if (!CanEverCrouch())
	{
		return false;
	}
	// Falling counts too, so a crouch can start or last in mid-air. Modes that are neither falling
	// nor on the ground, such as flying, give false, which makes the state updates stand the
	// character up.
	return (IsFalling() || IsMovingOnGround()) && UpdatedComponent;
}

// HalfHeight must already be scaled to world units, since it is paired with the scaled radius. A
// missing world or capsule counts as blocked, so callers do not grow the capsule on an unknown
// result.
bool UCharacterMovementComponent::IsCapsuleFreeAt(const FVector& Location, float HalfHeight) const
{
	const UWorld* World = GetWorld();
	const UCapsuleComponent* Capsule = CharacterOwner ? CharacterOwner->GetCapsuleComponent() : nullptr;
	if (!World || !Capsule)
	{
		return false;
	}
	const float Radius = Capsule->GetScaledCapsuleRadius();
	// The slight shrink keeps surfaces the capsule merely touches, such as the floor or a wall
	// beside it, from counting as blocking.
	const FCollisionShape Shape =
		FCollisionShape::MakeCapsule(FMath::Max(0.0f, Radius - EncroachmentShrink), FMath::Max(0.0f, HalfHeight - EncroachmentShrink));
	const FCollisionQueryParams Params = MakeSweepParams(SCENE_QUERY_STAT(CrouchTrace));
	return !World->OverlapBlockingTestByChannel(Location, UpdatedComponent->GetComponentQuat(), GetCapsuleChannel(), Shape, Params,
		GetCapsuleResponseParams());
}

FVector UCharacterMovementComponent::FindStandingLocationBelow(const FVector& PawnLocation, float CurrentHalfHeight, float HeightGain,
	float StandingHalfHeight) const
{
	// Lowering the centre by the gain keeps the top in place. With half heights 60 and 88 the gain
	// is 28, so the centre drops 28 and the feet drop 56.
	const FVector GrownDown = PawnLocation + FVector(0.0, 0.0, -HeightGain);
	const UWorld* World = GetWorld();
	if (!World)
	{
		return GrownDown;
	}
	const FCollisionShape Shape = FCollisionShape::MakeCapsule(CharacterOwner->GetCapsuleComponent()->GetScaledCapsuleRadius(), CurrentHalfHeight);
	// Twice the gain is how far the feet reach when growing downward, so the sweep covers exactly
	// the space the taller capsule would take up.
	const FVector End = PawnLocation + FVector(0.0, 0.0, -2.0 * HeightGain);
	FHitResult Hit(1.0f);
	if (!World->SweepSingleByChannel(Hit, PawnLocation, End, UpdatedComponent->GetComponentQuat(), GetCapsuleChannel(), Shape,
			MakeSweepParams(SCENE_QUERY_STAT(CrouchTrace)), GetCapsuleResponseParams()) ||
		Hit.bStartPenetrating)
	{
		return GrownDown;
	}
	// The feet go where the short capsule's bottom met the ground, hovering as a walker does.
	const double GroundZ = Hit.Location.Z - CurrentHalfHeight;
	// The middle of the permitted floor gap is added, so the capsule neither touches the ground
	// nor floats too high to count as standing on it. The result is only a candidate; the caller
	// still has to test it for room.
	return FVector(PawnLocation.X, PawnLocation.Y, GroundZ + StandingHalfHeight + (MIN_FLOOR_DIST + MAX_FLOOR_DIST) * 0.5);
}

void UCharacterMovementComponent::Crouch(bool bClientSimulation)
{
	if (!HasValidData())
	{
		return;
	}
	if (!bClientSimulation && !CanCrouchInCurrentState())
	{
		return;
	}
	UCapsuleComponent* Capsule = CharacterOwner->GetCapsuleComponent();
	const float StandingHalfHeight = GetStandingHalfHeight();
	const float OldUnscaledHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
	const float OldUnscaledRadius = Capsule->GetUnscaledCapsuleRadius();
	// A capsule's half height cannot be less than its radius, so the radius is the lower limit:
	// radius 34 with a crouched height of 20 gives 34.
	const float TargetHalfHeight = FMath::Max(0.0f, FMath::Max(OldUnscaledRadius, CrouchedHalfHeight));
	// Already at the crouched size, so there is nothing to resize or move, but the flag and the
	// notification must still follow.
	if (OldUnscaledHalfHeight == TargetHalfHeight)
	{
		if (!bClientSimulation)
		{
			CharacterOwner->bIsCrouched = true;
		}
		CharacterOwner->OnStartCrouch(StandingHalfHeight - TargetHalfHeight, (StandingHalfHeight - TargetHalfHeight) * CapsuleAxisScale(Capsule));
		return;
	}

	const float ComponentScale = CapsuleAxisScale(Capsule);
	// Positive when shrinking, negative when growing. Going from 88 to 60 at scale 2 gives 56, and
	// the centre moves down by that much; going from 40 to 60 at scale 1 gives -20, and it moves
	// up.
	const float ChangeScaled = (OldUnscaledHalfHeight - TargetHalfHeight) * ComponentScale;
	const FVector PawnLocation = UpdatedComponent->GetComponentLocation();
	const bool bKeepFeet = !bClientSimulation && bCrouchMaintainsBaseLocation;
	// Growing into a taller crouched capsule (from a deeper stance) needs the room for it, like standing up.
	if (!bClientSimulation && TargetHalfHeight > OldUnscaledHalfHeight)
	{
		const FVector GrownLocation = bKeepFeet ? PawnLocation + FVector(0.0, 0.0, -ChangeScaled) : PawnLocation;
		// With no room the call ends before anything has changed: size, position and flag stay as
		// they were and no notification is sent.
		if (!IsCapsuleFreeAt(GrownLocation, TargetHalfHeight * ComponentScale))
		{
			return;
		}
	}
	// Resizing comes before the move because the move sweeps: a full-height capsule swept downward
	// would be stopped by the floor it stands on.
	Capsule->SetCapsuleSize(OldUnscaledRadius, TargetHalfHeight);
	if (bKeepFeet)
	{
		// The capsule's centre drops with its top so the feet stay on the floor.
		UpdatedComponent->MoveComponent(FVector(0.0, 0.0, -ChangeScaled), UpdatedComponent->GetComponentQuat(), true, nullptr,
			MOVECOMP_NoFlags, ETeleportType::TeleportPhysics);
	}
	if (!bClientSimulation)
	{
		CharacterOwner->bIsCrouched = true;
	}
	// The cached floor was measured with the old capsule, and FindFloor could otherwise return it
	// again.
	bForceNextFloorCheck = true;
	// The mesh offset counts from the standing capsule, whichever crouched height this is.
	const float HalfHeightAdjust = StandingHalfHeight - TargetHalfHeight;
	CharacterOwner->OnStartCrouch(HalfHeightAdjust, HalfHeightAdjust * ComponentScale);
}

void UCharacterMovementComponent::UnCrouch(bool bClientSimulation)
{
	if (!HasValidData())
	{
		return;
	}
	UCapsuleComponent* Capsule = CharacterOwner->GetCapsuleComponent();
	const float StandingHalfHeight = GetStandingHalfHeight();
	const float OldUnscaledHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
	// The capsule already has its standing size, so only the flag is cleared, and the zero
	// adjustments tell the character that no height changed.
	if (OldUnscaledHalfHeight == StandingHalfHeight)
	{
		if (!bClientSimulation)
		{
			CharacterOwner->bIsCrouched = false;
		}
		CharacterOwner->OnEndCrouch(0.0f, 0.0f);
		return;
	}

	const float ComponentScale = CapsuleAxisScale(Capsule);
	const float CurrentHalfHeight = Capsule->GetScaledCapsuleHalfHeight();
	const float HalfHeightAdjust = StandingHalfHeight - OldUnscaledHalfHeight;
	const float ScaledHalfHeightAdjust = HalfHeightAdjust * ComponentScale;
	const float StandingScaledHalfHeight = StandingHalfHeight * ComponentScale;
	const FVector PawnLocation = UpdatedComponent->GetComponentLocation();

	if (!bClientSimulation)
	{
		bool bEncroached = true;
		FVector StandingLocation = PawnLocation;
		// The setting picks the branch, not the movement mode, which is why the floor adjustment
		// further down checks for the ground itself.
		if (!bCrouchMaintainsBaseLocation)
		{
			// Off the ground the capsule grows about its centre; when that does not fit, it stands on whatever lies
			// below within the growth (or, with nothing there, grows downward).
			bEncroached = !IsCapsuleFreeAt(StandingLocation, StandingScaledHalfHeight);
			// Looking below makes sense only if the capsule really gets taller; otherwise there is
			// no growth to place.
			if (bEncroached && ScaledHalfHeightAdjust > 0.0f)
			{
				StandingLocation = FindStandingLocationBelow(PawnLocation, CurrentHalfHeight, ScaledHalfHeightAdjust, StandingScaledHalfHeight);
				bEncroached = !IsCapsuleFreeAt(StandingLocation, StandingScaledHalfHeight);
			}
		}
		else
		{
			// On the ground the feet stay where they are and the capsule grows upward.
			StandingLocation = PawnLocation + FVector(0.0, 0.0, StandingScaledHalfHeight - CurrentHalfHeight);
			bEncroached = !IsCapsuleFreeAt(StandingLocation, StandingScaledHalfHeight);
			if (bEncroached && IsMovingOnGround())
			{
				// Something just overhead: standing a little closer to the floor may clear it.
				const float MinFloorDist = UE_KINDA_SMALL_NUMBER * 10.0f;
				if (CurrentFloor.bBlockingHit && CurrentFloor.FloorDist > MinFloorDist)
				{
					// Uses up the hover gap except for a sliver: with a FloorDist of 2 and a
					// minimum of 0.001 the capsule is lowered by 1.999, so it still does not touch
					// the floor.
					StandingLocation.Z -= CurrentFloor.FloorDist - MinFloorDist;
					bEncroached = !IsCapsuleFreeAt(StandingLocation, StandingScaledHalfHeight);
				}
			}
		}
		// The character stays crouched with nothing altered, so a later state update can try
		// again.
		if (bEncroached)
		{
			return;
		}
		Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), StandingHalfHeight);
		// Unswept, because the destination has just been tested, and the grown capsule may reach
		// into the floor from its old centre, which could stop a sweep.
		UpdatedComponent->MoveComponent(StandingLocation - PawnLocation, UpdatedComponent->GetComponentQuat(), false, nullptr,
			MOVECOMP_NoFlags, ETeleportType::TeleportPhysics);
		bForceNextFloorCheck = true;
		CharacterOwner->bIsCrouched = false;
	}
	else
	{
		Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), StandingHalfHeight);
	}
	CharacterOwner->OnEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
}

void UCharacterMovementComponent::UpdateCharacterStateBeforeMovement(float DeltaSeconds)
{
	// Proxies take their stance from the server.
	if (!CharacterOwner || CharacterOwner->GetLocalRole() == ROLE_SimulatedProxy)
	{
		return;
	}
	const bool bIsCrouching = IsCrouching();
	// Either reason is enough to stand up: the wish has ended, or the mode no longer permits
	// crouching even though the wish remains.
	if (bIsCrouching && (!bWantsToCrouch || !CanCrouchInCurrentState()))
	{
		UnCrouch(false);
	}
	else if (!bIsCrouching && bWantsToCrouch && CanCrouchInCurrentState())
	{
		Crouch(false);
	}
}

// Only ever ends a crouch; a new one waits for the update before the next move.
void UCharacterMovementComponent::UpdateCharacterStateAfterMovement(float DeltaSeconds)
{
	if (!CharacterOwner || CharacterOwner->GetLocalRole() == ROLE_SimulatedProxy)
	{
		return;
	}
	// A mode change during the move (into flying, say) may have ended what allowed the crouch.
	if (IsCrouching() && !CanCrouchInCurrentState())
	{
		UnCrouch(false);
	}
}
