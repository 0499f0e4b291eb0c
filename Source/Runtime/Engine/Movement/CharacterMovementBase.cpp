/*
 * Keeps a character in place on the component it stands on while that component moves or turns.
 * SaveBaseLocation records the base's pose after a move, and UpdateBasedMovement compares it with
 * the present pose before the next move and carries the character along. The velocity measured on
 * the way is what GetImpartedMovementBaseVelocity falls back on when the character leaves the
 * base.
 */
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Components/PrimitiveComponent.h"

void UCharacterMovementComponent::SetBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
	if (CharacterOwner)
	{
		CharacterOwner->SetBase(NewBase, NewBase ? BoneName : NAME_None, bNotifyActor);
	}
}

void UCharacterMovementComponent::SetBaseFromFloor(const FFindFloorResult& FloorResult)
{
	if (FloorResult.IsWalkableFloor())
	{
		SetBase(FloorResult.HitResult.GetComponent(), FloorResult.HitResult.BoneName);
	}
	else
	{
		SetBase(nullptr);
	}
}

UPrimitiveComponent* UCharacterMovementComponent::GetMovementBase() const
{
	return CharacterOwner ? CharacterOwner->GetMovementBase() : nullptr;
}

void UCharacterMovementComponent::SaveBaseLocation()
{
	const UPrimitiveComponent* Base = GetMovementBase();
	if (!Base || !HasValidData())
	{
		return;
	}
	// Must be refreshed after the base changes; otherwise the next UpdateBasedMovement would
	// measure from another component's pose and shift the character by the difference.
	OldBaseLocation = Base->GetComponentLocation();
	OldBaseQuat = Base->GetComponentQuat();
	// The inverse base rotation turns the world offset into the base's own space, where it stays
	// constant while the character rides along.
	CharacterOwner->SaveRelativeBasedMovement(OldBaseQuat.Inverse().RotateVector(UpdatedComponent->GetComponentLocation() - OldBaseLocation),
		(OldBaseQuat.Inverse() * UpdatedComponent->GetComponentQuat()).Rotator());
}

void UCharacterMovementComponent::UpdateBasedMovement(float DeltaSeconds)
{
	// Cleared before any early return, so a base that has stopped reports no motion from an
	// earlier frame.
	MeasuredBaseVelocity = FVector::ZeroVector;
	const UPrimitiveComponent* Base = GetMovementBase();
	if (!Base || !HasValidData() || !Base->IsMovable())
	{
		return;
	}
	const FVector NewBaseLocation = Base->GetComponentLocation();
	const FQuat NewBaseQuat = Base->GetComponentQuat();
	const bool bRotationChanged = !OldBaseQuat.Equals(NewBaseQuat, 1e-8);
	const bool bLocationChanged = NewBaseLocation != OldBaseLocation;
	if (!bRotationChanged && !bLocationChanged)
	{
		return;
	}
	if (DeltaSeconds > 0.0f)
	{
		// Linear motion only: 10 units in 0.1 s give 100 units per second; turning in place gives
		// zero.
		MeasuredBaseVelocity = (NewBaseLocation - OldBaseLocation) / DeltaSeconds;
	}

	// Where the character stood on the base, carried to where the base is now.
	const FVector CharacterLocation = UpdatedComponent->GetComponentLocation();
	const FVector LocalLocation = OldBaseQuat.Inverse().RotateVector(CharacterLocation - OldBaseLocation);
	// With the base at the origin turning 90 degrees in yaw, a character at (100, 0, 0) is carried
	// to (0, 100, 0).
	const FVector NewWorldLocation = NewBaseLocation + NewBaseQuat.RotateVector(LocalLocation);
	const FVector DeltaPosition = NewWorldLocation - CharacterLocation;

	FQuat FinalQuat = UpdatedComponent->GetComponentQuat();
	if (bRotationChanged)
	{
		// A turning base turns the character with it, about the vertical only so it stays upright.
		const FQuat DeltaQuat = NewBaseQuat * OldBaseQuat.Inverse();
		FRotator Turned = (DeltaQuat * FinalQuat).Rotator();
		const FRotator Current = FinalQuat.Rotator();
		Turned.Pitch = Current.Pitch;
		Turned.Roll = Current.Roll;
		FinalQuat = Turned.Quaternion();
	}
	FHitResult MoveOnBaseHit(1.0f);
	MoveUpdatedComponent(DeltaPosition, FinalQuat, true, &MoveOnBaseHit, ETeleportType::TeleportPhysics);
	// The new pose is stored even if the sweep was blocked, so the blocked part is not tried again
	// next frame.
	OldBaseLocation = NewBaseLocation;
	OldBaseQuat = NewBaseQuat;
}

FVector UCharacterMovementComponent::GetImpartedMovementBaseVelocity() const
{
	const UPrimitiveComponent* Base = GetMovementBase();
	if (!Base || !Base->IsMovable())
	{
		return FVector::ZeroVector;
	}
	// A base that reports no velocity of its own moves by being placed: use the motion measured last update.
	FVector BaseVelocity = Base->GetComponentVelocity();
	if (BaseVelocity.IsZero())
	{
		BaseVelocity = MeasuredBaseVelocity;
	}
	return FVector(bImpartBaseVelocityX ? BaseVelocity.X : 0.0, bImpartBaseVelocityY ? BaseVelocity.Y : 0.0,
		bImpartBaseVelocityZ ? BaseVelocity.Z : 0.0);
}
