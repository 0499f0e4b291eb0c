// Applying a theme: the clamps of the cache, its reset on every call, the level's own components and the one height
// fog that renders.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Math/MathUtility.h"
#include "Core/ConsoleManager.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/NiagaraSystem.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"

#include <limits>

namespace
{
// Checks what ApplyTheme turns a theme into: clamped values in ThemeCache, and the fog, water,
// dust, sound and post-process components the level uses. A test edits the fixture's theme,
// applies it directly or through StartPlay, and reads the result from the generator. Many apply
// several times to the same generator, because values and components of one theme must not survive
// into the next. Tests about level names or sound give the world a game instance first and detach
// it again before the world is destroyed.
class LevelGeneratorThemeApplicationTest : public FLevelGeneratorTest
{
};

TEST_F(LevelGeneratorThemeApplicationTest, TheCacheClampsWhatTheThemeSays)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	// Rooms of 800 cm make a tile 8 m long, which is the divisor behind the expected tile counts
	// below.
	Theme->RoomSize = 800.0f;
	const struct
	{
		int32 SignsPerRegion;
		int32 ExpectedSigns;
		float LengthMeters;
		int32 ExpectedTiles;
	} Hallways[] = {{0, 1, 30.0f, 10}, {1, 1, 200.0f, 25}, {12, 8, 79.0f, 10}, {5, 5, 84.0f, 11}};
	// Signs are held between 1 and 8. Lengths become tiles with at least 10: 30 m is 3.75 tiles
	// and is raised to 10, 200 m is exactly 25, and 84 m is 10.5 and goes up to 11.
	for (const auto& Case : Hallways)
	{
		Theme->ExitSignsPerRegion = Case.SignsPerRegion;
		Theme->HallwayLengthMeters = Case.LengthMeters;
		Generator->ApplyTheme();
		EXPECT_EQ(Generator->ThemeCache.Hallway.ExitSignsPerRegion, Case.ExpectedSigns) << Case.SignsPerRegion;
		EXPECT_EQ(Generator->HallwayLengthTiles, Case.ExpectedTiles) << Case.LengthMeters;
	}
	// The same theme object goes on through the test, so the hallway level is switched off before
	// the outdoor cases.
	Theme->LevelId = EOstrelLevelId::Level0;
	Theme->bOutdoorLevel = true;
	// Pairs of given and cached resolution: 4 is raised to 8, 500 is cut to 128, and 48 lies
	// within the range and stays.
	for (const auto& Case : {std::pair{4, 8}, std::pair{500, 128}, std::pair{48, 48}})
	{
		Theme->TerrainResolution = Case.first;
		Generator->ApplyTheme();
		EXPECT_EQ(Generator->ThemeCache.Outdoor.TerrainResolution, Case.second) << Case.first;
	}
	// A bright rect light of a theme without units is taken as unitless and scaled into 40 .. 150.
	Theme->LightType = EOstrelLightType::RectLight;
	Theme->bPhysicalLightUnits = false;
	// Both unit flags are off, so a cached true can come only from the brightness of the light.
	Theme->bUseUnitlessLighting = false;
	// The middle case scales 5000 to 80, a factor of 0.016. At that factor 1000 would give 16 and
	// 20000 would give 320, so the limits of 40 and 150 take over.
	for (const auto& Case : {std::pair{1000.0f, 40.0f}, std::pair{5000.0f, 80.0f}, std::pair{20000.0f, 150.0f}})
	{
		Theme->RectLightIntensity = Case.first;
		Generator->ApplyTheme();
		EXPECT_TRUE(Generator->ThemeCache.Lights.bUseUnitlessLighting);
		EXPECT_FLOAT_EQ(Generator->ThemeCache.Lights.RectLightIntensity, Case.second) << Case.first;
	}
	// A dim light is left as it is. The flag must also fall back to false here, although the
	// application before this one cached true.
	Theme->RectLightIntensity = 400.0f;
	Generator->ApplyTheme();
	EXPECT_FALSE(Generator->ThemeCache.Lights.bUseUnitlessLighting);
	EXPECT_FLOAT_EQ(Generator->ThemeCache.Lights.RectLightIntensity, 400.0f);
	// Fade tiles: start at least 1, end past the start.
	Theme->LightFadeStartTiles = 0;
	// Start 0 becomes 1, and an end of 0 would then lie before it, so the end is moved to 2. The
	// fade therefore keeps a length of at least one tile.
	Theme->LightFadeEndTiles = 0;
	Generator->ApplyTheme();
	EXPECT_EQ(Generator->ThemeCache.Lights.LightFadeStartTiles, 1);
	EXPECT_EQ(Generator->ThemeCache.Lights.LightFadeEndTiles, 2);
}

