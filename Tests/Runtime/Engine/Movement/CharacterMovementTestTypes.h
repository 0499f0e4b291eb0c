/*
 * Declares a movement component and a character that expose to tests what normally stays inside a
 * movement update. The character installs the component as its own, so a test spawns just the
 * character, ticks its movement and then reads the public counters. They start at zero and are
 * never reset here, so a test compares with an earlier value or uses a fresh character.
 */
#pragma once

#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"

#include "CharacterMovementTestTypes.generated.h"

// Records which per-role hook each tick took; the owning client's send is kept local.
UCLASS()
class UCharacterMovementProbe : public UCharacterMovementComponent
{
	GENERATED_BODY()

public:
	explicit UCharacterMovementProbe(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void PerformMovement(float DeltaTime) override;
	void ReplicateMoveToServer(float DeltaTime, const FVector& NewAcceleration) override;
	void SimulatedTick(float DeltaSeconds) override;

	int32 NumPerformMovement = 0;
	int32 NumReplicateMoveToServer = 0;
	int32 NumSimulatedTick = 0;
	FVector LastSentAcceleration = FVector::ZeroVector;
};

// A character that counts the notifications the movement gives it.
UCLASS()
class ACharacterMovementProbeCharacter : public ACharacter
{
	GENERATED_BODY()

public:
	explicit ACharacterMovementProbeCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void OnLanded(const FHitResult& Hit) override;
	void NotifyHit(UPrimitiveComponent* MyComp, AActor* Other, UPrimitiveComponent* OtherComp, bool bSelfMoved, FVector HitLocation,
		FVector HitNormal, FVector NormalImpulse, const FHitResult& Hit) override;
	void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;
	void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;

	// The unchecked cast relies on the constructor having selected UCharacterMovementProbe as the
	// movement component class.
	UCharacterMovementProbe* GetProbe() const { return static_cast<UCharacterMovementProbe*>(GetCharacterMovement()); }

	int32 NumLanded = 0;
	// Holds the latest landing only, and means nothing while NumLanded is 0.
	FHitResult LastLandedHit;
	int32 NumSelfMovedHits = 0;
	AActor* LastHitActor = nullptr;
	// The unscaled adjustment, before the character's scale is applied.
	float LastStartCrouchAdjust = 0.0f;
	int32 NumStartCrouch = 0;
	int32 NumEndCrouch = 0;
};
