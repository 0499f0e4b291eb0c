/*
 * Assembles the settings panel and runs its tabbed frame. BuildSettingsPanel makes one deferred
 * save and one set of display choices, builds the pages around them and hands the pages to
 * SOstrelSettingsSections in section order. ActiveSection is the state the frame turns on: the
 * switcher, tab colours, subtitle, defaults line and reset button are bound to it, so a section
 * change is one assignment in ShowSection. Tab clicks and the shoulder or page keys both go
 * through that method. The section number also indexes SectionTexts and TabButtons, so their order
 * and the page order must agree.
 */
#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"

#include "Ostrel_Grove/Social/OstrelMicrophoneCheckModel.h"
#include "Ostrel_Grove/UI/OstrelDeferredSettingCommit.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Ostrel_Grove/UI/OstrelSettingsPages.h"
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SNullWidget.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/STextBlock.h"
#include "Slate/Widgets/SWidgetSwitcher.h"

namespace
{
using namespace OstrelSettingsRows;

// The fixed texts of one section. SectionTexts is indexed by section number, so its entries must
// stay in the order BuildSettingsPanel adds the pages.
struct FSectionTexts
{
	const TCHAR* Tab;
	const TCHAR* Subtitle;
	// Plain text, not derived from the settings: a changed default value must be changed here by
	// hand as well.
	const TCHAR* Defaults;
};
// The page headings are the pages' own.
const FSectionTexts SectionTexts[OstrelSettingsPanel::NumSections] = {
	{TEXT("Display"), TEXT("Resolution and window mode"), TEXT("Display changes use Test display change, Keep display and Revert.")},
	{TEXT("Graphics"), TEXT("Quality and frame pacing"),
		TEXT("Defaults: Balanced quality, 60 FPS cap, VSync off and counter off. Display and other sections are kept.")},
	{TEXT("Controls"), TEXT("Mouse, controller and swimming"),
		TEXT("Defaults: 1x sensitivity, normal Y direction, 12% stick dead zone and 90-degree field of view.")},
	{TEXT("Sound & chat"), TEXT("Game audio, proximity voice and text chat"),
		TEXT("Defaults: 100% overall/effects/voice, 70% ambience, 50% menu music; voice on with push-to-talk.")},
	{TEXT("Accessibility"), TEXT("Camera motion and visual comfort"), TEXT("Defaults: walking and menu motion on, motion blur off and film grain on.")},
};

const TCHAR* const ControlsHint =
	TEXT("LB / RB\nPage Up / Page Down\nChange section\n\nD-pad / arrows\nNavigate controls\n\nA / Cross / Enter\nChoose");
// Wide enough for the longest title ("Sound & chat", bold 16 in our DejaVu face) and the tabs' margins of 12.
constexpr float TabColumnWidth = 190.0f;
const FLinearColor HintColor(0.65f, 0.69f, 0.61f, 1.0f);
const FLinearColor SubtitleColor(0.78f, 0.81f, 0.72f, 1.0f);
const FLinearColor ActiveTabTint(0.90f, 0.79f, 0.45f, 1.0f);
const FLinearColor TabTint(0.70f, 0.74f, 0.67f, 1.0f);
const FLinearColor ActiveTabLabel(0.95f, 0.80f, 0.43f, 1.0f);
const FLinearColor TabLabel(0.86f, 0.88f, 0.83f, 1.0f);

// The section step a key asks for: -1, +1, or 0 for any other key.
int32 SectionStep(const FKey& Key)
{
	// Page Up and the left shoulder move towards the first tab, matching the order of the tab
	// column from top to bottom.
	if (Key == EKeys::Gamepad_LeftShoulder || Key == EKeys::PageUp)
	{
		return -1;
	}
	if (Key == EKeys::Gamepad_RightShoulder || Key == EKeys::PageDown)
	{
		return 1;
	}
	return 0;
}
} // namespace

