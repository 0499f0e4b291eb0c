#pragma once

#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/TimerHandle.h"
#include "PhysicsCore/HitResult.h"

#include "ShooterProjectile.generated.h"

class UDamageType;
class UProjectileMovementComponent;
class USphereComponent;

// A shot in flight: on its first hit it makes a noise, then damages and pushes what it struck, or everything around
// it when it explodes, and goes away.
UCLASS(Abstract)
class AShooterProjectile : public AActor
{
	GENERATED_BODY()

public:
	explicit AShooterProjectile(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	USphereComponent* GetCollisionComponent() const { return CollisionComponent; }
	UProjectileMovementComponent* GetProjectileMovement() const { return ProjectileMovement; }
	bool HasHit() const { return bHit; }

	void NotifyHit(UPrimitiveComponent* MyComp, AActor* Other, UPrimitiveComponent* OtherComp, bool bSelfMoved, FVector HitLocation,
		FVector HitNormal, FVector NormalImpulse, const FHitResult& Hit) override;

	UFUNCTION(BlueprintImplementableEvent)
	void BP_OnProjectileHit(const FHitResult& Hit);

	UPROPERTY(EditAnywhere, Category = "Noise")
	float NoiseLoudness = 3.0f;
	UPROPERTY(EditAnywhere, Category = "Noise")
	float NoiseRange = 3000.0f;
	UPROPERTY(EditAnywhere, Category = "Noise")
	FName NoiseTag = FName(TEXT("Projectile"));
	UPROPERTY(EditAnywhere, Category = "Hit")
	float PhysicsForce = 100.0f;
	UPROPERTY(EditAnywhere, Category = "Hit")
	float HitDamage = 25.0f;
	UPROPERTY(EditAnywhere, Category = "Hit")
	TSubclassOf<UDamageType> HitDamageType;
	// Whether the one who fired it can be hurt by it.
	UPROPERTY(EditAnywhere, Category = "Hit")
	bool bDamageOwner = false;
	UPROPERTY(EditAnywhere, Category = "Explosion")
	bool bExplodeOnHit = false;
	UPROPERTY(EditAnywhere, Category = "Explosion")
	float ExplosionRadius = 500.0f;
	// Seconds the projectile stays after its hit; 0 or less removes it at once.
	UPROPERTY(EditAnywhere, Category = "Hit")
	float DeferredDestructionTime = 5.0f;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	// Damages and pushes one struck actor.
	void ProcessHit(AActor* HitActor, UPrimitiveComponent* HitComp, const FVector& HitLocation, const FVector& HitDirection);
	// Hits every distinct actor within the explosion radius once.
	void ExplosionCheck(const FVector& ExplosionCenter);
	void OnDeferredDestruction();

	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<USphereComponent> CollisionComponent;
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UProjectileMovementComponent> ProjectileMovement;

	bool bHit = false;
	FTimerHandle DestructionTimer;
};
