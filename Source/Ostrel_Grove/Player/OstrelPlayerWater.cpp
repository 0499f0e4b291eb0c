// Wading, swimming and diving in a theme's flat water, and the splash of entering it.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"

#include <cmath>

namespace
{
// Feet this far above the surface leave the water falling.
constexpr double LeaveWaterHeight = 20.0;
// Applied to the movement component as a swim begins, because swimming runs in the flying mode and
// so slows down by the flying deceleration.
constexpr float SwimBrakingDeceleration = 180.0f;
// Shortest and longest time, in seconds, that one splash holds back the next, whatever the length
// of its sound.
constexpr float MinSplashGap = 0.75f;
constexpr float MaxSplashGap = 3.0f;
// Entering the water slower than this makes no splash.
constexpr float SplashSpeed = 160.0f;
constexpr float ShallowSplashBaseVolume = 0.45f;
constexpr float ShallowSplashSpeedRange = 740.0f;
// The splash detector trusts frames up to this long, surfaces that moved at most this far, and counts feet this far
// above the surface as clear of the water.
constexpr float MaxSplashFrameSeconds = 0.5f;
constexpr double MaxSurfaceDrift = 1.0;
constexpr double AboveWaterMargin = 2.0;
// The look of the dry camera: saturation and vignette go back to these values after a dive, while
// vignette and bloom also start their underwater blend from them.
const FVector4 CalmSaturation(1.0, 0.95, 0.8, 1.0);
constexpr float CalmVignette = 0.8f;
constexpr float CalmBloom = 0.675f;
} // namespace

// The water is one flat plane, so its height is a plain sum: a theme offset of -500, a generator
// at 100 and a water height of 50 give -350. OutSurfaceZ is left untouched when the result is
// false, so callers must test the result before reading it.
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

