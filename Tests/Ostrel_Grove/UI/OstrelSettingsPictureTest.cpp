// What the settings panel's graphics and comfort controls do to the picture: each switch or group clicked in the panel
// changes the next headless frame of lit test rooms and is in the saved settings; the presets set what their texts
// promise (Low: less rendering and no bloom; Ultra: full size with every effect).

#include "Core/ConfigCacheIni.h"
#include "Core/ConsoleManager.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"
#include "Ostrel_Grove/UI/OstrelSettingsPages.h"
#include "Ostrel_Grove/UI/OstrelSettingsTestFixture.h"
#include "Render/ViewportRenderer.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SCheckBox.h"
#include "Slate/Widgets/STextBlock.h"
#include "Slate/Widgets/SWidgetSwitcher.h"
#include "Support/RenderTestRooms.h"
#include "Support/ScreenshotCapture.h"
#include "WidgetTreeSearch.h"

#include <filesystem>

namespace
{
constexpr int32 Width = 480;
constexpr int32 Height = 270;
constexpr int32 GraphicsSection = 1;
constexpr int32 ComfortSection = 4;

FString TextsOf(const TSharedRef<SWidget>& Root)
{
	FString Joined;
	for (const TSharedRef<STextBlock>& Text : FindWidgets<STextBlock>(Root, TEXT("STextBlock")))
	{
		Joined += Text->GetText().ToString() + TEXT("\n");
	}
	return Joined;
}

FString SavedScalability(const TCHAR* Key)
{
	FConfigCacheIni::InitializeConfigSystem();
	FString Value;
	GConfig->GetString(TEXT("ScalabilityGroups"), Key, Value, GGameUserSettingsIni);
	return Value;
}

int32 ConsoleInt(const TCHAR* Name)
{
	return IConsoleManager::Get().FindConsoleVariable(Name)->GetInt();
}
} // namespace

class OstrelSettingsPictureTest : public FOstrelSettingsTest
{
protected:
	// What the panel's graphics controls set; withdrawn after, for the suites' other pictures.
	static constexpr const TCHAR* DrivenVariables[] = {TEXT("sg.PostProcessQuality"), TEXT("sg.AntiAliasingQuality"), TEXT("sg.ShadowQuality"),
		TEXT("sg.EffectsQuality"), TEXT("r.MotionBlurQuality"), TEXT("r.ScreenPercentage")};

