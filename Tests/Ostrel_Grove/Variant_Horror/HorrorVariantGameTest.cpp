// The horror sample started from its map: Shift sprints the character until its meter runs dry, the empty meter
// slows it until refilled, and its head lamp shines from the camera.

#include "Ostrel_Grove/Framework/VariantGameTest.h"

#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Variant_Horror/HorrorCharacter.h"

namespace
{
// Plays the horror map through key presses and running game time, reading the possessed
// character's meter and speed limit as it goes from full to exhausted and back to full.
class HorrorVariantGameTest : public FVariantGameTest
{
};

TEST_F(HorrorVariantGameTest, SprintDrainsTheMeterWhichRefillsAfterwards)
{
	StartGame(TEXT("/Game/Variant_Horror/Maps/Lvl_Horror"));
	AHorrorCharacter* Character = Cast<AHorrorCharacter>(Controller->GetPawn());
	ASSERT_NE(Character, nullptr);
	ASSERT_NE(Character->GetSpotLight(), nullptr);
	EXPECT_TRUE(Character->GetSpotLight()->IsVisible()) << "the head lamp is on";
	Run(0.5);
	const float Full = Character->GetSprintMeterSeconds();
	EXPECT_NEAR(Full, Character->SprintTime, 1e-3f);

	Key(EKeys::W, IE_Pressed);
	Key(EKeys::LeftShift, IE_Pressed);
	Run(1.0);
	EXPECT_TRUE(Character->IsSprintHeld());
	// Half a second of drain is asked of one second's run, as the meter does not drain until the
	// character is faster than walking.
	EXPECT_LT(Character->GetSprintMeterSeconds(), Full - 0.5f) << "sprinting drains the meter";
	EXPECT_NEAR(Character->GetCharacterMovement()->MaxWalkSpeed, Character->SprintSpeed, 1e-3);
	// With the second above, sprint is held for longer than a full meter lasts.
	Run(Character->SprintTime);
	EXPECT_TRUE(Character->IsSprintExhausted()) << "held long enough, the meter runs dry";
	EXPECT_NEAR(Character->GetCharacterMovement()->MaxWalkSpeed, Character->RecoveringWalkSpeed, 1e-3);
	Key(EKeys::LeftShift, IE_Released);
	Key(EKeys::W, IE_Released);

	// This need not be zero, since the refill may already have begun while the keys were held.
	const float Emptied = Character->GetSprintMeterSeconds();
	Run(1.0);
	EXPECT_GT(Character->GetSprintMeterSeconds(), Emptied) << "resting refills it";
	Run(Character->SprintTime + Character->RecoveryTime + 1.0);
	EXPECT_FALSE(Character->IsSprintExhausted());
	EXPECT_NEAR(Character->GetSprintMeterSeconds(), Full, 1e-3f);
	EXPECT_NEAR(Character->GetCharacterMovement()->MaxWalkSpeed, Character->WalkSpeed, 1e-3);
}
} // namespace
