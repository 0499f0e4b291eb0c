// The player's settings: first-run values, repair of a hand-edited or damaged file, the save and load round trip,
// performance presets and graphics groups, section resets and the display preview with its automatic revert.

#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelSettingsTestFixture.h"

#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/ConsoleManager.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Function.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Render/RenderFeatureScalability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using OstrelGameUserSettingsTest = FOstrelSettingsTest;

// One row for each float setting under test. The pointer to member lets a single loop read or
// write the field on whichever settings object is at hand.
struct FFloatDefault
{
	const char* Name;
	float UOstrelGameUserSettings::*Field;
	float Default;
	// Must differ from Default, or a reset could not be told from a value left alone, and must lie
	// inside the range enforced on load, or it would come back clamped after a save.
	float Moved;
};
// The section-reset test looks these rows up by name, so a name here and in its lists must be
// spelled the same.
const FFloatDefault FloatDefaults[] = {
	{"GenerationBudgetMilliseconds", &UOstrelGameUserSettings::GenerationBudgetMilliseconds, 2.0f, 3.0f},
	{"ControllerSensitivity", &UOstrelGameUserSettings::ControllerSensitivity, 1.0f, 2.0f},
	{"ControllerLookDeadZone", &UOstrelGameUserSettings::ControllerLookDeadZone, 0.12f, 0.3f},
	{"MouseSensitivity", &UOstrelGameUserSettings::MouseSensitivity, 1.0f, 0.5f},
	{"FieldOfView", &UOstrelGameUserSettings::FieldOfView, 90.0f, 105.0f},
	{"VoiceActivationThreshold", &UOstrelGameUserSettings::VoiceActivationThreshold, 0.02f, 0.1f},
	{"VoiceIncomingVolume", &UOstrelGameUserSettings::VoiceIncomingVolume, 1.0f, 1.7f},
	{"MasterVolume", &UOstrelGameUserSettings::MasterVolume, 1.0f, 0.4f},
	{"AmbienceVolume", &UOstrelGameUserSettings::AmbienceVolume, 0.7f, 0.2f},
	{"EffectsVolume", &UOstrelGameUserSettings::EffectsVolume, 1.0f, 0.3f},
	{"CameraBobStrength", &UOstrelGameUserSettings::CameraBobStrength, 1.0f, 0.25f},
	{"MenuMusicVolume", &UOstrelGameUserSettings::MenuMusicVolume, 0.5f, 0.9f},
};

// No moved value is needed here: the opposite of Default serves.
struct FBoolDefault
{
	const char* Name;
	bool UOstrelGameUserSettings::*Field;
	bool Default;
};
const FBoolDefault BoolDefaults[] = {
	{"bMotionBlurEnabled", &UOstrelGameUserSettings::bMotionBlurEnabled, false},
	{"bFilmGrainEnabled", &UOstrelGameUserSettings::bFilmGrainEnabled, true},
	{"bShowPerformanceStats", &UOstrelGameUserSettings::bShowPerformanceStats, false},
	{"bInvertControllerY", &UOstrelGameUserSettings::bInvertControllerY, false},
	{"bInvertMouseY", &UOstrelGameUserSettings::bInvertMouseY, false},
	{"bVoiceEnabled", &UOstrelGameUserSettings::bVoiceEnabled, true},
	{"bVoiceOpenMic", &UOstrelGameUserSettings::bVoiceOpenMic, false},
	{"bAnimatedMenuBackground", &UOstrelGameUserSettings::bAnimatedMenuBackground, true},
	{"bMenuCameraMotion", &UOstrelGameUserSettings::bMenuCameraMotion, true},
};

// Every game key moved away from its default (and inside its range), to see what a reset or a preset leaves alone.
void MoveEveryKey(UOstrelGameUserSettings& Settings)
{
	for (const FFloatDefault& Key : FloatDefaults)
	{
		Settings.*Key.Field = Key.Moved;
	}
	for (const FBoolDefault& Key : BoolDefaults)
	{
		Settings.*Key.Field = !Key.Default;
	}
	// The frame cap and VSync are reached through setters, so they have no row in the tables. 144
	// and on differ from the first-run values of 60 and off.
	Settings.SetFrameRateLimit(144.0f);
	Settings.SetVSyncEnabled(true);
}

TEST_F(OstrelGameUserSettingsTest, AFirstRunStartsBalancedAt60FpsWithEveryKeyAtItsDefault)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	EXPECT_TRUE(Settings->bGraphicsInitialized);
	// The active preset, the 83.333 scale, atmosphere 1 and radius 5 belong together: they are the
	// values that preset 1 writes, so a first run must already read as that preset and not as
	// custom.
	EXPECT_EQ(Settings->GetActivePerformancePreset(), 1);
	EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 1);
	EXPECT_NEAR(Settings->GetResolutionScaleValueEx(), 83.333f, 1e-3f);
	EXPECT_EQ(Settings->GetFrameRateLimit(), 60.0f);
	EXPECT_FALSE(Settings->IsVSyncEnabled());
	EXPECT_EQ(Settings->AtmosphereQuality, 1);
	EXPECT_EQ(Settings->RoomRenderRadius, 5);
	for (const FFloatDefault& Key : FloatDefaults)
	{
		EXPECT_FLOAT_EQ(Settings->*Key.Field, Key.Default) << Key.Name;
	}
	for (const FBoolDefault& Key : BoolDefaults)
	{
		EXPECT_EQ(Settings->*Key.Field, Key.Default) << Key.Name;
	}
}

