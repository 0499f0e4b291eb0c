// The main menu's widget tree: the overview, the settings page and the first-steps guide in one frame that shrinks
// on small screens and never grows.

#include "Core/PlatformProcess.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SImage.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/SScaleBox.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/SSpacer.h"
#include "Slate/Widgets/STextBlock.h"
#include "Slate/Widgets/SWidgetSwitcher.h"

namespace
{
const FLinearColor LeftCardFill(0.009f, 0.012f, 0.008f, 0.84f);
const FLinearColor BottomStripFill(0.009f, 0.012f, 0.008f, 0.80f);
const FLinearColor PageFill(0.009f, 0.012f, 0.008f, 0.94f);
// At 0.12 opacity this tint lies over the whole screen and dims the scene slightly without hiding
// it.
const FLinearColor FrameTint(0.005f, 0.007f, 0.004f, 0.12f);
const FLinearColor FrameForeground(0.92f, 0.92f, 0.84f, 1.0f);
const FLinearColor GuideCardFill(0.04f, 0.05f, 0.035f, 0.65f);
const FLinearColor TitleColor(0.95f, 0.91f, 0.76f, 1.0f);
const FLinearColor HeadingColor(0.95f, 0.88f, 0.65f, 1.0f);
const FLinearColor PrimaryLabelColor(0.97f, 0.94f, 0.83f, 1.0f);
const FLinearColor BodyColor(0.86f, 0.88f, 0.83f, 1.0f);
const FLinearColor StatusColor(0.76f, 0.79f, 0.71f, 1.0f);
const FLinearColor AccountColor(0.75f, 0.78f, 0.69f, 1.0f);
const FLinearColor BuildColor(0.64f, 0.68f, 0.61f, 1.0f);
const FLinearColor RowNumberColor(0.78f, 0.66f, 0.37f, 1.0f);
const FLinearColor RowTitleColor(0.88f, 0.90f, 0.83f, 1.0f);
const FLinearColor BannerAvailableColor(0.70f, 0.80f, 0.57f, 1.0f);
const FLinearColor BannerOtherColor(0.83f, 0.73f, 0.52f, 1.0f);

// Kept as a plain TCHAR pointer because BuildAccountControls passes it straight to the %s of
// FString::Printf, which does not take an FString object.
const TCHAR* const ReleaseString = TEXT("2026.10.22.35");
// The source wiki of the hub setting and its page about it.
const TCHAR* const HubCreditPageURL = TEXT("https://backrooms-wiki.wikidot.com/the-hub");

// Typeface must name an entry of the core style's default font; the callers here use "Regular" and
// "Bold".
FSlateFontInfo Font(const TCHAR* Typeface, float Size)
{
	return FCoreStyle::GetDefaultFontStyle(FName(Typeface), Size);
}

// A plain white brush takes on exactly the colour it is tinted with, so one brush serves every
// fill. The style set owns it; callers just borrow the pointer.
const FSlateBrush* WhiteBrush()
{
	return FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox")));
}

// The text is fixed when the widget is built. Lines that change while the menu is open, such as
// the banner and the status line, make their own STextBlock with a bound attribute instead.
// Wrapping follows the width the parent slot grants, and "\n" in the string still forces a break.
TSharedRef<STextBlock> BodyText(const FString& Text, float Size)
{
	return SNew(STextBlock).Text(FText::FromString(Text)).Font(Font(TEXT("Regular"), Size)).ColorAndOpacity(BodyColor).AutoWrapText(true);
}

TSharedRef<STextBlock> Heading(const TCHAR* Text, float Size, const FLinearColor& Color)
{
	return SNew(STextBlock).Text(FText::FromString(Text)).Font(Font(TEXT("Bold"), Size)).ColorAndOpacity(Color).AutoWrapText(true);
}

// Wraps Content in a flat panel. The border multiplies its image by the background colour, so with
// the white brush Fill comes out unchanged, its alpha included.
TSharedRef<SBorder> Filled(const FLinearColor& Fill, const FMargin& Padding, const TSharedRef<SWidget>& Content)
{
	return SNew(SBorder).BorderImage(WhiteBrush()).BorderBackgroundColor(Fill).Padding(Padding)[Content];
}

// A plain-style button with a body-text label.
TSharedRef<SButton> PlainButton(TSharedPtr<SButton>& OutButton, const TCHAR* Label, float LabelSize, const FMargin& ContentPadding,
	FOnClicked OnClicked)
{
	// SAssignNew fills OutButton as part of building the button, so the handle is ready as soon as
	// this returns. Callers use it to bind enabled state or visibility afterwards, or pass a
	// member to keep the button reachable.
	return SAssignNew(OutButton, SButton)
		.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
		.ContentPadding(ContentPadding)
		.OnClicked(std::move(OnClicked))[BodyText(Label, LabelSize)];
}

// For callers that need no handle. The local pointer is dropped on return, and the returned
// reference, then the slot it is placed in, keeps the button alive.
TSharedRef<SButton> PlainButton(const TCHAR* Label, float LabelSize, const FMargin& ContentPadding, FOnClicked OnClicked)
{
	TSharedPtr<SButton> Unused;
	return PlainButton(Unused, Label, LabelSize, ContentPadding, std::move(OnClicked));
}

// A page's back button; its label is regular 14 in the body colour.
TSharedRef<SButton> BackButton(TSharedPtr<SButton>& OutButton, const FMargin& ContentPadding, FOnClicked OnClicked)
{
	// Unlike PlainButton's label this one does not wrap: PageHeader puts the button in an
	// auto-width column, which takes its width from the label.
	return SAssignNew(OutButton, SButton)
		.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
		.ContentPadding(ContentPadding)
		.OnClicked(std::move(OnClicked))[SNew(STextBlock)
											 .Text(FText::FromString(TEXT("Back to overview")))
											 .Font(Font(TEXT("Regular"), 14.0f))
											 .ColorAndOpacity(BodyColor)];
}

// The title column takes all the width left over by the back button, so long subtitles wrap
// instead of pushing the button out. The button is at least 180 wide and stays at the top, however
// many lines the text needs.
TSharedRef<SWidget> PageHeader(const TCHAR* Title, const TCHAR* Subtitle, const TSharedRef<SWidget>& Back)
{
	return SNew(SHorizontalBox)
		+ SHorizontalBox::Slot().FillWidth(1.0f)[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[Heading(Title, 28.0f, HeadingColor)]
			  + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f)[BodyText(Subtitle, 13.0f)]]
		+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Top)[SNew(SBox).MinDesiredWidth(180.0f)[Back]];
}

