// The survivor's own sounds: wet and dry footsteps, the water's sound choice and the breath of sprinting.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <cmath>

namespace
{
// A pawn slower than 5 units a second makes no steps.
constexpr double StepSpeedSquared = 25.0;
constexpr float SwimStepVolume = 0.65f;
constexpr float MaxWaterVolume = 2.0f;
// Steps at or below this volume are not played at all.
constexpr float AudibleVolume = 0.001f;
constexpr float ExhaustedBreathVolume = 1.0f;
constexpr float RecoveredBreathVolume = 0.8f;
constexpr float SprintBreathVolume = 0.6f;

// Null for a missing theme and for one without water, so callers need a single check.
const UOstrelLevelTheme* WaterTheme(const AOstrelPlayer& Player)
{
	const UOstrelLevelTheme* Theme = Player.GetCurrentLevelTheme();
	return Theme && Theme->bSpawnWater ? Theme : nullptr;
}

// A random variant other than the previous one when there is a choice.
int32 PickVariant(int32 NumVariants, int32 Previous)
{
	if (NumVariants > 1 && Previous >= 0 && Previous < NumVariants)
	{
		// Drawing from one fewer and stepping over the previous index keeps the odds equal. With 4
		// variants and a previous index of 1, the draws 0, 1 and 2 become 0, 2 and 3.
		const int32 Index = FMath::RandRange(0, NumVariants - 2);
		return Index >= Previous ? Index + 1 : Index;
	}
	return FMath::RandRange(0, NumVariants - 1);
}
} // namespace

// Goes from the theme's specific sounds to its general ones and ends with the player's own
// defaults. It also remembers the last variant, so each wet step changes what the next can pick.
USoundBase* AOstrelPlayer::SelectWaterSound(bool bSplash, bool bShallow)
{
	const UOstrelLevelTheme* Theme = WaterTheme(*this);
	if (!Theme)
	{
		return nullptr;
	}
	if (bSplash && bShallow)
	{
		if (USoundBase* Shallow = Theme->ShallowWaterSplashSound.LoadSynchronous())
		{
			return Shallow;
		}
		// A shallow splash without its own sound sounds like a wet step.
		bSplash = false;
	}
	if (!bSplash && !Theme->WaterFootstepVariants.IsEmpty())
	{
		// The list is known not to be empty here, which PickVariant relies on. If the chosen
		// variant fails to load, the theme's single footstep sound is tried next.
		LastWaterSoundIndex = PickVariant(Theme->WaterFootstepVariants.Num(), LastWaterSoundIndex);
		if (USoundBase* Variant = Theme->WaterFootstepVariants[LastWaterSoundIndex].LoadSynchronous())
		{
			return Variant;
		}
	}
	if (USoundBase* ThemeSound = (bSplash ? Theme->WaterSplashSound : Theme->WaterFootstepSound).LoadSynchronous())
	{
		return ThemeSound;
	}
	return bSplash ? DeepWaterSplashSound.Get() : WaterSplashSound.Get();
}

float AOstrelPlayer::GetWaterSoundVolume(bool bSplash, bool bShallow) const
{
	const UOstrelLevelTheme* Theme = WaterTheme(*this);
	if (!Theme)
	{
		return 0.0f;
	}
	const float Volume = !bSplash ? Theme->WaterFootstepVolume : bShallow ? Theme->ShallowWaterSplashVolume : Theme->WaterSplashVolume;
	// A theme value that is not finite is treated as silence, because a clamp can't be trusted to
	// remove a NaN.
	return std::isfinite(Volume) ? FMath::Clamp(Volume, 0.0f, MaxWaterVolume) : 0.0f;
}

void AOstrelPlayer::UpdateFootsteps()
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	const FVector Location = GetActorLocation();
	const FVector Step = Location - LastFootstepLocation;
	// Stored before any return, so ground covered in the air or while standing counts as nothing
	// instead of arriving as one large step later.
	LastFootstepLocation = Location;
	if (!Movement || !std::isfinite(FootstepInterval) || FootstepInterval <= 0.0f)
	{
		return;
	}
	const bool bCounts = (Movement->IsMovingOnGround() || bIsSwimming) && Movement->Velocity.SizeSquared() > StepSpeedSquared;
	if (!bCounts)
	{
		return;
	}
	const double Distance = bIsSwimming ? Step.Size() : Step.Size2D();
	// Distance builds up across frames, which ties the steps to ground covered and not to frame
	// rate.
	FootstepDistance += static_cast<float>(std::isfinite(Distance) ? Distance : 0.0);
	if (FootstepDistance < FootstepInterval)
	{
		return;
	}
	// Keeps the overshoot: with an interval of 150, a distance of 340 plays one step and leaves 40
	// towards the next.
	FootstepDistance = std::fmod(FootstepDistance, FootstepInterval);

	if (bIsWading || bIsSwimming)
	{
		USoundBase* Sound = SelectWaterSound(false, false);
		const float Volume = GetWaterSoundVolume(false, false) * (bIsSwimming ? SwimStepVolume : 1.0f);
		Sound = Sound ? Sound : FootstepSound.Get();
		// The counter rises only when the audio system returns a spawned sound, so silent or
		// refused steps are not counted.
		if (Sound && Volume > AudibleVolume &&
			UOstrelAudioSubsystem::SpawnEffectAtLocation(this, Sound, Location, FRotator::ZeroRotator, Volume, 1.0f, 0.0f, nullptr))
		{
			++NumWaterFootsteps;
		}
		return;
	}
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	// The generator's floor sound brings its own volume, while the default step plays at full
	// volume.
	USoundBase* Floor = IsValid(Generator) ? Generator->FloorFootstepSound.Get() : nullptr;
	USoundBase* Sound = Floor ? Floor : FootstepSound.Get();
	const float Volume = Floor ? Generator->ThemeCache.FloorFootstepVolume : 1.0f;
	if (Sound && Volume > AudibleVolume)
	{
		UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, Location, Volume, 1.0f);
	}
}

// Compares exhaustion with the previous call's value, so the gasp and the recovery sound each play
// once per change.
void AOstrelPlayer::UpdateBreathingCues(float DeltaSeconds)
{
	const auto Breathe = [this](USoundBase* Sound, float Volume) {
		if (Sound)
		{
			UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, GetActorLocation(), Volume, 1.0f);
		}
	};
	if (bIsExhausted && !bWasExhaustedLastFrame)
	{
		Breathe(ExhaustedBreathingSound, ExhaustedBreathVolume);
	}
	else if (!bIsExhausted && bWasExhaustedLastFrame)
	{
		Breathe(StaminaRecoveredSound, RecoveredBreathVolume);
	}
	if (bIsSprinting && !bIsExhausted)
	{
		// The first sprint breath comes after one full interval. Stopping or becoming exhausted
		// resets the timer, so short bursts stay quiet.
		SprintBreathTimer += DeltaSeconds;
		if (SprintBreathTimer >= SprintBreathInterval)
		{
			SprintBreathTimer = 0.0f;
			Breathe(SprintBreathingSound, SprintBreathVolume);
		}
	}
	else
	{
		SprintBreathTimer = 0.0f;
	}
	// Must stay last, since the checks above need the old value.
	bWasExhaustedLastFrame = bIsExhausted;
}
