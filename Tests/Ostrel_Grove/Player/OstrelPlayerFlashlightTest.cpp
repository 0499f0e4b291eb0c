// The flashlight: the theme's modes and intensity, toggles through the gate, the flicker, and the lamp kept out of
// walls; and the theme's floor feel.

#include "Engine/Components/SpotLightComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

namespace
{
// Applies small themes to the survivor through the generator and checks what they do to the lamp
// and to walking. MakeTheme sets the flashlight mode and intensity; a test adds flicker or floor
// values before it hands the theme over. The lamp's state is followed through the pawn's flag, the
// component's visibility and its intensity, which have to stay in step. The flicker test lets time
// pass in small ticks, while the others check straight after the call.
class OstrelPlayerFlashlightTest : public FOstrelPlayerTest
{
public:
	UOstrelLevelTheme* MakeTheme(EFlashlightMode Mode, float Intensity = 420.0f)
	{
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->FlashlightMode = Mode;
		Theme->FlashlightIntensity = Intensity;
		return Theme;
	}
};

TEST_F(OstrelPlayerFlashlightTest, TheThemeIntensityIsKeptBetween180And420)
{
	// Pairs of theme intensity and result: 1000 is cut to 420, 50 and 100 are raised to 180, and
	// 300 passes unchanged.
	const std::pair<float, float> Cases[] = {{1000.0f, 420.0f}, {50.0f, 180.0f}, {100.0f, 180.0f}, {300.0f, 300.0f}};
	for (const auto& [ThemeIntensity, Expected] : Cases)
	{
		Generator->ApplyThemeFlashlightSettings(Pawn, MakeTheme(EFlashlightMode::Normal, ThemeIntensity));
		EXPECT_FLOAT_EQ(Pawn->BaseFlashlightIntensity, Expected) << ThemeIntensity;
		EXPECT_FLOAT_EQ(Pawn->FlashlightComponent->Intensity, Expected) << ThemeIntensity;
	}
}

TEST_F(OstrelPlayerFlashlightTest, ADisabledThemeTurnsTheLightOffAndRefusesToggles)
{
	Pawn->ToggleFlashlight();
	ASSERT_TRUE(Pawn->bFlashlightOn);
	EXPECT_TRUE(Pawn->FlashlightComponent->IsVisible());
	Generator->ApplyThemeFlashlightSettings(Pawn, MakeTheme(EFlashlightMode::Disabled));
	EXPECT_TRUE(Pawn->bFlashlightDisabledByTheme);
	EXPECT_FALSE(Pawn->bFlashlightOn);
	EXPECT_FALSE(Pawn->FlashlightComponent->IsVisible());
	Pawn->ToggleFlashlight();
	// The server's handlers are called directly as well, because a request from a client arrives
	// there without passing the local toggle.
	Pawn->ServerSetFlashlightState_Implementation(true);
	Pawn->ServerToggleFlashlight_Implementation();
	EXPECT_FALSE(Pawn->bFlashlightOn);
	EXPECT_FALSE(Pawn->FlashlightComponent->IsVisible());

	// A normal theme gives the light back, still off until the player turns it on.
	Generator->ApplyThemeFlashlightSettings(Pawn, MakeTheme(EFlashlightMode::Normal));
	EXPECT_FALSE(Pawn->bFlashlightDisabledByTheme);
	EXPECT_FALSE(Pawn->bFlashlightOn);
	Pawn->ToggleFlashlight();
	EXPECT_TRUE(Pawn->bFlashlightOn);
	Pawn->ToggleFlashlight();
	EXPECT_FALSE(Pawn->FlashlightComponent->IsVisible());
}

TEST_F(OstrelPlayerFlashlightTest, AFlickeringThemeDimsAndRestoresOnAPeriod)
{
	UOstrelLevelTheme* Theme = MakeTheme(EFlashlightMode::Flicker, 400.0f);
	// Equal minimum and maximum leave no room for chance, so the dimming falls at a known time.
	Theme->FlashlightFlickerMinInterval = 0.5f;
	Theme->FlashlightFlickerMaxInterval = 0.5f;
	Theme->FlashlightFlickerDuration = 0.2f;
	Theme->FlashlightFlickerMinBrightness = 0.25f;
	Generator->ApplyThemeFlashlightSettings(Pawn, Theme);
	EXPECT_FALSE(Pawn->FlashlightComponent->IsVisible()) << "a flicker theme does not turn the light on";
	Pawn->ToggleFlashlight();
	const float Step = 0.05f;
	auto Advance = [&](float Seconds) {
		// The small allowance absorbs rounding in the sum, so 0.45 s takes nine ticks and not ten.
		for (float Done = 0.0f; Done < Seconds - 1e-4f; Done += Step)
		{
			Tick(Step);
		}
	};
	Advance(0.45f);
	EXPECT_FLOAT_EQ(Pawn->FlashlightComponent->Intensity, 400.0f);
	Advance(0.1f);
	// At 0.55 s the wait of 0.5 s is over, and the light is at a quarter of 400. The dimming lasts
	// 0.2 s, so at 0.75 s the full intensity is back.
	EXPECT_FLOAT_EQ(Pawn->FlashlightComponent->Intensity, 100.0f);
	Advance(0.2f);
	EXPECT_FLOAT_EQ(Pawn->FlashlightComponent->Intensity, 400.0f);
	// Turning it off ends the chain at full intensity.
	Advance(0.45f);
	Pawn->ToggleFlashlight();
	EXPECT_FLOAT_EQ(Pawn->FlashlightComponent->Intensity, 400.0f);
	EXPECT_FALSE(Pawn->bFlickerDimmed);
}

TEST_F(OstrelPlayerFlashlightTest, AWallBetweenEyeAndLensPutsTheLightTwoUnitsInFrontOfIt)
{
	AActor* Wall = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	UBoxComponent* Box = NewObject<UBoxComponent>(Wall);
	Box->SetBoxExtent(FVector(5.0, 200.0, 200.0));
	Wall->SetRootComponent(Box);
	// The centre is at 505 with a half thickness of 5, which puts the near face at 500.
	Box->SetWorldLocation(FVector(505.0, 0.0, 150.0));
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Box->RegisterComponent();
	// The wall's face is at X = 500; the sphere of radius 3 stops at 497.
	Pawn->PlaceFlashlightAtLens(FVector(450.0, 0.0, 150.0), FVector(520.0, 0.0, 150.0));
	// The sweep stops at 497, and the light is drawn back 2 more, to 495, so that it does not
	// shine from inside the wall.
	EXPECT_NEAR(Pawn->FlashlightComponent->GetComponentLocation().X, 495.0, 0.05);
	Pawn->PlaceFlashlightAtLens(FVector(300.0, 0.0, 150.0), FVector(320.0, 0.0, 150.0));
	EXPECT_NEAR(Pawn->FlashlightComponent->GetComponentLocation().X, 320.0, 1e-6) << "a free lens holds the light";
}

TEST_F(OstrelPlayerFlashlightTest, TheFloorFeelLeavesTheCapOfASprintAlone)
{
	UOstrelLevelTheme* Theme = MakeTheme(EFlashlightMode::Normal);
	Theme->FloorWalkSpeedMultiplier = 0.5f;
	Theme->FloorGroundFriction = 2.0f;
	Theme->FloorCameraBobAmplitude = 1.5f;
	UCharacterMovementComponent* Movement = Pawn->GetCharacterMovement();
	Pawn->bIsSprinting = true;
	Movement->MaxWalkSpeed = 500.0f;
	Generator->ApplyFloorCameraBob(Pawn, Theme);
	// The walking speed of 300 is halved even during a sprint, while the sprint's own cap of 500
	// stays until the sprint ends.
	EXPECT_FLOAT_EQ(Pawn->DefaultWalkSpeed, 150.0f);
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, 500.0f);
	EXPECT_FLOAT_EQ(Movement->GroundFriction, 2.0f);
	EXPECT_FLOAT_EQ(Pawn->CameraBobAmplitude, 1.5f);
	Pawn->bIsSprinting = false;
	Generator->ApplyFloorCameraBob(Pawn, Theme);
	// Applying the theme a second time gives 150 again and not 75, so the multiplier works on the
	// base speed and does not build up.
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, 150.0f);
	// Not a survivor: untouched.
	Generator->ApplyFloorCameraBob(nullptr, Theme);
	Generator->ApplyThemeFlashlightSettings(nullptr, Theme);
}
} // namespace
