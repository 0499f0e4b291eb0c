#pragma once

#include "Core/Math/Transform.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/TimerHandle.h"

#include "ShooterWeapon.generated.h"

class AShooterProjectile;
class IShooterWeaponHolder;
class UAnimMontage;
class USkeletalMeshComponent;

// A shooter weapon: it fires projectiles at its holder's aim point, fully automatic or one shot per trigger pull,
// and refills its magazine at once when it runs empty. Its first-person mesh is seen by its owner only, its
// third-person mesh by everyone else.
UCLASS(Abstract)
class AShooterWeapon : public AActor
{
	GENERATED_BODY()

public:
	explicit AShooterWeapon(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION(BlueprintPure)
	USkeletalMeshComponent* GetFirstPersonMesh() const { return FirstPersonMesh; }
	UFUNCTION(BlueprintPure)
	USkeletalMeshComponent* GetThirdPersonMesh() const { return ThirdPersonMesh; }

	// The weapon goes with its owner.
	UFUNCTION()
	void OnOwnerDestroyed(AActor* DestroyedActor);

	void ActivateWeapon();
	void DeactivateWeapon();
	void StartFiring();
	void StopFiring();
	// One shot, while firing; a weapon without a holder stops.
	void Fire();
	// Launches a projectile at the target and uses a bullet.
	void FireProjectile(const FVector& TargetLocation);
	// Where a projectile aimed at the target starts and which way it flies.
	FTransform CalculateProjectileSpawnTransform(const FVector& TargetLocation) const;

	int32 GetBulletCount() const { return CurrentBullets; }
	bool IsFiring() const { return bIsFiring; }
	TSubclassOf<UObject> GetFirstPersonAnimInstanceClass() const { return FirstPersonAnimInstanceClass; }
	TSubclassOf<UObject> GetThirdPersonAnimInstanceClass() const { return ThirdPersonAnimInstanceClass; }

	UPROPERTY(EditAnywhere, Category = "Ammo")
	TSubclassOf<AShooterProjectile> ProjectileClass;
	UPROPERTY(EditAnywhere, Category = "Ammo")
	int32 MagazineSize = 10;
	UPROPERTY(EditAnywhere, Category = "Animation")
	TObjectPtr<UAnimMontage> FiringMontage;
	UPROPERTY(EditAnywhere, Category = "Animation")
	TSubclassOf<UObject> FirstPersonAnimInstanceClass;
	UPROPERTY(EditAnywhere, Category = "Animation")
	TSubclassOf<UObject> ThirdPersonAnimInstanceClass;
	// How far (cm) a shot may stray from the aim point.
	UPROPERTY(EditAnywhere, Category = "Aim")
	float AimVariance = 0.0f;
	UPROPERTY(EditAnywhere, Category = "Aim")
	float FiringRecoil = 0.0f;
	UPROPERTY(EditAnywhere, Category = "Aim")
	FName MuzzleSocketName;
	// Projectiles start this far in front of the muzzle.
	UPROPERTY(EditAnywhere, Category = "Aim")
	float MuzzleOffset = 10.0f;
	UPROPERTY(EditAnywhere, Category = "Refire")
	bool bFullAuto = false;
	// Seconds between shots.
	UPROPERTY(EditAnywhere, Category = "Refire")
	float RefireRate = 0.5f;
	UPROPERTY(EditAnywhere, Category = "Perception")
	float ShotLoudness = 1.0f;
	UPROPERTY(EditAnywhere, Category = "Perception")
	float ShotNoiseRange = 3000.0f;
	UPROPERTY(EditAnywhere, Category = "Perception")
	FName ShotNoiseTag = FName(TEXT("Shot"));

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	// The semi-automatic wait after a shot is over: the holder may fire again.
	void FireCooldownExpired();

	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<USkeletalMeshComponent> FirstPersonMesh;
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<USkeletalMeshComponent> ThirdPersonMesh;

	IShooterWeaponHolder* WeaponOwner = nullptr;
	UPROPERTY(Transient)
	TObjectPtr<APawn> PawnOwner;
	int32 CurrentBullets = 0;
	// A weapon that never fired may fire at once.
	double TimeOfLastShot = -1.0e9;
	bool bIsFiring = false;
	FTimerHandle RefireTimer;
};
