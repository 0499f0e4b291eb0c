// The settings panel read through its widget tree: section switching by tab, key and shoulder button, the reset
// line, what each kind of row writes and when the file is saved, the section pages' labels and the display preview.

#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"

#include "Core/CommandLine.h"
#include "Core/ConsoleManager.h"
#include "Core/PlatformTime.h"
#include "Engine/World/Ticker.h"
#include "Ostrel_Grove/UI/OstrelSettingsPages.h"
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"
#include "Ostrel_Grove/UI/OstrelSettingsTestFixture.h"
#include "Render/RenderFeatureScalability.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SCheckBox.h"
#include "Slate/Widgets/SComboBox.h"
#include "Slate/Widgets/SSlider.h"
#include "Slate/Widgets/STextBlock.h"
#include "Slate/Widgets/SWidgetSwitcher.h"
#include "WidgetTreeSearch.h"

#include <algorithm>

namespace
{
// The values double as tab indices and page indices in the switcher. The enum is unscoped so that
// a section passes straight as int32; a test with a local called Sound or Graphics has to write
// ESection:: to reach the enumerator.
enum ESection : int32
{
	Display = 0,
	Graphics = 1,
	Controls = 2,
	Sound = 3,
	Comfort = 4,
};

// Every text of a widget and its descendants, joined by newlines.
FString TextsOf(const TSharedRef<SWidget>& Root)
{
	FString Joined;
	for (const TSharedRef<STextBlock>& Text : FindWidgets<STextBlock>(Root, TEXT("STextBlock")))
	{
		// The newline follows the last text as well, so an exact comparison with a single title
		// has to append one, as the tab title check does.
		Joined += Text->GetText().ToString() + TEXT("\n");
	}
	return Joined;
}

class OstrelSettingsPanelTest : public FOstrelSettingsTest
{
protected:
	void SetUp() override
	{
		// The base set-up runs first, then the settings are loaded, and the panel is built last so
		// that its rows find a settings object.
		FOstrelSettingsTest::SetUp();
		Settings = Load();
		ASSERT_NE(Settings, nullptr);
		// Writes the starting values to the file, so that a later check for "not saved yet" reads
		// a real old value, such as 90 for the field of view, and not a missing key.
		Settings->SaveSettings();
		Panel = OstrelSettingsPanel::BuildSettingsPanel();
	}
	void TearDown() override
	{
		// Focus is taken off the panel's controls before the panel is released, and both happen
		// before the base fixture takes down what the settings live in.
		FSlateApplication::Get().ClearKeyboardFocus();
		Panel.Reset();
		FOstrelSettingsTest::TearDown();
	}

	TSharedRef<SWidget> Page(ESection Section) const
	{
		// Pages are fetched from the switcher by index, so a test can read or click a section that
		// is not showing. Such a page has no fresh layout; anything that needs geometry goes
		// through Show first.
		const TSharedRef<SWidgetSwitcher> Switcher = FindWidgets<SWidgetSwitcher>(Panel.ToSharedRef(), TEXT("SWidgetSwitcher"))[0];
		return Switcher->GetWidget(Section).ToSharedRef();
	}
	// The sliders come in tree order and the tests address them by position, so adding or moving a
	// slider row on a page shifts the indices used below.
	TArray<TSharedRef<SSlider>> Sliders(ESection Section) const { return FindWidgets<SSlider>(Page(Section), TEXT("SSlider")); }

	// The check box or button of a page whose texts contain Label.
	template <typename WidgetType>
	TSharedRef<WidgetType> Control(ESection Section, const TCHAR* Type, const FString& Label) const
	{
		// The first widget whose texts contain Label wins. A short label such as "Balanced" also
		// occurs in group rows like "Shadows: Balanced", so the result depends on the preset
		// buttons coming earlier in the tree.
		for (const TSharedRef<WidgetType>& Widget : FindWidgets<WidgetType>(Page(Section), Type))
		{
			if (TextsOf(Widget).Contains(Label))
			{
				return Widget;
			}
		}
		// The failure is recorded without leaving the function, because a shared reference must be
		// returned. The first widget of the type stands in, which requires the page to have at
		// least one.
		ADD_FAILURE() << "no control labelled " << Label.ToUtf8();
		return FindWidgets<WidgetType>(Page(Section), Type)[0];
	}
	TSharedRef<SCheckBox> CheckBox(ESection Section, const TCHAR* Label) const { return Control<SCheckBox>(Section, TEXT("SCheckBox"), Label); }
	TSharedRef<SButton> Button(ESection Section, const FString& Label) const { return Control<SButton>(Section, TEXT("SButton"), Label); }

	// Shows a section and lays the panel out, so its controls have geometry.
	void Show(ESection Section)
	{
		Panel->OnTabClicked(Section);
		FSlateWindowElementList Elements;
		// Painting is what fills in each widget's cached geometry. The height of 4000 gives long
		// pages room to lay out every row.
		FSlateApplication::Get().PaintWidgetTree(Panel.ToSharedRef(), FVector2D(1600.0, 4000.0), Elements);
	}