// Two kinds of repair are told apart. A finite number outside the range moves to the nearest
// limit, so FieldOfView 60 becomes 75 and 200 becomes 110. NaN, an infinity or text that is no
// number gives the field's default instead, so an infinite voice threshold becomes 0.02 and not
// the upper limit.
TEST_F(OstrelGameUserSettingsTest, DamagedOrOutOfRangeValuesAreClampedOrReplacedOnLoad)
{
	struct FCase
	{
		const TCHAR* Line;
		float UOstrelGameUserSettings::*Field;
		float Expected;
	};
	// MouseSensitivity=fast shows the difference best: read as 0 and then clamped it would end at
	// 0.25, but the expected value is the default of 1.
	const FCase Cases[] = {
		{TEXT("FieldOfView=nan"), &UOstrelGameUserSettings::FieldOfView, 90.0f},
		{TEXT("FieldOfView=60"), &UOstrelGameUserSettings::FieldOfView, 75.0f},
		{TEXT("FieldOfView=200"), &UOstrelGameUserSettings::FieldOfView, 110.0f},
		{TEXT("MouseSensitivity=fast"), &UOstrelGameUserSettings::MouseSensitivity, 1.0f},
		{TEXT("MouseSensitivity=0.1"), &UOstrelGameUserSettings::MouseSensitivity, 0.25f},
		{TEXT("ControllerSensitivity=9"), &UOstrelGameUserSettings::ControllerSensitivity, 3.0f},
		{TEXT("ControllerLookDeadZone=0.9"), &UOstrelGameUserSettings::ControllerLookDeadZone, 0.4f},
		{TEXT("ControllerLookDeadZone=-1"), &UOstrelGameUserSettings::ControllerLookDeadZone, 0.0f},
		{TEXT("VoiceActivationThreshold=0.001"), &UOstrelGameUserSettings::VoiceActivationThreshold, 0.005f},
		{TEXT("VoiceActivationThreshold=inf"), &UOstrelGameUserSettings::VoiceActivationThreshold, 0.02f},
		// Incoming voice may be boosted; every other volume stops at 1.
		{TEXT("VoiceIncomingVolume=1.8"), &UOstrelGameUserSettings::VoiceIncomingVolume, 1.8f},
		{TEXT("VoiceIncomingVolume=5"), &UOstrelGameUserSettings::VoiceIncomingVolume, 2.0f},
		{TEXT("MasterVolume=1.8"), &UOstrelGameUserSettings::MasterVolume, 1.0f},
		{TEXT("AmbienceVolume=-0.5"), &UOstrelGameUserSettings::AmbienceVolume, 0.0f},
		{TEXT("AmbienceVolume=nan"), &UOstrelGameUserSettings::AmbienceVolume, 0.7f},
		{TEXT("EffectsVolume=2"), &UOstrelGameUserSettings::EffectsVolume, 1.0f},
		{TEXT("MenuMusicVolume=-inf"), &UOstrelGameUserSettings::MenuMusicVolume, 0.5f},
		{TEXT("CameraBobStrength=3"), &UOstrelGameUserSettings::CameraBobStrength, 1.0f},
		{TEXT("GenerationBudgetMilliseconds=0.2"), &UOstrelGameUserSettings::GenerationBudgetMilliseconds, 1.0f},
		{TEXT("GenerationBudgetMilliseconds=nan"), &UOstrelGameUserSettings::GenerationBudgetMilliseconds, 2.0f},
	};
	for (const FCase& Case : Cases)
	{
		UOstrelGameUserSettings* Settings = LoadFile(Case.Line);
		ASSERT_NE(Settings, nullptr);
		EXPECT_FLOAT_EQ(Settings->*Case.Field, Case.Expected) << FString(Case.Line).ToUtf8();
	}

	// A pointer to an int32 member is a different type from a pointer to a float member, so the
	// whole-number settings need their own table.
	struct FIntCase
	{
		const TCHAR* Line;
		int32 UOstrelGameUserSettings::*Field;
		int32 Expected;
	};
	// The radius is held to 3 through 12 and the atmosphere level to 0 through 3. The text "many"
	// must give the default of 5, not the 3 that a zero followed by a clamp would leave.
	const FIntCase IntCases[] = {
		{TEXT("RoomRenderRadius=2"), &UOstrelGameUserSettings::RoomRenderRadius, 3},
		{TEXT("RoomRenderRadius=20"), &UOstrelGameUserSettings::RoomRenderRadius, 12},
		{TEXT("RoomRenderRadius=many"), &UOstrelGameUserSettings::RoomRenderRadius, 5},
		{TEXT("AtmosphereQuality=-4"), &UOstrelGameUserSettings::AtmosphereQuality, 0},
		{TEXT("AtmosphereQuality=7"), &UOstrelGameUserSettings::AtmosphereQuality, 3},
	};
	for (const FIntCase& Case : IntCases)
	{
		UOstrelGameUserSettings* Settings = LoadFile(Case.Line);
		ASSERT_NE(Settings, nullptr);
		EXPECT_EQ(Settings->*Case.Field, Case.Expected) << FString(Case.Line).ToUtf8();
	}
}

TEST_F(OstrelGameUserSettingsTest, TheEngineRepairsItsOwnDisplayAndScalabilityValues)
{
	// The first four lines are plain keys; the text then opens the scalability section itself, so
	// one load covers both places where engine values are stored.
	UOstrelGameUserSettings* Settings = LoadFile(TEXT("ResolutionSizeX=-5\nResolutionSizeY=0\nFullscreenMode=7\nFrameRateLimit=nan\n"
														"[ScalabilityGroups]\nsg.ShadowQuality=9\nsg.TextureQuality=-2\nsg.ResolutionQuality=0"));
	ASSERT_NE(Settings, nullptr);
	// The two bad sizes are replaced together by a full default resolution, and mode 7, which is
	// no window mode, becomes Windowed.
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
	EXPECT_EQ(Settings->GetFullscreenModeValue(), EWindowMode::Windowed);
	// Only the rule that matters to a frame limiter is pinned, finite and not negative, and not
	// the exact number that replaces the NaN.
	EXPECT_TRUE(std::isfinite(Settings->GetFrameRateLimit()));
	EXPECT_GE(Settings->GetFrameRateLimit(), 0.0f);
	// Quality levels are clamped rather than reset: 9 falls to the highest level and -2 rises to
	// 0.
	EXPECT_EQ(Settings->GetShadowQuality(), Scalability::MaxQualityLevel);
	EXPECT_EQ(Settings->GetTextureQuality(), 0);
	// A scale of 0 is a damaged file, not a choice: it becomes Balanced's.
	EXPECT_NEAR(Settings->GetResolutionScaleValueEx(), 83.333f, 1e-3f);
}

