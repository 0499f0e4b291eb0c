#pragma once

#include "Engine/Pawn.h"

#include "Character.generated.h"

class UCapsuleComponent;
class UCharacterMovementComponent;
class USkeletalMeshComponent;

// A walking pawn: a capsule as its root (radius 34, half height 96 by default), a body mesh attached to it and a
// character movement component. Subclasses pick another movement (or mesh) class through the object initializer:
// `Super(ObjectInitializer.SetDefaultSubobjectClass<UMyMovement>(ACharacter::CharacterMovementComponentName))`.
UCLASS(BlueprintType, Blueprintable)
class ACharacter : public APawn
{
	GENERATED_BODY()

public:
	explicit ACharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	static const FName CapsuleComponentName;
	static const FName MeshComponentName;
	static const FName CharacterMovementComponentName;

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
	USkeletalMeshComponent* GetMesh() const { return Mesh; }
	UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
	UPawnMovementComponent* GetMovementComponent() const override;

	UPROPERTY(EditAnywhere)
	int32 JumpMaxCount = 1;
	UPROPERTY(EditAnywhere)
	float JumpMaxHoldTime = 0.0f;
	UPROPERTY(Transient)
	bool bPressedJump = false;
	UPROPERTY(Transient)
	int32 JumpCurrentCount = 0;
	UPROPERTY(Transient)
	float JumpKeyHoldTime = 0.0f;

	UPROPERTY(Transient, Replicated)
	bool bIsCrouched = false;

	// A jump is requested; the movement component performs it.
	UFUNCTION(BlueprintCallable)
	virtual void Jump();
	UFUNCTION(BlueprintCallable)
	virtual void StopJumping();
	virtual bool CanJump() const;
	// Crouch and UnCrouch set the movement component's wish (bWantsToCrouch); the movement performs it.
	virtual void Crouch(bool bClientSimulation = false);
	virtual void UnCrouch(bool bClientSimulation = false);
	virtual bool CanCrouch() const;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UCapsuleComponent> CapsuleComponent;
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<USkeletalMeshComponent> Mesh;
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UCharacterMovementComponent> CharacterMovement;
};
