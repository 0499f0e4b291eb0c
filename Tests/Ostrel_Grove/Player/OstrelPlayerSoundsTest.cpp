// The survivor's sounds: the water's sound choice and volumes, footsteps, the splash detector, breathing and the
// flashlight's click.

#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/WorldSettings.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

#include <cmath>

namespace
{
// Drives the pawn's sound methods by hand and reads the result from the audio components that
// appear on the world settings actor. SetUp puts the pawn in a theme with water at height 500. A
// test then sets fields of the theme or pawn, calls an update such as UpdateFootsteps, and checks
// which wave played and how loudly. No test here ticks the world, so time passes only as the delta
// handed to a method.
class OstrelPlayerSoundsTest : public FOstrelPlayerTest
{
public:
	void SetUp() override
	{
		// The base fixture goes first, since the lines below already use its Generator and Pawn.
		FOstrelPlayerTest::SetUp();
		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelName = FText::FromString(TEXT("Level 0"));
		Theme->bSpawnWater = true;
		Theme->WaterHeight = 500.0f;
		Generator->CurrentTheme = Theme;
		// Tests later edit this same Theme object without repeating the call, so their
		// expectations hold only while the pawn reads the water fields afresh.
		Generator->UpdatePlayerThemeState(Pawn, Theme, Pawn->GetActorLocation());
		Movement = Pawn->GetCharacterMovement();
	}

	// Each call makes a separate object, so comparing pointers is enough to tell which sound was
	// chosen.
	USoundWave* Sound(float Duration = 0.5f)
	{
		USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
		Wave->Duration = Duration;
		return Wave;
	}

	// The one-shot sounds started so far, oldest first.
	TArray<UAudioComponent*> Played() const
	{
		// One-shot sounds are found as components of the world settings actor, not of the pawn, so
		// a sound attached to the pawn would go uncounted.
		TArray<UAudioComponent*> Components;
		World->GetWorldSettings()->GetComponents(Components);
		return Components;
	}
	int32 TimesPlayed(const USoundBase* Wanted) const
	{
		int32 Count = 0;
		for (const UAudioComponent* Component : Played())
		{
			Count += Component->Sound == Wanted ? 1 : 0;
		}
		return Count;
	}
	// Null when nothing has played. Callers assert a play or a splash first, because reading
	// through null would crash the run instead of failing one test.
	const UAudioComponent* LastPlayed() const
	{
		const TArray<UAudioComponent*> Components = Played();
		return Components.IsEmpty() ? nullptr : Components.Last();
	}

	double HalfHeight() const { return Pawn->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(); }
	// One frame of the splash detector with the feet at a height, falling at a speed.
	bool SplashFrame(double FeetZ, double FallSpeed, float DeltaSeconds = 1.0f / 60.0f)
	{
		// The actor's location is the capsule's centre, so the half height is added to place the
		// feet: with a half height of 96, feet at 500 put the actor at 596.
		Pawn->SetActorLocation(FVector(0.0, 0.0, FeetZ + HalfHeight()));
		Movement->Velocity = FVector(0.0, 0.0, -FallSpeed);
		return Pawn->UpdateWaterSplash(DeltaSeconds);
	}
	// Walks the pawn along X by a distance at walking speed and lets the footsteps count it.
	void Walk(double Distance)
	{
		// The speed only has to pass for walking; the distance counted comes from the change of
		// location, whatever the velocity says.
		Movement->Velocity = FVector(300.0, 0.0, 0.0);
		Pawn->SetActorLocation(Pawn->GetActorLocation() + FVector(Distance, 0.0, 0.0));
		Pawn->UpdateFootsteps();
	}

