// The Display section and the display-preview confirmation above every section.

#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Ostrel_Grove/UI/OstrelSettingsPages.h"
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SComboBox.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
using namespace OstrelSettingsRows;
using FLabel = TSharedPtr<FString>;

// Stands in for both the current and the desktop size when there are no settings; the duplicate
// check then leaves one entry.
constexpr FIntPoint FallbackResolution(1920, 1080);
// Listed after the current and desktop sizes in this order. These entries pass the size check in
// MakeDisplayChoices, so the list can't end up empty.
constexpr FIntPoint OfferedResolutions[] = {{1920, 1080}, {1600, 900}, {1280, 720}};

// Takes a plain integer because the choices store the mode that way. A value outside the enum
// reads as Windowed, the same way MakeDisplayChoices treats it.
const TCHAR* WindowModeName(int32 Mode)
{
	switch (Mode)
	{
	case EWindowMode::Fullscreen:
		return TEXT("Fullscreen");
	case EWindowMode::WindowedFullscreen:
		return TEXT("Borderless");
	default:
		return TEXT("Windowed");
	}
}

const FComboBoxStyle& GetDisplayComboStyle()
{
	// The combo box is given a pointer to its style, so the style must outlive the widget. It is
	// built once, on first use, and shared by both combos.
	static const FComboBoxStyle Style = [] {
		FComboBoxStyle Copy = FComboBoxStyle::GetDefault();
		Copy.SetButtonStyle(OstrelMenuStyle::GetButtonStyle(false));
		return Copy;
	}();
	return Style;
}

// Enabled while the settings exist and no preview waits for confirmation.
bool CanChooseDisplay()
{
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	return Settings && !Settings->IsDisplayPreviewActive();
}

// Options and Selected point into the choices object, and neither the combo nor its lambdas keep
// that object alive. On the display page the Test button's enabled attribute does so through its
// shared reference; a combo used elsewhere needs an owner of its own.
TSharedRef<SWidget> MakeCombo(const TArray<FLabel>* Options, int32* Selected)
{
	// An index outside the list gives a null item, so the combo starts with nothing selected.
	const FLabel Initial = Options->IsValidIndex(*Selected) ? (*Options)[*Selected] : FLabel();
	return SNew(SComboBox<TSharedPtr<FString>>)
		.ComboBoxStyle(&GetDisplayComboStyle())
		.OptionsSource(Options)
		.InitiallySelectedItem(Initial)
		.OnGenerateWidget_Lambda([](FLabel Option) -> TSharedRef<SWidget> { return MakeText(FText::FromString(*Option), false, 14.0f, false); })
		.OnSelectionChanged_Lambda([Options, Selected](FLabel Option, ESelectInfo::Type) {
			// Find compares the shared pointers, not their text, so it matches only the items of
			// this very array. A cleared selection arrives as null, isn't found, and leaves the
			// previous index in place.
			const int32 Index = Options->Find(Option);
			if (Index != INDEX_NONE)
			{
				*Selected = Index;
			}
		})
		.IsEnabled(TAttribute<bool>::CreateLambda([] { return CanChooseDisplay(); }))[SNew(STextBlock)
																 .Text_Lambda([Options, Selected] {
																	 // Looked up through the index each time the text is
																	 // evaluated, so it follows the selection; an invalid
																	 // index shows an empty label.
																	 return FText::FromString(Options->IsValidIndex(*Selected) ? *(*Options)[*Selected] : FString());
																 })
																 .Font(Font(false, 14.0f))];
}
} // namespace

// Resolutions and ResolutionLabels run in parallel: the index picked in the label list is later
// used to read the size. Anything that adds, removes or sorts must treat both alike.
TSharedRef<FOstrelDisplayChoices> OstrelSettingsPages::MakeDisplayChoices()
{
	const TSharedRef<FOstrelDisplayChoices> Choices = MakeShared<FOstrelDisplayChoices>();
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	TArray<FIntPoint> Candidates;
	// The current size goes in first so that it normally lands at index 0, which is selected
	// below.
	Candidates.Add(Settings ? Settings->GetScreenResolution() : FallbackResolution);
	Candidates.Add(Settings ? UGameUserSettings::GetDesktopResolution() : FallbackResolution);
	for (const FIntPoint& Offered : OfferedResolutions)
	{
		Candidates.Add(Offered);
	}
	for (const FIntPoint& Candidate : Candidates)
	{
		// Contains drops repeats and keeps the earlier place. A current 1920 x 1080 on a 2560 x
		// 1440 desktop yields 1920 x 1080, 2560 x 1440, 1600 x 900, 1280 x 720.
		if (Candidate.X >= 640 && Candidate.Y >= 360 && !Choices->Resolutions.Contains(Candidate))
		{
			Choices->Resolutions.Add(Candidate);
			Choices->ResolutionLabels.Add(MakeShared<FString>(FString::Printf(TEXT("%d x %d"), Candidate.X, Candidate.Y)));
		}
	}
	// Labels are added in enum order starting from Fullscreen, so a label's index is also the
	// mode's value. SelectedWindowMode relies on this and is passed on as a mode without
	// conversion.
	for (int32 Mode = EWindowMode::Fullscreen; Mode <= EWindowMode::Windowed; ++Mode)
	{
		Choices->WindowModeLabels.Add(MakeShared<FString>(WindowModeName(Mode)));
	}
	// This is the current size unless that was below 640 x 360 and got dropped; then it is the
	// next candidate that passed.
	Choices->SelectedResolution = 0;
	const int32 CurrentMode = Settings ? Settings->GetFullscreenModeValue() : EWindowMode::Windowed;
	// A mode outside the known ones becomes Windowed, which keeps the index inside the label list.
	Choices->SelectedWindowMode = CurrentMode == EWindowMode::Fullscreen || CurrentMode == EWindowMode::WindowedFullscreen ? CurrentMode : EWindowMode::Windowed;
	return Choices;
}

