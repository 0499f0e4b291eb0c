/*
 * Builds the in-game chat panel as one Slate tree and keeps it current. RebuildWidget creates the
 * widgets and stores handles to those that other methods change, while most labels are attributes
 * that Slate polls, so they follow their source without being pushed. OpenChat and CloseChat flip
 * bOpen together with visibility, input mode and cursor, and typed text goes from the input box
 * through SendChatMessage to the chat component. NativeTick drives the position text, the frame
 * rate sample and, while open, the voice roster. The handles are null before the tree is built and
 * after ReleaseSlateResources, so the methods that use them have to allow for that.
 */
#include "Ostrel_Grove/UI/OstrelChatUI.h"

#include "Core/CoreGlobals.h"
#include "Core/PlatformTime.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SEditableTextBox.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/SSpacer.h"
#include "Slate/Widgets/STextBlock.h"

// Shown when SanitizeMessage refuses a line. The limit is enforced there, so this wording has to
// be kept in step with it by hand.
const TCHAR* const UOstrelChatUI::LengthNotice = TEXT("Use 1–280 characters on one line.");

namespace
{
const FLinearColor DarkBackground(0.01f, 0.015f, 0.01f, 0.75f);
const FLinearColor LightText(0.93f, 0.93f, 0.87f, 1.0f);
const FLinearColor HeadingColor(0.87f, 0.82f, 0.6f, 1.0f);
const FLinearColor VoiceStatusColor(0.7f, 0.85f, 0.8f, 1.0f);
const FLinearColor NoticeColor(0.9f, 0.75f, 0.5f, 1.0f);
const FLinearColor QuietColor(0.85f, 0.87f, 0.83f, 1.0f);
// Upper limits, not fixed heights: a shorter history takes less room and a longer one scrolls. The
// open panel gets the smaller limit because the controls and the input need the space.
constexpr float OpenHistoryHeight = 160.0f;
constexpr float ClosedHistoryHeight = 220.0f;
constexpr float RosterHeight = 160.0f;
constexpr float PanelWidth = 480.0f;

FSlateFontInfo Font(const TCHAR* Face, float Size)
{
	return FCoreStyle::GetDefaultFontStyle(FName(Face), Size);
}

// Takes an attribute, so a bound lambda is evaluated again whenever Slate reads the text. The
// overload below wraps a fixed string for labels that stay the same.
TSharedRef<STextBlock> Label(const TAttribute<FText>& Text, const TCHAR* Face, float Size, const FLinearColor& Color, bool bWrap)
{
	return SNew(STextBlock).Text(Text).Font(Font(Face, Size)).ColorAndOpacity(Color).AutoWrapText(bWrap);
}

TSharedRef<STextBlock> Label(const TCHAR* Text, const TCHAR* Face, float Size, const FLinearColor& Color, bool bWrap)
{
	return Label(TAttribute<FText>(FText::FromString(Text)), Face, Size, Color, bWrap);
}

// A small dark readout in the top corner, shown while Shown says so.
TSharedRef<SWidget> Readout(TFunction<bool()> Shown, TFunction<FText()> Text)
{
	// Collapsed takes no layout space, unlike Hidden, and HitTestInvisible lets clicks pass
	// through to whatever lies behind the readout.
	return SNew(SBorder)
		.BorderImage(FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox"))))
		.BorderBackgroundColor(DarkBackground)
		.Padding(FMargin(10.0f, 6.0f))
		.Visibility(TAttribute<EVisibility>::CreateLambda([Shown] { return Shown() ? EVisibility::HitTestInvisible : EVisibility::Collapsed; }))
			[Label(TAttribute<FText>::Create(Text), TEXT("Regular"), 12.0f, LightText, false)];
}

const TCHAR* ChannelName(EOstrelChatChannel Channel)
{
	return Channel == EOstrelChatChannel::Global ? TEXT("Global") : TEXT("Local");
}
} // namespace

// Can run while bOpen is already true, so the initial visibilities come from bOpen rather than
// assuming a closed panel. The history and notice blocks start empty and are filled by
// RefreshHistory and ShowNotice.
TSharedRef<SWidget> UOstrelChatUI::RebuildWidget()
{
	SetIsFocusable(bOpen);
	SetVisibility(bOpen ? ESlateVisibility::Visible : ESlateVisibility::HitTestInvisible);

	const TSharedRef<SWidget> ChannelButton =
		SNew(SButton)
			.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
			.OnClicked(FOnClicked::CreateLambda([this] {
				// Only the member changes here; the button label and the input hint both read
				// Channel through attributes. The choice lasts until the next OpenChat, which
				// overwrites it.
				Channel = Channel == EOstrelChatChannel::Local ? EOstrelChatChannel::Global : EOstrelChatChannel::Local;
				return FReply::Handled();
			}))[Label(TAttribute<FText>::CreateLambda([this] {
												 return FText::FromString(Channel == EOstrelChatChannel::Local ? TEXT("Channel: Local (30 m) · switch to Global")
																											   : TEXT("Channel: Global · switch to Local"));
											 }),
				TEXT("Regular"), 13.0f, LightText, true)];

	// This row has no stored handle, so its visibility is bound to bOpen. ChatControls and
	// InputBox are instead switched by hand in OpenChat and CloseChat.
	const TSharedRef<SWidget> Buttons =
		SNew(SHorizontalBox).Visibility(TAttribute<EVisibility>::CreateLambda([this] { return bOpen ? EVisibility::Visible : EVisibility::Collapsed; }))
		+ SHorizontalBox::Slot().AutoWidth().Padding(0.0f, 0.0f, 8.0f, 0.0f)
			  [SNew(SButton)
					  .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(true))
					  .ContentPadding(FMargin(12.0f, 8.0f))
					  .OnClicked(FOnClicked::CreateLambda([this] { return SendChatMessage(); }))[Label(TEXT("Send"), TEXT("Bold"), 13.0f, LightText, false)]]
		+ SHorizontalBox::Slot().AutoWidth()[SNew(SButton)
												 .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
												 .ContentPadding(FMargin(12.0f, 8.0f))
												 .OnClicked(FOnClicked::CreateLambda([this] {
													 CloseChat();
													 return FReply::Handled();
												 }))[Label(TEXT("Close"), TEXT("Regular"), 13.0f, LightText, false)]];

