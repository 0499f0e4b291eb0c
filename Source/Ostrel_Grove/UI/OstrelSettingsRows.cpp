/*
 * Builds the rows of the settings pages and ties them to the settings object. Each Add function
 * appends to the page it is given. The controls keep no value of their own: bound lambdas look the
 * settings object up at each read, and the change handlers look it up again before writing, so a
 * missing object gives a fall-back display and drops the change. After a write, sliders schedule
 * the deferred save, check boxes save at once or deferred as asked, and switch rows apply the
 * settings.
 */
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"

#include "Ostrel_Grove/UI/OstrelDeferredSettingCommit.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SCheckBox.h"
#include "Slate/Widgets/SSlider.h"
#include "Slate/Widgets/STextBlock.h"

namespace OstrelSettingsRows
{
FSlateFontInfo Font(bool bBold, float Size)
{
	return FCoreStyle::GetDefaultFontStyle(FName(bBold ? TEXT("Bold") : TEXT("Regular")), Size);
}

TSharedRef<STextBlock> MakeText(const TAttribute<FText>& Text, bool bBold, float Size, bool bWrap)
{
	return SNew(STextBlock).Text(Text).Font(Font(bBold, Size)).AutoWrapText(bWrap);
}

TAttribute<FText> BindText(TFunction<FString(const UOstrelGameUserSettings*)> Format)
{
	// Format gets the raw pointer, which may be null, and must supply the fall-back text itself.
	return TAttribute<FText>::CreateLambda([Format] { return FText::FromString(Format(UOstrelGameUserSettings::GetOstrelGameUserSettings())); });
}

TAttribute<bool> BindEnabled(FSettingsTest Test)
{
	return TAttribute<bool>::CreateLambda([Test] {
		const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		// The null check comes first, so Test always gets a real object. An empty Test counts as
		// passed, which leaves the row enabled whenever settings exist.
		return Settings && (!Test || Test(*Settings));
	});
}

void AddHeading(SVerticalBox& Page, const TCHAR* Text, float Size)
{
	Page.AddSlot().AutoHeight().Padding(0.0f, 4.0f)[MakeText(FText::FromString(Text), true, Size)];
}

void AddText(SVerticalBox& Page, const TAttribute<FText>& Text, float Size, const FLinearColor& Colour)
{
	const TSharedRef<STextBlock> Block = MakeText(Text, false, Size);
	Block->SetColorAndOpacity(Colour);
	Page.AddSlot().AutoHeight().Padding(0.0f, 2.0f)[Block];
}

void AddSlider(SVerticalBox& Page, float Step, FSettingsRead Position, float Fallback, FSettingsWrite Write,
	const TSharedRef<FOstrelDeferredSettingCommit>& Commit, const TAttribute<bool>& Enabled)
{
	// The slider keeps its default range of 0 to 1, so Position and Write have to convert between
	// that range and the setting's own. With no controller lock, a focused slider reacts to the
	// stick or D-pad without being pressed first.
	const TSharedRef<SSlider> Slider =
		SNew(SSlider)
			.Style(&GetSettingsSliderStyle())
			.StepSize(Step)
			.RequiresControllerLock(false)
			.Value_Lambda([Position, Fallback] {
				const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
				return Settings ? Position(*Settings) : Fallback;
			})
			.OnValueChanged_Lambda([Write, Commit](float NewPosition) {
				if (UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings())
				{
					Write(*Settings, NewPosition);
					// A drag fires this handler many times, so the save is handed to Commit
					// instead of being made here.
					Commit->Schedule(Settings);
				}
			});
	// Enabled may be a bound attribute, in which case the row greys out and comes back as the
	// settings change.
	Slider->SetEnabled(Enabled);
	Page.AddSlot().AutoHeight().Padding(0.0f, 2.0f, 0.0f, 6.0f)[Slider];
}

void AddCheckBox(SVerticalBox& Page, const TCHAR* Label, FSettingsTest Read, bool Fallback, TFunction<void(UOstrelGameUserSettings&, bool)> Write,
	ESave Save, const TSharedPtr<FOstrelDeferredSettingCommit>& Commit, const TAttribute<bool>& Enabled, float VerticalMargin)
{
	const TSharedRef<SCheckBox> Box =
		SNew(SCheckBox)
			.Style(&GetSettingsCheckBoxStyle())
			.IsChecked_Lambda([Read, Fallback] {
				const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
				return (Settings ? Read(*Settings) : Fallback) ? ECheckBoxState::Checked : ECheckBoxState::Unchecked;
			})
			.OnCheckStateChanged_Lambda([Write, Save, Commit](ECheckBoxState State) {
				UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
				if (!Settings)
				{
					return;
				}
				Write(*Settings, State == ECheckBoxState::Checked);
				// A deferred row without a Commit falls through to the immediate save, so its
				// change is still stored. Rows that save at once can therefore pass a null Commit.
				if (Save == ESave::Deferred && Commit)
				{
					Commit->Schedule(Settings);
				}
				else
				{
					Settings->SaveSettings();
				}
			})[MakeText(FText::FromString(Label), false, 14.0f, false)];
	Box->SetEnabled(Enabled);
	Page.AddSlot().AutoHeight().Padding(0.0f, VerticalMargin)[Box];
}

bool ReadSwitch(const UOstrelGameUserSettings& Settings, ESwitch Switch)
{
	// Has to cover the same switches as WriteSwitch. One missing here would show as unchecked
	// whatever its stored state.
	switch (Switch)
	{
	case ESwitch::VSync:
		return Settings.IsVSyncEnabled();
	case ESwitch::MotionBlur:
		return Settings.bMotionBlurEnabled;
	case ESwitch::FilmGrain:
		return Settings.bFilmGrainEnabled;
	case ESwitch::PerformanceStats:
		return Settings.bShowPerformanceStats;
	}
	return false;
}

namespace
{
void WriteSwitch(UOstrelGameUserSettings& Settings, ESwitch Switch, bool bOn)
{
	// A switch without a case here changes nothing, though AddSwitchRow still applies the settings
	// afterwards.
	switch (Switch)
	{
	case ESwitch::VSync:
		Settings.SetVSyncEnabled(bOn);
		break;
	case ESwitch::MotionBlur:
		Settings.bMotionBlurEnabled = bOn;
		break;
	case ESwitch::FilmGrain:
		Settings.bFilmGrainEnabled = bOn;
		break;
	case ESwitch::PerformanceStats:
		Settings.bShowPerformanceStats = bOn;
		break;
	}
}
} // namespace

void AddSwitchRow(SVerticalBox& Page, const TCHAR* Label, ESwitch Switch)
{
	const TSharedRef<SCheckBox> Box =
		SNew(SCheckBox)
			.Style(&GetSettingsCheckBoxStyle())
			.IsChecked_Lambda([Switch] {
				const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
				// The condition groups as (Settings && ReadSwitch(...)), so the box is unchecked
				// when there are no settings; unlike AddCheckBox, this row takes no fall-back.
				return Settings && ReadSwitch(*Settings, Switch) ? ECheckBoxState::Checked : ECheckBoxState::Unchecked;
			})
			.OnCheckStateChanged_Lambda([Switch](ECheckBoxState State) {
				if (UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings())
				{
					// The write must come before ApplySettings, or the old value would be the one
					// applied.
					WriteSwitch(*Settings, Switch, State == ECheckBoxState::Checked);
					Settings->ApplySettings(false);
				}
			})[MakeText(FText::FromString(Label), false, 14.0f, false)];
	Page.AddSlot().AutoHeight().Padding(0.0f, 5.0f)[Box];
}

TSharedRef<SButton> MakeSettingsButton(const TSharedRef<SWidget>& Content, const FMargin& Padding, TFunction<void(UOstrelGameUserSettings&)> OnClick, bool bAccent)
{
	return SNew(SButton)
		.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(bAccent))
		.ContentPadding(Padding)
		.OnClicked_Lambda([OnClick] {
			if (UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings())
			{
				OnClick(*Settings);
			}
			// Reported as handled even without settings, so the click does not travel on to the
			// widgets around the button.
			return FReply::Handled();
		})[Content];
}