// Picking in a combo only changes Choices. Nothing reaches the display until the Test button
// starts a preview, which is then kept or reverted in the block made by BuildDisplayConfirmation.
TSharedRef<SWidget> OstrelSettingsPages::BuildDisplayPage(const TSharedRef<FOstrelDisplayChoices>& Choices)
{
	const TSharedRef<SVerticalBox> Page = SNew(SVerticalBox);
	AddHeading(*Page, TEXT("Display"), 20.0f);
	AddText(*Page, BindText([](const UOstrelGameUserSettings* Settings) {
		if (!Settings)
		{
			return FString(TEXT("Display settings unavailable"));
		}
		const FIntPoint Current = Settings->GetScreenResolution();
		return FString::Printf(TEXT("Current: %d x %d / %s"), Current.X, Current.Y, WindowModeName(Settings->GetFullscreenModeValue()));
	}),
		13.0f);
	Page->AddSlot().AutoHeight().Padding(0.0f, 4.0f)[MakeCombo(&Choices->ResolutionLabels, &Choices->SelectedResolution)];
	Page->AddSlot().AutoHeight().Padding(0.0f, 4.0f)[MakeCombo(&Choices->WindowModeLabels, &Choices->SelectedWindowMode)];
	AddText(*Page,
		FText::FromString(TEXT("Borderless uses your desktop size. Render scale in Graphics controls internal detail. Display changes revert after 15 seconds "
							   "unless you keep them, even if you close this menu.")),
		12.0f);

	const TSharedRef<SButton> Test = MakeSettingsButton(MakeText(FText::FromString(TEXT("Test display change")), false, 14.0f, false), FMargin(8.0f),
		[Choices](UOstrelGameUserSettings& Settings) {
			// A refused preview simply does not start.
			if (Choices->Resolutions.IsValidIndex(Choices->SelectedResolution))
			{
				Settings.PreviewDisplayChange(Choices->Resolutions[Choices->SelectedResolution], Choices->SelectedWindowMode);
			}
		});
	// Evaluated again as the page is shown, so the button turns on when either choice differs from
	// the current display and off when both match it or a preview is running.
	Test->SetEnabled(TAttribute<bool>::CreateLambda([Choices] {
		const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		// CanChooseDisplay must come first: it returns false for null settings, and the comparison
		// below dereferences them without a check of its own.
		if (!CanChooseDisplay() || !Choices->Resolutions.IsValidIndex(Choices->SelectedResolution))
		{
			return false;
		}
		return Choices->Resolutions[Choices->SelectedResolution] != Settings->GetScreenResolution() ||
			Choices->SelectedWindowMode != Settings->GetFullscreenModeValue();
	}));
	Page->AddSlot().AutoHeight().Padding(0.0f, 5.0f)[Test];
	return Page;
}

TSharedRef<SWidget> OstrelSettingsPages::BuildDisplayConfirmation()
{
	const TSharedRef<SVerticalBox> Block = SNew(SVerticalBox);
	// The block keeps no state; it follows the settings' preview flag. Collapsed also gives up its
	// space, so the section below moves up when the preview ends.
	Block->SetVisibility(TAttribute<EVisibility>::CreateLambda([] {
		const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		return Settings && Settings->IsDisplayPreviewActive() ? EVisibility::Visible : EVisibility::Collapsed;
	}));
	// The remaining seconds are read from the settings on each evaluation, so no timer is needed
	// here.
	const TSharedRef<STextBlock> Countdown = MakeText(BindText([](const UOstrelGameUserSettings* Settings) {
		return FString::Printf(TEXT("Keep this display? Reverting in %d seconds."), Settings ? Settings->GetDisplayPreviewSecondsRemaining() : 0);
	}),
		false, 14.0f);
	Countdown->SetColorAndOpacity(AmberColor);
	Block->AddSlot().AutoHeight().Padding(0.0f, 4.0f)[Countdown];
	Block->AddSlot().AutoHeight()
		[SNew(SHorizontalBox)
			+ SHorizontalBox::Slot().AutoWidth().Padding(0.0f, 0.0f, 8.0f, 0.0f)
				  [MakeSettingsButton(MakeText(FText::FromString(TEXT("Keep display")), false, 14.0f, false), FMargin(8.0f),
					  [](UOstrelGameUserSettings& Settings) { Settings.KeepDisplayPreview(); }, true)]
			+ SHorizontalBox::Slot().AutoWidth()[MakeSettingsButton(MakeText(FText::FromString(TEXT("Revert")), false, 14.0f, false), FMargin(8.0f),
				[](UOstrelGameUserSettings& Settings) { Settings.CancelDisplayPreview(); })]];
	return Block;
}