struct FGuideCard
{
	// The members point at string literals, which live as long as the program, so cards can be
	// copied or referenced freely. Each key list is one string whose line breaks are part of the
	// text.
	const TCHAR* Title;
	const TCHAR* Body;
	const TCHAR* Keyboard;
	const TCHAR* Controller;
};

// Array order is reading order, left to right and then down. BuildGuidePage indexes this table as
// a fixed grid of two by two, so the number of entries and its loop bounds have to change
// together: a fifth card would not appear, and with three the last index would run past the end.
const FGuideCard GuideCards[] = {
	{TEXT("01 / Find your bearings"),
		TEXT("Walk before sprinting. Some levels drain stamina; release Sprint to recover when you tire."),
		TEXT("KEYBOARD / MOUSE\nWASD · move   /   Mouse · look\nShift · sprint   /   Space · jump"),
		TEXT("CONTROLLER\nLeft stick · move   /   Right stick · look\nLB / L1 or stick click · sprint   /   A / Cross · jump")},
	{TEXT("02 / Collect and inspect supplies"),
		TEXT("Walk close to supplies to collect them automatically if inventory has room. Select an item to inspect it before use."),
		TEXT("KEYBOARD / MOUSE\nTab · inventory\nEnter · use selected   /   Delete · drop"),
		TEXT("CONTROLLER\nY / Triangle · inventory\nA / Cross · use selected   /   X / Square · drop")},
	{TEXT("03 / Stay in touch"),
		TEXT("Local text and voice reach players within 30 m on your level. Global text reaches across levels. Open mic is optional in Settings."),
		TEXT("KEYBOARD / MOUSE\nT · local chat   /   Y · global chat\nHold V · voice"),
		TEXT("CONTROLLER\nView / Create · chat, then choose channel\nHold D-pad down · voice")},
	{TEXT("04 / Take a breath in the Poolrooms"),
		TEXT("Aim to steer while swimming. The Poolrooms keep stamina and sanity full. Menus do not pause the online world."),
		TEXT("KEYBOARD / MOUSE\nHold Space · surface   /   Ctrl · dive\nEscape · survival menu"),
		TEXT("CONTROLLER\nHold A / Cross · surface   /   LT / L2 · dive\nMenu / Options · survival menu")},
};