const FSliderStyle& GetSettingsSliderStyle()
{
	// Built on the first call and never destroyed before exit. The rows pass its address to their
	// sliders, so it must outlive them. It starts as a copy, which leaves the engine's own slider
	// style unchanged.
	static const FSliderStyle Style = [] {
		FSliderStyle Copy = FCoreStyle::Get().GetWidgetStyle<FSliderStyle>(FName(TEXT("Slider")));
		FSlateColorBrush Bar(FLinearColor(0.36f, 0.40f, 0.34f, 1.0f));
		Bar.ImageSize = FVector2D(16.0, 4.0);
		FSlateColorBrush Thumb(FLinearColor(0.95f, 0.80f, 0.43f, 1.0f));
		Thumb.ImageSize = FVector2D(16.0, 16.0);
		// Normal and hovered share one brush each, so hovering changes nothing. The bar thickness
		// repeats the 4 of the bar's image height; change the two together.
		Copy.SetNormalBarImage(Bar).SetHoveredBarImage(Bar).SetNormalThumbImage(Thumb).SetHoveredThumbImage(Thumb).SetBarThickness(4.0f);
		return Copy;
	}();
	return Style;
}

const FCheckBoxStyle& GetSettingsCheckBoxStyle()
{
	// A static for the same reason as the slider style: check boxes are given its address.
	static const FCheckBoxStyle Style = [] {
		FCheckBoxStyle Copy = FCoreStyle::Get().GetWidgetStyle<FCheckBoxStyle>(FName(TEXT("Checkbox")));
		FSlateRoundedBoxBrush Unchecked(FLinearColor(0.04f, 0.05f, 0.04f, 1.0f), 3.0f, FLinearColor(0.58f, 0.62f, 0.52f, 1.0f), 1.5f);
		Unchecked.ImageSize = FVector2D(20.0, 20.0);
		FSlateRoundedBoxBrush Highlighted(FLinearColor(0.10f, 0.11f, 0.06f, 1.0f), 3.0f, FLinearColor(0.95f, 0.80f, 0.43f, 1.0f), 1.5f);
		Highlighted.ImageSize = FVector2D(20.0, 20.0);
		// Only the unchecked images are replaced; the checked ones remain those of the engine
		// style. Hovered and pressed share the amber outline, and all use a corner radius of 3 and
		// an outline 1.5 wide.
		Copy.SetUncheckedImage(Unchecked).SetUncheckedHoveredImage(Highlighted).SetUncheckedPressedImage(Highlighted);
		return Copy;
	}();
	return Style;
}
} // namespace OstrelSettingsRows
