/*
 * Builds the in-game pause menu and turns its buttons and back keys into requests to the owning
 * player. RebuildWidget lays out the header, the optional route buttons, the settings panel and
 * the hint lines, while the click handlers do the work. The menu does not close itself: Resume
 * asks the player to do it, and the back keys go through Resume as well. Resuming, quitting,
 * warping and destruction each stop running microphone checks through a static call, so the menu
 * needs no pointer to the check. The owner has to be set before the widget tree is built, because
 * the route row is filled from it at that moment.
 */
#include "Ostrel_Grove/UI/OstrelPauseMenu.h"

#include "Core/PlatformMisc.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelMicrophoneCheckModel.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SScaleBox.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
const FLinearColor HeadingColor(0.95f, 0.88f, 0.65f, 1.0f);
const FLinearColor BodyColor(0.86f, 0.88f, 0.83f, 1.0f);

// The text wraps at the width its slot gives it, so long paragraphs need no manual line breaks.
TSharedRef<STextBlock> BodyText(const TCHAR* Text, float Size)
{
	return SNew(STextBlock)
		.Text(FText::FromString(Text))
		.Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), Size))
		.ColorAndOpacity(BodyColor)
		.AutoWrapText(true);
}

// A plain white box takes on exactly the colour a border tints it with, so one brush serves both
// the dimmed backdrop and the panel.
const FSlateBrush* WhiteBrush()
{
	return FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox")));
}
} // namespace

void UOstrelPauseMenu::SetOwningOstrelPlayer(AOstrelPlayer* Player)
{
	OwningPlayer = Player;
	// Without this the menu could not take focus itself, and NativeOnFocusReceived would have no
	// chance to pass it on to the Resume button.
	SetIsFocusable(true);
}

FReply UOstrelPauseMenu::Resume()
{
	// Leaving the menu ends a running microphone check of its settings.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	// With no player left there is nobody to close the menu, so the click is consumed and only the
	// microphone check ends.
	if (AOstrelPlayer* Player = OwningPlayer.Get())
	{
		Player->ClosePauseMenu();
	}
	return FReply::Handled();
}

FReply UOstrelPauseMenu::QuitToDesktop()
{
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	const AOstrelPlayer* Player = OwningPlayer.Get();
	// The exit is requested only while a player controller possesses the player. Passing false
	// asks for an orderly shutdown instead of an immediate kill of the process.
	if (Player && Cast<APlayerController>(Player->GetController()))
	{
		FPlatformMisc::RequestExit(false, TEXT("UOstrelPauseMenu::QuitToDesktop"));
	}
	return FReply::Handled();
}

// Asks the player to warp to the theme chosen when the button was built. The theme may have been
// unloaded since then, so it is checked again here; a stale button does nothing. The menu is not
// closed from here.
FReply UOstrelPauseMenu::WarpToRoute(TWeakObjectPtr<UOstrelLevelTheme> Theme)
{
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	AOstrelPlayer* Player = OwningPlayer.Get();
	if (Player && Theme.IsValid())
	{
		Player->RequestDevelopmentWarp(Theme.Get());
	}
	return FReply::Handled();
}

// Returns a row with one button per route theme. When there is no player or the tools are switched
// off the row is empty rather than null, so the caller can always place it in its slot.
TSharedRef<SWidget> UOstrelPauseMenu::BuildRouteButtons()
{
	const TSharedRef<SHorizontalBox> Row = SNew(SHorizontalBox);
	AOstrelPlayer* Player = OwningPlayer.Get();
	// The client's own configuration decides whether the buttons show; the server decides whether a warp happens.
	if (!Player || !GetDefault<AOstrelGameMode>()->bAllowDevelopmentTools)
	{
		return Row;
	}
	TArray<UOstrelLevelTheme*> Themes;
	Player->GetExplorationRouteThemes(Themes);
	for (UOstrelLevelTheme* Theme : Themes)
	{
		if (!Theme)
		{
			continue;
		}
		// The click handler keeps a weak pointer, so a button neither keeps its theme loaded nor
		// holds a dangling pointer to it.
		const TWeakObjectPtr<UOstrelLevelTheme> Target(Theme);
		Row->AddSlot().AutoWidth().Padding(0.0f, 0.0f, 8.0f, 0.0f)
			[SNew(SButton)
					.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
					.OnClicked(FOnClicked::CreateLambda([this, Target] { return WarpToRoute(Target); }))
						[SNew(STextBlock)
								.Text(UOstrelLevelTheme::GetDisplayLevelName(Theme))
								.Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 12.0f))
								.ColorAndOpacity(BodyColor)]];
	}
	return Row;
}