TSharedRef<SOstrelSettingsSections> OstrelSettingsPanel::BuildSettingsPanel()
{
	// One deferred save serves all the pages that take it. The slider handlers hold shared
	// references to it, which keep it alive after this function returns.
	const TSharedRef<FOstrelDeferredSettingCommit> Commit = MakeShared<FOstrelDeferredSettingCommit>();
	Commit->StartTicker();
	const TSharedRef<FOstrelDisplayChoices> Choices = OstrelSettingsPages::MakeDisplayChoices();

	// The position in this array becomes the section number, so the order of the Add calls must
	// match SectionTexts and the numbers RestoreSectionDefaults takes.
	TArray<TSharedRef<SWidget>> Pages;
	Pages.Add(OstrelSettingsPages::BuildDisplayPage(Choices));
	// Not a section: it goes in as the header content, so it stays in place above the tabs
	// whichever page is active.
	const TSharedRef<SWidget> Confirmation = OstrelSettingsPages::BuildDisplayConfirmation();
	Pages.Add(OstrelSettingsPages::BuildGraphicsPage(Commit));
	Pages.Add(OstrelSettingsPages::BuildControlsPage(Commit));
	Pages.Add(OstrelSettingsPages::BuildSoundPage(Commit));
	Pages.Add(OstrelSettingsPages::BuildComfortPage(Commit));
	return SNew(SOstrelSettingsSections).Sections(Pages).HeaderContent(Confirmation);
}

void SOstrelSettingsSections::Construct(const FArguments& InArgs)
{
	// Filled before BuildTabColumn runs, because each tab is given a pointer to this member rather
	// than a copy.
	TabButtonStyle = OstrelMenuStyle::MakeButtonStyle();
	const TSharedRef<SWidgetSwitcher> Switcher = SNew(SWidgetSwitcher).WidgetIndex_Lambda([this] { return ActiveSection; });
	for (const TSharedRef<SWidget>& Page : InArgs._Sections)
	{
		// Each page sits in a scroll box of its own, so scrolling one section leaves the position
		// of the others alone.
		Switcher->AddSlot()[SNew(SScrollBox) + SScrollBox::Slot()[Page]];
	}

	// SAssignNew fills RestoreButton while this row is built, so the visibility binding has to
	// come after it.
	const TSharedRef<SWidget> Header =
		SNew(SHorizontalBox)
		+ SHorizontalBox::Slot().FillWidth(1.0f).VAlign(VAlign_Center)
			  [SNew(STextBlock).Text_Lambda([this] { return GetSubtitleText(); }).Font(Font(false, 14.0f)).ColorAndOpacity(SubtitleColor)]
		+ SHorizontalBox::Slot().AutoWidth()[SAssignNew(RestoreButton, SButton)
												 .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
												 .ContentPadding(FMargin(12.0f, 8.0f))
												 .OnClicked_Lambda([this] { return OnRestoreClicked(); })[MakeText(
													 FText::FromString(TEXT("Restore section defaults")), false, 13.0f, false)]];
	// The display changes only through its preview, so Display has no reset.
	RestoreButton->SetVisibility(TAttribute<EVisibility>::CreateLambda([this] { return ActiveSection != 0 ? EVisibility::Visible : EVisibility::Collapsed; }));

	// Without header content the null widget fills the slot and takes no room. Only the page area
	// has a fill height inside the right column, so long pages scroll while the subtitle and
	// defaults line stay put.
	ChildSlot[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[InArgs._HeaderContent ? InArgs._HeaderContent.ToSharedRef() : SNullWidget::NullWidget]
		+ SVerticalBox::Slot().FillHeight(1.0f)
			  [SNew(SHorizontalBox) + SHorizontalBox::Slot().AutoWidth().Padding(0.0f, 0.0f, 28.0f, 0.0f)[SNew(SBox).WidthOverride(TabColumnWidth)[BuildTabColumn()]]
				  + SHorizontalBox::Slot().FillWidth(1.0f)
						[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 6.0f)[Header]
							+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 10.0f)
								  [SNew(STextBlock).Text_Lambda([this] { return GetDefaultsText(); }).Font(Font(false, 12.0f)).ColorAndOpacity(HintColor).AutoWrapText(true)]
							+ SVerticalBox::Slot().FillHeight(1.0f)[Switcher]]]];
}