TEST_F(OstrelGameUserSettingsTest, AFileOfAnotherVersionIsResetToTheDefaults)
{
	// Apart from the version the values are usable: a field of view of 100 lies inside 75 to 110,
	// and shadow level 3 exists. Their loss can therefore only come from the version check, not
	// from the repair of single values.
	EXPECT_TRUE(FFileHelper::SaveStringToFile(
		TEXT("[/Script/Ostrel_Grove.OstrelGameUserSettings]\nVersion=0\nbGraphicsInitialized=True\nFieldOfView=100\nbInvertMouseY=True\n"
			 "FrameRateLimit=144\n[ScalabilityGroups]\nsg.ShadowQuality=3\n"),
		*SettingsFilename()));
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	EXPECT_EQ(Settings->FieldOfView, 90.0f);
	EXPECT_FALSE(Settings->bInvertMouseY);
	EXPECT_EQ(Settings->GetFrameRateLimit(), 60.0f);
	// Preset 1 also proves that the file's shadow level 3 is gone, since that one group would make
	// the mix custom.
	EXPECT_EQ(Settings->GetActivePerformancePreset(), 1);
	EXPECT_TRUE(Settings->bGraphicsInitialized);
}

TEST_F(OstrelGameUserSettingsTest, SavedSettingsComeBackFromTheFile)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	// The preset has to come first, because it writes every graphics group and would overwrite the
	// single shadow level set after it.
	Settings->ApplyPerformancePreset(3);
	ASSERT_TRUE(Settings->SetQualityDetail(EOstrelGraphicsDetail::Shadows, 0));
	Settings->FieldOfView = 104.0f;
	Settings->bVoiceOpenMic = true;
	Settings->VoiceIncomingVolume = 1.6f;
	Settings->bMenuCameraMotion = false;
	Settings->SetFrameRateLimit(120.0f);
	Settings->SetScreenResolution(FIntPoint(1600, 900));
	Settings->SetFullscreenMode(EWindowMode::WindowedFullscreen);
	Settings->SaveSettings();

	UOstrelGameUserSettings* Reloaded = Load();
	ASSERT_NE(Reloaded, nullptr);
	// A second load that returned the same object would compare memory with itself and prove
	// nothing about the file.
	ASSERT_NE(Reloaded, Settings);
	EXPECT_EQ(Reloaded->FieldOfView, 104.0f);
	EXPECT_TRUE(Reloaded->bVoiceOpenMic);
	EXPECT_FLOAT_EQ(Reloaded->VoiceIncomingVolume, 1.6f);
	EXPECT_FALSE(Reloaded->bMenuCameraMotion);
	EXPECT_EQ(Reloaded->GetFrameRateLimit(), 120.0f);
	EXPECT_EQ(Reloaded->GetScreenResolution(), FIntPoint(1600, 900));
	EXPECT_EQ(Reloaded->GetFullscreenMode(), EWindowMode::WindowedFullscreen);
	// Atmosphere 3 and radius 9 were not set one by one; they come from preset 3 and show that its
	// values are saved too.
	EXPECT_EQ(Reloaded->AtmosphereQuality, 3);
	EXPECT_EQ(Reloaded->RoomRenderRadius, 9);
	EXPECT_EQ(Reloaded->GetShadowQuality(), 0);
	EXPECT_EQ(Reloaded->GetTextureQuality(), 3);
	// Shadows at 0 with the other groups at 3 match no preset, and -1 stands for that custom
	// state. It has to follow from the reloaded values.
	EXPECT_EQ(Reloaded->GetActivePerformancePreset(), -1);
}

TEST_F(OstrelGameUserSettingsTest, PresetsSetTheirGraphicsAndLeaveThePersonalChoices)
{
	struct FCase
	{
		// An index outside 0 to 3 is clamped, not refused: -5 applies preset 0 and 9 applies
		// preset 3.
		int32 Asked;
		int32 Applied;
		float Scale;
		int32 Radius;
		float Budget;
	};
	const FCase Cases[] = {
		{-5, 0, 66.667f, 4, 2.0f},
		{0, 0, 66.667f, 4, 2.0f},
		{1, 1, 83.333f, 5, 2.0f},
		{2, 2, 100.0f, 7, 4.0f},
		{3, 3, 100.0f, 9, 4.0f},
		{9, 3, 100.0f, 9, 4.0f},
	};
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	for (const FCase& Case : Cases)
	{
		// Each round starts from moved values again, so nothing carries over from the preset
		// before. The budget is moved to 3.0, which no preset uses, so the 2.0 or 4.0 seen below
		// must have been written by this preset.
		MoveEveryKey(*Settings);
		Settings->ApplyPerformancePreset(Case.Asked);
		EXPECT_EQ(Settings->GetActivePerformancePreset(), Case.Applied) << Case.Asked;
		EXPECT_EQ(Settings->GetShadowQuality(), Case.Applied);
		EXPECT_EQ(Settings->GetAntiAliasingQuality(), std::max(Case.Applied, 1)) << "no preset turns edge smoothing off";
		EXPECT_EQ(Settings->AtmosphereQuality, Case.Applied);
		EXPECT_NEAR(Settings->GetResolutionScaleValueEx(), Case.Scale, 1e-3f);
		EXPECT_EQ(Settings->RoomRenderRadius, Case.Radius);
		EXPECT_FLOAT_EQ(Settings->GenerationBudgetMilliseconds, Case.Budget);
		// The cap, VSync and the switches, motion blur among them, are the player's own choices
		// and keep their moved values through each preset.
		EXPECT_EQ(Settings->GetFrameRateLimit(), 144.0f);
		EXPECT_TRUE(Settings->IsVSyncEnabled());
		for (const FBoolDefault& Key : BoolDefaults)
		{
			EXPECT_EQ(Settings->*Key.Field, !Key.Default) << Key.Name;
		}
		for (const FFloatDefault& Key : FloatDefaults)
		{
			// The generation budget is the one float in the table that a preset owns, and it is
			// checked above; the rest must still hold their moved values.
			if (Key.Field != &UOstrelGameUserSettings::GenerationBudgetMilliseconds)
			{
				EXPECT_FLOAT_EQ(Settings->*Key.Field, Key.Moved) << Key.Name;
			}
		}
	}
}

