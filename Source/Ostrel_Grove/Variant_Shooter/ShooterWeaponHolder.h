#pragma once

#include "Core/Math/Vector.h"
#include "CoreUObject/Interface.h"
#include "CoreUObject/SubclassOf.h"

#include "ShooterWeaponHolder.generated.h"

class AShooterWeapon;
class UAnimMontage;

UINTERFACE(MinimalAPI)
class UShooterWeaponHolder : public UInterface
{
	GENERATED_BODY()
};

// Whoever carries shooter weapons (the player's character, the enemies): the weapon asks its holder where to aim and
// tells it what happened, so a weapon works the same in either hands.
class IShooterWeaponHolder
{
	GENERATED_BODY()

public:
	// The weapon was spawned for this holder: it attaches it and its two meshes.
	virtual void MountWeaponMeshes(AShooterWeapon* Weapon) = 0;
	virtual void PlayWeaponFireMontage(UAnimMontage* Montage) = 0;
	virtual void ApplyWeaponRecoil(float Recoil) = 0;
	virtual void RefreshAmmoDisplay(int32 CurrentAmmo, int32 MagazineSize) = 0;
	// Where the next shot goes.
	virtual FVector ComputeAimPoint() = 0;
	// Adds a weapon of the class unless one is held already.
	virtual void GrantWeaponClass(const TSubclassOf<AShooterWeapon>& WeaponClass) = 0;
	virtual void HandleWeaponActivated(AShooterWeapon* Weapon) = 0;
	virtual void HandleWeaponDeactivated(AShooterWeapon* Weapon) = 0;
	// A semi-automatic weapon may fire again.
	virtual void HandleSemiAutoRefire() = 0;
};