// Stacks the four texts in auto-height slots, so a card grows with its wrapped text. Cards in the
// same row can therefore need different heights, and the row takes the taller one.
TSharedRef<SWidget> MakeGuideCard(const FGuideCard& Card)
{
	return Filled(GuideCardFill, FMargin(16.0f),
		SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[Heading(Card.Title, 17.0f, HeadingColor)]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 6.0f)[BodyText(Card.Body, 14.0f)]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 6.0f)[BodyText(Card.Keyboard, 13.0f)]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 6.0f)[BodyText(Card.Controller, 13.0f)]);
}

struct FBeforeYouEnterRow
{
	// Number is display text, not an index; the order on screen comes from the table below.
	const TCHAR* Number;
	const TCHAR* Title;
	const TCHAR* Body;
};

// BuildBeforeYouEnterStrip walks this table with a range loop and gives each entry an equal share
// of the width, so a fourth row would need no layout change but would narrow the columns from a
// third to a quarter.
const FBeforeYouEnterRow BeforeYouEnterRows[] = {
	{TEXT("01"), TEXT("Online only"), TEXT("An account and official server are required. Progress stays on the server.")},
	{TEXT("02"), TEXT("Death takes everything"), TEXT("Death loses all progress and belongings.")},
	{TEXT("03"), TEXT("Expect frequent wipes"), TEXT("Development wipes reset progress and belongings.")},
};

// An empty address is ignored, so callers may pass one when there is nothing to open. The last
// argument would receive an error message; with nullptr a failed launch is not reported to the
// player.
void OpenInBrowser(const FString& URL)
{
	if (!URL.IsEmpty())
	{
		FPlatformProcess::LaunchURL(*URL, nullptr, nullptr);
	}
}
} // namespace

// Builds all three pages at once and lets the switcher show one, so the button members are filled
// whichever page is visible. The slot order is the contract with GetPageIndex: 0 is the overview,
// 1 the settings, 2 the guide. Bound lambdas are read again as Slate updates, which is how the
// page, the frame size and the backdrop follow the menu's state without a rebuild. They capture
// this as a raw pointer, so the tree must not be used after the menu object is gone.
TSharedRef<SWidget> UOstrelMainMenu::RebuildWidget()
{
	return SNew(SOverlay)
		+ SOverlay::Slot()[SNew(SImage).Image(&BackdropBrush).Visibility(TAttribute<EVisibility>::CreateLambda(
							   [this] { return bHasMenuScene ? EVisibility::Collapsed : EVisibility::HitTestInvisible; }))]
		+ SOverlay::Slot()[SNew(SBorder)
							   .BorderImage(WhiteBrush())
							   .BorderBackgroundColor(FrameTint)
							   .ForegroundColor(FrameForeground)
							   .Padding(30.0f)[SNew(SScaleBox).Stretch(EStretch::ScaleToFit).StretchDirection(EStretchDirection::DownOnly)
												   [SNew(SBox)
														   .WidthOverride(TAttribute<FOptionalSize>::CreateLambda([this] { return FOptionalSize(GetFrameSize().X); }))
														   .HeightOverride(TAttribute<FOptionalSize>::CreateLambda([this] { return FOptionalSize(GetFrameSize().Y); }))
															   [SNew(SWidgetSwitcher).WidgetIndex(TAttribute<int32>::CreateLambda([this] { return GetPageIndex(); }))
																   + SWidgetSwitcher::Slot()[BuildOverviewPage()] + SWidgetSwitcher::Slot()[BuildSettingsPage()]
																   + SWidgetSwitcher::Slot()[BuildGuidePage()]]]]];
}

