/*
 * Runs a weapon's shots on one timer and leaves aiming, animation, recoil and display to the
 * holder it finds in its owner. StartFiring either calls Fire at once or, in full auto, arms
 * RefireTimer for the rest of the wait. Fire launches a projectile, notes the time and arms the
 * timer again: for itself in full auto, for FireCooldownExpired otherwise. StopFiring and
 * DeactivateWeapon clear bIsFiring and that timer, which ends the chain. The owner must be set
 * before BeginPlay, which reads it once.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterWeapon.h"

#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterProjectile.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeaponHolder.h"

AShooterWeapon::AShooterWeapon(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = false;
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));

	FirstPersonMesh = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("First Person Mesh"));
	FirstPersonMesh->SetupAttachment(RootComponent);
	FirstPersonMesh->SetCollisionProfileName(FName(TEXT("NoCollision")));
	FirstPersonMesh->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::FirstPerson);
	FirstPersonMesh->SetOnlyOwnerSee(true);

	ThirdPersonMesh = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("Third Person Mesh"));
	ThirdPersonMesh->SetupAttachment(RootComponent);
	ThirdPersonMesh->SetCollisionProfileName(FName(TEXT("NoCollision")));
	ThirdPersonMesh->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::WorldSpaceRepresentation);
	ThirdPersonMesh->SetOwnerNoSee(true);
}

void AShooterWeapon::BeginPlay()
{
	Super::BeginPlay();
	if (AActor* Owner = GetOwner())
	{
		Owner->OnDestroyed.AddUniqueDynamic(this, &AShooterWeapon::OnOwnerDestroyed);
	}
	WeaponOwner = Cast<IShooterWeaponHolder>(GetOwner());
	PawnOwner = Cast<APawn>(GetOwner());
	CurrentBullets = MagazineSize;
	// The owner pointers and the full magazine are set by now, so a holder that reads the weapon
	// while mounting it finds them ready.
	if (WeaponOwner)
	{
		WeaponOwner->MountWeaponMeshes(this);
	}
}

void AShooterWeapon::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	GetWorldTimerManager().ClearTimer(RefireTimer);
}

void AShooterWeapon::OnOwnerDestroyed(AActor* DestroyedActor)
{
	Destroy();
}

void AShooterWeapon::ActivateWeapon()
{
	SetActorHiddenInGame(false);
	if (WeaponOwner)
	{
		WeaponOwner->HandleWeaponActivated(this);
	}
}

void AShooterWeapon::DeactivateWeapon()
{
	bIsFiring = false;
	GetWorldTimerManager().ClearTimer(RefireTimer);
	SetActorHiddenInGame(true);
	if (WeaponOwner)
	{
		WeaponOwner->HandleWeaponDeactivated(this);
	}
}

void AShooterWeapon::StartFiring()
{
	bIsFiring = true;
	const double TimeSinceLastShot = GetWorld()->GetTimeSeconds() - TimeOfLastShot;
	// With a RefireRate of 0.5 and a last shot 0.2 seconds ago, full auto waits the other 0.3
	// seconds, while a semi-automatic weapon ignores the pull.
	if (TimeSinceLastShot > RefireRate)
	{
		Fire();
	}
	else if (bFullAuto)
	{
		// The next shot comes when the refire time since the last one is over, not sooner.
		GetWorldTimerManager().SetTimer(RefireTimer, this, &AShooterWeapon::Fire, static_cast<float>(RefireRate - TimeSinceLastShot), false);
	}
}

void AShooterWeapon::StopFiring()
{
	bIsFiring = false;
	GetWorldTimerManager().ClearTimer(RefireTimer);
}

void AShooterWeapon::Fire()
{
	if (!bIsFiring)
	{
		return;
	}
	if (!WeaponOwner)
	{
		StopFiring();
		return;
	}
	FireProjectile(WeaponOwner->ComputeAimPoint());
	TimeOfLastShot = GetWorld()->GetTimeSeconds();
	if (PawnOwner)
	{
		MakeNoise(ShotLoudness, PawnOwner, PawnOwner->GetActorLocation(), ShotNoiseRange, ShotNoiseTag);
	}
	if (bFullAuto)
	{
		GetWorldTimerManager().SetTimer(RefireTimer, this, &AShooterWeapon::Fire, RefireRate, false);
	}
	else
	{
		// Uses the same timer as full auto, so a StopFiring during the wait also cancels the call
		// to the holder.
		GetWorldTimerManager().SetTimer(RefireTimer, this, &AShooterWeapon::FireCooldownExpired, RefireRate, false);
	}
}

void AShooterWeapon::FireCooldownExpired()
{
	if (WeaponOwner)
	{
		WeaponOwner->HandleSemiAutoRefire();
	}
}

// Needs a WeaponOwner, which Fire has checked. Without a ProjectileClass nothing is spawned, but
// the shot still plays its montage, recoils and costs a bullet.
void AShooterWeapon::FireProjectile(const FVector& TargetLocation)
{
	const FTransform SpawnTransform = CalculateProjectileSpawnTransform(TargetLocation);
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Owner = GetOwner();
	SpawnParameters.Instigator = PawnOwner;
	SpawnParameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	if (ProjectileClass)
	{
		GetWorld()->SpawnActor<AShooterProjectile>(ProjectileClass, SpawnTransform, SpawnParameters);
	}
	WeaponOwner->PlayWeaponFireMontage(FiringMontage);
	WeaponOwner->ApplyWeaponRecoil(FiringRecoil);
	--CurrentBullets;
	// With a MagazineSize of 10 the tenth shot brings the count to 0 and straight back to 10, so
	// the display gets 10 of 10.
	if (CurrentBullets <= 0)
	{
		CurrentBullets = MagazineSize;
	}
	WeaponOwner->RefreshAmmoDisplay(CurrentBullets, MagazineSize);
}

FTransform AShooterWeapon::CalculateProjectileSpawnTransform(const FVector& TargetLocation) const
{
	const FVector Muzzle = FirstPersonMesh->GetSocketLocation(MuzzleSocketName);
	const FVector Direction = (TargetLocation - Muzzle).GetSafeNormal();
	const FVector SpawnLocation = Muzzle + Direction * MuzzleOffset;
	// VRand gives a unit vector, so the aimed point lies AimVariance away from the target in a
	// random direction. The rotation is taken from SpawnLocation, not from the muzzle, so the
	// projectile faces that point from where it really starts.
	const FVector AimTarget = TargetLocation + FMath::VRand() * AimVariance;
	return FTransform((AimTarget - SpawnLocation).Rotation().Quaternion(), SpawnLocation);
}