TEST_F(LevelGeneratorThemeApplicationTest, EachApplicationResetsWhatTheThemeDoesNotHave)
{
	Theme->bSpawnLevel0Decorations = true;
	Theme->OutletMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	Theme->bOutdoorLevel = true;
	Theme->bDayNightCycle = true;
	Theme->bSpawnItems = true;
	Generator->ApplyTheme();
	// These checks establish that the first theme really filled the generator; without them the
	// empty results further down would prove nothing.
	EXPECT_NE(Generator->OutletMesh, nullptr);
	EXPECT_TRUE(Generator->ThemeCache.Furniture.bFurnitureActive);
	EXPECT_TRUE(Generator->ThemeCache.Outdoor.bDayNightCycle);
	EXPECT_NE(Generator->SunLightComponent, nullptr);
	UOstrelLevelTheme* Plain = MakeTheme(EOstrelLevelId::Level0);
	Plain->bSpawnItems = false;
	// The generator stays the same and just its theme changes, so whatever remains after the next
	// call would be a leftover.
	Generator->CurrentTheme = Plain;
	Generator->ApplyTheme();
	EXPECT_EQ(Generator->OutletMesh, nullptr);
	EXPECT_FALSE(Generator->ThemeCache.Furniture.bFurnitureActive);
	EXPECT_FALSE(Generator->ThemeCache.Outdoor.bOutdoorLevel);
	EXPECT_FALSE(Generator->ThemeCache.Outdoor.bDayNightCycle);
	EXPECT_EQ(Generator->SunLightComponent, nullptr);
	EXPECT_TRUE(Generator->ThemeCache.Items.SpawnableItems.IsEmpty());
}

