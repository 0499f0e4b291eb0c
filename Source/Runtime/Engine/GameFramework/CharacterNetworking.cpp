// ACharacter's part in network prediction: the remote calls that carry moves and answers, and how a client takes
// replicated movement.
#include "Engine/GameFramework/Character.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"

// Receiving ends of the character's move calls, plus the handling of replicated movement. The
// calls hand their arguments unchanged to the movement component and are dropped when there is
// none. Replicated movement is sorted by local role: a simulated proxy takes the new transform at
// once and records the jump as a correction, which Tick then smooths out frame by frame.
void ACharacter::ServerMovePacked_Implementation(const FCharacterServerMovePackedBits& PackedBits)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->ServerMovePacked_ServerReceive(PackedBits);
	}
}

void ACharacter::ClientMoveResponsePacked_Implementation(const FCharacterMoveResponsePackedBits& PackedBits)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->MoveResponsePacked_ClientReceive(PackedBits);
	}
}

void ACharacter::ServerMove_Implementation(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 CompressedMoveFlags,
	FRotator ControlRotation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->ServerMove_Implementation(TimeStamp, InAccel, ClientLoc, CompressedMoveFlags, ControlRotation, ClientMovementBase,
			ClientBaseBoneName, ClientMovementMode);
	}
}

void ACharacter::ServerMoveDual_Implementation(float TimeStamp0, FVector InAccel0, FVector ClientLoc0, uint8 PendingFlags, float TimeStamp,
	FVector InAccel, FVector ClientLoc, uint8 NewFlags, FRotator ControlRotation, UPrimitiveComponent* ClientMovementBase,
	FName ClientBaseBoneName, uint8 ClientMovementMode)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->ServerMoveDual_Implementation(TimeStamp0, InAccel0, ClientLoc0, PendingFlags, TimeStamp, InAccel, ClientLoc, NewFlags,
			ControlRotation, ClientMovementBase, ClientBaseBoneName, ClientMovementMode);
	}
}

void ACharacter::ServerMoveOld_Implementation(float OldTimeStamp, FVector OldAccel, uint8 OldMoveFlags)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->ServerMoveOld_Implementation(OldTimeStamp, OldAccel, OldMoveFlags);
	}
}

void ACharacter::PostNetReceiveLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, const FVector& NewVelocity)
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	// The owning client ignores the update: taking it would pull the character back to a place its
	// own prediction has already left.
	if (GetLocalRole() == ROLE_AutonomousProxy && Movement)
	{
		return;
	}
	// Without a movement component there is nothing to smooth with, so the base class simply
	// places the actor.
	if (GetLocalRole() != ROLE_SimulatedProxy || !Movement)
	{
		Super::PostNetReceiveLocationAndRotation(NewLocation, NewRotation, NewVelocity);
		return;
	}
	// Read before the base call moves the actor; afterwards the old transform is gone and the
	// correction would have no distance to smooth.
	const FVector OldLocation = GetActorLocation();
	const FQuat OldRotation = GetActorQuat();
	Super::PostNetReceiveLocationAndRotation(NewLocation, NewRotation, NewVelocity);
	// The base call sets only the root component's velocity, so the movement component's own copy
	// is set here.
	Movement->Velocity = NewVelocity;
	Movement->SmoothCorrection(OldLocation, OldRotation, GetActorLocation(), GetActorQuat());
}

void ACharacter::Tick(float DeltaSeconds)
{
	// The base tick runs for every role; only the smoothing is limited to simulated proxies.
	Super::Tick(DeltaSeconds);
	if (GetLocalRole() == ROLE_SimulatedProxy)
	{
		if (UCharacterMovementComponent* Movement = GetCharacterMovement())
		{
			Movement->SmoothClientPosition(DeltaSeconds);
		}
	}
}