// Moves the pawn between dry, wading and swimming from the depth of its feet. Entry and exit use
// different tests: a swim starts once the depth exceeds SwimDepthThreshold, but ends only on a
// shallow walkable floor or with the feet well above the surface, which keeps the state from
// flickering at one boundary. While input is not accepted, the current state is left as it is.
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
		// Read before the flags are cleared, since the speed needs a refresh only if the pawn
		// really was in water.
		const bool bWasInWater = bIsSwimming || bIsWading;
		bInWaterLevel = false;
		WaterSurfaceHeight = 0.0f;
		bIsDiving = false;
		bSwimUpHeld = false;
		bIsWading = false;
		// Only a swimmer changes mode here. A wader is already moving by some other mode and keeps
		// it.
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
		// The trace starts at the capsule's centre, so it can hit something above the feet, and
		// the last condition rejects a hit higher than one step. With a step height of 45 it
		// reaches 50 below the feet and accepts floors from there up to 45 above them.
		const bool bFloor = GetWorld()->LineTraceSingleByChannel(Hit, GetActorLocation(), FVector(GetActorLocation().X, GetActorLocation().Y, Feet - Reach),
								ECC_Visibility, Params) &&
			Hit.ImpactNormal.Z >= Movement->GetWalkableFloorZ() && Surface - Hit.ImpactPoint.Z < SwimDepthThreshold &&
			Hit.ImpactPoint.Z >= Feet - Reach && Hit.ImpactPoint.Z <= Feet + Movement->MaxStepHeight;
		if (bFloor || Depth < -LeaveWaterHeight)
		{
			// The floor decides the mode: walking if one was found, falling if the pawn has merely
			// risen out of the water.
			Movement->SetMovementMode(bFloor ? MOVE_Walking : MOVE_Falling);
			bIsSwimming = false;
			bIsDiving = false;
			bSwimUpHeld = false;
			UpdateMovementSpeed();
		}
	}
	else if (Depth > SwimDepthThreshold)
	{
		// Swimming implies wading, so bIsWading stays set for the whole swim and the check at the
		// end of this function sees a change only if the pawn leaves the water altogether.
		bIsSwimming = true;
		bIsWading = true;
		Movement->SetMovementMode(MOVE_Flying);
		Movement->BrakingDecelerationFlying = SwimBrakingDeceleration;
	}

	// Tested again because the block above may just have ended the swim. In that case control goes
	// on to the wading check in the same call.
	if (bIsSwimming)
	{
		// Set anew on each call so that changes in the sanity and threat multipliers take effect
		// during a swim.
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

// Fades the camera's underwater look in and out. The height of the camera decides, not that of the
// feet, so a pawn can swim with its view still dry.
void AOstrelPlayer::UpdateUnderwaterPostProcess(float DeltaSeconds)
{
	if (!CameraComponent)
	{
		return;
	}
	if (!IsValid(LevelGenerator.Get()))
	{
		TActorIterator<AOstrelLevelGenerator> It(GetWorld());
		LevelGenerator = It ? *It : nullptr;
	}
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	double Surface = 0.0;
	// The order matters: GetWaterSurfaceHeight must fill Surface before it is compared with the
	// camera.
	const bool bSubmerged = Theme && Theme->bUnderwaterPostProcess && GetWaterSurfaceHeight(Surface) &&
		Surface > CameraComponent->GetComponentLocation().Z;
	if (bSubmerged != bCameraSubmerged)
	{
		UE_LOG(LogTemp, Verbose, TEXT("%s"), bSubmerged ? TEXT("Player camera submerged - applying underwater effects")
														: TEXT("Player camera surfaced - reverting underwater effects"));
		bCameraSubmerged = bSubmerged;
	}
	const float Goal = bSubmerged ? 1.0f : 0.0f;
	// Closes a share of the remaining gap: a sixtieth of a second covers about 13 percent, and a
	// frame of 0.125 seconds or longer lands on the goal at once, as the clamp prevents overshoot.
	UnderwaterBlend += (Goal - UnderwaterBlend) * FMath::Clamp(DeltaSeconds * 8.0f, 0.0f, 1.0f);
	// Within 0.0001 of the goal the blend snaps to it instead of creeping closer.
	if ((Goal - UnderwaterBlend) * (Goal - UnderwaterBlend) < 1e-8f)
	{
		UnderwaterBlend = Goal;
	}
	FPostProcessSettings& PostProcess = CameraComponent->PostProcessSettings;
	const float Weight = UnderwaterBlend;
	// The effect is also written while fading out, until the weight falls to 0.01. Losing the
	// theme skips the rest of the fade and goes straight to the reset below.
	if (Weight > 0.01f && Theme)
	{
		const FLinearColor& Tint = Theme->UnderwaterTintColor;
		PostProcess.bOverride_ColorGain = true;
		// Blends each channel from a neutral 1 to the tint: a red of 0.4 at half weight gives 0.7.
		PostProcess.ColorGain = FVector4(1.0 + (Tint.R - 1.0) * Weight, 1.0 + (Tint.G - 1.0) * Weight, 1.0 + (Tint.B - 1.0) * Weight, 1.0);
		PostProcess.bOverride_DepthOfFieldFocalDistance = true;
		PostProcess.DepthOfFieldFocalDistance = 50.0f;
		PostProcess.bOverride_DepthOfFieldFstop = true;
		// A lower f-stop blurs more, so a shorter fog distance gives a softer view. A distance of
		// 300 becomes f-stop 3, and at half weight the result is 12.5, midway from 22.
		PostProcess.DepthOfFieldFstop = 22.0f + (FMath::Clamp(Theme->UnderwaterFogDistance * 0.01f, 1.4f, 22.0f) - 22.0f) * Weight;
		PostProcess.bOverride_DepthOfFieldMinFstop = true;
		PostProcess.DepthOfFieldMinFstop = 1.2f;
		PostProcess.bOverride_VignetteIntensity = true;
		PostProcess.VignetteIntensity = CalmVignette + (Theme->UnderwaterVignetteIntensity - CalmVignette) * Weight;
		const double Saturation = 1.0 + (Theme->UnderwaterSaturation - 1.0) * Weight;
		PostProcess.bOverride_ColorSaturation = true;
		PostProcess.ColorSaturation = FVector4(Saturation, Saturation, Saturation, 1.0);
		PostProcess.bOverride_SceneFringeIntensity = true;
		PostProcess.SceneFringeIntensity = Theme->UnderwaterChromaticAberration * Weight;
		PostProcess.bOverride_BloomIntensity = true;
		PostProcess.BloomIntensity = CalmBloom + (Theme->UnderwaterBloomIntensity - CalmBloom) * Weight;
		CameraComponent->PostProcessBlendWeight = 1.0f;
		bUnderwaterEffectApplied = true;
		return;
	}
	// Runs once after the effect ends. The flag also protects a blend that is just starting: below
	// 0.01 with nothing applied yet, it is not set back to zero and can grow. Saturation and
	// vignette keep their override flags and return to calm values, while the other overrides are
	// switched off.
	if (bUnderwaterEffectApplied)
	{
		PostProcess.bOverride_DepthOfFieldFocalDistance = false;
		PostProcess.bOverride_DepthOfFieldFstop = false;
		PostProcess.bOverride_DepthOfFieldMinFstop = false;
		PostProcess.bOverride_SceneFringeIntensity = false;
		PostProcess.bOverride_BloomIntensity = false;
		PostProcess.bOverride_ColorGain = false;
		PostProcess.ColorSaturation = CalmSaturation;
		PostProcess.VignetteIntensity = CalmVignette;
		UnderwaterBlend = 0.0f;
		bUnderwaterEffectApplied = false;
	}
}

// True means shallow: a floor was found below the surface at less than SwimDepthThreshold. Finding
// no floor gives false, which the splash code takes as deep water.
bool AOstrelPlayer::ProbeWaterDepth(double SurfaceZ) const
{
	const UWorld* World = GetWorld();
	if (!World || !std::isfinite(SurfaceZ))
	{
		return false;
	}
	const FVector Start(GetActorLocation().X, GetActorLocation().Y, SurfaceZ + 1.0);
	// Since the start is 1 above the surface, the trace ends 20 below the threshold depth. With a
	// threshold of 100 it runs from 1 above to 120 below, and a floor at 110 is hit but not
	// shallow.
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
	// Set locally first so that a client's dive does not wait for the server, which then checks
	// the request against its own state.
	bIsDiving = true;
	if (!HasAuthority())
	{
		ServerStartDive();
	}
}

// Unlike BeginDive this has no conditions, so a dive can be ended even after input is blocked or
// the swim is over.
void AOstrelPlayer::EndDive()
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

// Only records the wish to rise. UpdateSwimmingState clears the flag when the swim ends or the
// level has no water.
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
	// A non-finite time or length would leave the gate open for good.
	if (!std::isfinite(Now) || !std::isfinite(Duration) || Now < NextSplashTime)
	{
		return false;
	}
	// The gate stays shut for the length of the sound within the two limits: a sound of 0.2
	// seconds blocks for 0.75, one of 10 seconds for 3.
	NextSplashTime = Now + FMath::Clamp(Duration, MinSplashGap, MaxSplashGap);
	return true;
}

