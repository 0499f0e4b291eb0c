/*
 * Declares the player's pawn as the meeting point of input, weapons and display. Input reaches it
 * through the Do methods, AShooterPickup hands it weapon classes through GrantWeaponClass, and the
 * other holder overrides cover mounting, aim, recoil and ammunition. Ammunition and health leave
 * through two delegates that AShooterPlayerController binds on possession. CurrentHP alone decides
 * IsAlive, and the pawn's destruction is what makes the controller spawn the next one.
 */
#pragma once

#include "Core/Array.h"
#include "CoreUObject/ScriptDelegates.h"
#include "Engine/World/TimerHandle.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCharacter.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeaponHolder.h"

#include "ShooterCharacter.generated.h"

class AShooterWeapon;
class UPawnNoiseEmitterComponent;

// Magazine size comes first here, while RefreshAmmoDisplay takes the current ammunition first.
// Both are int32, so a swapped pair still compiles.
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FBulletCountUpdatedDelegate, int32, MagazineSize, int32, Bullets);
// The value is a fraction despite its name: the player controller sends 1.0 for a newly possessed
// character.
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FDamagedDelegate, float, LifePercent);

// The shooter sample's player character: it carries the weapons it picks up, fires and switches them, takes damage
// and, once dead, goes after a while so that its controller can spawn a new one.
UCLASS(Abstract)
class AShooterCharacter : public AOstrel_GroveCharacter, public IShooterWeaponHolder
{
	GENERATED_BODY()

public:
	explicit AShooterCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// ---- Actions (a dead character ignores them all) ----
	UFUNCTION(BlueprintCallable)
	void DoStartFiring();
	UFUNCTION(BlueprintCallable)
	void DoStopFiring();
	UFUNCTION(BlueprintCallable)
	void DoSwitchWeapon();
	void DoAim(float Yaw, float Pitch) override;
	void DoMove(float Right, float Forward) override;
	void DoJumpStart() override;
	void DoJumpEnd() override;

	UFUNCTION(BlueprintImplementableEvent)
	void BP_OnDeath();

	// ---- Weapon holder ----
	void MountWeaponMeshes(AShooterWeapon* Weapon) override;
	void PlayWeaponFireMontage(UAnimMontage* Montage) override {}
	void ApplyWeaponRecoil(float Recoil) override;
	void RefreshAmmoDisplay(int32 CurrentAmmo, int32 MagazineSize) override;
	FVector ComputeAimPoint() override;
	void GrantWeaponClass(const TSubclassOf<AShooterWeapon>& WeaponClass) override;
	void HandleWeaponActivated(AShooterWeapon* Weapon) override;
	void HandleWeaponDeactivated(AShooterWeapon* Weapon) override {}
	// Does nothing for the player, whereas AShooterNPC answers the same call by firing again.
	void HandleSemiAutoRefire() override {}

	float TakeDamage(float Damage, const FDamageEvent& DamageEvent, AController* EventInstigator, AActor* DamageCauser) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

	// CurrentHP starts at 0, so this is false until health is filled in, and a character at
	// exactly 0 counts as dead.
	bool IsAlive() const { return CurrentHP > 0.0f; }
	float GetCurrentHP() const { return CurrentHP; }
	AShooterWeapon* GetCurrentWeapon() const { return CurrentWeapon; }
	// Hands out the live array, not a copy, so a caller looping over it must not cause weapons to
	// be added or removed meanwhile.
	const TArray<TObjectPtr<AShooterWeapon>>& GetOwnedWeapons() const { return OwnedWeapons; }

	UPROPERTY(BlueprintAssignable)
	FBulletCountUpdatedDelegate OnBulletCountUpdated;
	UPROPERTY(BlueprintAssignable)
	FDamagedDelegate OnDamaged;

	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> FireAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> SwitchWeaponAction;
	UPROPERTY(EditAnywhere, Category = "Weapons")
	FName FirstPersonWeaponSocket = FName(TEXT("HandGrip_R"));
	UPROPERTY(EditAnywhere, Category = "Weapons")
	FName ThirdPersonWeaponSocket = FName(TEXT("HandGrip_R"));
	UPROPERTY(EditAnywhere, Category = "Aim")
	float MaxAimDistance = 10000.0f;
	UPROPERTY(EditAnywhere, Category = "Health")
	float MaxHP = 500.0f;
	UPROPERTY(EditAnywhere, Category = "Team")
	uint8 TeamByte = 0;
	UPROPERTY(EditAnywhere, Category = "Team")
	FName DeathTag = FName(TEXT("Dead"));
	// Seconds from death until the character goes.
	UPROPERTY(EditAnywhere, Category = "Health")
	float RespawnTime = 5.0f;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	void Die();
	void OnRespawn();

	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UPawnNoiseEmitterComponent> PawnNoiseEmitter;
	// The UPROPERTY makes these references visible to the garbage collector, and Transient keeps
	// them out of saved data.
	UPROPERTY(Transient)
	TArray<TObjectPtr<AShooterWeapon>> OwnedWeapons;
	UPROPERTY(Transient)
	TObjectPtr<AShooterWeapon> CurrentWeapon;

	float CurrentHP = 0.0f;
	FTimerHandle RespawnTimer;
};
