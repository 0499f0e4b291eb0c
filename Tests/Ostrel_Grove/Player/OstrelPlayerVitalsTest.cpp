// Stamina, sanity, sprint and the speed caps they give the movement component.

#include "Engine/Components/CameraComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

#include <functional>

namespace
{
// Checks how the pawn's stamina, sanity and speed rules feed one another by writing its fields
// directly, calling one update by hand and reading the result. The world is not ticked here, so a
// velocity or flag stays as a test left it and the seconds passed to an update are the only time
// that passes. Speed caps land on the movement component, while the strain of low vitals lands in
// the camera's post-process settings. With no theme set, the pawn runs at its unscaled speeds, so
// a test calls UseTheme just where threat class, archetype or sanity drain matters.
class OstrelPlayerVitalsTest : public FOstrelPlayerTest
{
public:
	// A standalone game takes the generator's current theme as the pawn's.
	UOstrelLevelTheme* UseTheme(int32 ThreatClass, EOstrelLevelArchetype Archetype = EOstrelLevelArchetype::Maze)
	{
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->ThreatClass = ThreatClass;
		Theme->LevelArchetype = Archetype;
		// Zero drain keeps sanity from moving on its own; a test that wants a drain sets it after
		// this call.
		Theme->BaseSanityDrainRate = 0.0f;
		Generator->CurrentTheme = Theme;
		return Theme;
	}

	UCharacterMovementComponent* Movement() const { return Pawn->GetCharacterMovement(); }
	// UpdateStamina reads this velocity to decide between draining and regenerating, so setting it
	// stands in for real movement.
	void Run(double Speed) { Movement()->Velocity = FVector(Speed, 0.0, 0.0); }
};

TEST_F(OstrelPlayerVitalsTest, SprintingEmptiesStaminaAndExhaustionEndsAtTwentyPercent)
{
	Pawn->bIsSprinting = true;
	Run(300.0);
	// 8 per second for a quarter second takes exactly the last 2.
	Pawn->CurrentStamina = 2.0f;
	Pawn->UpdateStamina(0.25f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 0.0f);
	EXPECT_TRUE(Pawn->bIsExhausted);
	EXPECT_FALSE(Pawn->bIsSprinting);
	EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeed, Pawn->LimpSpeed);

	// An exhausted pawn cannot start again until it has 20 stamina back (24 per second).
	Pawn->HandleSprintPressed();
	EXPECT_FALSE(Pawn->bIsSprinting);
	// 24 x 0.8 = 19.2, just short of the 20 that ends exhaustion.
	Pawn->UpdateStamina(0.8f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 19.2f);
	EXPECT_TRUE(Pawn->bIsExhausted);
	// The last 24 / 30 = 0.8 brings stamina to exactly 20, which shows that the limit itself
	// already clears the flag and restores the walk cap.
	Pawn->UpdateStamina(1.0f / 30.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 20.0f);
	EXPECT_FALSE(Pawn->bIsExhausted);
	EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeed, Pawn->DefaultWalkSpeed);
	Pawn->HandleSprintPressed();
	EXPECT_TRUE(Pawn->bIsSprinting);
	EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeed, Pawn->SprintSpeed);
}

TEST_F(OstrelPlayerVitalsTest, SprintingInPlaceRegeneratesAndKeepsTheFlag)
{
	// Draining needs both the sprint flag and a speed above a small limit. At speed 10 half a
	// second regenerates 24 x 0.5 = 12, from 50 to 62; at 11 it drains 8 x 0.5 = 4, down to 58.
	Pawn->bIsSprinting = true;
	Pawn->CurrentStamina = 50.0f;
	Run(10.0);
	Pawn->UpdateStamina(0.5f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 62.0f);
	// Standing still must not cancel the sprint, or a player holding the key would have to press
	// it again to run on.
	EXPECT_TRUE(Pawn->bIsSprinting);
	Run(11.0);
	Pawn->UpdateStamina(0.5f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 58.0f);
}

