// Wading, swimming and diving in a theme's flat water, and the splash of entering it.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"

#include <cmath>

namespace
{
// Feet this far above the surface leave the water falling.
constexpr double LeaveWaterHeight = 20.0;
constexpr float SwimBrakingDeceleration = 180.0f;
constexpr float MinSplashGap = 0.75f;
constexpr float MaxSplashGap = 3.0f;
} // namespace

bool AOstrelPlayer::GetWaterSurfaceHeight(double& OutSurfaceZ) const
{
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!Theme || !Theme->bSpawnWater || !IsValid(Generator))
	{
		return false;
	}
	OutSurfaceZ = Theme->LevelZOffset + Generator->GetActorLocation().Z + Theme->WaterHeight;
	return true;
}

void AOstrelPlayer::UpdateSwimmingState()
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!CanAcceptGameplayInput() || !Movement)
	{
		return;
	}
	if (!IsValid(LevelGenerator.Get()))
	{
		UWorld* World = GetWorld();
		TActorIterator<AOstrelLevelGenerator> It(World);
		LevelGenerator = World && It ? *It : nullptr;
		if (!IsValid(LevelGenerator.Get()))
		{
			return;
		}
	}
	double Surface = 0.0;
	if (!GetWaterSurfaceHeight(Surface))
	{
		const bool bWasInWater = bIsSwimming || bIsWading;
		bInWaterLevel = false;
		WaterSurfaceHeight = 0.0f;
		bIsDiving = false;
		bSwimUpHeld = false;
		bIsWading = false;
		if (bIsSwimming)
		{
			bIsSwimming = false;
			Movement->SetMovementMode(MOVE_Falling);
		}
		if (bWasInWater)
		{
			UpdateMovementSpeed();
		}
		return;
	}
	bInWaterLevel = true;
	WaterSurfaceHeight = static_cast<float>(Surface);
	const UCapsuleComponent* Capsule = GetCapsuleComponent();
	const double Feet = GetActorLocation().Z - Capsule->GetScaledCapsuleHalfHeight();
	const double Depth = Surface - Feet;

	if (bIsSwimming)
	{
		// A walkable floor within a step of the feet, under shallow water, ends the swim on foot.
		const double Reach = Movement->MaxStepHeight + 5.0;
		FHitResult Hit;
		const FCollisionQueryParams Params(FName(TEXT("SwimExit")), false, this);
		const bool bFloor = GetWorld()->LineTraceSingleByChannel(Hit, GetActorLocation(), FVector(GetActorLocation().X, GetActorLocation().Y, Feet - Reach),
								ECC_Visibility, Params) &&
			Hit.ImpactNormal.Z >= Movement->GetWalkableFloorZ() && Surface - Hit.ImpactPoint.Z < SwimDepthThreshold &&
			Hit.ImpactPoint.Z >= Feet - Reach && Hit.ImpactPoint.Z <= Feet + Movement->MaxStepHeight;
		if (bFloor || Depth < -LeaveWaterHeight)
		{
			Movement->SetMovementMode(bFloor ? MOVE_Walking : MOVE_Falling);
			bIsSwimming = false;
			bIsDiving = false;
			bSwimUpHeld = false;
			UpdateMovementSpeed();
		}
	}
	else if (Depth > SwimDepthThreshold)
	{
		bIsSwimming = true;
		bIsWading = true;
		Movement->SetMovementMode(MOVE_Flying);
		Movement->BrakingDecelerationFlying = SwimBrakingDeceleration;
	}

	if (bIsSwimming)
	{
		Movement->MaxFlySpeed = GetBaseMovementSpeed() * GetSanitySpeedMultiplier() * GetThreatClassSpeedMultiplier();
		return;
	}
	const bool bWading = Feet < Surface;
	if (bWading != bIsWading)
	{
		bIsWading = bWading;
		UpdateMovementSpeed();
	}
}

bool AOstrelPlayer::ProbeWaterDepth(double SurfaceZ) const
{
	const UWorld* World = GetWorld();
	if (!World || !std::isfinite(SurfaceZ))
	{
		return false;
	}
	const FVector Start(GetActorLocation().X, GetActorLocation().Y, SurfaceZ + 1.0);
	const FVector End = Start - FVector(0.0, 0.0, SwimDepthThreshold + 21.0);
	FHitResult Hit;
	const FCollisionQueryParams Params(FName(TEXT("WaterEntryDepth")), false, this);
	return World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Params) && Hit.ImpactPoint.Z < SurfaceZ &&
		SurfaceZ - Hit.ImpactPoint.Z < SwimDepthThreshold;
}

// ---- Dive and swim up ----

void AOstrelPlayer::BeginDive()
{
	if (!CanAcceptGameplayInput() || !bIsSwimming)
	{
		return;
	}
	bIsDiving = true;
	if (!HasAuthority())
	{
		ServerStartDive();
	}
}

void AOstrelPlayer::StopDive()
{
	bIsDiving = false;
	if (!HasAuthority())
	{
		ServerStopDive();
	}
}

void AOstrelPlayer::ServerStartDive_Implementation()
{
	if (CanAcceptGameplayInput() && bIsSwimming)
	{
		bIsDiving = true;
	}
}

void AOstrelPlayer::ServerStopDive_Implementation()
{
	bIsDiving = false;
}

void AOstrelPlayer::RequestSwimAction()
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (CanAcceptGameplayInput() && Movement && bIsSwimming && Movement->MovementMode == MOVE_Flying && bInWaterLevel)
	{
		bSwimUpHeld = true;
	}
}

void AOstrelPlayer::ServerSwimAction_Implementation()
{
	RequestSwimAction();
}

// ---- Splash ----

bool AOstrelPlayer::TryBeginWaterSplash(double Now, float Duration)
{
	if (Now < NextSplashTime)
	{
		return false;
	}
	NextSplashTime = Now + FMath::Clamp(Duration, MinSplashGap, MaxSplashGap);
	return true;
}

bool AOstrelPlayer::PlayWaterSplash(bool bShallow, float ImpactSpeed)
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (GetNetMode() == NM_DedicatedServer || (Movement && Movement->bClientUpdating) || !CanAcceptGameplayInput() || !std::isfinite(ImpactSpeed))
	{
		return false;
	}
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	if (!Theme || !Theme->bSpawnWater)
	{
		return false;
	}
	// A shallow splash falls back to the wet footstep, a deep one to the pawn's own splash.
	USoundBase* Sound = nullptr;
	if (bShallow)
	{
		Sound = Theme->ShallowWaterSplashSound.LoadSynchronous();
		Sound = Sound ? Sound : Theme->WaterFootstepSound.LoadSynchronous();
		Sound = Sound ? Sound : WaterSplashSound.Get();
	}
	else
	{
		Sound = Theme->WaterSplashSound.LoadSynchronous();
		Sound = Sound ? Sound : DeepWaterSplashSound.Get();
	}
	const UWorld* World = GetWorld();
	if (!Sound || !World || !TryBeginWaterSplash(World->GetTimeSeconds(), Sound->GetDuration()))
	{
		return false;
	}
	++NumWaterSplashes;
	return true;
}
