// Stamina, sanity, sprint and the speed caps that follow from them.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include <cmath>

namespace
{
// Moving at more than 10 units a second.
constexpr double MovingSpeedSquared = 100.0;
// The calm look, which the reset restores and the stamina and sanity effects build upon.
const FVector4 CalmSaturation(1.0, 0.95, 0.8, 1.0);
constexpr float CalmVignette = 0.8f;
constexpr float CalmFilmGrain = 0.7f;

float FractionOf(float Value, float Maximum)
{
	// A maximum of zero counts as full, which avoids the division and keeps low-vitals effects
	// off.
	return Maximum > 0.0f ? Value / Maximum : 1.0f;
}

void SetFilmGrain(FPostProcessSettings& PostProcess, float Intensity)
{
	// The override is on only if the user settings return a full intensity of 1.0 unchanged. The
	// resolved intensity is written in both cases.
	PostProcess.bOverride_FilmGrainIntensity = UOstrelGameUserSettings::ResolveFilmGrainIntensity(1.0f) == 1.0f;
	PostProcess.FilmGrainIntensity = UOstrelGameUserSettings::ResolveFilmGrainIntensity(Intensity);
}
} // namespace

// ---- Queries ----

UOstrelLevelTheme* AOstrelPlayer::GetCurrentLevelTheme() const
{
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!IsValid(Generator))
	{
		return nullptr;
	}
	FPlayerThemeState State;
	// The player's own theme state comes first. The generator's current theme is used only in
	// standalone play, so in a networked game a player without a state has no theme and callers
	// must handle null.
	if (Generator->GetPlayerThemeStateByRef(const_cast<AOstrelPlayer*>(this), State))
	{
		UOstrelLevelTheme* Theme = State.CurrentTheme.Get();
		return IsValid(Theme) ? Theme : nullptr;
	}
	return GetNetMode() == NM_Standalone ? Generator->GetCurrentTheme() : nullptr;
}

float AOstrelPlayer::GetCurrentThreatClass() const
{
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	return Theme ? static_cast<float>(FMath::Clamp(Theme->ThreatClass, 0, 5)) : 0.0f;
}

bool AOstrelPlayer::IsPoolroomsArchetype() const
{
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	return Theme && Theme->GetResolvedLevelArchetype() == EOstrelLevelArchetype::Poolrooms;
}

bool AOstrelPlayer::IsChaseHallway() const
{
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	return Theme && Theme->bHordeChase &&
		(Theme->bLinearHallway || Theme->GetResolvedLevelArchetype() == EOstrelLevelArchetype::LinearChase);
}

// Needs both a chase hallway theme and an active chase that includes this pawn. Entering the
// hallway alone does not force the sprint.
bool AOstrelPlayer::IsChaseSprintForced() const
{
	if (!IsChaseHallway())
	{
		return false;
	}
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	const AOstrelChaseController* Chase = IsValid(Generator) ? Generator->GetChaseControllerForPawn(this) : nullptr;
	return Chase && Chase->IsActiveChaseParticipant(this);
}

// The order of the checks sets the priority: swimming, low stance, forced chase, exhaustion,
// sprint, walk. The chase comes before exhaustion so that a tired pawn still runs in it.
float AOstrelPlayer::GetBaseMovementSpeed() const
{
	if (bIsSwimming)
	{
		// The multiplier is kept between 1 and 2, so sprinting never makes a swimmer slower.
		const float Multiplier = FMath::Max(FMath::Min(SwimSprintMultiplier, 2.0f), 1.0f);
		return bIsSprinting && !bIsExhausted ? SwimSpeed * Multiplier : SwimSpeed;
	}
	if (bIsCrouched)
	{
		// The lower of the two speeds wins: an exhausted pawn doesn't speed up by crouching, and
		// sprinting has no effect here.
		return FMath::Min(bIsExhausted ? LimpSpeed : DefaultWalkSpeed, bIsProne ? ProneSpeed : CrouchSpeed);
	}
	if (IsChaseSprintForced())
	{
		return bIsWading ? WadingSprintSpeed : SprintSpeed;
	}
	if (bIsExhausted)
	{
		return LimpSpeed;
	}
	if (bIsSprinting)
	{
		return bIsWading ? WadingSprintSpeed : SprintSpeed;
	}
	return bIsWading ? WadingSpeed : DefaultWalkSpeed;
}

