#pragma once

#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/World/TimerHandle.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCharacter.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeaponHolder.h"

#include "ShooterNPC.generated.h"

class AShooterWeapon;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FPawnDeathDelegate);

// An enemy of the shooter sample: it carries one weapon, shoots at the target its AI gives it with a loose aim,
// and on death falls as a ragdoll and goes after a while.
UCLASS(Abstract)
class AShooterNPC : public AOstrel_GroveCharacter, public IShooterWeaponHolder
{
	GENERATED_BODY()

public:
	explicit AShooterNPC(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Keeps shooting at the target until EndShooting.
	void BeginShootingAt(AActor* ShotTarget);
	void EndShooting();

	// ---- Weapon holder ----
	void MountWeaponMeshes(AShooterWeapon* InWeapon) override;
	void PlayWeaponFireMontage(UAnimMontage* Montage) override {}
	void ApplyWeaponRecoil(float Recoil) override {}
	void RefreshAmmoDisplay(int32 CurrentAmmo, int32 MagazineSize) override {}
	FVector ComputeAimPoint() override;
	void GrantWeaponClass(const TSubclassOf<AShooterWeapon>& InWeaponClass) override {}
	void HandleWeaponActivated(AShooterWeapon* InWeapon) override {}
	void HandleWeaponDeactivated(AShooterWeapon* InWeapon) override {}
	void HandleSemiAutoRefire() override;

	float TakeDamage(float Damage, const FDamageEvent& DamageEvent, AController* EventInstigator, AActor* DamageCauser) override;

	bool IsDead() const { return bIsDead; }
	bool IsShooting() const { return bIsShooting; }
	AShooterWeapon* GetWeapon() const { return Weapon; }
	AActor* GetCurrentAimTarget() const { return CurrentAimTarget.Get(); }

	UPROPERTY(BlueprintAssignable)
	FPawnDeathDelegate OnPawnDeath;

	UPROPERTY(EditAnywhere, Category = "Health")
	float CurrentHP = 100.0f;
	UPROPERTY(EditAnywhere, Category = "Death")
	FName RagdollCollisionProfile = FName(TEXT("Ragdoll"));
	UPROPERTY(EditAnywhere, Category = "Death")
	float DeferredDestructionTime = 5.0f;
	UPROPERTY(EditAnywhere, Category = "Team")
	uint8 TeamByte = 1;
	UPROPERTY(EditAnywhere, Category = "Team")
	FName DeathTag = FName(TEXT("Dead"));
	UPROPERTY(EditAnywhere, Category = "Weapons")
	TSubclassOf<AShooterWeapon> WeaponClass;
	UPROPERTY(EditAnywhere, Category = "Weapons")
	FName FirstPersonWeaponSocket = FName(TEXT("HandGrip_R"));
	UPROPERTY(EditAnywhere, Category = "Weapons")
	FName ThirdPersonWeaponSocket = FName(TEXT("HandGrip_R"));
	UPROPERTY(EditAnywhere, Category = "Aim")
	float AimRange = 10000.0f;
	// Half angle (degrees) of the cone shots stray in.
	UPROPERTY(EditAnywhere, Category = "Aim")
	float AimVarianceHalfAngle = 10.0f;
	// The aim goes this much (cm) below the target's centre, at random between the two.
	UPROPERTY(EditAnywhere, Category = "Aim")
	float MinAimOffsetZ = -35.0f;
	UPROPERTY(EditAnywhere, Category = "Aim")
	float MaxAimOffsetZ = -60.0f;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	void Die();
	void DeferredDestruction();

	UPROPERTY(Transient)
	TObjectPtr<AShooterWeapon> Weapon;
	TWeakObjectPtr<AActor> CurrentAimTarget;
	bool bIsShooting = false;
	bool bIsDead = false;
	FTimerHandle DeathTimer;
};