TEST_F(OstrelPlayerVitalsTest, EveryRuleThatChangesAVitalRecomputesTheCaps)
{
	const float Sprint = Pawn->SprintSpeed;
	const float Walk = Pawn->DefaultWalkSpeed;
	struct FCase
	{
		const char* Name;
		// Each change gets the pawn with both flags cleared, so a case about ending a sprint has
		// to set the sprint flag itself first.
		std::function<void(AOstrelPlayer&)> Change;
		float Expected;
	};
	const FCase Cases[] = {
		{"stamina update", [](AOstrelPlayer& P) { P.UpdateStamina(0.1f); }, Walk},
		{"sanity update", [](AOstrelPlayer& P) { P.UpdateSanity(0.1f); }, Walk},
		{"begin sprint", [](AOstrelPlayer& P) { P.BeginSprint(); }, Sprint},
		{"sprint key", [](AOstrelPlayer& P) { P.HandleSprintPressed(); }, Sprint},
		{"server start", [](AOstrelPlayer& P) { P.ServerStartSprint_Implementation(); }, Sprint},
		{"end sprint",
			[](AOstrelPlayer& P) {
				P.bIsSprinting = true;
				P.EndSprint();
			},
			Walk},
		{"sprint key released",
			[](AOstrelPlayer& P) {
				P.bIsSprinting = true;
				P.HandleSprintReleased();
			},
			Walk},
		{"replicated exhaustion",
			[](AOstrelPlayer& P) {
				P.bIsSprinting = true;
				P.bIsExhausted = true;
				P.OnRep_MovementVitals();
			},
			Pawn->LimpSpeed},
	};
	for (const FCase& Case : Cases)
	{
		// The cases share one pawn, and several leave it sprinting or exhausted, so the flags are
		// cleared before each one.
		Pawn->bIsSprinting = false;
		Pawn->bIsExhausted = false;
		// No rule yields -1, so a change that forgets to recompute the caps leaves it in place and
		// fails, even where the expected speed equals the old one.
		Movement()->MaxWalkSpeed = -1.0f;
		Movement()->MaxWalkSpeedCrouched = -1.0f;
		Case.Change(*Pawn);
		EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeed, Case.Expected) << Case.Name;
		// The crouched cap follows the same speed as the walking cap, so both have to be written
		// on each recompute.
		EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeedCrouched, Case.Expected) << Case.Name;
	}
}

TEST_F(OstrelPlayerVitalsTest, ThreatClassScalesTheCapsAndStaminaClampedToFive)
{
	// Each class takes 0.025 off the factor, with the class held to 0 through 5: class 3 gives 1 -
	// 3 x 0.025 = 0.925, class 7 counts as 5 and gives 0.875, and class -3 counts as 0 and gives
	// 1.
	const std::pair<int32, float> Cases[] = {{0, 1.0f}, {1, 0.975f}, {2, 0.95f}, {3, 0.925f}, {4, 0.9f}, {5, 0.875f}, {7, 0.875f}, {-3, 1.0f}};
	for (const auto& [Class, Factor] : Cases)
	{
		UseTheme(Class);
		Pawn->UpdateMovementSpeed();
		EXPECT_FLOAT_EQ(Pawn->GetThreatClassSpeedMultiplier(), Factor) << Class;
		EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeed, 300.0f * Factor) << Class;
	}
	// Class 7 drains as class 5: (1 + 5 x 0.12) x 8 per second.
	UseTheme(7);
	Pawn->bIsSprinting = true;
	Run(300.0);
	Pawn->UpdateStamina(1.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 100.0f - 12.8f);
	// and regenerates at 1 - 5 x 0.07.
	Pawn->bIsSprinting = false;
	// Half a second returns 24 x 0.65 x 0.5 = 7.8, so stamina ends at 95, below the maximum of 100
	// where a clamp would hide the rate.
	Pawn->UpdateStamina(0.5f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 100.0f - 12.8f + 0.65f * 12.0f);
}

TEST_F(OstrelPlayerVitalsTest, LowSanitySlowsFromTheThreshold)
{
	struct FCase
	{
		// The threshold is a fraction of full sanity, while Sanity is in points out of 100: 0.7
		// means 70 points.
		float Threshold;
		float Sanity;
		float Factor;
	};
	// Below the threshold the factor falls in a straight line from 1 to 0.55 at zero sanity. With
	// threshold 0.7, 35 points are halfway down, giving 0.775 and a walk cap of 232.5. At exactly
	// 70 points nothing slows yet, and a threshold of 0 turns the slowdown off even at zero
	// sanity.
	const FCase Cases[] = {
		{0.7f, 80.0f, 1.0f},
		{0.7f, 70.0f, 1.0f},
		{0.7f, 35.0f, 1.0f + 0.5f * (0.55f - 1.0f)},
		{0.7f, 0.0f, 0.55f},
		{0.0f, 0.0f, 1.0f},
		// The divisor never falls below 0.01.
		{0.005f, 0.25f, 1.0f + (1.0f - 0.25f) * (0.55f - 1.0f)},
	};
	for (const FCase& Case : Cases)
	{
		Pawn->SanityEffectThreshold = Case.Threshold;
		Pawn->CurrentSanity = Case.Sanity;
		// A step of zero seconds leaves sanity as set but still recomputes the caps.
		Pawn->UpdateSanity(0.0f);
		EXPECT_NEAR(Pawn->GetSanitySpeedMultiplier(), Case.Factor, 1e-5f) << Case.Threshold << " " << Case.Sanity;
		EXPECT_NEAR(Movement()->MaxWalkSpeed, 300.0f * Case.Factor, 1e-3f);
	}
	// The pool halls and chase hallways are calm.
	UseTheme(0, EOstrelLevelArchetype::Poolrooms);
	// Sanity is still 0.25 from the last case, so the factor of 1 comes from the archetype alone.
	EXPECT_FLOAT_EQ(Pawn->GetSanitySpeedMultiplier(), 1.0f);
}