	const TSharedRef<SWidget> Panel =
		SNew(SVerticalBox)
		+ SVerticalBox::Slot().AutoHeight()[Label(TEXT("T · Local (30 m)   /   Y · Global   /   View · Chat"), TEXT("Bold"), 13.0f, HeadingColor, true)]
		+ SVerticalBox::Slot().AutoHeight()[Label(TAttribute<FText>::CreateLambda([this] {
													  // Looked up on each evaluation, because the player
													  // state or its voice component can be absent when
													  // the tree is built. The line stays blank until both
													  // exist.
													  const UOstrelVoiceChat* Voice = GetOwnVoice();
													  return Voice ? Voice->GetVoiceStatusText() : FText();
												  }),
			  TEXT("Regular"), 13.0f, VoiceStatusColor, true)]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f)
			  [SNew(SBox).MaxDesiredHeight(TAttribute<FOptionalSize>::CreateLambda([this] { return FOptionalSize(bOpen ? OpenHistoryHeight : ClosedHistoryHeight); }))
					  [SAssignNew(HistoryScroll, SScrollBox) + SScrollBox::Slot()[SAssignNew(HistoryText, STextBlock)
																					   .Font(Font(TEXT("Regular"), 13.0f))
																					   .ColorAndOpacity(LightText)
																					   .AutoWrapText(true)]]]
		+ SVerticalBox::Slot().AutoHeight()[SAssignNew(NoticeText, STextBlock).Font(Font(TEXT("Regular"), 13.0f)).ColorAndOpacity(NoticeColor).AutoWrapText(true)]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f)
			  [SAssignNew(ChatControls, SVerticalBox).Visibility(bOpen ? EVisibility::Visible : EVisibility::Collapsed)
				  + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 8.0f)[ChannelButton]
				  + SVerticalBox::Slot().AutoHeight()[Label(TEXT("Nearby voice · mute controls"), TEXT("Bold"), 14.0f, HeadingColor, false)]
				  + SVerticalBox::Slot().AutoHeight()[Label(TEXT("Only players within 30 m can be heard. Muting lasts for their current connection. Tab / controller navigation selects controls."),
						TEXT("Regular"), 12.0f, QuietColor, true)]
				  + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 4.0f)
						[SNew(SBox).MaxDesiredHeight(RosterHeight)
								[SAssignNew(RosterScroll, SScrollBox) + SScrollBox::Slot()[SAssignNew(VoiceRoster, SVerticalBox)]]]]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f, 0.0f, 0.0f)
			  [SAssignNew(InputBox, SEditableTextBox)
					  .Font(Font(TEXT("Regular"), 13.0f))
					  .ForegroundColor(LightText)
					  .HintText(TAttribute<FText>::CreateLambda([this] {
						  return FText::FromString(Channel == EOstrelChatChannel::Local ? TEXT("Local · Enter to send · Esc to close")
																						: TEXT("Global · Enter to send · Esc to close"));
					  }))
					  .OnTextCommitted(FOnTextCommitted::CreateLambda([this](const FText&, ETextCommit::Type CommitType) {
						  // Slate also commits text when the box loses focus, so without the Enter
						  // test a click on Close or on a mute button would send the unfinished
						  // line.
						  if (CommitType == ETextCommit::OnEnter && bOpen && Chat)
						  {
							  SendChatMessage();
						  }
					  }))
					  .Visibility(bOpen ? EVisibility::Visible : EVisibility::Collapsed)]
		+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f, 0.0f, 0.0f)[Buttons];

	// The spacer takes all remaining height, which keeps the readouts at the top right and pushes
	// the chat panel to the bottom left.
	return SNew(SVerticalBox)
		+ SVerticalBox::Slot().AutoHeight().Padding(24.0f, 24.0f, 24.0f, 0.0f).HAlign(HAlign_Right)
			  [Readout([this] { return !PositionText.IsEmpty(); }, [this] { return PositionText; })]
		+ SVerticalBox::Slot().AutoHeight().Padding(24.0f, 4.0f, 24.0f, 0.0f).HAlign(HAlign_Right)
			  [Readout([] { return IsShowingPerformanceStats(); }, [this] { return FText::FromString(FrameRateSample.GetCounterText()); })]
		+ SVerticalBox::Slot().FillHeight(1.0f)[SNew(SSpacer)]
		+ SVerticalBox::Slot().AutoHeight().Padding(24.0f, 0.0f, 24.0f, 24.0f).HAlign(HAlign_Left)
			  [SNew(SBox).WidthOverride(PanelWidth)[SNew(SBorder)
														.BorderImage(FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox"))))
														.BorderBackgroundColor(DarkBackground)
														.Padding(12.0f)[Panel]]];
}