float AOstrelPlayer::GetSanitySpeedMultiplier() const
{
	if (IsChaseHallway() || IsPoolroomsArchetype() || SanityFraction >= SanityEffectThreshold)
	{
		return 1.0f;
	}
	// Falls in a straight line from 1 at the threshold to the minimum multiplier at zero sanity.
	// With a minimum of 0.6, half the threshold gives 1 + 0.5 * -0.4 = 0.8.
	return 1.0f + (1.0f - SanityFraction / FMath::Max(SanityEffectThreshold, 0.01f)) * (SanityMinSpeedMultiplier - 1.0f);
}

float AOstrelPlayer::GetThreatClassSpeedMultiplier() const
{
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	if (!Theme)
	{
		return 1.0f;
	}
	const float Class = static_cast<float>(FMath::Clamp(Theme->ThreatClass, 0, 5));
	// Each class costs 2.5 %, so class 5 gives 0.875.
	return FMath::Clamp(1.0f - 0.025f * Class, 0.82f, 1.0f);
}

float AOstrelPlayer::GetLowSanityStaminaDrainFactor() const
{
	if (IsChaseHallway() || IsPoolroomsArchetype())
	{
		return 1.0f;
	}
	// Grows as sanity falls: with a multiplier of 2 and a quarter of the sanity left, the factor
	// is 1 + 0.75 * 1 = 1.75.
	return 1.0f + FMath::Clamp(1.0f - SanityFraction, 0.0f, 1.0f) * (LowSanityStaminaDrainMultiplier - 1.0f);
}

float AOstrelPlayer::GetLowSanityStaminaRegenFactor() const
{
	if (IsChaseHallway() || IsPoolroomsArchetype())
	{
		return 1.0f;
	}
	// The same line for recovery: a multiplier of 0.5 at half sanity gives 0.75.
	return 1.0f + FMath::Clamp(1.0f - SanityFraction, 0.0f, 1.0f) * (LowSanityStaminaRegenMultiplier - 1.0f);
}

// ---- Speed caps ----

void AOstrelPlayer::UpdateMovementSpeed()
{
	// Writes the caps the movement component reads. It must run after any change to sprint,
	// exhaustion, stance, water or sanity, which is why the vitals and sprint methods call it
	// before they finish.
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!Movement)
	{
		return;
	}
	const float Base = GetBaseMovementSpeed();
	// A forced chase takes the base speed as it is, so low sanity and threat can't slow the
	// runner.
	const float Speed = IsChaseSprintForced() ? Base : Base * GetSanitySpeedMultiplier() * GetThreatClassSpeedMultiplier();
	Movement->MaxWalkSpeed = Speed;
	// The crouch limit is already part of the base speed, so both walking caps get the same value.
	Movement->MaxWalkSpeedCrouched = Speed;
	// Swimming moves in the flying mode.
	Movement->MaxFlySpeed = bIsSwimming ? Speed : SwimSpeed;
}

// ---- Per-frame vitals ----

