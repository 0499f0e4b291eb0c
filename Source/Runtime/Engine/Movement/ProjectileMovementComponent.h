#pragma once

#include "Engine/Movement/MovementComponent.h"

#include "ProjectileMovementComponent.generated.h"

struct FHitResult;

// Flies its updated component along its velocity under gravity, sweeping: a blocking hit tells the owner (its
// NotifyHit), then the projectile bounces off or stops.
UCLASS(BlueprintType)
class UProjectileMovementComponent : public UMovementComponent
{
	GENERATED_BODY()

public:
	explicit UProjectileMovementComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The speed it starts with, along its velocity or, with none, along the updated component's forward direction.
	UPROPERTY(EditAnywhere)
	float InitialSpeed = 0.0f;
	// 0: no limit.
	UPROPERTY(EditAnywhere)
	float MaxSpeed = 0.0f;
	UPROPERTY(EditAnywhere)
	bool bShouldBounce = false;
	// How much of the velocity across the surface is kept in a bounce, and how much along it is lost.
	UPROPERTY(EditAnywhere)
	float Bounciness = 0.6f;
	UPROPERTY(EditAnywhere)
	float Friction = 0.2f;
	// Below this speed after a bounce the projectile stops.
	UPROPERTY(EditAnywhere)
	float BounceVelocityStopSimulatingThreshold = 5.0f;
	UPROPERTY(EditAnywhere)
	float ProjectileGravityScale = 1.0f;
	// The updated component turns to face its velocity.
	UPROPERTY(EditAnywhere)
	bool bRotationFollowsVelocity = false;

	float GetMaxSpeed() const override { return MaxSpeed; }
	float GetGravityZ() const;
	bool HasStoppedSimulation() const { return bStopped; }
	void StopSimulating(const FHitResult& HitResult);

	void InitializeComponent() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	FVector LimitVelocity(FVector NewVelocity) const;
	void HandleBlockingHit(const FHitResult& Hit);

	bool bStopped = false;
};