// May be called while the panel is already open: it then switches the channel and takes the focus
// back, and the text typed so far stays.
void UOstrelChatUI::OpenChat(EOstrelChatChannel InChannel)
{
	APlayerController* Controller = GetOwningPlayer();
	// InputBox stands for the whole tree here. ChatControls is created and released together with
	// it, which is why it is used below without a check of its own.
	if (!InputBox || !Controller)
	{
		return;
	}
	Channel = InChannel;
	bOpen = true;
	SetIsFocusable(true);
	SetVisibility(ESlateVisibility::Visible);
	ChatControls->SetVisibility(EVisibility::Visible);

	RosterPlayers.Reset();
	RefreshVoiceRoster();
	// The roster was refreshed just now, so the next refresh in NativeTick waits a full interval.
	RosterTimer = RosterInterval;

	// Has to come before the focus request below, since Slate cannot give keyboard focus to a
	// collapsed widget.
	InputBox->SetVisibility(EVisibility::Visible);
	ShowNotice(FText::FromString(TEXT("Chat does not pause the game. Stay alert.")));

	// UI-only mode keeps typed letters from also reaching the game as movement or action keys.
	Controller->SetInputMode(FInputModeUIOnly().SetWidgetToFocus(InputBox).SetLockMouseToViewportBehavior(EMouseLockMode::LockInFullscreen));
	Controller->SetShowMouseCursor(true);
	FSlateApplication::Get().SetKeyboardFocus(InputBox, EFocusCause::SetDirectly);
}