void AOstrelPlayer::UpdateStamina(float DeltaSeconds)
{
	if (!CanAcceptGameplayInput())
	{
		return;
	}
	if (IsPoolroomsArchetype())
	{
		CurrentStamina = MaxStamina;
		bIsExhausted = false;
		UpdateMovementSpeed();
		return;
	}
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!Movement)
	{
		return;
	}
	const FVector& Velocity = Movement->Velocity;
	// Vertical speed counts only in the water, so falling does not drain stamina as if it were
	// running.
	const double SpeedSquared = Velocity.X * Velocity.X + Velocity.Y * Velocity.Y + (bIsSwimming ? Velocity.Z * Velocity.Z : 0.0);
	const bool bMoving = SpeedSquared > MovingSpeedSquared;
	if (IsChaseSprintForced())
	{
		CurrentStamina = MaxStamina;
		bIsExhausted = false;
		// In a forced chase movement alone decides the sprint flag, whether or not the key is
		// held.
		bIsSprinting = bMoving;
		UpdateMovementSpeed();
		return;
	}
	if (bIsSprinting && bMoving && !bIsExhausted)
	{
		// At threat class 2 with a threat multiplier of 0.1, the drain is 1.2 times the base
		// before the sanity and water factors.
		float Factor = (1.0f + GetCurrentThreatClass() * ThreatStaminaDrainMultiplier) * GetLowSanityStaminaDrainFactor();
		if (bIsSwimming)
		{
			Factor *= SwimmingStaminaDrainMultiplier;
		}
		else if (bIsWading)
		{
			Factor *= WadingStaminaDrainMultiplier;
		}
		CurrentStamina -= Factor * StaminaDrainRate * DeltaSeconds;
		if (CurrentStamina <= 0.0f)
		{
			CurrentStamina = 0.0f;
			// Emptying the bar also ends the sprint, and recovery does not set it again; a new
			// press is needed outside a forced chase.
			bIsExhausted = true;
			bIsSprinting = false;
		}
	}
	else
	{
		// Threat can cut recovery to no less than 0.35, though the sanity and wading factors may
		// still take it lower.
		float Regen = FMath::Max(FMath::Min(1.0f - GetCurrentThreatClass() * ThreatStaminaRegenPenalty, 1.0f), 0.35f);
		Regen *= GetLowSanityStaminaRegenFactor();
		if (bIsWading)
		{
			Regen *= 0.75f;
		}
		CurrentStamina = FMath::Min(CurrentStamina + Regen * StaminaRegenRate * DeltaSeconds, MaxStamina);
		// The threshold is a percentage: 30 with a maximum of 100 ends exhaustion at 30 stamina.
		// The gap above zero keeps the state from flickering.
		if (bIsExhausted && CurrentStamina >= MaxStamina * ExhaustionRecoveryThreshold * 0.01f)
		{
			bIsExhausted = false;
		}
	}
	UpdateMovementSpeed();
}

void AOstrelPlayer::UpdateSanity(float DeltaSeconds)
{
	if (!CanAcceptGameplayInput())
	{
		// Loss queued while input is refused is dropped, so it does not strike when play resumes.
		PendingSanityLoss = 0.0f;
		return;
	}
	if (IsChaseHallway() || IsPoolroomsArchetype())
	{
		CurrentSanity = MaxSanity;
		SanityFraction = 1.0f;
		PendingSanityLoss = 0.0f;
		UpdateMovementSpeed();
		return;
	}
	const UOstrelLevelTheme* Theme = GetCurrentLevelTheme();
	// The hallway's safe start zone spares the mind; recovery goes on there.
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	const bool bSafe = IsValid(Generator) && Generator->IsPawnInHallwaySafeZone(this);
	const float Drain = Theme && !bSafe ? Theme->BaseSanityDrainRate : 0.0f;
	const float Recovery = Theme ? Theme->SanityRecoveryMultiplier : 1.0f;
	// The pending loss is a rate like the others and is scaled by the frame time. With recovery 2,
	// drain 3 and pending loss 5, a frame of 0.1 s changes sanity by (2 - 8) * 0.1 = -0.6.
	const float Change = (Recovery * SanityRegenRate - (Drain + PendingSanityLoss)) * DeltaSeconds;
	CurrentSanity = FMath::Max(FMath::Min(CurrentSanity + Change, MaxSanity), 0.0f);
	SanityFraction = FractionOf(CurrentSanity, MaxSanity);
	UpdateMovementSpeed();
	// Cleared after use, so queued loss counts for one update only.
	PendingSanityLoss = 0.0f;
}

// Takes a share of the maximum, not of what is left: 0.25 of 100 lifts 50 to 75, and 90 stops at
// 100. A negative share adds nothing.
void AOstrelPlayer::BoostSanity(float Fraction)
{
	CurrentSanity = FMath::Min(CurrentSanity + FMath::Clamp(Fraction, 0.0f, 1.0f) * MaxSanity, MaxSanity);
	SanityFraction = FractionOf(CurrentSanity, MaxSanity);
}

void AOstrelPlayer::OnRep_MovementVitals()
{
	// The fraction is derived again from the received sanity, so the speed set below uses the new
	// value.
	SanityFraction = MaxSanity > 0.0f ? FMath::Clamp(CurrentSanity / MaxSanity, 0.0f, 1.0f) : 1.0f;
	if (bIsExhausted && !IsPoolroomsArchetype() && !IsChaseSprintForced())
	{
		bIsSprinting = false;
	}
	UpdateMovementSpeed();
}

