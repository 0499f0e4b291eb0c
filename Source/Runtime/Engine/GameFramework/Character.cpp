#include "Engine/GameFramework/Character.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"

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
		CharacterMovement->UpdatedComponent = CapsuleComponent.Get();
	}

	// Optional, so a subclass may go without a body mesh (DoNotCreateDefaultSubobject).
	Mesh = CreateOptionalDefaultSubobject<USkeletalMeshComponent>(MeshComponentName);
	if (Mesh)
	{
		Mesh->SetupAttachment(CapsuleComponent);
		BaseTranslationOffset = Mesh->GetRelativeLocation();
	}
	bUseControllerRotationYaw = true;
	SetReplicateMovement(true);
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
	if (bIsCrouched || !CharacterMovement || !CharacterMovement->CanAttemptJump())
	{
		return false;
	}
	if (!bWasJumping || JumpMaxHoldTime <= 0.0f)
	{
		// Walking off a ledge uses up the first jump: from the air only the extra jumps remain.
		if (JumpCurrentCount == 0 && CharacterMovement->IsFalling())
		{
			return JumpCurrentCount + 1 < JumpMaxCount;
		}
		return JumpCurrentCount < JumpMaxCount;
	}
	// A held jump keeps pushing while the key is held, within the hold time.
	const bool bJumpKeyHeld = bPressedJump && JumpKeyHoldTime < JumpMaxHoldTime;
	return bJumpKeyHeld && (JumpCurrentCount < JumpMaxCount || (bWasJumping && JumpCurrentCount == JumpMaxCount));
}

void ACharacter::CheckJumpInput(float DeltaTime)
{
	if (!CharacterMovement || !bPressedJump)
	{
		return;
	}
	if (JumpCurrentCount == 0 && CharacterMovement->IsFalling())
	{
		JumpCurrentCount++;
	}
	const bool bDidJump = CanJump() && CharacterMovement->DoJump(CharacterMovement->bClientUpdating);
	if (bDidJump && !bWasJumping)
	{
		JumpCurrentCount++;
		JumpForceTimeRemaining = JumpMaxHoldTime;
		OnJumped();
	}
	bWasJumping = bDidJump;
}

void ACharacter::ClearJumpInput(float DeltaTime)
{
	if (bPressedJump)
	{
		JumpKeyHoldTime += DeltaTime;
		// Past the hold time the press is used up; a new press is needed for the next jump.
		if (JumpKeyHoldTime >= JumpMaxHoldTime)
		{
			bPressedJump = false;
		}
	}
	else
	{
		JumpForceTimeRemaining = 0.0f;
		bWasJumping = false;
	}
}

void ACharacter::ResetJumpState()
{
	bPressedJump = false;
	bWasJumping = false;
	JumpKeyHoldTime = 0.0f;
	JumpForceTimeRemaining = 0.0f;
	if (CharacterMovement && !CharacterMovement->IsFalling())
	{
		JumpCurrentCount = 0;
	}
}

bool ACharacter::IsJumpProvidingForce() const
{
	return JumpForceTimeRemaining > 0.0f;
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
	if (CharacterMovement)
	{
		CharacterMovement->bWantsToCrouch = false;
	}
}

bool ACharacter::CanCrouch() const
{
	return !bIsCrouched && CharacterMovement && CharacterMovement->CanEverCrouch();
}

void ACharacter::OnRep_IsCrouched()
{
	if (!CharacterMovement)
	{
		return;
	}
	CharacterMovement->bWantsToCrouch = bIsCrouched;
	if (bIsCrouched)
	{
		CharacterMovement->Crouch(true);
	}
	else
	{
		CharacterMovement->UnCrouch(true);
	}
}

double ACharacter::GetDefaultMeshHeight() const
{
	// The class default's mesh, so a subclass that places its mesh in its own constructor is honoured.
	const ACharacter* Default = Cast<ACharacter>(GetClass()->GetDefaultObject());
	if (Default && Default->Mesh)
	{
		return Default->Mesh->GetRelativeLocation().Z;
	}
	return Default ? Default->BaseTranslationOffset.Z : BaseTranslationOffset.Z;
}

void ACharacter::ApplyMeshHeight(double MeshZ)
{
	BaseTranslationOffset.Z = MeshZ;
	if (Mesh)
	{
		FVector MeshLocation = Mesh->GetRelativeLocation();
		MeshLocation.Z = MeshZ;
		Mesh->SetRelativeLocation(MeshLocation);
	}
}

void ACharacter::OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
	// The mesh sits on the floor: it rises against the lowered capsule centre by the height it lost.
	ApplyMeshHeight(GetDefaultMeshHeight() + HalfHeightAdjust);
	BaseEyeHeight = CrouchedEyeHeight;
}

void ACharacter::OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
	ApplyMeshHeight(GetDefaultMeshHeight());
	if (const ACharacter* Default = Cast<ACharacter>(GetClass()->GetDefaultObject()))
	{
		BaseEyeHeight = Default->BaseEyeHeight;
	}
}

void ACharacter::Landed(const FHitResult& Hit)
{
	OnLanded(Hit);
}

void ACharacter::OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode)
{
	// Landing (or any mode but a fall of a pressed jump) ends the jump.
	if (!bPressedJump || !CharacterMovement || !CharacterMovement->IsFalling())
	{
		ResetJumpState();
	}
}

bool ACharacter::TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest, bool bNoCheck)
{
	const bool bTeleported = Super::TeleportTo(DestLocation, DestRotation, bIsATest, bNoCheck);
	if (bTeleported && !bIsATest && CharacterMovement)
	{
		CharacterMovement->OnTeleported();
	}
	return bTeleported;
}

void ACharacter::SetBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
	// A character cannot stand on itself, nor on a character that (through its bases) stands on it.
	for (const UPrimitiveComponent* Walk = NewBase; Walk;)
	{
		const ACharacter* BaseOwner = Cast<ACharacter>(Walk->GetOwner());
		if (BaseOwner == this)
		{
			return;
		}
		Walk = BaseOwner ? BaseOwner->GetMovementBase() : nullptr;
	}
	const bool bBaseChanged = NewBase != BasedMovement.MovementBase.Get() || BoneName != BasedMovement.BoneName;
	if (!bBaseChanged)
	{
		return;
	}
	BasedMovement.MovementBase = NewBase;
	BasedMovement.BoneName = BoneName;
	if (CharacterMovement)
	{
		CharacterMovement->SaveBaseLocation();
	}
	if (bNotifyActor)
	{
		BaseChange();
	}
}

void ACharacter::SaveRelativeBasedMovement(const FVector& NewRelativeLocation, const FRotator& NewRotation)
{
	BasedMovement.Location = NewRelativeLocation;
	BasedMovement.Rotation = NewRotation;
}

void ACharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(ACharacter, bIsCrouched);
}