TEST_F(OstrelGameUserSettingsTest, OneChangeAwayFromAPresetIsCustom)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	// The changes take different routes: the group setter, an engine setter, and plain writes to a
	// field. A plain write runs no setter code, so the active preset has to be worked out from the
	// current values and cannot be an index remembered from the last apply.
	const TFunction<void(UOstrelGameUserSettings&)> Changes[] = {
		[](UOstrelGameUserSettings& S) { EXPECT_TRUE(S.SetQualityDetail(EOstrelGraphicsDetail::Reflections, 3)); },
		[](UOstrelGameUserSettings& S) { EXPECT_TRUE(S.SetQualityDetail(EOstrelGraphicsDetail::Atmosphere, 0)); },
		[](UOstrelGameUserSettings& S) { S.SetResolutionScaleValueEx(90.0f); },
		[](UOstrelGameUserSettings& S) { S.RoomRenderRadius = 6; },
		[](UOstrelGameUserSettings& S) { S.GenerationBudgetMilliseconds = 3.0f; },
		[](UOstrelGameUserSettings& S) { S.SetFoliageQuality(0); },
	};
	for (const auto& Change : Changes)
	{
		// Applying preset 1 again undoes the previous change, so each change is judged alone.
		Settings->ApplyPerformancePreset(1);
		ASSERT_EQ(Settings->GetActivePerformancePreset(), 1);
		Change(*Settings);
		EXPECT_EQ(Settings->GetActivePerformancePreset(), -1);
	}
	// The Low preset keeps edge smoothing at 1, so a uniform 0 is not Low.
	Settings->SetOverallScalabilityLevel(0);
	// These four lines give the remaining values exactly as preset 0 has them, which leaves edge
	// smoothing at 0 instead of 1 as the only mismatch.
	Settings->AtmosphereQuality = 0;
	Settings->SetResolutionScaleValueEx(66.667f);
	Settings->RoomRenderRadius = 4;
	Settings->GenerationBudgetMilliseconds = 2.0f;
	EXPECT_EQ(Settings->GetActivePerformancePreset(), -1);
}

TEST_F(OstrelGameUserSettingsTest, RefusedGroupLevelsChangeNothing)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	struct FCase
	{
		EOstrelGraphicsDetail Group;
		int32 Level;
	};
	// Edge smoothing has a floor of 1 while the other groups accept 0, so its 0 is refused here.
	// Levels 4 and -1 lie just outside 0 to 3, and 8 is not a group at all.
	const FCase Cases[] = {
		{EOstrelGraphicsDetail::EdgeSmoothing, 0},
		{EOstrelGraphicsDetail::Shadows, 4},
		{EOstrelGraphicsDetail::Lighting, -1},
		{EOstrelGraphicsDetail::Atmosphere, 4},
		{static_cast<EOstrelGraphicsDetail>(8), 2},
	};
	for (const FCase& Case : Cases)
	{
		// The whole set of levels is compared, not just the group asked for, so a refused call
		// that wrote to another group would show up as well.
		const Scalability::FQualityLevels Before = Settings->GetQualityLevels();
		EXPECT_FALSE(Settings->SetQualityDetail(Case.Group, Case.Level)) << static_cast<int32>(Case.Group) << " " << Case.Level;
		EXPECT_TRUE(Settings->GetQualityLevels() == Before);
		// The atmosphere level is a field of the game's own settings and not one of the engine's
		// quality levels, so the comparison above cannot cover it. 1 is its first-run value.
		EXPECT_EQ(Settings->AtmosphereQuality, 1);
	}
	EXPECT_EQ(Settings->GetQualityDetail(static_cast<EOstrelGraphicsDetail>(8)), -1);
	EXPECT_TRUE(Settings->SetQualityDetail(EOstrelGraphicsDetail::EdgeSmoothing, 1));
	EXPECT_EQ(Settings->GetQualityDetail(EOstrelGraphicsDetail::EdgeSmoothing), 1);
}

TEST_F(OstrelGameUserSettingsTest, GroupsAndPresetsKeepTheFrameCapVSyncAndDisplay)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	// The values differ from the first-run cap of 60 and VSync off, so a preset or a group change
	// that put the defaults back would be noticed.
	Settings->SetFrameRateLimit(30.0f);
	Settings->SetVSyncEnabled(true);
	Settings->SetScreenResolution(FIntPoint(1280, 720));
	Settings->SetFullscreenMode(EWindowMode::Fullscreen);
	ASSERT_TRUE(Settings->SetQualityDetail(EOstrelGraphicsDetail::Textures, 3));
	Settings->ApplyPerformancePreset(0);
	EXPECT_EQ(Settings->GetFrameRateLimit(), 30.0f);
	EXPECT_TRUE(Settings->IsVSyncEnabled());
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 720));
	EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::Fullscreen);
	// A damaged cap is repaired to 60 rather than kept.
	Settings->SetFrameRateLimit(std::numeric_limits<float>::quiet_NaN());
	// The NaN is stored as it is given, and applying the preset is what repairs it. NaN fails
	// every ordered comparison, so it has to be caught by a test of its own rather than by a
	// range.
	Settings->ApplyPerformancePreset(2);
	EXPECT_EQ(Settings->GetFrameRateLimit(), 60.0f);
}