// Creates the Slate tree and stores the Resume button, which later receives the focus. The header
// is built first and then placed in the panel below.
TSharedRef<SWidget> UOstrelPauseMenu::RebuildWidget()
{
	const TSharedRef<SWidget> Header =
		SNew(SHorizontalBox)
		+ SHorizontalBox::Slot().FillWidth(1.0f)
			  [SNew(SVerticalBox)
				  + SVerticalBox::Slot().AutoHeight()[SNew(STextBlock)
														  .Text(FText::FromString(TEXT("SURVIVAL MENU")))
														  .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 28.0f))
														  .ColorAndOpacity(HeadingColor)]
				  + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f)
						[BodyText(TEXT("The online world keeps running. Find a safe place before changing settings."), 13.0f)]]
		+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Top).Padding(12.0f, 0.0f, 0.0f, 0.0f)
			  [SAssignNew(ResumeButton, SButton)
					  .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(true))
					  .ContentPadding(FMargin(18.0f, 12.0f))
					  .OnClicked(FOnClicked::CreateLambda([this] { return Resume(); }))[BodyText(TEXT("Resume"), 16.0f)]]
		+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Top).Padding(12.0f, 0.0f, 0.0f, 0.0f)
			  [SNew(SButton)
					  .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
					  .ContentPadding(FMargin(14.0f, 12.0f))
					  .OnClicked(FOnClicked::CreateLambda([this] { return QuitToDesktop(); }))[SNew(STextBlock)
																								   .Text(FText::FromString(TEXT("Quit to desktop")))
																								   .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 14.0f))
																								   .ColorAndOpacity(BodyColor)]];

	// The panel is laid out at a fixed 1050 by 720 and only ever scaled down. In a space of 1280
	// by 720 units the 24 unit padding leaves 1232 by 672, so the scale is the smaller of 1.17 and
	// 0.93, that is 0.93. In a larger space it stays at 1. The settings panel takes the height the
	// other rows leave over.
	return SNew(SBorder)
		.BorderImage(WhiteBrush())
		.BorderBackgroundColor(FLinearColor(0.0f, 0.0f, 0.0f, 0.55f))
		.ForegroundColor(BodyColor)
		.Padding(24.0f)[SNew(SScaleBox).Stretch(EStretch::ScaleToFit).StretchDirection(EStretchDirection::DownOnly)
							[SNew(SBox).WidthOverride(1050.0f).HeightOverride(720.0f)
									[SNew(SBorder)
											.BorderImage(WhiteBrush())
											.BorderBackgroundColor(FLinearColor(0.009f, 0.012f, 0.008f, 0.95f))
											.Padding(30.0f)[SNew(SVerticalBox)
															+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 20.0f)[Header]
															+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 12.0f)[BuildRouteButtons()]
															+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 12.0f)
																  [BodyText(TEXT("EXPLORATION ROUTES  •  Level ! and Level Fun are reached through labelled doors in Level 0. "
																				 "From the Poolrooms, use a Return to Level 0 door first. Face a door to see its destination "
																				 "and interact to enter."),
																	  12.0f)]
															+ SVerticalBox::Slot().FillHeight(1.0f)[OstrelSettingsPanel::BuildSettingsPanel()]
															+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 16.0f, 0.0f, 0.0f)
																  [BodyText(TEXT("Escape / Menu / Options / B / Circle: resume    •    Settings save automatically"), 12.0f)]]]]];
}

// Passes focus on to the Resume button, so keyboard and gamepad users start on a control they can
// press at once. Before RebuildWidget has run there is no button, and the base class answers
// instead.
FReply UOstrelPauseMenu::NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent)
{
	if (ResumeButton)
	{
		return FReply::Handled().SetUserFocus(ResumeButton.ToSharedRef(), EFocusCause::SetDirectly);
	}
	return Super::NativeOnFocusReceived(InGeometry, InFocusEvent);
}

// These are Escape, Menu or Options, and B or Circle. The hint at the bottom of the menu names the
// same keys, so change both together.
bool UOstrelPauseMenu::IsBackKey(const FKey& Key)
{
	return Key == EKeys::Escape || Key == EKeys::Gamepad_Special_Right || Key == EKeys::Gamepad_FaceButton_Right;
}

FReply UOstrelPauseMenu::HandleBackKey(const FKeyEvent& InKeyEvent)
{
	// A held key sends repeats. They are consumed without acting, so a key still held down from
	// opening the menu does not close it again.
	if (!InKeyEvent.IsRepeat())
	{
		Resume();
	}
	return FReply::Handled();
}

FReply UOstrelPauseMenu::NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
	// The preview pass runs before the focused control sees the key, so the back keys act from anywhere inside.
	return IsBackKey(InKeyEvent.GetKey()) ? HandleBackKey(InKeyEvent) : Super::NativeOnPreviewKeyDown(InGeometry, InKeyEvent);
}

// Applies the same rule in the normal pass. Slate skips this pass once the preview pass has
// handled a key, so one press does not resume twice.
FReply UOstrelPauseMenu::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
	return IsBackKey(InKeyEvent.GetKey()) ? HandleBackKey(InKeyEvent) : Super::NativeOnKeyDown(InGeometry, InKeyEvent);
}

void UOstrelPauseMenu::NativeDestruct()
{
	// However the menu goes (its buttons, the pawn's menu key, the pawn or the world ending), no check keeps listening.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	Super::NativeDestruct();
}