	// Drags a laid-out slider's handle to a fraction of its track and lets go.
	static void DragTo(const TSharedRef<SSlider>& Slider, double Fraction)
	{
		// This is the geometry of the last paint, so Show must have run for the slider's section
		// beforehand.
		const FGeometry& Geometry = Slider->GetCachedGeometry();
		const double HalfThumb = OstrelSettingsRows::GetSettingsSliderStyle().NormalThumbImage.ImageSize.X * 0.5;
		// The middle of the handle travels from half a thumb inside the left edge to half a thumb
		// inside the right one. With a track 200 wide and a thumb of 16, a fraction of 0.25 lands
		// at 8 + 0.25 * 184 = 54.
		const FVector2D Local(HalfThumb + Fraction * (Geometry.GetLocalSize().X - 2.0 * HalfThumb), Geometry.GetLocalSize().Y * 0.5);
		const FPointerEvent Event(Geometry.LocalToAbsolute(Local), EKeys::LeftMouseButton);
		// Press and release happen at the same point with no move between them, so the value has
		// to follow from the position alone.
		Slider->OnMouseButtonDown(Geometry, Event);
		Slider->OnMouseButtonUp(Geometry, Event);
	}

	// Steps a slider with the arrow keys, as a focused slider on a gamepad or keyboard moves.
	static void Step(const TSharedRef<SSlider>& Slider, const FKey& Key)
	{
		FSlateApplication::Get().SetKeyboardFocus(Slider);
		// The key goes through the application and not straight to the slider, so it takes the
		// same route as real input, past the panel's own key handling.
		FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Key, FModifierKeysState(), 0, false));
	}

	void Wait(double Seconds, double Interval = 0.01)
	{
		// The small tolerance stops rounding from adding a tick. Ten additions of 0.1 give
		// slightly less than 1.0, and without it Wait(1.0, 0.1) would tick an eleventh time.
		for (double Elapsed = 0.0; Elapsed < Seconds - 1e-9; Elapsed += Interval)
		{
			// The clock moves before the tick, so a ticker that compares times already sees the
			// new moment. Clock and ticker advance by the same step.
			Clock.Advance(Interval);
			FTSTicker::GetCoreTicker().Tick(static_cast<float>(Interval));
		}
	}

	// Tests here move this clock only through Wait, so no time passes between two checks unless a
	// test asks for it.
	FTestClock Clock{5000.0};
	// The object that Load returned in SetUp. Tests that call DropEngine do not read it
	// afterwards.
	UOstrelGameUserSettings* Settings = nullptr;
	TSharedPtr<SOstrelSettingsSections> Panel;
};

// Every tab's title is drawn whole inside its button ("Sound & chat" ran past the column), in the pause menu's width
// as on a wide screen.
TEST_F(OstrelSettingsPanelTest, EveryTabTitleFitsItsButton)
{
	// Each width is painted anew, so the cached button geometry and the drawn texts compared below
	// belong to the same layout.
	for (const double Width : {990.0, 1600.0})
	{
		FSlateWindowElementList Elements;
		FSlateApplication::Get().PaintWidgetTree(Panel.ToSharedRef(), FVector2D(Width, 900.0), Elements);
		for (const TSharedRef<SButton>& Tab : Panel->GetTabButtons())
		{
			const FString Title = FindWidgets<STextBlock>(Tab, TEXT("STextBlock"))[0]->GetText().ToString();
			// The tab column is painted before the page, whose heading may repeat the title.
			const TArray<const FSlateDrawElement*> Found = Elements.FindTexts(Title);
			ASSERT_FALSE(Found.IsEmpty()) << Title.ToUtf8();
			const FSlateRect Drawn = Found[0]->GetRect();
			const FVector2D Min = Tab->GetCachedGeometry().GetAbsolutePosition();
			const FVector2D Max = Min + Tab->GetCachedGeometry().GetAbsoluteSize();
			// Both rectangles are in absolute coordinates, and touching an edge still counts as
			// fitting.
			EXPECT_TRUE(Drawn.Left >= Min.X && Drawn.Right <= Max.X && Drawn.Top >= Min.Y && Drawn.Bottom <= Max.Y)
				<< Title.ToUtf8() << " at width " << Width << ": drawn to " << Drawn.Right << ", the button ends at " << Max.X;
		}
	}
}

// A client started with -ResX=960 -ResY=540 shows that size as the display in force, keeps the saved size in its
// file, and a size chosen later replaces the command line's.
TEST_F(OstrelSettingsPanelTest, AWindowSizeFromTheCommandLineIsTheCurrentDisplayButNotSaved)
{
	// Kept as a copy, because the next line replaces the command line that Get returns.
	const FString Previous = FCommandLine::Get();
	FCommandLine::Set(TEXT("-ResX=960 -ResY=540"));
	Settings->ApplyResolutionSettings(true);
	// Put back before the first check, so that neither the rest of this test nor a later one sees
	// the override. The size it gave stays in the settings object.
	FCommandLine::Set(*Previous);
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(960, 540));

	Panel->OnTabClicked(ESection::Display);
	FSlateWindowElementList Elements;
	FSlateApplication::Get().PaintWidgetTree(Panel.ToSharedRef(), FVector2D(1600.0, 4000.0), Elements);
	// Only the start of the line is compared, since the window mode follows the slash.
	const bool bShown = std::any_of(Elements.GetElements().begin(), Elements.GetElements().end(),
		[](const FSlateDrawElement& Element) { return Element.Text.StartsWith(TEXT("Current: 960 x 540 / ")); });
	EXPECT_TRUE(bShown) << "the display page names the window's size";

	Settings->SaveSettings();
	// The file still holds the size saved in SetUp, although the settings object reports 960 x 540
	// at this moment.
	EXPECT_EQ(SavedString(TEXT("ResolutionSizeX")), TEXT("1920"));
	EXPECT_EQ(SavedString(TEXT("ResolutionSizeY")), TEXT("1080"));
	Settings->SetScreenResolution(FIntPoint(1600, 900));
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1600, 900));
}

