/*
 * Assembles a pawn from a capsule root, a movement component and an optional mesh, and turns jump
 * and crouch requests into state. Jumping is recorded on the character itself, crouching as a wish
 * on the movement component; neither moves anything here. CanJump and CanCrouch read that state
 * together with bIsCrouched, which is replicated.
 */
#include "Engine/Character.h"

#include "Engine/CapsuleComponent.h"
#include "Engine/CharacterMovementComponent.h"
#include "Engine/SkeletalMeshComponent.h"

const FName ACharacter::CapsuleComponentName(TEXT("CollisionCylinder"));
const FName ACharacter::MeshComponentName(TEXT("CharacterMesh0"));
const FName ACharacter::CharacterMovementComponentName(TEXT("CharMoveComp"));

ACharacter::ACharacter(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(CapsuleComponentName);
	CapsuleComponent->InitCapsuleSize(34.0f, 96.0f);
	CapsuleComponent->SetCollisionProfileName(TEXT("Pawn"));
	RootComponent = CapsuleComponent.Get();

	CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>(CharacterMovementComponentName);
	if (CharacterMovement)
	{
		// This sets the member directly, so the CharacterOwner lookup in SetUpdatedComponent does
		// not run at this point.
		CharacterMovement->UpdatedComponent = CapsuleComponent.Get();
	}

	// Optional, so a subclass may go without a body mesh (DoNotCreateDefaultSubobject).
	Mesh = CreateOptionalDefaultSubobject<USkeletalMeshComponent>(MeshComponentName);
	if (Mesh)
	{
		Mesh->SetupAttachment(CapsuleComponent);
	}
	bUseControllerRotationYaw = true;
}

UPawnMovementComponent* ACharacter::GetMovementComponent() const
{
	return CharacterMovement;
}

void ACharacter::Jump()
{
	bPressedJump = true;
	JumpKeyHoldTime = 0.0f;
}

void ACharacter::StopJumping()
{
	bPressedJump = false;
	JumpKeyHoldTime = 0.0f;
}

bool ACharacter::CanJump() const
{
	// With JumpMaxCount 1, a count of 0 passes (0 < 1) and a count of 1 fails. The ground test
	// also rules out a jump while falling, however high the maximum is.
	return !bIsCrouched && CharacterMovement && CharacterMovement->IsMovingOnGround() && JumpCurrentCount < JumpMaxCount;
}

void ACharacter::Crouch(bool bClientSimulation)
{
	if (CharacterMovement && CanCrouch())
	{
		CharacterMovement->bWantsToCrouch = true;
	}
}

void ACharacter::UnCrouch(bool bClientSimulation)
{
	// Unlike Crouch this tests no crouch state, so it can also withdraw a wish that has not been
	// carried out yet.
	if (CharacterMovement)
	{
		CharacterMovement->bWantsToCrouch = false;
	}
}

bool ACharacter::CanCrouch() const
{
	return !bIsCrouched && CharacterMovement && CharacterMovement->CanEverCrouch();
}

void ACharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// The base class adds its own properties first; without this call they would be missing from
	// the list.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(ACharacter, bIsCrouched);
}