TSharedRef<SWidget> SOstrelSettingsSections::BuildTabColumn()
{
	const TSharedRef<SVerticalBox> Column = SNew(SVerticalBox);
	for (int32 Section = 0; Section < OstrelSettingsPanel::NumSections; ++Section)
	{
		// The lambdas capture Section by value; each tab thus keeps its own number after the loop
		// variable has moved on.
		const TSharedRef<SButton> Tab =
			SNew(SButton)
				.ButtonStyle(&TabButtonStyle)
				.ContentPadding(FMargin(12.0f))
				.ButtonColorAndOpacity_Lambda([this, Section] { return FSlateColor(ActiveSection == Section ? ActiveTabTint : TabTint); })
				.OnClicked_Lambda([this, Section] { return OnTabClicked(Section); })
					[SNew(STextBlock)
							.Text(FText::FromString(SectionTexts[Section].Tab))
							.Font(Font(true, 16.0f))
							.ColorAndOpacity_Lambda([this, Section] { return FSlateColor(ActiveSection == Section ? ActiveTabLabel : TabLabel); })];
		// Added in section order, so TabButtons[Section] is that section's tab. OnPreviewKeyDown
		// relies on this when it moves the focus.
		TabButtons.Add(Tab);
		Column->AddSlot().AutoHeight().Padding(0.0f, 3.0f)[Tab];
	}
	Column->AddSlot().AutoHeight().Padding(0.0f, 22.0f, 0.0f, 0.0f)
		[SNew(STextBlock).Text(FText::FromString(ControlsHint)).Font(Font(false, 12.0f)).ColorAndOpacity(HintColor)];
	return Column;
}

FText SOstrelSettingsSections::GetSubtitleText() const
{
	return FText::FromString(SectionTexts[ActiveSection].Subtitle);
}

FText SOstrelSettingsSections::GetDefaultsText() const
{
	const FString Line = SectionTexts[ActiveSection].Defaults;
	// LastRestoredSection starts at -1, which matches no section. After a reset of Controls (2)
	// the prefix shows on that page, is absent on Sound & chat (3), and shows again on return
	// until another section is reset.
	return FText::FromString(ActiveSection == LastRestoredSection ? TEXT("Defaults restored. ") + Line : Line);
}

void SOstrelSettingsSections::ShowSection(int32 Section)
{
	// A check runs only on the Sound & chat page.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	// Nothing has to be refreshed here: the bound attributes read the new number when they are
	// next evaluated.
	ActiveSection = Section;
}

FReply SOstrelSettingsSections::OnTabClicked(int32 Section)
{
	ShowSection(Section);
	return FReply::Handled();
}

FReply SOstrelSettingsSections::OnRestoreClicked()
{
	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	// Without settings, or when the reset reports false, nothing is applied and the "Defaults
	// restored." mark stays where it was.
	if (Settings && Settings->RestoreSectionDefaults(static_cast<uint8>(ActiveSection)))
	{
		// The graphics defaults are a preset: the other sections' choices (motion blur) apply again after it.
		Settings->ApplyNonResolutionSettings();
		LastRestoredSection = ActiveSection;
	}
	return FReply::Handled();
}

// Preview key events travel from the outermost widget down to the focused one, so the frame sees
// the section keys before a slider or scroll box inside it can use them.
FReply SOstrelSettingsSections::OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	const int32 Step = SectionStep(InKeyEvent.GetKey());
	if (Step == 0)
	{
		return SCompoundWidget::OnPreviewKeyDown(MyGeometry, InKeyEvent);
	}
	// A held shoulder button never cycles through the sections.
	if (InKeyEvent.IsRepeat())
	{
		return FReply::Handled();
	}
	const int32 Count = OstrelSettingsPanel::NumSections;
	// Count is added first because % gives a negative result for a negative operand in C++. From
	// section 0, step -1 gives (5 + 0 - 1) % 5 = 4; from section 4, step +1 gives 10 % 5 = 0.
	ShowSection((Count + ActiveSection + Step) % Count);
	// ShowSection has already changed ActiveSection, so this is the new section's tab. Without the
	// move the focus could stay on a control of the page that is no longer shown.
	return FReply::Handled().SetUserFocus(TabButtons[ActiveSection], EFocusCause::Navigation);
}