// The upper row takes all height that the bottom strip does not need. The left card is fixed at
// 510 wide; with 26 of padding on each side its content has 458 to work with, which the widths
// inside BuildLeftCard have to respect.
TSharedRef<SWidget> UOstrelMainMenu::BuildOverviewPage()
{
	return SNew(SVerticalBox)
		+ SVerticalBox::Slot().FillHeight(1.0f).Padding(0.0f, 0.0f, 0.0f, 20.0f)
			  [SNew(SHorizontalBox)
				  + SHorizontalBox::Slot().AutoWidth()[SNew(SBox).WidthOverride(510.0f)[Filled(LeftCardFill, FMargin(26.0f, 18.0f), BuildLeftCard())]]
				  // The hub scene shows through this side.
				  + SHorizontalBox::Slot().FillWidth(1.0f)[SNew(SVerticalBox)
														   + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Right)[BodyText(TEXT("THE HUB  /  CROSSROADS"), 12.0f)]
														   + SVerticalBox::Slot().FillHeight(1.0f)[SNew(SSpacer)]]]
		+ SVerticalBox::Slot().AutoHeight()[Filled(BottomStripFill, FMargin(20.0f, 14.0f), BuildBeforeYouEnterStrip())];
}

// Builds the widgets with bound state first and then places them in one column. No event refreshes
// this card: each changing text, colour, height and visibility is an attribute that asks the menu
// for its current value.
TSharedRef<SWidget> UOstrelMainMenu::BuildLeftCard()
{
	const TSharedRef<SWidget> Banner = SNew(STextBlock)
										   .Text(TAttribute<FText>::CreateLambda([this] { return GetAvailabilityBannerText(); }))
										   .ColorAndOpacity(TAttribute<FSlateColor>::CreateLambda(
											   [this] { return FSlateColor(IsJoiningAvailable() ? BannerAvailableColor : BannerOtherColor); }))
										   .Font(Font(TEXT("Regular"), 12.0f))
										   .AutoWrapText(true);
	// The label, the enabled state and the click all go through the menu's own methods, so one
	// button can serve different stages, and what it says and what it does have to be kept in step
	// there.
	const TSharedRef<SWidget> PrimaryAction =
		SAssignNew(PrimaryActionButton, SButton)
			.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(true))
			.ContentPadding(FMargin(16.0f, 16.0f))
			.IsEnabled(TAttribute<bool>::CreateLambda([this] { return IsPrimaryActionEnabled(); }))
			.OnClicked(FOnClicked::CreateLambda([this] { return StartPrimaryAction(); }))[SNew(STextBlock)
																						  .Text(TAttribute<FText>::CreateLambda([this] { return GetPrimaryActionLabel(); }))
																						  .Font(Font(TEXT("Bold"), 19.0f))
																						  .ColorAndOpacity(PrimaryLabelColor)];
	// Collapsed rather than hidden when no browser sign-in is pending, so it takes no space; the
	// height binding below uses the same condition.
	const TSharedRef<SWidget> Cancel =
		SAssignNew(CancelSignInButton, SButton)
			.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
			.ContentPadding(FMargin(14.0f, 10.0f))
			.Visibility(TAttribute<EVisibility>::CreateLambda([this] { return IsWaitingForBrowser() ? EVisibility::Visible : EVisibility::Collapsed; }))
			.OnClicked(FOnClicked::CreateLambda([this] { return CancelSignIn(); }))[BodyText(TEXT("Cancel sign-in"), 16.0f)];

	// The top box has a set height, so the controls under it move just when sign-in starts or
	// ends: 210 normally, 270 while waiting for the browser, which makes 60 more room for the
	// cancel button. Whatever still does not fit scrolls. The status text is capped at 160 high
	// and scrolls beyond that, so a long message cannot push the account controls out of the
	// frame. Its wrap width of 430 stays within the card's 458.
	return SNew(SVerticalBox)
		+ SVerticalBox::Slot().AutoHeight()
			  [SNew(SBox).HeightOverride(TAttribute<FOptionalSize>::CreateLambda([this] { return FOptionalSize(IsWaitingForBrowser() ? 270.0f : 210.0f); }))
					  [SNew(SScrollBox)
						  + SScrollBox::Slot()[SNew(SVerticalBox)
											   + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 8.0f)[BodyText(TEXT("PELLOW   /   SURVIVAL TEST"), 12.0f)]
											   + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 2.0f)[Banner]
											   + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f)[Heading(TEXT("THE OSTREL"), 38.0f, TitleColor)]
											   + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 5.0f)[PrimaryAction]
											   + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 4.0f)[Cancel]]]]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 6.0f, 0.0f, 0.0f)
			  [SNew(SBox).MaxDesiredHeight(160.0f)[SNew(SScrollBox)
													   + SScrollBox::Slot()[SNew(STextBlock)
																				.Text(TAttribute<FText>::CreateLambda([this] { return GetStatusLineText(); }))
																				.Font(Font(TEXT("Regular"), 13.0f))
																				.ColorAndOpacity(StatusColor)
																				.AutoWrapText(true)
																				.WrapTextAt(430.0f)]]]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f, 0.0f, 0.0f)[BuildAccountControls()]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 12.0f, 0.0f, 0.0f)
			  [BodyText(TEXT("D-pad / arrows: navigate\nA / Cross / Enter: choose\nB / Circle / Escape: back or cancel sign-in"), 12.0f)];
}

