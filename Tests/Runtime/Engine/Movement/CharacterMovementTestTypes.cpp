/*
 * Counts the calls the movement code makes and keeps the latest arguments for tests to read.
 * PerformMovement and the crouch notifications still run the base behaviour; the other overrides
 * replace it and only record.
 */
#include "Runtime/Engine/Movement/CharacterMovementTestTypes.h"

UCharacterMovementProbe::UCharacterMovementProbe(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

void UCharacterMovementProbe::PerformMovement(float DeltaTime)
{
	++NumPerformMovement;
	Super::PerformMovement(DeltaTime);
}

// The base is not called, so nothing is sent and the acceleration is only stored.
void UCharacterMovementProbe::ReplicateMoveToServer(float DeltaTime, const FVector& NewAcceleration)
{
	++NumReplicateMoveToServer;
	LastSentAcceleration = NewAcceleration;
}

void UCharacterMovementProbe::SimulatedTick(float DeltaSeconds)
{
	++NumSimulatedTick;
}

// The component class has to be chosen in the initializer handed to Super, because the base
// constructor is what creates the component.
ACharacterMovementProbeCharacter::ACharacterMovementProbeCharacter(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer.SetDefaultSubobjectClass<UCharacterMovementProbe>(ACharacter::CharacterMovementComponentName))
{
}

void ACharacterMovementProbeCharacter::OnLanded(const FHitResult& Hit)
{
	++NumLanded;
	LastLandedHit = Hit;
}

void ACharacterMovementProbeCharacter::NotifyHit(UPrimitiveComponent* MyComp, AActor* Other, UPrimitiveComponent* OtherComp,
	bool bSelfMoved, FVector HitLocation, FVector HitNormal, FVector NormalImpulse, const FHitResult& Hit)
{
	// Hits caused by another actor moving into this one are left out, so LastHitActor names what
	// blocked the character's own move.
	if (bSelfMoved)
	{
		++NumSelfMovedHits;
		LastHitActor = Other;
	}
}

void ACharacterMovementProbeCharacter::OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
	Super::OnStartCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
	++NumStartCrouch;
	LastStartCrouchAdjust = HalfHeightAdjust;
}

void ACharacterMovementProbeCharacter::OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
	Super::OnEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
	++NumEndCrouch;
}
