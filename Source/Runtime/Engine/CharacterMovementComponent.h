#pragma once

#include "Engine/PawnMovementComponent.h"

#include "CharacterMovementComponent.generated.h"

class ACharacter;

// The movement modes of a character.
UENUM()
enum EMovementMode : uint8
{
	MOVE_None,
	MOVE_Walking,
	MOVE_NavWalking,
	MOVE_Falling,
	MOVE_Swimming,
	MOVE_Flying,
	MOVE_Custom,
	MOVE_MAX,
};

// The movement component slot of a character, with the settings characters configure and its movement mode. The
// walking, falling and swimming simulation comes with character movement; until then the component keeps the state
// and moves nothing by itself.
UCLASS(BlueprintType)
class UCharacterMovementComponent : public UPawnMovementComponent
{
	GENERATED_BODY()

public:
	explicit UCharacterMovementComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere)
	float MaxWalkSpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxWalkSpeedCrouched = 300.0f;
	UPROPERTY(EditAnywhere)
	float MaxSwimSpeed = 300.0f;
	UPROPERTY(EditAnywhere)
	float MaxFlySpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxAcceleration = 2048.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationWalking = 2048.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationSwimming = 0.0f;
	UPROPERTY(EditAnywhere)
	float JumpZVelocity = 420.0f;
	UPROPERTY(EditAnywhere)
	float AirControl = 0.05f;
	UPROPERTY(EditAnywhere)
	float FallingLateralFriction = 0.0f;
	UPROPERTY(EditAnywhere)
	float GravityScale = 1.0f;
	UPROPERTY(EditAnywhere)
	float MaxStepHeight = 45.0f;
	UPROPERTY(EditAnywhere)
	bool bCanWalkOffLedges = true;
	UPROPERTY(EditAnywhere)
	bool bConstrainToPlane = false;
	UPROPERTY(EditAnywhere)
	bool bSnapToPlaneAtStart = false;

	// Walkable floors are those whose normal Z is at least this (0.71 is about 45 degrees).
	void SetWalkableFloorZ(float InWalkableFloorZ);
	float GetWalkableFloorZ() const { return WalkableFloorZ; }
	void SetCrouchedHalfHeight(float NewValue) { CrouchedHalfHeight = NewValue; }
	float GetCrouchedHalfHeight() const { return CrouchedHalfHeight; }

	UPROPERTY(Transient)
	TEnumAsByte<EMovementMode> MovementMode = MOVE_None;
	UPROPERTY(Transient)
	uint8 CustomMovementMode = 0;
	// The mode a character starts in on the authority (and standalone).
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EMovementMode> DefaultLandMovementMode = MOVE_Walking;
	virtual void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
	// Mode none: nothing moves until a mode is set again.
	virtual void DisableMovement() { SetMovementMode(MOVE_None); }
	bool IsMovingOnGround() const { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
	bool IsFalling() const { return MovementMode == MOVE_Falling; }
	bool IsSwimming() const { return MovementMode == MOVE_Swimming; }
	bool IsFlying() const { return MovementMode == MOVE_Flying; }

	// The character asked to crouch (ACharacter::Crouch); the movement crouches it when there is room.
	UPROPERTY(Transient)
	bool bWantsToCrouch = false;
	bool IsCrouching() const;
	float GetMaxSpeed() const override;
	ACharacter* GetCharacterOwner() const { return CharacterOwner; }

	void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;
	void BeginPlay() override;

protected:
	virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode) {}

	UPROPERTY(Transient)
	TObjectPtr<ACharacter> CharacterOwner;

private:
	UPROPERTY(EditAnywhere)
	float WalkableFloorZ = 0.71f;
	UPROPERTY(EditAnywhere)
	float CrouchedHalfHeight = 40.0f;
};