TEST_F(OstrelGameUserSettingsTest, MotionBlurAndAtmosphereDriveTheirConsoleVariablesAtGameSettingPriority)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	IConsoleManager& Manager = IConsoleManager::Get();
	IConsoleVariable* Blur = Manager.FindConsoleVariable(TEXT("r.MotionBlurQuality"));
	IConsoleVariable* Fog = Manager.FindConsoleVariable(TEXT("r.VolumetricFog"));
	IConsoleVariable* PixelSize = Manager.FindConsoleVariable(TEXT("r.VolumetricFog.GridPixelSize"));
	IConsoleVariable* Slices = Manager.FindConsoleVariable(TEXT("r.VolumetricFog.GridSizeZ"));
	// FindConsoleVariable returns null for a name that is not registered, so the pointers are
	// checked before the first use.
	ASSERT_TRUE(Blur && Fog && PixelSize && Slices);

	struct FCase
	{
		int32 Atmosphere;
		int32 Fog;
		int32 PixelSize;
		int32 Slices;
	};
	// Level 0 switches the fog off but still sets the grid. From level 1 up the fog stays on while
	// the cells shrink from 16 to 8 pixels and the depth slices grow from 64 to 128.
	for (const FCase& Case : {FCase{0, 0, 16, 48}, FCase{1, 1, 16, 64}, FCase{2, 1, 12, 96}, FCase{3, 1, 8, 128}})
	{
		ASSERT_TRUE(Settings->SetQualityDetail(EOstrelGraphicsDetail::Atmosphere, Case.Atmosphere));
		EXPECT_EQ(Fog->GetInt(), Case.Fog) << Case.Atmosphere;
		EXPECT_EQ(PixelSize->GetInt(), Case.PixelSize);
		EXPECT_EQ(Slices->GetInt(), Case.Slices);
		// The mask keeps only the bits that tell who set the variable. The priority matters
		// because a console variable refuses a write from a lower priority than the one that set
		// it last.
		EXPECT_EQ(Fog->GetFlags() & ECVF_SetByMask, ECVF_SetByGameSetting);
	}
	// Writing the field alone does not reach the console variable; the apply call carries it over.
	// Both directions are checked, so a blur that can be switched on but not off again would fail.
	Settings->bMotionBlurEnabled = true;
	Settings->ApplyNonResolutionSettings();
	EXPECT_EQ(Blur->GetInt(), 3);
	Settings->bMotionBlurEnabled = false;
	Settings->ApplyNonResolutionSettings();
	EXPECT_EQ(Blur->GetInt(), 0);
	// The engine's groups follow the settings too.
	Settings->ApplyPerformancePreset(0);
	EXPECT_EQ(Manager.FindConsoleVariable(TEXT("sg.ShadowQuality"))->GetInt(), 0);
}

// In a process that renders, the renderer writes a preset's render features last: no motion blur, fog by shadow
// quality. The player's choices hold again once the non-resolution settings apply; without a renderer they hold
// throughout.
TEST_F(OstrelGameUserSettingsTest, APresetLeavesItsRenderFeaturesToTheRendererWhereOneDraws)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	IConsoleVariable* Blur = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality"));
	IConsoleVariable* Fog = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VolumetricFog"));
	ASSERT_TRUE(Blur && Fog);
	Settings->bMotionBlurEnabled = true;
	Settings->ApplyPerformancePreset(3);
	EXPECT_EQ(Blur->GetInt(), 3) << "no renderer: the player's blur stands";
	{
		// While this object lives, the process counts as one that renders. It ends with the
		// braces, and the last check of the test relies on that.
		const FRenderFeatureScalability Renderer;
		for (const int32 Preset : {3, 0})
		{
			SCOPED_TRACE(Preset);
			Settings->ApplyPerformancePreset(Preset);
			EXPECT_EQ(Blur->GetInt(), 0);
			// The priority shows that this 0 was written as part of the scalability change and not
			// by the player's setting, which is still on.
			EXPECT_EQ(Blur->GetFlags() & ECVF_SetByMask, ECVF_SetByScalability);
			// Preset 3 has shadows at 3, so its fog is 1; preset 0 has shadows at 0, so its fog is
			// 0.
			EXPECT_EQ(Fog->GetInt(), Preset > 0 ? 1 : 0);
			EXPECT_TRUE(Settings->bMotionBlurEnabled) << "the choice itself is kept";
			// The atmosphere level is picked against the fog the preset has just left: after
			// preset 3 level 0 takes it from 1 to 0, after preset 0 level 3 takes it from 0 to 1.
			// Setting a group also applies the non-resolution settings, which is why blur returns
			// to 3.
			ASSERT_TRUE(Settings->SetQualityDetail(EOstrelGraphicsDetail::Atmosphere, Preset == 0 ? 3 : 0));
			EXPECT_EQ(Blur->GetInt(), 3);
			EXPECT_EQ(Fog->GetInt(), Preset == 0 ? 1 : 0);
		}
	}
	// Blur is first driven to 0, so that the 3 read at the end can only come from the last preset
	// call.
	Settings->bMotionBlurEnabled = false;
	Settings->ApplyNonResolutionSettings();
	Settings->bMotionBlurEnabled = true;
	Settings->ApplyPerformancePreset(2);
	EXPECT_EQ(Blur->GetInt(), 3) << "the renderer is gone";
}