// Returns true only if a splash was started. Replayed client moves are refused, as they would
// sound the same entry again.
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
	USoundBase* Sound = bShallow ? Theme->ShallowWaterSplashSound.LoadSynchronous() : Theme->WaterSplashSound.LoadSynchronous();
	if (!Sound)
	{
		Sound = bShallow ? SelectWaterSound(false, false) : DeepWaterSplashSound.Get();
	}
	const UWorld* World = GetWorld();
	// TryBeginWaterSplash comes last because it closes the gate: a missing sound or world must not
	// use up the next splash.
	if (!Sound || !World || !TryBeginWaterSplash(World->GetTimeSeconds(), Sound->GetDuration()))
	{
		return false;
	}
	// A shallow splash grows from a slap at the threshold speed to its full volume at 900 units a second.
	float Volume = GetWaterSoundVolume(true, bShallow);
	if (bShallow)
	{
		// At a speed of 530 the clamp gives 0.5, so the volume is scaled by 0.45 + 0.55 * 0.5 =
		// 0.725.
		Volume *= ShallowSplashBaseVolume + (1.0f - ShallowSplashBaseVolume) * FMath::Clamp((ImpactSpeed - SplashSpeed) / ShallowSplashSpeedRange, 0.0f, 1.0f);
	}
	UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, GetActorLocation(), Volume, 1.0f);
	++NumWaterSplashes;
	return true;
}