void UOstrelChatUI::CloseChat()
{
	// Closing a closed panel must do nothing, otherwise it would force game input and hide the
	// cursor while another screen is using them.
	if (!bOpen)
	{
		return;
	}
	bOpen = false;
	SetIsFocusable(false);
	// Not Collapsed: the compact panel stays drawn and keeps ticking, but no longer catches the
	// mouse.
	SetVisibility(ESlateVisibility::HitTestInvisible);
	// The widgets may already be released while bOpen is still true. Each is checked separately so
	// that the input mode below is restored in that case too.
	if (ChatControls)
	{
		ChatControls->SetVisibility(EVisibility::Collapsed);
	}
	if (InputBox)
	{
		// An unsent draft is dropped, so the next OpenChat starts with an empty box.
		InputBox->SetText(FText());
		InputBox->SetVisibility(EVisibility::Collapsed);
	}
	if (APlayerController* Controller = GetOwningPlayer())
	{
		Controller->SetInputMode(FInputModeGameOnly());
		Controller->SetShowMouseCursor(false);
	}
}

// Shared by the Send button and the Enter key. It reports the event as handled even when nothing
// is sent, so the press goes no further.
FReply UOstrelChatUI::SendChatMessage()
{
	if (!bOpen || !InputBox || !Chat)
	{
		return FReply::Handled();
	}
	FString Clean;
	// Clean receives the sanitized text, and that is what gets sent, not the raw content of the
	// box.
	if (UOstrelChat::SanitizeMessage(InputBox->GetText().ToString(), Clean))
	{
		Chat->ServerSend(Channel, Clean);
		// Only after the send, because closing clears the input box.
		CloseChat();
		return FReply::Handled();
	}
	ShowNotice(FText::FromString(LengthNotice));
	// Pressing Send moved the focus to the button. It goes back to the box so the rejected text,
	// which is left as it was, can be corrected at once.
	FSlateApplication::Get().SetKeyboardFocus(InputBox, EFocusCause::SetDirectly);
	return FReply::Handled();
}

// Keys that the focused child leaves unhandled bubble up to here, so Escape and the right face
// button can close the panel from a mute button as well. While closed, every key goes to the base
// class.
FReply UOstrelChatUI::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
	const FKey Key = InKeyEvent.GetKey();
	if (bOpen && (Key == EKeys::Escape || Key == EKeys::Gamepad_FaceButton_Right))
	{
		CloseChat();
		return FReply::Handled();
	}
	return Super::NativeOnKeyDown(InGeometry, InKeyEvent);
}

void UOstrelChatUI::RefreshHistory()
{
	if (!HistoryText || !Chat)
	{
		return;
	}
	const TArray<FOstrelChatMessage>& History = Chat->History;
	FString Lines;
	// Starts at the first of the newest six: with 10 messages it runs from index 4 to 9, with 3
	// messages the difference is negative and it starts at 0.
	for (int32 Index = FMath::Max(History.Num() - VisibleHistoryLines, 0); Index < History.Num(); ++Index)
	{
		const FOstrelChatMessage& Message = History[Index];
		Lines += FString::Printf(TEXT("[%s] %s: %s\n"), ChannelName(Message.Channel), *Message.Sender, *Message.Text);
	}
	// Replaces the whole text, so repeated calls never duplicate lines.
	HistoryText->SetText(FText::FromString(Lines));
	if (HistoryScroll)
	{
		// Long messages wrap and can exceed the height limit even with six entries, so the view is
		// moved to the newest one.
		HistoryScroll->ScrollToEnd();
	}
}