	UOstrelLevelTheme* Theme = nullptr;
	UCharacterMovementComponent* Movement = nullptr;
};

TEST_F(OstrelPlayerSoundsTest, AWetStepNeverRepeatsItsVariantWhenThereIsAChoice)
{
	USoundWave* First = Sound();
	USoundWave* Second = Sound();
	USoundWave* Third = Sound();
	Theme->WaterFootstepVariants = {First};
	for (int32 Step = 0; Step < 4; ++Step)
	{
		EXPECT_EQ(Pawn->SelectWaterSound(false, false), First) << "one variant repeats";
	}
	Theme->WaterFootstepVariants = {First, Second};
	// The first pick is taken after the list has changed, so the loop compares picks from the same
	// two variants.
	USoundBase* Previous = Pawn->SelectWaterSound(false, false);
	for (int32 Step = 0; Step < 10; ++Step)
	{
		USoundBase* Next = Pawn->SelectWaterSound(false, false);
		EXPECT_NE(Next, Previous) << "two variants alternate";
		Previous = Next;
	}
	Theme->WaterFootstepVariants = {First, Second, Third};
	TSet<USoundBase*> Heard;
	// Previous still holds a pick from the two-variant list, so the first round also checks that
	// the last choice is remembered when the list grows. Sixty rounds leave practically no chance
	// of a variant going unheard, even if the choice between the other two is random.
	for (int32 Step = 0; Step < 60; ++Step)
	{
		USoundBase* Next = Pawn->SelectWaterSound(false, false);
		ASSERT_NE(Next, nullptr);
		EXPECT_NE(Next, Previous);
		Heard.Add(Next);
		Previous = Next;
	}
	EXPECT_EQ(Heard.Num(), 3) << "every variant gets its turn";
}

TEST_F(OstrelPlayerSoundsTest, TheSoundChoiceFallsBackFromTheThemeToThePawn)
{
	USoundWave* PawnStep = Sound();
	USoundWave* PawnDeep = Sound();
	USoundWave* ThemeStep = Sound();
	USoundWave* ThemeDeep = Sound();
	USoundWave* ThemeShallow = Sound();
	// The first argument asks for a splash instead of a step, the second for shallow water. Mind
	// the names: the pawn's WaterSplashSound is its wet step, while the theme's WaterSplashSound
	// is the deep splash.
	Pawn->WaterSplashSound = PawnStep;
	Pawn->DeepWaterSplashSound = PawnDeep;
	EXPECT_EQ(Pawn->SelectWaterSound(false, false), PawnStep);
	EXPECT_EQ(Pawn->SelectWaterSound(true, false), PawnDeep);
	EXPECT_EQ(Pawn->SelectWaterSound(true, true), PawnStep) << "a shallow splash without its sound is a wet step";

	Theme->WaterFootstepSound = ThemeStep;
	Theme->WaterSplashSound = ThemeDeep;
	EXPECT_EQ(Pawn->SelectWaterSound(false, false), ThemeStep);
	EXPECT_EQ(Pawn->SelectWaterSound(true, false), ThemeDeep);
	// The theme's step wins over the theme's deep splash here: a missing shallow sound falls back
	// to the step, never to the deep one.
	EXPECT_EQ(Pawn->SelectWaterSound(true, true), ThemeStep);
	Theme->ShallowWaterSplashSound = ThemeShallow;
	EXPECT_EQ(Pawn->SelectWaterSound(true, true), ThemeShallow);

	// The pawn's own sounds are still set, so the null shows that the theme's water is checked
	// before any fallback.
	Theme->bSpawnWater = false;
	EXPECT_EQ(Pawn->SelectWaterSound(false, false), nullptr) << "no water, no water sounds";
	EXPECT_EQ(Pawn->SelectWaterSound(true, false), nullptr);
}

TEST_F(OstrelPlayerSoundsTest, WaterVolumesAreTheThemesWithinZeroToTwo)
{
	struct FCase
	{
		float Authored;
		float Expected;
	};
	// Infinity is expected to give 0, not the upper bound of 2: a value that is not finite counts
	// as silence and is not clamped.
	for (const FCase& Case : {FCase{0.7f, 0.7f}, FCase{5.0f, 2.0f}, FCase{-1.0f, 0.0f}, FCase{std::nanf(""), 0.0f}, FCase{INFINITY, 0.0f}})
	{
		Theme->WaterFootstepVolume = Case.Authored;
		// Different factors keep the three volumes apart, so reading the wrong field shows: 0.7
		// gives 0.7, 0.35 and 0.175, and 5 gives 2, 2 and 1.25.
		Theme->WaterSplashVolume = Case.Authored * 0.5f;
		Theme->ShallowWaterSplashVolume = Case.Authored * 0.25f;
		EXPECT_FLOAT_EQ(Pawn->GetWaterSoundVolume(false, false), Case.Expected) << Case.Authored;
		EXPECT_FLOAT_EQ(Pawn->GetWaterSoundVolume(false, true), Case.Expected) << "a step has one volume";
		const float Splash = std::isfinite(Case.Authored) ? FMath::Clamp(Case.Authored * 0.5f, 0.0f, 2.0f) : 0.0f;
		const float Shallow = std::isfinite(Case.Authored) ? FMath::Clamp(Case.Authored * 0.25f, 0.0f, 2.0f) : 0.0f;
		EXPECT_FLOAT_EQ(Pawn->GetWaterSoundVolume(true, false), Splash) << Case.Authored;
		EXPECT_FLOAT_EQ(Pawn->GetWaterSoundVolume(true, true), Shallow) << Case.Authored;
	}
	Theme->bSpawnWater = false;
	Theme->WaterFootstepVolume = 1.0f;
	EXPECT_FLOAT_EQ(Pawn->GetWaterSoundVolume(false, false), 0.0f);
}

TEST_F(OstrelPlayerSoundsTest, DryStepsComeEveryIntervalOnTheLevelsFloor)
{
	USoundWave* Floor = Sound();
	USoundWave* Own = Sound();
	Pawn->FootstepSound = Own;
	Pawn->FootstepInterval = 150.0f;
	// Distance is measured from this point, so it must start at the pawn or the first walk would
	// count a stray stretch.
	Pawn->LastFootstepLocation = Pawn->GetActorLocation();
	Walk(100.0);
	EXPECT_TRUE(Played().IsEmpty());
	// 100 is short of the interval; 200 passes 150, plays one step and leaves 50.
	Walk(100.0);
	ASSERT_EQ(TimesPlayed(Own), 1) << "without a floor sound the pawn's own step plays";
	EXPECT_FLOAT_EQ(LastPlayed()->VolumeMultiplier, 1.0f);
	EXPECT_NEAR(Pawn->FootstepDistance, 50.0f, 1e-3) << "the remainder carries to the next step";

	Generator->FloorFootstepSound = Floor;
	Generator->ThemeCache.FloorFootstepVolume = 0.4f;
	// The carried 50 plus 100 makes exactly 150, so reaching the interval is enough. The floor's
	// sound now replaces the pawn's, with the volume taken from the generator's theme cache.
	Walk(100.0);
	ASSERT_EQ(TimesPlayed(Floor), 1);
	EXPECT_FLOAT_EQ(LastPlayed()->VolumeMultiplier, 0.4f);
	EXPECT_NEAR(FVector::Dist(LastPlayed()->GetComponentLocation(), Pawn->GetActorLocation()), 0.0, 0.01);

	// Creeping slower than 5 units a second, or being carried up, counts no steps.
	Movement->Velocity = FVector(4.0, 0.0, 0.0);
	Pawn->SetActorLocation(Pawn->GetActorLocation() + FVector(400.0, 0.0, 0.0));
	Pawn->UpdateFootsteps();
	Movement->Velocity = FVector(0.0, 0.0, 300.0);
	Pawn->SetActorLocation(Pawn->GetActorLocation() + FVector(0.0, 0.0, 400.0));
	Pawn->UpdateFootsteps();
	// Still one step of each sound; either move of 400 would have been worth at least two more.
	EXPECT_EQ(Played().Num(), 2);
	// An interval of zero would step every frame: no steps instead.
	Pawn->FootstepInterval = 0.0f;
	Walk(500.0);
	EXPECT_EQ(Played().Num(), 2);
}

TEST_F(OstrelPlayerSoundsTest, WetStepsAreTheWatersAndQuieterWhileSwimming)
{
	USoundWave* Wet = Sound();
	Theme->WaterFootstepSound = Wet;
	Theme->WaterFootstepVolume = 0.8f;
	Pawn->FootstepInterval = 150.0f;
	Pawn->LastFootstepLocation = Pawn->GetActorLocation();
	// UpdateFootsteps takes the flag as it stands, so the test can wade without placing the feet
	// in the water.
	Pawn->bIsWading = true;
	Walk(160.0);
	ASSERT_EQ(TimesPlayed(Wet), 1);
	EXPECT_FLOAT_EQ(LastPlayed()->VolumeMultiplier, 0.8f);
	EXPECT_EQ(Pawn->NumWaterFootsteps, 1);

	// A swimmer's strokes count its climb as well, at 0.65 of the volume.
	Pawn->bIsSwimming = true;
	// Swimming runs in the flying movement mode. The wading flag stays set, so this also shows
	// that swimming decides the volume when both are true: 0.8 * 0.65 = 0.52.
	Movement->SetMovementMode(MOVE_Flying);
	Movement->Velocity = FVector(0.0, 0.0, 200.0);
	Pawn->SetActorLocation(Pawn->GetActorLocation() + FVector(0.0, 0.0, 150.0));
	Pawn->UpdateFootsteps();
	ASSERT_EQ(TimesPlayed(Wet), 2);
	EXPECT_FLOAT_EQ(LastPlayed()->VolumeMultiplier, 0.8f * 0.65f);
	EXPECT_EQ(Pawn->NumWaterFootsteps, 2);

	// A silent theme plays nothing.
	Theme->WaterFootstepVolume = 0.0f;
	// 300 units are worth two steps, yet the counter stays at 2: a step at zero volume is not
	// counted either.
	Walk(300.0);
	EXPECT_EQ(Pawn->NumWaterFootsteps, 2);
}

TEST_F(OstrelPlayerSoundsTest, FallingThroughTheSurfaceSplashesOnceAndATeleportDoesNot)
{
	USoundWave* Deep = Sound(0.2f);
	// The theme has no splash sound of its own, so the pawn's is the one that plays.
	Pawn->DeepWaterSplashSound = Deep;
	// Surface at 500; the floor at 0 is far below, so the water is deep. 400 units a second at 60 frames a second.
	const double Step = 400.0 / 60.0;
	EXPECT_FALSE(SplashFrame(500.0 + 3.0 * Step, 400.0));
	EXPECT_FALSE(SplashFrame(500.0 + 2.0 * Step, 400.0));
	EXPECT_FALSE(SplashFrame(500.0 + Step, 400.0));
	EXPECT_TRUE(SplashFrame(500.0, 400.0)) << "the feet reach the surface falling fast";
	EXPECT_EQ(TimesPlayed(Deep), 1);
	EXPECT_EQ(Pawn->NumWaterSplashes, 1);
	EXPECT_FALSE(SplashFrame(490.0, 400.0)) << "already in the water";

	// Out again and a teleport from high above into the water: no splash.
	Pawn->NextSplashTime = 0.0;
	EXPECT_FALSE(SplashFrame(700.0, 0.0));
	EXPECT_FALSE(SplashFrame(300.0, 0.0));
	// A slow wade in does not splash either.
	EXPECT_FALSE(SplashFrame(503.0, 60.0));
	EXPECT_FALSE(SplashFrame(502.5, 60.0));
	EXPECT_FALSE(SplashFrame(501.5, 60.0));
	EXPECT_FALSE(SplashFrame(500.5, 60.0));
	// This frame does cross the surface, from 500.5 to 499.5, so the low speed alone keeps it
	// quiet.
	EXPECT_FALSE(SplashFrame(499.5, 60.0));
	EXPECT_EQ(TimesPlayed(Deep), 1);
}

TEST_F(OstrelPlayerSoundsTest, TheDetectorForgetsItsSampleOverLongFramesAndWithoutWater)
{
	Pawn->DeepWaterSplashSound = Sound(0.2f);
	EXPECT_FALSE(SplashFrame(510.0, 400.0));
	EXPECT_FALSE(SplashFrame(495.0, 400.0, 0.6f)) << "a frame over half a second is not trusted";
	// A fresh sample above the surface, so that the next crossing is refused for the missing water
	// and not for the long frame.
	EXPECT_FALSE(SplashFrame(510.0, 400.0));
	Theme->bSpawnWater = false;
	EXPECT_FALSE(SplashFrame(495.0, 400.0));
	Theme->bSpawnWater = true;
	// Had the sample at 510 survived the dry frame, feet at 495 would look like a fall through the
	// surface.
	EXPECT_FALSE(SplashFrame(495.0, 400.0)) << "the sample was dropped with the water";
	EXPECT_EQ(Pawn->NumWaterSplashes, 0);
}

TEST_F(OstrelPlayerSoundsTest, AShallowSplashGrowsWithTheImpactSpeed)
{
	// Surface at 50 over the floor at 0: shallow.
	Theme->WaterHeight = 50.0f;
	// With the theme's volume at 1, the component's volume is the speed factor alone.
	Theme->ShallowWaterSplashVolume = 1.0f;
	USoundWave* Shallow = Sound(0.2f);
	Theme->ShallowWaterSplashSound = Shallow;
	struct FCase
	{
		double Speed;
		float Volume;
	};
	// The figures fit a straight ramp from 0.45 at speed 160 to 1.0 at 900: 400 gives 0.45 + 0.55
	// * 240 / 740, about 0.63, and 2000 is held at 1.0.
	for (const FCase& Case : {FCase{400.0, 0.45f + 0.55f * (240.0f / 740.0f)}, FCase{900.0, 1.0f}, FCase{2000.0, 1.0f}})
	{
		Pawn->NextSplashTime = 0.0;
		// The two frames lie one frame's fall apart, on either side of the surface: at 400 the
		// feet go from 54 to about 47.3. The first also lifts them out of the previous case's
		// water.
		const double Step = Case.Speed / 60.0;
		EXPECT_FALSE(SplashFrame(50.0 + Step * 0.6, Case.Speed));
		ASSERT_TRUE(SplashFrame(50.0 - Step * 0.4, Case.Speed)) << Case.Speed;
		ASSERT_EQ(LastPlayed()->Sound, Shallow);
		EXPECT_NEAR(LastPlayed()->VolumeMultiplier, Case.Volume, 1e-4) << Case.Speed;
	}
}

TEST_F(OstrelPlayerSoundsTest, LandingHardInShallowWaterSplashes)
{
	Theme->WaterHeight = 30.0f;
	USoundWave* Shallow = Sound(0.2f);
	Theme->ShallowWaterSplashSound = Shallow;
	FHitResult Hit;
	Hit.ImpactPoint = FVector(0.0, 0.0, 0.0);
	Movement->Velocity = FVector(0.0, 0.0, -100.0);
	Pawn->Landed(Hit);
	EXPECT_EQ(TimesPlayed(Shallow), 0) << "a soft landing";
	Movement->Velocity = FVector(0.0, 0.0, -500.0);
	Pawn->Landed(Hit);
	EXPECT_EQ(TimesPlayed(Shallow), 1);
	// The wait is cleared so that only the depth of 200 can silence this landing.
	Pawn->NextSplashTime = 0.0;
	Theme->WaterHeight = 200.0f;
	Pawn->Landed(Hit);
	EXPECT_EQ(TimesPlayed(Shallow), 1) << "a floor this deep is swum over, not landed in";
}

TEST_F(OstrelPlayerSoundsTest, BreathGaspsAtExhaustionSighsAtRecoveryAndPantsWhileSprinting)
{
	USoundWave* Gasp = Sound();
	USoundWave* Sigh = Sound();
	USoundWave* Pant = Sound();
	Pawn->ExhaustedBreathingSound = Gasp;
	Pawn->StaminaRecoveredSound = Sigh;
	Pawn->SprintBreathingSound = Pant;
	Pawn->SprintBreathInterval = 2.5f;

	Pawn->bIsSprinting = true;
	// The third second passes 2.5 and pants. The extra 0.5 is dropped, unlike a footstep's
	// remainder; carried over, it would bring a second pant on the fifth frame.
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		Pawn->UpdateBreathingCues(1.0f);
	}
	ASSERT_EQ(TimesPlayed(Pant), 1) << "one breath per 2.5 s; the timer restarts at zero";
	EXPECT_FLOAT_EQ(LastPlayed()->VolumeMultiplier, 0.6f);