TEST_F(LevelGeneratorThemeApplicationTest, DustRateFollowsTheEffectsQuality)
{
	Theme->DustSpawnRateMultiplier = 2.0f;
	Generator->ApplyTheme();
	// With a multiplier of 2 the full rate is 100. Quality 0 gives a quarter of it, quality 1
	// half, and from 3 upwards it stays full, so even 9 does not raise it further.
	EXPECT_FLOAT_EQ(Generator->GetDustSpawnRate(0), 25.0f);
	EXPECT_FLOAT_EQ(Generator->GetDustSpawnRate(1), 50.0f);
	EXPECT_FLOAT_EQ(Generator->GetDustSpawnRate(3), 100.0f);
	EXPECT_FLOAT_EQ(Generator->GetDustSpawnRate(4), 100.0f);
	EXPECT_FLOAT_EQ(Generator->GetDustSpawnRate(9), 100.0f);
	// A negative, NaN or infinite multiplier must switch dust off instead of reaching the
	// emitters. NaN fails every ordered comparison, so a plain range check can let it through.
	for (const float Bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
	{
		Theme->DustSpawnRateMultiplier = Bad;
		Generator->ApplyTheme();
		EXPECT_FLOAT_EQ(Generator->GetDustSpawnRate(3), 0.0f) << Bad;
	}
}

TEST_F(LevelGeneratorThemeApplicationTest, TheDustRateFollowsAChangeOfEffectsQuality)
{
	IConsoleVariable* Quality = IConsoleManager::Get().FindConsoleVariable(TEXT("sg.EffectsQuality"));
	ASSERT_NE(Quality, nullptr);
	// Console variables are shared by the whole process, so the test sets its own starting quality
	// rather than rely on what it finds.
	Quality->Set(TEXT("3"));
	Theme->bSpawnLevel0Decorations = true;
	Theme->DustParticleSystem = TSoftObjectPtr<UNiagaraSystem>(FSoftObjectPath(TEXT("/Game/Ostrel/FX/NS_Dust.NS_Dust")));
	Theme->DustEmittersPerChunk = 2;
	Theme->DustSpawnRateMultiplier = 2.0f;
	Generator->ApplyTheme();
	ASSERT_EQ(Generator->DustParticleComponents.Num(), 2);
	// The rate starts at -1, so a variable missing from the component cannot pass for a real rate.
	const auto RateOf = [this](int32 Index)
	{
		float Rate = -1.0f;
		Generator->DustParticleComponents[Index]->GetVariableFloat(FName(TEXT("SpawnRate")), Rate);
		return Rate;
	};
	EXPECT_FLOAT_EQ(RateOf(1), 100.0f);
	Quality->Set(TEXT("0"));
	// The refresh alone has to update the emitters that already exist; the theme is not applied
	// again.
	Generator->RefreshDustForEffectsQuality();
	// The shared variable goes back to 3 before the checks. The emitters keep the rate for quality
	// 0, 50 * 2 / 4 = 25, because no refresh follows.
	Quality->Set(TEXT("3"));
	EXPECT_FLOAT_EQ(RateOf(0), 25.0f);
	EXPECT_FLOAT_EQ(RateOf(1), 25.0f);
	EXPECT_EQ(Generator->LastEffectsQuality, 0);
}

TEST_F(LevelGeneratorThemeApplicationTest, TheThemesPostProcessingOverridesTheScreen)
{
	// Has to live across both applications, since its destructor puts the previous engine, and
	// with it the previous settings, back.
	FScopedOstrelSettings Settings;
	Theme->WhiteTemp = 5200.0f;
	Theme->ColorSaturation = 0.6f;
	Theme->FilmGrainIntensity = 0.35f;
	Theme->ChromaticAberrationIntensity = 0.7f;
	Theme->ExposureCompensation = -1.5f;
	Theme->ScreenSpaceReflectionQuality = 90.0f;
	Generator->ApplyTheme();
	UPostProcessComponent* Volume = Generator->LevelPostProcess;
	ASSERT_NE(Volume, nullptr);
	// The volume has to apply without bounds, because the view may be anywhere in the generated
	// level.
	EXPECT_TRUE(Volume->AppliesEverywhere());
	EXPECT_FLOAT_EQ(Volume->Priority, 10.0f);
	const FPostProcessSettings& Applied = Volume->Settings;
	// A post-process value takes effect only when its override flag is set, so the flag matters as
	// much as the number.
	EXPECT_TRUE(Applied.bOverride_WhiteTemp);
	EXPECT_FLOAT_EQ(Applied.WhiteTemp, 5200.0f);
	// The expected value is the float 0.6f because a float was widened to double, and 0.6 as a
	// double differs slightly from it.
	EXPECT_DOUBLE_EQ(Applied.ColorSaturation.X, 0.6f);
	// W is a factor on top of the three colour channels. If it carried 0.6 as well, the picture
	// would end up at 0.6 * 0.6 = 0.36 saturation.
	EXPECT_DOUBLE_EQ(Applied.ColorSaturation.W, 1.0);
	EXPECT_FLOAT_EQ(Applied.FilmGrainIntensity, 0.35f);
	EXPECT_FLOAT_EQ(Applied.SceneFringeIntensity, 0.7f);
	EXPECT_FLOAT_EQ(Applied.AutoExposureBias, -1.5f);
	EXPECT_TRUE(Applied.bOverride_AutoExposureMethod);
	EXPECT_EQ(Applied.AutoExposureMethod, AEM_Histogram);
	EXPECT_FALSE(Applied.AutoExposureApplyPhysicalCameraExposure);
	EXPECT_FLOAT_EQ(Applied.ScreenSpaceReflectionQuality, 90.0f);
	EXPECT_FLOAT_EQ(Applied.DepthOfFieldFstop, 8.0f);
	EXPECT_FLOAT_EQ(Applied.DepthOfFieldFocalDistance, 600.0f);

	// The player's film grain switch wins, and a second application keeps the one volume.
	Settings.Settings->bFilmGrainEnabled = false;
	Generator->ApplyTheme();
	// The same pointer shows that the component was updated in place; a second volume would blend
	// with the first.
	EXPECT_EQ(Generator->LevelPostProcess, Volume);
	// The theme still asks for 0.35, so the zero comes from the player's setting.
	EXPECT_FLOAT_EQ(Volume->Settings.FilmGrainIntensity, 0.0f);
}

TEST_F(LevelGeneratorThemeApplicationTest, ExactlyOneHeightFogRenders)
{
	// A level actor with two fogs of its own.
	AActor* Level = World->SpawnActor(AActor::StaticClass());
	ASSERT_NE(Level, nullptr);
	UExponentialHeightFogComponent* First = NewObject<UExponentialHeightFogComponent>(Level, TEXT("LevelFogA"));
	UExponentialHeightFogComponent* Second = NewObject<UExponentialHeightFogComponent>(Level, TEXT("LevelFogB"));
	// The level's fogs are registered before play begins, so they are already in the world when
	// the generator starts.
	First->RegisterComponent();
	Second->RegisterComponent();
	StartPlay();
	ASSERT_NE(Generator->AtmosphericFogComponent, nullptr);
	ASSERT_NE(Generator->VoidFogComponent, nullptr);
	// Collects the fogs afresh on each call, because the steps below change which of them is
	// visible.
	const auto Visible = [&]
	{
		TArray<UExponentialHeightFogComponent*> Fogs;
		Generator->CollectHeightFogComponents(Fogs);
		TArray<UExponentialHeightFogComponent*> Shown;
		for (UExponentialHeightFogComponent* Fog : Fogs)
		{
			if (Fog->IsVisible())
			{
				Shown.Add(Fog);
			}
		}
		return Shown;
	};
	EXPECT_EQ(Generator->AtmosphericFogComponent->GetName(), TEXT("HeightFog"));
	ASSERT_EQ(Visible().Num(), 1);
	// Two dense level fogs compete here, and the generator's own fog still comes first.
	EXPECT_EQ(Visible()[0], Generator->AtmosphericFogComponent);
	// With the generator's own fog thinned out, the last dense level fog renders; with none dense, the void fog.
	Generator->AtmosphericFogComponent->SetFogDensity(0.0f);
	// Thinning a fog does not by itself choose another, so the selection is run again after each
	// change.
	Generator->SelectVisibleHeightFog();
	ASSERT_EQ(Visible().Num(), 1);
	// Which level fog counts as last depends on the order in which they are collected, so either
	// is accepted and the choice is remembered for the next step.
	EXPECT_TRUE(Visible()[0] == First || Visible()[0] == Second);
	const UExponentialHeightFogComponent* Last = Visible()[0];
	(Last == First ? Second : First)->SetFogMaxOpacity(0.0f);
	// Making the hidden fog fully transparent must not disturb the choice, so the same level fog
	// is still the one shown.
	Generator->SelectVisibleHeightFog();
	EXPECT_EQ(Visible()[0], Last);
	First->SetFogDensity(0.0f);
	Second->SetFogDensity(0.0f);
	// Now the generator's own fog and both level fogs have zero density, which leaves the void fog
	// as the fallback.
	Generator->SelectVisibleHeightFog();
	ASSERT_EQ(Visible().Num(), 1);
	EXPECT_EQ(Visible()[0], Generator->VoidFogComponent);
	// Applying a theme gives every level fog its density and shows exactly one again.
	Theme->FogDensity = 0.02f;
	Generator->ApplyTheme();
	EXPECT_EQ(Visible().Num(), 1);
	// This fog had been set to zero above, so 0.02 can only have come from the theme.
	EXPECT_FLOAT_EQ(First->FogDensity, 0.02f);
}

TEST_F(LevelGeneratorThemeApplicationTest, TheSealerPlaneAndTheWaterPlaneFollowTheTheme)
{
	Generator->SealerPlaneMesh = NewObject<UStaticMesh>(GetTransientPackage());
	Theme->bUseSealerPlane = true;
	// Applies the theme and seeds the world as well, so the plane is checked against a generator
	// with a fixed start cell.
	Prepare(*Generator, 12345);
	ASSERT_NE(Generator->SealerPlaneComponent, nullptr);
	EXPECT_EQ(Generator->SealerPlaneComponent->GetName(), TEXT("SealerPlane"));
	// The plane lies 200 below the floor offset; an offset of -1 puts it at -201.
	EXPECT_NEAR(Generator->SealerPlaneComponent->GetComponentLocation().Z, Generator->FloorZOffset - 200.0, 1e-3);
	EXPECT_FALSE(Generator->SealerPlaneComponent->IsCollisionEnabled());
	Theme->bUseSealerPlane = false;
	// Clearing the flag must remove the existing plane, not just stop a new one from being made.
	Generator->ApplyTheme();
	EXPECT_EQ(Generator->SealerPlaneComponent, nullptr);
	// A Poolrooms theme has water whatever it says, on the prototyping plane.
	Theme->LevelId = EOstrelLevelId::Poolrooms;
	// Water is switched off in the theme, so the plane that appears is owed to the level id alone.
	Theme->bSpawnWater = false;
	Generator->ApplyTheme();
	ASSERT_NE(Generator->WaterPlaneComponent, nullptr);
	EXPECT_TRUE(Generator->bWaterActive);
	EXPECT_EQ(Generator->WaterPlaneComponent->GetStaticMesh()->GetPathName(), TEXT("/Game/LevelPrototyping/Meshes/SM_Plane.SM_Plane"));
	EXPECT_TRUE(Generator->WaterPlaneComponent->ComponentHasTag(FName(TEXT("PoolWaterSurface"))));
	Theme->LevelId = EOstrelLevelId::Level0;
	// The water flag is still false, so changing the level id back is enough to take the plane
	// away.
	Generator->ApplyTheme();
	EXPECT_EQ(Generator->WaterPlaneComponent, nullptr);
	EXPECT_FALSE(Generator->bWaterActive);
}
TEST_F(LevelGeneratorThemeApplicationTest, TheAuthorityTellsTheGameInstanceWhichLevelItIs)
{
	UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	// The game instance must be in place before StartPlay, because start-up writes the level's
	// details into it.
	World->SetGameInstance(GameInstance);
	Theme->LevelName = FText::FromString(TEXT("The Lobby"));
	Theme->LevelSubtitle = FText::FromString(TEXT("Level 0"));
	Theme->ThreatClass = 1;
	Theme->ThreatSafety = TEXT("Safe");
	StartPlay();
	EXPECT_TRUE(GameInstance->bGameInProgress);
	EXPECT_EQ(GameInstance->CurrentLevelName.ToString(), TEXT("The Lobby"));
	EXPECT_EQ(GameInstance->CurrentLevelSubtitle.ToString(), TEXT("Level 0"));
	EXPECT_EQ(GameInstance->CurrentThreatClass, 1);
	EXPECT_EQ(GameInstance->CurrentThreatSafety, TEXT("Safe"));
	// Detached before the fixture destroys the world, so that teardown does not run with this
	// test's game instance still attached.
	World->SetGameInstance(nullptr);
}

TEST_F(LevelGeneratorThemeApplicationTest, TheWaterMaterialGetsTheSurfaceValues)
{
	// Pool water is held clear and still; other water keeps its values and always moves.
	const struct
	{
		// The first fields describe the theme and the rest the expected result. The pool case
		// starts from a black tint and full normals, so its colour and its 0.4 are put in by the
		// generator.
		EOstrelLevelId LevelId;
		bool bDecorated;
		float Opacity;
		float Normal;
		FLinearColor Tint;
		float Ripple;
		float Foam;
		float Roughness;
		bool bAnimated;
	} Cases[] = {
		{EOstrelLevelId::Level0, false, 0.2f, 1.0f, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 0.18f, 0.06f, 0.02f, true},
		{EOstrelLevelId::Poolrooms, true, 0.08f, 0.4f, FLinearColor(0.252f, 0.329f, 0.35f, 1.0f), 0.12f, 0.04f, 0.01f, false},
	};
	// Both cases run on the same generator, so the pool's values must replace those the first case
	// left in the cache and the material.
	for (const auto& Case : Cases)
	{
		Theme->LevelId = Case.LevelId;
		Theme->bSpawnWater = true;
		Theme->bSpawnPoolroomsDecorations = Case.bDecorated;
		// Both themes ask for still water, yet only the pool gets it; the other water is expected
		// to move regardless.
		Theme->bAnimateWater = false;
		Theme->WaterMaterial = TSoftObjectPtr<UMaterialInterface>(NewObject<UMaterial>(GetTransientPackage()));
		// The pool asks for 0.02 and ends at 0.08, while the other water keeps its 0.2.
		Theme->WaterOpacity = Case.bDecorated ? 0.02f : 0.2f;
		Theme->WaterNormalIntensity = 1.0f;
		Theme->WaterTintColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
		Theme->WaterWaveScale = 20.0f;
		Generator->ApplyTheme();
		const UMaterialInstanceDynamic* Water = Generator->WaterMID;
		ASSERT_NE(Water, nullptr) << Case.bDecorated;
		EXPECT_EQ(Generator->WaterPlaneComponent->GetMaterial(0), Water);
		// Reads from the dynamic instance, so the checks see what the generator wrote rather than
		// the base material's defaults.
		const auto Scalar = [Water](const TCHAR* Name) { return Water->K2_GetScalarParameterValue(FName(Name)); };
		EXPECT_FLOAT_EQ(Scalar(TEXT("RippleScale")), 20.0f);
		EXPECT_FLOAT_EQ(Scalar(TEXT("RippleAmplitude")), 7.0f);
		EXPECT_FLOAT_EQ(Scalar(TEXT("RippleOpacity")), Case.Ripple);
		EXPECT_FLOAT_EQ(Scalar(TEXT("SurfaceHighlight")), Case.Ripple);
		EXPECT_FLOAT_EQ(Scalar(TEXT("FoamOpacity")), Case.Foam);
		EXPECT_FLOAT_EQ(Scalar(TEXT("Roughness")), Case.Roughness);
		EXPECT_FLOAT_EQ(Scalar(TEXT("RippleStrength")), Case.Normal);
		EXPECT_FLOAT_EQ(Scalar(TEXT("Opacity")), Case.Opacity);
		// Opacity and transparency are two views of one value: the pool's 0.08 makes a
		// transparency of 0.92.
		EXPECT_FLOAT_EQ(Scalar(TEXT("Transparency")), 1.0f - Case.Opacity);
		const FLinearColor Shallow = Water->K2_GetVectorParameterValue(FName(TEXT("ShallowWaterColor")));
		EXPECT_NEAR(Shallow.R, Case.Tint.R, 1e-5);
		EXPECT_NEAR(Shallow.G, Case.Tint.G, 1e-5);
		EXPECT_NEAR(Shallow.B, Case.Tint.B, 1e-5);
		// The opacity also travels in the alpha of both water colours, so it has to agree with the
		// scalar parameter.
		EXPECT_FLOAT_EQ(Shallow.A, Case.Opacity);
		EXPECT_FLOAT_EQ(Water->K2_GetVectorParameterValue(FName(TEXT("DeepWaterColor"))).A, Case.Opacity);
		// What the material got is what the level's water uses from now on.
		EXPECT_FLOAT_EQ(Generator->ThemeCache.Water.WaterOpacity, Case.Opacity);
		// The cache has to follow the corrected values; the theme's own 1.0 would disagree with
		// the pool material.
		EXPECT_FLOAT_EQ(Generator->ThemeCache.Water.WaterNormalIntensity, Case.Normal);
		EXPECT_NEAR(Generator->ThemeCache.Water.WaterTintColor.G, Case.Tint.G, 1e-5);
		EXPECT_EQ(Generator->bAnimateWaterSurface, Case.bAnimated);
	}
	Theme->bSpawnWater = false;
	Theme->bSpawnPoolroomsDecorations = false;
	Theme->LevelId = EOstrelLevelId::Level0;
	Generator->ApplyTheme();
	// Without water the material instance and the animation flag must both go, although the last
	// pool case left an instance behind.
	EXPECT_EQ(Generator->WaterMID, nullptr);
	EXPECT_FALSE(Generator->bAnimateWaterSurface);
}

TEST_F(LevelGeneratorThemeApplicationTest, MusicAndWaterAmbiencePlayAsThePlayersOwnAmbience)
{
	UGameInstance* GameInstance = NewObject<UGameInstance>(GetTransientPackage());
	World->SetGameInstance(GameInstance);
	// Init creates the instance's subsystems, so the audio subsystem can be fetched only after it.
	GameInstance->Init();
	const UOstrelAudioSubsystem* Audio = GameInstance->GetSubsystem<UOstrelAudioSubsystem>();
	ASSERT_NE(Audio, nullptr);
	// A list of one track leaves no choice to chance, so the music component is certain to play
	// this sound.
	Theme->BackgroundMusicList = {TSoftObjectPtr<USoundBase>(NewObject<USoundWave>(GetTransientPackage()))};
	Theme->BackgroundMusicVolume = 0.4f;
	Theme->bSpawnWater = true;
	Theme->WaterAmbienceSound = TSoftObjectPtr<USoundBase>(NewObject<USoundWave>(GetTransientPackage()));
	Theme->WaterAmbienceVolume = 0.6f;
	// Ambience that follows the players' movement starts silent.
	const struct
	{
		bool bRequiresMovement;
		float Volume;
	} Cases[] = {{false, 0.6f}, {true, 0.0f}};
	for (const auto& Case : Cases)
	{
		Theme->bWaterAmbienceRequiresMovement = Case.bRequiresMovement;
		Generator->ApplyTheme();
		const UAudioComponent* Music = Generator->BackgroundMusicComponent;
		const UAudioComponent* Ambience = Generator->WaterAmbienceComponent;
		ASSERT_NE(Music, nullptr);
		ASSERT_NE(Ambience, nullptr);
		// Just the start of the name is compared, because the music is applied twice and a later
		// component may need a different suffix.
		EXPECT_TRUE(Music->GetName().StartsWith(TEXT("BackgroundMusic")));
		EXPECT_TRUE(Music->IsPlaying());
		// Music is played as interface sound without a place in the world, so it does not grow
		// fainter as the player walks away.
		EXPECT_TRUE(Music->bIsUISound);
		EXPECT_FALSE(Music->bAllowSpatialization);
		EXPECT_FLOAT_EQ(Music->VolumeMultiplier, 0.4f);
		// Checked first, since otherwise two null sound classes would compare as equal and the
		// routing would seem to work.
		ASSERT_NE(Audio->GetPersonalAmbienceClass(), nullptr);
		EXPECT_EQ(Music->SoundClassOverride, Audio->GetPersonalAmbienceClass());
		EXPECT_EQ(Ambience->SoundClassOverride, Audio->GetPersonalAmbienceClass());
		EXPECT_TRUE(Ambience->IsPlaying());
		// Silent ambience is nevertheless playing, so its volume can be raised on movement without
		// starting the sound anew.
		EXPECT_FLOAT_EQ(Ambience->VolumeMultiplier, Case.Volume);
		EXPECT_EQ(Generator->WaterAmbienceTheme.Get(), Theme);
	}
	// A theme without music or water silences the last one's.
	UAudioComponent* OldMusic = Generator->BackgroundMusicComponent;
	Theme->BackgroundMusicList.Empty();
	Theme->bSpawnWater = false;
	Generator->ApplyTheme();
	EXPECT_EQ(Generator->BackgroundMusicComponent, nullptr);
	EXPECT_EQ(Generator->WaterAmbienceComponent, nullptr);
	EXPECT_EQ(Generator->WaterAmbienceTheme.Get(), nullptr);
	EXPECT_FALSE(OldMusic->IsPlaying());
	// The world lets go of the instance before it is shut down, so it does not hold one whose
	// subsystems are gone.
	World->SetGameInstance(nullptr);
	GameInstance->Shutdown();
}

TEST_F(LevelGeneratorThemeApplicationTest, EveryTrackOfTheMusicListGetsPlayed)
{
	TArray<USoundBase*> Tracks;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Tracks.Add(NewObject<USoundWave>(GetTransientPackage()));
		Theme->BackgroundMusicList.Add(TSoftObjectPtr<USoundBase>(Tracks.Last()));
	}
	TSet<USoundBase*> Played;
	// The pick is random, so the test repeats it. With three equally likely tracks, the chance
	// that one is still missing after 60 rounds is about 3 * (2/3)^60, less than one in ten
	// billion.
	for (int32 Round = 0; Round < 60; ++Round)
	{
		Generator->ApplyTheme();
		ASSERT_NE(Generator->BackgroundMusicComponent, nullptr);
		USoundBase* Sound = Generator->BackgroundMusicComponent->Sound;
		// An unknown sound ends the test at once, so the final count of 3 can only mean the three
		// listed tracks.
		ASSERT_TRUE(Tracks.Contains(Sound)) << Round;
		Played.Add(Sound);
	}
	EXPECT_EQ(Played.Num(), 3);
}