TEST_F(OstrelSettingsPanelTest, ANewPanelOpensOnDisplayWithoutAResetButton)
{
	EXPECT_EQ(Panel->GetActiveSection(), Display);
	// Display offers no section reset, because its changes go through test, keep and revert; the
	// button appears once another section is chosen.
	EXPECT_EQ(Panel->GetRestoreButton()->GetVisibility(), EVisibility::Collapsed);
	EXPECT_EQ(Panel->GetSubtitleText().ToString(), TEXT("Resolution and window mode"));
	EXPECT_EQ(Panel->GetDefaultsText().ToString(), TEXT("Display changes use Test display change, Keep display and Revert."));
	// A fatal check, because the loop below indexes five buttons.
	ASSERT_EQ(Panel->GetTabButtons().Num(), 5);
	const TCHAR* const Tabs[] = {TEXT("Display"), TEXT("Graphics"), TEXT("Controls"), TEXT("Sound & chat"), TEXT("Accessibility")};
	const TCHAR* const Headings[] = {TEXT("Display"), TEXT("Graphics & performance"), TEXT("Mouse & camera"), TEXT("Game sound"), TEXT("Camera & comfort")};
	for (int32 Section = 0; Section < 5; ++Section)
	{
		// The tab must hold this one text and nothing else, while a page only has to start with
		// its heading. The two differ on purpose: the "Graphics" tab opens "Graphics &
		// performance".
		EXPECT_EQ(TextsOf(Panel->GetTabButtons()[Section]), FString(Tabs[Section]) + TEXT("\n"));
		EXPECT_TRUE(TextsOf(Page(static_cast<ESection>(Section))).StartsWith(FString(Headings[Section]) + TEXT("\n"))) << Section;
	}
	Panel->OnTabClicked(Controls);
	EXPECT_EQ(Panel->GetRestoreButton()->GetVisibility(), EVisibility::Visible);
	EXPECT_EQ(Panel->GetSubtitleText().ToString(), TEXT("Mouse, controller and swimming"));
}

// Page and shoulder keys step through the five sections and wrap at both ends: from Comfort (4)
// forward to Display (0), and from Display back to Comfort.
TEST_F(OstrelSettingsPanelTest, SectionKeysWrapAndAHeldKeyChangesNothing)
{
	struct FCase
	{
		ESection From;
		FKey Key;
		bool bRepeat;
		ESection Expected;
	};
	const FCase Cases[] = {
		{Comfort, EKeys::PageDown, false, Display},
		{Comfort, EKeys::Gamepad_RightShoulder, false, Display},
		{Display, EKeys::PageUp, false, Comfort},
		{Display, EKeys::Gamepad_LeftShoulder, false, Comfort},
		{Graphics, EKeys::PageDown, false, Controls},
		{Sound, EKeys::Gamepad_LeftShoulder, false, Controls},
		{Graphics, EKeys::Gamepad_RightShoulder, true, Graphics},
		{Graphics, EKeys::PageUp, true, Graphics},
	};
	for (const FCase& Case : Cases)
	{
		// Each case sets its own starting section, so the result of one does not carry over into
		// the next.
		Show(Case.From);
		// Focus rests on a control inside the page; the frame still sees the key first.
		const TSharedRef<SWidget> Focused = Case.From == Display ? TSharedRef<SWidget>(Panel->GetTabButtons()[0]) : TSharedRef<SWidget>(Sliders(Case.From)[0]);
		FSlateApplication::Get().SetKeyboardFocus(Focused);
		// A repeated key is reported as handled too: the panel consumes it without switching, so
		// it does not reach the focused control.
		EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Case.Key, FModifierKeysState(), 0, Case.bRepeat)));
		EXPECT_EQ(Panel->GetActiveSection(), Case.Expected) << Case.From << " " << Case.Key.ToString().ToUtf8();
		// A switch moves focus to the new section's tab button, while a held key leaves it on the
		// control that had it.
		const TSharedPtr<SWidget> ExpectedFocus = Case.bRepeat ? TSharedPtr<SWidget>(Focused) : TSharedPtr<SWidget>(Panel->GetTabButtons()[Case.Expected]);
		EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), ExpectedFocus);
	}
	// Any other key is the focused control's, or nobody's.
	Show(Controls);
	FSlateApplication::Get().SetKeyboardFocus(Panel->GetTabButtons()[Controls]);
	EXPECT_FALSE(FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(EKeys::Z, FModifierKeysState(), 0, false)));
	EXPECT_EQ(Panel->GetActiveSection(), Controls);
}

TEST_F(OstrelSettingsPanelTest, TheRestoredLineStaysWithTheSectionResetLast)
{
	// Both values differ from the defaults, so that the checks after the reset can tell a real
	// reset from one that did nothing.
	Settings->SetFrameRateLimit(144.0f);
	Settings->bShowPerformanceStats = true;
	Panel->OnTabClicked(Graphics);
	EXPECT_TRUE(Panel->OnRestoreClicked().IsEventHandled());
	EXPECT_EQ(Settings->GetFrameRateLimit(), 60.0f);
	EXPECT_FALSE(Settings->bShowPerformanceStats);
	const FString GraphicsLine = TEXT("Defaults: Balanced quality, 60 FPS cap, VSync off and counter off. Display and other sections are kept.");
	EXPECT_EQ(Panel->GetDefaultsText().ToString(), TEXT("Defaults restored. ") + GraphicsLine);

	Panel->OnTabClicked(Controls);
	// Controls was not the section reset last, so its line carries no "Defaults restored." prefix,
	// and Graphics has it again on return.
	EXPECT_EQ(Panel->GetDefaultsText().ToString(), TEXT("Defaults: 1x sensitivity, normal Y direction, 12% stick dead zone and 90-degree field of view."));
	Panel->OnTabClicked(Graphics);
	EXPECT_EQ(Panel->GetDefaultsText().ToString(), TEXT("Defaults restored. ") + GraphicsLine);

	Panel->OnTabClicked(Comfort);
	Panel->OnRestoreClicked();
	EXPECT_EQ(Panel->GetLastRestoredSection(), Comfort);
	Panel->OnTabClicked(Graphics);
	// The panel remembers a single restored section. Resetting Comfort therefore takes the prefix
	// away from Graphics, though its defaults are still in force.
	EXPECT_EQ(Panel->GetDefaultsText().ToString(), GraphicsLine);

	// Without settings there is nothing to reset and the line stays as it was.
	DropEngine();
	Panel->OnRestoreClicked();
	EXPECT_EQ(Panel->GetLastRestoredSection(), Comfort);
}