// Detects the feet passing down through the surface by comparing this call with the sample stored
// by the last one. It returns true only if a splash played.
bool AOstrelPlayer::UpdateWaterSplash(float DeltaSeconds)
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	double Surface = 0.0;
	if (!IsLocallyControlled() || !CanAcceptGameplayInput() || !Movement || Movement->bClientUpdating || !(DeltaSeconds > 0.0f) ||
		DeltaSeconds > MaxSplashFrameSeconds || !GetWaterSurfaceHeight(Surface))
	{
		// Dropping the sample makes the next usable call start afresh, so a gap in sampling cannot
		// be read as a crossing. The negated time test also catches a NaN.
		bSplashSampleValid = false;
		return false;
	}
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	const FVector Location = GetActorLocation();
	const double Feet = Location.Z - GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	const float FallSpeed = static_cast<float>(FMath::Max(-Movement->Velocity.Z, 0.0));

	// The last sample counts unless the level, the surface or a teleport broke the pawn's path since.
	bool bReset = true;
	bool bCrossed = false;
	float ImpactSpeed = 0.0f;
	const bool bFinite = !Location.ContainsNaN() && std::isfinite(Feet) && std::isfinite(Surface) && std::isfinite(FallSpeed) &&
		!SplashSampleLocation.ContainsNaN() && std::isfinite(SplashSampleFeetZ) && std::isfinite(SplashSampleSurfaceZ) &&
		std::isfinite(SplashSampleFallSpeed);
	if (bSplashSampleValid && SplashSampleTheme.Get() == Theme && bFinite && std::fabs(Surface - SplashSampleSurfaceZ) <= MaxSurfaceDrift)
	{
		// Allows twice the distance of the faster fall plus 10, but at least 160 units. Falling at
		// 1200 for 0.1 seconds allows 250, and a longer move counts as a teleport.
		const double AllowedTravel = FMath::Max(2.0 * FMath::Max(SplashSampleFallSpeed, FallSpeed) * DeltaSeconds + 10.0, static_cast<double>(SplashSpeed));
		if (FVector::Dist(Location, SplashSampleLocation) <= AllowedTravel)
		{
			bReset = false;
			if (bSplashSampleAboveWater && Feet <= Surface)
			{
				bCrossed = true;
				// Contact with the floor may already have reduced the current velocity, so the
				// fastest of the measured drop, the last fall speed and the present one is used.
				ImpactSpeed = FMath::Max(static_cast<float>((SplashSampleFeetZ - Feet) / DeltaSeconds), FMath::Max(SplashSampleFallSpeed, FallSpeed));
			}
		}
	}
	// Stored only after the comparison above, which needs the previous values.
	bSplashSampleValid = true;
	SplashSampleTheme = Theme;
	SplashSampleLocation = Location;
	SplashSampleFeetZ = Feet;
	SplashSampleSurfaceZ = Surface;
	SplashSampleFallSpeed = FallSpeed;
	const bool bClear = Feet > Surface + AboveWaterMargin;
	// Between the surface and 2 units above it the flag keeps its value, so small bobbing does not
	// arm a new splash. After a reset that band counts as not above.
	if (bReset || bClear)
	{
		bSplashSampleAboveWater = bClear;
	}
	else if (Feet <= Surface)
	{
		bSplashSampleAboveWater = false;
	}
	// The floor is probed only for a crossing that is fast enough, and its result picks the
	// shallow or the deep sound.
	return bCrossed && ImpactSpeed > SplashSpeed && PlayWaterSplash(ProbeWaterDepth(Surface), ImpactSpeed);
}

// Covers falls that end on a floor under shallow water. UpdateWaterSplash may report the same
// entry, but both go through the gate in TryBeginWaterSplash, so it sounds once.
void AOstrelPlayer::Landed(const FHitResult& Hit)
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	const float LandingSpeed = Movement ? static_cast<float>(-Movement->Velocity.Z) : 0.0f;
	double Surface = 0.0;
	// Landing on the floor of shallow water splashes.
	if (LandingSpeed > SplashSpeed && GetWaterSurfaceHeight(Surface) && std::isfinite(Surface) && Surface > Hit.ImpactPoint.Z &&
		Surface - Hit.ImpactPoint.Z < SwimDepthThreshold)
	{
		PlayWaterSplash(true, LandingSpeed);
	}
	Super::Landed(Hit);
}