	Pawn->bIsExhausted = true;
	Pawn->UpdateBreathingCues(1.0f);
	// Five more seconds while still sprinting would be enough for a pant or a repeated gasp, so
	// both limits are tested at once.
	Pawn->UpdateBreathingCues(5.0f);
	ASSERT_EQ(TimesPlayed(Gasp), 1) << "once, as exhaustion begins";
	EXPECT_FLOAT_EQ(LastPlayed()->VolumeMultiplier, 1.0f);
	EXPECT_EQ(TimesPlayed(Pant), 1) << "an exhausted runner does not pant";

	Pawn->bIsExhausted = false;
	Pawn->bIsSprinting = false;
	Pawn->UpdateBreathingCues(1.0f);
	Pawn->UpdateBreathingCues(1.0f);
	ASSERT_EQ(TimesPlayed(Sigh), 1);
	EXPECT_FLOAT_EQ(LastPlayed()->VolumeMultiplier, 0.8f);

	// A sprint starts its breath timer from zero again.
	Pawn->bIsSprinting = true;
	// About 2 seconds were left on the timer from the first sprint; without the restart this call
	// would already pant. The next one reaches exactly 2.5, which is enough.
	Pawn->UpdateBreathingCues(2.0f);
	EXPECT_EQ(TimesPlayed(Pant), 1);
	Pawn->UpdateBreathingCues(0.5f);
	EXPECT_EQ(TimesPlayed(Pant), 2);
}