TEST_F(OstrelSettingsPanelTest, ADraggedSliderChangesTheSettingEveryStepAndSavesOnceItSettles)
{
	Show(Controls);
	const TSharedRef<SSlider> FieldOfView = Sliders(Controls)[1];
	// One arrow press moves the field of view by one degree, so twenty presses run from 90 to 110,
	// the top of the range.
	for (int32 Press = 1; Press <= 20; ++Press)
	{
		Step(FieldOfView, EKeys::Right);
		EXPECT_NEAR(Settings->FieldOfView, 90.0f + Press, 1e-3f);
		// Far shorter than the settling delay, so each press arrives while the previous change is
		// still waiting to be saved.
		Wait(0.01);
	}
	EXPECT_EQ(SavedFloat(TEXT("FieldOfView")), 90.0f) << "nothing is written while the value moves";
	// Brings the time since the last press to about 0.21 seconds, and the second wait brings it to
	// about 0.41. The delay before saving lies between the two.
	Wait(0.2);
	EXPECT_EQ(SavedFloat(TEXT("FieldOfView")), 90.0f) << "not yet settled";
	Wait(0.2);
	EXPECT_NEAR(SavedFloat(TEXT("FieldOfView")), 110.0f, 1e-3f);

	// Idle ticks write nothing more.
	Settings->FieldOfView = 80.0f;
	// The field was set directly, not through a control, so a save in this second could only come
	// from a leftover timer and would show up as 80 in the file.
	Wait(1.0, 0.1);
	EXPECT_NEAR(SavedFloat(TEXT("FieldOfView")), 110.0f, 1e-3f);
}

TEST_F(OstrelSettingsPanelTest, DiscardingThePanelWritesTheUnsettledChangeOnce)
{
	Show(Comfort);
	// One key step is 0.05 of the range from 0 to 1, which takes the default of 1.0 to 0.95.
	Step(Sliders(Comfort)[0], EKeys::Left);
	EXPECT_NEAR(Settings->CameraBobStrength, 0.95f, 1e-4f);
	// Too short for the change to settle, so the save is still pending when the panel goes.
	Wait(0.1);
	FSlateApplication::Get().ClearKeyboardFocus();
	// Releasing the last reference destroys the panel, and the pending save has to be written at
	// that point because no later tick will do it.
	Panel.Reset();
	EXPECT_NEAR(SavedFloat(TEXT("CameraBobStrength")), 0.95f, 1e-4f);
	// A marker value: a second save after the panel is gone would put 0.5 in the file.
	Settings->CameraBobStrength = 0.5f;
	Wait(1.0, 0.1);
	EXPECT_NEAR(SavedFloat(TEXT("CameraBobStrength")), 0.95f, 1e-4f) << "no save follows the discarded panel";
}

// Check boxes write the file as they are toggled, except the menu scene switches, which share the
// sliders' delayed save. Toggling needs no geometry, so the pages are not shown first.
TEST_F(OstrelSettingsPanelTest, DiscreteControlsSaveAtOnceAndMenuSwitchesSaveDeferred)
{
	CheckBox(Controls, TEXT("Invert mouse Y"))->ToggleCheckedState();
	EXPECT_TRUE(Settings->bInvertMouseY);
	EXPECT_EQ(SavedString(TEXT("bInvertMouseY")), TEXT("True"));

	CheckBox(Comfort, TEXT("Motion blur"))->ToggleCheckedState();
	EXPECT_TRUE(Settings->bMotionBlurEnabled);
	EXPECT_EQ(SavedString(TEXT("bMotionBlurEnabled")), TEXT("True"));
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality"))->GetInt(), 3) << "a switch row applies as well";

	CheckBox(Graphics, TEXT("VSync"))->ToggleCheckedState();
	EXPECT_TRUE(Settings->IsVSyncEnabled());
	EXPECT_EQ(SavedString(TEXT("bUseVSync")), TEXT("True"));

	const TSharedRef<SCheckBox> Animate = CheckBox(Comfort, TEXT("Animate main menu scene"));
	const TSharedRef<SCheckBox> CameraMotion = CheckBox(Comfort, TEXT("Automatic menu camera movement"));
	EXPECT_TRUE(CameraMotion->IsEnabled());
	// The parent switch disables the camera row but leaves its stored choice alone, so turning the
	// scene back on brings the player's earlier choice back.
	Animate->ToggleCheckedState();
	EXPECT_FALSE(Settings->bAnimatedMenuBackground);
	EXPECT_FALSE(CameraMotion->IsEnabled());
	EXPECT_TRUE(Settings->bMenuCameraMotion) << "its own choice is kept";
	EXPECT_TRUE(CameraMotion->IsChecked());
	EXPECT_EQ(SavedString(TEXT("bAnimatedMenuBackground")), TEXT("True")) << "a menu switch waits like a slider";
	Wait(0.4);
	EXPECT_EQ(SavedString(TEXT("bAnimatedMenuBackground")), TEXT("False"));
}