TEST_F(OstrelGameUserSettingsTest, ASectionResetTouchesOnlyThatSectionAndSaves)
{
	struct FCase
	{
		// Sections 1 to 4 can be reset. The two lists name the table rows that must return to
		// their defaults; the other rows must keep what they had.
		uint8 Section;
		TArray<const char*> Floats;
		TArray<const char*> Bools;
	};
	const FCase Cases[] = {
		{2, {"MouseSensitivity", "FieldOfView", "ControllerSensitivity", "ControllerLookDeadZone"}, {"bInvertMouseY", "bInvertControllerY"}},
		{3, {"MasterVolume", "AmbienceVolume", "EffectsVolume", "MenuMusicVolume", "VoiceActivationThreshold", "VoiceIncomingVolume"},
			{"bVoiceEnabled", "bVoiceOpenMic"}},
		{4, {"CameraBobStrength"}, {"bAnimatedMenuBackground", "bMenuCameraMotion", "bMotionBlurEnabled", "bFilmGrainEnabled"}},
		{1, {}, {"bShowPerformanceStats"}},
	};
	// The names are compared as text, because two equal literals need not share one address.
	const auto Listed = [](const TArray<const char*>& Names, const char* Name) {
		return Names.ContainsByPredicate([Name](const char* Listed) { return FString(Listed) == FString(Name); });
	};
	for (const FCase& Case : Cases)
	{
		UOstrelGameUserSettings* Settings = Load();
		ASSERT_NE(Settings, nullptr);
		// The table values, the cap and VSync are set anew for each case, so what the previous
		// reset left in the file has no influence. The preset follows because it replaces the
		// moved budget of 3.0 with its own 4.0.
		MoveEveryKey(*Settings);
		Settings->SetScreenResolution(FIntPoint(1280, 720));
		Settings->ApplyPerformancePreset(3);
		Settings->SaveSettings();
		// No save follows this call, so the load below sees the defaults only if the reset itself
		// writes the file. The save before it puts the moved values there for the sections that
		// must stay.
		ASSERT_TRUE(Settings->RestoreSectionDefaults(Case.Section));

		UOstrelGameUserSettings* Saved = Load();
		ASSERT_NE(Saved, nullptr);
		for (const FFloatDefault& Key : FloatDefaults)
		{
			if (Listed(Case.Floats, Key.Name))
			{
				EXPECT_FLOAT_EQ(Saved->*Key.Field, Key.Default) << int32(Case.Section) << " " << Key.Name;
			}
			else if (Key.Field != &UOstrelGameUserSettings::GenerationBudgetMilliseconds)
			{
				// The budget is left out of this check: preset 3 has replaced its moved value, and
				// no list names it.
				EXPECT_FLOAT_EQ(Saved->*Key.Field, Key.Moved) << int32(Case.Section) << " keeps " << Key.Name;
			}
		}
		for (const FBoolDefault& Key : BoolDefaults)
		{
			// A listed switch must be back at its default and an unlisted one must still be
			// flipped, so a reset that reaches too far fails just like one that misses a key.
			EXPECT_EQ(Saved->*Key.Field, Listed(Case.Bools, Key.Name) ? Key.Default : !Key.Default) << int32(Case.Section) << " " << Key.Name;
		}
		// The resolution survives each reset, the graphics one included. Only section 1 changes
		// the preset, the cap and VSync: preset 3, 144 and on become preset 1, 60 and off.
		EXPECT_EQ(Saved->GetScreenResolution(), FIntPoint(1280, 720));
		EXPECT_EQ(Saved->GetActivePerformancePreset(), Case.Section == 1 ? 1 : 3);
		EXPECT_EQ(Saved->GetFrameRateLimit(), Case.Section == 1 ? 60.0f : 144.0f);
		EXPECT_EQ(Saved->IsVSyncEnabled(), Case.Section != 1);
	}
}

TEST_F(OstrelGameUserSettingsTest, TheDisplaySectionAndUnknownSectionsCannotBeReset)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	MoveEveryKey(*Settings);
	// 0 is the display section, 5 comes right after the last section that can be reset, and 255 is
	// the largest value the type holds.
	for (const uint8 Section : {uint8(0), uint8(5), uint8(255)})
	{
		EXPECT_FALSE(Settings->RestoreSectionDefaults(Section)) << int32(Section);
	}
	for (const FBoolDefault& Key : BoolDefaults)
	{
		EXPECT_EQ(Settings->*Key.Field, !Key.Default) << Key.Name;
	}
	// Section 1 would have put the cap back to 60, so 144 shows that a refused number does not
	// fall through to it.
	EXPECT_EQ(Settings->GetFrameRateLimit(), 144.0f);
}

TEST_F(OstrelGameUserSettingsTest, VolumeSettersClampWithoutSaving)
{
	UOstrelGameUserSettings* Settings = Load();
	ASSERT_NE(Settings, nullptr);
	struct FCase
	{
		// A pointer to a member function, paired with the field it writes, so one loop can run the
		// different setters.
		void (UOstrelGameUserSettings::*Setter)(float);
		float UOstrelGameUserSettings::*Field;
		float Asked;
		float Expected;
	};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// The setters follow the same rule as a load: a finite value is clamped to 0 through 1, while
	// NaN gives the field's own default. Ambience shows this most clearly, with NaN giving 0.7 and
	// not a limit.
	const FCase Cases[] = {
		{&UOstrelGameUserSettings::SetMasterVolume, &UOstrelGameUserSettings::MasterVolume, 1.5f, 1.0f},
		{&UOstrelGameUserSettings::SetMasterVolume, &UOstrelGameUserSettings::MasterVolume, NaN, 1.0f},
		{&UOstrelGameUserSettings::SetMasterVolume, &UOstrelGameUserSettings::MasterVolume, 0.25f, 0.25f},
		{&UOstrelGameUserSettings::SetAmbienceVolume, &UOstrelGameUserSettings::AmbienceVolume, -1.0f, 0.0f},
		{&UOstrelGameUserSettings::SetAmbienceVolume, &UOstrelGameUserSettings::AmbienceVolume, NaN, 0.7f},
		{&UOstrelGameUserSettings::SetEffectsVolume, &UOstrelGameUserSettings::EffectsVolume, NaN, 1.0f},
		{&UOstrelGameUserSettings::SetEffectsVolume, &UOstrelGameUserSettings::EffectsVolume, 0.6f, 0.6f},
	};
	for (const FCase& Case : Cases)
	{
		(Settings->*Case.Setter)(Case.Asked);
		EXPECT_FLOAT_EQ(Settings->*Case.Field, Case.Expected) << Case.Asked;
	}
	EXPECT_EQ(SavedString(TEXT("EffectsVolume")), FString()) << "the setters leave saving to their caller";
}