// There is a single notice line: a new text replaces the old one, and a call without a built tree
// is dropped.
void UOstrelChatUI::ShowNotice(const FText& Text)
{
	if (NoticeText)
	{
		NoticeText->SetText(Text);
	}
}

// Null while there is no owning controller, or while its player state is absent or of another
// type.
AOstrelPlayerState* UOstrelChatUI::GetOwnState() const
{
	const APlayerController* Controller = GetOwningPlayer();
	return Controller ? Controller->GetPlayerState<AOstrelPlayerState>() : nullptr;
}

// Mutes are kept on the local player's own component, so the roster asks this one about every
// other player and passes that player in.
UOstrelVoiceChat* UOstrelChatUI::GetOwnVoice() const
{
	const AOstrelPlayerState* State = GetOwnState();
	return State ? State->FindComponentByClass<UOstrelVoiceChat>() : nullptr;
}

bool UOstrelChatUI::IsShowingPerformanceStats()
{
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	return Settings && Settings->bShowPerformanceStats;
}

void UOstrelChatUI::RefreshVoiceRoster()
{
	AOstrelPlayerState* OwnState = GetOwnState();
	const UWorld* World = GetWorld();
	// A voice component can only be found through the own player state, so passing this test also
	// proves that OwnState is set.
	if (!GetOwnVoice() || !VoiceRoster || !World)
	{
		return;
	}
	TArray<AOstrelPlayerState*> Hearable;
	for (TActorIterator<AOstrelPlayerState> It(World); It; ++It)
	{
		if (UOstrelVoiceChat::CanHear(*It, OwnState))
		{
			Hearable.Add(*It);
		}
	}
	// The actor iterator promises no useful order. Sorting by id keeps rows from jumping and makes
	// the position-by-position comparison below meaningful.
	Hearable.Sort([](const AOstrelPlayerState* A, const AOstrelPlayerState* B) { return A->GetPlayerId() < B->GetPlayerId(); });

	// The slot test matters for the first refresh with nobody near: 0 equals 0 players, but there
	// are 0 slots too, so the list is built and gets its placeholder line. The next refresh finds
	// 1 slot and stops.
	bool bSame = Hearable.Num() == RosterPlayers.Num() && VoiceRoster->NumSlots() > 0;
	for (int32 Index = 0; bSame && Index < Hearable.Num(); ++Index)
	{
		// A destroyed player's weak pointer yields null and so never matches a live entry.
		bSame = RosterPlayers[Index].Get() == Hearable[Index];
	}
	// An unchanged list is left alone, which preserves focus and scroll position. Names, status
	// and mute labels still update through their attributes.
	if (bSame)
	{
		return;
	}

	TWeakObjectPtr<AOstrelPlayerState> FocusedPlayer;
	// Must run before the list is reset and the children are cleared, since it searches
	// RosterPlayers for a button that still holds the focus.
	const int32 FocusedIndex = FindFocusedMuteButton(FocusedPlayer);
	RosterPlayers.Reset();
	for (AOstrelPlayerState* Player : Hearable)
	{
		RosterPlayers.Add(Player);
	}
	VoiceRoster->ClearChildren();
	if (RosterPlayers.IsEmpty())
	{
		VoiceRoster->AddSlot().AutoHeight()[Label(TEXT("No players within voice range."), TEXT("Regular"), 13.0f, QuietColor, false)];
	}
	for (const TWeakObjectPtr<AOstrelPlayerState>& Player : RosterPlayers)
	{
		// Rows survive ClearChildren because RosterRows shares their ownership. A player who
		// leaves range and comes back gets the same row and button again.
		const TSharedPtr<SWidget>* Existing = RosterRows.Find(Player);
		const TSharedRef<SWidget> Row = Existing && *Existing ? Existing->ToSharedRef() : BuildRosterRow(Player);
		VoiceRoster->AddSlot().AutoHeight().Padding(0.0f, 3.0f)[Row];
	}
	RestoreRosterFocus(FocusedIndex, FocusedPlayer);
}