TSharedRef<SWidget> UOstrelMainMenu::BuildAccountControls()
{
	// These handles are needed just long enough to bind attributes after the buttons exist; the
	// widget tree holds the buttons from then on.
	TSharedPtr<SButton> RefreshButton;
	TSharedPtr<SButton> SignOutButton;
	const FMargin SmallPadding(14.0f, 8.0f);
	const FMargin RowPadding(14.0f, 10.0f);
	const TSharedRef<SWidget> Refresh = PlainButton(RefreshButton, TEXT("Refresh online status"), 13.0f, SmallPadding,
		FOnClicked::CreateLambda([this] { return RefreshOnlineStatus(); }));
	// Greyed out while a check is running, so a second one cannot be started from here, and also
	// when there is no game instance.
	RefreshButton->SetEnabled(TAttribute<bool>::CreateLambda([this] { return GetOstrelGameInstance() && !IsChecking(); }));
	const TSharedRef<SWidget> SignOutControl = PlainButton(SignOutButton, TEXT("Sign out of this account"), 13.0f, SmallPadding,
		FOnClicked::CreateLambda([this] { return SignOut(); }));
	// Collapsing gives the slot's height back while nobody is signed in.
	SignOutButton->SetVisibility(TAttribute<EVisibility>::CreateLambda([this] { return IsSignedIn() ? EVisibility::Visible : EVisibility::Collapsed; }));
	// Without a community site the button would open nothing: it is collapsed, and Quit to desktop takes the row.
	TSharedPtr<SButton> CommunityButton;
	// The address is read at click time, not when the menu is built, so a value that arrives later
	// is used. The path is appended as it stands, so the site address is expected without a
	// closing slash. The empty check repeats the visibility rule, and OpenInBrowser then does
	// nothing.
	const TSharedRef<SWidget> CommunityControl = PlainButton(CommunityButton, TEXT("Discord"), 14.0f, RowPadding, FOnClicked::CreateLambda([this] {
		OpenInBrowser(CommunitySiteURL.IsEmpty() ? FString() : CommunitySiteURL + TEXT("/discord"));
		return FReply::Handled();
	}));
	CommunityButton->SetVisibility(
		TAttribute<EVisibility>::CreateLambda([this] { return CommunitySiteURL.IsEmpty() ? EVisibility::Collapsed : EVisibility::Visible; }));

	// Each pair of buttons shares its row equally, with 4 of padding on both inner sides making a
	// gap of 8. A collapsed child gets no share of a fill row, which is what lets Quit widen. The
	// settings and guide buttons are stored in members, while Quit needs no handle.
	return SNew(SVerticalBox)
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 9.0f)[SNew(STextBlock)
																				.Text(TAttribute<FText>::CreateLambda([this] { return GetAccountLineText(); }))
																				.ToolTipText(TAttribute<FText>::CreateLambda([this] { return GetAccountToolTipText(); }))
																				.Font(Font(TEXT("Regular"), 12.0f))
																				.ColorAndOpacity(AccountColor)]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 4.0f)[Refresh]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f)
			  [SNew(SHorizontalBox)
				  + SHorizontalBox::Slot().FillWidth(1.0f).Padding(0.0f, 0.0f, 4.0f, 0.0f)[PlainButton(SettingsButton, TEXT("Settings & controls"),
																						   15.0f, RowPadding, FOnClicked::CreateLambda([this] { return OpenSettings(); }))]
				  + SHorizontalBox::Slot().FillWidth(1.0f).Padding(4.0f, 0.0f, 0.0f, 0.0f)[PlainButton(GuideButton, TEXT("How to play"), 15.0f,
																						   RowPadding, FOnClicked::CreateLambda([this] { return OpenGuide(); }))]]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 8.0f)
			  [SNew(SHorizontalBox)
				  + SHorizontalBox::Slot().FillWidth(1.0f).Padding(0.0f, 0.0f, 4.0f, 0.0f)
						[CommunityControl]
				  + SHorizontalBox::Slot().FillWidth(1.0f).Padding(4.0f, 0.0f, 0.0f, 0.0f)[PlainButton(TEXT("Quit to desktop"), 14.0f, RowPadding,
																						   FOnClicked::CreateLambda([this] {
																							   QuitGame();
																							   return FReply::Handled();
																						   }))]]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 4.0f)[SignOutControl]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 12.0f, 0.0f, 0.0f)[SNew(STextBlock)
																				 .Text(FText::FromString(FString::Printf(TEXT("TEST BUILD %s  /  ONLINE ONLY"), ReleaseString)))
																				 .Font(Font(TEXT("Regular"), 12.0f))
																				 .ColorAndOpacity(BuildColor)
																				 .AutoWrapText(true)];
}