TEST_F(OstrelSettingsPanelTest, SlidersMapTheirTrackOntoEachSettingsRange)
{
	struct FCase
	{
		ESection Section;
		int32 Slider;
		double Fraction;
		// A pointer to member lets a single loop check a different settings field in each case.
		float UOstrelGameUserSettings::*Field;
		float Expected;
		// Null skips the text check, as for the voice threshold rows.
		const TCHAR* Label;
	};
	// A setting is its minimum plus the fraction times its range: mouse sensitivity at 0.5 is 0.25
	// + 0.5 * 2.75 = 1.625. The label for that case stops at "1.6", so it does not depend on how
	// 1.625 rounds to two decimals.
	const FCase Cases[] = {
		{Controls, 0, 0.0, &UOstrelGameUserSettings::MouseSensitivity, 0.25f, TEXT("Mouse sensitivity: 0.25x")},
		{Controls, 0, 1.0, &UOstrelGameUserSettings::MouseSensitivity, 3.0f, TEXT("Mouse sensitivity: 3.00x")},
		{Controls, 0, 0.5, &UOstrelGameUserSettings::MouseSensitivity, 1.625f, TEXT("Mouse sensitivity: 1.6")},
		{Controls, 1, 0.0, &UOstrelGameUserSettings::FieldOfView, 75.0f, TEXT("Field of view: 75\u00b0")},
		{Controls, 1, 1.0, &UOstrelGameUserSettings::FieldOfView, 110.0f, TEXT("Field of view: 110\u00b0")},
		{Controls, 2, 1.0, &UOstrelGameUserSettings::ControllerSensitivity, 3.0f, TEXT("Look sensitivity: 3.00x")},
		{Controls, 3, 1.0, &UOstrelGameUserSettings::ControllerLookDeadZone, 0.4f, TEXT("Look dead zone: 40%")},
		{Comfort, 0, 0.0, &UOstrelGameUserSettings::CameraBobStrength, 0.0f, TEXT("Walking camera motion: Off")},
		{Comfort, 0, 0.6, &UOstrelGameUserSettings::CameraBobStrength, 0.6f, TEXT("Walking camera motion: 60%")},
		{Sound, 0, 0.25, &UOstrelGameUserSettings::MasterVolume, 0.25f, TEXT("Overall volume: 25%")},
		{Sound, 1, 0.0, &UOstrelGameUserSettings::AmbienceVolume, 0.0f, TEXT("Ambience: 0%")},
		{Sound, 2, 0.5, &UOstrelGameUserSettings::EffectsVolume, 0.5f, TEXT("Effects: 50%")},
		{Sound, 3, 1.0, &UOstrelGameUserSettings::MenuMusicVolume, 1.0f, TEXT("Main menu music: 100%")},
		{Sound, 4, 1.0, &UOstrelGameUserSettings::VoiceIncomingVolume, 2.0f, TEXT("Incoming voice: 200%")},
		{Sound, 5, 0.0, &UOstrelGameUserSettings::VoiceActivationThreshold, 0.005f, nullptr},
		{Sound, 5, 1.0, &UOstrelGameUserSettings::VoiceActivationThreshold, 0.2f, nullptr},
	};
	// The voice threshold slider needs open mic to be on; a disabled slider would not take the
	// drag.
	Settings->bVoiceOpenMic = true;
	for (const FCase& Case : Cases)
	{
		Show(Case.Section);
		const TSharedRef<SSlider> Slider = Sliders(Case.Section)[Case.Slider];
		DragTo(Slider, Case.Fraction);
		EXPECT_NEAR(Settings->*Case.Field, Case.Expected, 1e-4f) << Case.Section << "/" << Case.Slider << " at " << Case.Fraction;
		// The reverse mapping: the handle's position is computed from the stored setting, so both
		// directions must agree.
		EXPECT_NEAR(Slider->GetValue(), Case.Fraction, 1e-4f) << "the handle follows the setting";
		if (Case.Label)
		{
			EXPECT_TRUE(TextsOf(Page(Case.Section)).Contains(Case.Label)) << FString(Case.Label).ToUtf8();
		}
	}

	Show(Graphics);
	const TSharedRef<SSlider> RoomDetail = Sliders(Graphics)[1];
	// The radius is a whole number of tiles from 3 to 12, so the middle, 3 + 0.5 * 9 = 7.5, rounds
	// up to 8. The middle comes last because the label check after the loop expects 8.
	for (const auto& [Fraction, Tiles] : {std::pair(0.0, 3), std::pair(1.0, 12), std::pair(0.5, 8)})
	{
		DragTo(RoomDetail, Fraction);
		EXPECT_EQ(Settings->RoomRenderRadius, Tiles) << Fraction;
	}
	EXPECT_TRUE(TextsOf(Page(Graphics)).Contains(TEXT("Nearby room detail: 8 tiles")));
}