// The lambdas copy the weak pointer although the parameter is a reference, so they do not depend
// on the array element it came from. Both maps are filled under the same key: one serves row reuse
// and scrolling, the other the focus search.
TSharedRef<SWidget> UOstrelChatUI::BuildRosterRow(const TWeakObjectPtr<AOstrelPlayerState>& Player)
{
	TSharedPtr<SButton> MuteButton;
	const TSharedRef<SWidget> Row =
		SNew(SHorizontalBox)
		+ SHorizontalBox::Slot().FillWidth(1.0f)[Label(TAttribute<FText>::CreateLambda([this, Player] { return GetRosterRowText(Player); }),
			  TEXT("Regular"), 13.0f, LightText, true)]
		+ SHorizontalBox::Slot().AutoWidth()[SAssignNew(MuteButton, SButton)
												 .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
												 .ContentPadding(FMargin(8.0f, 4.0f))
												 .OnClicked(FOnClicked::CreateLambda([this, Player] {
													 ToggleMute(Player);
													 return FReply::Handled();
												 }))[Label(TAttribute<FText>::CreateLambda([this, Player] { return GetMuteLabel(Player); }),
												 TEXT("Regular"), 13.0f, LightText, false)]];
	RosterRows.Add(Player, Row);
	RosterMuteButtons.Add(Player, MuteButton);
	return Row;
}

FText UOstrelChatUI::GetRosterRowText(const TWeakObjectPtr<AOstrelPlayerState>& Player) const
{
	const AOstrelPlayerState* State = Player.Get();
	const UOstrelVoiceChat* Voice = GetOwnVoice();
	if (!State || !Voice)
	{
		return FText::FromString(TEXT("Disconnected"));
	}
	// Muted outranks speaking, so a muted player who talks is still listed as Muted.
	const TCHAR* Status = Voice->IsPlayerMuted(State->GetPlayerId()) ? TEXT("Muted")
						  : Voice->IsPlayerSpeaking(State)             ? TEXT("Speaking")
																	   : TEXT("Nearby");
	return FText::FromString(FString::Printf(TEXT("%s · %s"), *State->GetPlayerName(), Status));
}

// Names the action the button will perform, not the present state: a muted player shows "Unmute".
// With either side missing it falls back to "Mute".
FText UOstrelChatUI::GetMuteLabel(const TWeakObjectPtr<AOstrelPlayerState>& Player) const
{
	const AOstrelPlayerState* State = Player.Get();
	const UOstrelVoiceChat* Voice = GetOwnVoice();
	const bool bMuted = State && Voice && Voice->IsPlayerMuted(State->GetPlayerId());
	return FText::FromString(bMuted ? TEXT("Unmute") : TEXT("Mute"));
}

// Works on the player id and reads the current state at the click, so the press flips whatever
// holds at that moment. A player who has gone is ignored.
void UOstrelChatUI::ToggleMute(const TWeakObjectPtr<AOstrelPlayerState>& Player)
{
	const AOstrelPlayerState* State = Player.Get();
	UOstrelVoiceChat* Voice = GetOwnVoice();
	if (State && Voice)
	{
		Voice->SetPlayerMuted(State->GetPlayerId(), !Voice->IsPlayerMuted(State->GetPlayerId()));
	}
}

// Searches only the players now listed, not every cached button. OutPlayer is left untouched when
// nothing is found.
int32 UOstrelChatUI::FindFocusedMuteButton(TWeakObjectPtr<AOstrelPlayerState>& OutPlayer) const
{
	for (int32 Index = 0; Index < RosterPlayers.Num(); ++Index)
	{
		const TSharedPtr<SButton>* Button = RosterMuteButtons.Find(RosterPlayers[Index]);
		if (Button && *Button && (*Button)->HasKeyboardFocus())
		{
			OutPlayer = RosterPlayers[Index];
			return Index;
		}
	}
	return INDEX_NONE;
}