// Turns the table of warnings into equal columns under a small heading. The loop adds slots to a
// box that already exists, because the number of rows comes from the table and not from the
// declaration.
TSharedRef<SWidget> UOstrelMainMenu::BuildBeforeYouEnterStrip()
{
	const TSharedRef<SHorizontalBox> Rows = SNew(SHorizontalBox);
	for (const FBeforeYouEnterRow& Row : BeforeYouEnterRows)
	{
		// Every column, the last included, carries the 28 of right padding, so all text areas come
		// out equally wide.
		Rows->AddSlot().FillWidth(1.0f).Padding(0.0f, 0.0f, 28.0f, 0.0f)
			[SNew(SVerticalBox)
				+ SVerticalBox::Slot().AutoHeight()[SNew(SHorizontalBox)
													 + SHorizontalBox::Slot().AutoWidth().Padding(0.0f, 0.0f, 12.0f, 0.0f)[Heading(Row.Number, 12.0f, RowNumberColor)]
													 + SHorizontalBox::Slot().FillWidth(1.0f)[Heading(Row.Title, 13.0f, RowTitleColor)]]
				+ SVerticalBox::Slot().AutoHeight()[BodyText(Row.Body, 12.0f)]];
	}
	return SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 10.0f)[BodyText(TEXT("BEFORE YOU ENTER"), 11.0f)]
		+ SVerticalBox::Slot().AutoHeight()[Rows];
}