// The display preview against the platform clock and the core ticker, as the game loop runs them.
class OstrelDisplayPreviewTest : public OstrelGameUserSettingsTest
{
protected:
	// Each test starts from a confirmed and saved 1920x1080 window, which is the state a revert
	// has to reach. The listener is added last, so Shown holds only what the test itself causes.
	void SetUp() override
	{
		OstrelGameUserSettingsTest::SetUp();
		Settings = Load();
		ASSERT_NE(Settings, nullptr);
		Settings->SetScreenResolution(FIntPoint(1920, 1080));
		Settings->SetFullscreenMode(EWindowMode::Windowed);
		Settings->ConfirmVideoMode();
		Settings->SaveSettings();
		Applied = UGameUserSettings::OnResolutionSettingsApplied().AddLambda(
			[this](FIntPoint Resolution, EWindowMode::Type Mode) { Shown.Add({Resolution, Mode}); });
	}
	// The delegate belongs to the class and outlives the fixture, while the lambda holds a pointer
	// to this fixture. Left in place, it would be called on a destroyed object by a later test.
	void TearDown() override
	{
		UGameUserSettings::OnResolutionSettingsApplied().Remove(Applied);
		OstrelGameUserSettingsTest::TearDown();
	}

	// Time moves in half-second steps, the clock before the ticker, so a callback already sees the
	// new time. 0.5 is exact in binary, so the steps add up without drift: 14.5 s is 29 steps and
	// ends just there.
	void TickFor(double Seconds)
	{
		for (double Elapsed = 0.0; Elapsed < Seconds; Elapsed += 0.5)
		{
			Clock.Advance(0.5);
			FTSTicker::GetCoreTicker().Tick(0.5f);
		}
	}

	// One display change as it was announced, in order of arrival. The number of entries tells how
	// often a display mode was applied, which the settings' final values cannot show.
	struct FShown
	{
		FIntPoint Resolution;
		EWindowMode::Type Mode;
	};
	FTestClock Clock{1000.0};
	UOstrelGameUserSettings* Settings = nullptr;
	FDelegateHandle Applied;
	TArray<FShown> Shown;
};

TEST_F(OstrelDisplayPreviewTest, OutOfRangeOrUnchangedModesStartNoPreview)
{
	struct FCase
	{
		FIntPoint Resolution;
		int32 Mode;
	};
	// Each size breaks one bound while the other side is acceptable: 639 is one below the smallest
	// width, 359 one below the smallest height, and 16385 is too large on either side. Modes 3 and
	// -1 lie outside the window modes, and the last row is the display already in use.
	const FCase Cases[] = {
		{{639, 360}, 2}, {{640, 359}, 2}, {{16385, 1000}, 2}, {{1000, 16385}, 2}, {{1280, 720}, 3}, {{1280, 720}, -1}, {{1920, 1080}, 2},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Settings->PreviewDisplayChange(Case.Resolution, Case.Mode)) << Case.Resolution.X << "x" << Case.Resolution.Y << " " << Case.Mode;
		EXPECT_FALSE(Settings->IsDisplayPreviewActive());
		EXPECT_EQ(Settings->GetDisplayPreviewSecondsRemaining(), 0);
	}
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
	// A refusal must not even touch the screen for a moment, so no change may have been announced.
	EXPECT_TRUE(Shown.IsEmpty());
	EXPECT_TRUE(Settings->PreviewDisplayChange(FIntPoint(640, 360), 2)) << "the smallest mode is allowed";
	EXPECT_FALSE(Settings->PreviewDisplayChange(FIntPoint(1280, 720), 0)) << "a second preview cannot start while one runs";
	// The core ticker is shared by the whole process, so the preview is ended here and not left
	// running into the next test.
	Settings->CancelDisplayPreview();
}

