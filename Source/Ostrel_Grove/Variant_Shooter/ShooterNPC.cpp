/*
 * Runs an enemy from arming to removal. BeginPlay spawns its weapon, BeginShootingAt and
 * EndShooting switch the fire, and the holder methods mount the weapon, pick an aim point and
 * repeat semi-automatic shots while bIsShooting is set. Damage leads from TakeDamage to Die, which
 * takes effect once thanks to bIsDead and leaves a timer to destroy the body.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterNPC.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterGameMode.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeapon.h"

AShooterNPC::AShooterNPC(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

void AShooterNPC::BeginPlay()
{
	Super::BeginPlay();
	// An NPC without a weapon class stays unarmed, which is why the shooting methods test Weapon
	// before using it.
	if (!WeaponClass)
	{
		return;
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Owner = this;
	SpawnParameters.Instigator = this;
	// The weapon appears at the NPC's own position, where a collision check could otherwise refuse
	// the spawn.
	SpawnParameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	Weapon = GetWorld()->SpawnActor<AShooterWeapon>(WeaponClass, GetActorTransform(), SpawnParameters);
}

void AShooterNPC::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	GetWorldTimerManager().ClearTimer(DeathTimer);
}

void AShooterNPC::BeginShootingAt(AActor* ShotTarget)
{
	// Target and flag are set before firing starts, so an aim point or refire asked for during
	// that call already sees them.
	CurrentAimTarget = ShotTarget;
	bIsShooting = true;
	if (Weapon)
	{
		Weapon->StartFiring();
	}
}

void AShooterNPC::EndShooting()
{
	// Cleared before the weapon stops, so a late HandleSemiAutoRefire cannot start it again.
	bIsShooting = false;
	if (Weapon)
	{
		Weapon->StopFiring();
	}
}

void AShooterNPC::MountWeaponMeshes(AShooterWeapon* InWeapon)
{
	const FAttachmentTransformRules& Snap = FAttachmentTransformRules::SnapToTargetIncludingScale;
	InWeapon->GetRootComponent()->AttachToComponent(GetRootComponent(), Snap);
	InWeapon->GetFirstPersonMesh()->AttachToComponent(GetFirstPersonMesh(), Snap, FirstPersonWeaponSocket);
	InWeapon->GetThirdPersonMesh()->AttachToComponent(GetMesh(), Snap, ThirdPersonWeaponSocket);
}

FVector AShooterNPC::ComputeAimPoint()
{
	const FVector AimSource = GetFirstPersonViewLocation();
	FVector AimDirection = GetFirstPersonViewDirection();
	// The weak pointer gives null once the target is destroyed; the aim then follows the NPC's own
	// view direction.
	if (const AActor* Target = CurrentAimTarget.Get())
	{
		FVector AimTarget = Target->GetActorLocation();
		// Both offsets are negative: with the defaults, a target centred at Z 100 is aimed at
		// somewhere between 65 and 40.
		AimTarget.Z += FMath::FRandRange(MinAimOffsetZ, MaxAimOffsetZ);
		AimDirection = (AimTarget - AimSource).GetSafeNormal();
	}
	// VRandCone takes radians. At the default 10 degrees, a shot can stray about 176 cm sideways
	// over 1000 cm.
	AimDirection = FMath::VRandCone(AimDirection, FMath::DegreesToRadians(AimVarianceHalfAngle));
	const FVector End = AimSource + AimDirection * AimRange;
	FHitResult Hit;
	FCollisionQueryParams Params;
	Params.AddIgnoredActor(this);
	return GetWorld()->LineTraceSingleByChannel(Hit, AimSource, End, ECC_Visibility, Params) ? Hit.ImpactPoint : End;
}

void AShooterNPC::HandleSemiAutoRefire()
{
	if (bIsShooting && Weapon)
	{
		Weapon->StartFiring();
	}
}

float AShooterNPC::TakeDamage(float Damage, const FDamageEvent& DamageEvent, AController* EventInstigator, AActor* DamageCauser)
{
	if (bIsDead)
	{
		return 0.0f;
	}
	CurrentHP -= Damage;
	// Exactly 0 kills: from 100 HP, four hits of 25 leave 75, 50, 25 and 0, and the fourth calls
	// Die.
	if (CurrentHP <= 0.0f)
	{
		Die();
	}
	return Damage;
}

void AShooterNPC::Die()
{
	if (bIsDead)
	{
		return;
	}
	// Set before the broadcast, so damage dealt by a listener finds the NPC dead and cannot score
	// a second point.
	bIsDead = true;
	Tags.Add(DeathTag);
	// AShooterNPCSpawner listens to this, so its respawn delay runs from the death, not from the
	// body's removal.
	OnPawnDeath.Broadcast();
	if (HasAuthority())
	{
		if (AShooterGameMode* GameMode = GetWorld()->GetAuthGameMode<AShooterGameMode>())
		{
			GameMode->AddTeamPoint(TeamByte);
		}
	}
	GetCapsuleComponent()->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	GetCharacterMovement()->StopMovementImmediately();
	// The profile goes on before simulation starts, because a mesh needs physics collision to
	// simulate.
	GetMesh()->SetCollisionProfileName(RagdollCollisionProfile);
	GetMesh()->SetSimulatePhysics(true);
	GetWorldTimerManager().SetTimer(DeathTimer, this, &AShooterNPC::DeferredDestruction, DeferredDestructionTime, false);
}

void AShooterNPC::DeferredDestruction()
{
	Destroy();
}