// The back button is stored as SettingsFocusTarget, the handle through which this page can be
// given focus. The header keeps its natural height and the settings panel takes the rest of the
// page.
TSharedRef<SWidget> UOstrelMainMenu::BuildSettingsPage()
{
	return Filled(PageFill, FMargin(32.0f),
		SNew(SVerticalBox)
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 22.0f)
				  [PageHeader(TEXT("SETTINGS & CONTROLS"), TEXT("Personal settings save automatically. Display changes require confirmation."),
					  BackButton(SettingsFocusTarget, FMargin(12.0f, 10.0f), FOnClicked::CreateLambda([this] { return CloseSettings(); })))]
			+ SVerticalBox::Slot().FillHeight(1.0f)[OstrelSettingsPanel::BuildSettingsPanel()]);
}

TSharedRef<SWidget> UOstrelMainMenu::BuildGuidePage()
{
	const TSharedRef<SVerticalBox> CardRows = SNew(SVerticalBox);
	// Cards are read row by row: row 1, column 0 gives index 1 * 2 + 0 = 2, the third card. Both
	// bounds are tied to the four entries of GuideCards.
	for (int32 RowIndex = 0; RowIndex < 2; ++RowIndex)
	{
		const TSharedRef<SHorizontalBox> Row = SNew(SHorizontalBox);
		for (int32 Column = 0; Column < 2; ++Column)
		{
			Row->AddSlot().FillWidth(1.0f).Padding(0.0f, 0.0f, 12.0f, 12.0f)[MakeGuideCard(GuideCards[RowIndex * 2 + Column])];
		}
		CardRows->AddSlot().AutoHeight()[Row];
	}
	// The lambda captures nothing because the address is a file-level constant; the click works
	// without touching the menu object.
	const TSharedRef<SWidget> Credit = PlainButton(
		TEXT("The Hub setting: from the Backrooms Wiki (backrooms-wiki.wikidot.com) by its contributors, licensed CC BY-SA 3.0"), 11.0f,
		FMargin(8.0f, 5.0f, 8.0f, 5.0f), FOnClicked::CreateLambda([] {
			OpenInBrowser(HubCreditPageURL);
			return FReply::Handled();
		}));

	// The cards alone scroll. Header, credit and footer sit in auto-height slots outside the
	// scroll box, so the way back and the licence credit stay visible on every scroll position.
	return Filled(PageFill, FMargin(32.0f),
		SNew(SVerticalBox)
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 20.0f)
				  [PageHeader(TEXT("YOUR FIRST STEPS"), TEXT("Current test build · Xbox / PlayStation button names are shown together."),
					  BackButton(GuideBackButton, FMargin(14.0f, 10.0f), FOnClicked::CreateLambda([this] { return CloseGuide(); })))]
			+ SVerticalBox::Slot().FillHeight(1.0f)[SNew(SScrollBox) + SScrollBox::Slot()[CardRows]]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f)[Credit]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 12.0f, 0.0f, 0.0f)
				  [BodyText(TEXT("Escape / B / Circle: return to the main menu · Death loses all progress and belongings. Expect frequent development wipes."),
					  12.0f)]);
}
