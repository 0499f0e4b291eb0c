#pragma once

#include "CoreUObject/ObjectPtr.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Input/InputActionValue.h"

#include "Ostrel_GroveCharacter.generated.h"

class UCameraComponent;
class UInputAction;
class USkeletalMeshComponent;

// The first-person sample character designers build on: a pair of arms only its player sees, with the view camera
// on their head, and a body everyone else sees. Moving, looking and jumping come through enhanced input actions.
UCLASS(Abstract, Config = Game)
class AOstrel_GroveCharacter : public ACharacter
{
	GENERATED_BODY()

public:
	explicit AOstrel_GroveCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	USkeletalMeshComponent* GetFirstPersonMesh() const { return FirstPersonMesh; }
	UCameraComponent* GetFirstPersonCameraComponent() const { return FirstPersonCameraComponent; }
	// Where the first-person camera looks from and the direction it looks in (the control rotation it follows).
	FVector GetFirstPersonViewLocation() const;
	FVector GetFirstPersonViewDirection() const;

	// ---- Actions, for input and scripting ----
	UFUNCTION(BlueprintCallable)
	virtual void DoAim(float Yaw, float Pitch);
	UFUNCTION(BlueprintCallable)
	virtual void DoMove(float Right, float Forward);
	UFUNCTION(BlueprintCallable)
	virtual void DoJumpStart();
	UFUNCTION(BlueprintCallable)
	virtual void DoJumpEnd();

	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> JumpAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> MoveAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> LookAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> MouseLookAction;

	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

protected:
	// The two-axis move value: X to the right, Y forward.
	void MoveInput(const FInputActionValue& Value);
	// The two-axis look value: X yaw, Y pitch.
	void LookInput(const FInputActionValue& Value);

private:
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<USkeletalMeshComponent> FirstPersonMesh;
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UCameraComponent> FirstPersonCameraComponent;
};