	void SetUp() override
	{
		FOstrelSettingsTest::SetUp();
		Renderer = FViewportRenderer::CreateHeadless(FIntPoint(Width, Height));
		ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
		FAssetLoader::SetContentDirOverride(FString((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string().c_str()));
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_TRUE(Rooms.Build(World, 2));
		Settings = Load();
		ASSERT_NE(Settings, nullptr);
		// A new player's settings in effect, as the game applies them at start.
		Settings->ApplyNonResolutionSettings();
		Settings->SaveSettings();
		Panel = OstrelSettingsPanel::BuildSettingsPanel();
	}

	void TearDown() override
	{
		FSlateApplication::Get().ClearKeyboardFocus();
		Panel.Reset();
		if (World)
		{
			World->DestroyWorld(false);
		}
		Renderer.reset();
		FAssetLoader::SetContentDirOverride(FString());
		FOstrelSettingsTest::TearDown();
		for (const TCHAR* Name : DrivenVariables)
		{
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
			Variable->Unset(ECVF_SetByScalability);
			Variable->Unset(ECVF_SetByGameSetting);
		}
	}

	TSharedRef<SWidget> Page(int32 Section) const
	{
		const TSharedRef<SWidgetSwitcher> Switcher = FindWidgets<SWidgetSwitcher>(Panel.ToSharedRef(), TEXT("SWidgetSwitcher"))[0];
		return Switcher->GetWidget(Section).ToSharedRef();
	}
	template <typename WidgetType>
	TSharedPtr<WidgetType> Control(int32 Section, const TCHAR* Type, const FString& Label) const
	{
		for (const TSharedRef<WidgetType>& Widget : FindWidgets<WidgetType>(Page(Section), Type))
		{
			if (TextsOf(Widget).Contains(Label))
			{
				return Widget;
			}
		}
		ADD_FAILURE() << "no control labelled " << Label.ToUtf8();
		return nullptr;
	}
	void Click(const FString& Label) const
	{
		if (const TSharedPtr<SButton> Button = Control<SButton>(GraphicsSection, TEXT("SButton"), Label))
		{
			Button->SimulateClick();
		}
	}
	void Toggle(const FString& Label) const
	{
		if (const TSharedPtr<SCheckBox> Box = Control<SCheckBox>(ComfortSection, TEXT("SCheckBox"), Label))
		{
			Box->ToggleCheckedState();
		}
	}

	// Under the first room's glowing fixture, at a moment of play; the survivor's camera carries the calm film grain
	// through the settings, as the vitals hand it on.
	FSceneView View(double Yaw, float Seconds) const
	{
		FSceneView Result;
		Result.Location = FRenderTestRooms::RoomCenter(0, 0) + FVector(-300.0, -300.0, 170.0);
		Result.Rotation = FRotator(20.0, Yaw, 0.0);
		Result.Size = FIntPoint(Width, Height);
		Result.TimeSeconds = Seconds;
		Result.CameraPostProcess.bOverride_FilmGrainIntensity = true;
		Result.CameraPostProcess.FilmGrainIntensity = UOstrelGameUserSettings::ResolveFilmGrainIntensity(0.7f);
		Result.CameraPostProcessWeight = 1.0f;
		return Result;
	}
	TArray<FColor> Frame(double Yaw = 45.0, float Seconds = 0.0f) { return CaptureFrame(*Renderer, World, View(Yaw, Seconds)); }
	// The frame after a turn of five degrees within a frame's time.
	TArray<FColor> TurningFrame()
	{
		Seconds += 10.0f;
		Frame(40.0, Seconds);
		return Frame(45.0, Seconds + 1.0f / 30.0f);
	}

	std::unique_ptr<FViewportRenderer> Renderer;
	UWorld* World = nullptr;
	FRenderTestRooms Rooms;
	UOstrelGameUserSettings* Settings = nullptr;
	TSharedPtr<SOstrelSettingsSections> Panel;
	float Seconds = 0.0f;
};

TEST_F(OstrelSettingsPictureTest, TheComfortSwitchesChangeTheNextFrameAndAreSaved)
{
	// Motion blur starts off: a turn is as sharp as a still frame.
	ASSERT_FALSE(Settings->bMotionBlurEnabled);
	const TArray<FColor> Sharp = Frame(45.0, 1000.0f);
	const int32 GrainAlone = CountDifferentPixels(Frame(45.0, 1000.0f), Sharp);
	Settings->bFilmGrainEnabled = false;
	const TArray<FColor> Clean = Frame(45.0, 1000.0f);
	Settings->bFilmGrainEnabled = true;
	ASSERT_GT(GrainAlone, Width * Height / 4) << "the calm grain is on for a new player";

	// Film grain off: two frames of the still scene are the same.
	Toggle(TEXT("Film grain"));
	EXPECT_FALSE(Settings->bFilmGrainEnabled);
	EXPECT_EQ(SavedString(TEXT("bFilmGrainEnabled")), TEXT("False"));
	const TArray<FColor> First = Frame();
	EXPECT_EQ(CountDifferentPixels(Frame(), First), 0);
	EXPECT_EQ(CountDifferentPixels(First, Clean), 0);

	// Motion blur on: the same turn smears.
	EXPECT_EQ(CountDifferentPixels(TurningFrame(), Clean), 0) << "no blur while it is off";
	Toggle(TEXT("Motion blur"));
	EXPECT_TRUE(Settings->bMotionBlurEnabled);
	EXPECT_EQ(SavedString(TEXT("bMotionBlurEnabled")), TEXT("True"));
	EXPECT_GT(CountDifferentPixels(TurningFrame(), Clean), Width * Height / 10);
	EXPECT_EQ(CountDifferentPixels(Frame(45.0, Seconds + 1.0f / 30.0f), Clean), 0) << "a still camera stays sharp";
}

TEST_F(OstrelSettingsPictureTest, GraphicsGroupsAndPresetsChangeTheNextFrameAndAreSaved)
{
	// Grain off, so that a frame shows only what the graphics controls change; the first room's light is one the level
	// hands a shadow to.
	Settings->bFilmGrainEnabled = false;
	Rooms.FirstLight->SetCastShadows(true);
	struct FCase
	{
		const TCHAR* Button;
		const TCHAR* Variable;
		int32 Preset;
	};
	const FCase Cases[] = {
		{TEXT("Post-processing"), TEXT("sg.PostProcessQuality"), 1},
		{TEXT("Edge smoothing"), TEXT("sg.AntiAliasingQuality"), 1},
		// From Ultra's to none.
		{TEXT("Shadows"), TEXT("sg.ShadowQuality"), 3},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(FString(Case.Button).ToUtf8());
		Settings->ApplyPerformancePreset(Case.Preset);
		const TArray<FColor> Before = Frame();
		const int32 Level = ConsoleInt(Case.Variable);
		Click(Case.Button);
		EXPECT_NE(ConsoleInt(Case.Variable), Level);
		EXPECT_EQ(SavedScalability(Case.Variable), FString::FromInt(ConsoleInt(Case.Variable)));
		EXPECT_GT(CountDifferentPixels(Frame(), Before), 500);
	}

	// Low renders at 67 % without bloom and Ultra at full size with it; each preset is saved as it is chosen.
	Click(TEXT("Low"));
	EXPECT_EQ(SavedScalability(TEXT("sg.PostProcessQuality")), TEXT("0"));
	const TArray<FColor> Low = Frame();
	FRenderStats Stats;
	CaptureFrame(*Renderer, World, View(45.0, 0.0f), nullptr, &Stats);
	const int32 LowPasses = Stats.PostProcessPasses;
	Click(TEXT("Ultra"));
	EXPECT_EQ(SavedScalability(TEXT("sg.PostProcessQuality")), TEXT("3"));
	EXPECT_EQ(SavedScalability(TEXT("sg.AntiAliasingQuality")), TEXT("3"));
	const TArray<FColor> Ultra = Frame();
	CaptureFrame(*Renderer, World, View(45.0, 0.0f), nullptr, &Stats);
	EXPECT_GT(CountDifferentPixels(Ultra, Low), Width * Height / 4);
	EXPECT_EQ(LowPasses, 1) << "Low: edge smoothing alone, no bloom";
	EXPECT_GT(Stats.PostProcessPasses, LowPasses + 4) << "Ultra: the bloom's levels too";
}