TEST_F(OstrelSettingsPanelTest, TurningVoiceOffDisablesItsControlsAndKeepsOpenMic)
{
	Settings->bVoiceOpenMic = true;
	const TSharedRef<SCheckBox> Voice = CheckBox(Sound, TEXT("Enable voice"));
	const TSharedRef<SCheckBox> OpenMic = CheckBox(Sound, TEXT("Open mic"));
	// From here on Sound means this array and not the section, hence the qualified name in its own
	// initializer. Entry 4 is the incoming voice volume and entry 5 the activation threshold.
	const TArray<TSharedRef<SSlider>> Sound = Sliders(ESection::Sound);
	EXPECT_TRUE(OpenMic->IsEnabled());
	EXPECT_TRUE(Sound[4]->IsEnabled());
	EXPECT_TRUE(Sound[5]->IsEnabled());
	Voice->ToggleCheckedState();
	EXPECT_FALSE(Settings->bVoiceEnabled);
	EXPECT_EQ(SavedString(TEXT("bVoiceEnabled")), TEXT("False"));
	EXPECT_FALSE(OpenMic->IsEnabled());
	EXPECT_FALSE(Sound[4]->IsEnabled());
	EXPECT_FALSE(Sound[5]->IsEnabled());
	// Only the row is disabled; the stored open mic choice survives and applies again once voice
	// is enabled.
	EXPECT_TRUE(Settings->bVoiceOpenMic);
	EXPECT_TRUE(Sound[0]->IsEnabled()) << "the volumes stay";
}

TEST_F(OstrelSettingsPanelTest, WithoutSettingsRowsShowTheirFallbacksAndChangeNothing)
{
	// The engine goes first and a second panel is built afterwards, so its rows are created with
	// no settings to read.
	DropEngine();
	const TSharedRef<SOstrelSettingsSections> Orphan = OstrelSettingsPanel::BuildSettingsPanel();
	// The page and control helpers read the member, so the new panel takes its place.
	Panel = Orphan;
	const FString Graphics = TextsOf(Page(ESection::Graphics));
	EXPECT_TRUE(Graphics.Contains(TEXT("Graphics quality: Custom")));
	EXPECT_TRUE(Graphics.Contains(TEXT("Shadows: Balanced")));
	EXPECT_TRUE(Graphics.Contains(TEXT("Render scale: 100%")));
	EXPECT_TRUE(Graphics.Contains(TEXT("Nearby room detail: 5 tiles")));
	EXPECT_FALSE(Graphics.Contains(TEXT("(active)")));
	EXPECT_TRUE(TextsOf(Page(Display)).Contains(TEXT("Display settings unavailable")));
	EXPECT_TRUE(CheckBox(Comfort, TEXT("Animate main menu scene"))->IsChecked());
	EXPECT_FALSE(CheckBox(Comfort, TEXT("Automatic menu camera movement"))->IsEnabled());
	EXPECT_FALSE(CheckBox(ESection::Sound, TEXT("Enable voice"))->IsEnabled());
	// The fallback is 90 degrees in a range of 75 to 110: (90 - 75) / (110 - 75) = 15 / 35, about
	// 0.43 of the track.
	EXPECT_NEAR(Sliders(Controls)[1]->GetValue(), 15.0f / 35.0f, 1e-5f) << "90 degrees";
	// The click is still reported as handled, although there is nothing to apply it to.
	EXPECT_TRUE(Button(ESection::Graphics, TEXT("Ultra")).Get().SimulateClick().IsEventHandled());
}

TEST_F(OstrelSettingsPanelTest, PresetAndGroupButtonsNameTheLevelsTheySet)
{
	Button(Graphics, TEXT("Ultra"))->SimulateClick();
	// Presets are numbered from the lowest up: Low is 0, Balanced 1, High 2 and Ultra 3.
	EXPECT_EQ(Settings->GetActivePerformancePreset(), 3);
	Button(Graphics, TEXT("Balanced"))->SimulateClick();
	const FString Texts = TextsOf(Page(Graphics));
	EXPECT_TRUE(Texts.Contains(TEXT("Graphics quality: Balanced")));
	EXPECT_TRUE(Texts.Contains(TEXT("Balanced (active)")));
	EXPECT_FALSE(Texts.Contains(TEXT("Ultra (active)")));
	// The "(active)" suffix makes the search unambiguous, and the same button's text must be in
	// the highlight colour.
	const TArray<TSharedRef<STextBlock>> Labels = FindWidgets<STextBlock>(Button(Graphics, TEXT("Balanced (active)")), TEXT("STextBlock"));
	EXPECT_EQ(Labels[0]->GetColorAndOpacity().GetSpecifiedColor(), OstrelSettingsRows::AmberColor);

	struct FCase
	{
		const TCHAR* Group;
		int32 Start;
		const TCHAR* Shown;
	};
	// A click moves one group a single step on from the level its preset gave it. Past the top it
	// wraps around, and the word shown there depends on the group: from Ultra, mist goes to
	// "Minimal" but shadows go to "Low".
	const FCase Cases[] = {
		{TEXT("Edge smoothing"), 3, TEXT("Edge smoothing: Balanced")},
		{TEXT("Mist & light shafts"), 3, TEXT("Mist & light shafts: Minimal")},
		{TEXT("Shadows"), 3, TEXT("Shadows: Low")},
		{TEXT("Indirect lighting"), 0, TEXT("Indirect lighting: Balanced")},
	};
	for (const FCase& Case : Cases)
	{
		// Applying a whole preset first undoes the group change left by the previous case.
		Settings->ApplyPerformancePreset(Case.Start);
		Button(Graphics, Case.Group)->SimulateClick();
		EXPECT_TRUE(TextsOf(Page(Graphics)).Contains(Case.Shown)) << FString(Case.Shown).ToUtf8();
		// One group off its preset level means that no preset matches any more, which is reported
		// as -1.
		EXPECT_EQ(Settings->GetActivePerformancePreset(), -1);
	}

	Button(Graphics, TEXT("Unlimited"))->SimulateClick();
	// A limit of 0 stands for no cap.
	EXPECT_EQ(Settings->GetFrameRateLimit(), 0.0f);
	EXPECT_TRUE(TextsOf(Page(Graphics)).Contains(TEXT("Unlimited (active)")));
	EXPECT_EQ(SavedFloat(TEXT("FrameRateLimit")), 0.0f) << "a cap applies and saves";
	Button(Graphics, TEXT("High"))->SimulateClick();
	EXPECT_EQ(Settings->GetFrameRateLimit(), 0.0f) << "a preset leaves the cap";
}

