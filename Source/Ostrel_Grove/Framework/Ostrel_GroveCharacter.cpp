/*
 * Builds a character with two meshes, one for its own player and one for everybody else, and turns
 * input actions into movement. The constructor hangs the camera on the arms mesh, which itself
 * hangs on the body mesh. At run time SetupPlayerInputComponent binds the actions; MoveInput and
 * LookInput unpack the two-axis values and pass them to DoMove and DoAim, which scripts can call
 * directly too. Those are virtual, so an override in a subclass changes input and scripted calls
 * alike.
 */
#include "Ostrel_Grove/Framework/Ostrel_GroveCharacter.h"

#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/Ostrel_Grove.h"

namespace
{
const FName HeadSocket(TEXT("head"));
} // namespace

AOstrel_GroveCharacter::AOstrel_GroveCharacter(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	GetCapsuleComponent()->InitCapsuleSize(55.0f, 96.0f);

	FirstPersonMesh = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("First Person Mesh"));
	FirstPersonMesh->SetupAttachment(GetMesh());
	FirstPersonMesh->SetOnlyOwnerSee(true);
	FirstPersonMesh->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::FirstPerson);
	FirstPersonMesh->SetCollisionProfileName(FName(TEXT("NoCollision")));

	FirstPersonCameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("First Person Camera"));
	FirstPersonCameraComponent->SetupAttachment(FirstPersonMesh, HeadSocket);
	FirstPersonCameraComponent->SetRelativeLocationAndRotation(FVector(-2.8, 5.89, 0.0), FRotator(0.0, 90.0, -90.0));
	// The camera takes its position from the head socket but its rotation from the controller, so
	// animation of the head moves the view without turning it.
	FirstPersonCameraComponent->bUsePawnControlRotation = true;
	FirstPersonCameraComponent->bEnableFirstPersonFieldOfView = true;
	FirstPersonCameraComponent->bEnableFirstPersonScale = true;
	// These two values affect only primitives marked FirstPerson, here the arms: they are drawn
	// with their own 70 degree field of view and scaled to 0.6, which helps keep them from poking
	// into nearby walls.
	FirstPersonCameraComponent->FirstPersonFieldOfView = 70.0f;
	FirstPersonCameraComponent->FirstPersonScale = 0.6f;

	GetMesh()->SetOwnerNoSee(true);
	GetMesh()->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::WorldSpaceRepresentation);

	GetCapsuleComponent()->SetCapsuleSize(34.0f, 96.0f);

	GetCharacterMovement()->BrakingDecelerationFalling = 1500.0f;
	GetCharacterMovement()->AirControl = 0.5f;
}

FVector AOstrel_GroveCharacter::GetFirstPersonViewLocation() const
{
	return FirstPersonCameraComponent->GetComponentLocation();
}

FVector AOstrel_GroveCharacter::GetFirstPersonViewDirection() const
{
	FMinimalViewInfo View;
	// The camera view takes in the control rotation, which the component's own stored rotation may
	// not have caught up with yet.
	FirstPersonCameraComponent->GetCameraView(0.0f, View);
	return View.Rotation.Vector();
}

void AOstrel_GroveCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	UEnhancedInputComponent* EnhancedInput = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	// Without an enhanced input component none of the actions is bound, so the character would not
	// react to the player at all.
	if (!EnhancedInput)
	{
		UE_LOG(LogOstrel_Grove, Error, TEXT("'%s' failed to find an Enhanced Input Component."), *GetName());
		return;
	}
	if (JumpAction)
	{
		// Started fires once when the press begins, so holding the key does not call DoJumpStart
		// again; Completed ends the jump on release.
		EnhancedInput->BindAction(JumpAction, ETriggerEvent::Started, this, &AOstrel_GroveCharacter::DoJumpStart);
		EnhancedInput->BindAction(JumpAction, ETriggerEvent::Completed, this, &AOstrel_GroveCharacter::DoJumpEnd);
	}
	if (MoveAction)
	{
		EnhancedInput->BindAction(MoveAction, ETriggerEvent::Triggered, this, &AOstrel_GroveCharacter::MoveInput);
	}
	// Both look actions feed the same handler, and either may be left unset.
	for (const UInputAction* Action : {LookAction.Get(), MouseLookAction.Get()})
	{
		if (Action)
		{
			EnhancedInput->BindAction(Action, ETriggerEvent::Triggered, this, &AOstrel_GroveCharacter::LookInput);
		}
	}
}

void AOstrel_GroveCharacter::MoveInput(const FInputActionValue& Value)
{
	const FVector2D Axis = Value.Get<FVector2D>();
	DoMove(static_cast<float>(Axis.X), static_cast<float>(Axis.Y));
}

void AOstrel_GroveCharacter::LookInput(const FInputActionValue& Value)
{
	const FVector2D Axis = Value.Get<FVector2D>();
	DoAim(static_cast<float>(Axis.X), static_cast<float>(Axis.Y));
}

void AOstrel_GroveCharacter::DoAim(float Yaw, float Pitch)
{
	if (GetController())
	{
		AddControllerYawInput(Yaw);
		AddControllerPitchInput(Pitch);
	}
}

void AOstrel_GroveCharacter::DoMove(float Right, float Forward)
{
	if (GetController())
	{
		// Directions are the actor's own, and the two inputs add up: a move value of (0.5, 1)
		// gives half input to the right and full input forward.
		AddMovementInput(GetActorRightVector(), Right);
		AddMovementInput(GetActorForwardVector(), Forward);
	}
}

void AOstrel_GroveCharacter::DoJumpStart()
{
	Jump();
}

void AOstrel_GroveCharacter::DoJumpEnd()
{
	StopJumping();
}