TEST_F(OstrelPlayerVitalsTest, APendingLossIsARateAppliedOnceAndAClosedGateDiscardsIt)
{
	UOstrelLevelTheme* Theme = UseTheme(1);
	Theme->BaseSanityDrainRate = 0.5f;
	Pawn->CurrentSanity = 50.0f;
	// Losses reported before an update add up, here to 6 + 4 = 10 per second, and the update then
	// scales the sum by its time step: 50 - 8.5 x 0.1 = 49.15.
	Pawn->AddPendingSanityLoss(6.0f);
	Pawn->AddPendingSanityLoss(4.0f);
	Pawn->UpdateSanity(0.1f);
	// Regeneration 2, drain 0.5 and loss 10 per second over 0.1 s.
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 50.0f + (2.0f - 10.5f) * 0.1f);
	EXPECT_FLOAT_EQ(Pawn->GetSanityPercent(), Pawn->CurrentSanity / 100.0f);
	EXPECT_FLOAT_EQ(Pawn->PendingSanityLoss, 0.0f);

	Pawn->AddPendingSanityLoss(100.0f);
	// Without a movement mode the sanity update is gated: it neither regenerates nor drains. The
	// pending loss must still be cleared, or it would strike in one go when the pawn can move
	// again.
	Movement()->DisableMovement();
	const float Before = Pawn->CurrentSanity;
	Pawn->UpdateSanity(0.1f);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, Before);
	EXPECT_FLOAT_EQ(Pawn->PendingSanityLoss, 0.0f);
}

TEST_F(OstrelPlayerVitalsTest, InThePoolHallsAnExhaustedPawnSprintsOnAFullTank)
{
	UseTheme(3, EOstrelLevelArchetype::Poolrooms);
	Pawn->bIsExhausted = true;
	Pawn->CurrentStamina = 0.0f;
	Pawn->CurrentSanity = 10.0f;
	// Elsewhere an exhausted pawn is refused a sprint; here the key press itself clears the
	// exhaustion and fills the stamina.
	Pawn->HandleSprintPressed();
	EXPECT_TRUE(Pawn->bIsSprinting);
	EXPECT_FALSE(Pawn->bIsExhausted);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 100.0f);
	Run(500.0);
	// Five seconds of sprinting would cost at least 40 stamina elsewhere. Sanity likewise goes
	// from 10 to full in one second, far faster than ordinary regeneration.
	Pawn->UpdateStamina(5.0f);
	Pawn->UpdateSanity(1.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 100.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 100.0f);
	EXPECT_FLOAT_EQ(Pawn->GetSanityPercent(), 1.0f);
}