// Where a renderer draws it writes a preset's render features last; a preset chosen in the panel, or the graphics
// defaults restored, leave the player's motion blur on.
TEST_F(OstrelSettingsPanelTest, PresetButtonsAndTheGraphicsResetKeepAChosenMotionBlur)
{
	// Never called directly: its being alive for the whole test is what lets it react to presets,
	// so it must stay a named local.
	const FRenderFeatureScalability Renderer;
	const IConsoleVariable* Blur = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality"));
	ASSERT_NE(Blur, nullptr);
	Settings->bMotionBlurEnabled = true;
	Settings->ApplyPerformancePreset(1);
	// Shows that a preset applied without the panel turns blur off even though the player chose
	// it. Without this baseline, the values of 3 below would prove nothing about the panel.
	ASSERT_EQ(Blur->GetInt(), 0) << "the renderer has the last word on a bare preset";
	for (const TCHAR* Preset : {TEXT("Low"), TEXT("Balanced"), TEXT("High"), TEXT("Ultra")})
	{
		Button(Graphics, Preset)->SimulateClick();
		EXPECT_EQ(Blur->GetInt(), 3) << FString(Preset).ToUtf8();
	}
	// The reset acts on the active section, so Graphics has to be selected first.
	Panel->OnTabClicked(Graphics);
	Panel->OnRestoreClicked();
	EXPECT_EQ(Settings->GetActivePerformancePreset(), 1);
	EXPECT_EQ(Blur->GetInt(), 3) << "the graphics defaults";
}

TEST_F(OstrelSettingsPanelTest, TheRenderScaleLineNamesTheSceneAndDisplaySizes)
{
	Settings->SetScreenResolution(FIntPoint(1920, 1080));
	Settings->SetFullscreenMode(EWindowMode::Fullscreen);
	// The Low preset renders at about two thirds of the display: 1920 x 1080 becomes 1280 x 720,
	// and 2560 x 1440 becomes 1707 x 960 after rounding.
	Settings->ApplyPerformancePreset(0);
	EXPECT_TRUE(TextsOf(Page(Graphics)).Contains(TEXT("Approx. 1280 x 720 scene, displayed at 1920 x 1080.")));
	// Borderless shows the desktop.
	UGameUserSettings::SetDesktopResolution(FIntPoint(2560, 1440));
	Settings->SetFullscreenMode(EWindowMode::WindowedFullscreen);
	EXPECT_TRUE(TextsOf(Page(Graphics)).Contains(TEXT("Approx. 1707 x 960 scene, displayed at 2560 x 1440.")));
	// The desktop size is static and outlives the test, so it is put back for the tests that
	// follow.
	UGameUserSettings::SetDesktopResolution(FIntPoint(1920, 1080));
}

TEST(OstrelDisplayChoicesTest, OffersEachUsableResolutionOnce)
{
	struct FCase
	{
		FIntPoint Current;
		FIntPoint Desktop;
		TArray<FString> Expected;
	};
	// The size in use leads the list and is not repeated further down, as with 1600 x 900. One too
	// small to use, 800 x 300, is left out and the desktop size leads instead.
	const FCase Cases[] = {
		{{2560, 1440}, {2560, 1440}, {TEXT("2560 x 1440"), TEXT("1920 x 1080"), TEXT("1600 x 900"), TEXT("1280 x 720")}},
		{{800, 300}, {3840, 2160}, {TEXT("3840 x 2160"), TEXT("1920 x 1080"), TEXT("1600 x 900"), TEXT("1280 x 720")}},
		{{1600, 900}, {1920, 1080}, {TEXT("1600 x 900"), TEXT("1920 x 1080"), TEXT("1280 x 720")}},
	};
	for (const FCase& Case : Cases)
	{
		UGameUserSettings::SetDesktopResolution(Case.Desktop);
		// The choices read the engine's settings object.
		UGameEngine* Engine = NewObject<UGameEngine>(GetTransientPackage());
		UEngine* Saved = GEngine;
		GEngine = Engine;
		// Set before the settings are requested below, since the engine creates its settings
		// object from this class name.
		Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
		UOstrelGameUserSettings* Live = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		ASSERT_NE(Live, nullptr);
		Live->SetScreenResolution(Case.Current);
		Live->SetFullscreenMode(EWindowMode::WindowedFullscreen);
		const TSharedRef<FOstrelDisplayChoices> Choices = OstrelSettingsPages::MakeDisplayChoices();
		// The choices are a snapshot, so the real engine can return before they are examined.
		GEngine = Saved;
		TArray<FString> Labels;
		// The labels are shared pointers, so they are unpacked to compare their text and not their
		// addresses.
		for (const TSharedPtr<FString>& Label : Choices->ResolutionLabels)
		{
			Labels.Add(*Label);
		}
		EXPECT_EQ(Labels, Case.Expected) << Case.Current.X << "x" << Case.Current.Y;
		EXPECT_EQ(Choices->SelectedResolution, 0);
		EXPECT_EQ(Choices->SelectedWindowMode, EWindowMode::WindowedFullscreen);
	}
	UGameUserSettings::SetDesktopResolution(FIntPoint(1920, 1080));

	UEngine* Saved = GEngine;
	GEngine = nullptr;
	const TSharedRef<FOstrelDisplayChoices> Orphan = OstrelSettingsPages::MakeDisplayChoices();
	GEngine = Saved;
	// With no engine there is neither a current nor a desktop size to add, which leaves the three
	// fixed resolutions.
	EXPECT_EQ(Orphan->Resolutions.Num(), 3);
	EXPECT_EQ(Orphan->SelectedWindowMode, EWindowMode::Windowed);
}

