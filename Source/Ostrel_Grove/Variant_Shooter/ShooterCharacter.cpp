/*
 * Runs the shooter character's weapons, health and death. Actions pass an IsAlive check before
 * they reach the base class or the current weapon. GrantWeaponClass and DoSwitchWeapon change
 * weapons by deactivating the old one before activating the new, and HandleWeaponActivated brings
 * the ammunition display and both meshes' animation in line. TakeDamage leads to Die, whose timer
 * ends in OnRespawn destroying the actor.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterCharacter.h"

#include "Engine/Components/PawnNoiseEmitterComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterGameMode.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeapon.h"

AShooterCharacter::AShooterCharacter(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PawnNoiseEmitter = CreateDefaultSubobject<UPawnNoiseEmitterComponent>(TEXT("Pawn Noise Emitter"));
	GetCharacterMovement()->RotationRate = FRotator(0.0, 600.0, 0.0);
}

void AShooterCharacter::BeginPlay()
{
	Super::BeginPlay();
	CurrentHP = MaxHP;
	// Health displays already bound start at full, since damage is sent as a fraction from 0 to 1.
	OnDamaged.Broadcast(1.0f);
}

void AShooterCharacter::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	GetWorldTimerManager().ClearTimer(RespawnTimer);
}

void AShooterCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* EnhancedInput = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!EnhancedInput)
	{
		return;
	}
	if (FireAction)
	{
		// Started comes once per press and Completed on release, so holding the button does not
		// call StartFiring again.
		EnhancedInput->BindAction(FireAction, ETriggerEvent::Started, this, &AShooterCharacter::DoStartFiring);
		EnhancedInput->BindAction(FireAction, ETriggerEvent::Completed, this, &AShooterCharacter::DoStopFiring);
	}
	if (SwitchWeaponAction)
	{
		EnhancedInput->BindAction(SwitchWeaponAction, ETriggerEvent::Triggered, this, &AShooterCharacter::DoSwitchWeapon);
	}
}

// ---- Actions ----

void AShooterCharacter::DoAim(float Yaw, float Pitch)
{
	if (IsAlive())
	{
		Super::DoAim(Yaw, Pitch);
	}
}

void AShooterCharacter::DoMove(float Right, float Forward)
{
	if (IsAlive())
	{
		Super::DoMove(Right, Forward);
	}
}

void AShooterCharacter::DoJumpStart()
{
	if (IsAlive())
	{
		Super::DoJumpStart();
	}
}

void AShooterCharacter::DoJumpEnd()
{
	if (IsAlive())
	{
		Super::DoJumpEnd();
	}
}

void AShooterCharacter::DoStartFiring()
{
	if (IsAlive() && CurrentWeapon)
	{
		CurrentWeapon->StartFiring();
	}
}

void AShooterCharacter::DoStopFiring()
{
	if (IsAlive() && CurrentWeapon)
	{
		CurrentWeapon->StopFiring();
	}
}

void AShooterCharacter::DoSwitchWeapon()
{
	// With fewer than two weapons there is nothing to change to, and the current one stays active.
	if (!IsAlive() || OwnedWeapons.Num() < 2)
	{
		return;
	}
	CurrentWeapon->DeactivateWeapon();
	const int32 Index = OwnedWeapons.Find(CurrentWeapon);
	// Wraps round in the order of granting: with three weapons, index 2 leads to (2 + 1) % 3 = 0.
	CurrentWeapon = OwnedWeapons[(Index + 1) % OwnedWeapons.Num()];
	CurrentWeapon->ActivateWeapon();
}

// ---- Weapon holder ----

void AShooterCharacter::MountWeaponMeshes(AShooterWeapon* Weapon)
{
	const FAttachmentTransformRules& Snap = FAttachmentTransformRules::SnapToTargetIncludingScale;
	// The weapon's root follows the character's root, while its two meshes go to the sockets of
	// the matching first-person and third-person meshes.
	Weapon->GetRootComponent()->AttachToComponent(GetRootComponent(), Snap);
	Weapon->GetFirstPersonMesh()->AttachToComponent(GetFirstPersonMesh(), Snap, FirstPersonWeaponSocket);
	Weapon->GetThirdPersonMesh()->AttachToComponent(GetMesh(), Snap, ThirdPersonWeaponSocket);
}

void AShooterCharacter::ApplyWeaponRecoil(float Recoil)
{
	if (GetController())
	{
		AddControllerPitchInput(Recoil);
	}
}

void AShooterCharacter::RefreshAmmoDisplay(int32 CurrentAmmo, int32 MagazineSize)
{
	// The order turns round here: the delegate takes the magazine size first.
	OnBulletCountUpdated.Broadcast(MagazineSize, CurrentAmmo);
}

// Follows the first-person view to the first visible obstacle, ignoring the character itself. If
// nothing is hit, the point at MaxAimDistance serves, so there is a result either way.
FVector AShooterCharacter::ComputeAimPoint()
{
	const FVector Start = GetFirstPersonViewLocation();
	const FVector End = Start + GetFirstPersonViewDirection() * MaxAimDistance;
	FHitResult Hit;
	FCollisionQueryParams Params;
	Params.AddIgnoredActor(this);
	return GetWorld()->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Params) ? Hit.ImpactPoint : End;
}

void AShooterCharacter::GrantWeaponClass(const TSubclassOf<AShooterWeapon>& WeaponClass)
{
	if (!WeaponClass)
	{
		return;
	}
	for (const AShooterWeapon* Owned : OwnedWeapons)
	{
		// IsA accepts subclasses too, so owning a weapon derived from the granted class also
		// counts as having it.
		if (Owned && Owned->IsA(WeaponClass))
		{
			return;
		}
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Owner = this;
	SpawnParameters.Instigator = this;
	// The weapon appears at the character's own transform, where the overlap could otherwise move
	// it or prevent the spawn.
	SpawnParameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AShooterWeapon* Weapon = GetWorld()->SpawnActor<AShooterWeapon>(WeaponClass, GetActorTransform(), SpawnParameters);
	if (!Weapon)
	{
		return;
	}
	OwnedWeapons.Add(Weapon);
	if (CurrentWeapon)
	{
		CurrentWeapon->DeactivateWeapon();
	}
	CurrentWeapon = Weapon;
	CurrentWeapon->ActivateWeapon();
}

void AShooterCharacter::HandleWeaponActivated(AShooterWeapon* Weapon)
{
	OnBulletCountUpdated.Broadcast(Weapon->MagazineSize, Weapon->GetBulletCount());
	GetFirstPersonMesh()->SetAnimInstanceClass(Weapon->GetFirstPersonAnimInstanceClass());
	GetMesh()->SetAnimInstanceClass(Weapon->GetThirdPersonAnimInstanceClass());
}

// ---- Damage and death ----

float AShooterCharacter::TakeDamage(float Damage, const FDamageEvent& DamageEvent, AController* EventInstigator, AActor* DamageCauser)
{
	// Hits after death do nothing, so Die runs only once.
	if (CurrentHP <= 0.0f)
	{
		return 0.0f;
	}
	CurrentHP -= Damage;
	if (CurrentHP <= 0.0f)
	{
		Die();
	}
	// Sent after Die, so listeners hear of a fatal hit last. With 30 of 100 left, a hit of 50
	// gives -20, which is sent as 0, while the full 50 is returned.
	OnDamaged.Broadcast(FMath::Max(0.0f, CurrentHP / MaxHP));
	return Damage;
}

void AShooterCharacter::Die()
{
	if (CurrentWeapon)
	{
		CurrentWeapon->DeactivateWeapon();
	}
	// The game mode exists only on the server, so the point is counted there; another kind of game
	// mode is passed over.
	if (HasAuthority())
	{
		if (AShooterGameMode* GameMode = GetWorld()->GetAuthGameMode<AShooterGameMode>())
		{
			GameMode->AddTeamPoint(TeamByte);
		}
	}
	Tags.Add(DeathTag);
	GetCharacterMovement()->StopMovementImmediately();
	// Null stands for whichever controller has the pawn.
	DisableInput(nullptr);
	// Zeroes empty the ammunition display.
	OnBulletCountUpdated.Broadcast(0, 0);
	BP_OnDeath();
	// Fires once; the body stays in the world for RespawnTime seconds, and EndPlay clears the
	// timer if the actor goes earlier.
	GetWorldTimerManager().SetTimer(RespawnTimer, this, &AShooterCharacter::OnRespawn, RespawnTime, false);
}

void AShooterCharacter::OnRespawn()
{
	Destroy();
}