void UOstrelChatUI::RestoreRosterFocus(int32 OldIndex, const TWeakObjectPtr<AOstrelPlayerState>& OldPlayer)
{
	if (RosterPlayers.IsEmpty())
	{
		FSlateApplication::Get().SetKeyboardFocus(InputBox, EFocusCause::SetDirectly);
		return;
	}
	// The focus was not on a mute button, for instance in the input box, and must not be pulled
	// away while the player types.
	if (OldIndex == INDEX_NONE)
	{
		return;
	}
	const int32 Kept = RosterPlayers.Find(OldPlayer);
	// Follows the same player if still listed. Otherwise it stays near the old place: focus on
	// index 2 of three rows, with that player gone and two left, becomes min(2, 1) = 1.
	const int32 Index = Kept != INDEX_NONE ? Kept : FMath::Min(OldIndex, RosterPlayers.Num() - 1);
	const TSharedPtr<SButton>* Button = RosterMuteButtons.Find(RosterPlayers[Index]);
	if (Button && *Button)
	{
		// Needed even when the same button was reused, because clearing the list took it out of
		// the widget tree for a moment.
		FSlateApplication::Get().SetKeyboardFocus(*Button, EFocusCause::Navigation);
		if (RosterScroll)
		{
			RosterScroll->ScrollDescendantIntoView(RosterRows.FindRef(RosterPlayers[Index]));
		}
	}
}

FText UOstrelChatUI::ComputePositionText() const
{
	const APlayerController* Controller = GetOwningPlayer();
	const APawn* Pawn = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
	// Looked up only when there is a pawn, so a valid State below also means that Pawn and
	// Controller are set.
	const AOstrelPlayerState* State = Pawn ? Controller->GetPlayerState<AOstrelPlayerState>() : nullptr;
	if (!State || !State->HasServerProfileSnapshot())
	{
		return FText();
	}
	const USceneComponent* Root = Pawn->GetRootComponent();
	// World units are centimetres: 1250 becomes 12.5 m. A pawn without a root component reads as
	// the origin.
	const FVector Metres = (Root ? Root->GetComponentLocation() : FVector::ZeroVector) / 100.0;
	return FText::FromString(FString::Printf(TEXT("TEST POSITION · %s\nX %.1f m  /  Y %.1f m  /  Z %.1f m\nShare your level and coordinates to regroup."),
		*State->GetLastKnownLevelId(), Metres.X, Metres.Y, Metres.Z));
}

void UOstrelChatUI::UpdateFrameRateSample()
{
	if (IsShowingPerformanceStats())
	{
		FrameRateSample.Update(FPlatformTime::Seconds(), GFrameCounter);
	}
	else
	{
		// Dropping the sample while the counter is hidden makes it start with a fresh window when
		// it is switched on again.
		FrameRateSample.Reset();
	}
}

void UOstrelChatUI::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	PositionTimer -= InDeltaTime;
	// The timer starts at zero, so the first tick fills the text at once. It is then set, not
	// increased, so one long frame causes one refresh rather than several.
	if (PositionTimer <= 0.0f)
	{
		PositionTimer = PositionInterval;
		PositionText = ComputePositionText();
	}
	UpdateFrameRateSample();
	// The roster is collapsed while the panel is closed, so the scan over the world's player
	// states is skipped.
	if (bOpen)
	{
		RosterTimer -= InDeltaTime;
		if (RosterTimer <= 0.0f)
		{
			RosterTimer = RosterInterval;
			RefreshVoiceRoster();
		}
	}
}

// Drops the shared handles so the widgets can be destroyed, and lets the null checks elsewhere
// take effect. The cached rows have to go as well, since they belong to the old tree. bOpen and
// Channel stay, so a rebuilt tree comes up in the same state.
void UOstrelChatUI::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	FrameRateSample.Reset();
	InputBox.Reset();
	HistoryText.Reset();
	NoticeText.Reset();
	HistoryScroll.Reset();
	ChatControls.Reset();
	VoiceRoster.Reset();
	RosterScroll.Reset();
	RosterPlayers.Reset();
	RosterRows.Reset();
	RosterMuteButtons.Reset();
}