TEST_F(OstrelSettingsPanelTest, TestingADisplayShowsTheCountdownAboveEverySectionUntilKept)
{
	using FCombo = SComboBox<TSharedPtr<FString>>;
	const TSharedRef<SButton> Test = Button(Display, TEXT("Test display change"));
	// The type name has to match the combo box's full template spelling. The first combo is the
	// resolution, the second the window mode.
	const TArray<TSharedRef<FCombo>> Combos = FindWidgets<FCombo>(Page(Display), TEXT("SComboBox<TSharedPtr<FString>>"));
	ASSERT_EQ(Combos.Num(), 2);
	EXPECT_TRUE(TextsOf(Page(Display)).Contains(TEXT("Current: 1920 x 1080 / Windowed")));
	EXPECT_FALSE(Test->IsEnabled()) << "the choice is the display in force";

	// The confirmation sits above the frame's columns.
	const TSharedRef<SWidget> Confirmation = Panel->GetChildren()->GetChildAt(0)->GetChildren()->GetChildAt(0);
	EXPECT_EQ(Confirmation->GetVisibility(), EVisibility::Collapsed);

	// Borderless, picked with the keys as a controller would.
	Show(Display);
	FSlateApplication& Application = FSlateApplication::Get();
	Application.SetKeyboardFocus(Combos[1]);
	// Enter opens the list, Up moves from Windowed to the entry above it, and the second Enter
	// picks that entry.
	for (const FKey& Key : {EKeys::Enter, EKeys::Up, EKeys::Enter})
	{
		Application.ProcessKeyDownEvent(FKeyEvent(Key, FModifierKeysState(), 0, false));
		Application.ProcessKeyUpEvent(FKeyEvent(Key, FModifierKeysState(), 0, false));
	}
	EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::Windowed) << "choosing alone changes nothing";
	ASSERT_TRUE(Test->IsEnabled());
	Test->SimulateClick();
	ASSERT_TRUE(Settings->IsDisplayPreviewActive());
	EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::WindowedFullscreen);
	EXPECT_EQ(Confirmation->GetVisibility(), EVisibility::Visible);
	// The countdown starts at 15 seconds; after the two-second wait below the same line has to
	// read 13, even with another section open.
	EXPECT_TRUE(TextsOf(Confirmation).Contains(TEXT("Keep this display? Reverting in 15 seconds.")));
	// While a preview waits for an answer, both choices and the test button are locked, so a
	// second preview cannot start on top of the first.
	EXPECT_FALSE(Combos[0]->IsEnabled());
	EXPECT_FALSE(Combos[1]->IsEnabled());
	EXPECT_FALSE(Test->IsEnabled());

	Panel->OnTabClicked(Sound);
	Wait(2.0, 0.1);
	EXPECT_TRUE(TextsOf(Confirmation).Contains(TEXT("Keep this display? Reverting in 13 seconds.")));
	// If no button matches, nothing is clicked and the check below fails because the preview is
	// still active.
	for (const TSharedRef<SButton>& Keep : FindWidgets<SButton>(Confirmation, TEXT("SButton")))
	{
		if (TextsOf(Keep).Contains(TEXT("Keep display")))
		{
			Keep->SimulateClick();
		}
	}
	EXPECT_FALSE(Settings->IsDisplayPreviewActive());
	// Keeping makes the previewed mode the confirmed one, which is the state a later revert would
	// return to.
	EXPECT_EQ(Settings->GetLastConfirmedFullscreenMode(), EWindowMode::WindowedFullscreen);
	EXPECT_EQ(Confirmation->GetVisibility(), EVisibility::Collapsed);
	EXPECT_TRUE(Combos[1]->IsEnabled());
	EXPECT_FALSE(Test->IsEnabled()) << "the kept display is the one in force";
}

TEST_F(OstrelSettingsPanelTest, AnUnkeptPreviewRevertsAfterThePanelIsGone)
{
	ASSERT_TRUE(Settings->PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Fullscreen));
	Panel.Reset();
	// The countdown belongs to the settings and not to the panel, so it runs out in thirty ticks
	// of half a second with no widget left.
	Wait(15.0, 0.5);
	EXPECT_FALSE(Settings->IsDisplayPreviewActive());
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
	// A panel built while a preview waits shows its confirmation again.
	ASSERT_TRUE(Settings->PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Fullscreen));
	Panel = OstrelSettingsPanel::BuildSettingsPanel();
	EXPECT_EQ(Panel->GetChildren()->GetChildAt(0)->GetChildren()->GetChildAt(0)->GetVisibility(), EVisibility::Visible);
	// Ends the second preview, so that no countdown is still running when the fixture is torn
	// down.
	Settings->CancelDisplayPreview();
}
} // namespace