// Runs only with authority. It restores the vitals, clears the water and sprint flags, puts the
// movement back to walking, resets the camera look and empties the inventory.
void AOstrelPlayer::ResetForDeath()
{
	if (!HasAuthority())
	{
		return;
	}
	CurrentStamina = MaxStamina;
	CurrentSanity = MaxSanity;
	SanityFraction = 1.0f;
	PendingSanityLoss = 0.0f;
	bIsExhausted = false;
	bIsSprinting = false;
	bIsSwimming = false;
	bIsDiving = false;
	bIsWading = false;
	bSwimUpHeld = false;
	bCameraSubmerged = false;
	bUnderwaterEffectApplied = false;
	UnderwaterBlend = 0.0f;
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->MaxWalkSpeed = DefaultWalkSpeed;
		Movement->SetMovementMode(MOVE_Walking);
	}
	if (CameraComponent)
	{
		FPostProcessSettings& PostProcess = CameraComponent->PostProcessSettings;
		PostProcess.bOverride_ColorSaturation = true;
		PostProcess.ColorSaturation = CalmSaturation;
		PostProcess.bOverride_VignetteIntensity = true;
		PostProcess.VignetteIntensity = CalmVignette;
		PostProcess.bOverride_SceneFringeIntensity = true;
		PostProcess.SceneFringeIntensity = 0.0f;
		SetFilmGrain(PostProcess, CalmFilmGrain);
		// Switching these overrides off hands the values back to the scene, including the contrast
		// and gamma that the sanity effect may have left on.
		PostProcess.bOverride_ColorContrast = false;
		PostProcess.bOverride_ColorGamma = false;
		PostProcess.bOverride_ColorGain = false;
		PostProcess.bOverride_BloomIntensity = false;
		PostProcess.bOverride_DepthOfFieldFocalDistance = false;
		PostProcess.bOverride_DepthOfFieldFstop = false;
		PostProcess.bOverride_DepthOfFieldMinFstop = false;
		PostProcess.bOverride_MotionBlurAmount = false;
	}
	if (Inventory)
	{
		Inventory->ClearInventory();
	}
	UE_LOG(LogTemp, Verbose, TEXT("OstrelPlayer: ResetForDeath on %s"), *GetName());
}

// ---- Sprint ----

void AOstrelPlayer::HandleSprintPressed()
{
	if (!CanAcceptGameplayInput() || bIsCrouched)
	{
		return;
	}
	if (bIsExhausted && !IsChaseSprintForced() && !IsPoolroomsArchetype())
	{
		return;
	}
	if (HasAuthority())
	{
		BeginSprint();
		return;
	}
	bIsSprinting = true;
	UpdateMovementSpeed();
	ServerStartSprint();
}

void AOstrelPlayer::HandleSprintReleased()
{
	if (!CanAcceptGameplayInput())
	{
		bIsSprinting = false;
		return;
	}
	// Letting go of the key does nothing in a forced chase, so no stop is sent to the server
	// either.
	if (IsChaseSprintForced())
	{
		CurrentStamina = MaxStamina;
		bIsSprinting = true;
		bIsExhausted = false;
		UpdateMovementSpeed();
		return;
	}
	if (HasAuthority())
	{
		EndSprint();
		return;
	}
	bIsSprinting = false;
	UpdateMovementSpeed();
	ServerStopSprint();
}

void AOstrelPlayer::BeginSprint()
{
	if (!CanAcceptGameplayInput() || bIsCrouched)
	{
		return;
	}
	// In a forced chase and in the Poolrooms stamina doesn't limit the sprint, so it is refilled
	// instead of refusing the start.
	const bool bTireless = IsChaseSprintForced() || IsPoolroomsArchetype();
	if ((bIsExhausted || CurrentStamina <= 0.0f) && !bTireless)
	{
		return;
	}
	if (bTireless)
	{
		CurrentStamina = MaxStamina;
		bIsExhausted = false;
	}
	bIsSprinting = true;
	UpdateMovementSpeed();
}

void AOstrelPlayer::EndSprint()
{
	if (!CanAcceptGameplayInput())
	{
		bIsSprinting = false;
		return;
	}
	// The forced chase keeps the sprint flag as it stands and only refills stamina.
	if (IsChaseSprintForced())
	{
		CurrentStamina = MaxStamina;
		bIsExhausted = false;
	}
	else
	{
		bIsSprinting = false;
	}
	UpdateMovementSpeed();
}

