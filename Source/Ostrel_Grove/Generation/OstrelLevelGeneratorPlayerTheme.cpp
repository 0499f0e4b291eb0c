// What a level's theme sets on each player pawn: the flashlight's behaviour and the feel of the floor.
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
// Copies the look of a level theme onto one player pawn, in two independent passes: one for the
// flashlight, one for movement over the floor. WritePlayerThemeState and RegisterPlayerPawn call
// both passes in turn, and a newly registered pawn can get them twice in a row. The values are
// therefore assigned outright, not accumulated. A pawn that is not an AOstrelPlayer, or a null
// theme, leaves everything as it was.
constexpr float MinFlashlightIntensity = 180.0f;
constexpr float MaxFlashlightIntensity = 420.0f;
constexpr float BaseWalkSpeed = 300.0f;

// The beam every working flashlight has.
void ShapeFlashlight(USpotLightComponent& Light, float Intensity)
{
	Light.SetRelativeLocation(FVector(125.0, 0.0, -26.0));
	Light.LightFalloffExponent = 5.0f;
	Light.SetIntensity(Intensity);
	Light.AttenuationRadius = 1250.0f;
	Light.InnerConeAngle = 6.0f;
	Light.OuterConeAngle = 22.0f;
}
} // namespace

void AOstrelLevelGenerator::ApplyThemeFlashlightSettings(APawn* Pawn, const UOstrelLevelTheme* Theme)
{
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	if (!Player || !Theme)
	{
		return;
	}
	// Written before the switch, so the Disabled mode stores them too. A theme value of 1000
	// becomes 420, and 50 becomes 180.
	Player->BaseFlashlightIntensity = FMath::Clamp(Theme->FlashlightIntensity, MinFlashlightIntensity, MaxFlashlightIntensity);
	Player->FlickerMinBrightness = Theme->FlashlightFlickerMinBrightness;
	Player->FlickerDuration = Theme->FlashlightFlickerDuration;
	USpotLightComponent* Light = Player->FlashlightComponent;
	switch (Theme->FlashlightMode)
	{
	case EFlashlightMode::Normal:
		Player->bFlashlightDisabledByTheme = false;
		Player->SetFlickerEnabled(false);
		if (Light)
		{
			ShapeFlashlight(*Light, Player->BaseFlashlightIntensity);
			// Disabled hides the light, so Normal has to set the visibility again, following the
			// player's own switch.
			Light->SetVisibility(Player->IsFlashlightOn(), true);
		}
		UE_LOG(LogTemp, Verbose, TEXT("Flashlight: Normal mode for %s, intensity %.1f"), *Player->GetName(), Player->BaseFlashlightIntensity);
		break;
	case EFlashlightMode::Flicker:
		Player->bFlashlightDisabledByTheme = false;
		// The interval range is stored before flickering is switched on, so the new range is in
		// place by then.
		Player->FlickerIntervalMin = Theme->FlashlightFlickerMinInterval;
		Player->FlickerIntervalMax = Theme->FlashlightFlickerMaxInterval;
		Player->SetFlickerEnabled(true);
		if (Light)
		{
			ShapeFlashlight(*Light, Player->BaseFlashlightIntensity);
		}
		UE_LOG(LogTemp, Verbose, TEXT("Flashlight: Flicker mode for %s, interval %.1f-%.1f"), *Player->GetName(), Player->FlickerIntervalMin,
			Player->FlickerIntervalMax);
		break;
	case EFlashlightMode::Disabled:
		Player->bFlashlightDisabledByTheme = true;
		Player->SetFlickerEnabled(false);
		// Nothing in these two passes sets this flag again, so leaving a Disabled level does not
		// by itself switch the flashlight on.
		Player->bFlashlightOn = false;
		if (Light)
		{
			Light->SetVisibility(false, true);
		}
		UE_LOG(LogTemp, Verbose, TEXT("Flashlight: Disabled for %s"), *Player->GetName());
		break;
	default:
		break;
	}
}

void AOstrelLevelGenerator::ApplyFloorCameraBob(APawn* Pawn, const UOstrelLevelTheme* Theme)
{
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	// Movement is null when the cast fails, so the one test below covers Player as well.
	UCharacterMovementComponent* Movement = Player ? Player->GetCharacterMovement() : nullptr;
	if (!Movement || !Theme)
	{
		return;
	}
	Movement->GroundFriction = Theme->FloorGroundFriction;
	Movement->BrakingDecelerationWalking = Theme->FloorBrakingDeceleration;
	// Starts from the constant, not from the current speed, so applying a theme twice does not
	// compound: a multiplier of 0.8 gives 240 both times, not 192.
	Player->DefaultWalkSpeed = BaseWalkSpeed * Theme->FloorWalkSpeedMultiplier;
	// A sprinting, wading or exhausted pawn keeps the cap of that state.
	if (!Player->bIsSprinting && !Player->bIsWading && !Player->bIsExhausted)
	{
		Movement->MaxWalkSpeed = Player->DefaultWalkSpeed;
	}
	Player->CameraBobAmplitude = Theme->FloorCameraBobAmplitude;
	Player->CameraBobFrequency = Theme->FloorCameraBobFrequency;
	Player->FootstepInterval = Theme->FloorFootstepInterval;
	UE_LOG(LogTemp, Verbose, TEXT("FloorFeel: %s - Friction=%.1f, Braking=%.0f, SpeedMult=%.2f, Bob=%.1f/%.1f, StepInterval=%.0f"), *Player->GetName(),
		Theme->FloorGroundFriction, Theme->FloorBrakingDeceleration, Theme->FloorWalkSpeedMultiplier, Theme->FloorCameraBobAmplitude,
		Theme->FloorCameraBobFrequency, Theme->FloorFootstepInterval);
}