TEST_F(OstrelPlayerVitalsTest, StancesAndWaterPickTheBaseSpeed)
{
	// Writing the flags does not touch the caps, so each step below calls UpdateMovementSpeed
	// before it reads them.
	Pawn->bIsSwimming = true;
	Pawn->bIsSprinting = true;
	Pawn->SwimSprintMultiplier = 3.0f;
	Pawn->UpdateMovementSpeed();
	EXPECT_FLOAT_EQ(Movement()->MaxFlySpeed, 360.0f) << "the swim sprint factor is at most 2";
	// Exhaustion takes away the swim sprint factor although the sprint flag is still set, leaving
	// the plain 180.
	Pawn->bIsExhausted = true;
	Pawn->UpdateMovementSpeed();
	EXPECT_FLOAT_EQ(Movement()->MaxFlySpeed, 180.0f);
	Pawn->bIsSwimming = false;
	Pawn->bIsExhausted = false;
	Pawn->bIsWading = true;
	Pawn->UpdateMovementSpeed();
	EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeed, 350.0f);
	EXPECT_FLOAT_EQ(Movement()->MaxFlySpeed, Pawn->SwimSpeed) << "out of the water the fly cap is the swim speed";
	Pawn->bIsSprinting = false;
	Pawn->UpdateMovementSpeed();
	EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeed, 250.0f);
	// Wading is still set, yet the crouched stance decides the speed; prone then overrides
	// crouched and lowers the cap from 135 to 65.
	Pawn->bIsCrouched = true;
	Pawn->bIsExhausted = true;
	Pawn->UpdateMovementSpeed();
	EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeedCrouched, 135.0f);
	Pawn->bIsProne = true;
	Pawn->UpdateMovementSpeed();
	EXPECT_FLOAT_EQ(Movement()->MaxWalkSpeedCrouched, 65.0f);
	// A crouched pawn cannot start a sprint.
	Pawn->bIsExhausted = false;
	Pawn->HandleSprintPressed();
	EXPECT_FALSE(Pawn->bIsSprinting);
}

TEST_F(OstrelPlayerVitalsTest, ANewLifeRestoresVitalsWaterAndACalmScreen)
{
	Pawn->CurrentStamina = 3.0f;
	Pawn->CurrentSanity = 3.0f;
	Pawn->bIsExhausted = true;
	Pawn->bIsSwimming = true;
	Pawn->bIsWading = true;
	Pawn->bIsDiving = true;
	Movement()->SetMovementMode(MOVE_Flying);
	// Both effects are written to the camera first, so the reset has something to undo. Stamina 3
	// is a tenth of the 30 where strain begins, hence a strain of 0.9.
	Pawn->UpdateStaminaPostProcess();
	Pawn->UpdateSanityPostProcess();
	// A reference, so the checks after ResetForDeath read the live settings and show that the
	// reset refreshes the screen itself.
	const FPostProcessSettings& PostProcess = Pawn->CameraComponent->PostProcessSettings;
	EXPECT_GT(PostProcess.VignetteIntensity, 0.8f);
	EXPECT_TRUE(PostProcess.bOverride_ColorContrast) << "sanity this low pulses the image";

	Pawn->ResetForDeath();
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, 100.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 100.0f);
	EXPECT_FALSE(Pawn->bIsExhausted || Pawn->bIsSwimming || Pawn->bIsWading || Pawn->bIsDiving);
	EXPECT_EQ(Movement()->MovementMode, MOVE_Walking);
	EXPECT_FLOAT_EQ(PostProcess.VignetteIntensity, 0.8f);
	EXPECT_FLOAT_EQ(PostProcess.SceneFringeIntensity, 0.0f);
	EXPECT_FALSE(PostProcess.bOverride_ColorContrast || PostProcess.bOverride_ColorGamma);
	EXPECT_EQ(PostProcess.ColorSaturation, FVector4(1.0, 0.95, 0.8, 1.0));
}

TEST_F(OstrelPlayerVitalsTest, TheStaminaScreenStrainsBelowThirtyPercent)
{
	const FPostProcessSettings& PostProcess = Pawn->CameraComponent->PostProcessSettings;
	// Strain is 1 - stamina / 30, held at 0 from 30 upwards. At 15 it is 0.5, which gives a
	// vignette of 0.8 + 0.35 = 1.15 and a fringe of 1.
	const std::pair<float, float> Cases[] = {{100.0f, 0.0f}, {30.0f, 0.0f}, {15.0f, 0.5f}, {0.0f, 1.0f}};
	for (const auto& [Stamina, Strain] : Cases)
	{
		Pawn->CurrentStamina = Stamina;
		Pawn->UpdateStaminaPostProcess();
		EXPECT_NEAR(PostProcess.VignetteIntensity, 0.8f + 0.7f * Strain, 1e-4f) << Stamina;
		EXPECT_NEAR(PostProcess.SceneFringeIntensity, 2.0f * Strain, 1e-4f) << Stamina;
	}
	// The last case left stamina at 0, so the player's choice must switch the grain off even at
	// full strain, from the next update on.
	Settings->bFilmGrainEnabled = false;
	Pawn->UpdateStaminaPostProcess();
	EXPECT_FALSE(PostProcess.bOverride_FilmGrainIntensity);
	EXPECT_FLOAT_EQ(PostProcess.FilmGrainIntensity, 0.0f);
	Settings->bFilmGrainEnabled = true;
}
} // namespace