void AOstrelPlayer::ServerStartSprint_Implementation()
{
	if (bIsExhausted && !IsChaseSprintForced() && !IsPoolroomsArchetype())
	{
		return;
	}
	BeginSprint();
}

void AOstrelPlayer::ServerStopSprint_Implementation()
{
	EndSprint();
}

// ---- Screen feedback ----

void AOstrelPlayer::UpdateStaminaPostProcess()
{
	if (!CameraComponent)
	{
		return;
	}
	FPostProcessSettings& PostProcess = CameraComponent->PostProcessSettings;
	PostProcess.bOverride_ColorSaturation = true;
	PostProcess.ColorSaturation = CalmSaturation;
	const float Fraction = FractionOf(CurrentStamina, MaxStamina);
	// Zero at 30 % stamina, one when empty.
	const float Strain = Fraction >= 0.3f ? 0.0f : 1.0f - Fraction * 3.3333333f;
	PostProcess.bOverride_VignetteIntensity = true;
	// At 15 % stamina the strain is 0.5, which gives a vignette of 0.8 + 0.35 = 1.15, a fringe of
	// 1.0 and a grain of 1.1 before the user setting.
	PostProcess.VignetteIntensity = CalmVignette + 0.7f * Strain;
	PostProcess.bOverride_SceneFringeIntensity = true;
	PostProcess.SceneFringeIntensity = 2.0f * Strain;
	SetFilmGrain(PostProcess, CalmFilmGrain + 0.8f * Strain);
}

// Writes the same saturation, vignette, fringe and grain fields as UpdateStaminaPostProcess, so
// the later call wins. Above the threshold it leaves them alone, and the stamina look stays
// visible.
void AOstrelPlayer::UpdateSanityPostProcess()
{
	if (!CameraComponent)
	{
		return;
	}
	FPostProcessSettings& PostProcess = CameraComponent->PostProcessSettings;
	if (IsChaseHallway())
	{
		SanityFraction = 1.0f;
		PostProcess.bOverride_ColorContrast = false;
		PostProcess.bOverride_ColorGamma = false;
		PostProcess.bOverride_ColorSaturation = true;
		PostProcess.ColorSaturation = CalmSaturation;
		return;
	}
	SanityFraction = FractionOf(CurrentSanity, MaxSanity);
	if (SanityFraction >= SanityEffectThreshold)
	{
		PostProcess.bOverride_ColorContrast = false;
		PostProcess.bOverride_ColorGamma = false;
		return;
	}
	const float Closeness = 1.0f - SanityFraction / SanityEffectThreshold;
	// Squaring makes the effect set in gently. With a threshold of 0.5 and a fraction of 0.25,
	// closeness is 0.5 and distortion 0.25, so saturation falls to 0.8 and the vignette rises to
	// 1.1.
	const float Distortion = Closeness * Closeness;
	const double Grey = 1.0 - 0.8 * Distortion;
	PostProcess.bOverride_ColorSaturation = true;
	PostProcess.ColorSaturation = FVector4(Grey, Grey, Grey, 1.0);
	PostProcess.bOverride_VignetteIntensity = true;
	PostProcess.VignetteIntensity = CalmVignette + 1.2f * Distortion;
	PostProcess.bOverride_SceneFringeIntensity = true;
	PostProcess.SceneFringeIntensity = 5.0f * Distortion;
	SetFilmGrain(PostProcess, CalmFilmGrain + 1.3f * Distortion);
	// Contrast and colour shift join in near the bottom. At zero sanity contrast swings between
	// 1.17 and 1.47 about every two seconds, and gamma is 0.94 red, 1.12 green and 0.9 blue.
	if (Closeness > 0.6f)
	{
		const UWorld* World = GetWorld();
		const double Time = World ? World->GetTimeSeconds() : 0.0;
		const double Contrast = 1.0 + 0.15 * std::sin(3.0 * Time) + 0.8 * (Closeness - 0.6);
		const double Gamma = 0.3 * (Closeness - 0.6);
		PostProcess.bOverride_ColorContrast = true;
		PostProcess.ColorContrast = FVector4(Contrast, Contrast, Contrast, 1.0);
		PostProcess.bOverride_ColorGamma = true;
		PostProcess.ColorGamma = FVector4(1.0 - 0.5 * Gamma, 1.0 + Gamma, 0.9, 1.0);
	}
}