TEST_F(OstrelPlayerSoundsTest, TheFlashlightClicksOnAndOffAtTheCamera)
{
	USoundWave* Click = Sound(0.1f);
	Pawn->FlashlightClickSound = Click;
	Pawn->ToggleFlashlight();
	Pawn->ToggleFlashlight();
	ASSERT_EQ(TimesPlayed(Click), 2);
	// The camera sits away from the capsule's centre, so a click placed at the actor's location
	// would fail here.
	EXPECT_NEAR(FVector::Dist(LastPlayed()->GetComponentLocation(), Pawn->CameraComponent->GetComponentLocation()), 0.0, 0.01);
	Pawn->bFlashlightDisabledByTheme = true;
	Pawn->ToggleFlashlight();
	EXPECT_EQ(TimesPlayed(Click), 2) << "a refused toggle does not click";
}

TEST_F(OstrelPlayerSoundsTest, TheJumpKeySwimsUpOnlyInTheWater)
{
	Pawn->bIsSwimming = true;
	Movement->SetMovementMode(MOVE_Flying);
	Pawn->UpdateSwimmingState();
	ASSERT_TRUE(Pawn->bInWaterLevel);
	// Set again so that the key meets a swimmer whatever the update above decided.
	Pawn->bIsSwimming = true;
	Movement->SetMovementMode(MOVE_Flying);
	Pawn->HandleJumpOrSwimUp();
	EXPECT_TRUE(Pawn->bSwimUpHeld);
	Pawn->StopJumping();
	EXPECT_FALSE(Pawn->bSwimUpHeld);

	// The server takes a swim-up only from a swimmer.
	Pawn->ServerSwimAction_Implementation();
	EXPECT_TRUE(Pawn->bSwimUpHeld);
	Pawn->bSwimUpHeld = false;
	// Each refusal breaks one condition and keeps the other: first walking with the swimming flag
	// set, then flying without it. The flag is cleared by hand beforehand, so a true could only
	// come from the call.
	Movement->SetMovementMode(MOVE_Walking);
	Pawn->ServerSwimAction_Implementation();
	EXPECT_FALSE(Pawn->bSwimUpHeld) << "not in the water's movement";
	Movement->SetMovementMode(MOVE_Flying);
	Pawn->bIsSwimming = false;
	Pawn->ServerSwimAction_Implementation();
	EXPECT_FALSE(Pawn->bSwimUpHeld) << "not swimming";
}
} // namespace
