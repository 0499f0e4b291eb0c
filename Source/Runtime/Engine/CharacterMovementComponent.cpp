/*
 * Keeps a character's movement mode and derives its top speed from it. Mode changes go through
 * SetMovementMode, which stores the new state and then notifies OnMovementModeChanged.
 * CharacterOwner, found in SetUpdatedComponent, supplies the crouch state and the authority test
 * in BeginPlay.
 */
#include "Engine/CharacterMovementComponent.h"

#include "Engine/Character.h"

UCharacterMovementComponent::UCharacterMovementComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	NavAgentProps.bCanJump = true;
	NavAgentProps.bCanWalk = true;
}

void UCharacterMovementComponent::SetWalkableFloorZ(float InWalkableFloorZ)
{
	WalkableFloorZ = FMath::Clamp(InWalkableFloorZ, 0.0f, 1.0f);
}

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
	// The custom number counts only in MOVE_Custom: walking with 3 is stored as walking with 0, so
	// a repeated request is no change and sends no notification.
	const uint8 NewCustom = NewMovementMode == MOVE_Custom ? NewCustomMode : 0;
	if (MovementMode == NewMovementMode && CustomMovementMode == NewCustom)
	{
		return;
	}
	const EMovementMode PreviousMode = MovementMode;
	const uint8 PreviousCustomMode = CustomMovementMode;
	MovementMode = NewMovementMode;
	CustomMovementMode = NewCustom;
	if (MovementMode == MOVE_None)
	{
		Velocity = FVector::ZeroVector;
	}
	// Called last, so an override sees the new mode in the members and the old one in its
	// arguments.
	OnMovementModeChanged(PreviousMode, PreviousCustomMode);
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
	default:
		return 0.0f;
	}
}

void UCharacterMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	Super::SetUpdatedComponent(NewUpdatedComponent);
	// The cast gives null when the owner is not an ACharacter; IsCrouching then answers false.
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