TEST_F(OstrelDisplayPreviewTest, DuringAPreviewTheFileKeepsTheOldDisplayAndEverythingElseSavesAtOnce)
{
	ASSERT_TRUE(Settings->PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Fullscreen));
	ASSERT_EQ(Shown.Num(), 1);
	EXPECT_EQ(Shown[0].Resolution, FIntPoint(1280, 720));
	EXPECT_EQ(Shown[0].Mode, EWindowMode::Fullscreen);
	EXPECT_EQ(Settings->GetDisplayPreviewSecondsRemaining(), 15);
	Settings->ControllerSensitivity = 2.5f;
	Settings->bVoiceOpenMic = true;
	// The live settings and the file part ways here: the candidate stays in memory while the old
	// size and mode are written with the two new choices. A crash during the preview would thus
	// restart with the display that was known to work.
	Settings->SaveSettings();
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 720)) << "the candidate stays live";
	EXPECT_EQ(SavedString(TEXT("ResolutionSizeX")), TEXT("1920"));
	EXPECT_EQ(SavedString(TEXT("ResolutionSizeY")), TEXT("1080"));
	EXPECT_EQ(SavedString(TEXT("FullscreenMode")), TEXT("2"));
	EXPECT_EQ(SavedFloat(TEXT("ControllerSensitivity")), 2.5f);
	EXPECT_EQ(SavedString(TEXT("bVoiceOpenMic")), TEXT("True"));

	// A section reset saves too, and still not the candidate.
	EXPECT_TRUE(Settings->RestoreSectionDefaults(1));
	EXPECT_TRUE(Settings->IsDisplayPreviewActive());
	EXPECT_EQ(SavedString(TEXT("ResolutionSizeX")), TEXT("1920"));

	// The preview runs for 15 s, so 12 are left after 3.
	TickFor(3.0);
	EXPECT_EQ(Settings->GetDisplayPreviewSecondsRemaining(), 12);
	EXPECT_TRUE(Settings->KeepDisplayPreview());
	EXPECT_FALSE(Settings->IsDisplayPreviewActive());
	// Keeping the preview makes the candidate the confirmed mode and writes it to the file at
	// once, with no further save call.
	EXPECT_EQ(Settings->GetLastConfirmedScreenResolution(), FIntPoint(1280, 720));
	EXPECT_EQ(SavedString(TEXT("ResolutionSizeX")), TEXT("1280"));
	EXPECT_EQ(SavedString(TEXT("FullscreenMode")), TEXT("0"));
	// 23 s have now passed since the start, well beyond the 15 s deadline, so a countdown still
	// running after the keep would have reverted the display.
	TickFor(20.0);
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 720)) << "a kept mode is not reverted later";
	// Keeping applies nothing again, since the mode is already on screen; the one entry is the
	// preview itself.
	EXPECT_EQ(Shown.Num(), 1);
}

TEST_F(OstrelDisplayPreviewTest, APreviewNotKeptRevertsAtItsDeadlineWithoutAnyMenu)
{
	ASSERT_TRUE(Settings->PreviewDisplayChange(FIntPoint(1600, 900), EWindowMode::WindowedFullscreen));
	// Half a second is left and reads as 1, so the remaining time is rounded up. Rounded down it
	// would show 0, the value for no preview, while one is still active.
	TickFor(14.5);
	EXPECT_TRUE(Settings->IsDisplayPreviewActive());
	EXPECT_EQ(Settings->GetDisplayPreviewSecondsRemaining(), 1);
	// This reaches exactly 15.0 s, and the preview ends at the deadline and not one step later.
	// Only the ticker runs here; no settings call asks for the revert.
	TickFor(0.5);
	EXPECT_FALSE(Settings->IsDisplayPreviewActive());
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
	EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::Windowed);
	// The preview and the revert are announced once each, so the old mode is really applied again
	// and not just written back into the settings.
	ASSERT_EQ(Shown.Num(), 2);
	EXPECT_EQ(Shown[1].Resolution, FIntPoint(1920, 1080));
	EXPECT_EQ(SavedString(TEXT("ResolutionSizeX")), TEXT("1920"));
	// A new preview may start once the first has ended.
	EXPECT_TRUE(Settings->PreviewDisplayChange(FIntPoint(1600, 900), EWindowMode::Windowed));
	Settings->CancelDisplayPreview();
}

TEST_F(OstrelDisplayPreviewTest, ALateKeepRevertsAndCancelRestoresThePreviousDisplay)
{
	ASSERT_TRUE(Settings->PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Fullscreen));
	// The clock passes the deadline before the ticker gets to run.
	Clock.Advance(16.0);
	// The ticker has not run, so the preview still looks active and the keep has to check the
	// clock itself. At 16 s it is past the 15 s limit and reverts instead of confirming.
	EXPECT_FALSE(Settings->KeepDisplayPreview());
	EXPECT_FALSE(Settings->IsDisplayPreviewActive());
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
	EXPECT_FALSE(Settings->KeepDisplayPreview()) << "nothing to keep";

	ASSERT_TRUE(Settings->PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Fullscreen));
	Settings->CancelDisplayPreview();
	EXPECT_FALSE(Settings->IsDisplayPreviewActive());
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
	EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::Windowed);
	// A cancelled candidate must not count as confirmed, or a later return to the confirmed mode
	// would bring it back.
	EXPECT_EQ(Settings->GetLastConfirmedScreenResolution(), FIntPoint(1920, 1080));
	// The count is taken first because a needless apply of the same mode would leave the settings
	// unchanged and show only here.
	const int32 ShownBefore = Shown.Num();
	Settings->CancelDisplayPreview();
	EXPECT_EQ(Shown.Num(), ShownBefore) << "cancelling without a preview does nothing";
}
TEST_F(OstrelDisplayPreviewTest, ACommandLineSizeOverridesTheSavedOneOnlyWhereAsked)
{
	// A copy is needed, because Set overwrites the buffer that Get points into.
	const FString Original = FCommandLine::Get();
	FCommandLine::Set(*(Original + TEXT(" -ResX=1280 -ResY=720")));
	// The argument says whether the command line may override the size: the first call may use
	// 1280x720, the second must ignore it although it is still set.
	Settings->ApplyResolutionSettings(true);
	Settings->ApplyResolutionSettings(false);
	FCommandLine::Set(*(Original + TEXT(" -ResX=0")));
	Settings->ApplyResolutionSettings(true);
	// The command line is shared by the whole process, so it is put back before the first
	// assertion; a failed ASSERT leaves the test at once.
	FCommandLine::Set(*Original);
	ASSERT_EQ(Shown.Num(), 3);
	EXPECT_EQ(Shown[0].Resolution, FIntPoint(1280, 720));
	EXPECT_EQ(Shown[1].Resolution, FIntPoint(1920, 1080)) << "the panel's applies use the settings";
	EXPECT_EQ(Shown[2].Resolution, FIntPoint(1920, 1080)) << "a nonsensical size is ignored";
	// The override reaches only the size that is applied. The settings keep their own, so a later
	// save would not write the command line's size into the file.
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
}
} // namespace