TEST_F(LevelGeneratorThemeApplicationTest, SoundsAreRoutedOnlyWhereSomeoneListens)
{
	UAudioComponent* Loose = NewObject<UAudioComponent>(GetTransientPackage());
	// A null component must simply be ignored; getting past this call is the whole check.
	UOstrelAudioSubsystem::RouteAudioComponent(nullptr, true);
	UOstrelAudioSubsystem::RouteAudioComponent(Loose, true);
	EXPECT_EQ(Loose->SoundClassOverride, nullptr) << "a component outside any world has no player to route to";
	UGameInstance* GameInstance = NewObject<UGameInstance>(GetTransientPackage());
	World->SetGameInstance(GameInstance);
	GameInstance->Init();
	const UOstrelAudioSubsystem* Audio = GameInstance->GetSubsystem<UOstrelAudioSubsystem>();
	ASSERT_NE(Audio, nullptr);
	// The generator is the outer this time, which gives the component a world and through it the
	// game instance with the audio subsystem.
	UAudioComponent* Effect = NewObject<UAudioComponent>(Generator);
	UOstrelAudioSubsystem::RouteAudioComponent(Effect, true);
	ASSERT_NE(Audio->GetPersonalEffectsClass(), nullptr);
	EXPECT_EQ(Effect->SoundClassOverride, Audio->GetPersonalEffectsClass());
	// The two classes must differ, or the checks on music and on effects could not tell one route
	// from the other.
	EXPECT_NE(Audio->GetPersonalEffectsClass(), Audio->GetPersonalAmbienceClass());
	World->SetGameInstance(nullptr);
	GameInstance->Shutdown();
}
} // namespace
